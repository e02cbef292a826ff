#pragma once
// Shared by the targets that read bytes into a drawing window: the program's
// start-up as far as drawings need it, one window kept for every input, and
// the input written to a file of the reader's extension.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/pageformat.h"
#include "app/drawing/selection.h"
#include "fuzz/system_leaks.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"

namespace drawingfuzz {

inline VyrWindow *&window() {
    static VyrWindow *w = nullptr;
    return w;
}
inline std::string &path() {
    static std::string p;
    return p;
}
inline VyrWindow *&desk() {
    static VyrWindow *d = nullptr;
    return d;
}

// Questions get their default, which never waits.
inline int answerDefault(const std::string &, const std::string &, const std::vector<std::string> &, int def) {
    return def;
}
inline int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

// A name in the temporary folder that no other run takes.
inline std::string temporaryName(const char *extension) {
    std::random_device seed;
    return (std::filesystem::temp_directory_path() /
            ("zelk-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed()) + extension))
        .string();
}

inline void start(const char *extension) {
    pfSetMessageBoxHook(answerDefault);
    vyrAppInit("Zelk");
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    initGraphicClasses();
    initGraphicDefaults();
    // As the program does: the window frees its chart through these.
    setDrawingChartHooks(chartHooksForDrawings());
    desk() = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
    window() = createDrawingWindow(0);
    // Without its library the program makes no window: every input would
    // pass untried.
    if (!window()) __builtin_trap();
    path() = temporaryName(extension);
    std::atexit([] {
        if (window()) {
            if (DrawingDoc *d = drawingOf(window())) d->modified = 0;
            vyrWinDelete(window());
        }
        if (desk()) vyrWinDelete(desk());
        vyrAppExit();
        vyrRsrcClose();
    });
}

// The drawing emptied and put back on its default page for the next input.
inline DrawingDoc *freshDrawing() {
    DrawingDoc *doc = window() ? drawingOf(window()) : nullptr;
    if (!doc) return nullptr;
    clearDrawing(doc, 0);
    if (doc->chart) releaseChartData(doc->chart, 1);
    doc->chart = nullptr;
    pageFormatDefaults(doc);
    loadPageDefaults(doc);
    return doc;
}

inline bool writeInput(const uint8_t *data, size_t size) {
    std::FILE *out = std::fopen(path().c_str(), "wb");
    if (!out) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    return written;
}

}  // namespace drawingfuzz
