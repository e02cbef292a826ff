#pragma once
// What the import fuzz targets share: a worksheet without a window and the
// program's texts, with every alert answered so that reading goes on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"

namespace importfuzz {

// Answers every alert with its second button, so long texts are cut and read on.
inline int answerCut(const std::string &, const std::string &, const std::vector<std::string> &, int) { return 1; }

inline void setUp() {
    static const bool done = [] {
        pfSetMessageBoxHook(answerCut);
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        std::atexit([] { vyrRsrcClose(); });
        return true;
    }();
    (void)done;
}

}  // namespace importfuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    importfuzz::setUp();
    return 0;
}

// Runs one importer over the bytes; the first byte picks the options, so that
// every path of the reader is reached.
inline int fuzzImport(const uint8_t *data, size_t size, int (*reader)(ImportRun &, const uint8_t *, size_t)) {
    importfuzz::setUp();
    TableDoc *doc = allocTableDocument();
    if (!doc) return 0;
    ImportRun run;
    run.doc = doc;
    run.path = "fuzz";
    const uint8_t pick = size > 0 ? data[0] : 0;
    run.options = ImportOptions{0, 0, static_cast<int16_t>(pick & 1), static_cast<int16_t>((pick >> 1) & 1),
                                static_cast<int16_t>((pick >> 2) & 7), static_cast<int16_t>((pick >> 5) & 1), 0};
    static const int16_t separators[] = {0, ',', ';', '\t'};
    run.options.separator = separators[(pick >> 6) & 3];
    run.startLine = 1 + (pick & 1);
    run.startColumn = 1;
    if (size > 0) reader(run, data + 1, size - 1);
    freeTableDocument(doc);
    return 0;
}
