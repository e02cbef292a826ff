// Paper tables, page classification and the page format dialog.
#include "app/drawing/pageformat.h"

#include <cstdio>

#include "app/drawing/drawcoord.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawview.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

// Turns a paper number, orientation and unit into a document's page rectangle, and a printable
// area back into the paper that holds it. A change runs from applyPageFormat or pageFormatDefaults
// through printableArea and setDocPageSize to classifyPaper, which stores what choosePaper finds.
// Papers are numbered 0 to 6 outside the document, but the document keeps a system (0 or 1) and an
// index within it. Table values and printable sides are in 0.1 mm, while page rectangles and
// paperSize results are in page units. The tables fill on first use.
int16_t paperTable[14];
int16_t marginTable[6];

namespace {
constexpr int16_t kPapers[14] = {1480, 2100, 2100, 2970, 2970, 4200, 1778, 2667,
                                 2159, 2794, 2159, 3302, 2794, 4318};
constexpr int16_t kMargins[6] = {100, 200, 300, 127, 254, 381};
// 45.00 cm, just above the longest side in the table, 4318.
constexpr int16_t kMaxPaperSide = 4500;

// Page format dialog objects.
enum : int16_t {
    kPaperList = 4, kWidthField = 5, kHeightField = 7, kUnitText = 8, kUnitList = 10,
    kPortrait = 12, kLandscape = 13, kFormatOk = 14
};

// Dividing by 100 turns tenths of a millimetre into centimetres, so 2970 counts as 29.7 cm.
int16_t toPageUnits(int16_t tenthsOfMm) { return static_cast<int16_t>(vyrRound(tenthsOfMm / 100.0 * kUnitsPerCm)); }

// The paper system and the index within it that hold a printable side.
// Only the printable height tells the system.
void choosePaper(int16_t height, int16_t shortSide, int16_t longSide, int16_t *system, int16_t *index,
                 int16_t *margin) {
    *system = 1;
    // A height matches when it is a side of one of the first three papers less twice 100, 200 or
    // 300. For example 2770 = 2970 - 200 gives system 0, while 2540 matches nothing and stays in
    // system 1.
    for (int i = 0; i < 6 && *system == 1; ++i)
        if (paperTable[i] - 200 == height || paperTable[i] - 400 == height || paperTable[i] - 600 == height)
            *system = 0;
    *index = 1;
    *margin = 0;
    // Takes the first paper whose short side exceeds the printable one. A short side of 1900
    // passes over 1480 and stops at 2100, index 1. If none is large enough, index 1 stays.
    if (*system == 0) {
        for (int i = 0; i <= 4; i += 2)
            if (paperTable[i] > shortSide) {
                *index = static_cast<int16_t>(i / 2);
                break;
            }
        // The smallest margin that covers the difference wins: 2100 - 1900 = 200 fits 2 * 100, so
        // the margin index is 0.
        for (int j = 0; j < 3; ++j)
            if (paperTable[2 * *index] - shortSide <= 2 * marginTable[j]) {
                *margin = static_cast<int16_t>(j);
                break;
            }
    } else {
        // The long side decides here because two of these papers share the short side 2159. A long
        // side of 2540 fails against 2667 - 254 = 2413 and meets 2794 - 254 = 2540, giving index
        // 1.
        for (int i = 7; i <= 13; i += 2)
            if (paperTable[i] - 254 >= longSide) {
                *index = static_cast<int16_t>((i - 7) / 2);
                break;
            }
        for (int j = 0; j < 3; ++j)
            if (paperTable[7 + 2 * *index] - longSide <= 2 * marginTable[3 + j]) {
                *margin = static_cast<int16_t>(j);
                break;
            }
    }
}

// The units' factors to centimetres.
constexpr double kCmPerUnit[5] = {0.1, 1.0, 2.54, 2.54 / 72.0, 0.0376};

struct FormatDialog {
    VyrForm form;  // first: the callback finds the record through its form
    VyrList papers;
    VyrList units;
    int16_t orientation, unit, paper;
};

// The size shown is that of the whole paper, not its printable part.
void refreshDisplay(FormatDialog *d) {
    vyrObjSetText(&d->form, kUnitText, vyrGetString(kStrUnitNames + static_cast<StringId>(d->unit)));
    int16_t w = 0, h = 0;
    paperSize(d->orientation, d->paper, &w, &h);
    // Page units become centimetres, then the chosen unit. Paper 1 upright is 21 cm wide, which at
    // 2.54 cm per unit shows as 8.27.
    vyrObjSetRealf(&d->form, kWidthField, "%7.2f", w / kUnitsPerCm / kCmPerUnit[d->unit]);
    vyrObjSetRealf(&d->form, kHeightField, "%7.2f", h / kUnitsPerCm / kCmPerUnit[d->unit]);
}

// Returns -1 for the objects handled here and the object's own number for others, which is how
// kFormatOk gets through. A list row out of range leaves the former choice in place.
int16_t formatCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<FormatDialog *>(form);
    switch (object) {
    case kPaperList: {
        const int16_t row = vyrListGetSel(&d->papers);
        if (row >= 0 && row < kPaperCount) d->paper = row;
        break;
    }
    case kUnitList: {
        const int16_t row = vyrListGetSel(&d->units);
        if (row >= 0 && row < 5) d->unit = row;
        break;
    }
    case kPortrait: d->orientation = 1; break;
    case kLandscape: d->orientation = 0; break;
    default: return object;
    }
    refreshDisplay(d);
    return -1;
}
}  // namespace

void initPaperTables() {
    for (int i = 0; i < 14; ++i) paperTable[i] = kPapers[i];
    for (int i = 0; i < 6; ++i) marginTable[i] = kMargins[i];
}

void getPageFormat(const DrawingDoc *doc, int16_t *orientation, int16_t *system, int16_t *index, int16_t *unit) {
    if (orientation) *orientation = doc->orientation;
    if (system) *system = doc->paperSystem;
    if (index) *index = doc->paperIndex;
    if (unit) *unit = doc->unit;
}

// System 0 has three papers, numbered 0 to 2, so system 1 starts at 3. Index 1 in system 1 is
// paper 4.
int16_t combinedPaper(const DrawingDoc *doc) { return static_cast<int16_t>(doc->paperIndex + 3 * doc->paperSystem); }

void classifyPaper(DrawingDoc *doc, int16_t w, int16_t h) {
    // Entry 1 is 2100 once the tables are filled, so zero means they are still empty.
    if (paperTable[1] == 0) initPaperTables();
    doc->orientation = w <= h ? 1 : 0;
    int16_t system = 1, index = 1, margin = 0;
    // The short side is h in landscape, w in portrait.
    if (doc->orientation == 0) choosePaper(h, h, w, &system, &index, &margin);
    else choosePaper(h, w, h, &system, &index, &margin);
    doc->paperSystem = system;
    doc->paperIndex = index;
    doc->marginIndex = margin;
    // Each system 0 paper takes two entries, six in all. System 1 with index 1 gives entry 8, the
    // pair 2159 and 2794.
    const int c = system * 6 + index * 2;
    const int16_t shortSide = toPageUnits(paperTable[c]), longSide = toPageUnits(paperTable[c + 1]);
    doc->page.w = doc->orientation ? shortSide : longSide;
    doc->page.h = doc->orientation ? longSide : shortSide;
    syncViewTransform(doc);
    // Puts the page's centre at the origin, so its left and top edges have negative coordinates.
    doc->page.x = static_cast<int16_t>(-(doc->page.w / 2));
    doc->page.y = static_cast<int16_t>(-(doc->page.h / 2));
}

int setDocPageSize(DrawingDoc *doc, int16_t w, int16_t h, int16_t unit) {
    // An oversized side is refused before the document changes.
    if (!doc || w > kMaxPaperSide || h > kMaxPaperSide) return 0;
    doc->unit = unit;
    const int16_t oldSystem = doc->paperSystem;
    classifyPaper(doc, w, h);
    // The grid step is reset when the system changes and otherwise kept, so a change of paper
    // within one system leaves the user's step alone.
    if (doc->paperSystem != oldSystem) doc->gridStep = doc->storedGridStep = doc->paperSystem ? 1.0 : 0.5;
    return 1;
}

void printableArea(int16_t p, int16_t orientation, int16_t *width, int16_t *height) {
    if (paperTable[1] == 0) initPaperTables();
    if (p < 0 || p >= kPaperCount) p = 1;
    // Uses the smallest margin of the paper's system on both sides. Paper 4 upright gives 2159 -
    // 254 = 1905 by 2794 - 254 = 2540, which choosePaper maps back to paper 4. Another margin here
    // could break that round trip.
    const int16_t m = p <= 2 ? 100 : 127;
    const auto s = static_cast<int16_t>(paperTable[2 * p] - 2 * m), l = static_cast<int16_t>(paperTable[2 * p + 1] - 2 * m);
    if (width) *width = orientation == 1 ? s : l;
    if (height) *height = orientation == 1 ? l : s;
}

void paperSize(int16_t orientation, int16_t p, int16_t *width, int16_t *height) {
    if (paperTable[1] == 0) initPaperTables();
    if (p < 0 || p >= kPaperCount) p = 1;
    const int16_t w0 = toPageUnits(paperTable[2 * p]), h0 = toPageUnits(paperTable[2 * p + 1]);
    if (width) *width = orientation == 0 ? h0 : w0;
    if (height) *height = orientation == 0 ? w0 : h0;
}

void pageFormatDefaults(DrawingDoc *doc) {
    const DrawingPreferences prefs = drawingPreferences();
    int16_t w = 0, h = 0;
    printableArea(prefs.paper, prefs.orientation, &w, &h);
    setDocPageSize(doc, w, h, prefs.unit);
}

void applyPageFormat(DrawingDoc *doc, int16_t p, int16_t unit, int16_t orientation) {
    // Taken before setDocPageSize overwrites them. A new paper or orientation needs the whole page
    // fitted again, while a new unit alone needs just a redraw.
    const int16_t oldOrientation = doc->orientation, oldPaper = combinedPaper(doc), oldUnit = doc->unit;
    int16_t w = 0, h = 0;
    printableArea(p, orientation, &w, &h);
    setDocPageSize(doc, w, h, unit);
    if (doc->orientation != oldOrientation || combinedPaper(doc) != oldPaper) setViewZoom(doc->window, kZoomWholePage, 1);
    else if (doc->unit != oldUnit) vyrWinRedraw(doc->window, nullptr);
}

void pageFormatCmd(DrawingDoc *doc) {
    int16_t orientation = doc->orientation, unit = doc->unit, paper = combinedPaper(doc);
    if (!pageFormatDialog(&orientation, &unit, &paper)) return;
    applyPageFormat(doc, paper, unit, orientation);
    doc->modified = 1;
}

// Works on a copy, so the caller's three values change only when the dialog ends with kFormatOk.
// Values out of range start as unit 0 or paper 1.
int16_t pageFormatDialog(int16_t *orientation, int16_t *unit, int16_t *paper) {
    FormatDialog d{};
    d.orientation = *orientation ? 1 : 0;
    d.unit = *unit >= 0 && *unit < 5 ? *unit : 0;
    d.paper = *paper >= 0 && *paper < kPaperCount ? *paper : 1;
    if (!vyrFormLoad(&d.form, "RSCFORM", 0, formatCallback)) return 0;
    d.form.helpPanel = kPageFormatHelpPanel;
    vyrObjSelect(&d.form, d.orientation ? kPortrait : kLandscape, 1);
    vyrObjEnable(&d.form, kWidthField, 0);
    vyrObjEnable(&d.form, kHeightField, 0);
    bool filled = vyrListAttach(&d.papers, &d.form, kPaperList) && vyrListAttach(&d.units, &d.form, kUnitList);
    // Row numbers must equal paper and unit numbers, since formatCallback stores the selected row
    // directly. The first failed insertion ends both loops through filled.
    for (int16_t i = 0; filled && i < kPaperCount; ++i)
        filled = vyrListInsert(&d.papers, i, vyrGetString(kStrPaperNames + static_cast<StringId>(i))) != 0;
    for (int16_t i = 0; filled && i < 5; ++i)
        filled = vyrListInsert(&d.units, i, vyrGetString(kStrUnitNames + static_cast<StringId>(i))) != 0;
    if (!filled) {
        vyrAlertBeep(kAlertNoMemory);
        vyrListClear(&d.papers);
        vyrListClear(&d.units);
        vyrFormFree(&d.form);
        return 0;
    }
    vyrListSelect(&d.units, d.unit, 1);
    vyrListSelect(&d.papers, d.paper, 1);
    refreshDisplay(&d);
    const int16_t exit = vyrFormDo(&d.form, kPaperList);
    vyrListClear(&d.papers);
    vyrListClear(&d.units);
    vyrFormFree(&d.form);
    if (exit != kFormatOk) return 0;
    *orientation = d.orientation;
    *unit = d.unit;
    *paper = d.paper;
    return 1;
}
