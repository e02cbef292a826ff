/*
 * Turns the selected objects about a movable centre, by dragging or by a fixed step. In the mode,
 * rotateClick sends a press to one of three drags: of the centre mark, of a corner, which rotates,
 * or of a selected object, which moves it. The first two keep their state in g_rotate and g_centre
 * and draw figures that a second identical drawing takes off, so a change of that state stands
 * between two drawings. An applied corner drag and rotateByStep both end in rotateSelection, which
 * turns the objects and repaints old and new places. Angles are tenths of a degree.
 */
#include "app/drawing/rotatemode.h"

#include <algorithm>

#include <cmath>
#include <cstring>

#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "app/drawing/selmode.h"
#include "app/drawing/transform.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Half the side of the centre mark: 7 pixels in page units.
int16_t markHalf(const DrawingDoc *doc) { return doc->screenVgc ? vyrVgcMapX(doc->screenVgc, 1, 7) : int16_t{0}; }

// The mark reaches m units to each side of its centre point, hence 2m + 1: with m = 7 the box is
// 15 units wide.
VyrRect markBox(const DrawingDoc *doc, int16_t x, int16_t y) {
    const int16_t m = markHalf(doc);
    return VyrRect{clamp16(int32_t{x} - m), clamp16(int32_t{y} - m), clamp16(2 * int32_t{m} + 1),
                   clamp16(2 * int32_t{m} + 1)};
}

// The two angles are pointer directions about the centre, and rotation is their difference after
// stepping, 0 to 3599. box stays unturned during the whole drag; turn is applied to it for each
// ghost.
struct RotateDrag {
    VyrRect box;
    int16_t drawn;
    int16_t centreX, centreY;
    int16_t startAngle, currentAngle, rotation;
    int16_t snapX, snapY;
    int16_t gesture;
    char format[20];
    ObjRotation turn;
};
RotateDrag g_rotate;

struct CentreDrag {
    int16_t moved;
    int16_t startX, startY, lastX, lastY;
};
CentreDrag g_centre;

int16_t pixelsInUnits(const DrawingDoc *doc, int16_t pixels) {
    return doc->screenVgc ? vyrVgcMapX(doc->screenVgc, 1, pixels) : pixels;
}

// 0 points right, angles grow counter-clockwise on the screen (y grows downwards).
int16_t pointerAngle(int16_t x, int16_t y, int16_t cx, int16_t cy) {
    // atan2 gives -1800 to 1800, positive below the centre, so the sign is turned round: straight
    // above gives -900 and returns 900, straight below gives 900 and returns 2700. The remainder
    // makes 3600 into 0.
    const int32_t a = vyrRound(std::atan2(double(y - cy), double(x - cx)) * 1800.0 / M_PI);
    return static_cast<int16_t>(a < 0 ? -a : (3600 - a) % 3600);
}

void drawRotationCentre(DrawingDoc *doc) {
    VyrVgc *v = doc->screenVgc;
    if (!v) return;
    PenSave save(v);
    setGhostPen(v);
    const int16_t m = pixelsInUnits(doc, 7), cx = doc->rotationCentreX, cy = doc->rotationCentreY;
    vyrVgcArc(v, cx, cy, m, m, 0, 3600);
    const VyrPoint across[2] = {{clamp16(cx - m), cy}, {clamp16(cx + m), cy}};
    const VyrPoint down[2] = {{cx, clamp16(cy - m)}, {cx, clamp16(cy + m)}};
    vyrVgcPolyline(v, 2, across);
    vyrVgcPolyline(v, 2, down);
}

// Corner marks of the selection, two for a selection too thin for four, and the centre mark.
void drawRotateHandles(DrawingDoc *doc, const VyrRect *) {
    if (!doc || !doc->screenVgc) return;
    const VyrRect b = selectionBox(doc);
    const int16_t two = pixelsInUnits(doc, 2);
    // The last unit inside the box: x 100 with w 50 gives 149.
    const int16_t r = clamp16(b.x + b.w - 1), d = clamp16(b.y + b.h - 1);
    const bool filled[4] = {false, false, false, false};
    if (two < b.w && two < b.h) {
        const VyrPoint corners[4] = {{b.x, b.y}, {r, b.y}, {r, d}, {b.x, d}};
        drawPointMarks(doc, corners, 4, filled);
    } else {
        const VyrPoint corners[2] = {{b.x, b.y}, {r, d}};
        drawPointMarks(doc, corners, 2, filled);
    }
    drawRotationCentre(doc);
}

int hitRotationCentre(const DrawingDoc *doc, int16_t x, int16_t y) {
    // The hit area is the square around the mark's circle, with its left and top edges included
    // and its right and bottom edges left out.
    const int16_t m = pixelsInUnits(doc, 7);
    return x >= doc->rotationCentreX - m && x < doc->rotationCentreX + m && y >= doc->rotationCentreY - m &&
           y < doc->rotationCentreY + m;
}

void drawRotateGhost(VyrVgc *v, const VyrRect &box, const ObjRotation &turn, int16_t two) {
    if (!v) return;
    PenSave save(v);
    setGhostPen(v);
    v->line.type = 7;
    v->line.pattern = 0x5555;
    // A box no more than two pixels thick in one direction is drawn as a single line between
    // opposite corners, since the sides of its outline would nearly fall together.
    if (two < box.w && two < box.h) {
        VyrPoint p[5];
        vyrRectToPolygon(&box, p);
        for (VyrPoint &q : p) vyrRotPoint(&q.x, &q.y, &turn);
        vyrVgcPolyline(v, 5, p);
    } else {
        VyrPoint p[2] = {{box.x, box.y}, {clamp16(box.x + box.w), clamp16(box.y + box.h)}};
        for (VyrPoint &q : p) vyrRotPoint(&q.x, &q.y, &turn);
        vyrVgcPolyline(v, 2, p);
    }
}

void rotateGhost(DrawingDoc *doc) {
    drawRotateGhost(doc->screenVgc, g_rotate.box, g_rotate.turn, pixelsInUnits(doc, 2));
}

void trackRotate(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    RotateDrag &d = g_rotate;
    // Takes off the last ghost while g_rotate still describes it; after the lines below it could
    // no longer be drawn in the same place.
    rotateGhost(doc);
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, d.snapX, d.snapY);
    d.currentAngle = pointerAngle(x, y, d.centreX, d.centreY);
    // Brings the difference into 0 to 3599 even across the zero direction: from 3500 to 100 is
    // -3400, which becomes 200.
    int32_t rotation = ((d.currentAngle - d.startAngle) % 3600 + 3600) % 3600;
    // Cuts the rotation down to a multiple of the step, unless the drag has the Alt gesture: 472
    // with a step of 150 becomes 450. The test for a positive step also keeps the remainder from
    // dividing by zero.
    if (d.gesture != kGestureAlt && doc->rotateStep > 0) rotation -= rotation % doc->rotateStep;
    d.rotation = static_cast<int16_t>(rotation);
    // The turn is built anew from the start of the drag, not added up move by move, so rounding
    // errors do not gather.
    vyrRotInit(d.centreX, d.centreY, d.rotation, &d.turn);
    rotateGhost(doc);
    d.drawn = 1;
    showFormattedValue(w, d.format, d.rotation / 10.0);
}

void finishRotate(DrawingDoc *doc, bool apply) {
    releaseDragMode();
    rotateGhost(doc);
    vyrMouseRestore();
    // A cancelled drag, or one that ends at rotation 0, leaves the objects and the modified flag
    // alone.
    if (!apply || g_rotate.rotation == 0) return;
    // The marks are taken off at the old bounds, so this must come before the objects turn.
    refreshSelectionMarks(doc, nullptr);
    rotateSelection(doc, g_rotate.rotation, doc->rotationCentreX, doc->rotationCentreY);
}

void rotateButton(DrawingDoc *doc, const VyrMouseEvent *m) {
    // Releasing button 1 applies the rotation, a press of any button cancels it, and releasing
    // another button changes nothing.
    if (m->button == 1 && m->pressed == 0) finishRotate(doc, true);
    else if (m->pressed) finishRotate(doc, false);
}

void startRotateDrag(DrawingDoc *doc, const VyrRect &box, int16_t gesture, int16_t x, int16_t y) {
    RotateDrag &d = g_rotate;
    d = {};
    // A turn by 0 lets the first ghost lie exactly on the selection box.
    vyrRotInit(doc->rotationCentreX, doc->rotationCentreY, 0, &d.turn);
    d.centreX = doc->rotationCentreX;
    d.centreY = doc->rotationCentreY;
    d.box = box;
    d.snapX = clamp16(box.x + box.w - 1);
    d.snapY = clamp16(box.y + box.h - 1);
    // The start point is snapped as in trackRotate, so the angle difference measures the pointer's
    // movement and not the snapping.
    snapToGrid(doc, &x, &y, d.snapX, d.snapY);
    d.startAngle = d.currentAngle = pointerAngle(x, y, d.centreX, d.centreY);
    d.gesture = gesture;
    const char *format = vyrGetString(kStrRotateReadout);
    std::snprintf(d.format, sizeof d.format, "%s", format ? format : "%.1f");
    vyrMouseShape(kPointerCross);
    beginMouseMode(doc, trackRotate, rotateButton, finishRotate, rotateGhost);
    // trackRotate begins by taking a ghost off, so one must be on the screen before the first
    // move.
    rotateGhost(doc);
}

void trackCentre(DrawingDoc *doc, VyrWindow *w, const VyrMouseEvent *m) {
    CentreDrag &c = g_centre;
    drawRotationCentre(doc);
    int16_t x = 0, y = 0;
    mapToPage(doc, m->x, m->y, &x, &y);
    snapToGrid(doc, &x, &y, c.lastX, c.lastY);
    // lastX starts at the centre itself, so the first move puts the centre on the snapped pointer:
    // centre 100, lastX 100 and x 130 give 130.
    doc->rotationCentreX = clamp16(int32_t{doc->rotationCentreX} + x - c.lastX);
    doc->rotationCentreY = clamp16(int32_t{doc->rotationCentreY} + y - c.lastY);
    drawRotationCentre(doc);
    c.lastX = x;
    c.lastY = y;
    c.moved = 1;
    showPosition(w, doc->rotationCentreX, doc->rotationCentreY, 0);
}

void finishCentre(DrawingDoc *doc, bool apply) {
    releaseDragMode();
    vyrMouseRestore();
    // trackCentre has already written the new centre into the document, so applying needs nothing
    // more. Cancelling takes the mark off where it is now before the start position comes back.
    if (apply) return;
    drawRotationCentre(doc);
    doc->rotationCentreX = g_centre.startX;
    doc->rotationCentreY = g_centre.startY;
    drawRotationCentre(doc);
}

void centreButton(DrawingDoc *doc, const VyrMouseEvent *m) {
    // Each button event other than the release of button 1 puts the centre back.
    finishCentre(doc, m->button == 1 && m->pressed == 0);
}

void startCentreDrag(DrawingDoc *doc) {
    g_centre = {0, doc->rotationCentreX, doc->rotationCentreY, doc->rotationCentreX, doc->rotationCentreY};
    vyrMouseShape(kPointerCross);
    beginMouseMode(doc, trackCentre, centreButton, finishCentre, nullptr);
}

void rotateClick(DrawingDoc *doc, int16_t gesture, int16_t dx, int16_t dy) {
    int16_t x = 0, y = 0;
    mapToPage(doc, dx, dy, &x, &y);
    // The centre is tested before the corners, because rotationPivot can place it right on one;
    // there a press moves the centre, and another corner serves to rotate.
    if (hitRotationCentre(doc, x, y)) {
        startCentreDrag(doc);
    } else if (const VyrRect b = selectionBox(doc); findBoxCorner(doc->screenVgc, &b, dx, dy)) {
        startRotateDrag(doc, b, gesture, x, y);
    } else if (GraphicObject *o = selectedObjectAt(doc, x, y)) {
        refreshSelectionMarks(doc, nullptr);
        startMoveDrag(doc, o, dx, dy);
    }
}

int16_t rotatePointer(DrawingDoc *doc, int16_t dx, int16_t dy) {
    int16_t x = 0, y = 0;
    mapToPage(doc, dx, dy, &x, &y);
    const VyrRect box = selectionBox(doc);
    // Follows the order of tests in rotateClick, so the pointer's shape tells what a press would
    // do.
    if (hitRotationCentre(doc, x, y) || findBoxCorner(doc->screenVgc, &box, dx, dy))
        return kPointerCross;
    return selectedObjectAt(doc, x, y) ? kPointerMove : kPointerArrow;
}

const SelectionMode kRotateMode{rotateClick, rotatePointer, drawRotateHandles};

}  // namespace

void enterRotateMode(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    // The centre is set before the mode starts, as the mode's handles include its mark.
    rotationPivot(doc, &doc->rotationCentreX, &doc->rotationCentreY);
    enterSelectionMode(window, &kRotateMode);
}

int16_t isInRotateMode(const DrawingDoc *doc) { return doc && doc->currentTool == kToolRotate; }

void rotationPivot(const DrawingDoc *doc, int16_t *x, int16_t *y) {
    if (!doc || !x || !y) return;
    VyrRect b{0, 0, 0, 0};
    selectionBounds(doc->objects, &b, 1);
    // 4 is the middle and 8 the right column, 1 the middle and 2 the bottom row; other values mean
    // left or top. With x 100, w 201, y 0 and h 51, an alignment of 9 gives the point (300, 25).
    const int32_t column = doc->alignment & 12, row = doc->alignment & 3;
    // Rounds down below zero too, where plain division rounds towards zero: -1, from a width of 0,
    // gives -1.
    const auto floorHalf = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    *x = clamp16(column == 4 ? b.x + floorHalf(b.w - 1) : column == 8 ? b.x + b.w - 1 : b.x);
    *y = clamp16(row == 1 ? b.y + floorHalf(b.h - 1) : row == 2 ? b.y + b.h - 1 : b.y);
}

int16_t rotateSelection(DrawingDoc *doc, int16_t angle, int16_t x, int16_t y) {
    if (!doc || !doc->objects || !confirmChartEdit(doc)) return 0;
    // box gathers the old mark and bounds now and the new ones later, so one invalidation covers
    // all of them. The old mark must be taken before the centre is overwritten.
    VyrRect box = markBox(doc, doc->rotationCentreX, doc->rotationCentreY);
    VyrRect shown{0, 0, 0, 0};
    selectionBounds(doc->objects, &shown, 1);
    vyrRectUnion(&box, &shown);
    doc->rotationCentreX = x;
    doc->rotationCentreY = y;
    const VyrRect mark = markBox(doc, x, y);
    vyrRectUnion(&box, &mark);
    {
        const VyrWaitPointer wait;
        ObjRotation r{};
        vyrRotInit(x, y, angle, &r);
        // A turned shape may become a path and move: it is fetched again by its index.
        for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            const GraphicClass *c = classOf(o);
            if (!o || objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->rotate) continue;
            // A failed turn ends the loop, but objects before it stay turned, so the bounds and
            // the repaint below are still needed.
            if (!c->rotate(doc, o, &r)) break;
            if (auto *turned = static_cast<GraphicObject *>(objListGet(doc->objects, i))) updateObjectBounds(doc, turned);
        }
    }
    doc->modified = 1;
    // Group bounds depend on the members just turned, and they must be current before the new
    // selection bounds are taken.
    refreshSelectedGroupBounds(doc->objects);
    VyrRect after{0, 0, 0, 0};
    selectionBounds(doc->objects, &after, 1);
    vyrRectUnion(&box, &after);
    invalidateObjectRect(doc, &box);
    return 1;
}

void rotateByStep(DrawingDoc *doc) {
    if (!doc || doc->selectionCount <= 0) return;
    int16_t x = 0, y = 0;
    // The pivot is worked out from the alignment each time, so a centre dragged elsewhere is not
    // used and is replaced by this one.
    rotationPivot(doc, &x, &y);
    rotateSelection(doc, doc->rotateStep, x, y);
}
