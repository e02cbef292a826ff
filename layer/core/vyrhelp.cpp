/*
 * Passes help requests on to the platform's help and drops them while it is not open. vyrHelpInit
 * comes first and vyrHelpExit undoes it; in between, the owner can move from window to window.
 */
#include "layer/core/vyrhelp.h"

#include "platform/pf_help.h"
#include "layer/core/vyrwin.h"

namespace {
// F1 on a highlighted menu item asks the active document window which panel it is.
bool menuHelp(int itemId) {
    VyrWindow *w = vyrWinActive();
    if (!w || !w->helpIdCallback) return false;
    vyrHelpShow(w->helpIdCallback(static_cast<int16_t>(itemId)));
    return true;
}
}  // namespace

int vyrHelpInit(VyrWindow *window, const char *title, const char *fileName) {
    // Stays installed even if opening fails; menuHelp then still asks the callback, but
    // vyrHelpShow ignores the panel.
    pfMenuSetHelpHook(menuHelp);
    if (!pfHelpOpen(title, fileName)) return 0;
    if (window) pfHelpSetOwner(window->frameWindow);
    return 1;
}

void vyrHelpExit(VyrWindow *) {
    pfHelpSetOwner(nullptr);
    pfHelpClose();
    pfMenuSetHelpHook(nullptr);
}

void vyrHelpShow(int16_t panel) {
    if (pfHelpIsOpen()) pfHelpShow(panel);
}

void vyrHelpIndex() {
    if (pfHelpIsOpen()) pfHelpShowIndex();
}

void vyrHelpContents() {
    if (pfHelpIsOpen()) pfHelpShowContents();
}

void vyrHelpSetActive(VyrWindow *window) {
    if (window && pfHelpIsOpen()) pfHelpSetOwner(window->frameWindow);
}
