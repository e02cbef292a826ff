/*
 * Lets the user set the grid, and move, size, align or rotate the selection by typed values. The
 * dialogs loaded here follow one path: fill the form from the document, run it, read the controls
 * before the form is freed, and act only after OK. Grid and rotation settings are stored in the
 * DrawingDoc, while changes to objects are handed to the selection functions. Lengths are kept in
 * cm and shown in the document's unit.
 */
#include "app/drawing/geomdialogs.h"

#include <cmath>
#include <cstdio>

#include "app/drawing/arrange.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/posdialog.h"
#include "app/drawing/rotatemode.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "resources/zelk_ids.h"

namespace {

// Grid: 3..8 the presets, 9 the step, 10 its unit, 11 snap, 12 snap origin, 13 OK.
enum : int16_t { kGridFirstPreset = 3, kGridLastPreset = 8, kGridStep = 9, kGridUnit = 10, kGridSnap = 11,
                 kGridSnapOrigin = 12, kGridOk = 13, kGridCancel = 14 };
// Rotation: 4..6 the pivot's row, 8..10 its column, 12 the step, 16..18 the
// rotation now (17 its angle), 19 OK.
enum : int16_t { kPivotTop = 4, kPivotMiddle = 5, kPivotBottom = 6, kPivotLeft = 8, kPivotCentre = 9,
                 kPivotRight = 10, kRotStep = 12, kRotNowLabel = 16, kRotNow = 17, kRotNowUnit = 18, kRotOk = 19 };
constexpr int16_t kAlignOk = 14;
constexpr int16_t kGridHelp = 21310, kRotationHelp = 21409, kAlignHelp = 21407;

constexpr double kGridMaxCm = 5.0, kGridMinCm = 0.005, kGridLowCm = 0.05;

// The presets of the grid dialog while it is shown.
struct GridPresets {
    double value[6];
};

// Copies a clicked preset into the step field and keeps the dialog open by returning -1. Other
// objects pass through, so OK and Cancel reach gridDialog.
int16_t gridCallback(VyrForm *form, int16_t object) {
    if (object < kGridFirstPreset || object > kGridLastPreset) return object;
    const auto *presets = static_cast<const GridPresets *>(form->userData);
    if (!presets) return -1;
    char now[40] = "", wanted[40] = "";
    vyrObjGetText(form, kGridStep, now, static_cast<int16_t>(sizeof now));
    std::snprintf(wanted, sizeof wanted, "%-.5g", presets->value[object - kGridFirstPreset]);
    // Both texts are compared as numbers, so "0.50" is left alone when the preset is 0.5. The test
    // for an empty field is needed because it reads as 0.
    if (std::strtod(now, nullptr) != std::strtod(wanted, nullptr) || !*now)
        vyrObjSetRealf(form, kGridStep, "%-.5g", presets->value[object - kGridFirstPreset]);
    return -1;
}

// Remembered for the program's run.
int16_t rememberedHorizontal = kAlignKeepX, rememberedVertical = kAlignKeepY;

}  // namespace

double clampGridStep(double cm, int16_t *corrected) {
    if (cm > kGridMaxCm) {
        if (corrected) *corrected = 1;
        return kGridMaxCm;
    }
    // Too fine a grid is taken for a slip of the finger: it becomes a usable one.
    if (!(cm >= kGridMinCm)) {
        // The negated comparison also catches a value that is not a number. A step of 0.004
        // becomes 0.05, while 0.01 is kept as typed.
        if (corrected) *corrected = 1;
        return kGridLowCm;
    }
    return cm;
}

// Worked examples: -100 becomes 3500, 3700 becomes 100, 3600 stays, and 0 or 7200 becomes 1, so
// the step is never zero.
int16_t normaliseRotateStep(int32_t tenths) {
    // A negative step counts back from a whole turn; a whole turn stays one.
    if (tenths < 0 || tenths > 3600) tenths = (tenths % 3600 + 3600) % 3600;
    return static_cast<int16_t>(tenths == 0 ? 1 : tenths);
}

void gridDialog(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    GridPresets presets{};
    gridPresets(window, presets.value);
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 0, gridCallback)) return;
    // The presets are local, so the pointer is good only while this function runs the form; until
    // it is set, gridCallback ignores preset clicks.
    form.userData = &presets;
    form.helpPanel = kGridHelp;
    char unit[kUnitNameMax] = "";
    docUnitName(window, unit);
    for (int16_t k = 0; k < 6; ++k) {
        char label[40];
        std::snprintf(label, sizeof label, "%-.5g %s", presets.value[k], unit);
        vyrObjSetText(&form, static_cast<int16_t>(kGridFirstPreset + k), label);
        vyrObjSelect(&form, static_cast<int16_t>(kGridFirstPreset + k), 0);
    }
    vyrObjSetText(&form, kGridUnit, unit);
    vyrObjSetRealf(&form, kGridStep, "%-.5g", cmToDocUnit(window, doc->gridStep));
    vyrObjSelect(&form, kGridSnap, doc->snapToGrid ? 1 : 0);
    vyrObjSelect(&form, kGridSnapOrigin, doc->snapOriginMode ? 1 : 0);
    const int16_t exit = vyrFormDo(&form, kGridStep);
    int16_t corrected = 0;
    if (exit == kGridOk) {
        const double step = clampGridStep(docUnitToCm(window, vyrObjGetReal(&form, kGridStep)), &corrected);
        doc->snapToGrid = vyrObjIsSelected(&form, kGridSnap) ? 1 : 0;
        doc->snapOriginMode = vyrObjIsSelected(&form, kGridSnapOrigin) ? 1 : 0;
        // Both step fields receive the corrected value, so they agree after OK.
        doc->gridStep = doc->storedGridStep = step;
    }
    vyrFormFree(&form);
    if (exit != kGridOk) return;
    if (corrected) vyrAlertBeep(kAlertGridStepCorrected);
    vyrWinRedraw(window, nullptr);
}

void rotationDialog(DrawingDoc *doc) {
    if (!doc) return;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 10, nullptr)) return;
    form.helpPanel = kRotationHelp;
    vyrObjSetRealf(&form, kRotStep, "%3.1f", doc->rotateStep / 10.0);
    vyrObjSetRealf(&form, kRotNow, "%3.1f", 0.0);
    static const int16_t kNow[] = {kRotNowLabel, kRotNow, kRotNowUnit, -1};
    vyrObjEnableList(&form, kNow, doc->selectionCount > 0 ? 1 : 0);
    // The low two bits hold the pivot's row (0 top, 1 middle, 2 bottom), the next two its column
    // (0 left, 4 centre, 8 right): 9 is middle right. The code after the dialog packs it the same
    // way.
    const int16_t row = doc->alignment & 3, column = doc->alignment & 12;
    vyrObjSelect(&form, row == 1 ? kPivotMiddle : row == 2 ? kPivotBottom : kPivotTop, 1);
    vyrObjSelect(&form, column == 4 ? kPivotCentre : column == 8 ? kPivotRight : kPivotLeft, 1);
    const int16_t exit = vyrFormDo(&form, kRotStep);
    int32_t angle = 0;
    if (exit == kRotOk) {
        doc->rotateStep = normaliseRotateStep(vyrRound(vyrObjGetReal(&form, kRotStep) * 10.0));
        const double typed = vyrObjGetReal(&form, kRotNow) * 10.0;
        // An unusable or huge entry becomes 3601, which the range test below rejects. The check
        // comes before the rounding so that the result fits an integer.
        angle = std::isfinite(typed) && std::fabs(typed) < 1e6 ? vyrRound(typed) : 3601;
        int16_t a = vyrObjIsSelected(&form, kPivotMiddle) ? 1 : vyrObjIsSelected(&form, kPivotBottom) ? 2 : 0;
        if (vyrObjIsSelected(&form, kPivotCentre)) a = static_cast<int16_t>(a + 4);
        else if (vyrObjIsSelected(&form, kPivotRight)) a = static_cast<int16_t>(a + 8);
        doc->alignment = a;
    }
    vyrFormFree(&form);
    // The step and pivot are already stored here, so they are kept even if there is nothing to
    // rotate.
    if (exit != kRotOk || doc->selectionCount <= 0 || angle < -3599 || angle > 3600 || angle == 0) return;
    // A negative angle becomes the matching positive one: -900 turns into 2700.
    if (angle < 0) angle += 3600;
    int16_t x = 0, y = 0;
    // The pivot is asked for after doc->alignment was set, so that the new choice can count.
    rotationPivot(doc, &x, &y);
    rotateSelection(doc, static_cast<int16_t>(angle), x, y);
}

void positionSizeCmd(DrawingDoc *doc) {
    if (!doc || !doc->objects || doc->selectionCount <= 0) return;
    VyrRect from{0, 0, 0, 0}, visible{0, 0, 0, 0};
    // Two rectangles are taken: the first is what the user edits and the resize starts from, the
    // second is used for the redraw.
    selectionBounds(doc->objects, &from, 0);
    selectionBounds(doc->objects, &visible, 1);
    // An empty rectangle offers no size to scale from.
    if (from.w <= 0 || from.h <= 0) return;
    VyrRect to = from;
    if (!positionDialog(doc, 1, &to.x, &to.y, &to.w, &to.h)) return;
    const VyrWaitPointer wait;
    resizeSelection(doc, &from, &to);
    VyrRect after{0, 0, 0, 0};
    selectionBounds(doc->objects, &after, 1);
    // The area before and after the change is joined, so the objects' old place is repainted too.
    vyrRectUnion(&visible, &after);
    invalidateObjectRect(doc, &visible);
}

void alignDialog(DrawingDoc *doc) {
    if (!doc) return;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 2, nullptr)) return;
    form.helpPanel = kAlignHelp;
    vyrObjSelect(&form, rememberedHorizontal, 1);
    vyrObjSelect(&form, rememberedVertical, 1);
    const int16_t exit = vyrFormDo(&form, 0);
    if (exit == kAlignOk) {
        // The controls are numbered in a row for each direction, and the number of the selected
        // one is itself what is remembered and passed to alignSelection. After a cancel both stay
        // as they were.
        for (int16_t k = kAlignLeft; k <= kAlignKeepX; ++k)
            if (vyrObjIsSelected(&form, k)) rememberedHorizontal = k;
        for (int16_t k = kAlignTop; k <= kAlignKeepY; ++k)
            if (vyrObjIsSelected(&form, k)) rememberedVertical = k;
    }
    vyrFormFree(&form);
    if (exit == kAlignOk) alignSelection(doc, rememberedHorizontal, rememberedVertical);
}
