#pragma once
// What the worksheet-file fuzz targets share: the window system and the
// program's texts once per process, and a file of this process's own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/worksheet/tabledoc.h"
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

// The window system and the texts of the alerts, once per process; the
// input goes through a file of this process's own.
inline const std::string &setUp(const char *extension) {
    static const std::string path = [extension] {
        pfSetMessageBoxHook(answerNothing);
        vyrAppInit("Zelk");
        vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
        // The window system ends before the process does.
        std::atexit([] {
            vyrAppExit();
            vyrRsrcClose();
        });
        std::random_device seed;
        return (std::filesystem::temp_directory_path() /
                ("zelk-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed()) + extension))
            .string();
    }();
    return path;
}

}  // namespace sheetfuzz

// Writes the bytes to the file and reads it into a new worksheet window with the reader.
inline int fuzzSheetFile(const uint8_t *data, size_t size, const char *extension,
                         int (*reader)(VyrWindow *, const char *)) {
    const std::string &path = sheetfuzz::setUp(extension);
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (written) {
        if (VyrWindow *w = newTableDocument(0x20, 2, 2)) {
            if (!w->callback) vyrWinSetHandler(w, sheetfuzz::freeOnDestroy);
            reader(w, path.c_str());
            vyrWinDelete(w);
        }
    }
    std::remove(path.c_str());
    return 0;
}
