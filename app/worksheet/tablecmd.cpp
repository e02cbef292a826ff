// Events and commands of worksheet windows.
#include "app/worksheet/tablecmd.h"

#include "app/worksheet/compute.h"
#include "app/worksheet/formula.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrfiletype.h"
#include "layer/graphics/vyrvgc.h"
#include "app/worksheet/sort.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/export.h"
#include "app/worksheet/tableclip.h"
#include "app/worksheet/tablecmds.h"
#include "app/worksheet/tablewin.h"

namespace {

// Turns the events of a worksheet window into painting, caret handling, file import and commands.
// tableEventCallback looks up the window's TableDoc first, then hands menu commands to
// tableCommand and questions about menu items to tableMenuState. Those two switch over the same
// command numbers, so a new command needs a case in both. Chart commands and Run command file
// leave through two hooks kept here, which stay without effect until they are set.
bool importable(intptr_t type) {
    return type == kFileTypeNone || type == kFileTypeCsv || type == kFileTypeDif || type == kFileTypeText;
}
// Relies on the file type numbers running without a gap from kFileTypeWks to kFileTypeXls; a type
// numbered in between counts as a foreign table too.
bool foreignTable(intptr_t type) { return type >= kFileTypeWks && type <= kFileTypeXls; }

// The window gives up its record before the record is freed, so clientRecord never points at freed
// memory. The document itself goes last, because its vgc field is still read after the contents
// are gone.
int32_t onDestroy(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return 1;
    window->clientRecord = nullptr;
    freeTableContents(doc);
    if (doc->vgc) vyrVgcClose(doc->vgc);
    doc->vgc = nullptr;
    freeTableDocument(doc);
    return 1;
}

int32_t onCreate(VyrWindow *window) {
    // The desk holds the program's one table of command help panels.
    VyrWindow *desk = vyrWinDesk();
    window->helpIdCallback = desk ? desk->helpIdCallback : nullptr;
    window->helpPanel = kTableHelpPanel;
    return 1;
}

}  // namespace

// The meaning of p1 and p2 depends on the event: p1 may be a command number, a flag, a file type,
// or a pointer to a rectangle, a mouse or key record or a path.
int32_t tableEventCallback(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2) {
    if (!window) return 0;
    // Creation is answered before the document lookup, so it works for a window that has no
    // TableDoc yet.
    if (event == evCreate) return onCreate(window);
    TableDoc *doc = tableDocOf(window);
    // A window without a document still agrees to be closed; its other events count as not
    // handled.
    if (!doc) return event == evQueryClose ? 1 : 0;
    switch (event) {
    case evCommand: return tableCommand(window, static_cast<int16_t>(p1));
    case evPaint:
        paintTable(window, reinterpret_cast<const VyrRect *>(p1));
        return 1;
    case evPrePaint:
        prePaintTable(window, reinterpret_cast<const VyrRect *>(p1));
        return 1;
    case evButton: return tableMouseDown(window, reinterpret_cast<const VyrMouseEvent *>(p1));
    case evKey: return tableKey(window, reinterpret_cast<const VyrKeyEvent *>(p1));
    case evSize:
        updateTableExtent(window);
        return 0;
    case evActivate:
        // An editPos of -1 means there is no text caret, and then activation has nothing to start
        // or stop.
        if (doc->editPos != -1) setCaretBlinking(window, p1 ? 1 : 0);
        return 1;
    case evScroll:
        // The caret is put at its new place with blinking stopped, so no timer tick draws it
        // halfway through the move.
        if (doc->caretBlinking) {
            setCaretBlinking(window, 0);
            placeCaret(window);
            setCaretBlinking(window, 1);
        }
        return 1;
    case evQueryClose: return tableCloseQuery(window);
    case evQueryMenuState: return tableMenuState(window, static_cast<int16_t>(p1));
    case evHelp:
        vyrHelpShow(window->helpPanel);
        return 0;
    case evMouseMove: {
        const auto *m = reinterpret_cast<const VyrMouseEvent *>(p1);
        // Edge 0 is a hit as well, so the test is for a negative result and not for zero.
        vyrMouseShape(m && columnEdgeAt(window, m->x, m->y) >= 0 ? kPointerSizeWE : kPointerArrow);
        return 1;
    }
    case evDestroy: return onDestroy(window);
    case evTimer:
        if (doc->caretBlinking) {
            doc->caretShown = doc->caretShown ? 0 : 1;
            drawCaret(window, &window->workArea);
        }
        return 1;
    // The file type arrives in p1 here, but in p2 for evDrop, where p1 holds the path.
    case evDragOver: return importable(p1) || foreignTable(p1) ? 1 : 0;
    case evDrop: {
        const char *path = reinterpret_cast<const char *>(p1);
        if (!path) return 0;
        // Importable files go into this window through the import dialog, foreign tables are
        // opened as documents. Both answer 1 once handed over, whatever comes of it.
        if (importable(p2)) {
            importTableDialog(window, path);
            return 1;
        }
        if (foreignTable(p2)) {
            openTableDocument(path, 1);
            return 1;
        }
        return 0;
    }
    case evMacroEnd:
        doc->openedByScript = 0;
        return 1;
    case evSettingsChanged:
        vyrVgcSetParam(doc->vgc, 1, static_cast<int32_t>(p1));
        vyrVgcSetZoom(doc->vgc, 1.0);
        applyTableFont(window, doc->fontId, doc->fontSize);
        return 1;
    default: return 0;
    }
}

namespace {
RunCommandFileHook g_runCommandFile = nullptr;
ChartCommandHook g_chartCommand = nullptr;
}  // namespace

void setRunCommandFileHook(RunCommandFileHook hook) { g_runCommandFile = hook; }
// Without a hook the result is 0, the same as for a cancelled run.
int runCommandFileCmd(VyrWindow *window) { return g_runCommandFile ? g_runCommandFile(window) : 0; }
void setChartCommandHook(ChartCommandHook hook) { g_chartCommand = hook; }

// Handlers that fail or are cancelled still lead to 1; only a missing document or an unknown
// command gives 0. The document must not be used after the switch, because of Close.
int32_t tableCommand(VyrWindow *window, int16_t command) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return 0;
    switch (command) {
    // The window and everything in it may be gone after Close.
    case cmdClose: vyrWinDelete(window); break;
    case cmdSave: saveTable(window, doc->name); break;
    case cmdSaveAs: saveTableAs(window); break;
    case cmdImport: importCmd(window); break;
    case cmdExport: exportCmd(window); break;
    case cmdRunCommandFile: runCommandFileCmd(window); break;
    case cmdOptions: tableOptionsCmd(window); break;
    case cmdCut: tableCutCmd(window); break;
    case cmdCopy: tableCopyCmd(window); break;
    case cmdPaste: tablePasteCmd(window); break;
    case cmdDelete: clearTableRange(window); break;
    // The last argument chooses between a whole line (0) and a cell (1), for inserting and for
    // deleting.
    case cmdInsertLine: insertTableLine(window, 0); break;
    case cmdInsertCell: insertTableLine(window, 1); break;
    case cmdDeleteLine: deleteTableLine(window, 0); break;
    case cmdDeleteCell: deleteTableLine(window, 1); break;
    case cmdInsertColumn: insertTableColumn(window); break;
    case cmdDeleteColumn: deleteTableColumn(window); break;
    case cmdSelectAll: selectWholeTable(window); break;
    case cmdDeselect: deselectTable(window); break;
    case cmdTitles: titlesCmd(window); break;
    case cmdFillSeries: fillSeriesCmd(window); break;
    case cmdColumnTypes: columnTypesCmd(window); break;
    case cmdTranspose: transposeTable(window); break;
    case cmdConvert: convertCmd(window); break;
    case cmdSort: sortCmd(window); break;
    case cmdFormula: formulaCmd(window); break;
    case cmdCompute: computeCmd(window); break;
    default:
        // A chart command is claimed even when no hook is set, so it does not travel on to the
        // desk.
        if (!isChartCommand(command)) return 0;
        if (g_chartCommand) g_chartCommand(window, command);
        break;
    }
    return 1;
}

int32_t tableMenuState(VyrWindow *window, int16_t command) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return 8;
    // Caret and range exclude each other in the menu. With editPos 3, Sort is enabled and Copy
    // disabled; with editPos -1 it is the other way round.
    const bool caret = doc->editPos != -1;
    if (isChartCommand(command)) return 1;
    switch (command) {
    case cmdClose:
    case cmdSaveAs:
    case cmdExport:
    case cmdRunCommandFile:
    case cmdOptions:
    case cmdSelectAll:
    case cmdDeselect:
    case cmdTitles:
    case cmdColumnTypes:
    case cmdTranspose:
    case cmdConvert:
    case cmdCompute: return 1;
    // A document that is not titled offers Save As but not Save.
    case cmdSave: return doc->titled ? 1 : 0;
    case cmdImport:
    case cmdInsertLine:
    case cmdDeleteLine:
    case cmdInsertColumn:
    case cmdDeleteColumn:
    case cmdInsertCell:
    case cmdDeleteCell:
    case cmdFillSeries:
    case cmdSort:
    case cmdFormula: return caret ? 1 : 0;
    case cmdCut:
    case cmdCopy:
    case cmdDelete: return caret ? 0 : 1;
    case cmdPaste:
        // One of the three formats is enough, and the caret plays no part in it.
        return vyrClipHasFormat("VYRPlainText") || vyrClipHasFormat("CSV") || vyrClipHasFormat("CKZ") ? 1 : 0;
    default: return 8;
    }
}
