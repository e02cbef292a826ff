#include "vyrhooks.h"

#include <cstring>

#include "vyrwin.h"
#include "pf_window.h"

void vyrHelpSetActive(VyrWindow *) {}
void vyrHelpIndex() {}
void vyrHelpContents() {}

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
