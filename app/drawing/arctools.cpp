/*
 * Turns a mouse drag into a quarter arc or a whole ellipse, and lets an existing arc be changed
 * through a form. A drag starts in startArcDrag, which fills g_arc and hands trackArc and
 * finishArc to the mouse mode. trackArc reshapes the ghost in g_arc for the pointer, and finishArc
 * creates the object from the last shape. Editing takes another path: editArc passes copies of the
 * arc's values to arcDialog and stores them if they differ. Page units and tenths of a degree are
 * used throughout, and converted at the form.
 */
#include "app/drawing/arctools.h"

#include <cmath>
#include <cstdlib>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrvgc.h"

namespace {

// Object numbers in the form arcDialog loads; they have to agree with the resource.
enum : int16_t { kStart = 4, kEnd = 7, kRadiusX = 11, kUnitX = 12, kRadiusY = 14, kUnitY = 15, kOk = 16 };
constexpr int16_t kArcHelp = 23506;
constexpr const char *kFormat = "%-.5g";

// State of the one drag in progress. startArcDrag clears it and refuses to begin while another
// drag runs, so a single instance is enough.
struct ArcTool {
    int16_t centreX, centreY, radiusX, radiusY, start, end;
    // refX and refY hold the last snapped pointer, the reference for the next snap; startX and
    // startY keep the snapped press point.
    int16_t moved, refX, refY, startX, startY, tolerance;
    int16_t ellipse, drawn;
};
ArcTool g_arc;

void arcGhost(DrawingDoc *doc) {
    const ArcTool &t = g_arc;
    // An ellipse has no ghost until the first move. The erasing call at the top of trackArc must
    // then draw nothing, or it would leave a stray outline.
    if (t.ellipse && !t.drawn) return;
    PenSave save(doc->screenVgc);
    setGhostPen(doc->screenVgc);
    vyrVgcArc(doc->screenVgc, t.centreX, t.centreY, t.radiusX, t.radiusY, t.ellipse ? int16_t{0} : t.start,
              t.ellipse ? int16_t{3600} : t.end);
}

void trackArc(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    ArcTool &t = g_arc;
    // Has to come before any field changes: it repeats the ghost with the old shape, and the call
    // at the end draws the new one.
    arcGhost(doc);
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, t.refX, t.refY);
    t.refX = x;
    t.refY = y;
    if (t.ellipse) {
        t.radiusX = clampUnits(std::abs(int32_t{x} - t.centreX));
        t.radiusY = clampUnits(std::abs(int32_t{y} - t.centreY));
    } else {
        // A quarter ellipse from the press point to the pointer, centred at
        // (pointer x, press y).
        t.centreX = x;
        // Pressing at (100,100) and pointing at (160,70) gives centre (160,100), radii 60 and 30
        // and angles 900 to 1800: the quarter from the press point up to the pointer. With x equal
        // to startX neither branch below runs and the previous angles stay.
        t.radiusX = clampUnits(std::abs(int32_t{x} - t.startX));
        t.radiusY = clampUnits(std::abs(int32_t{y} - t.startY));
        const bool above = t.startY >= y;
        if (x > t.startX) {
            t.start = above ? 900 : 1800;
            t.end = above ? 1800 : 2700;
        } else if (x < t.startX) {
            t.start = above ? 0 : 2700;
            t.end = above ? 900 : 3600;
        }
    }
    t.drawn = 1;
    t.moved = 1;
    arcGhost(doc);
    showSize(w, t.radiusX, t.radiusY);
}

void finishArc(DrawingDoc *doc, bool apply) {
    const ArcTool t = g_arc;
    endMouseMode(doc);
    arcGhost(doc);
    vyrMouseRestore();
    // A click or a tiny drag makes no object: with a tolerance of 6, a radius of 3 is dropped and
    // 4 is kept.
    if (!apply || !t.moved || 2 * t.radiusX <= t.tolerance || 2 * t.radiusY <= t.tolerance) return;
    const int16_t made = t.ellipse ? createArcObject(doc->window, t.centreX, t.centreY, t.radiusX, t.radiusY, 0, 3600)
                                   : createArcObject(doc->window, t.centreX, t.centreY, t.radiusX, t.radiusY,
                                                     t.start, t.end);
    if (!made || !doc->lastCreated) return;
    invalidateObjectRect(doc, &doc->lastCreated->bounds);
    selectLastCreated(doc);
    doc->modified = 1;
}

void startArcDrag(DrawingDoc *doc, int16_t ellipse, int16_t x, int16_t y, int16_t tolerance) {
    if (!doc || !doc->window || runningDragKind() != DragKind::None) return;
    int16_t px = 0, py = 0;
    mapToPage(doc, x, y, &px, &py);
    snapToGrid(doc, &px, &py, doc->page.x, doc->page.y);
    ArcTool &t = g_arc;
    t = {};
    t.ellipse = ellipse;
    t.startX = t.refX = px;
    t.startY = t.refY = py;
    // The starting quarter has radius 1 and its centre one unit to the left, so it begins at the
    // press point itself.
    t.centreX = ellipse ? px : clampUnits(px - 1);
    t.centreY = py;
    t.radiusX = t.radiusY = 1;
    t.start = 0;
    t.end = 900;
    t.tolerance = tolerance;
    t.drawn = ellipse ? 0 : 1;
    vyrMouseShape(kPointerCross);
    beginMouseMode(doc, trackArc, nullptr, finishArc, arcGhost);
    arcGhost(doc);
}

// A length in page units shown in the document's unit.
double shownLength(DrawingDoc *doc, int16_t units) { return cmToDocUnit(doc->window, unitsToWorld(units)); }

}  // namespace

void startArcTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance) { startArcDrag(doc, 0, x, y, tolerance); }

void startCentreEllipseTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance) {
    startArcDrag(doc, 1, x, y, tolerance);
}

int16_t typedArcAngle(double degrees, int16_t isEnd) {
    const double tenths = std::trunc(degrees * 10.0);
    // fmod runs before the cast so that a huge entry still fits; infinity or NaN becomes 0. Typing
    // 45.67 gives 456, -45.67 gives -456 and 370 gives 100. 360 gives 0 as a start angle but 3600
    // as an end angle.
    const auto a = static_cast<int32_t>(std::isfinite(tenths) ? std::fmod(tenths, 3600.0) : 0.0);
    return static_cast<int16_t>(isEnd && a == 0 ? 3600 : a);
}

int16_t arcDialog(DrawingDoc *doc, int16_t *rx, int16_t *ry, int16_t *start, int16_t *end) {
    if (!doc || !doc->window || !rx || !ry || !start || !end) return 0;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 1, nullptr)) return 0;
    form.helpPanel = kArcHelp;
    vyrObjSetRealf(&form, kStart, kFormat, static_cast<double>(*start / 10));
    vyrObjSetRealf(&form, kEnd, kFormat, static_cast<double>(*end / 10));
    vyrObjSetRealf(&form, kRadiusX, kFormat, shownLength(doc, *rx));
    vyrObjSetRealf(&form, kRadiusY, kFormat, shownLength(doc, *ry));
    char unit[kUnitNameMax] = "";
    docUnitName(doc->window, unit);
    vyrObjSetText(&form, kUnitX, unit);
    vyrObjSetText(&form, kUnitY, unit);
    const int16_t exit = vyrFormDo(&form, kStart);
    // The caller's values are written on OK alone; any other exit leaves them as they were and
    // returns 0.
    if (exit == kOk) {
        *start = typedArcAngle(vyrObjGetReal(&form, kStart), 0);
        *end = typedArcAngle(vyrObjGetReal(&form, kEnd), 1);
        *rx = worldToUnits(docUnitToCm(doc->window, vyrObjGetReal(&form, kRadiusX)));
        *ry = worldToUnits(docUnitToCm(doc->window, vyrObjGetReal(&form, kRadiusY)));
    }
    vyrFormFree(&form);
    return exit == kOk ? 1 : 0;
}

int16_t editArc(DrawingDoc *doc, GraphicObject *arc, int16_t, int16_t) {
    if (!doc || !arc) return 1;
    // Taken before the values change, then joined with the new bounds, so that the place the old
    // outline covered is repainted too.
    VyrRect before;
    objectVisibleBounds(arc, &before);
    int16_t rx = arc->value1, ry = arc->value2, start = arc->value3, end = arc->value4;
    if (!arcDialog(doc, &rx, &ry, &start, &end)) return 1;
    // OK without a real change must not mark the drawing modified.
    if (rx == arc->value1 && ry == arc->value2 && start == arc->value3 && end == arc->value4) return 1;
    arc->value1 = rx;
    arc->value2 = ry;
    arc->value3 = start;
    arc->value4 = end;
    // The stored bounds have to follow the new radii and angles before the visible bounds are read
    // again below.
    updateObjectBounds(doc, arc);
    doc->modified = 1;
    VyrRect after;
    objectVisibleBounds(arc, &after);
    vyrRectUnion(&before, &after);
    invalidateObjectRect(doc, &before);
    return 1;
}

void initArcToolSlots(GraphicClass *c) {
    c[kObjArc].startTool = startArcTool;
    c[kObjCentreEllipse].startTool = startCentreEllipseTool;
    c[kObjArc].edit = editArc;
}
