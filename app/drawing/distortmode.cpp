/*
 * Lets the user drag one of eight handles around the selection and then distorts the selected
 * objects to fit. A press on a handle fills the one shared drag record and hands the mouse to the
 * callbacks here, which move a ghost outline and add up the shifts while the objects stay as they
 * are. Releasing button 1 applies the result: a side handle resizes and then shears, a corner
 * handle tapers in up to two passes. Both end in applyDistortion, which prepares the perspective
 * values and calls the distort function of each selected object's class.
 */
#include "app/drawing/distortmode.h"

#include <algorithm>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "app/drawing/selmode.h"
#include "app/drawing/transform.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"

namespace {

// The order matters: sides come first, so a handle up to kLeft is a side, and both sides and
// corners run clockwise. A corner minus kTopLeft is its index in the outline.
enum : int16_t { kTop = 1, kRight, kBottom, kLeft, kTopLeft, kTopRight, kBottomRight, kBottomLeft };

// The state of the drag in progress, in page units. startBox stays as it was at the press while
// box follows the mouse. The outline's fifth point repeats the first to close it, the reference is
// the point that stays fixed, and the shifts are sums over the whole drag.
struct DistortDrag {
    VyrRect startBox, box;
    int16_t drawn, handle;
    VyrPoint outline[5];
    int16_t referenceX, referenceY;
    int16_t shiftX, shiftY;
    int16_t lastX, lastY;
    int16_t gesture;
};
DistortDrag g_drag;

// The middles of the sides in the order kTop to kLeft. A box covers its last unit, so with x 10
// and w 5 the right side is at 14 and the middle at 12.
void sidePoints(const VyrRect &b, VyrPoint out[4]) {
    out[0] = {clampUnits(b.x + b.w / 2), b.y};
    out[1] = {clampUnits(b.x + b.w - 1), clampUnits(b.y + b.h / 2)};
    out[2] = {clampUnits(b.x + b.w / 2), clampUnits(b.y + b.h - 1)};
    out[3] = {b.x, clampUnits(b.y + b.h / 2)};
}

void drawDistortHandles(DrawingDoc *doc, const VyrRect *) {
    if (!doc) return;
    const VyrRect b = selectionBox(doc);
    const int16_t r = clampUnits(b.x + b.w - 1), d = clampUnits(b.y + b.h - 1);
    VyrPoint p[8] = {{b.x, b.y}, {r, b.y}, {r, d}, {b.x, d}};
    sidePoints(b, p + 4);
    const bool hollow[8] = {true, true, true, true, true, true, true, true};
    drawPointMarks(doc, p, 8, hollow);
}

// The index of the point hit becomes a handle number, which works because sidePoints keeps the
// enum's order; 0 means no hit.
int16_t findSideHandle(const VyrVgc *vgc, const VyrRect &b, int16_t x, int16_t y) {
    VyrPoint p[4];
    sidePoints(b, p);
    for (int16_t k = 0; k < 4; ++k)
        if (hitHandleSquare(vgc, p[k].x, p[k].y, x, y)) return static_cast<int16_t>(kTop + k);
    return 0;
}

// Corner numbers start at 1 and 0 is a miss, so corner 3 becomes 5 + 3 - 1 = 7.
int16_t findCornerHandle(const VyrVgc *vgc, const VyrRect &b, int16_t x, int16_t y) {
    const int16_t corner = findBoxCorner(vgc, &b, x, y);
    return corner ? static_cast<int16_t>(kTopLeft + corner - 1) : int16_t{0};
}

// Drawing the same points a second time takes the line away again, so the outline must not change
// between the two calls.
void outlineGhost(DrawingDoc *doc) { drawGhostLine(doc->screenVgc, 5, g_drag.outline); }

// Repaints the selection as it is now and where it was.
void repaintAfter(DrawingDoc *doc, const VyrRect &start) {
    VyrRect box{0, 0, 0, 0};
    selectionBounds(doc->objects, &box, 1);
    vyrRectUnion(&box, &start);
    invalidateObjectRect(doc, &box);
}

// Takes the old ghost away, moves the outline by the step since the last event and draws it again.
// Steps are measured between snapped points, so the shifts add up to what the user sees.
void trackDistort(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    DistortDrag &d = g_drag;
    if (d.drawn) outlineGhost(doc);
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, d.lastX, d.lastY);
    const int16_t dx = clampUnits(int32_t{x} - d.lastX), dy = clampUnits(int32_t{y} - d.lastY);
    auto shift = [&](int k) {
        d.outline[k].x = clampUnits(d.outline[k].x + dx);
        d.outline[k].y = clampUnits(d.outline[k].y + dy);
    };
    switch (d.handle) {
    // The bottom edge stays: with y 100 and h 50, a dy of 10 gives y 110 and h 40, and both end at
    // 149. Movement along the side goes into the shear alone.
    case kTop:
        shift(0), shift(1);
        d.box.y = clampUnits(d.box.y + dy), d.box.h = clampUnits(d.box.h - dy);
        d.shiftX = clampUnits(d.shiftX + dx);
        break;
    case kRight:
        shift(1), shift(2);
        d.box.w = clampUnits(d.box.w + dx);
        d.shiftY = clampUnits(d.shiftY + dy);
        break;
    case kBottom:
        shift(2), shift(3);
        d.box.h = clampUnits(d.box.h + dy);
        d.shiftX = clampUnits(d.shiftX + dx);
        break;
    // As for the top, the origin and the width change together so that the right edge stays.
    case kLeft:
        shift(3), shift(0);
        d.box.x = clampUnits(d.box.x + dx), d.box.w = clampUnits(d.box.w - dx);
        d.shiftY = clampUnits(d.shiftY + dy);
        break;
    // A corner moves alone and leaves the box as it was; applyCorner works from the shifts.
    default:
        shift(d.handle - kTopLeft);
        d.shiftX = clampUnits(d.shiftX + dx);
        d.shiftY = clampUnits(d.shiftY + dy);
        break;
    }
    d.lastX = x;
    d.lastY = y;
    d.outline[4] = d.outline[0];
    outlineGhost(doc);
    d.drawn = 1;
    showPosition(w, x, y, 0);
}

// A corner's width and height: reference minus the dragged corner.
void cornerExtent(const VyrRect &b, int16_t handle, int16_t *w, int16_t *h) {
    *w = clampUnits(b.w - 1);
    *h = clampUnits(b.h - 1);
    // The reference is the opposite corner, so for a handle on the right it lies to the left and
    // the width is negative: a box 101 wide gives -100.
    if (handle == kTopRight || handle == kBottomRight) *w = static_cast<int16_t>(-*w);
    if (handle == kBottomRight || handle == kBottomLeft) *h = static_cast<int16_t>(-*h);
}

// Resizes the selection to the dragged box first and then shears it, so the shear's width and
// height are those of the new box.
void applySide(DrawingDoc *doc) {
    DistortDrag &d = g_drag;
    VyrRect to = d.box;
    // A side dragged onto or past the opposite one leaves 0 or less; 1 is the smallest size passed
    // on.
    to.w = std::max<int16_t>(to.w, 1);
    to.h = std::max<int16_t>(to.h, 1);
    VyrRect from = d.startBox;
    if (from.w != to.w || from.h != to.h || from.x != to.x || from.y != to.y) resizeSelection(doc, &from, &to);
    ObjDistortion spec{};
    spec.referenceX = d.referenceX;
    spec.referenceY = d.referenceY;
    spec.width = clampUnits(to.w - 1);
    spec.height = clampUnits(to.h - 1);
    spec.shearX = d.shiftX;
    spec.shearY = d.shiftY;
    if (d.shiftX || d.shiftY) applyDistortion(doc, &spec);
    doc->modified = 1;
}

// A perspective pass handles one direction, so a diagonal drag takes two. A refusal in the first
// ends the command before the second.
void applyCorner(DrawingDoc *doc) {
    DistortDrag &d = g_drag;
    ObjDistortion spec{};
    spec.referenceX = d.referenceX;
    spec.referenceY = d.referenceY;
    spec.perspective = 1;
    cornerExtent(d.startBox, d.handle, &spec.width, &spec.height);
    if (d.shiftX) {
        spec.shearX = d.shiftX;
        if (!applyDistortion(doc, &spec)) return;
    }
    if (d.shiftY) {
        // The second pass spans the selection as the first one left it.
        ObjDistortion second{};
        second.referenceX = d.referenceX;
        second.referenceY = d.referenceY;
        second.perspective = 1;
        cornerExtent(selectionBox(doc), d.handle, &second.width, &second.height);
        second.shearY = d.shiftY;
        applyDistortion(doc, &second);
    }
}

// Ends the drag, whether applied or cancelled. The ghost goes first, while the outline still holds
// the points it was drawn with.
void finishDistort(DrawingDoc *doc, bool apply) {
    releaseDragMode();
    if (g_drag.drawn) outlineGhost(doc);
    vyrMouseRestore();
    // A click on a handle without movement ends here and doesn't mark the document modified.
    const bool moved = g_drag.shiftX || g_drag.shiftY || g_drag.box.w != g_drag.startBox.w ||
                       g_drag.box.h != g_drag.startBox.h || g_drag.box.x != g_drag.startBox.x ||
                       g_drag.box.y != g_drag.startBox.y;
    if (!apply || !moved) return;
    // The marks are handled before the objects change, while selectionBox still gives their old
    // places.
    refreshSelectionMarks(doc, nullptr);
    if (g_drag.handle <= kLeft) applySide(doc);
    else applyCorner(doc);
    repaintAfter(doc, g_drag.startBox);
}

// Releasing button 1 applies the drag, pressing a button during it cancels; the release of another
// button does nothing.
void distortButton(DrawingDoc *doc, const VyrMouseEvent *m) {
    if (m->button == 1 && m->pressed == 0) finishDistort(doc, true);
    else if (m->pressed) finishDistort(doc, false);
}

void startDistort(DrawingDoc *doc, const VyrRect &box, int16_t handle, int16_t gesture, int16_t x, int16_t y) {
    DistortDrag &d = g_drag;
    d = {};
    d.startBox = d.box = box;
    d.handle = handle;
    d.gesture = gesture;
    const int16_t left = box.x, top = box.y, right = clampUnits(box.x + box.w - 1),
                  bottom = clampUnits(box.y + box.h - 1);
    d.outline[0] = {left, top};
    d.outline[1] = {right, top};
    d.outline[2] = {right, bottom};
    d.outline[3] = {left, bottom};
    d.outline[4] = d.outline[0];
    switch (handle) {
    // The reference lies on the side opposite the dragged one, which must not move: for the top it
    // is the bottom left corner.
    case kTop: d.referenceX = left, d.referenceY = bottom; break;
    case kRight:
    case kBottom: d.referenceX = left, d.referenceY = top; break;
    case kLeft: d.referenceX = right, d.referenceY = top; break;
    default: {
        // Two corners further round is the opposite one: kBottomRight gives (7 - 5 + 2) % 4 = 0,
        // the top left.
        const VyrPoint opposite = d.outline[(handle - kTopLeft + 2) % 4];
        d.referenceX = opposite.x;
        d.referenceY = opposite.y;
        break;
    }
    }
    d.lastX = x;
    d.lastY = y;
    vyrMouseShape(kPointerCross);
    beginMouseMode(doc, trackDistort, distortButton, finishDistort, outlineGhost);
}

void distortClick(DrawingDoc *doc, int16_t gesture, int16_t dx, int16_t dy) {
    int16_t x = 0, y = 0;
    mapToPage(doc, dx, dy, &x, &y);
    const VyrRect b = selectionBox(doc);
    // Handles are tried before objects because they lie on the selection's edge, where an object
    // may be hit too. They are tested in window coordinates, objects in page coordinates.
    if (int16_t side = findSideHandle(doc->screenVgc, b, dx, dy)) {
        startDistort(doc, b, side, gesture, x, y);
    } else if (int16_t corner = findCornerHandle(doc->screenVgc, b, dx, dy)) {
        startDistort(doc, b, corner, gesture, x, y);
    } else if (GraphicObject *o = selectedObjectAt(doc, x, y)) {
        refreshSelectionMarks(doc, nullptr);
        startMoveDrag(doc, o, dx, dy);
    }
}

// Makes the same tests as distortClick, so the pointer shows what a press would start.
int16_t distortPointer(DrawingDoc *doc, int16_t dx, int16_t dy) {
    const VyrRect b = selectionBox(doc);
    if (findSideHandle(doc->screenVgc, b, dx, dy) || findCornerHandle(doc->screenVgc, b, dx, dy)) return kPointerCross;
    int16_t x = 0, y = 0;
    mapToPage(doc, dx, dy, &x, &y);
    return selectedObjectAt(doc, x, y) ? kPointerMove : kPointerArrow;
}

const SelectionMode kDistortMode{distortClick, distortPointer, drawDistortHandles};

// The working values of a perspective pass: the dragged side's new line and
// the factors of the taper.
void preparePerspective(ObjDistortion *d) {
    const double w = d->width, h = d->height;
    const int16_t rx = d->referenceX, ry = d->referenceY;
    // Just one direction is prepared, and shearX wins when both are set. The divisions need a
    // width and height other than 0, which applyDistortion checks first.
    if (d->shearX) {
        const double s = d->shearX;
        d->currentX = clampUnits(rx - d->width);
        d->farX = rx;
        d->farY = clampUnits(ry - d->height);
        d->farDx = d->width;
        d->horizontalFactor = s / h;
        d->slope = d->baseSlope = s / -h;
        // The side's new line as x = slope * y + intercept. With reference (100, 100), width 100,
        // height 50 and shearX 20, the slope is -0.4 and the intercept 40: x is 0 at y 100, where
        // nothing moves, and 20 at y 50, the dragged corner.
        d->intercept = (rx - w) - ry * d->slope;
    } else if (d->shearY) {
        const double s = d->shearY;
        d->currentY = clampUnits(ry - d->height);
        d->farX = clampUnits(rx - d->width);
        d->farY = ry;
        d->farDy = d->height;
        d->verticalFactor = s / w;
        d->slope = d->baseSlope = s / -w;
        // The same with the axes exchanged, y = slope * x + intercept. With those numbers and
        // shearY 10, the slope is -0.1 and the intercept 60, so y is 50 at x 100 and 60 at x 0.
        d->intercept = (ry - h) - rx * d->slope;
    }
}

}  // namespace

void enterDistortMode(VyrWindow *window) { enterSelectionMode(window, &kDistortMode); }

int16_t applyDistortion(DrawingDoc *doc, ObjDistortion *spec) {
    if (!doc || !spec || !confirmChartEdit(doc)) return 0;
    // A selection one unit across spans nothing to divide by.
    if (spec->width == 0 || spec->height == 0) return 1;
    {
        const VyrWaitPointer wait;
        if (spec->perspective) preparePerspective(spec);
        for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            const GraphicClass *c = classOf(o);
            if (!o || objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->distort) continue;
            // A failure stops the loop, but objects done before it keep their change, so the
            // document still counts as modified and the result is 1.
            if (!c->distort(doc, o, spec)) break;
            // Read again by number instead of through o, so that the bounds go to whatever record
            // distort left at this place.
            if (auto *changed = static_cast<GraphicObject *>(objListGet(doc->objects, i)))
                updateObjectBounds(doc, changed);
        }
    }
    doc->modified = 1;
    refreshSelectedGroupBounds(doc->objects);
    return 1;
}
