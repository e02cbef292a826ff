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

void vyrWinPlaceClient(VyrWindow *window, const VyrRect *r) {
    if (!window || !r) return;
    pfClientSetScreenRect(window->clientWindow, PfRect{r->x, r->y, r->w, r->h});
    window->clientArea = *r;
}

void vyrWinUpdateScrollBars(VyrWindow *) {}

void vyrWinSized(VyrWindow *window, int16_t width, int16_t height) {
    if (!window) return;
    window->clientArea.w = width;
    window->clientArea.h = height;
    vyrWinSendEvent(window, evSize, width, height);
}

void vyrWinMoved(VyrWindow *window) {
    if (!window) return;
    PfRect r = pfClientScreenRect(window->clientWindow);
    window->clientArea.x = static_cast<int16_t>(r.x);
    window->clientArea.y = static_cast<int16_t>(r.y);
}

void vyrWinScrollRequest(VyrWindow *, int, int, int) {}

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
