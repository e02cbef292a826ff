// fuzz-libs: app_worksheet
// Reads bytes as a legacy KGE worksheet into a fresh worksheet window.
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
#include "pf_system.h"
#include "pf_window.h"

namespace {

int answerNothing(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

int32_t freeOnDestroy(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event == evDestroy) {
        freeTableDocument(tableDocOf(w));
        w->clientRecord = nullptr;
    }
    return event == evQueryClose || event == evDestroy ? 1 : 0;
}

// The window system and the texts of the alerts, once per process; the
// input goes through a file of this process's own.
const std::string &setUp() {
    static const std::string path = [] {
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
                ("zelk-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed()) + ".kge"))
            .string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &path = setUp();
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (written) {
        if (VyrWindow *w = newTableDocument(0x20, 2, 2)) {
            if (!w->callback) vyrWinSetHandler(w, freeOnDestroy);
            readLegacyTableFile(w, path.c_str());
            vyrWinDelete(w);
        }
    }
    std::remove(path.c_str());
    return 0;
}
