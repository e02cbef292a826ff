/*
 * Runs an importer over bytes held in memory and reads the resulting table back as strings. A test
 * joins records with the byte helpers, passes them to run() with a reader and a caret place, then
 * looks at cells, lines or alerts. SetUp opens the resource library before it makes the document,
 * and TearDown undoes both in reverse. Within one test, successive runs write into the same
 * document and their alerts add up.
 */
#pragma once
// A worksheet without a window for the importers, the application's texts,
// and the alerts the import showed, answered as a test chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/bytes.h"
#include "tests/support/test_paths.h"

namespace importtest {

// Little-endian fields appended to a fixture's bytes.
inline void le16(std::string &s, unsigned v) { s += testsupport::Bytes().le16(static_cast<uint16_t>(v)).s; }
inline void le32(std::string &s, uint32_t v) { s += testsupport::Bytes().le32(v).s; }
inline void leDouble(std::string &s, double d) { s += testsupport::Bytes().leDouble(d).s; }
// The length field has 16 bits, so a payload over 65535 bytes would get a wrong length. Damaged
// records are made by cutting the result or by a payload that contradicts itself.
inline std::string record(unsigned type, const std::string &payload) {
    std::string s;
    le16(s, type);
    le16(s, static_cast<unsigned>(payload.size()));
    return s + payload;
}

class Import : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
        doc_ = allocTableDocument();
        ASSERT_NE(doc_, nullptr);
        doc_->measure = 0;
        options_ = ImportOptions{kImportText, 0, 0, 0, 10, 0, 0};
    }
    void TearDown() override {
        freeTableDocument(doc_);
        vyrRsrcClose();
    }

    // Calls the reader directly, without the choice of format by file name. The table is trimmed
    // before any check, so its counts are those after trimming. A cancelled run gives 0 even if
    // the reader returned 1.
    int run(int (*reader)(ImportRun &, const uint8_t *, size_t), const std::string &bytes, int32_t line = 1,
            int32_t column = 1) {
        ImportRun r;
        r.doc = doc_;
        r.path = "/data/table";
        r.options = options_;
        r.startLine = line;
        r.startColumn = column;
        int result = reader(r, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        r.trim();
        return r.cancelled ? 0 : result;
    }
    int text(const std::string &bytes, int32_t line = 1, int32_t column = 1) {
        return run(importTextData, bytes, line, column);
    }

    std::string cell(int32_t line, int32_t column) const { return tableDocCell(doc_, line, column); }
    // The texts of one line from a column on, up to the last non-empty one.
    std::vector<std::string> row(int32_t line, int32_t from = 1) const {
        // Empty cells between filled ones stay in the list, so positions still match columns.
        std::vector<std::string> v;
        for (int32_t c = from; c < doc_->columnCount; ++c) v.push_back(cell(line, c));
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }
    std::vector<std::string> column(int32_t c, int32_t from = 1) const {
        std::vector<std::string> v;
        for (int32_t l = from; l < doc_->lineCount; ++l) v.push_back(cell(l, c));
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }
    // Looks for a part of the text in all alerts since the last clearing, not just the latest.
    bool shown(const char *part) const {
        for (const std::string &b : testsupport::boxTexts())
            if (b.find(part) != std::string::npos) return true;
        return false;
    }

    TableDoc *doc_ = nullptr;
    ImportOptions options_{};
    testsupport::BoxRecorder boxRecorder_;
};

using Strings = std::vector<std::string>;

}  // namespace importtest
