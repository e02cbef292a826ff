// Drawing documents and their windows: creation, opening, titles, release.
#include "app/drawing/docwindow.h"

#include "app/drawing/drawdoc.h"
#include "app/drawing/drawhooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/chart/chartdrawing.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/palette.h"
#include "app/drawing/drawview.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/objlist.h"
#include "app/drawing/pageformat.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// While this is null, drawingPreferences answers with the defaults of the structure.
DrawingPreferencesSource g_preferences = nullptr;

constexpr int16_t kWindowFlags = 0x1F;
constexpr int16_t kMenuMask = 13;
constexpr int16_t kPaletteDock = 513;
constexpr int16_t kInfoBarDock = 260;
constexpr int16_t kMinClient = 150;
constexpr int16_t kInfoBarY = 200;
constexpr int32_t kMarkPlaceView = -1000;

// The test for vyrWinFind. Names are compared exactly, upper and lower case included, and windows
// of other classes don't match.
int isDrawingNamed(VyrWindow *w, void *name) {
    const DrawingDoc *doc = drawingOf(w);
    return doc && std::strcmp(doc->fileName, static_cast<const char *>(name)) == 0;
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Frees what the document owns and the document; the window is someone else's.
void freeDocument(DrawingDoc *doc) {
    if (!doc) return;
    for (VyrForm **form : {&doc->toolForm, &doc->infoForm}) {
        if (!*form) continue;
        // The form leaves the window's children before its memory goes, or the window would keep a
        // pointer to it.
        if (doc->window) vyrWinRemoveChild(doc->window, *form);
        // Without a tree the form was allocated but not set up, and there is just its memory to
        // free.
        if ((*form)->tree) vyrFormDestroy(*form);
        vyrFree(*form);
        *form = nullptr;
    }
    // The forms were built on the trees of this resource, so it goes after them.
    vyrRsrcFreeCopy(&doc->toolResource);
    if (doc->chart) callHook(drawingChartHooks().release, doc->chart);
    doc->chart = nullptr;
    // The objects are cleared while their list and the VGCs still exist; the list itself follows.
    if (doc->objects) clearDrawing(doc, 0);
    objListDestroy(doc->objects);
    doc->objects = nullptr;
    if (doc->screenVgc) vyrVgcClose(doc->screenVgc);
    if (doc->frameVgc) vyrVgcClose(doc->frameVgc);
    doc->screenVgc = doc->frameVgc = nullptr;
    vyrArrayFree(&doc->description);
    vyrFree(doc);
}

// A window whose making failed: the document goes first, so that the
// window's destruction finds none to release.
VyrWindow *abandon(VyrWindow *window, DrawingDoc *doc) {
    if (window) window->clientRecord = nullptr;
    freeDocument(doc);
    if (window) vyrWinDelete(window);
    return nullptr;
}

// Places the window in a cascade and divides its inside: the palette's column on the left, the
// info bar's strip at the bottom, the drawing in the rest.
void layOut(VyrWindow *window, DrawingDoc *doc) {
    window->unitWidth = window->unitHeight = kDrawingScrollUnit;
    const VyrObject *palette = vyrRsrcCopyTree(&doc->toolResource, 0);
    const VyrObject *info = vyrRsrcCopyTree(&doc->toolResource, 1);
    const int16_t pw = static_cast<int16_t>((palette ? palette->w : 0) + 1);
    const int16_t infoHeight = info ? info->h : 0;
    int16_t deskWidth = 0, deskHeight = 0;
    vyrWinGetSize(vyrWinDesk(), &deskWidth, &deskHeight);
    const int32_t n = vyrWinCount(1, kDrawingWindowClass, 0);
    // For n = 1 the frame starts 8 from the left and top, for n = 2 it starts at 24. The position
    // is taken off the size as well, so the right and bottom edges stay 8 from the desk's.
    const int32_t at = 16 * n - 8;
    VyrRect frame{clamp16(at), clamp16(at), clamp16(deskWidth - 8 - at), clamp16(deskHeight - 8 - at)}, client;
    vyrWinCalcFrameRect(window, &frame, &client, 1);
    // Rounded down to whole scroll units, but at least one, so that the work area holds no part of
    // a unit.
    const int32_t width = std::max<int32_t>((client.w - pw) / kDrawingScrollUnit * kDrawingScrollUnit, kDrawingScrollUnit);
    const int32_t height =
        std::max<int32_t>((client.h - infoHeight) / kDrawingScrollUnit * kDrawingScrollUnit, kDrawingScrollUnit);
    window->workArea = VyrRect{pw, 0, clamp16(width), clamp16(height)};
    window->hScrollArea = VyrRect{pw, 0, clamp16(width), clamp16(height)};
    window->vScrollArea = window->hScrollArea;
    // The client area is made again from the rounded sizes, otherwise a strip would be left over
    // beside the drawing.
    client.w = clamp16(pw + width);
    client.h = clamp16(height + infoHeight);
    window->clientArea = client;
    window->minClientWidth = window->minClientHeight = kMinClient;
    vyrWinSetRect(window, &client);
    window->helpPanel = kDrawingHelpPanel;
}

// Answers 0 at the first failure and cleans up nothing itself: what it has made hangs on the
// document, and the caller's abandon frees it.
int setUpForms(VyrWindow *window, DrawingDoc *doc) {
    VyrObject *palette = vyrRsrcCopyTree(&doc->toolResource, 0);
    VyrObject *info = vyrRsrcCopyTree(&doc->toolResource, 1);
    if (!palette || !info) return 0;
    palette->x = 0;
    palette->y = 0;
    info->x = 0;
    info->y = kInfoBarY;
    doc->toolForm = static_cast<VyrForm *>(vyrMalloc(sizeof(VyrForm)));
    doc->infoForm = static_cast<VyrForm *>(vyrMalloc(sizeof(VyrForm)));
    if (!doc->toolForm || !doc->infoForm) return 0;
    if (!vyrFormInit(doc->toolForm, palette, toolPaletteCallback, window)) return 0;
    // Set before the form is added and opened, so that the document can be reached from it by
    // then.
    doc->toolForm->userData = doc;
    if (!vyrWinAddChild(window, doc->toolForm, kPaletteDock)) return 0;
    resetToolPalette(doc);
    if (!doc->paintSelectionMarks) doc->paintSelectionMarks = paintSelectionMarks;
    if (!vyrFormOpen(doc->toolForm)) return 0;
    if (!vyrFormInit(doc->infoForm, info, infoBarCallback, window)) return 0;
    doc->infoForm->userData = doc;
    if (!vyrWinAddChild(window, doc->infoForm, kInfoBarDock)) return 0;
    // Filled before it is opened, so that it first appears with its values.
    fillInfoBar(doc);
    if (!vyrFormOpen(doc->infoForm)) return 0;
    // Docking waits until both forms are children of the window.
    vyrWinDockChildren(window);
    arrangeToolPalette(doc);
    return 1;
}

// When opening fails the window is deleted, so after a null result the caller must not use its old
// pointer.
VyrWindow *showWindow(VyrWindow *window) {
    if (vyrWinOpen(window, nullptr)) return window;
    vyrWinDelete(window);
    return nullptr;
}
}  // namespace

void setDrawingPreferencesSource(DrawingPreferencesSource source) { g_preferences = source; }

DrawingPreferences drawingPreferences() {
    DrawingPreferences p;
    if (g_preferences) g_preferences(&p);
    return p;
}

// Safe for a window of another kind or null, unlike a direct use of its client record: the class
// is checked first.
DrawingDoc *drawingOf(VyrWindow *window) {
    return window && window->classId == kDrawingWindowClass ? drawingDocOf(window) : nullptr;
}

// Makes the document and its window but doesn't open it; that is left to the caller. From the
// window's creation on, a failure goes through abandon, which frees both.
VyrWindow *createDrawingWindow(int16_t windowFlags) {
    auto *doc = static_cast<DrawingDoc *>(vyrMalloc(sizeof(DrawingDoc)));
    if (!doc) {
        vyrAlertBeep(kAlertNoMemory);
        return nullptr;
    }
    doc->objects = objListCreate();
    if (!doc->objects) {
        vyrFree(doc);
        vyrAlertBeep(kAlertNoMemory);
        return nullptr;
    }
    const DrawingPreferences prefs = drawingPreferences();
    vyrArrayInit(&doc->description, 1);
    doc->zoom = doc->previousZoom = 1.0;
    doc->gridStep = doc->storedGridStep = 0.5;
    doc->rotateStep = 50;
    doc->alignment = 5;
    doc->snapToGrid = 1;
    doc->snapOriginMode = prefs.snapOrigin;
    doc->drawLockedNormally = prefs.drawLockedNormally;
    doc->unit = prefs.unit;
    loadPageDefaults(doc);

    VyrWindow *window = vyrWinCreate(vyrWinDesk(), static_cast<int16_t>(windowFlags | kWindowFlags), 1,
                                     kDrawingWindowClass, "", drawingWindowProc);
    if (!window) return abandon(nullptr, doc);
    // Window and document now point to each other, which abandon and releaseDrawingDoc undo before
    // they free the document.
    window->clientRecord = doc;
    doc->window = window;
    VyrWindow *desk = vyrWinDesk();
    window->helpPanel = kDrawingCreateHelpPanel;
    window->helpIdCallback = desk ? desk->helpIdCallback : nullptr;
    if (!vyrWinLoadMenu(window, "KG", 0, kMenuMask)) return abandon(window, doc);
    // A menu that can't be shown is just logged, while one that can't be loaded ends the creation.
    if (!vyrWinShowMenu(window, 1)) vyrDebug("cannot display menu");

    doc->screenVgc = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution, window, 0);
    if (doc->screenVgc) doc->screenVgc->outlineOnly = prefs.draft ? 1 : 0;
    doc->frameVgc = doc->screenVgc ? vyrVgcOpen(kVyrDevScreen, 0, window, 0) : nullptr;
    if (!doc->screenVgc || !doc->frameVgc) return abandon(window, doc);

    // Both trees are checked here because the layout takes its sizes from them.
    if (!vyrRsrcLoadCopy(&doc->toolResource, "RSCGTOOL") || !vyrRsrcCopyTree(&doc->toolResource, 0) ||
        !vyrRsrcCopyTree(&doc->toolResource, 1))
        return abandon(window, doc);
    layOut(window, doc);
    if (prefs.orientation == 1) setWindowPageSize(window, 1700, 2570);
    else setWindowPageSize(window, 2570, 1700);
    makeDrawingWindowTitle(window, doc->fileName);
    // The name just written is a title such as the untitled one with its number, not the path of a
    // file.
    doc->hasFileName = 0;
    if (!setUpForms(window, doc)) return abandon(window, doc);
    return window;
}

void makeDrawingWindowTitle(VyrWindow *window, char *buffer) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    // Its own number is cleared first, or the search would find it taken by this very document.
    doc->untitledNumber = 0;
    int16_t n = 1;
    // Looks for the smallest number no other drawing has: with 1 and 3 in use it gives 2. The end
    // at INT16_MAX keeps n from overflowing.
    for (;; ++n) {
        bool taken = false;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) {
            const DrawingDoc *other = drawingOf(w);
            if (other && other->untitledNumber == n) {
                taken = true;
                break;
            }
        }
        if (!taken || n == INT16_MAX) break;
    }
    doc->untitledNumber = n;
    // The buffer must hold kDrawingFileNameMax characters.
    if (buffer) std::snprintf(buffer, kDrawingFileNameMax, "%s %i", vyrGetString(kStrUntitledDrawing), n);
}

VyrWindow *findDrawingWindow(const char *fileName) {
    if (!fileName) return nullptr;
    return vyrWinFind(isDrawingNamed, const_cast<char *>(fileName));
}

// Gives the window of the drawing, new or already open, or null when it fails or the user
// declines. A template is read like a file, but the document keeps its untitled name.
VyrWindow *openDrawing(const char *fileName, int16_t asTemplate, int16_t interactive, int16_t show) {
    const char *name = fileName ? fileName : "";
    const bool named = name[0] != '\0';
    // A longer path cannot be the document's name: it would be cut and saved elsewhere.
    static_assert(kDrawingFileNameMax >= kVyrPathMax);
    if (!vyrPathFits(name)) return nullptr;
    // Without a user to ask, a missing file ends here and no alert appears.
    if (!interactive && named && !vyrFileExists(name)) return nullptr;
    // A drawing that is already open comes to the top and isn't read again, even when asked for as
    // a template.
    if (VyrWindow *open = findDrawingWindow(name); open && named) {
        vyrWinTop(open);
        return open;
    }
    bool empty = false;
    const bool exists = named && vyrFileExists(name);
    if (exists) {
        uint32_t size = 0;
        // A size that can't be read doesn't count as empty, so the read hook still gets to try the
        // file.
        empty = vyrFileSize(name, &size) && size == 0;
    }
    const FileType type = named ? vyrFileType(name) : kFileTypeNone;
    const bool drawingFile = type == kFileTypeZgf || type == kFileTypeKtl;
    const int16_t flags = drawingFile && !asTemplate && !empty ? 0 : kWinSystemPlaced;
    VyrWindow *window = createDrawingWindow(flags);
    if (!window) return nullptr;
    DrawingDoc *doc = drawingDocOf(window);
    vyrWinSetTitle(window, doc->fileName);

    if (named && !asTemplate) {
        if (drawingFile) {
            std::snprintf(doc->fileName, sizeof doc->fileName, "%s", name);
            vyrWinSetTitle(window, doc->fileName);
        }
        if (exists) {
            vyrWinSetTitle(window, doc->fileName);
            if (empty) {
                // There is nothing to read, but the document counts as having a file. Its untitled
                // number becomes free for other windows.
                doc->untitledNumber = 0;
                doc->hasFileName = 1;
            } else {
                if (!callHook(drawingFileHooks().read, doc, name)) {
                    // The window goes with its document, so a file that failed to load leaves no
                    // half-filled drawing behind.
                    vyrWinDelete(window);
                    return nullptr;
                }
                setViewZoom(window, kZoom100, 0);
            }
            return show ? showWindow(window) : window;
        }
        const int answer = vyrAlert(kAlertTableNoSuchFile, 0, name);
        vyrMouseShape(kPointerArrow);
        // Answer 1 goes on with an empty drawing under the name asked for; another answer gives up
        // the new window.
        if (answer != 1) {
            vyrWinDelete(window);
            return nullptr;
        }
        doc->untitledNumber = 0;
        doc->hasFileName = 1;
        return show ? showWindow(window) : window;
    }

    // Reached without a name or for a template. The defaults are set before reading, so what the
    // template brings replaces them.
    pageFormatDefaults(doc);
    setViewZoom(window, kZoom100, 0);
    vyrWinSetTitle(window, doc->fileName);
    if (named) {
        if (!interactive && asTemplate) setViewZoom(window, kZoomWholePage, 0);
        if (!callHook(drawingFileHooks().read, doc, name)) {
            vyrWinDelete(window);
            return nullptr;
        }
    }
    if (show) {
        if (!interactive) window->scrollX = kMarkPlaceView;
        return showWindow(window);
    }
    return window;
}

int openDrawingFile(const char *path) { return openDrawing(path, 0, 0, 1) != nullptr; }

// Quietly does nothing when the window has no document, as after abandon has cleared the record.
void releaseDrawingDoc(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    syncViewTransform(doc);
    // Cleared before the document is freed, so that nothing called during the release finds it
    // through the window.
    window->clientRecord = nullptr;
    freeDocument(doc);
}
