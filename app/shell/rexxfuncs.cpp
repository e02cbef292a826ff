#include "app/shell/rexxfuncs.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "app/chart/chartdata.h"
#include "app/chart/chartstyle.h"
#include "app/chart/chartthread.h"
#include "app/files/drawfile_services.h"
#include "app/worksheet/tablecmds.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablefile.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/shell/startup.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"

namespace {

// Column roles 0 to 12 by their words.
constexpr const char *kTypeWords[] = {
    "NONE", "YL", "XL", "ZL", "DEVL", "DEVPLUSL", "DEVMINUSL", "YR", "XR", "ZR", "DEVR", "DEVPLUSR", "DEVMINUSR",
};
constexpr int16_t kTypeWordCount = static_cast<int16_t>(sizeof kTypeWords / sizeof kTypeWords[0]);

// A decimal integer as macros write them: leading blanks and a sign, the
// digits, anything after them ignored; no digits give 0. Far too large
// values stop growing, so they stay out of every table's range.
int64_t macroNumber(const char *text) {
    if (!text) return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    constexpr int64_t kCeiling = int64_t{1} << 40;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < kCeiling) value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

// The argument in upper case equals the word.
bool isWord(const char *argument, const char *word) {
    if (!argument) return false;
    for (; *argument && *word; ++argument, ++word) {
        char c = *argument;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != *word) return false;
    }
    return *argument == '\0' && *word == '\0';
}

// A position that fits the worksheet's 32-bit indices; anything else is -1.
int32_t tableIndex(int64_t value) {
    return value < 0 || value > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(value);
}

TableDoc *worksheet(const RexxFunctionCall *call) {
    VyrWindow *w = call->window;
    return w && w->classId == kTableWindowClass ? tableDocOf(w) : nullptr;
}

const char *argument(const RexxFunctionCall *call, int i) {
    return i < call->argumentCount && call->arguments[i] ? call->arguments[i] : "";
}

void answer(RexxFunctionCall *call, const char *text) { std::snprintf(call->result, sizeof call->result, "%s", text); }
void answerNumber(RexxFunctionCall *call, long value) {
    std::snprintf(call->result, sizeof call->result, "%ld", value);
}
int answerWindow(RexxFunctionCall *call, VyrWindow *window) {
    answerNumber(call, vyrRexxWindowNumber(window));
    return 1;
}

// Data lines and columns hold a text in some cell; "chosen" ones also lie in
// the selection, and are active lines or typed columns.
bool chosenLine(const TableDoc *doc, int32_t line) {
    return flaggedLineSelected(doc, line) && docLineHasData(doc, line);
}
bool definedColumn(const TableDoc *doc, int32_t column) { return doc->columns[column].type != kColumnNone; }
bool chosenColumn(const TableDoc *doc, int32_t column) {
    return definedColumnSelected(doc, column) && docColumnHasData(doc, column);
}

// ---- Opening and closing.

int zmOpenTab(RexxFunctionCall *call) {
    const char *name = argument(call, 0);
    const int16_t importFlag = call->argumentCount == 2 && macroNumber(argument(call, 1)) > 0 ? 1 : 0;
    VyrWindow *w = openTableDocument(name, importFlag);
    if (!w) return 0;
    if (TableDoc *doc = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) doc->openedByScript = 1;
    return answerWindow(call, w);
}

int zmOpenGraph(RexxFunctionCall *call) {
    VyrWindow *w = openDrawing(argument(call, 0), 0, 1, 1);
    if (!w) return 0;
    if (DrawingDoc *doc = drawingOf(w)) doc->openedByMacro = 1;
    return answerWindow(call, w);
}

int zmSaveTab(RexxFunctionCall *call) {
    if (!worksheet(call) || call->argumentCount != 1 || !*argument(call, 0)) return 0;
    // The save itself names and titles the worksheet once its file is whole.
    answer(call, saveTable(call->window, argument(call, 0)) ? "1" : "0");
    return 1;
}

// A macro runs on the GUI thread: a chart it started is still being drawn
// until the thread's end is delivered, and a drawing saved, printed or closed
// before then would lack it or be read while the thread writes it. False
// when the program began to end meanwhile or the window went: the function
// then fails and touches nothing of it.
bool chartDone(RexxFunctionCall *call) {
    const long number = vyrRexxWindowNumber(call->window);
    while (chartThreadBusy && !programEnding()) {
        pfFormPoll(nullptr);
        if (chartThreadBusy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !programEnding() && vyrRexxWindowByNumber(number) == call->window;
}

int zmSaveGraph(RexxFunctionCall *call) {
    DrawingDoc *doc = drawingOf(call->window);
    if (!doc || call->argumentCount != 1 || !*argument(call, 0)) return 0;
    if (!chartDone(call)) return 0;
    // The save names and titles the drawing once its file is whole.
    answer(call, saveDrawingCmd(doc, argument(call, 0), 0, 0) ? "1" : "0");
    return 1;
}

// Printed without the dialog; the macro goes on whatever the printing did.
// A second argument names a PDF file to print into instead of the printer.
int zmPrintGraph(RexxFunctionCall *call) {
    DrawingDoc *doc = call->window && call->window->classId == kDrawingWindowClass ? drawingOf(call->window) : nullptr;
    if (!doc || !chartDone(call)) return 0;
    printDrawingCmd(doc, 1, argument(call, 0));
    return 1;
}

int zmCloseWindow(RexxFunctionCall *call) {
    // A drawing refuses to close while its chart is drawn: the close waits
    // for it. A window that refuses to close stays open; the macro goes on
    // either way.
    if (!chartDone(call)) return 0;
    vyrWinDelete(call->window);
    return 1;
}

int zmEndProg(RexxFunctionCall *) {
    vyrAppQuit();
    return 1;
}

// ---- Cells and titles.

int zmSetTitles(RexxFunctionCall *call) {
    TableDoc *doc = worksheet(call);
    if (!doc || call->argumentCount > 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (i == 0 || i < call->argumentCount)
            std::snprintf(doc->titles[i], sizeof doc->titles[i], "%s", argument(call, i));
    return 1;
}

int zmReadCell(RexxFunctionCall *call) {
    if (!worksheet(call) || call->argumentCount != 2) return 0;
    const int32_t line = tableIndex(macroNumber(argument(call, 0)));
    const int32_t column = tableIndex(macroNumber(argument(call, 1)));
    answer(call, line < 0 || column < 0 ? "" : getCell(call->window, line, column));
    return 1;
}

int zmWriteCell(RexxFunctionCall *call) {
    TableDoc *doc = worksheet(call);
    if (!doc || call->argumentCount != 3) return 0;
    const int64_t l = macroNumber(argument(call, 0)), c = macroNumber(argument(call, 1));
    if (l < 0 || c < 0) return 0;
    // Beyond any table: the cell store refuses it as too large.
    const int32_t line = tableIndex(l) < 0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(l);
    const int32_t column = tableIndex(c) < 0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(c);
    const int32_t oldLines = doc->lineCount, oldColumns = doc->columnCount;
    if (!setCell(call->window, line, column, argument(call, 2), 1)) return 0;
    redrawTableCell(call->window, line, column);
    if (line >= oldLines || column >= oldColumns) updateTableExtent(call->window);
    return 1;
}

int zmSwapMatrix(RexxFunctionCall *call) {
    if (!worksheet(call)) return 0;
    transposeTable(call->window);
    return 1;
}

// ---- Counts.

int zmNumOfLines(RexxFunctionCall *call) {
    const TableDoc *doc = worksheet(call);
    if (!doc || call->argumentCount > 1) return 0;
    long n = 0;
    if (call->argumentCount == 0) {
        n = countUsedLines(call->window);
    } else if (isWord(argument(call, 0), "CHOSEN")) {
        for (int32_t l = 1; l < doc->lineCount; ++l) n += chosenLine(doc, l);
    } else if (isWord(argument(call, 0), "SELECTED")) {
        n = selectedLineCount(doc);
    } else {
        return 0;
    }
    answerNumber(call, n);
    return 1;
}

int zmNumOfColumns(RexxFunctionCall *call) {
    const TableDoc *doc = worksheet(call);
    if (!doc || call->argumentCount > 1) return 0;
    long n = 0;
    const char *word = argument(call, 0);
    if (call->argumentCount == 0) {
        n = countUsedColumns(call->window);
    } else if (isWord(word, "DEFINED")) {
        for (int32_t c = 1; c < doc->columnCount; ++c) n += definedColumn(doc, c);
    } else if (isWord(word, "CHOSEN")) {
        for (int32_t c = 1; c < doc->columnCount; ++c) n += chosenColumn(doc, c);
    } else if (isWord(word, "SELECTED")) {
        n = selectedColumnCount(doc);
    } else {
        return 0;
    }
    answerNumber(call, n);
    return 1;
}

using LineTest = bool (*)(const TableDoc *doc, int32_t index);

// The n-th line or column from 1 on that passes the test, or 0. When the
// empty ones run out, the table grows by one and the new one is the answer.
int findNth(RexxFunctionCall *call, bool lines, LineTest test, bool growForUnused) {
    TableDoc *doc = tableDocOf(call->window);
    const int64_t n = macroNumber(argument(call, 0));
    const int32_t count = lines ? doc->lineCount : doc->columnCount;
    int64_t seen = 0;
    if (n >= 1)
        for (int32_t i = 1; i < count; ++i)
            if (test(doc, i) && ++seen == n) {
                answerNumber(call, i);
                return 1;
            }
    if (n >= 1 && growForUnused) {
        const int grown = lines ? resizeTableView(call->window, count + 1, doc->columnCount)
                                : resizeTableView(call->window, doc->lineCount, count + 1);
        if (!grown) return 0;  // the table reported why
        answerNumber(call, count);
        return 1;
    }
    answer(call, "0");
    return 1;
}

int zmGetLineNum(RexxFunctionCall *call) {
    if (!worksheet(call) || call->argumentCount != 2) return 0;
    const char *word = argument(call, 1);
    if (isWord(word, "USED")) return findNth(call, true, [](const TableDoc *d, int32_t l) {
        return docLineHasData(d, l) != 0;
    }, false);
    if (isWord(word, "UNUSED")) return findNth(call, true, [](const TableDoc *d, int32_t l) {
        return docLineHasData(d, l) == 0;
    }, true);
    if (isWord(word, "CHOSEN")) return findNth(call, true, chosenLine, false);
    if (isWord(word, "SELECTED")) return findNth(call, true, [](const TableDoc *d, int32_t l) {
        return lineSelected(d, l) != 0;
    }, false);
    return 0;
}

int zmGetColNum(RexxFunctionCall *call) {
    if (!worksheet(call) || call->argumentCount != 2) return 0;
    const char *word = argument(call, 1);
    if (isWord(word, "USED")) return findNth(call, false, [](const TableDoc *d, int32_t c) {
        return docColumnHasData(d, c) != 0;
    }, false);
    if (isWord(word, "UNUSED")) return findNth(call, false, [](const TableDoc *d, int32_t c) {
        return docColumnHasData(d, c) == 0;
    }, true);
    if (isWord(word, "DEFINED")) return findNth(call, false, definedColumn, false);
    if (isWord(word, "CHOSEN")) return findNth(call, false, chosenColumn, false);
    if (isWord(word, "SELECTED")) return findNth(call, false, [](const TableDoc *d, int32_t c) {
        return columnSelected(d, c) != 0;
    }, false);
    return 0;
}

// ---- Column types.

int zmGetColTyp(RexxFunctionCall *call) {
    const TableDoc *doc = worksheet(call);
    if (!doc || call->argumentCount != 1) return 0;
    const int64_t column = macroNumber(argument(call, 0));
    if (column < 0 || column >= doc->columnCount) return 0;
    // A side bit on a column without type leaves it without type, as everywhere else.
    const int16_t role = columnRole(doc->columns[column]);
    answer(call, role >= 0 && role < kTypeWordCount ? kTypeWords[role] : kTypeWords[0]);
    return 1;
}

int zmSetColTyp(RexxFunctionCall *call) {
    const TableDoc *doc = worksheet(call);
    if (!doc || call->argumentCount > 2) return 0;
    int16_t role = 1;
    if (call->argumentCount >= 1) {
        role = 0;
        for (int16_t r = 0; r < kTypeWordCount; ++r)
            if (isWord(argument(call, 0), kTypeWords[r])) role = r;
    }
    if (call->argumentCount == 2) {
        const int64_t column = macroNumber(argument(call, 1));
        if (column < 0 || column >= doc->columnCount) return 0;
        setColumnType(call->window, static_cast<int32_t>(column), role, 1);
        return 1;
    }
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (columnSelected(doc, c)) setColumnType(call->window, c, role, 1);
    return 1;
}

// ---- Selection.

int zmSelect(RexxFunctionCall *call) {
    const TableDoc *doc = worksheet(call);
    if (!doc) return 0;
    if (call->argumentCount == 2) {
        if (!isWord(argument(call, 0), "ALL")) return 0;
        if (isWord(argument(call, 1), "SELECT")) selectWholeTable(call->window);
        else if (isWord(argument(call, 1), "DESELECT")) deselectTable(call->window);
        else return 0;
        return 1;
    }
    if (call->argumentCount != 4) return 0;
    const int64_t firstLine = macroNumber(argument(call, 0)), firstColumn = macroNumber(argument(call, 2));
    int64_t lastLine = macroNumber(argument(call, 1)), lastColumn = macroNumber(argument(call, 3));
    if (lastLine == 0) lastLine = doc->lineCount - 1;
    if (lastColumn == 0) lastColumn = doc->columnCount - 1;
    if (firstLine < 0 || firstLine > lastLine || lastLine >= doc->lineCount) return 0;
    if (firstColumn < 0 || firstColumn > lastColumn || lastColumn >= doc->columnCount) return 0;
    setTableSelection(call->window, static_cast<int32_t>(firstLine), static_cast<int32_t>(firstColumn),
                      static_cast<int32_t>(lastLine), static_cast<int32_t>(lastColumn), -1, 1, 0, 0);
    return 1;
}

// ---- Charts and statistics.

int zmUseStyleSheet(RexxFunctionCall *call) {
    if (!worksheet(call) || !*argument(call, 0)) return 0;
    const int16_t toPage = call->argumentCount >= 2 && macroNumber(argument(call, 1)) > 0 ? 1 : 0;
    VyrWindow *w = chartFromStyleSheet(call->window, argument(call, 0), toPage, 1);
    DrawingDoc *doc = drawingOf(w);
    if (!doc) return 0;
    doc->openedByMacro = 1;
    return answerWindow(call, w);
}

int scriptedTable(RexxFunctionCall *call, VyrWindow *(*command)(VyrWindow *)) {
    if (!worksheet(call)) return 0;
    VyrWindow *table = command(call->window);
    TableDoc *doc = table && table->classId == kTableWindowClass ? tableDocOf(table) : nullptr;
    if (!doc) return 0;
    doc->openedByScript = 1;
    return answerWindow(call, table);
}

int zmStatistics(RexxFunctionCall *call) { return scriptedTable(call, statisticsCmd); }
int zmHistogram(RexxFunctionCall *call) { return scriptedTable(call, histogramCmd); }

constexpr int16_t W = kRexxWindowArgument;
constexpr int16_t T = kRexxReturnsText;

// In registration order; ZM_SELECT stands twice, and the lookup finds the first.
constexpr RexxFunctionEntry kFunctions[] = {
    {T, 0, 2, "ZM_OPENTAB", zmOpenTab},
    {W, 2, 4, "ZM_SETTITLES", zmSetTitles},
    {T, 0, 1, "ZM_OPENGRAPH", zmOpenGraph},
    {W | T, 2, 2, "ZM_SAVETAB", zmSaveTab},
    {W | T, 2, 2, "ZM_SAVEGRAPH", zmSaveGraph},
    {W, 1, 1, "ZM_CLOSEWINDOW", zmCloseWindow},
    {0, 0, 0, "ZM_ENDPROG", zmEndProg},
    {W, 3, 5, "ZM_SELECT", zmSelect},
    {W | T, 3, 3, "ZM_READCELL", zmReadCell},
    {W, 4, 4, "ZM_WRITECELL", zmWriteCell},
    {W | T, 1, 2, "ZM_NUMOFLINES", zmNumOfLines},
    {W | T, 1, 2, "ZM_NUMOFCOLUMNS", zmNumOfColumns},
    {W | T, 3, 3, "ZM_GETLINENUM", zmGetLineNum},
    {W | T, 3, 3, "ZM_GETCOLNUM", zmGetColNum},
    {W | T, 2, 2, "ZM_GETCOLTYP", zmGetColTyp},
    {W, 1, 3, "ZM_SETCOLTYP", zmSetColTyp},
    {W, 3, 5, "ZM_SELECT", zmSelect},
    {W, 1, 1, "ZM_SWAPMATRIX", zmSwapMatrix},
    {W | T, 3, 3, "ZM_USESTYLESHEET", zmUseStyleSheet},
    {W | T, 1, 1, "ZM_STATISTICS", zmStatistics},
    {W | T, 1, 1, "ZM_HISTOGRAM", zmHistogram},
    {W, 1, 2, "ZM_PRINTGRAPH", zmPrintGraph},
};

}  // namespace

int registerRexxFunctions() {
    return vyrRexxRegister(kFunctions, static_cast<int16_t>(sizeof kFunctions / sizeof kFunctions[0]));
}
