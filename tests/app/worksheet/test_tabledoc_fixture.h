#pragma once
// A worksheet without a window on screen (a window record that only refers
// to its document), with the texts of its alerts and the alerts it showed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablepending.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "pf_system.h"
#include "test_paths.h"

namespace tabletest {

inline std::vector<std::string> &boxes() {
    static std::vector<std::string> b;
    return b;
}

inline int recordBox(const std::string &, const std::string &text, const std::vector<std::string> &, int def) {
    boxes().push_back(text);
    return def;
}

inline const std::string &textLibrary() {
    static const std::string path = [] {
        const std::string out = testpaths::scratchDir() + "/TABLEDOC.LIB";
        const std::string cmd =
            testpaths::binDir() + "/../tools/zelkrsc -o " + out + " " + testpaths::dataDir() + "/tabledoc/texts.rsc";
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    }();
    return path;
}

class Table : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(textLibrary().empty());
        ASSERT_EQ(vyrRsrcOpen(textLibrary().c_str()), 1);
        pfSetMessageBoxHook(recordBox);
        boxes().clear();
        savedAutoTitles_ = autoTitlesSetting;
        autoTitlesSetting = 1;
        doc_ = allocTableDocument();
        ASSERT_NE(doc_, nullptr);
        doc_->measure = 0;
        window_.clientRecord = doc_;
    }
    void TearDown() override {
        freeTableDocument(doc_);
        autoTitlesSetting = savedAutoTitles_;
        pfSetMessageBoxHook(nullptr);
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
        for (const std::string &b : boxes())
            if (b.find(part) != std::string::npos) return true;
        return false;
    }

    TableDoc *doc_ = nullptr;
    VyrWindow window_{};
    int16_t savedAutoTitles_ = 1;
};

constexpr const char *kTooLarge = "at most 1,000,000 lines";
constexpr const char *kOutOfMemory = "not enough memory";
constexpr const char *kCut = "at most 60 characters";

}  // namespace tabletest
