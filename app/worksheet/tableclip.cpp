#include "app/worksheet/tableclip.h"

#include <algorithm>
#include <climits>

#include "app/worksheet/export.h"
#include "app/worksheet/import.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {
constexpr const char kFormatCkz[] = "CKZ";
constexpr const char kFormatCsv[] = "CSV";
constexpr const char kFormatText[] = "VYRPlainText";

// The clipboard table has no window on screen and no graphics context; this
// record only refers to it, so that the cell functions and the CSV writer
// reach it as they reach any worksheet.
TableDoc g_table{};
VyrWindow g_tableWindow{};
int16_t g_internal = 0;

// Other programs read the cells as the private format and as CSV, both
// comma-separated, and as plain text separated by tabs, which spreadsheets
// take for cells and the text import (ours too, in another run of the
// program) splits back into the same cells. The private format keeps its CR LF;
// what other programs read ends its lines with LF as text does here. The
// system's text formats get no terminating zero, which other programs would
// take for a character.
struct RenderedFormat {
    const char *name;
    int16_t flags;
    int16_t csv;
    int16_t lfOnly;
};
constexpr RenderedFormat kRenderedFormats[] = {
    {kFormatCkz, 2, kTextCsv, 0}, {kFormatCsv, 0, kTextCsv, 1}, {kFormatText, 0, kTextTabs, 1}};

// Our cells are what the system clipboard offers now. The flag alone does not
// tell: another part of the program may have taken the clipboard since
// without this callback hearing of it.
bool offerIsCurrent() { return g_internal && vyrClipHasFormat(kFormatCkz); }

void renderFormats() {
    const char *path = vyrClipTransferFile();
    if (!path || !*path) return;
    ExportOptions options;
    options.selectionOnly = 0;
    options.noTitles = 0;
    options.decimalPoint = 1;
    options.progress = 0;
    // Each put consumes the file, so each format is written anew. Blank lines
    // of the range are written too, or the lines below them would move up.
    for (const RenderedFormat &f : kRenderedFormats) {
        options.lfOnly = f.lfOnly;
        if (!exportTextEveryLine(&g_table, path, options, f.csv)) return;
        if (!vyrClipPutFile(path, f.name, f.flags)) return;
    }
}

// 1 when the clipboard holds the new copy; 0 leaves nothing of ours offered.
int copyCommand(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || doc->editPos != -1) return 0;
    const bool wasOffered = offerIsCurrent();
    if (!copyToClipboardTable(window) || !vyrClipSetOwner(tableClipboardRender, 0)) {
        // The content offered before is no longer what the user copied.
        clearClipboardTable();
        g_internal = 0;
        if (wasOffered) vyrClipSetOwner(nullptr, 0);
        return 0;
    }
    for (const RenderedFormat &f : kRenderedFormats) vyrClipOfferFormat(f.name);
    return 1;
}

int32_t clampCount(int64_t n) { return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)); }
}  // namespace

VyrWindow *clipboardTableWindow() { return &g_tableWindow; }

int16_t internalClipboardFlag() { return g_internal; }

void clearClipboardTable() { resizeTable(&g_table, 0, 0); }

int initTableClipboard() {
    g_internal = 0;
    vyrClipRegisterFormat(kFormatCkz);
    vyrClipRegisterFormat(kFormatCsv);
    resetTableDocument(&g_table);
    g_table.vgc = nullptr;
    g_table.measure = 0;
    g_tableWindow = VyrWindow{};
    g_tableWindow.clientRecord = &g_table;
    clearClipboardTable();
    return 1;
}

int termTableClipboard() {
    freeTableContents(&g_table);
    vyrArrayFree(&g_table.description);
    g_internal = 0;
    vyrClipUnregisterFormat(kFormatCkz);
    vyrClipUnregisterFormat(kFormatCsv);
    return 1;
}

int copyToClipboardTable(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || doc->editPos != -1) return 0;
    int32_t firstLine, firstColumn, lastLine, lastColumn;
    normalisedSelection(doc, &firstLine, &firstColumn, &lastLine, &lastColumn);
    const int64_t lines = int64_t{lastLine} - firstLine + 1, columns = int64_t{lastColumn} - firstColumn + 1;
    vyrMouseShape(kPointerWait);
    // A copy replaces the whole content; texts only, never roles, formulas,
    // line flags or titles.
    clearClipboardTable();
    int ok = resizeTable(&g_table, clampCount(lines), clampCount(columns));
    for (int32_t j = 0; ok && j < g_table.columnCount; ++j)
        for (int32_t i = 0; ok && i < g_table.lineCount; ++i) {
            const char *text = tableDocCell(doc, firstLine + i, firstColumn + j);
            if (*text && !setDocCell(&g_table, i, j, text)) ok = 0;
        }
    vyrMouseShape(kPointerArrow);
    if (!ok) {
        clearClipboardTable();
        g_internal = 0;
        return 0;
    }
    g_internal = 1;
    return 1;
}

int pasteFromClipboardTable(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return 0;
    const int32_t lines = g_table.lineCount, columns = g_table.columnCount;
    if (lines <= 0 || columns <= 0) return 1;
    const int32_t line0 = std::max(doc->anchorLine, 0), column0 = std::max(doc->anchorColumn, 0);
    // The worksheet grows once to hold the whole rectangle; one that cannot
    // hold it is left as it was (resizeTable has told why).
    const int64_t needLines = std::max<int64_t>(doc->lineCount, int64_t{line0} + lines);
    const int64_t needColumns = std::max<int64_t>(doc->columnCount, int64_t{column0} + columns);
    if (!resizeTable(doc, clampCount(needLines), clampCount(needColumns))) return 0;

    vyrMouseShape(kPointerWait);
    setCaretBlinking(window, 0);
    int ok = 1;
    for (int32_t j = 0; ok && j < columns; ++j)
        for (int32_t i = 0; ok && i < lines; ++i) {
            // Empty over empty changes nothing.
            if (!*tableDocCell(&g_table, i, j) && !*tableDocCell(doc, line0 + i, column0 + j)) continue;
            if (!copyCell(window, &g_tableWindow, line0 + i, column0 + j, i, j, 1)) ok = 0;
        }
    updateTableExtent(window);
    doc->modified = 1;
    const VyrRectl a = cellRect(window, line0, column0);
    const VyrRectl b = cellRect(window, line0 + lines - 1, column0 + columns - 1);
    VyrRectl pasted;
    vyrRectlUnion(&pasted, &a, &b);
    redrawClipped(window, &pasted, &window->workArea);
    setCaretBlinking(window, 1);
    vyrMouseShape(kPointerArrow);
    return ok;
}

void tableCopyCmd(VyrWindow *window) { copyCommand(window); }

void tableCutCmd(VyrWindow *window) {
    // Only what has safely reached the clipboard is cleared.
    if (copyCommand(window)) clearTableRange(window);
}

void tablePasteCmd(VyrWindow *window) {
    if (!tableDocOf(window)) return;
    if (offerIsCurrent()) {
        pasteFromClipboardTable(window);
        return;
    }
    g_internal = 0;
    ImportOptions options{};
    options.format = kImportText;
    options.separator = 0;
    options.everyNth = 0;
    options.minMax = 0;
    options.n = 1;
    options.titleLine = 0;
    options.progress = 0;
    char file[kVyrClipFileMax];
    if (vyrClipHasFormat(kFormatText)) {
        if (!vyrClipGet(file, kFormatText, 2)) return;
    } else if (vyrClipHasFormat(kFormatCsv)) {
        if (!vyrClipGet(file, kFormatCsv, 2)) return;
        options.separator = ',';
    } else {
        return;
    }
    importTable(window, file, &options, 1);
    vyrFileDelete(file);
}

void tableClipboardRender(int16_t event, const char *) {
    switch (event) {
    case 1: g_internal = 0; break;
    case 2: renderFormats(); break;
    case 4: {
        const int64_t used = int64_t{countUsedLines(&g_tableWindow)} * countUsedColumns(&g_tableWindow);
        if (used > kClipboardAskCells && vyrAlertIdArrow(kAlertKeepClipboard) == 1) {
            clearClipboardTable();
            g_internal = 0;
            vyrClipSetOwner(nullptr, 0);
        }
        break;
    }
    default: break;
    }
}
