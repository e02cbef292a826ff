#include "vyrhooks.h"

#include <cstring>

#include "vyrwin.h"
#include "pf_window.h"

void vyrMenuRebuildWindowMenus() {}

void vyrMenuRefreshState(VyrWindow *) {}

void vyrMenuCommand(VyrWindow *window, int16_t commandId) {
    if (window && (vyrWinSendEvent(window, evCommand, commandId, 0) & 0xFFFF) != 0) return;
    VyrWindow *desk = vyrWinDesk();
    if (desk && desk != window) vyrWinSendEvent(desk, evCommand, commandId, 0);
}

void vyrMenuDeskCommand(int16_t id) {
    VyrWindow *desk = vyrWinDesk();
    if (id == 2 && desk) vyrWinSendEvent(desk, evHelp, 0, 0);
}

void vyrHelpSetActive(VyrWindow *) {}

namespace {
VyrClipRenderCallback g_render = nullptr;
}

int vyrClipSetOwner(VyrClipRenderCallback callback, int16_t) {
    g_render = callback;
    return 1;
}

void vyrClipNotify(int16_t code) {
    if (g_render) g_render(code, nullptr);
}
