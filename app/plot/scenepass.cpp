/*
 * Takes the recorded scene from three-dimensional plot units to finished objects in the drawing.
 * renderScene lets fitScene measure and centre the scene, rotateScene turn it, and drawScene
 * project, shade, place and draw it and then add the pick groups. The stages share sceneView,
 * which setupSceneView must have filled beforehand, and they change the records of chartScene in
 * place, so one recorded scene serves one rendering. A coordinate out of range sets
 * chartCoordOverflow, and the stages test it to stop before anything is drawn from clamped
 * positions.
 */
#include "app/plot/scenepass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/plot/chartfpe.h"
#include "app/plot/chartids.h"
#include "app/plot/charttitles.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenedraw.h"
#include "app/plot/view3d.h"
#include "layer/core/vyrmem.h"

// setupSceneView resets this as a whole; fitScene then adds the extents and the centre,
// rotateScene the matrix and drawSceneObjects the oblique factors.
SceneView sceneView;

namespace {
// Slightly below the largest signed 32-bit value, 2147483647; rotatePoint reports sums beyond it
// as overflow.
constexpr int64_t kRotationLimit = 2147483636LL;

int16_t clampPlot(double v) {
    // The test is written so that a NaN fails it; as NaN < 0 is false too, it ends as +32700 with
    // the overflow flag set.
    if (!(v <= kPlotLimit && v >= -kPlotLimit)) {  // NaN included
        chartCoordOverflow = 1;
        return static_cast<int16_t>(v < 0 ? -kPlotLimit : kPlotLimit);
    }
    return static_cast<int16_t>(v);  // truncated towards zero
}

// The integer version takes 64 bits so that sums of coordinates arrive unwrapped: 32000 + 1000
// becomes 32700 with the flag set, not a negative number.
int16_t clampPlot(int64_t v) {
    if (v > kPlotLimit || v < -kPlotLimit) {
        chartCoordOverflow = 1;
        return static_cast<int16_t>(v < 0 ? -kPlotLimit : kPlotLimit);
    }
    return static_cast<int16_t>(v);
}

// A record drops out either by being hidden, as faces turned away are, or by being marked deleted
// once it has been drawn.
bool visible(const ScenePrimitive &p) { return p.kind != kPrimHidden && !p.deleted; }
bool isPoly(const ScenePrimitive &p) { return p.kind == kPrimCurve || p.kind == kPrimPoly; }

bool pieWhole(const ChartDef *c) { return c->kind == kKindPie && c->flagWord2 > 1; }
bool rotationWhole(const ChartDef *c) { return pieWhole(c) || isBoxPlotKind(c->kind, c->subkind); }
// Series parts, the chart and its titles are drawn without the scene's
// rotation and perspective; the surface parts are not.
bool isDrawnFlat(int32_t id) {
    // Expects an id without its sign, since a negative one fails the first comparison.
    return id >= kElementSeriesPartFirst && id <= kElementAxisTitleBase && !isSurfacePartElement(id);
}
// The first two series parts of a notched box plot stay out of the whole-scene rotation and take
// no element offset.
bool excludedPart(const ChartDef *c, int32_t a) {
    return isSpecial(c->kind, c->subkind, kSpecialNotchedBoxPlot) && (a == kElementSeriesPartFirst || a == kElementSeriesPartFirst + 1);
}

// The kind's extents slot.
void primitiveExtents(const ScenePrimitive &p, bool xOnly) {
    auto extend = [&](const ScenePoint &q) {
        // With xOnly, y and z of the point are ignored, so axis lines can widen the scene without
        // raising it.
        if (xOnly) {
            if (q.x > sceneView.extents[0]) sceneView.extents[0] = q.x;
            if (q.x < sceneView.extents[1]) sceneView.extents[1] = q.x;
        } else {
            extendExtents(q);
        }
    };
    switch (p.kind) {
        case kPrimLine:
        case kPrimQuad:
        case kPrimCurve:
        case kPrimPoly:
            for (const ScenePoint &q : p.points) extend(q);
            break;
        case kPrimMarker:
            if (!p.points.empty()) extend(p.points[0]);
            break;
        case kPrimArc:
            if (!p.points.empty()) {
                const ScenePoint &c = p.points[0];
                // Two opposite corners of the square around the circle are enough to extend both
                // ends of x and y.
                extend({clampPlot(int64_t{c.x} + p.attribute), clampPlot(int64_t{c.y} + p.attribute), c.z, 0});
                extend({clampPlot(int64_t{c.x} - p.attribute), clampPlot(int64_t{c.y} - p.attribute), c.z, 0});
            }
            break;
        default: break;
    }
}

void moveAll(ScenePrimitive &p, int32_t dx, int32_t dy, int32_t dz) {
    if (p.kind == kPrimArc) {
        if (!p.points.empty()) {
            // Only the first point of an arc is a place; from the second, drawArc reads nothing
            // but w, the end of the arc.
            ScenePoint &c = p.points[0];
            c.x = clampPlot(int64_t{c.x} + dx);
            c.y = clampPlot(int64_t{c.y} + dy);
            c.z = clampPlot(int64_t{c.z} + dz);
        }
        return;
    }
    for (ScenePoint &q : p.points) {
        q.x = clampPlot(int64_t{q.x} + dx);
        q.y = clampPlot(int64_t{q.y} + dy);
        q.z = clampPlot(int64_t{q.z} + dz);
    }
}

void projectPrimitive(ScenePrimitive &p) {
    switch (p.kind) {
        case kPrimLine:
            // A line linked to a hidden primitive, such as a face turned away, disappears with it.
            // Records are projected in list order, so the linked one must come earlier in the list
            // to have been culled by now. Links count from 1, and 0 means none.
            if (p.link > 0 && p.link <= chartScene.count() && chartScene.at(p.link).kind == kPrimHidden) {
                p.kind = kPrimHidden;
                return;
            }
            for (ScenePoint &q : p.points) projectPoint(&q);
            break;
        case kPrimQuad:
        case kPrimText:
            for (ScenePoint &q : p.points) projectPoint(&q);
            shadeFace(&p);
            break;
        case kPrimMarker: {
            if (p.points.size() < 3) return;
            ScenePoint &c = p.points[0];
            const double z = c.z;
            projectPoint(&c);
            // The larger of the x and z spans is taken, so a marker that rotation has turned
            // edge-on in x keeps its size.
            double s = std::max(std::abs(p.points[2].x - p.points[1].x), std::abs(p.points[2].z - p.points[1].z));
            if (sceneView.projection == 1 && sceneView.distance != 0.0)
                s = s * (z + sceneView.distance) / sceneView.distance;
            // The size is written back as a span in x around the projected centre, the only form
            // in which drawMarker reads it.
            p.points[1].x = clampPlot(c.x - s / 2);
            p.points[2].x = clampPlot(c.x + s / 2);
            break;
        }
        case kPrimArc:
            if (!p.points.empty()) projectPoint(&p.points[0]);
            break;
        case kPrimCurve:
        case kPrimPoly:
            for (ScenePoint &q : p.points) projectPoint(&q);
            // A polygon that skips shadeFace is not culled either, so it stays visible from
            // behind.
            if (p.attribute != -1 && p.value < kOutlineUnshaded) shadeFace(&p);
            break;
        default: break;
    }
}

ChartOffset offsetOf(const ChartDef *c, int32_t a, bool whole) {
    // Every index into elementOffsets is checked against this count, and an element without a
    // record gets a zero offset.
    const int32_t n = c->elementCount();
    if (isAxisElement(a)) return c->axis(a).anchors[0];
    if (isFrameElement(a)) return c->axis(axisOfFrame(a)).anchors[1];
    // An axis title's offset is kept in the record of the axis after it.
    if (isAxisTitleElement(a) && a != kElementAxisTitleLast) return c->axis(axisOfAxisTitle(a) + 1).anchors[2];
    if (isSurfacePartElement(a) && n > surfacePartIndexOf(a))
        return c->elementOffsets[static_cast<size_t>(surfacePartIndexOf(a))];
    if (isSeriesElement(a) && seriesIndexOf(a) < n) return c->elementOffsets[static_cast<size_t>(seriesIndexOf(a))];
    // Series parts follow an element's offset only if the caller asks for it, which
    // drawSceneObjects does for the kinds listed in wideWhole.
    if (whole && isSeriesPartElement(a) && !excludedPart(c, a) && seriesPartIndexOf(a) < n)
        return c->elementOffsets[static_cast<size_t>(seriesPartIndexOf(a))];
    return {};
}

// Decides which box the titles are placed around: the plot box for these kinds, the wider
// selection of extents for the others.
bool hasPlotBox(const ChartDef *c) {
    const int16_t s = c->subkind;
    switch (c->kind) {
        case kKindLine: return s != kLineStackedAreas && s != kLineRibbons && s != kLineThinRibbons;
        case kKindBar: return !(s >= kBarPrisms && s <= kBarDepthColumns) && s != kBarFloatingPrisms;
        case kKindPie: return s != kPieTiltedOffset && s != kPieColumnsOffset;
        case kKindSpecial:
        case kKindProfile:
        case kKindPolar: return true;
        case kKindIsoLines: return !isBoxedMatrixKind(c->kind, s);
        default: return false;
    }
}

void extendBox(int16_t box[4], int32_t x1, int32_t x2, int32_t y1, int32_t y2, bool countX) {
    // Without countX the record may raise or lower the box but not widen it.
    if (countX) {
        box[0] = static_cast<int16_t>(std::max<int32_t>(box[0], std::max(x1, x2)));
        box[1] = static_cast<int16_t>(std::min<int32_t>(box[1], std::min(x1, x2)));
    }
    box[2] = static_cast<int16_t>(std::max<int32_t>(box[2], std::max(y1, y2)));
    box[3] = static_cast<int16_t>(std::min<int32_t>(box[3], std::min(y1, y2)));
}

// Extends a box (x max, x min, y max, y min) by a primitive's points.
void boxOf(const ScenePrimitive &p, int16_t box[4], bool countX) {
    if (p.kind == kPrimArc) {
        if (p.points.empty()) return;
        const ScenePoint &c = p.points[0];
        extendBox(box, c.x - p.attribute, c.x + p.attribute, c.y - p.attribute, c.y + p.attribute, countX);
        return;
    }
    if (p.points.empty()) return;
    int32_t x0 = p.points[0].x, x1 = x0, y0 = p.points[0].y, y1 = y0;
    for (const ScenePoint &q : p.points) {
        x0 = std::min<int32_t>(x0, q.x);
        x1 = std::max<int32_t>(x1, q.x);
        y0 = std::min<int32_t>(y0, q.y);
        y1 = std::max<int32_t>(y1, q.y);
    }
    extendBox(box, x0, x1, y0, y1, countX);
}

// Drawn records give their memory back every tenth of the scene: those
// drawn since the last tenth, so the cost stays linear in the scene.
// Points held in the record itself have nothing to give back.
struct BatchFree {
    int32_t step, since = 0;
    // These point into chartScene.list, so no record may be moved or removed while a batch is in
    // use.
    std::vector<ScenePrimitive *> held;  // drawn records with heap memory
    // A scene of 2500 records is released in steps of 250; below 10 records the quotient is 0 and
    // every record is its own step.
    explicit BatchFree(int32_t count) : step(std::max<int32_t>(1, count / 10)) {}
    void drawn(ScenePrimitive &p) {
        p.deleted = true;
        if (p.points.onHeap() || p.text.onHeap()) {
            try {
                held.push_back(&p);
            } catch (const std::bad_alloc &) {
                // If the waiting list cannot grow, the record gives its memory back at once, so a
                // shortage costs only the batching.
                release(p);
            }
        }
        if (++since < step) return;
        since = 0;
        for (ScenePrimitive *q : held) release(*q);
        held.clear();
    }
    static void release(ScenePrimitive &q) {
        q.points = ScenePoints();
        q.text.clear();
    }
};

void drawOne(ChartDef *chart, ChartDrawingTarget &target, ScenePrimitive &p, BatchFree &batch) {
    target.currentGroup = -p.elementId;
    drawPrimitive(chart, target, p, sceneView.cx);
    batch.drawn(p);
}

struct PieItem {
    // The range starts inverted so that the first point sets both ends; an item without points
    // keeps zMin at 32700 and is never chosen.
    int16_t zMin = 32700, zMax = -32700;
    int32_t id = 0;
    int16_t state = 1;  // 1 waiting, 0 deferred, -1 drawn
    int32_t index = 0;
};

// More than five points tells the large faces of a pie from its four-cornered side pieces, whose
// closed outline has five.
bool filledPolyOver5(const ScenePrimitive &p) { return visible(p) && isPoly(p) && p.mode == 1 && p.pointCount() > 5; }

// Draws the pieces of a pie from back to front. Large faces with attribute -1 only supply the
// depth range and id of an item and are hidden at once. The loop then repeatedly chooses the item
// that starts deepest and draws everything carrying its id, and what belongs to no item follows at
// the end. Projection leaves z alone, so the depths are still those after rotation.
void drawPieSceneOrdered(ChartDef *chart, ChartDrawingTarget &target, BatchFree &batch) {
    // Starts at -1 because n becomes the highest index of a loop running down to 0: four matching
    // picks give n = 3 and at most four draws.
    int32_t n = -1;
    for (int32_t i = 1; i <= chartScene.pickCount; ++i) {
        const int32_t k = std::abs(chartScene.picks[static_cast<size_t>(i)].groupKey);
        if (k >= kElementSeriesFirst && k <= kElementFrameLast) ++n;
    }
    std::vector<PieItem> items;
    try {
        items.reserve(static_cast<size_t>(std::max<int32_t>(n, 0)) + 3);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return;
    }
    for (ScenePrimitive &p : chartScene.list) {
        if (!filledPolyOver5(p) || p.attribute != -1) continue;
        PieItem it;
        for (const ScenePoint &q : p.points) {
            it.zMin = std::min(it.zMin, q.z);
            it.zMax = std::max(it.zMax, q.z);
        }
        it.id = p.elementId;
        p.kind = kPrimHidden;
        try {
            items.push_back(it);
        } catch (const std::bad_alloc &) {
            chartOutOfMemory = 1;
            return;
        }
    }
    ScenePrimitive *negative = nullptr;
    size_t slot = 0;
    for (int32_t i = 1; i <= chartScene.count(); ++i) {
        ScenePrimitive &p = chartScene.at(i);
        if (!filledPolyOver5(p)) continue;
        if (slot < items.size()) items[slot].index = i;
        ++slot;
        if (p.elementId < 0) {
            // A face with a negative id is an item of its own, so the loop below gets one more
            // round.
            ++n;
            negative = &p;
        }
    }
    auto faceOf = [](int32_t id) -> ScenePrimitive * {
        for (ScenePrimitive &p : chartScene.list)
            if (filledPolyOver5(p) && p.elementId == id) return &p;
        return nullptr;
    };
    // The negative face takes the tint of its positive twin, and part quads below take that of
    // their owner, so that all pieces of one sector match.
    if (negative)
        if (ScenePrimitive *f = faceOf(-negative->elementId)) negative->attribute = f->attribute;
    for (ScenePrimitive &p : chartScene.list)
        if (visible(p) && p.kind == kPrimQuad && p.elementId >= kElementSeriesPartFirst)
            if (ScenePrimitive *f = faceOf(partOwnerOf(p.elementId))) p.attribute = f->attribute;

    bool anyDrawn = false;
    auto drawItem = [&](PieItem &c) {
        // Everything with the item's id goes out together, apart from texts. The id is then set to
        // 0 and the record marked deleted, which keeps it out of the final pass.
        for (ScenePrimitive &p : chartScene.list) {
            if (!visible(p) || p.elementId != c.id || p.kind == kPrimText) continue;
            if (p.elementId < 0) p.elementId = -p.elementId;
            target.currentGroup = -p.elementId;
            drawPrimitive(chart, target, p, sceneView.cx);
            p.elementId = 0;
            batch.drawn(p);
        }
        c.state = -1;
        anyDrawn = true;
        // After each draw the deferred items may compete again, since the item that held them back
        // may be gone.
        for (PieItem &o : items)
            if (o.state == 0) o.state = 1;
    };
    for (int32_t m = n; m >= 0 && !chartOutOfMemory;) {
        PieItem *c = nullptr;
        // Smaller z is farther from the viewer, so the lowest zMin goes first.
        for (PieItem &it : items)
            if (it.state == 1 && it.zMin < 32700 && (!c || it.zMin < c->zMin)) c = &it;
        if (!c) break;
        // Among items that start equally deep the one with the smallest zMax is drawn, without the
        // check for overlap below.
        bool tie = false;
        for (PieItem &it : items)
            if (&it != c && it.state == 1 && it.zMin == c->zMin) tie = true;
        if (tie) {
            PieItem *best = nullptr;
            for (PieItem &it : items)
                if (it.state == 1 && it.zMin == c->zMin && (!best || it.zMax < best->zMax)) best = &it;
            drawItem(*best);
            --m;
            continue;
        }
        bool clear = true;
        if (anyDrawn)
            for (PieItem &o : items) {
                if (&o == c || o.state == -1) continue;
                // An item is put off while another undrawn one ends farther back. For ranges 0 to
                // 900 and 100 to 500 the second goes first, and drawing it makes the first
                // eligible again. The very first item is drawn without this test.
                if (o.zMax < c->zMax || (o.zMax == c->zMax && o.zMin < c->zMin)) clear = false;
            }
        if (clear) {
            drawItem(*c);
            --m;
        } else {
            c->state = 0;
        }
    }
    if (chartOutOfMemory) return;
    for (ScenePrimitive &p : chartScene.list)
        if (visible(p) && p.elementId != 0) drawOne(chart, target, p, batch);
}
}  // namespace

void setupSceneView(const ChartDef *chart) {
    // Building a new view clears extents, centre and matrix of the previous drawing, so this has
    // to run before fitScene. Lengths go from centimetres to plot units: a viewpoint at 10 cm
    // becomes 6000.
    SceneView v;
    v.eyeX = chart->viewpoint[0] * 600;
    v.eyeY = chart->viewpoint[1] * 600;
    v.distance = chart->viewpoint[2] * 600;
    v.projection = chart->projectionMode;
    v.shading = 1;
    v.lighting = 1;
    v.lightX = chart->viewSettings[0] * 600;
    v.lightY = chart->viewSettings[1] * 600;
    v.lightZ = chart->viewSettings[2] * 600;
    v.intensity = chart->viewSettings[3];
    for (int i = 0; i < 3; ++i) v.angles[i] = vyrDegToRad(chart->viewAngles[i]);
    sceneView = v;
}

void extendExtents(const ScenePoint &q) {
    // The order is x max, x min, y max, y min, z max, z min: even slots hold the upper ends.
    int16_t *e = sceneView.extents;
    const int16_t c[3] = {q.x, q.y, q.z};
    // Both tests for every point: the first point sets both ends, so a scene
    // of one point has extents and never the empty ones.
    for (int i = 0; i < 3; ++i) {
        if (c[i] > e[2 * i]) e[2 * i] = c[i];
        if (c[i] < e[2 * i + 1]) e[2 * i + 1] = c[i];
    }
}

int32_t fitScene(ChartDef *chart) {
    const bool pie = chart->kind == kKindPie;
    for (const ScenePrimitive &p : chartScene.list) {
        if (!visible(p)) continue;
        const int32_t a = std::abs(p.elementId);
        if (pie) {
            // In a pie only the large series faces are measured; everything else, labels included,
            // leaves the centre where it is.
            if (p.kind == kPrimPoly && p.pointCount() > 5 && isSeriesElement(a)) primitiveExtents(p, false);
            continue;
        }
        // Lines of these axes count in x alone, so their position does not shift the vertical
        // centre.
        if (p.kind == kPrimLine && (a == kAxisX || a == kAxisX2 || a == kAxisZ)) {
            primitiveExtents(p, true);
            continue;
        }
        if (isSeriesElement(a) || isYAxisElement(a) || isSurfacePartElement(a)) primitiveExtents(p, false);
    }
    int16_t *e = sceneView.extents;
    // Empty extents (nothing counted) become a unit square at the origin.
    for (int i = 0; i < 3; ++i)
        if (e[2 * i] < e[2 * i + 1]) e[2 * i] = e[2 * i + 1] = 0;
    for (int i : {1, 0})
        if (int32_t{e[2 * i]} - e[2 * i + 1] <= 1) e[2 * i] = clampPlot(int64_t{e[2 * i + 1]} + 1);
    // The difference is taken in 32 bits, as 32700 - (-32700) = 65400 would not fit into 16.
    sceneView.cx = static_cast<int16_t>(e[1] + (int32_t{e[0]} - e[1]) / 2);
    sceneView.cy = static_cast<int16_t>(e[3] + (int32_t{e[2]} - e[3]) / 2);
    sceneView.cz = 0;
    // Keeps the viewing distance above the depth of the rearmost point: with z min = -6000 the
    // limit is 10 cm, so a viewpoint at 8 cm moves to 10.5. The chart itself is changed, and the
    // distance is derived from it again.
    if (!(chart->viewpoint[2] > -e[5] / 600.0)) chart->viewpoint[2] = -e[5] / 600.0 + 0.5;
    sceneView.distance = chart->viewpoint[2] * 600;
    const int16_t *s = chart->lastSceneExtents;
    // Equal saved ends mean there are no earlier x extents to compare with, so the eye stays as
    // given.
    if (s[0] != s[1]) {
        auto rescale = [](double eye, int16_t savedMax, int16_t savedMin, int16_t max, int16_t min) {
            if (savedMax == max && savedMin == min) return eye;
            // The eye is scaled with the scene: if the width grows from 1000 to 2000 the ratio is
            // 0.5 and an eye at 300 moves to 600. A ratio of zero or one that is not finite leaves
            // it alone.
            const double ratio = (double(savedMin) - savedMax) / (double(min) - max);
            if (!std::isfinite(ratio) || ratio == 0.0) return eye;
            return static_cast<double>(vyrRound(eye / ratio));
        };
        const double ex = rescale(sceneView.eyeX, s[0], s[1], e[0], e[1]);
        const double ey = rescale(sceneView.eyeY, s[2], s[3], e[2], e[3]);
        if (ex != sceneView.eyeX) chart->viewpoint[0] = (sceneView.eyeX = ex) / 600;
        if (ey != sceneView.eyeY) chart->viewpoint[1] = (sceneView.eyeY = ey) / 600;
    }
    // The eye may not lie below or left of the scene's lower ends, measured from the centre.
    if (sceneView.eyeY < e[3] - sceneView.cy) chart->viewpoint[1] = (sceneView.eyeY = e[3] - sceneView.cy) / 600.0;
    if (sceneView.eyeX < e[1] - sceneView.cx) chart->viewpoint[0] = (sceneView.eyeX = e[1] - sceneView.cx) / 600.0;
    // Saved for the next fit, and only now, since the comparison above needs the previous values.
    for (int i = 0; i < 6; ++i) chart->lastSceneExtents[i] = e[i];
    for (ScenePrimitive &p : chartScene.list)
        if (visible(p)) moveAll(p, -sceneView.cx, -sceneView.cy, 0);
    return chartScene.count();
}

void rotatePoint(ScenePoint *q) {
    // The matrix holds fixed-point numbers in which 16384 stands for 1, hence the shift by 14: a
    // factor of 8192 turns 100 into 819200 >> 14 = 50. All three coordinates are copied first
    // because each result needs the old ones.
    const int16_t *m = sceneView.m;
    const int64_t x = q->x, y = q->y, z = q->z;
    const int64_t sx = m[0] * x + m[3] * y + m[6] * z;
    const int64_t sy = m[1] * x + m[4] * y + m[7] * z;
    const int64_t sz = m[2] * x + m[5] * y + m[8] * z;
    if (std::llabs(sx) > kRotationLimit || std::llabs(sy) > kRotationLimit || std::llabs(sz) > kRotationLimit)
        chartCoordOverflow = 1;
    q->x = clampPlot(sx >> 14);
    q->y = clampPlot(sy >> 14);
    q->z = clampPlot(sz >> 14);
}

void rotateScene(const ChartDef *chart, int32_t first, int32_t last) {
    const double *a = sceneView.angles;
    // Without rotation the points are left exactly as they are and the matrix is not computed.
    if (a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0) return;
    rotationMatrixOf(a, sceneView.m);
    const bool whole = rotationWhole(chart);
    // The range is counted from 1 with both ends included, and it is cut to the records present.
    first = std::max<int32_t>(first, 1);
    last = std::min<int32_t>(last, chartScene.count());
    for (int32_t i = first; i <= last && !chartCoordOverflow; ++i) {
        ScenePrimitive &p = chartScene.at(i);
        if (!visible(p)) continue;
        const int32_t id = std::abs(p.elementId);
        // If the whole scene turns, only the excluded parts stay put; otherwise everything drawn
        // flat does.
        if (whole ? excludedPart(chart, id) : isDrawnFlat(id)) continue;
        if (p.kind == kPrimArc) {
            if (!p.points.empty()) rotatePoint(&p.points[0]);
            continue;
        }
        for (ScenePoint &q : p.points) rotatePoint(&q);
    }
}

void translateScene(double dx, double dy, double dz, int32_t first, int32_t last) {
    const int16_t saved = chartCoordOverflow;
    // The flag is cleared to see whether these three conversions overflow, then restored. A shift
    // that is too large is dropped without a report: 60 cm would be 36000 units, so nothing moves.
    chartCoordOverflow = 0;
    const int16_t x = toPlotUnits(dx), y = toPlotUnits(dy), z = toPlotUnits(dz);
    const bool over = chartCoordOverflow != 0;
    chartCoordOverflow = saved;
    if (over) return;
    last = std::min<int32_t>(last, chartScene.count());
    for (int32_t i = std::max<int32_t>(first, 1); i <= last; ++i)
        if (visible(chartScene.at(i))) moveAll(chartScene.at(i), x, y, z);
}

void projectPoint(ScenePoint *q) {
    const double x = q->x, y = q->y, z = q->z;
    switch (sceneView.projection) {
        // The parallel projections shift a point in proportion to its depth; mode 2 uses half the
        // shift of mode 3.
        case 2:
            q->x = clampPlot(x - z * sceneView.f2x);
            q->y = clampPlot(y - z * sceneView.f2y);
            break;
        case 3:
            q->x = clampPlot(x - z * sceneView.f3x);
            q->y = clampPlot(y - z * sceneView.f3y);
            break;
        case 1: {
            // The ray from the eye through the point is cut with the plane z = 0: at a distance of
            // 6000, with the eye at x = 0, a point at x = 300 and z = 3000 lands at 600. Points
            // level with the eye or behind it get a tiny divisor, which avoids a division by zero
            // and normally ends in overflow.
            double d = sceneView.distance - z;
            if (d <= 0.0) d = 0.0001;
            q->x = clampPlot((sceneView.distance * x - z * sceneView.eyeX) / d);
            q->y = clampPlot((sceneView.distance * y - z * sceneView.eyeY) / d);
            break;
        }
        default: break;
    }
}

void shadeFace(ScenePrimitive *p) { shadeFaceIn(sceneView, p); }

// Works on a face after its projection: hides it if it is turned away, then lowers its attribute,
// the tint, by the light it receives. A face of fewer than three points has no plane and is left
// alone.
void shadeFaceIn(const SceneView &view, ScenePrimitive *p) {
    const int32_t id = std::abs(p->elementId);
    const bool text = p->kind == kPrimText;
    if (!view.shading) {
        if (!(text || isPoly(*p) || id == kElementSurfacePart2)) p->attribute = 255;
        return;
    }
    if (!view.lighting) return;
    const auto &q = p->points;
    const size_t n = q.size();
    if (n < 3) return;
    // 64-bit sums: products of plot coordinates overflow 32 bits.
    int64_t a = 0, nx = 0, ny = 0, sx = 0, sy = 0, sz = 0;
    for (size_t i = 0; i < n; ++i) {
        const ScenePoint &pi = q[i], &pj = q[(i + 1) % n];
        // The three sums form the face's normal, and a is twice its projected area, positive when
        // the corners run counter-clockwise: a square of side 10 gives 200, and -200 in the other
        // direction.
        a += int64_t{pi.x - pj.x} * (int64_t{pj.y} + pi.y);
        nx += int64_t{pi.y - pj.y} * (int64_t{pj.z} + pi.z);
        ny += int64_t{pi.z - pj.z} * (int64_t{pj.x} + pi.x);
        sx += pi.x;
        sy += pi.y;
        sz += pi.z;
    }
    // Faces seen from behind or edge-on vanish, texts included, except for ids from
    // kElementSurfacePart up and quads with flag bit 0 set.
    if (a <= 0 && id < kElementSurfacePart && !(p->kind == kPrimQuad && (p->flags & 1))) {
        p->kind = kPrimHidden;
        return;
    }
    // These have taken part in the culling above but carry no tint to be lowered.
    if (text || (isPoly(*p) && (p->mode == 0 || p->attribute == -1))) return;
    if (id == kElementSurfacePart2) return;
    if (view.intensity == 0.0) {
        p->attribute = 255;
        return;
    }
    double N[3] = {double(nx), double(ny), double(a)};
    // The light's direction is taken from a quarter of the coordinate sums, which is the centre of
    // a face with four corners.
    double L[3] = {view.lightX - double(sx >> 2), view.lightY - double(sy >> 2),
                   view.lightZ - double(sz >> 2)};
    for (double *v : {N, L}) {
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A vector of zero length is not divided; its product with the other is 0 and the tint
        // stays unchanged.
        if (len > 0.0)
            for (int i = 0; i < 3; ++i) v[i] /= len;
    }
    const double d = N[0] * L[0] + N[1] * L[1] + N[2] * L[2];
    // The factor falls with the cosine d: an intensity of 40 and d = 0.5 give 0.8, turning a tint
    // of 200 into 160. A face turned from the light keeps its tint.
    const double factor = d <= 0.0 ? 1.0 : 1.0 - view.intensity * d / 100.0;
    const int32_t t = vyrRound(chartFinite(p->attribute * factor));
    p->attribute = static_cast<int16_t>(std::clamp<int32_t>(t, 0, 255));
}

void drawScene(ChartDef *chart, ChartDrawingTarget &target, SceneDrawn drawn) {
    drawSceneObjects(chart, target, drawn);
    // The groups collect objects that must exist already, so they come last and are left out after
    // an overflow.
    if (!chartCoordOverflow) createPickGroups(target);
}

void drawSceneObjects(ChartDef *chart, ChartDrawingTarget &target, SceneDrawn drawn) {
    SceneView &v = sceneView;
    // Sideways shift per unit of depth for the parallel projections; a distance of zero gives none
    // instead of a division by zero.
    v.f3x = v.distance != 0.0 ? v.eyeX / v.distance : 0.0;
    v.f3y = v.distance != 0.0 ? v.eyeY / v.distance : 0.0;
    v.f2x = v.f3x / 2;
    v.f2y = v.f3y / 2;
    const bool whole = pieWhole(chart);
    for (ScenePrimitive &p : chartScene.list) {
        if (!visible(p)) continue;
        const int32_t a = std::abs(p.elementId);
        if (whole || !isDrawnFlat(a)) projectPrimitive(p);
        // Leaving here means that not a single object has been created yet.
        if (chartCoordOverflow) return;
    }
    if (!whole) {
        const SceneView saved = v;
        // projectPoint reads the shared view, so the flat parts borrow it with a fixed shift of
        // 0.2 per unit of depth: z = 100 moves a point by 20. The former settings are put back
        // before the overflow test can return.
        v.projection = 2;
        v.f2x = v.f2y = 0.2;
        for (ScenePrimitive &p : chartScene.list) {
            const int32_t id = p.elementId;
            if (visible(p) && isDrawnFlat(id)) projectPrimitive(p);
        }
        v.projection = saved.projection;
        v.f2x = saved.f2x;
        v.f2y = saved.f2y;
        if (chartCoordOverflow) return;
    }

    // One walk moves each record and counts it into both boxes: the titles'
    // extents and the plot box of the kinds that have one.
    int16_t extents[4] = {-32700, 32700, -32700, 32700};
    int16_t plot[4] = {-32767, 32767, -32767, 32767};
    const bool plotBox = hasPlotBox(chart);
    const bool wideWhole = whole || (isBubble(chart->kind, chart->subkind) && chart->elementOption == 0) ||
                           isBoxPlotKind(chart->kind, chart->subkind);
    const bool radar = isRadar(chart->kind, chart->subkind);
    for (ScenePrimitive &p : chartScene.list) {
        if (!visible(p)) continue;
        const int32_t a = std::abs(p.elementId);
        const ChartOffset o = offsetOf(chart, a, wideWhole);
        // Brings the record back from the origin to its place and adds its element's own offset;
        // the boxes below must measure it after this move.
        moveAll(p, o.x + v.cx, o.y + v.cy, 0);
        bool counted = a < kElementSeriesPartFirst || isSurfacePartElement(a) ||
                       (chart->kindOption && a >= axisTitleElementOf(kElementYAxisFirst));
        if (chart->kind == kKindProfile && isSeriesPartElement(a)) counted = true;
        if (chart->kind == kKindProfile && chart->kindOption && a == kAxisX) counted = false;
        if (counted) {
            // Texts do not widen the box, and parts of a Y axis do so only for radar charts or
            // with kindOption set.
            const bool countX = p.kind != kPrimText && (!isYAxisElement(a) || chart->kindOption || radar);
            boxOf(p, extents, countX);
        }
        if (!plotBox) continue;
        bool inPlot = a < kElementSeriesPartFirst || isSurfacePartElement(a) ||
                      (a >= kElementAxisTitleFirst && a <= axisTitleElementOf(kElementXAxisLast)) ||
                      chart->kind == kKindProfile;
        if (whole) inPlot = true;
        if (radar) inPlot = a < kElementSeriesPartFirst;
        if (!inPlot) continue;
        bool countX = true;
        if (p.kind == kPrimText && (radar || (chart->kind == kKindPolar && a < kElementSeriesLast))) countX = false;
        boxOf(p, plot, countX);
    }
    int16_t box[4];
    std::copy(plotBox ? plot : extents, (plotBox ? plot : extents) + 4, box);
    // The titles need the finished box and are created before the scene's objects. The records are
    // still complete here, as none has been drawn or released.
    drawChartTitles(chart, target, box);

    BatchFree batch(chartScene.count());
    if (isPieColumnsKind(chart->kind, chart->subkind)) {
        drawPieSceneOrdered(chart, target, batch);
    } else if (drawn == SceneDrawn::Consumed) {
        // Also when a draw is given up: the list holds blocks already gone.
        struct Drained {
            ~Drained() { chartScene.list.clear(); }
        } drained;
        SceneList &list = chartScene.list;
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            sceneCheckAbort();
            const ScenePrimitive &p = list[i];
            if (visible(p)) {
                target.currentGroup = -p.elementId;
                drawPrimitive(chart, target, p, sceneView.cx);
            }
            // Once i + 1 records fill a whole number of blocks, those blocks are finished with and
            // go back at once, so memory shrinks while the drawing grows. The size was read before
            // the loop, and no released record is touched again.
            if ((i + 1) % SceneList::kBlockRecords == 0) list.releaseBefore(i + 1);
        }
    } else {
        for (ScenePrimitive &p : chartScene.list) {
            sceneCheckAbort();
            if (visible(p)) drawOne(chart, target, p, batch);
        }
    }
}

// The whole run of one drawing; setupSceneView must come first. Each stage starts only if the one
// before left no overflow, and a floating-point fault in any of them is reported through the same
// flag.
void renderScene(ChartDef *chart, ChartDrawingTarget &target, SceneDrawn drawn) {
    try {
        ChartFpeScope scope;
        fitScene(chart);
        if (chartCoordOverflow) return;
        rotateScene(chart, 1, chartScene.count());
        if (chartCoordOverflow) return;
        drawScene(chart, target, drawn);
    } catch (const ChartFpeFault &) {
        // A value that is not finite cannot be placed on the page.
        chartCoordOverflow = 1;
    }
}
