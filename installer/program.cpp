/*
 * Brings up the framework and its resource library, creates a desk window with help and a drawing
 * handle, and runs the event loop while the installer is open. Shutdown goes in reverse order, and
 * a failed start ends with the same result, 0, as a normal run.
 */
#include <cstdint>

#include "installer/pages.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrvgc.h"
#include "layer/core/vyrwin.h"
#include "resources/install_ids.h"

namespace {

VyrVgc *g_deskVgc = nullptr;

int32_t deskEvent(VyrWindow *window, int32_t event, intptr_t, intptr_t) {
    switch (event) {
    case evHelp: vyrHelpShow(window->helpPanel); return 1;
    case evDestroy:
        // The handle can be null here if opening it failed, which startup tolerates. Clearing it
        // afterwards keeps a repeated destroy event from closing it twice.
        if (g_deskVgc) vyrVgcClose(g_deskVgc);
        g_deskVgc = nullptr;
        return 1;
    default: return 1;
    }
}

}  // namespace

int installerMain() {
    if (!vyrAppInit("INSTALL")) return 0;
    if (!vyrRsrcOpen("INSTALL.LIB")) {
        vyrAppExit();
        return 0;
    }
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskEvent);
    if (desk) {
        if (!vyrHelpInit(desk, vyrGetString(kInsTextWindowTitle), vyrGetString(kInsHelpName))) vyrDebug("no help available");
        installerDropHelpCopy();
        desk->helpIdCallback = nullptr;
        desk->helpPanel = 0;
        g_deskVgc = vyrVgcOpen(0, 5, desk, 0);
        if (!g_deskVgc) vyrDebug("cannot open desk vgc");
        vyrDevSetParam(0, 1, 80);
        vyrWinSetTitle(desk, vyrGetString(kInsTextWindowTitle));
        vyrWinOpen(desk, nullptr);
        // The loop is skipped when the installer does not open, but the cleanup below runs either
        // way.
        if (openInstaller()) vyrAppRun();
        // The worker's alerts and texts still need the GUI thread until it has ended.
        installerWaitForWorkers();
        vyrHelpExit(desk);
        installerDropHelpCopy();
        vyrWinDelete(desk);
    }
    vyrRsrcClose();
    vyrAppExit();
    return 0;
}
