// Marker and line style dialogs and their commands.
#include "app/drawing/markerline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/drawing/attrselect.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/fillcolour.h"
#include "app/drawing/graphic.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"

namespace {
// Objects of "RSCMARK" tree 0.
enum : int16_t { kMarkGrid = 3, kMarkSize = 5, kMarkUnit = 6, kMarkOk = 7, kMarkSelect = 10, kMarkLine = 11 };
// Objects of "RSCLSTYL" tree 0.
enum : int16_t {
    kLinePreview = 3, kLineWidth = 24, kLineUnit = 25, kLineNoOutline = 30, kLineOk = 31, kLineSelect = 33,
    kLineSwatch = 34, kLineColour = 35
};
// The index is the line type less one: object 8 stands at index 2, so lineCallback stores type 3,
// and lineStyleDialog selects the button with type - 1.
constexpr int16_t kTypeObjects[6] = {7, 10, 8, 11, 9, 12};  // line types 1..6
// Here and in kEndObjects the index is the kind itself, so the order of the numbers matters:
// object 17 gives start kind 0.
constexpr int16_t kStartObjects[3] = {17, 16, 15};          // start kinds 0..2
constexpr int16_t kEndObjects[3] = {20, 22, 21};            // end kinds 0..2
// Paired by index with kPresetCm: object 27 stands at index 2 and gives 0.05 cm, which
// lineCallback stores as 30 page units.
constexpr int16_t kPresetObjects[4] = {26, 28, 27, 29};
constexpr double kPresetCm[4] = {0.01, 0.03, 0.05, 0.1};
constexpr int16_t kPagePerCm = 600;

// Gives a copy that outlives the form. The dialogs call it before vyrFormFree, while the object
// can still be read.
std::string fieldText(VyrForm *form, int16_t n) {
    char text[40] = "";
    vyrObjGetText(form, n, text, sizeof text);
    return text;
}

// ---- the marker dialog

struct MarkerDialog {
    // Has to stay the first member: markerCallback gets a pointer to the form and casts it to the
    // whole MarkerDialog.
    VyrForm form;
    int16_t unit;
    int16_t symbol;
    // A working copy. The caller's record is written only when the dialog ends with OK or Select,
    // so cancelling also drops line changes made meanwhile.
    LineStyleRecord line;
    bool hasLine;
};

// Half of the smaller of a sixth of the width and a quarter of the height: a 300 by 120 grid gives
// min(50, 30) / 2 = 15.
int16_t gridSymbolSize(const VyrObject *o) { return static_cast<int16_t>(std::min(o->w / 6, o->h / 4) / 2); }

// The grid has five columns and three rows, filled row by row from symbol 1. Symbol 8 has i = 7,
// so column 2 and row 1; in a 300 by 120 grid its centre is 5 * 300 / 10 = 150 and 3 * 120 / 6 =
// 60. Multiplying before dividing keeps the rounding loss below one pixel.
void symbolCentre(const VyrObject *o, int symbol, int *x, int *y) {
    const int i = symbol - 1, c = i % 5, r = i / 5;
    *x = (2 * c + 1) * o->w / 10;
    *y = (2 * r + 1) * o->h / 6;
}

void drawSymbols(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<MarkerDialog *>(data);
    if (!vgc || !o || !d) return;
    const uint32_t bg = vyrDialogBackground();
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillDefault;
    vgc->fill.interior = 1;
    vgc->fill.perimeter = 0;
    // The background comes as one number with red in bits 16 to 23, green in 8 to 15 and blue in
    // the lowest byte.
    vgc->fill.rgb = VyrRgb4{static_cast<uint8_t>(bg >> 16), static_cast<uint8_t>(bg >> 8), static_cast<uint8_t>(bg), 0};
    const VyrBox all{x, y, static_cast<int16_t>(x + o->w - 1), static_cast<int16_t>(y + o->h - 1)};
    vyrVgcBar(vgc, &all);
    const int16_t size = gridSymbolSize(o);
    vgc->line = vyrLineSolid;
    vgc->line.rgb = vyrRgbBlack;
    vgc->markerSize = size;
    for (int s = 1; s <= kMarkerSymbolCount; ++s) {
        int cx = 0, cy = 0;
        symbolCentre(o, s, &cx, &cy);
        vgc->fill = vyrFillDefault;
        vgc->fill.rgb = vyrRgbBlack;
        vgc->markerType = static_cast<int16_t>(s);
        vyrVgcMarker(vgc, static_cast<int16_t>(x + cx), static_cast<int16_t>(y + cy));
        if (s != d->symbol) continue;
        // Half the side of the frame round the chosen symbol, eight pixels more than half the
        // symbol: size 15 gives 31 / 2 = 15 after rounding down. The fifth point repeats the first
        // to close the frame.
        const int h = (size + 16) / 2;
        const VyrPoint p[5] = {{static_cast<int16_t>(x + cx - h), static_cast<int16_t>(y + cy - h)},
                               {static_cast<int16_t>(x + cx + h), static_cast<int16_t>(y + cy - h)},
                               {static_cast<int16_t>(x + cx + h), static_cast<int16_t>(y + cy + h)},
                               {static_cast<int16_t>(x + cx - h), static_cast<int16_t>(y + cy + h)},
                               {static_cast<int16_t>(x + cx - h), static_cast<int16_t>(y + cy - h)}};
        vyrVgcPolyline(vgc, 5, p);
    }
}

// The inverse of symbolCentre: a press at 150, 60 in a 300 by 120 grid gives column 2 and row 1,
// so symbol 2 + 5 + 1 = 8. The size tests also keep the divisions below from dividing by zero.
int16_t symbolsEvent(VyrObject *o, int16_t pressed, int16_t kind, int16_t x, int16_t y, void *data) {
    auto *d = static_cast<MarkerDialog *>(data);
    if (!d || kind != 1 || !pressed || o->w < 5 || o->h < 3 || x < 0 || y < 0) return 0;
    const int c = x * 5 / o->w, r = y * 3 / o->h;
    // A press at or beyond the right or lower edge would count as a sixth column or fourth row and
    // yield a wrong symbol number.
    if (c > 4 || r > 2) return 0;
    d->symbol = static_cast<int16_t>(c + r * 5 + 1);
    vyrObjRedraw(&d->form, kMarkGrid);
    return 1;
}

// Hands other objects back unchanged, so markerDialog can compare the exit with kMarkOk and
// kMarkSelect. The line button runs the line style dialog on top and gives -1 instead.
int16_t markerCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<MarkerDialog *>(form);
    if (object != kMarkLine) return object;
    if (!d->hasLine) return -1;
    LineStyleRecord r = d->line;
    // With no select request lineStyleDialog disables its outline box and select button and
    // returns noOutline as it was.
    r.selectRequest = 0;
    int16_t colourFlag = 1;
    if (lineStyleDialog(d->unit, &r, &colourFlag)) {
        // Only colour, type and width are taken over; changes to the two ends in the nested dialog
        // are dropped.
        d->line.colour = r.colour;
        d->line.lineType = r.lineType;
        d->line.lineWidth = r.lineWidth;
    }
    return -1;
}

// ---- the line style dialog

struct LineDialog {
    // First member for the same reason as in MarkerDialog: lineCallback casts the form pointer to
    // LineDialog.
    VyrForm form;
    LineStyleRecord line;
    int16_t unit;
    // Nonzero enables the colour button. It becomes 1 when a colour is picked, and applyLineStyle
    // leaves the objects' colours alone when it is 0.
    int16_t colourFlag;
    VyrRgb colour;  // what the swatch shows
    // The width text as the field held it at the start; finding the same text at the end means the
    // stored width is kept.
    std::string shownWidth;
    // While set, lineCallback answers -1 at once. showWidth raises it round its own write, so a
    // rounded text is not read back as if the user had typed it.
    bool filling;
};

void drawLinePreview(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<LineDialog *>(data);
    if (!vgc || !o || !d) return;
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillWhite;
    vgc->fill.perimeter = 0;
    const VyrBox all{x, y, static_cast<int16_t>(x + o->w - 1), static_cast<int16_t>(y + o->h - 1)};
    vyrVgcBar(vgc, &all);
    if (d->line.noOutline) return;
    int32_t dpi = vyrVgcQueryParam(vgc, 1);
    if (dpi <= 0) dpi = 96;
    // Page units to centimetres to inches to pixels: 60 units are 0.1 cm, which at 96 dpi is 3.78
    // and is drawn 4 pixels wide.
    const double px = d->line.lineWidth / double(kPagePerCm) * dpi / 2.54;
    vgc->line = vyrLineSolid;
    vgc->line.rgb = VyrRgb4{d->colour.red, d->colour.green, d->colour.blue, 0};
    vgc->line.type = std::clamp<int16_t>(d->line.lineType, 1, 6);
    // At most a third of the preview's height, so a very thick line still shows as a line.
    vgc->line.width = static_cast<int16_t>(std::clamp(std::lround(px), 0L, long(o->h / 3)));
    // A kind of -1, for differing ends, is previewed as kind 0; the record itself keeps the -1.
    vgc->line.startEnd = std::clamp<int16_t>(d->line.startKind, 0, 2);
    vgc->line.endEnd = std::clamp<int16_t>(d->line.endKind, 0, 2);
    // The margin at both sides grows with the line: a width of 4 leaves 16 pixels for the end
    // shapes.
    const int16_t mid = static_cast<int16_t>(y + o->h / 2), m = static_cast<int16_t>(vgc->line.width * 2 + 8);
    const VyrPoint p[2] = {{static_cast<int16_t>(x + m), mid}, {static_cast<int16_t>(x + o->w - 1 - m), mid}};
    vyrVgcPolyline(vgc, 2, p);
}

// Writes the width in the dialog's unit with two significant digits. The text can therefore be
// less exact than the stored width, so callers keep the page units separately.
void showWidth(LineDialog *d, double cm) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2g", cmToUnit(d->unit, cm));
    d->filling = true;
    vyrObjSetText(&d->form, kLineWidth, text);
    d->filling = false;
}

// Derives every enable state from the record, so it can be called again after each change of the
// outline box. Ends with kind -1 stay disabled even with an outline, which keeps the -1 from being
// replaced by a choice.
void enableOutlineControls(LineDialog *d) {
    const int16_t on = d->line.noOutline ? 0 : 1;
    for (int16_t n : kTypeObjects) vyrObjEnable(&d->form, n, on);
    for (int16_t n : kStartObjects) vyrObjEnable(&d->form, n, on && d->line.startKind >= 0);
    for (int16_t n : kEndObjects) vyrObjEnable(&d->form, n, on && d->line.endKind >= 0);
    for (int16_t n : kPresetObjects) vyrObjEnable(&d->form, n, on);
    vyrObjEnable(&d->form, kLineWidth, on);
    vyrObjEnable(&d->form, kLineColour, on && d->colourFlag);
}

// Changes the dialog's own record only. A control that changes the style redraws the preview and
// gives -1; an object not known here, such as OK, is handed back as the exit.
int16_t lineCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<LineDialog *>(form);
    if (d->filling) return -1;
    bool handled = false;
    for (int i = 0; i < 6; ++i)
        if (object == kTypeObjects[i]) d->line.lineType = static_cast<int16_t>(i + 1), handled = true;
    for (int i = 0; i < 3; ++i) {
        if (object == kStartObjects[i]) d->line.startKind = static_cast<int16_t>(i), handled = true;
        if (object == kEndObjects[i]) d->line.endKind = static_cast<int16_t>(i), handled = true;
    }
    for (int i = 0; i < 4; ++i)
        if (object == kPresetObjects[i]) {
            showWidth(d, kPresetCm[i]);
            // Taken from the table and not from the text just shown, so no digits are lost: 0.03
            // cm is 18 page units.
            d->line.lineWidth = static_cast<int16_t>(vyrRound(kPresetCm[i] * kPagePerCm));
            handled = true;
        }
    switch (object) {
    case kLineWidth: {
        // atof gives 0 for an empty field or text that is no number, so the width becomes 0 while
        // the user is still typing.
        const double cm = unitToCm(d->unit, std::atof(fieldText(form, kLineWidth).c_str()));
        // The limit comes before the cast because 16 bits end at 32767 page units, about 54.6 cm.
        d->line.lineWidth = static_cast<int16_t>(std::clamp<int32_t>(vyrRound(cm * kPagePerCm), 0, 32767));
        break;
    }
    case kLineNoOutline:
        d->line.noOutline = vyrObjIsSelected(form, kLineNoOutline) ? 1 : 0;
        enableOutlineControls(d);
        break;
    case kLineColour:
        // The swatch was given a pointer to this same colour, so redrawing it is enough to show
        // the choice.
        if (colorDialog(&d->colour)) d->colourFlag = 1;
        vyrObjRedraw(form, kLineSwatch);
        break;
    default:
        if (!handled) return object;
    }
    vyrObjRedraw(form, kLinePreview);
    return -1;
}
}  // namespace

int16_t markerSizeFromField(int16_t unit, double typed) {
    double cm = unitToCm(unit, typed);
    // Written as a negated test so that a NaN becomes 0 too, along with negative sizes.
    if (!(cm > 0)) cm = 0;
    if (cm >= 2.0) cm = 1.9;
    // The small addition makes up for binary fractions: 0.29 * 100 comes out just below 29 and
    // would be cut to 28.
    return static_cast<int16_t>(std::trunc(cm * 100 + 1e-9));
}

int16_t markerDialog(int16_t unit, int16_t *symbol, int16_t *size, LineStyleRecord *line) {
    if (!symbol || !size) return 0;
    MarkerDialog d{};
    d.unit = unit;
    // A symbol outside 1 to 15 starts as 1, so that one grid cell is always framed and the result
    // is valid.
    d.symbol = *symbol >= 1 && *symbol <= kMarkerSymbolCount ? *symbol : 1;
    d.hasLine = line != nullptr;
    if (line) d.line = *line;
    if (!vyrFormLoad(&d.form, "RSCMARK", 0, markerCallback)) return 0;
    vyrObjSetUserDraw(&d.form, kMarkGrid, drawSymbols, symbolsEvent, &d);
    char text[40];
    std::snprintf(text, sizeof text, "%-.3g", cmToUnit(unit, *size / 100.0));
    const std::string shown = text;
    vyrObjSetText(&d.form, kMarkSize, text);
    char name[kUnitNameMax] = "";
    unitName(unit, name);
    vyrObjSetText(&d.form, kMarkUnit, name);
    // The two buttons exclude each other: without a line record matching markers can be selected,
    // with one its line style can be edited.
    vyrObjEnable(&d.form, kMarkSelect, line ? 0 : 1);
    vyrObjEnable(&d.form, kMarkLine, line ? 1 : 0);
    const int16_t exit = vyrFormDo(&d.form, kMarkSize);
    // Read before the form is freed, and before the exit is tested, since both exits that confirm
    // need it.
    const std::string typed = fieldText(&d.form, kMarkSize);
    vyrFormFree(&d.form);
    if (exit != kMarkOk && exit != kMarkSelect) return 0;
    if (line) *line = d.line;
    *symbol = d.symbol;
    // A size left as shown keeps its stored value; the text may have lost digits.
    if (typed != shown) *size = markerSizeFromField(unit, std::atof(typed.c_str()));
    return exit == kMarkOk ? 1 : 2;
}

// Edits a copy and writes the caller's record only after OK or Select; a failed load or a cancel
// returns 0 with everything untouched.
int16_t lineStyleDialog(int16_t unit, LineStyleRecord *line, int16_t *colourFlag) {
    if (!line) return 0;
    LineDialog d{};
    d.line = *line;
    d.unit = unit;
    d.colourFlag = colourFlag ? *colourFlag : 0;
    d.colour = VyrRgb{line->colour.red, line->colour.green, line->colour.blue};
    d.filling = true;
    if (!vyrFormLoad(&d.form, "RSCLSTYL", 0, lineCallback)) return 0;
    vyrObjSetUserDraw(&d.form, kLinePreview, drawLinePreview, nullptr, &d);
    vyrObjSetUserDraw(&d.form, kLineSwatch, drawColourSwatch, nullptr, &d.colour);
    // Limited only to find a button. The record keeps an out-of-range type until another is
    // picked, which is why applyLineStyle limits it again.
    const int16_t type = std::clamp<int16_t>(line->lineType, 1, 6);
    vyrObjSelect(&d.form, kTypeObjects[type - 1], 1);
    // Any kind outside 0 to 2 becomes -1 here and for the end below, so no button is selected, the
    // row is disabled and the callers leave that kind alone.
    if (line->startKind >= 0 && line->startKind <= 2) vyrObjSelect(&d.form, kStartObjects[line->startKind], 1);
    else d.line.startKind = -1;
    if (line->endKind >= 0 && line->endKind <= 2) vyrObjSelect(&d.form, kEndObjects[line->endKind], 1);
    else d.line.endKind = -1;
    showWidth(&d, line->lineWidth / double(kPagePerCm));
    d.shownWidth = fieldText(&d.form, kLineWidth);
    char name[kUnitNameMax] = "";
    unitName(unit, name);
    vyrObjSetText(&d.form, kLineUnit, name);
    const int16_t offered = line->selectRequest ? 1 : 0;
    // Without the outline box a set noOutline would blank the preview and disable the controls
    // with no way to turn them on. It is cleared for the dialog only.
    if (!offered) d.line.noOutline = 0;
    vyrObjSelect(&d.form, kLineNoOutline, d.line.noOutline ? 1 : 0);
    vyrObjEnable(&d.form, kLineNoOutline, offered);
    vyrObjEnable(&d.form, kLineSelect, offered);
    enableOutlineControls(&d);
    d.filling = false;
    const int16_t exit = vyrFormDo(&d.form, kLineWidth);
    const std::string typed = fieldText(&d.form, kLineWidth);
    vyrFormFree(&d.form);
    if (exit != kLineOk && exit != kLineSelect) return 0;
    // A width left as shown keeps its stored value: "%.2g" may have lost digits.
    if (typed == d.shownWidth) d.line.lineWidth = line->lineWidth;
    // The outline box was not offered: its stored value goes back untouched.
    if (!offered) d.line.noOutline = line->noOutline;
    // The colour was edited apart from the record, so it is joined in here; the fourth byte stays
    // the caller's.
    d.line.colour = VyrRgb4{d.colour.red, d.colour.green, d.colour.blue, line->colour.zero};
    // The field changes its meaning: on the way in it offered the select button, now it tells
    // whether that button ended the dialog.
    d.line.selectRequest = exit == kLineSelect ? 1 : 0;
    *line = d.line;
    if (colourFlag) *colourFlag = d.colourFlag;
    return 1;
}

int16_t markerCommand(DrawingDoc *doc) {
    if (!doc) return 0;
    const GraphicObject *first = firstSelected(doc, [](const GraphicObject *o) { return o->type == kObjMarker; });
    // With no marker selected the dialog starts at symbol 1 and 20 hundredths, which is 0.2 cm or
    // 120 page units.
    int16_t symbol = 1, size = 20;
    if (first) {
        symbol = first->value1;
        // Page units are cut down to hundredths of a centimetre: 125 units give 20.83, so 20. The
        // size kept as shown later brings back 125, not 120.
        size = static_cast<int16_t>(std::trunc(first->value2 / double(kPagePerCm) * 100));
    }
    const int16_t shownSize = size;
    const int16_t result = markerDialog(doc->unit, &symbol, &size, nullptr);
    if (result == 0) return 0;
    // Page units that the hundredths shown lost come back when the size was kept.
    const int16_t pageSize = first && size == shownSize ? first->value2
                                                        : static_cast<int16_t>(vyrRound(size / 100.0 * kPagePerCm));
    // Apply goes through the document's attributes, which applyMarker reads; select goes through
    // the remembered pair, which selectMatchingMarkers reads. Each must be set before its call.
    if (result == 1) {
        doc->attrs.markerSymbol = symbol;
        doc->attrs.markerSize = pageSize;
        applyMarker(doc);
    } else {
        rememberedMarkerSymbol = symbol;
        rememberedMarkerSize = pageSize;
        selectMatchingMarkers(doc);
    }
    return 1;
}

void applyMarker(DrawingDoc *doc) {
    if (!doc) return;
    // The function given tells by its result whether it changed the object, so other kinds in a
    // mixed selection are reported as unchanged.
    changeSelectedObjects(doc, [&](GraphicObject *o) {
        if (o->type != kObjMarker) return false;
        o->value1 = doc->attrs.markerSymbol;
        o->value2 = doc->attrs.markerSize;
        return true;
    });
}

void selectMatchingMarkers(DrawingDoc *doc) {
    selectMatchingObjects(doc, [](const GraphicObject *o) {
        // Sizes are compared exactly in page units, so a marker of 125 is not matched by 120.
        return o->type == kObjMarker && o->value1 == rememberedMarkerSymbol && o->value2 == rememberedMarkerSize;
    });
}

int16_t lineStyleCommand(DrawingDoc *doc) {
    if (!doc) return 0;
    const GraphicObject *chosen = nullptr;
    forEachSelected(doc, [&](GraphicObject *o) {
        const GraphicClass *c = classOf(o);
        if (!c || !c->hasLineAttributes) return;
        // Takes the first line object whose outline mode is 1. Until one is found each later
        // object replaces the choice, so modes 0, 2, 1, 0 pick the third, and with no mode 1 the
        // last one is used.
        if (!chosen || objOutlineMode(chosen) != 1) chosen = o;
    });
    LineStyleRecord r{};
    if (chosen) {
        r.colour = VyrRgb4{chosen->lineRgb.red, chosen->lineRgb.green, chosen->lineRgb.blue, 0};
        r.lineType = objLineType(chosen);
        r.lineWidth = chosen->lineWidth;
        r.startKind = objStartKind(chosen);
        r.endKind = objEndKind(chosen);
        r.noOutline = objOutlineMode(chosen) == 0 ? 1 : 0;
    } else {
        const DrawAttr &a = drawingDefaults;
        r.colour = a.lineColour;
        r.lineType = a.lineType;
        r.lineWidth = a.lineWidth;
        r.startKind = a.startKind;
        r.endKind = a.endKind;
        r.noOutline = a.outlineMode == 0 ? 1 : 0;
    }
    r.selectRequest = 1;
    int16_t colourFlag = 1;
    if (!lineStyleDialog(doc->unit, &r, &colourFlag)) return 0;
    if (r.selectRequest) {
        selectMatchingLines(doc, &r);
        return 1;
    }
    // With no line object selected the style becomes the default, both for the program and for
    // this document; kinds of -1 leave the old default.
    if (!chosen) {
        for (DrawAttr *a : {&drawingDefaults, &doc->attrs}) {
            a->lineType = r.lineType;
            a->lineWidth = r.lineWidth;
            if (r.startKind >= 0) a->startKind = r.startKind;
            if (r.endKind >= 0) a->endKind = r.endKind;
            a->lineColour = r.colour;
            a->lineColour.zero = 0;
            a->outlineMode = r.noOutline ? 0 : 1;
        }
        return 1;
    }
    applyLineStyle(doc, &r, colourFlag);
    return 1;
}

void applyLineStyle(DrawingDoc *doc, const LineStyleRecord *line, int16_t colourFlag) {
    if (!doc || !line) return;
    changeSelectedObjects(doc, [&](GraphicObject *o) {
        const GraphicClass *c = classOf(o);
        if (!c || !c->hasLineAttributes) return false;
        o->lineWidth = line->lineWidth;
        // A marker takes over only the width; its outline mode, type, ends and colour stay.
        if (o->type == kObjMarker) return true;
        // Mode 2 is neither outline nor no outline as the dialog offers them, so it is kept.
        if (objOutlineMode(o) != 2) setObjOutlineMode(o, line->noOutline ? 0 : 1);
        setObjLineType(o, std::clamp<int16_t>(line->lineType, 1, 6));
        if (line->startKind >= 0) setObjStartKind(o, line->startKind);
        if (line->endKind >= 0) setObjEndKind(o, line->endKind);
        if (colourFlag) o->lineRgb = VyrRgb{line->colour.red, line->colour.green, line->colour.blue};
        return true;
    });
}

void selectMatchingLines(DrawingDoc *doc, const LineStyleRecord *line) {
    if (!line) return;
    const int16_t width = line->lineWidth;
    // Only the width and an outline mode of 1 decide; type, ends and colour of the record are not
    // compared.
    selectMatchingObjects(doc, [width](const GraphicObject *o) {
        const GraphicClass *c = classOf(o);
        return c && c->hasLineAttributes && objOutlineMode(o) == 1 && o->lineWidth == width;
    });
}
