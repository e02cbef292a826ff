// Step and repeat and its dialog.
#include "app/drawing/steprepeat.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/fillcolour.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "app/drawing/transform.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
enum : int16_t {
    kCount = 4, kOffsetX = 6, kOffsetY = 8, kUnitX = 9, kUnitY = 10, kAngle = 13, kAboutPoint = 15,
    kCentreXLabel = 16, kCentreX = 17, kCentreXUnit = 18, kCentreYLabel = 19, kCentreY = 20, kCentreYUnit = 21,
    kFinalScale = 24, kScaleLines = 26, kScaleText = 27, kColourNone = 29, kColourBlend = 30, kColourAdd = 31,
    kColourSubtract = 32, kSwatch = 33, kApplyText = 34, kApplyLines = 35, kApplyFill = 36, kOk = 37,
};
constexpr int16_t kHelpPanel = 21160;
constexpr const char *kFormat = "%g";

struct Dialog {
    VyrForm form;  // first: the callback finds the dialog from its form
    StepRepeatSpec spec;
};

// The centre fields count only when turning about a given point, so they follow that button. The
// -1 ends the list.
void enableCentre(VyrForm *form) {
    static const int16_t kCentreObjects[] = {kCentreX, kCentreY, kCentreXLabel, kCentreYLabel, kCentreXUnit,
                                             kCentreYUnit, -1};
    vyrObjEnableList(form, kCentreObjects, vyrObjIsSelected(form, kAboutPoint) ? 1 : 0);
}

// Reads the colour from the dialog's own spec at each drawing, so a redraw is enough after the
// colour changes. The bar is inset from the object: with x 10 and w 40 it runs from 12 to 47.
void drawSwatch(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *data, const VyrRect *) {
    const auto *d = static_cast<const Dialog *>(data);
    if (!vgc || !object || !d) return;
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillDefault;
    vgc->fill.interior = 1;
    vgc->fill.perimeter = 0;
    vgc->fill.rgb = {d->spec.colour.red, d->spec.colour.green, d->spec.colour.blue, 0};
    const VyrBox box{static_cast<int16_t>(x + 2), y, static_cast<int16_t>(x + object->w - 3),
                     static_cast<int16_t>(y + object->h - 7)};
    vyrVgcBar(vgc, &box);
}

int16_t dialogCallback(VyrForm *form, int16_t object) {
    if (object == kSwatch) {
        auto *d = reinterpret_cast<Dialog *>(form);
        // The colour dialog edits the copy in Dialog, so leaving without OK drops the new colour
        // with the rest.
        if (colorDialog(&d->spec.colour)) vyrObjRedraw(form, kSwatch);
        return -1;
    }
    if (object == kAboutPoint) {
        enableCentre(form);
        return -1;
    }
    return object;
}

// There are 600 page units to the centimetre: 2.54 cm gives 1524. Lengths beyond about 54.6 cm are
// held at the 16-bit limit instead of wrapping round.
int16_t pageUnits(double cm) {
    return static_cast<int16_t>(std::clamp<int32_t>(vyrRound(cm * 600.0), -32768, 32767));
}

uint8_t channel(int32_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 255)); }

// The colour of copy k of count.
VyrRgb stepColour(VyrRgb c, const StepRepeatSpec &s, VyrRgb step, int32_t k) {
    // The colour c is that of a fresh copy of the original, not of the previous copy. Modes 1 and
    // 2 therefore apply step, the running total for this round, while mode 3 works out its share
    // from k.
    switch (s.colourMode) {
    case 1: return {channel(c.red + step.red), channel(c.green + step.green), channel(c.blue + step.blue)};
    case 2: return {channel(c.red - step.red), channel(c.green - step.green), channel(c.blue - step.blue)};
    case 3: {
        // Multiplying before dividing makes the last copy reach the target exactly. From 200 to 50
        // with a count of 3, the copies get 150, 100 and 50.
        auto blend = [&](uint8_t from, uint8_t to) { return channel(from + (to - from) * k / s.count); };
        return {blend(c.red, s.colour.red), blend(c.green, s.colour.green), blend(c.blue, s.colour.blue)};
    }
    default: return c;
    }
}

// Text keeps its colour in lineRgb, so it is tested first and obeys applyToText alone;
// applyToLines does not reach it.
void recolour(GraphicObject *o, const StepRepeatSpec &s, VyrRgb step, int32_t k) {
    if (s.colourMode == 0 || o->type == kObjGroup) return;
    if (classOf(o) && classOf(o)->isText) {
        if (s.applyToText) o->lineRgb = stepColour(o->lineRgb, s, step, k);
        return;
    }
    if (s.applyToFill) o->fillRgb = stepColour(o->fillRgb, s, step, k);
    if (s.applyToLines) o->lineRgb = stepColour(o->lineRgb, s, step, k);
}
}  // namespace

StepRepeatSpec &stepRepeatSettings() {
    static StepRepeatSpec spec;
    return spec;
}

// All editing happens on d.spec, and the caller's spec is written only after OK. The screen
// context is required because the centre is converted through its transform in both directions.
int16_t stepRepeatDialog(VyrWindow *window, StepRepeatSpec *spec, int16_t unit) {
    DrawingDoc *doc = drawingOf(window);
    if (!doc || !doc->screenVgc || !spec) return 0;
    Dialog d{};
    d.spec = *spec;
    if (!vyrFormLoad(&d.form, "RSCPANEL", 11, dialogCallback)) return 0;
    VyrForm *f = &d.form;
    f->helpPanel = kHelpPanel;
    char name[kUnitNameMax] = "";
    unitName(unit, name);
    for (int16_t n : {kUnitX, kUnitY, kCentreXUnit, kCentreYUnit}) vyrObjSetText(f, n, name);
    const StepRepeatSpec &s = d.spec;
    vyrObjSetInt(f, kCount, s.count);
    vyrObjSetRealf(f, kFinalScale, kFormat, s.finalScale * 100.0);
    vyrObjSelect(f, kScaleLines, s.scaleLineWidths ? 1 : 0);
    vyrObjSelect(f, kScaleText, s.scaleTextSizes ? 1 : 0);
    vyrObjSetRealf(f, kOffsetX, kFormat, cmToUnit(unit, s.offsetX / 600.0));
    vyrObjSetRealf(f, kOffsetY, kFormat, cmToUnit(unit, s.offsetY / 600.0));
    vyrObjSetRealf(f, kAngle, kFormat, s.angle / 10.0);
    vyrObjSelect(f, kAboutPoint, s.aboutSelectionCentre ? 0 : 1);
    double cx = 0.0, cy = 0.0;
    // The centre is a position, not a length, so it goes through the page transform, whereas the
    // offsets above are simply divided by 600.
    positionToWorld(doc->screenVgc, s.centreX, s.centreY, &cx, &cy);
    vyrObjSetRealf(f, kCentreX, kFormat, cmToUnit(unit, cx));
    vyrObjSetRealf(f, kCentreY, kFormat, cmToUnit(unit, cy));
    // Indexed by colourMode, so the order is none, add, subtract, blend and differs from the order
    // of the object numbers.
    const int16_t modes[] = {kColourNone, kColourAdd, kColourSubtract, kColourBlend};
    for (int16_t m = 0; m < 4; ++m) vyrObjSelect(f, modes[m], s.colourMode == m ? 1 : 0);
    vyrObjSelect(f, kApplyText, s.applyToText ? 1 : 0);
    vyrObjSelect(f, kApplyFill, s.applyToFill ? 1 : 0);
    vyrObjSelect(f, kApplyLines, s.applyToLines ? 1 : 0);
    vyrObjSetUserDraw(f, kSwatch, drawSwatch, nullptr, &d);
    // Needs the state of kAboutPoint set above, because it reads the button and not the spec.
    enableCentre(f);
    const int16_t exit = vyrFormDo(f, kCount);
    if (exit == kOk) {
        StepRepeatSpec &o = d.spec;
        // Zero and negative counts are let through here; stepAndRepeat treats them as nothing to
        // do.
        o.count = static_cast<int16_t>(std::clamp<int32_t>(vyrObjGetInt(f, kCount), -32768, 32767));
        o.finalScale = vyrObjGetReal(f, kFinalScale) / 100.0;
        o.scaleLineWidths = vyrObjIsSelected(f, kScaleLines) ? 1 : 0;
        o.scaleTextSizes = vyrObjIsSelected(f, kScaleText) ? 1 : 0;
        o.applyToText = vyrObjIsSelected(f, kApplyText) ? 1 : 0;
        o.applyToFill = vyrObjIsSelected(f, kApplyFill) ? 1 : 0;
        o.applyToLines = vyrObjIsSelected(f, kApplyLines) ? 1 : 0;
        o.offsetX = pageUnits(unitToCm(unit, vyrObjGetReal(f, kOffsetX)));
        o.offsetY = pageUnits(unitToCm(unit, vyrObjGetReal(f, kOffsetY)));
        o.aboutSelectionCentre = vyrObjIsSelected(f, kAboutPoint) ? 0 : 1;
        worldToDevice(doc->screenVgc, unitToCm(unit, vyrObjGetReal(f, kCentreX)),
                      unitToCm(unit, vyrObjGetReal(f, kCentreY)), &o.centreX, &o.centreY);
        // Tenths of a degree, cut and not rounded: 12.34 degrees becomes 123. The clamp works on
        // the double, before the cast, because converting an out-of-range value would be
        // undefined.
        o.angle = static_cast<int16_t>(std::clamp(std::trunc(vyrObjGetReal(f, kAngle) * 10.0), -32768.0, 32767.0));
        o.colourMode = vyrObjIsSelected(f, kColourBlend)      ? 3
                       : vyrObjIsSelected(f, kColourAdd)      ? 1
                       : vyrObjIsSelected(f, kColourSubtract) ? 2
                                                              : 0;
        *spec = o;
    }
    vyrFormFree(f);
    return exit == kOk ? 1 : 0;
}

// Each round copies the original objects again and applies the totals for that round, so rounding
// does not build up from one copy to the next. With no drawing or a count below 1 it makes nothing
// and still returns 1.
int16_t stepAndRepeat(VyrWindow *window, const StepRepeatSpec &spec) {
    DrawingDoc *doc = drawingOf(window);
    if (!doc || !doc->objects || spec.count < 1) return 1;
    clipToVisiblePage(doc);
    ObjectList *list = doc->objects;
    // The records selected now, read before any copy is appended; 32-bit
    // indices, since a list may hold more records than 16 bits count.
    objListCount(list, 1);
    std::vector<int32_t> sources;
    try {
        for (int32_t i = 1, n = list->count; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(list, i));
            if (o && !objListIsDeleted(o) && isObjectSelected(o)) sources.push_back(i);
        }
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    VyrRect box{0, 0, 0, 0};
    // The bounds must be taken before deselectAll empties the selection. This box also fixes the
    // turning centre and the reference corner for scaling in every round, so the objects of a
    // round keep their arrangement.
    selectionBounds(list, &box, 0);
    deselectAll(doc);
    const VyrWaitPointer wait;
    int32_t totalX = 0, totalY = 0, totalAngle = 0;
    VyrRgb step{0, 0, 0};
    VyrRect area = box;
    std::vector<int32_t> groups;
    int16_t result = 1;
    for (int32_t k = 1; k <= spec.count && result; ++k) {
        totalX += spec.offsetX;
        totalY += spec.offsetY;
        // The remainder keeps the sign of a negative angle, which the vyrRotInit call below allows
        // for.
        totalAngle = (totalAngle + spec.angle) % 3600;
        // The scale runs evenly to finalScale at the last copy. With a count of 4 and a final
        // scale of 0.5, the copies get 0.875, 0.75, 0.625 and 0.5.
        const double s = static_cast<double>(spec.count - k) * (1.0 - spec.finalScale) / spec.count + spec.finalScale;
        // Added once per round and not per object, so all objects of a round share the same colour
        // step.
        if (spec.colourMode == 1 || spec.colourMode == 2) vyrRgbAdd(&step, spec.colour);
        const ScaleRecord scale{spec.scaleTextSizes, spec.scaleLineWidths, box.x, box.y, s, s};
        // The totals are kept in 32 bits and limited only here: 20 steps of 2000 make 40000, which
        // is passed on as 32767.
        const auto dx = static_cast<int16_t>(std::clamp<int32_t>(totalX, -32768, 32767));
        const auto dy = static_cast<int16_t>(std::clamp<int32_t>(totalY, -32768, 32767));
        // The copies turn the other way round from the rotate commands for
        // the same sign of the angle.
        ObjRotation turn{};
        if (spec.angle != 0) {
            const int16_t cx = spec.aboutSelectionCentre ? static_cast<int16_t>(box.x + box.w / 2) : spec.centreX;
            const int16_t cy = spec.aboutSelectionCentre ? static_cast<int16_t>(box.y + box.h / 2) : spec.centreY;
            // Adding 3600 first makes a negative remainder positive. A total of 150 gives 3450,
            // and a total of -150 gives 150.
            vyrRotInit(cx, cy, static_cast<int16_t>(3600 - (totalAngle + 3600) % 3600), &turn);
        }
        for (int32_t i : sources) {
            // The copy is appended to the same list, so until the next one its index is
            // list->count. The code below relies on that to find the record again and to note
            // groups.
            GraphicObject *copy = copyObjectRecord(doc, list, list, i, 1);
            if (!copy) {
                vyrAlertBeep(kAlertNoMemory);
                result = 0;
                break;
            }
            const GraphicClass *cls = classOf(copy);
            // A shape turned by other than quarter turns becomes a path, and
            // its record may move: it is the last one still.
            if (spec.angle != 0 && cls && cls->rotate) {
                // A failed turn ends this round and, through result, the outer loop. The steps
                // after the inner loop still run, so the copies already made are linked and
                // repainted.
                if (!cls->rotate(doc, copy, &turn)) {
                    result = 0;
                    break;
                }
                copy = static_cast<GraphicObject *>(objListGet(list, list->count));
                cls = classOf(copy);
            }
            // The order matters: turning and scaling use points of the original selection, so they
            // come while the copy is still in its place. The offset comes last and is neither
            // turned nor scaled.
            if (cls && cls->scale) cls->scale(doc, copy, &scale);
            if (cls && cls->move) cls->move(doc, copy, dx, dy);
            recolour(copy, spec, step, k);
            if (copy->type != kObjGroup) {
                updateObjectBounds(doc, copy);
                doc->lastCreated = copy;
            } else {
                try {
                    // The index is kept, not the pointer, because later rounds append records and
                    // the record is fetched again after the loop.
                    groups.push_back(list->count);
                } catch (const std::bad_alloc &) {
                    // Running out of memory here loses only the group's share of the repaint area,
                    // so the copying goes on with the flag set.
                    doc->outOfMemory = 1;
                }
            }
            VyrRect shown;
            objectVisibleBounds(copy, &shown);
            // The area starts as the original selection's box and grows with each copy, so a
            // single repaint at the end covers everything.
            vyrRectUnion(&area, &shown);
        }
        doc->modified = 1;
        // Every copy of a group carries the same temporary id: each round is
        // linked before the next one makes the same id again.
        finishGroupEdit(doc);
    }
    // A copied group spans its members once they are linked to it.
    for (int32_t i : groups)
        if (auto *g = static_cast<GraphicObject *>(objListGet(list, i)); g && g->type == kObjGroup) {
            VyrRect shown;
            objectVisibleBounds(g, &shown);
            vyrRectUnion(&area, &shown);
        }
    invalidateObjectRect(doc, &area);
    return result;
}

void stepAndRepeatCmd(VyrWindow *window) {
    DrawingDoc *doc = drawingOf(window);
    if (!doc) return;
    StepRepeatSpec &spec = stepRepeatSettings();
    // The spec is the program's kept settings, so values accepted with OK show again the next
    // time, in any document.
    if (stepRepeatDialog(window, &spec, doc->unit)) stepAndRepeat(window, spec);
}
