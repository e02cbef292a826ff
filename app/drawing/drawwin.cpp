// Events, commands and menu states of drawing windows.
#include "app/drawing/drawwin.h"

#include <cstring>

#include "app/chart/chartdrawing.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/arrange.h"
#include "app/drawing/geomdialogs.h"
#include "app/drawing/pathjoin.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/transform.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/steprepeat.h"
#include "app/drawing/palette.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/drawpaint.h"
#include "app/drawing/drawview.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/fillcolour.h"
#include "app/drawing/groups.h"
#include "app/drawing/markerline.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objlist.h"
#include "app/drawing/pageformat.h"
#include "app/drawing/pathtools.h"
#include "app/drawing/printdlg.h"
#include "app/drawing/selection.h"
#include "app/drawing/textattr.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
// The file code is reached through a hook. The result matters to drawingCloseQuery, which lets the
// window close only when it is not zero.
int saveDrawing(DrawingDoc *doc, const char *name, int16_t askForName, int16_t styleSheet) {
    return callHook(drawingFileHooks().save, doc, name, askForName, styleSheet);
}
constexpr const char *kMetafileFormat = "VYRMetafile";

enum : int16_t { kKeyHelp = 2, kKeyUp = 3, kKeyDown = 4, kKeyLeft = 5, kKeyRight = 6, kKeyDelete = 10, kKeyBackspace = 11 };

// True while the window must not be painted, as when the chart thread is filling its object list.
// Presses, keys, commands and drops are turned away meanwhile, because they could change the list
// under that thread.
bool busy(VyrWindow *window) { return vyrWinGetNoPaint(window) != 0; }

bool droppable(intptr_t type) {
    return type == kFileTypeZgf || type == kFileTypeGem || type == kFileTypeWmf || type == kFileTypeMet;
}

// The text tool shows the text pointer while the mouse moves but the arrow once a button is
// pressed; the other tools look the same in both cases.
int16_t pointerForTool(int16_t tool, bool forMove) {
    switch (tool) {
    case kToolZoom: return kPointerHand;  // the zoom pointer
    case kToolText: return forMove ? kPointerText : kPointerArrow;
    case kToolSelect:
    case kToolReshape:
    case kToolDistort:
    case kToolRotate: return kPointerArrow;
    default: return kPointerCross;
    }
}

int32_t onSettingsChanged(VyrWindow *window, DrawingDoc *doc, intptr_t resolution) {
    // A positive resolution in the event wins; otherwise the one from the preferences is used.
    const int32_t dpi = resolution > 0 ? static_cast<int32_t>(resolution) : drawingPreferences().resolution;
    vyrVgcSetParam(doc->screenVgc, 1, dpi);
    vyrVgcSetParam(doc->frameVgc, 1, dpi);
    vyrVgcSetZoom(doc->screenVgc, doc->zoom);
    // The frame context stays at 1.0 because the surround, the rulers and the palette band are
    // drawn in window pixels.
    vyrVgcSetZoom(doc->frameVgc, 1.0);
    // Has to follow the new resolution, since the page's size in pixels is worked out from the
    // screen context. The view returns to 100 percent without a redraw.
    setViewZoom(window, kZoom100, 0);
    return 1;
}

int32_t onSize(VyrWindow *window) {
    arrangeToolPalette(drawingDocOf(window));
    // A negative scrollX marks a window whose view was never placed; later size changes leave the
    // user's position alone.
    if (window->scrollX >= 0) return 1;
    placeInitialView(window);
    vyrWinUpdateScrollBars(window, 3, 3);
    return 1;
}

// Mouse presses, also those an editor hands back; refused while busy.
int32_t onButton(VyrWindow *window, DrawingDoc *doc, const VyrMouseEvent *mouse) {
    if (busy(window) || !mouse) return 1;
    syncViewTransform(doc);
    drawingButton(window, mouse);
    // The drawing is looked up again because handling the press may have released it.
    if (drawingDocOf(window)) vyrWinUpdateMenu(window);
    return 1;
}

int32_t onMouseMove(VyrWindow *window, DrawingDoc *doc, const VyrMouseEvent *mouse) {
    if (busy(window)) {
        vyrMouseShape(kPointerWait);
        return 1;
    }
    // When the data readout takes the event, neither the pointer nor the position display is
    // touched.
    if (!mouse || showDataReadout(window, mouse)) return 1;
    vyrMouseShape(pointerForTool(doc->currentTool, true));
    showPosition(window, mouse->x, mouse->y, 1);
    return 1;
}
}  // namespace

// Answers the window's events: most are passed to the functions here, after the view transform is
// synced where they depend on it. What the result means depends on the event; for a command, 0
// says that it was not handled here.
int32_t drawingWindowProc(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) {
    if (!window) return 0;
    // Answered before the lookup, so creation succeeds even if no drawing is attached yet.
    if (event == evCreate) return 1;
    DrawingDoc *doc = drawingDocOf(window);
    if (event == evRedispatchButton) {
        // The heap copy is this window's to free, whatever becomes of the press.
        auto *mouse = reinterpret_cast<VyrMouseEvent *>(p1);
        if (doc) onButton(window, doc, mouse);
        vyrFree(mouse);
        return 1;
    }
    // A window without a drawing has nothing to lose, so it may close; other events are left
    // unhandled.
    if (!doc) return event == evQueryClose ? 1 : 0;
    switch (event) {
    // While busy, a command that drawingMenuState knows is swallowed with 1 and not run, and one
    // it passes to the desk returns 0 so that the desk can still handle it. cmdSave, for example,
    // has state 0 then and is dropped.
    case evCommand:
        // Accelerators and sent commands meet the menu's refusal too.
        if (busy(window)) return (drawingMenuState(window, static_cast<int16_t>(p1)) & kMenuAskDesk) ? 0 : 1;
        return drawingCommand(window, static_cast<int16_t>(p1));
    case evPaint:
        // Painting can come before the first size event, so an unplaced view is placed here as
        // well.
        if (window->scrollX < 0) onSize(window);
        syncViewTransform(doc);
        paintDrawingWindow(window, reinterpret_cast<const VyrRect *>(p1));
        return 1;
    case evPrePaint:
        if (window->scrollX < 0) onSize(window);
        syncViewTransform(doc);
        prePaintDrawingWindow(window, reinterpret_cast<const VyrRect *>(p1));
        return 1;
    case evButton: return onButton(window, doc, reinterpret_cast<const VyrMouseEvent *>(p1));
    case evMouseMove: return onMouseMove(window, doc, reinterpret_cast<const VyrMouseEvent *>(p1));
    case evKey:
        if (busy(window)) return 1;
        drawingKey(window, reinterpret_cast<const VyrKeyEvent *>(p1));
        if (drawingDocOf(window)) vyrWinUpdateMenu(window);
        return 1;
    case evSize: return onSize(window);
    case evScroll:
        syncViewTransform(doc);
        return 1;
    // While the chart thread works, the chart code's hook gives the answer, and the user is not
    // asked about saving a drawing that is still being filled.
    case evQueryClose: return busy(window) ? callHook(drawingChartHooks().refuseClose) : drawingCloseQuery(window);
    case evQueryMenuState: return drawingMenuState(window, static_cast<int16_t>(p1));
    case evHelp:
        vyrHelpShow(window->helpPanel);
        return 0;
    case evDestroy:
        releaseDrawingDoc(window);
        return 1;
    // Here the file type is in p1; on evDrop p1 is the path and the type is in p2.
    case evDragOver: return !busy(window) && droppable(p1) ? 1 : 0;
    case evDrop: {
        const char *path = reinterpret_cast<const char *>(p1);
        if (busy(window) || !path || !droppable(p2)) return 0;
        // A failed import answers 0 and leaves the window as it is.
        if (!callHook(drawingFileHooks().importPicture, window, path, static_cast<FileType>(p2), int16_t{0})) return 0;
        vyrWinRedraw(window, nullptr);
        return 1;
    }
    case evMacroEnd:
        // From now on a modified drawing is asked about on closing again; until the macro ended,
        // drawingCloseQuery let it go without a question.
        doc->openedByMacro = 0;
        return 1;
    case evSettingsChanged: return onSettingsChanged(window, doc, p1);
    case evToolChosen:
        chooseTool(window, static_cast<int16_t>(p1));
        return 1;
    default:
        // Only the chart's own events go to its hook; any other unknown event returns 0.
        if (event == evChartDone || (event >= evChartFirstOther && event <= evChartLast))
            return callHook(drawingChartHooks().windowMessage, window, event, p1, p2);
        return 0;
    }
}

// Returns 1 for every command it knows, whether or not the command achieved anything, and 0 for
// unknown ones or a window without a drawing. It does not check the menu state itself, so callers
// that need that rule must ask first.
int drawingCommand(VyrWindow *window, int16_t command) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return 0;
    syncViewTransform(doc);
    const DrawingChartHooks &chart = drawingChartHooks();
    const DrawingFileHooks &files = drawingFileHooks();
    switch (command) {
    // The window and everything in it may be gone after Close.
    case cmdClose: vyrWinDelete(window); return 1;
    // An untitled drawing is never written under its title into the current folder.
    case cmdSave: saveDrawing(doc, doc->fileName, doc->hasFileName ? 0 : 1, 0); break;
    case cmdSaveAs: saveDrawing(doc, "", 1, 0); break;
    case cmdSaveStyleSheet: saveDrawing(doc, "", 1, 1); break;
    case cmdImport: callHook(files.insertPicture, doc); break;  // a drawing imports a picture
    case cmdExport: callHook(files.exportPicture, doc); break;
    case cmdPrint: callHook(files.print, doc, int16_t{0}, nullptr); break;
    case cmdRunCommandFile: runCommandFileCmd(window); break;
    case cmdOptions: drawingInfoDialog(doc); break;
    case cmdCut: copySelection(doc, 1); break;
    case cmdCopy: copySelection(doc, 0); break;
    case cmdPaste:
        // The program's own objects take precedence: as long as its clipboard holds some, the
        // system clipboard is not looked at.
        if (objectClipboardCount() > 0) pasteCmd(doc);
        else callHook(files.pasteFromSystem, doc);
        break;
    case cmdDelete:
        deleteSelection(doc);
        // Marked here for the menu and the keyboard alike, as drawingKey sends its delete keys
        // through this command.
        doc->modified = 1;
        break;
    case cmdDuplicate: duplicateSelection(doc); break;
    case cmdStepRepeat: stepAndRepeatCmd(window); break;
    case cmdPasteIntoBoxes: pasteIntoBoxes(doc); break;
    case cmdSelectAll: selectAll(doc); break;
    case cmdDeselect: deselectAll(doc); break;
    case cmdPageFormat: pageFormatCmd(doc); break;
    case cmdWholePage: setViewZoom(window, kZoomWholePage, 1); break;
    case cmd100: setViewZoom(window, kZoom100, 1); break;
    case cmd200: setViewZoom(window, kZoom200, 1); break;
    case cmdPreviousView: previousView(window); break;
    case cmdZoomDialog: zoomDialog(window); break;
    case cmdRulers: toggleRulers(window); break;
    case cmdGrid: gridDialog(window); break;
    case cmdToFront: bringSelectionToFront(doc); break;
    case cmdToBack: sendSelectionToBack(doc); break;
    case cmdGroup: groupSelection(doc); break;
    case cmdUngroup: ungroupSelection(doc); break;
    case cmdLock: lockSelection(doc, 1); break;
    case cmdUnlock: unlockSelection(doc, 1); break;
    case cmdAlign: alignDialog(doc); break;
    case cmdPositionSize: positionSizeCmd(doc); break;
    case cmdRotateStep: rotateByStep(doc); break;
    case cmdRotate: rotationDialog(doc); break;
    case cmdMirrorLeftRight: mirrorSelection(doc, 1); break;
    case cmdMirrorTopBottom: mirrorSelection(doc, 0); break;
    case cmdTextAttributes: textAttributesCommand(doc); break;
    case cmdLineStyle: lineStyleCommand(doc); break;
    case cmdFillPattern: patternCommand(doc); break;
    case cmdMarker: markerCommand(doc); break;
    case cmdToPaths: convertSelectionToPaths(doc); break;
    case cmdJoin: joinSelection(doc); break;
    case cmdCombine: combineSelection(doc); break;
    case cmdSplit: splitSelection(doc); break;
    case cmdSmooth: smoothSelection(doc); break;
    case cmdChartFromStyleSheet: callHook(chart.chartFromStyleSheet, window); break;
    case cmdRedrawChart: callHook(chart.redraw, window); break;
    case cmdLineChart: callHook(chart.line, window); break;
    case cmdBarChart: callHook(chart.bar, window); break;
    case cmdPieChart: callHook(chart.pie, window); break;
    case cmdTableChart: callHook(chart.table, window); break;
    case cmdLine3dChart: callHook(chart.line3d, window); break;
    case cmdSurfaceChart: callHook(chart.surface, window); break;
    case cmdProfileChart: callHook(chart.profile, window); break;
    case cmdSpecialChart: callHook(chart.special, window); break;
    case cmdPolarChart: callHook(chart.polar, window); break;
    case cmdIsoLineChart: callHook(chart.isoLines, window); break;
    case cmdChartTitles: callHook(chart.titles, window, int16_t{kElementTitleFirst}); break;
    case cmdLettering: callHook(chart.lettering, window); break;
    case cmdChartSpec: callHook(chart.chartSettings, window); break;
    case cmdView3d: callHook(chart.view3d, window); break;
    default: return 0;
    }
    return 1;
}

// Works out whether a command applies to the drawing as it stands, from the selection, the tool,
// the chart and the clipboard. Commands not listed are handed to the desk. A new command in
// drawingCommand needs a case here as well, or it is not enabled by this window.
int32_t drawingMenuState(VyrWindow *window, int16_t command) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return kMenuAskDesk;
    const int32_t n = doc->selectionCount;
    const bool chart = doc->chart != nullptr;
    // The kind is asked for only when there is a chart, so chartKindOf does not get a null
    // pointer.
    const int16_t kind = chart ? chartKindOf(doc->chart) : int16_t{kKindNone};
    bool on = false;
    int32_t extra = 0;
    switch (command) {
    case cmdClose: case cmdSaveAs: case cmdImport: case cmdPrint: case cmdRunCommandFile:
    case cmdOptions: case cmdSelectAll: case cmdDeselect: case cmdPageFormat: case cmdWholePage: case cmd100:
    case cmd200: case cmdPreviousView: case cmdZoomDialog: case cmdGrid: case cmdRotate:
    case cmdTextAttributes: case cmdLineStyle: case cmdFillPattern: case cmdMarker:
        on = true;
        break;
    // A drawing without a file name has to go through Save As first.
    case cmdSave: on = doc->hasFileName != 0; break;
    case cmdSaveStyleSheet: case cmdRedrawChart: case cmdChartTitles: case cmdLettering: case cmdChartSpec:
        on = chart;
        break;
    // The list is not looked at (nor compacted) while the chart thread fills it.
    case cmdExport: on = !busy(window) && objListCount(doc->objects, 1) > 0; break;
    case cmdCut: case cmdCopy: case cmdDelete: case cmdDuplicate: case cmdStepRepeat: case cmdToFront:
    case cmdToBack: case cmdUngroup: case cmdLock: case cmdUnlock: case cmdRotateStep: case cmdToPaths:
    case cmdSplit: case cmdSmooth:
        on = n > 0;
        break;
    case cmdPaste:
        // Looks at the system clipboard's formats only; drawingCommand decides later which source
        // is pasted.
        on = vyrClipHasFormat(kMetafileFormat) || vyrClipHasFormat(kGraphicClipboardFormat) || vyrClipHasFormat(kVyrClipWmf);
        break;
    case cmdPasteIntoBoxes: on = objectClipboardCount() > 0 && n != 0; break;
    case cmdRulers:
        on = true;
        extra = doc->rulersShown ? kMenuChecked : kMenuUnchecked;
        break;
    case cmdGroup: case cmdAlign: case cmdCombine: on = n > 1; break;
    case cmdPositionSize: case cmdMirrorLeftRight: case cmdMirrorTopBottom:
        // These need the select tool as well as a selection.
        on = n > 0 && doc->currentTool == kToolSelect;
        break;
    case cmdJoin: on = n == 2; break;
    case cmdLineChart: case cmdBarChart: case cmdPieChart: case cmdLine3dChart: case cmdSurfaceChart:
    case cmdSpecialChart: case cmdPolarChart: case cmdIsoLineChart:
        // Table and profile charts cannot be changed into the other types or back: with
        // kKindTable, cmdBarChart is off and cmdTableChart is on.
        on = chart && kind != kKindTable && kind != kKindProfile;
        break;
    case cmdTableChart: on = chart && kind == kKindTable; break;
    case cmdProfileChart: on = chart && kind == kKindProfile; break;
    case cmdView3d: on = chart && kind != kKindTable && kind != kKindSpecial; break;
    default: return kMenuAskDesk;
    }
    // The check mark is added after the busy test, so the rulers entry keeps its mark while it is
    // disabled.
    return ((on && !busy(window)) ? kMenuEnabled : 0) | extra;
}

// 1 lets the window close, 0 keeps it open.
int drawingCloseQuery(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    // No question for an unchanged drawing, nor for one that a running macro opened, where a
    // question would hold the macro up.
    if (!doc || !doc->modified || doc->openedByMacro) return 1;
    // Answer 0 saves and closes only if the save succeeds, with a name asked for when the drawing
    // has none; answer 1 closes without saving.
    const int answer = vyrAlert(kAlertSaveChanges, 0, doc->fileName);
    // A save that fails (it said why) or is cancelled keeps the drawing:
    // asking again would never end when no one answers.
    if (answer == 0) return saveDrawing(doc, doc->fileName, doc->hasFileName ? 0 : 1, 0) ? 1 : 0;
    if (answer == 1) return 1;
    // Cancel, Escape, and an alert that cannot be shown keep the drawing.
    return 0;
}

// The right button wins over clicks and keys. The shift state is compared as a whole, so 3 gives
// kGestureShift but 1 or 2 alone is plain, as is a double click with a key held.
int16_t gestureOf(const VyrMouseEvent *mouse) {
    if (mouse->button == 2) return kGestureRight;
    if (mouse->clicks == 2 && mouse->shift == 0) return kGestureDouble;
    if (mouse->clicks == 1 && mouse->shift == 3) return kGestureShift;
    if (mouse->clicks == 1 && mouse->shift == 8) return kGestureAlt;
    return kGesturePlain;
}

void drawingButton(VyrWindow *window, const VyrMouseEvent *mouse) {
    DrawingDoc *doc = drawingDocOf(window);
    // Only presses start something; releases are dropped here.
    if (!doc || !mouse || mouse->pressed == 0) return;
    vyrMouseShape(pointerForTool(doc->currentTool, false));
    const int16_t gesture = gestureOf(mouse);
    const int16_t tool = doc->currentTool;
    // Passes the press to the current tool. The tools from kToolRectangle to kToolText share
    // startTool, which numbers them two lower than the palette does.
    if (tool == kToolSelect) selectToolClick(doc, gesture, mouse->x, mouse->y);
    else if (tool == kToolReshape) reshapeClick(doc, gesture, mouse->x, mouse->y);
    else if (tool == kToolZoom) startZoomTool(doc, mouse->x, mouse->y);
    else if (tool >= kToolRectangle && tool <= kToolText)
        startTool(doc, static_cast<int16_t>(tool - 2), mouse->x, mouse->y);
}

void drawingKey(VyrWindow *window, const VyrKeyEvent *key) {
    DrawingDoc *doc = drawingDocOf(window);
    // Only key events of kind 2 are acted on.
    if (!doc || !key || key->kind != 2) return;
    if (key->code == kKeyHelp) {
        vyrHelpShow(window->helpPanel);
        return;
    }
    // Edit > Delete's keys, with its rule for when it is enabled.
    if ((key->code == kKeyDelete || key->code == kKeyBackspace) && key->shift == 0) {
        // Asking the menu state first keeps the keys from deleting while nothing is selected or
        // the window is busy.
        if (drawingMenuState(window, cmdDelete) & kMenuEnabled) drawingCommand(window, cmdDelete);
        return;
    }
    // Bit 4 has to be held for the arrow keys to step through the objects; without it they do
    // nothing here.
    if (!(key->shift & 4)) return;
    // Mode 2 needs both low bits: a shift state of 7 gives 2, while 4 or 5 gives 0.
    const int16_t mode = (key->shift & 3) == 3 ? 2 : 0;
    switch (key->code) {
    case kKeyLeft:
    case kKeyDown: selectNextOrPrevious(doc, mode, -1); break;
    case kKeyRight:
    case kKeyUp: selectNextOrPrevious(doc, mode, 1); break;
    default: break;
    }
}

// Called for the object clipboard with an operation number: 1 empties it, 2 renders one named
// format, 3 renders without looking at the name, and 4 decides whether a large content is kept.
void objectClipboardRender(int16_t operation, const char *formatName) {
    switch (operation) {
    case 1: clearObjectClipboard(); break;
    case 2:
        // A null name counts as a request for the graphic format; other names are ignored.
        if (!formatName || std::strcmp(formatName, kGraphicClipboardFormat) == 0) callHook(drawingFileHooks().renderClipboard);
        break;
    case 3: callHook(drawingFileHooks().renderClipboard); break;
    case 4:
        // Up to the limit the objects are kept without a question. Above it, answer 1 empties the
        // clipboard and gives up its ownership, so that nobody asks this program for objects it no
        // longer has.
        if (objectClipboardCount() > kObjectClipboardAskAbove && vyrAlertIdArrow(kAlertKeepClipboardObjects) == 1) {
            clearObjectClipboard();
            vyrClipSetOwner(nullptr, 0);
        }
        break;
    default: break;
    }
}
