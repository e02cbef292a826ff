#pragma once
// What the worksheet-file fuzz targets share: the window system, the
// program's texts and one worksheet window, made once in LLVMFuzzerInitialize
// (so that the system's one-time allocations are no input's leak), and a file
// of this process's own. Each input is read into the same window, emptied.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/tabledoc.h"
#include "fuzz/system_leaks.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"

namespace sheetfuzz {

inline int answerNothing(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

inline int32_t freeOnDestroy(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event == evDestroy) {
        freeTableDocument(tableDocOf(w));
        w->clientRecord = nullptr;
    }
    return event == evQueryClose || event == evDestroy ? 1 : 0;
}

struct State {
    std::string path;
    VyrWindow *window = nullptr;
};

inline State &state() {
    static State s;
    return s;
}

// The window system, the texts of the alerts and the window, once per process.
inline void setUp(const char *extension) {
    State &s = state();
    if (s.window) return;
    pfSetMessageBoxHook(answerNothing);
    vyrAppInit("Zelk");
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    s.window = newTableDocument(0x20, 2, 2);
    // Without its window the target would test nothing.
    if (!s.window) std::abort();
    if (!s.window->callback) vyrWinSetHandler(s.window, freeOnDestroy);
    // The window system ends before the process does.
    std::atexit([] {
        if (state().window) {
            tableDocOf(state().window)->modified = 0;  // nothing read is to be saved
            vyrWinDelete(state().window);
        }
        state().window = nullptr;
        vyrAppExit();
        vyrRsrcClose();
    });
    std::random_device seed;
    s.path = (std::filesystem::temp_directory_path() /
              ("zelk-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed()) + extension))
                 .string();
}

}  // namespace sheetfuzz

// Writes the bytes to the file and reads it with the reader into the window,
// emptied as a new worksheet is.
inline int fuzzSheetFile(const uint8_t *data, size_t size, int (*reader)(VyrWindow *, const char *)) {
    sheetfuzz::State &s = sheetfuzz::state();
    if (!s.window) return 0;
    std::FILE *out = std::fopen(s.path.c_str(), "wb");
    if (!out) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (written) {
        TableDoc *doc = tableDocOf(s.window);
        resetTableDocument(doc);
        if (resizeTable(doc, 2, 2)) reader(s.window, s.path.c_str());
    }
    std::remove(s.path.c_str());
    return 0;
}
