// The smaller worksheet commands and their panels.
#include "app/worksheet/tablecmds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

// Carries out the smaller worksheet commands, mostly by letting a panel edit copies of the current
// values and changing the document only after confirmation. Convert and Fill series start from the
// settings kept here, store the confirmed ones, and pass them to convertCells or fillSeries, which
// can also run without a panel. Those passes mark the document modified, write through setCell and
// then bring extent and screen up to date. Transpose needs no panel and builds its result in a
// second table before touching the first.
ConvertSettings convertSettings;
FillSeriesSettings fillSeriesSettings;

namespace {
constexpr int kDigitsMax = 20;
constexpr int kDescriptionFieldSize = 256;

// Null until setTableFontDialog is called; the font button then leaves the font copy as it is.
TableFontDialog g_fontDialog = nullptr;

// A loaded form that is freed on every way out.
struct Panel {
    VyrForm form{};
    bool loaded = false;
    // A failed load leaves loaded false, and the form must then not be used. Callers test it first
    // and return as if the panel had been cancelled.
    Panel(const char *block, int16_t tree, VyrFormCallback callback, int16_t help) {
        loaded = vyrFormLoad(&form, block, tree, callback) != 0;
        if (loaded) form.helpPanel = help;
    }
    ~Panel() {
        if (loaded) vyrFormFree(&form);
    }
    // A copy would free the same form a second time in its destructor.
    Panel(const Panel &) = delete;
    Panel &operator=(const Panel &) = delete;
    VyrForm *operator->() { return &form; }
};

// The value is clamped while still 32 bits wide: 70000 becomes 20, where narrowing first would
// have wrapped it to 4464. Negative input becomes 0.
int16_t clampDigits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, 0, kDigitsMax)); }

// ---- the fill panel: the number fields only while "numbers" is chosen.
enum FillObject : int16_t {
    // Object numbers inside the form that fillSeriesPanel loads; they must be changed together
    // with that form.
    kFillList = 2,
    kFillNumbers = 3,
    kFillStart = 5,
    kFillEnd = 6,
    kFillStep = 7,
    kFillDigits = 8,
    kFillOk = 13,
    kFillDecimalPoint = 16,
};
// The -1 ends the list.
constexpr int16_t kFillNumberObjects[] = {9, 10, 11, 12, 5, 6, 7, 16, 8, -1};

// Passes the object number back unchanged, so it only adds the enabling and disabling.
// fillSeriesPanel also calls it directly to set the first state.
int16_t fillCallback(VyrForm *form, int16_t object) {
    vyrObjEnableList(form, kFillNumberObjects, static_cast<int16_t>(vyrObjIsSelected(form, kFillNumbers)));
    return object;
}

// ---- the options panel keeps its own copy of the font.
struct FontCopy {
    // The font dialog writes into this copy, so leaving the options panel without confirming keeps
    // the document's font.
    int16_t fontId, fontSize;
};
constexpr int16_t kOptUsed = 2, kOptLimits = 3, kOptDescription = 5, kOptMarkerInUse = 7, kOptMarker = 9,
                  kOptOk = 10, kOptFont = 12;

// form->userData must point to a FontCopy while the form runs. The font button is answered with -1
// instead of its own number and is deselected again; other objects pass through.
int16_t optionsCallback(VyrForm *form, int16_t object) {
    if (object != kOptFont) return object;
    auto *font = static_cast<FontCopy *>(form->userData);
    if (g_fontDialog) g_fontDialog(&font->fontId, &font->fontSize);
    vyrObjSelect(form, object, 0);
    return -1;
}

// A number field shown with "%g" and left as it was keeps its exact value:
// read back from the six digits shown, a class start can move past the
// smallest value, which is then counted nowhere.
struct ShownReal {
    char text[64] = "";
    double value = 0.0;
};
ShownReal showReal(VyrForm *form, int16_t object, double value) {
    ShownReal shown;
    vyrObjSetRealf(form, object, "%g", value);
    // The text is read back from the form and not formatted a second time, so readReal compares
    // like with like even if the field changed what it was given.
    vyrObjGetText(form, object, shown.text, static_cast<int16_t>(sizeof shown.text));
    shown.value = value;
    return shown;
}
// For 0.1234567 the field shows 0.123457. If that text is still there, 0.1234567 comes back
// exactly; if it was edited to 0.5, the result is 0.5.
double readReal(VyrForm *form, int16_t object, const ShownReal &shown) {
    char text[sizeof shown.text] = "";
    vyrObjGetText(form, object, text, static_cast<int16_t>(sizeof text));
    return std::strcmp(text, shown.text) == 0 ? shown.value : vyrObjGetReal(form, object);
}

// A cell counts as selected only when both its line and its column are; with all set, the
// selection is not looked at.
bool inSelection(const TableDoc *doc, bool all, int32_t line, int32_t column) {
    return all || (lineSelected(doc, line) && columnSelected(doc, column));
}
}  // namespace

void setTableFontDialog(TableFontDialog dialog) { g_fontDialog = dialog; }

// ---- panels

int titlesPanel(char *title1, char *title2, char *title3, int16_t limit) {
    Panel p("RSCTITLE", 1, nullptr, 21203);
    if (!p.loaded) return 0;
    char *titles[3] = {title1, title2, title3};
    for (int16_t i = 0; i < 3; ++i) {
        vyrObjSetText(&p.form, static_cast<int16_t>(3 + i), titles[i]);
        // The limit leaves out the closing zero, so each title buffer must hold limit + 1 bytes:
        // 129 for a limit of 128.
        vyrObjSetTextLimit(&p.form, static_cast<int16_t>(3 + i), limit);
    }
    // Object 10 confirms. Any other exit returns before the buffers are written.
    if (vyrFormDo(&p.form, 3) != 10) return 0;
    for (int16_t i = 0; i < 3; ++i)
        vyrObjGetText(&p.form, static_cast<int16_t>(3 + i), titles[i], static_cast<int16_t>(limit + 1));
    return 1;
}

int convertPanel(int16_t *digits, int16_t *round, int16_t *pad, int16_t *comma) {
    Panel p("RSCPANEL", 6, nullptr, 21202);
    if (!p.loaded) return 0;
    vyrObjSetInt(&p.form, 3, *digits);
    vyrObjSelect(&p.form, 5, *round ? 1 : 0);
    vyrObjSelect(&p.form, 6, *pad ? 1 : 0);
    vyrObjSelect(&p.form, 7, *comma ? 1 : 0);
    // Object 8 confirms. The caller's values change only after that, with the digits brought into
    // 0 to 20.
    if (vyrFormDo(&p.form, 3) != 8) return 0;
    *digits = clampDigits(vyrObjGetInt(&p.form, 3));
    *round = static_cast<int16_t>(vyrObjIsSelected(&p.form, 5));
    *pad = static_cast<int16_t>(vyrObjIsSelected(&p.form, 6));
    *comma = static_cast<int16_t>(vyrObjIsSelected(&p.form, 7));
    return 1;
}

int histogramPanel(double *firstCentre, double *width, int32_t *classes) {
    Panel p("RSCPANEL", 7, nullptr, 21209);
    if (!p.loaded) return 0;
    // The shown texts are kept so that confirming without an edit returns centre and width
    // unrounded.
    const ShownReal centre = showReal(&p.form, 3, *firstCentre);
    const ShownReal shownWidth = showReal(&p.form, 5, *width);
    vyrObjSetInt(&p.form, 7, *classes);
    if (vyrFormDo(&p.form, 3) != 8) return 0;
    *firstCentre = readReal(&p.form, 3, centre);
    *width = readReal(&p.form, 5, shownWidth);
    *classes = vyrObjGetInt(&p.form, 7);
    return 1;
}

int fillSeriesPanel(int16_t *numbers, int16_t *digits, int16_t *decimalPoint, double *start, double *end,
                    double *step) {
    Panel p("RSCPANEL", 8, fillCallback, 21204);
    if (!p.loaded) return 0;
    vyrObjSelect(&p.form, *numbers ? kFillNumbers : kFillList, 1);
    vyrObjSetRealf(&p.form, kFillStart, "%g", *start);
    vyrObjSetRealf(&p.form, kFillEnd, "%g", *end);
    vyrObjSetRealf(&p.form, kFillStep, "%g", *step);
    vyrObjSetInt(&p.form, kFillDigits, *digits);
    vyrObjSelect(&p.form, kFillDecimalPoint, *decimalPoint ? 1 : 0);
    // The callback runs once by hand so that the number fields match the selected button before
    // the form appears.
    fillCallback(&p.form, 0);
    if (vyrFormDo(&p.form, *numbers ? kFillStart : kFillList) != kFillOk) return 0;
    *numbers = static_cast<int16_t>(vyrObjIsSelected(&p.form, kFillNumbers));
    // With the list chosen, the number values stay as they came in and are offered again the next
    // time.
    if (*numbers) {
        *start = vyrObjGetReal(&p.form, kFillStart);
        *end = vyrObjGetReal(&p.form, kFillEnd);
        *step = vyrObjGetReal(&p.form, kFillStep);
        *digits = clampDigits(vyrObjGetInt(&p.form, kFillDigits));
        *decimalPoint = static_cast<int16_t>(vyrObjIsSelected(&p.form, kFillDecimalPoint));
    }
    return 1;
}

int newDocumentKindDialog(int proposed) {
    Panel p("RSCNEW", 0, nullptr, 21001);
    if (!p.loaded) return 0;
    // A proposal of 1 leads to button 2, and any other number to button 3.
    const int16_t proposedButton = proposed == 1 ? 2 : 3;
    vyrObjSetDefault(&p.form, proposedButton);
    const int16_t exit = vyrFormDo(&p.form, proposedButton);
    // Button numbers are one higher than the results: 2 gives 1 and 3 gives 2. Other exits give 0,
    // like a form that cannot be loaded.
    return exit == 2 ? 1 : exit == 3 ? 2 : 0;
}

// ---- commands

void setTableTitles(VyrWindow *window, const char *title1, const char *title2, const char *title3) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    // A null title keeps the stored one, while an empty string clears it. Longer titles are cut to
    // kTableTitleSize - 1 bytes.
    const char *titles[3] = {title1, title2, title3};
    for (int i = 0; i < 3; ++i)
        if (titles[i]) std::snprintf(doc->titles[i], kTableTitleSize, "%s", titles[i]);
    doc->modified = 1;
}

void titlesCmd(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    // The panel edits these copies, so cancelling leaves the document's titles alone and
    // unmodified.
    char t[3][kTableTitleSize];
    for (int i = 0; i < 3; ++i) std::snprintf(t[i], sizeof t[i], "%s", doc->titles[i]);
    if (!titlesPanel(t[0], t[1], t[2], kTitleLimit)) return;
    setTableTitles(window, t[0], t[1], t[2]);
    vyrWinRedraw(window, nullptr);
}

void convertCells(VyrWindow *window, const ConvertSettings &s) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    VyrWaitPointer wait;
    // Set before the loop, because a pass that stops early may already have changed cells.
    doc->modified = 1;
    // With a text caret the whole worksheet is converted.
    const bool all = doc->editPos != -1;
    bool failed = false;
    for (int32_t c = 1; c < doc->columnCount && !failed; ++c) {
        if (!all && !columnSelected(doc, c)) continue;
        for (int32_t l = 1; l < doc->lineCount; ++l) {
            if (!inSelection(doc, all, l, c)) continue;
            const char *text = tableDocCell(doc, l, c);
            // Empty cells and cells that are not numbers keep their text.
            if (!*text || !vyrIsNumber(text)) continue;
            // vyrNumFormat rewrites the text in place, so it works on a copy and the cell changes
            // only through setCell.
            char buffer[kCellTextMax + 1];
            std::snprintf(buffer, sizeof buffer, "%s", text);
            vyrNumFormat(buffer, sizeof buffer, s.digits, s.round, s.pad, s.comma, 0);
            // setCell reports its own failure.
            if (!setCell(window, l, c, buffer, 0)) {
                // The break leaves only the line loop; this flag ends the column loop too. Cells
                // converted so far stay converted.
                failed = true;
                break;
            }
        }
    }
    updateTableExtent(window);
    vyrWinRedraw(window, nullptr);
}

void convertCmd(VyrWindow *window) {
    if (!tableDocOf(window)) return;
    ConvertSettings s = convertSettings;
    if (!convertPanel(&s.digits, &s.round, &s.pad, &s.comma)) return;
    // Stored before the pass, so the settings are remembered even if converting stops early.
    convertSettings = s;
    convertCells(window, s);
}

void fillSeries(VyrWindow *window, const FillSeriesSettings &s) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    double step = s.step == 0.0 ? 1.0 : s.step;
    // The direction comes from start and end, and the sign of the step is ignored. Start 10, end 0
    // and step 2 give 10, 8, 6, 4, 2, 0; a step of 0 counts as 1.
    const bool rising = s.start <= s.end;
    step = rising ? std::fabs(step) : -std::fabs(step);
    doc->modified = 1;
    // The series goes into the anchor column alone, however many columns are selected.
    const int32_t column = doc->anchorColumn;
    {
        VyrWaitPointer wait;
        if (s.numbers) {
            double value = s.start;
            for (int32_t line = 1; rising ? value <= s.end : value >= s.end; ++line) {
                // Exponent form is for magnitudes above 1e10 or below 1e-10: 1e11 gets it, 1e10
                // does not. Zero is tested first because its logarithm is minus infinity.
                const bool exponent = value != 0.0 && std::fabs(std::log10(std::fabs(value))) > 10.0;
                char text[kCellTextMax + 1];
                // The flag is turned round here: decimalPoint is 1 for a point, while this
                // argument is 1 for a comma.
                vyrRealToStr(text, sizeof text, value, s.digits, s.decimalPoint ? 0 : 1, exponent ? 1 : 0);
                if (!setCell(window, line, column, text, 1)) break;
                // With value 1e17 and step 1 the sum is 1e17 again, as doubles of that size lie 16
                // apart.
                const double next = value + step;
                // A step lost in the value's precision would never reach the end.
                if (next == value) break;
                value = next;
            }
        } else {
            for (int i = 0; i < kFillListCount; ++i) {
                char text[kCellTextMax + 1];
                vyrGetStringCopy(kStrFillListFirst + static_cast<StringId>(i), text, sizeof text);
                if (!setCell(window, i + 1, column, text, 1)) break;
            }
        }
        updateTableExtent(window);
        const VyrRect r = columnDataRect(window, column);
        if (r.w > 0 && r.h > 0) vyrWinRedraw(window, &r);
    }
}

void fillSeriesCmd(VyrWindow *window) {
    if (!tableDocOf(window)) return;
    FillSeriesSettings s = fillSeriesSettings;
    if (!fillSeriesPanel(&s.numbers, &s.digits, &s.decimalPoint, &s.start, &s.end, &s.step)) return;
    fillSeriesSettings = s;
    fillSeries(window, s);
}

void tableOptionsCmd(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    Panel p("RSCTABLE", 0, optionsCallback, 22100);
    if (!p.loaded) return;
    char format[200], text[300], columnWord[40], lineWord[40];
    const int32_t columns = countUsedColumns(window), lines = countUsedLines(window);
    vyrGetStringCopy(columns == 1 ? kStrColumnSingular : kStrColumnPlural, columnWord, sizeof columnWord);
    vyrGetStringCopy(lines == 1 ? kStrLineSingular : kStrLinePlural, lineWord, sizeof lineWord);
    vyrGetStringCopy(kStrOptionsUsed, format, sizeof format);
    // The format comes from the string table and must take a long, a word, a long and a word, in
    // this order.
    std::snprintf(text, sizeof text, format, static_cast<long>(columns), columnWord, static_cast<long>(lines),
                  lineWord);
    vyrObjSetText(&p.form, kOptUsed, text);
    vyrGetStringCopy(kStrOptionsLimits, format, sizeof format);
    std::snprintf(text, sizeof text, format, static_cast<long>(kTableMaxLines), static_cast<long>(kTableMaxColumns));
    vyrObjSetText(&p.form, kOptLimits, text);
    char marker[kMissingMarkerSize];
    // The precision stops reading after kMissingMarkerSize - 1 bytes, so the marker need not end
    // in a zero.
    std::snprintf(marker, sizeof marker, "%.*s", kMissingMarkerSize - 1, doc->missingMarker);
    vyrObjSetText(&p.form, kOptMarker, marker);
    vyrObjSelect(&p.form, kOptMarkerInUse, doc->missingInUse ? 1 : 0);
    const VyrArray &d = doc->description;
    std::string description;
    // The count includes the closing zero, so fewer than 2 bytes means no description. strnlen
    // keeps the search for the end inside the array.
    if (d.count >= 2) description.assign(static_cast<const char *>(d.data), strnlen(static_cast<const char *>(d.data), static_cast<size_t>(d.count)));
    vyrObjSetText(&p.form, kOptDescription, description.c_str());
    FontCopy font{doc->fontId, doc->fontSize};
    // optionsCallback reads this pointer, so it must be set before the form runs, and font must
    // outlive that run.
    p.form.userData = &font;

    if (vyrFormDo(&p.form, kOptDescription) != kOptOk) return;
    char edited[kDescriptionFieldSize];
    const int16_t n = vyrObjGetText(&p.form, kOptDescription, edited, static_cast<int16_t>(sizeof edited));
    VyrArray resized{};
    vyrArrayInit(&resized, 1);
    // The new array is complete before the old one is freed. When memory runs out, the old
    // description stays and the other options are still applied.
    if (!vyrArrayResize(&resized, n + 1)) {
        vyrArrayFree(&resized);
        vyrAlertBeep(kAlertNoMemory);
    } else {
        std::memcpy(resized.data, edited, static_cast<size_t>(n) + 1);
        vyrArrayFree(&doc->description);
        // The document takes over the new buffer here, so resized must not be freed afterwards.
        doc->description = resized;
    }
    vyrObjGetText(&p.form, kOptMarker, doc->missingMarker, kMissingMarkerSize);
    doc->missingInUse = static_cast<int16_t>(vyrObjIsSelected(&p.form, kOptMarkerInUse));
    doc->modified = 1;
    if (font.fontId != doc->fontId || font.fontSize != doc->fontSize) applyTableFont(window, font.fontId, font.fontSize);
}

void transposeTable(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    deselectTable(window);
    {
        VyrWaitPointer wait;
        doc->modified = 1;
        const int32_t oldLines = doc->lineCount, oldColumns = doc->columnCount;
        // The transposed texts are gathered in a table of their own, so the
        // table never has to grow to a square of its longer side.
        TableDoc *turned = allocTableDocument();
        bool ok = turned != nullptr;
        if (ok) {
            turned->measure = 0;
            ok = resizeTable(turned, oldColumns, oldLines) != 0;
        }
        for (int32_t c = 0; ok && c < oldColumns; ++c) {
            // Handles have meaning only together with their column's store, so texts are looked up
            // there and written anew. A zero handle is an empty cell and is skipped.
            const TableCellColumn &store = doc->cells[c];
            for (int32_t l = 0; ok && l < oldLines; ++l)
                if (store.handles[l]) ok = setDocCell(turned, c, l, cellHandleText(store, store.handles[l])) != 0;
        }
        // Column records and line flags stay by index: only the texts change places.
        if (ok) ok = resizeTable(doc, oldColumns, oldLines) != 0;
        // Reached with ok only when both tables have the new size. Swapping whole columns keeps
        // each store with its handles; a failure before this point leaves the document's texts
        // where they were.
        if (ok)
            for (int32_t c = 0; c < doc->columnCount; ++c) std::swap(doc->cells[c], turned->cells[c]);
        // By now this table holds the old columns, or an incomplete result after a failure.
        freeTableDocument(turned);
        updateTableExtent(window);
        if (doc->anchorLine >= doc->lineCount || doc->anchorColumn >= doc->columnCount)
            setTableSelection(window, 1, 1, 1, 1, 0, 0, 0, 0);
    }
    vyrWinRedraw(window, nullptr);
}
