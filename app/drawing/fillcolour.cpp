// Fill, colour and gradient dialogs and the fill command.
#include "app/drawing/fillcolour.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/drawing/attrselect.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/palettefile.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

// The value changes when the colour dialog is left with OK; colorDialog checks its range before
// using it as an index.
int16_t colourDialogModel = kColourRgb;

namespace {
// Objects of "RSCCOL" tree 0.
enum : int16_t {
    kColGrid = 3, kColSwatch = 5, kColChannel = 6, kColLabel = 9, kColModel = 12, kColOk = 15,
    kColDefault = 18, kColLoad = 19, kColSave = 20
};
// Objects of "RSCCOL" tree 1.
enum : int16_t {
    kGradPreview = 2, kGradAngle = 4, kGradTwoWay = 7, kGradOneWay = 8, kGradColour1 = 10, kGradColour2 = 12,
    kGradOk = 13
};
// Objects of "RSCPATT" tree 0.
enum : int16_t {
    kPattNone = 3, kPattSolid = 4, kPattPattern = 5, kPattGradient = 6, kPattPreview = 8, kPattGrid = 10,
    kPattColour = 11, kPattSwatch = 12, kPattOk = 13
};

// The fourth byte becomes 0, so a colour that went through rgb3 and back loses what that byte
// held.
VyrRgb4 rgb4(VyrRgb c) { return VyrRgb4{c.red, c.green, c.blue, 0}; }
VyrRgb rgb3(VyrRgb4 c) { return VyrRgb{c.red, c.green, c.blue}; }

// The background comes packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
// 0xC0D0E0 gives red 0xC0.
VyrRgb4 windowColour() {
    const uint32_t bg = vyrDialogBackground();
    return VyrRgb4{static_cast<uint8_t>(bg >> 16), static_cast<uint8_t>(bg >> 8), static_cast<uint8_t>(bg), 0};
}

// Both corners belong to the box, which is why callers pass x + w - 1. The fill record is replaced
// as a whole, so nothing from an earlier drawing shows through.
void box(VyrVgc *vgc, int x1, int y1, int x2, int y2, VyrRgb4 colour) {
    vgc->fill = vyrFillDefault;
    vgc->fill.interior = 1;
    vgc->fill.perimeter = 0;
    vgc->fill.rgb = colour;
    const VyrBox b{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
    vyrVgcBar(vgc, &b);
}

// The fifth point repeats the first, because a polyline does not close itself.
void frame(VyrVgc *vgc, int x1, int y1, int x2, int y2, VyrRgb4 colour) {
    vgc->line = vyrLineSolid;
    vgc->line.rgb = colour;
    vgc->line.width = 0;
    const VyrPoint p[5] = {{static_cast<int16_t>(x1), static_cast<int16_t>(y1)}, {static_cast<int16_t>(x2), static_cast<int16_t>(y1)},
                           {static_cast<int16_t>(x2), static_cast<int16_t>(y2)}, {static_cast<int16_t>(x1), static_cast<int16_t>(y2)},
                           {static_cast<int16_t>(x1), static_cast<int16_t>(y1)}};
    vyrVgcPolyline(vgc, 5, p);
}

// A fill record drawn into a box; a pattern over the window colour.
void drawFill(VyrVgc *vgc, const VyrFillAttr &fill, int x1, int y1, int x2, int y2) {
    vgc->mix = kVyrMixReplace;
    // The box is cleared first: with no fill nothing else is painted inside the frame, so it shows
    // as plain white.
    box(vgc, x1, y1, x2, y2, fill.interior == kFillPattern ? windowColour() : vyrRgbWhite);
    if (fill.interior != kFillNone) {
        vgc->fill = fill;
        vgc->fill.perimeter = 0;
        // The style is limited to 0..11 in the copy to be drawn; the caller's record keeps its own
        // value.
        if (fill.interior == kFillPattern) vgc->fill.style = std::clamp<int16_t>(fill.style, 0, kPatternCount - 1);
        const VyrBox b{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
        vyrVgcBar(vgc, &b);
    }
    frame(vgc, x1, y1, x2, y2, vyrRgbBlack);
}

// ---- the colour dialog

struct ColourDialog {
    VyrForm form;  // first: the callbacks find the record through their form
    // The dialog's result. The channels are derived from it, or it from them, whichever the user
    // touched last.
    VyrRgb colour;
    int16_t left, top, cellW, cellH;
    // Palette index of the marked cell, column * 16 + row, or -1 for none. With -1 a typed channel
    // changes the colour alone and leaves the palette as it is.
    int16_t selected;
    int16_t channels[3];
    int16_t model;
    // Set while the program itself writes the channel fields, so that colourCallback does not take
    // this for typing.
    bool filling;
};

// Derives the cell size and margins from the object's size. For a width of 200, 199 / 16 - 1 gives
// cells 11 wide at a pitch of 12, and the remainder 7 gives a left margin of 4. Drawing and
// clicking both call this, so a click is measured against the same cells that were painted.
void gridGeometry(ColourDialog *d, const VyrObject *o) {
    d->cellW = static_cast<int16_t>((o->w - 1) / 16 - 1);
    d->cellH = static_cast<int16_t>((o->h - 1) / 16 - 1);
    d->left = static_cast<int16_t>(((o->w - 1) % 16 + 1) / 2);
    d->top = static_cast<int16_t>((o->h - 1) % 16 - 2);
    if (d->top < 0) d->top = 0;
}

// Cell c, r from its top-left corner; cells are one pixel apart.
void cellBox(const ColourDialog *d, int c, int r, int *x, int *y) {
    *x = d->left + c * (d->cellW + 1);
    *y = d->top + r * (d->cellH + 1);
}

void drawGrid(VyrVgc *vgc, VyrObject *o, int16_t x0, int16_t y0, void *data, const VyrRect *) {
    auto *d = static_cast<ColourDialog *>(data);
    if (!vgc || !o || !d) return;
    gridGeometry(d, o);
    vgc->mix = kVyrMixReplace;
    box(vgc, x0, y0, x0 + o->w - 1, y0 + o->h - 1, vyrRgbWhite);
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r) {
            int x = 0, y = 0;
            cellBox(d, c, r, &x, &y);
            // The palette runs down the columns: index 35 is column 2, row 3. gridEvent and the
            // mark below use the same order, so all three must change together.
            box(vgc, x0 + x, y0 + y, x0 + x + d->cellW - 1, y0 + y + d->cellH - 1, colourPalette[c * 16 + r]);
        }
    if (d->selected >= 0 && d->selected < kPaletteSize) {
        int x = 0, y = 0;
        cellBox(d, d->selected / 16, d->selected % 16, &x, &y);
        const VyrRgb4 &e = colourPalette[d->selected];
        const bool grey = e.red == e.green && e.green == e.blue;
        // The frame lies one pixel outside the cell, in the gap to its neighbours. Around a cell
        // with equal red, green and blue it is blue, since black would not show beside a black
        // cell.
        frame(vgc, x0 + x - 1, y0 + y - 1, x0 + x + d->cellW, y0 + y + d->cellH, grey ? VyrRgb4{0, 0, 255, 0} : vyrRgbBlack);
    }
}

// Writes the three channels as percents with the labels of the current model, then redraws the
// swatch. Callers set the colour and channels first, as both are read here. The label strings lie
// in threes, one group for each model: the second channel of model 2 uses offset 7.
void showChannels(ColourDialog *d) {
    d->filling = true;
    for (int16_t i = 0; i < 3; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", channelToPercent(d->channels[i]));
        vyrObjSetText(&d->form, static_cast<int16_t>(kColChannel + i), text);
        vyrObjSetText(&d->form, static_cast<int16_t>(kColLabel + i),
                      vyrGetString(kStrChannelLabels + static_cast<StringId>(3 * d->model + i)));
    }
    d->filling = false;
    vyrObjRedraw(&d->form, kColSwatch);
}

// Takes a press inside the grid and makes the cell under it the current colour. It returns 1 when
// the press was used, even if it hit a gap or margin, and 0 otherwise.
int16_t gridEvent(VyrObject *o, int16_t pressed, int16_t kind, int16_t x, int16_t y, void *data) {
    auto *d = static_cast<ColourDialog *>(data);
    if (!d || kind != 1 || !pressed) return 0;
    gridGeometry(d, o);
    const int pitchX = d->cellW + 1, pitchY = d->cellH + 1;
    // The test against the margin comes before the division because integer division rounds
    // towards zero: a point just left of the grid would otherwise count as column 0.
    const int c = pitchX > 0 && x >= d->left ? (x - d->left) / pitchX : -1;
    const int r = pitchY > 0 && y >= d->top ? (y - d->top) / pitchY : -1;
    // The remainder tells a cell from the gap after it. With left 4, cell width 11 and pitch 12, x
    // = 30 leaves 2 and lies in column 2, while x = 39 leaves 11 and hits the gap.
    const bool inside = c >= 0 && c < 16 && r >= 0 && r < 16 && (x - d->left) % pitchX < d->cellW &&
                        (y - d->top) % pitchY < d->cellH;
    if (!inside) {
        // A press beside the cells drops the mark, which lets the user go on mixing a colour
        // without altering a palette entry.
        d->selected = -1;
    } else {
        d->selected = static_cast<int16_t>(c * 16 + r);
        d->colour = rgb3(colourPalette[d->selected]);
        colourToChannels(d->colour, d->model, d->channels);
        showChannels(d);
    }
    vyrObjRedraw(&d->form, kColGrid);
    return 1;
}

// Returns -1 for the objects handled here and passes other numbers through; colorDialog compares
// the number that ends the form with kColOk.
int16_t colourCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<ColourDialog *>(form);
    // Without this test a field being filled by showChannels could be read back as typed, and its
    // channel would be rounded to a whole percent.
    if (d->filling) return -1;
    switch (object) {
    case kColChannel:
    case kColChannel + 1:
    case kColChannel + 2: {
        char text[8] = "";
        vyrObjGetText(form, object, text, sizeof text);
        // An empty or non-numeric field counts as 0, and a typed 250 becomes 100.
        const int percent = std::clamp(std::atoi(text), 0, 100);
        d->channels[object - kColChannel] = percentToChannel(static_cast<int16_t>(percent));
        d->colour = channelsToColour(d->channels, d->model);
        if (d->selected >= 0) {
            // The entry's fourth byte is carried over, since a VyrRgb has no place for it.
            const uint8_t carried = colourPalette[d->selected].zero;
            colourPalette[d->selected] = VyrRgb4{d->colour.red, d->colour.green, d->colour.blue, carried};
            vyrObjRedraw(form, kColGrid);
        }
        vyrObjRedraw(form, kColSwatch);
        return -1;
    }
    case kColModel:
    case kColModel + 1:
    case kColModel + 2:
        d->model = static_cast<int16_t>(object - kColModel);
        // The channels are worked out afresh from the colour, not from the old model's channels,
        // so changing the model leaves the colour itself untouched.
        colourToChannels(d->colour, d->model, d->channels);
        showChannels(d);
        return -1;
    case kColDefault:
        // The palette alone is rebuilt; the current colour, its channels and the marked index
        // stay.
        buildDefaultPalette();
        vyrObjRedraw(form, kColGrid);
        return -1;
    case kColLoad:
        loadPaletteFromFile();
        vyrObjRedraw(form, kColGrid);
        return -1;
    case kColSave: savePaletteToFile(); return -1;
    default: return object;
    }
}

// ---- the gradient dialog

struct GradientDialog {
    // Must stay the first member, because gradientCallback casts the form's address to this
    // record.
    VyrForm form;
    VyrFillAttr fill;
    // These are the colours in use while the dialog runs, held as VyrRgb so that colorDialog can
    // edit them in place. The rgb and rgb2 of the fill member are not kept up to date.
    VyrRgb colour1, colour2;
};

// Draws from a copy with the working colours put in. The kind is forced to gradient, so the
// preview shows one even if the record came in with another interior.
void drawGradientPreview(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<GradientDialog *>(data);
    if (!vgc || !o || !d) return;
    VyrFillAttr f = d->fill;
    f.interior = kFillGradient;
    f.rgb = rgb4(d->colour1);
    f.rgb2 = rgb4(d->colour2);
    drawFill(vgc, f, x, y, x + o->w - 1, y + o->h - 1);
}

// The angle is limited, not wrapped: 360 becomes 359, not 0.
int16_t readAngle(VyrForm *form) { return static_cast<int16_t>(std::clamp<int32_t>(vyrObjGetInt(form, kGradAngle), 0, 359)); }

int16_t gradientCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<GradientDialog *>(form);
    switch (object) {
    case kGradAngle: d->fill.gradientAngle = readAngle(form); break;
    case kGradTwoWay: d->fill.gradientKind = 1; break;
    case kGradOneWay: d->fill.gradientKind = 0; break;
    case kGradColour1:
    case kGradColour2:
        // colorDialog writes to the colour only when confirmed, so after a cancel the button needs
        // no redraw.
        if (colorDialog(object == kGradColour1 ? &d->colour1 : &d->colour2)) vyrObjRedraw(form, object);
        break;
    default: return object;
    }
    vyrObjRedraw(form, kGradPreview);
    return -1;
}

// ---- the fill dialog

struct PatternDialog {
    // Must stay the first member, as patternCallback casts the form's address to this record.
    VyrForm form;
    VyrFillAttr fill;
    // Kept apart from fill.rgb, which is brought up to date from here when a copy is drawn, passed
    // on or returned.
    VyrRgb colour;  // the fill colour, which the swatch shows
};

// Gives the corners of one of twelve cells, four in a row. In an object of 200 by 120, index 6 is
// column 2, row 1 and spans 104..145 by 44..75. The margin inside each cell leaves room for the
// mark, which drawPatterns draws two pixels outside.
void patternCell(const VyrObject *o, int index, int *x1, int *y1, int *x2, int *y2) {
    const int w = o->w / 4, h = o->h / 3;
    const int c = index % 4, r = index / 4;
    *x1 = c * w + 4;
    *y1 = r * h + 4;
    *x2 = (c + 1) * w - 5;
    *y2 = (r + 1) * h - 5;
}

void drawPatterns(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<PatternDialog *>(data);
    if (!vgc || !o || !d) return;
    vgc->mix = kVyrMixReplace;
    box(vgc, x, y, x + o->w - 1, y + o->h - 1, windowColour());
    for (int i = 0; i < kPatternCount; ++i) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        patternCell(o, i, &x1, &y1, &x2, &y2);
        VyrFillAttr f = d->fill;
        f.interior = kFillPattern;
        f.style = static_cast<int16_t>(i);
        f.rgb = rgb4(d->colour);
        drawFill(vgc, f, x + x1, y + y1, x + x2, y + y2);
        // The kind is tested too, because the style is kept while another kind is chosen and must
        // not look selected then.
        if (d->fill.interior == kFillPattern && d->fill.style == i)
            frame(vgc, x + x1 - 2, y + y1 - 2, x + x2 + 2, y + y2 + 2, vyrRgbBlack);
    }
}

void drawPatternPreview(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<PatternDialog *>(data);
    if (!vgc || !o || !d) return;
    VyrFillAttr f = d->fill;
    f.rgb = rgb4(d->colour);
    drawFill(vgc, f, x, y, x + o->w - 1, y + o->h - 1);
}

// Sets the kind, in the record and on the radio buttons. The style survives a change to another
// kind, so a return to patterns finds the old one; a style outside 0..11 becomes 0, so that a cell
// can be marked.
void chooseKind(PatternDialog *d, int16_t kind) {
    d->fill.interior = kind;
    if (kind == kFillPattern && (d->fill.style < 0 || d->fill.style >= kPatternCount)) d->fill.style = 0;
    vyrObjSelect(&d->form, kind == kFillNone ? kPattNone : kind == kFillSolid ? kPattSolid
                           : kind == kFillPattern ? kPattPattern : kPattGradient, 1);
}

int16_t patternsEvent(VyrObject *o, int16_t pressed, int16_t kind, int16_t x, int16_t y, void *data) {
    auto *d = static_cast<PatternDialog *>(data);
    // The size tests also keep the divisions below from dividing by zero.
    if (!d || kind != 1 || !pressed || o->w < 4 || o->h < 3) return 0;
    // The object is split evenly, so the margins around a pattern belong to its cell. At 200 by
    // 120, the point 130, 50 gives column 2, row 1 and style 6.
    const int c = x * 4 / o->w, r = y * 3 / o->h;
    // Negative positions need their own test, since a small one divides to 0 and would pass as the
    // first column or row.
    if (x < 0 || y < 0 || c > 3 || r > 2) return 0;
    d->fill.style = static_cast<int16_t>(c + r * 4);
    chooseKind(d, kFillPattern);
    vyrObjRedraw(&d->form, kPattGrid);
    vyrObjRedraw(&d->form, kPattPreview);
    return 1;
}

int16_t patternCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<PatternDialog *>(form);
    switch (object) {
    case kPattNone: chooseKind(d, kFillNone); break;
    case kPattSolid: chooseKind(d, kFillSolid); break;
    case kPattPattern: chooseKind(d, kFillPattern); break;
    case kPattGradient: chooseKind(d, kFillGradient); break;
    case kPattColour:
        // The colour button follows the kind: a gradient opens the dialog for both colours and the
        // angle, any other kind the plain colour dialog.
        if (d->fill.interior == kFillGradient) {
            VyrFillAttr g = d->fill;
            // The copy must receive the working colour first, because d->fill.rgb may still hold
            // the one from the start.
            g.rgb = rgb4(d->colour);
            if (gradientDialog(&g)) {
                d->fill.gradientAngle = g.gradientAngle;
                d->fill.gradientKind = g.gradientKind;
                d->fill.rgb2 = g.rgb2;
                d->colour = rgb3(g.rgb);
            }
        } else {
            // The result can be ignored: a cancelled dialog leaves the colour as it was, and the
            // redraws do no harm.
            colorDialog(&d->colour);
        }
        vyrObjRedraw(form, kPattSwatch);
        break;
    default: return object;
    }
    // The cells are redrawn as well as the preview, since they are painted in the current colour
    // and carry the mark.
    vyrObjRedraw(form, kPattGrid);
    vyrObjRedraw(form, kPattPreview);
    return -1;
}

// Used both to find the object that fills the dialog and to choose the objects that get the
// result, so the two agree. An object without a class counts as not fillable.
bool isFillable(const GraphicObject *o) {
    const GraphicClass *c = classOf(o);
    return c && c->fillable;
}
}  // namespace

void drawColourSwatch(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *colour, const VyrRect *) {
    if (!vgc || !o || !colour) return;
    vgc->mix = kVyrMixReplace;
    // The colour is read at each drawing. The dialogs pass the address of their working colour and
    // have only to redraw the object after a change.
    box(vgc, x, y, x + o->w - 1, y + o->h - 1, rgb4(*static_cast<const VyrRgb *>(colour)));
    frame(vgc, x, y, x + o->w - 1, y + o->h - 1, vyrRgbBlack);
}

// This is channel * 100 / 255 reduced to 20 / 51, with about half the divisor added for rounding:
// 128 gives 2585 / 51 = 50, and 255 gives 100.
int16_t channelToPercent(int16_t channel) { return static_cast<int16_t>((channel * 20 + 25) / 51); }
// The reverse, also rounded: 50 gives 2560 / 20 = 128. Percents survive the way to a channel and
// back, but channels need not: 100 shows as 39, which gives 99.
int16_t percentToChannel(int16_t percent) { return static_cast<int16_t>((percent * 51 + 10) / 20); }

// CMY channels are the complements of RGB, so red 200 becomes 55. A model that is neither CMY nor
// HSV is treated as RGB.
void colourToChannels(VyrRgb c, int16_t model, int16_t ch[3]) {
    if (model == kColourHsv) {
        vyrRgbToHsv(c, &ch[0], &ch[1], &ch[2]);
        return;
    }
    const int16_t k = model == kColourCmy ? 255 : 0;
    ch[0] = static_cast<int16_t>(k ? 255 - c.red : c.red);
    ch[1] = static_cast<int16_t>(k ? 255 - c.green : c.green);
    ch[2] = static_cast<int16_t>(k ? 255 - c.blue : c.blue);
}

VyrRgb channelsToColour(const int16_t ch[3], int16_t model) {
    // Channels outside 0..255 are limited before use; otherwise the narrowing to a byte would wrap
    // them round.
    auto clamp = [](int v) { return static_cast<int16_t>(std::clamp(v, 0, 255)); };
    if (model == kColourHsv) {
        VyrRgb out{};
        vyrHsvToRgb(clamp(ch[0]), clamp(ch[1]), clamp(ch[2]), &out);
        return out;
    }
    const bool cmy = model == kColourCmy;
    auto at = [&](int i) { return static_cast<uint8_t>(cmy ? 255 - clamp(ch[i]) : clamp(ch[i])); };
    return VyrRgb{at(0), at(1), at(2)};
}

int16_t colorDialog(VyrRgb *colour) {
    if (!colour) return 0;
    ColourDialog d{};
    d.colour = *colour;
    // No cell is marked at the start, even if the palette holds the given colour, so typing at
    // once cannot change an entry.
    d.selected = -1;
    d.model = colourDialogModel >= kColourRgb && colourDialogModel <= kColourHsv ? colourDialogModel : kColourRgb;
    VyrRgb4 before[kPaletteSize];
    // The copy serves to notice changes, not to undo them: cancelling the dialog does not bring
    // the old palette back.
    std::memcpy(before, colourPalette, sizeof before);
    // Set before the form is loaded, so that callbacks are ignored until the fields hold real
    // values; showChannels clears it.
    d.filling = true;
    if (!vyrFormLoad(&d.form, "RSCCOL", 0, colourCallback)) return 0;
    vyrObjSetUserDraw(&d.form, kColGrid, drawGrid, gridEvent, &d);
    // The form holds pointers into the local record, which therefore has to last until
    // vyrFormFree.
    vyrObjSetUserDraw(&d.form, kColSwatch, drawColourSwatch, nullptr, &d.colour);
    for (int16_t i = 0; i < 3; ++i) vyrObjSetTextLimit(&d.form, static_cast<int16_t>(kColChannel + i), 3);
    vyrObjSelect(&d.form, static_cast<int16_t>(kColModel + d.model), 1);
    colourToChannels(d.colour, d.model, d.channels);
    showChannels(&d);
    const int16_t exit = vyrFormDo(&d.form, kColChannel);
    vyrFormFree(&d.form);
    // The palette is edited in place, whatever the exit: a changed one is kept for the next run.
    if (std::memcmp(before, colourPalette, sizeof before) != 0) saveUserPalette();
    if (exit != kColOk) return 0;
    // The colour follows every change of a channel, so one left as shown comes back as it was.
    *colour = d.colour;
    colourDialogModel = d.model;
    return 1;
}

int16_t gradientDialog(VyrFillAttr *fill) {
    if (!fill) return 0;
    GradientDialog d{};
    d.fill = *fill;
    // Only the working copy is limited here; the caller's angle is left alone for the decision
    // after the dialog.
    d.fill.gradientAngle = static_cast<int16_t>(std::clamp<int16_t>(fill->gradientAngle, 0, 359));
    d.colour1 = rgb3(fill->rgb);
    d.colour2 = rgb3(fill->rgb2);
    if (!vyrFormLoad(&d.form, "RSCCOL", 1, gradientCallback)) return 0;
    vyrObjSetUserDraw(&d.form, kGradPreview, drawGradientPreview, nullptr, &d);
    vyrObjSetUserDraw(&d.form, kGradColour1, drawColourSwatch, nullptr, &d.colour1);
    vyrObjSetUserDraw(&d.form, kGradColour2, drawColourSwatch, nullptr, &d.colour2);
    vyrObjSetLimits(&d.form, kGradAngle, 0, 359);
    const int16_t shownAngle = d.fill.gradientAngle;
    vyrObjSetInt(&d.form, kGradAngle, shownAngle);
    vyrObjSelect(&d.form, fill->gradientKind ? kGradTwoWay : kGradOneWay, 1);
    const int16_t exit = vyrFormDo(&d.form, kGradAngle);
    // The field is read once more before the form is freed, as it is gone afterwards.
    const int16_t angle = readAngle(&d.form);
    vyrFormFree(&d.form);
    if (exit != kGradOk) return 0;
    // The stored angle stays when the field was left as shown (the working
    // record follows every change, so the comparison is with what was shown).
    if (angle != shownAngle || fill->gradientAngle < 0 || fill->gradientAngle > 359) fill->gradientAngle = angle;
    // The interior is not written back, so the caller decides whether the fill becomes a gradient.
    fill->gradientKind = d.fill.gradientKind;
    fill->rgb = rgb4(d.colour1);
    fill->rgb2 = rgb4(d.colour2);
    return 1;
}

int16_t patternDialog(VyrFillAttr *fill, int16_t allowNone, int16_t allowPattern, int16_t allowGradient) {
    if (!fill) return 0;
    PatternDialog d{};
    d.fill = *fill;
    d.colour = rgb3(fill->rgb);
    if (!vyrFormLoad(&d.form, "RSCPATT", 0, patternCallback)) return 0;
    vyrObjSetUserDraw(&d.form, kPattPreview, drawPatternPreview, nullptr, &d);
    vyrObjSetUserDraw(&d.form, kPattGrid, drawPatterns, patternsEvent, &d);
    vyrObjSetUserDraw(&d.form, kPattSwatch, drawColourSwatch, nullptr, &d.colour);
    vyrObjEnable(&d.form, kPattNone, allowNone ? 1 : 0);
    vyrObjEnable(&d.form, kPattPattern, allowPattern ? 1 : 0);
    vyrObjEnable(&d.form, kPattGradient, allowGradient ? 1 : 0);
    // The cells go with the pattern button, because a press on one selects the pattern kind.
    vyrObjEnable(&d.form, kPattGrid, allowPattern ? 1 : 0);
    const int16_t k = d.fill.interior;
    // A kind that is not offered, or not known, falls back to solid. A gradient with allowGradient
    // 0 therefore opens as solid, and OK returns it as solid.
    const int16_t shown = (k == kFillNone && allowNone) || (k == kFillPattern && allowPattern) ||
                                  (k == kFillGradient && allowGradient)
                              ? k
                              : kFillSolid;
    // The radio shows the kind; the stored pattern stays until one is chosen.
    d.fill.interior = shown;
    vyrObjSelect(&d.form, shown == kFillNone ? kPattNone : shown == kFillSolid ? kPattSolid
                          : shown == kFillPattern ? kPattPattern : kPattGradient, 1);
    const int16_t exit = vyrFormDo(&d.form, kPattSolid);
    vyrFormFree(&d.form);
    // All edits went to the local record, so leaving here keeps the caller's fill unchanged.
    if (exit != kPattOk) return 0;
    d.fill.rgb = rgb4(d.colour);
    *fill = d.fill;
    return 1;
}

int16_t patternCommand(DrawingDoc *doc) {
    if (!doc) return 0;
    GraphicObject *first = firstSelected(doc, isFillable);
    // The dialog starts from the defaults for new objects, overlaid with the fill of the first
    // fillable object selected, if there is one.
    VyrFillAttr fill = drawingDefaults.fill;
    if (first) objectFillToRecord(&fill, first);
    if (!patternDialog(&fill, 1, 1, 1)) return 0;
    if (!first) {
        // With nothing to fill, the choice goes to the program's defaults and the document's
        // current attributes; when objects are changed, neither is touched.
        drawingDefaults.fill = fill;
        doc->attrs.fill = fill;
        return 1;
    }
    applyFill(doc, &fill);
    return 1;
}

void applyFill(DrawingDoc *doc, const VyrFillAttr *fill) {
    if (!doc || !fill) return;
    changeSelectedObjects(doc, [&](GraphicObject *o) {
        // The lambda returns false for objects it skips and true for those it altered.
        if (!isFillable(o)) return false;
        recordToObjectFill(o, fill);
        return true;
    });
}
