// fuzz-libs: app_worksheet
// Bytes as another program's text on the clipboard, pasted into a worksheet
// window as the Paste command does: the first byte picks plain text or CSV and
// the caret cell, the rest is the clipboard's data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/worksheet/tableclip.h"
#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tabledoc.h"
#include "fuzz/system_leaks.h"
#include "app/worksheet/tableedit.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_clip.h"
#include "platform/pf_system.h"

namespace {

constexpr int16_t kPaste = 45;
VyrWindow *g_window = nullptr;

// Long texts are cut and reading goes on.
int answerCut(const std::string &, const std::string &, const std::vector<std::string> &buttons, int def) {
    return buttons.size() == 2 ? 1 : def;
}

int32_t freeOnDestroy(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event == evDestroy) {
        freeTableDocument(tableDocOf(w));
        w->clientRecord = nullptr;
    }
    return event == evQueryClose || event == evDestroy ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pfSetMessageBoxHook(answerCut);
    vyrAppInit("Zelk");
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    initTableClipboard();
    g_window = newTableDocument(0x20, 2, 2);
    if (g_window && !g_window->callback) vyrWinSetHandler(g_window, freeOnDestroy);
    std::atexit([] {
        if (g_window) {
            tableDocOf(g_window)->modified = 0;  // the pastes are not to be saved
            vyrWinDelete(g_window);
        }
        g_window = nullptr;
        termTableClipboard();
        vyrAppExit();
        vyrRsrcClose();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!g_window || size == 0) return 0;
    TableDoc *doc = tableDocOf(g_window);
    resetTableDocument(doc);
    if (!resizeTable(doc, 4, 4)) return 0;
    const uint8_t pick = data[0];
    doc->editPos = -1;
    doc->anchorLine = doc->extentLine = 1 + (pick >> 1 & 1);
    doc->anchorColumn = doc->extentColumn = 1 + (pick >> 2 & 1);
    pfClipSetForeign(pick & 1 ? "text/csv" : "text/plain",
                     std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    tableCommand(g_window, kPaste);
    return 0;
}
