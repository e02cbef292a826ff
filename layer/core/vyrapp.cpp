#include "layer/core/vyrapp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pf_system.h"
#include "platform/pf_text.h"
#include "platform/pf_window.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/graphics/vyrvgc.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwork.h"

namespace {
char g_name[21];
std::string g_launchDir;
VyrArray g_windows{nullptr, sizeof(void *), 0};
VyrArray g_documents{nullptr, sizeof(void *), 0};
bool g_closing = false;
}

const char *vyrAppName() { return g_name; }
VyrArray *vyrWindowList() { return &g_windows; }
VyrArray *vyrDocumentList() { return &g_documents; }

void vyrCopyTrimmed(char *dest, const char *src, int n) {
    if (!dest || n < 0) return;
    if (!src) src = "";
    size_t len = std::strlen(src);
    if (len <= static_cast<size_t>(n)) {
        std::memcpy(dest, src, len + 1);
        return;
    }
    int keep = n > 3 ? n - 3 : 0;
    std::memcpy(dest, src, static_cast<size_t>(keep));
    std::memcpy(dest + keep, "...", static_cast<size_t>(n - keep));
    dest[n] = '\0';
}

void vyrFatalInit(const char *reason) {
    char text[200];
    std::snprintf(text, sizeof text, "System initialization error:\r%s\r\rPlease contact Korvel customer support.",
                  reason ? reason : "");
    // The system's line breaks for the box.
    for (char *c = text; *c; ++c)
        if (*c == '\r') *c = '\n';
    pfMessageBox("", text, PfIcon::Error, {"Cancel"}, 0);
}

int vyrAppInit(const char *name) {
    // Relative names of the layer and the application resolve against the
    // program's own directory, wherever the program was started from.
    char launch[kVyrPathMax];
    if (g_launchDir.empty() && vyrDirGet(launch, sizeof launch)) g_launchDir = launch;
    std::string dir = pfProgramDir();
    vyrDirSet(dir.c_str());
    vyrThreadRecordGui();
    vyrCopyTrimmed(g_name, name, 20);
    vyrArrayInit(&g_windows, sizeof(void *));
    vyrArrayInit(&g_documents, sizeof(void *));
    if (!pfGuiStart(g_name)) return 0;
    pfSetCharset(vyrCharsetUnicodeTable());
    if (!vyrFormRegister()) {
        pfGuiStop();
        return 0;
    }
    vyrDevInit();
    vyrFontListInit();
    return 1;
}

const std::string &vyrAppLaunchDir() { return g_launchDir; }

void vyrAppRun() { pfRunLoop(); }

namespace {
constexpr intptr_t kCloseIfNoDocuments = 1;

void postQuit(intptr_t kind) {
    // Deleting the last window inside the close request needs no second request.
    if (g_closing) return;
    VyrWindow *desk = vyrWinDesk();
    if (desk) pfPost(desk->clientWindow, pmClose, kind, 0);
    else pfPostQuit();
}

bool anyDocument() {
    for (int32_t i = 0; i < g_windows.count; ++i)
        if (static_cast<VyrWindow *>(vyrArrayPtr(&g_windows, i))->kind == 1) return true;
    return false;
}
}  // namespace

void vyrAppQuit() { postQuit(0); }

void vyrAppQuitIfNoDocuments() { postQuit(kCloseIfNoDocuments); }

int vyrAppClosePosted(intptr_t kind) {
    // Any window poll (a progress form's) delivers the request: closing a
    // window its opener still fills would leave the opener a freed window.
    if (kind == kCloseIfNoDocuments && anyDocument()) return 0;
    vyrAppCloseRequest();
    return 1;
}

int vyrAppNoOneToAnswer() { return pfNoOneToAnswer() ? 1 : 0; }

void vyrAppOnEndSignal(void (*handler)()) { pfOnEndSignal(handler); }

void vyrAppStopAsking() {
    pfSetNoOneToAnswer();
    pfCloseModalWindows();
}

void vyrAppQuitUnattended() {
    vyrAppStopAsking();
    vyrAppQuit();
}

void vyrAppCloseRequest() {
    struct Guard {
        Guard() { g_closing = true; }
        ~Guard() { g_closing = false; }
    } guard;
    for (;;) {
        VyrWindow *doc = nullptr;
        for (int32_t i = 0; i < g_windows.count; ++i) {
            auto *w = static_cast<VyrWindow *>(vyrArrayPtr(&g_windows, i));
            if (w->kind == 1) {
                doc = w;
                break;
            }
        }
        if (!doc) break;
        // One refusal abandons the quit; the rest stays as it is.
        if (!vyrWinDelete(doc)) return;
    }
    // Only now is the end certain: a clipboard owner may let go of its data.
    vyrClipEnd();
    pfPostQuit();
}

int vyrAppStartHook() { return 1; }

void vyrAppExit() {
    vyrWorkStop();
    vyrFontListFree();
    vyrFormTerm();
    vyrClipTerm();
    pfGuiStop();
    vyrArrayFree(&g_documents);
    vyrArrayFree(&g_windows);
}
