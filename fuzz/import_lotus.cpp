// fuzz-libs: app_worksheet
// Reads bytes as a Lotus WKS, WK1 and WK3 import into a worksheet without a window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrsrc.h"
#include "pf_system.h"

namespace {

// Answers every alert with its second button, so long texts are cut and read on.
int answerCut(const std::string &, const std::string &, const std::vector<std::string> &, int) { return 1; }

void setUp() {
    static const bool done = [] {
        pfSetMessageBoxHook(answerCut);
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        std::atexit([] { vyrRsrcClose(); });
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    setUp();
    TableDoc *doc = allocTableDocument();
    if (!doc) return 0;
    ImportRun run;
    run.doc = doc;
    run.path = "fuzz";
    // The first byte picks the options, so that every path of the reader is reached.
    const uint8_t pick = size > 0 ? data[0] : 0;
    run.options = ImportOptions{0, 0, static_cast<int16_t>(pick & 1), static_cast<int16_t>((pick >> 1) & 1),
                                static_cast<int16_t>((pick >> 2) & 7), static_cast<int16_t>((pick >> 5) & 1), 0};
    static const int16_t separators[] = {0, ',', ';', '\t'};
    run.options.separator = separators[(pick >> 6) & 3];
    run.startLine = 1 + (pick & 1);
    run.startColumn = 1;
    if (size > 0) importLotusData(run, data + 1, size - 1);
    freeTableDocument(doc);
    return 0;
}
