#include "app/drawing/drawing_standins.h"

#include <cstdio>
#include <cstring>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

namespace {
// An empty document window of a class: white, closes when asked.
int32_t emptyDocumentCallback(VyrWindow *, int32_t event, intptr_t, intptr_t) {
    switch (event) {
    case evQueryClose: return 1;
    case evQueryMenuState: return 8;
    default: return 0;
    }
}

// Untitled documents are numbered: the word for the kind and the window's number.
VyrWindow *openEmptyDocument(int16_t classId, uint32_t untitledWord) {
    char title[128];
    std::snprintf(title, sizeof title, "%s %i", vyrGetString(untitledWord), vyrWinCount(1, classId, 0) + 1);
    VyrWindow *w = vyrWinCreate(vyrWinDesk(), 0x1f, 1, classId, title, emptyDocumentCallback);
    if (!w) return nullptr;
    vyrWinSetTitle(w, title);
    vyrWinOpen(w, nullptr);
    return w;
}
}  // namespace

int init_graf() { return 1; }
int exitGraf() { return 1; }
void destroyObjectClipboard() {}
void loadPalette() {}

VyrWindow *openDrawing(const char *fileName, int16_t, int16_t, int16_t) {
    if (fileName && *fileName) return nullptr;
    return openEmptyDocument(7, 0x16950003);
}

int openDrawingFile(const char *path) { return openDrawing(path, 0, 0, 1) != nullptr; }
