#pragma once
// A worksheet without a window on screen (a window record that only refers
// to its document), with the texts of its alerts and the alerts it showed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/worksheet/tabledoc.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/export.h"
#include "app/worksheet/tableclip.h"
#include "app/worksheet/tablewin.h"
#include "app/worksheet/tablesettings.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace tabletest {

// The alerts shown (the shared recorder's): answered with answer(), or with
// their default button while that is -1.
using testsupport::Box;
using testsupport::recordBox;
inline constexpr auto &boxes = testsupport::shownBoxes;
inline constexpr auto &answer = testsupport::boxAnswer;

// The texts of a topic's tests (tests/data/<topic>/texts.rsc), compiled once.
inline const std::string &textLibrary(const std::string &topic = "tabledoc") {
    static std::map<std::string, std::string> libraries;
    auto it = libraries.find(topic);
    if (it == libraries.end()) {
        std::string name = topic;
        for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string out = testpaths::scratchDir() + "/" + name + ".LIB";
        const std::string cmd = testpaths::binDir() + "/../tools/zelkrsc -o " + out + " " + testpaths::dataDir() +
                                "/" + topic + "/texts.rsc";
        it = libraries.emplace(topic, std::system(cmd.c_str()) == 0 ? out : std::string()).first;
    }
    return it->second;
}

class Table : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(textLibrary(texts_).empty());
        ASSERT_EQ(vyrRsrcOpen(textLibrary(texts_).c_str()), 1);
        savedAutoTitles_ = autoTitlesSetting;
        autoTitlesSetting = autoTitles_;
        doc_ = allocTableDocument();
        ASSERT_NE(doc_, nullptr);
        doc_->measure = 0;
        window_.clientRecord = doc_;
    }
    void TearDown() override {
        freeTableDocument(doc_);
        autoTitlesSetting = savedAutoTitles_;
        vyrRsrcClose();
    }

    void size(int32_t lines, int32_t columns) { ASSERT_EQ(resizeTable(doc_, lines, columns), 1); }
    void put(int32_t line, int32_t column, const char *text) { ASSERT_EQ(setDocCell(doc_, line, column, text), 1); }
    std::string cell(int32_t line, int32_t column) const { return tableDocCell(doc_, line, column); }
    std::vector<std::string> column(int32_t c) const {
        std::vector<std::string> v;
        for (int32_t line = 1; line < doc_->lineCount; ++line) v.push_back(cell(line, c));
        return v;
    }
    std::vector<int16_t> flags() const {
        std::vector<int16_t> v;
        for (int32_t line = 0; line < doc_->lineCount; ++line) v.push_back(getLineFlag(doc_, line));
        return v;
    }
    bool shown(const char *part) const {
        for (const Box &b : boxes())
            if (b.text.find(part) != std::string::npos) return true;
        return false;
    }

    // A fixture made for another topic sets these in its constructor.
    std::string texts_ = "tabledoc";
    int16_t autoTitles_ = 1;

    testsupport::BoxRecorder boxRecorder_;
    TableDoc *doc_ = nullptr;
    VyrWindow window_{};
    int16_t savedAutoTitles_ = 1;
};

constexpr const char *kTooLarge = "at most 1,000,000 lines";
constexpr const char *kOutOfMemory = "not enough memory";
constexpr const char *kCut = "at most 60 characters";

}  // namespace tabletest
