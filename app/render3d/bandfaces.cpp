/*
 * Builds the faces of 3D bands and ribbons as clipped quads, with edge lines where the chart asks
 * for them. Centimetres are converted to 16-bit plot units first and the corners are put together
 * from the converted values, so faces that share a corner meet exactly. Callers get the element id
 * of one face back, or 0 when there is none.
 */
#include "app/render3d/bandfaces.h"

#include <algorithm>

#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"

namespace {

struct P3 {
    int16_t x, y, z;
};

// A negative result becomes 0, the value that also clears the link id, so callers can pass the id
// on without testing it.
int32_t quad(int16_t clip, P3 a, P3 b, P3 c, P3 d, int16_t highlight = 0) {
    const int16_t corners[12] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z};
    return std::max<int32_t>(0, sceneAddClippedQuad(corners, clip, highlight));
}

int16_t u(double cm) { return toPlotUnits(cm); }

// A sum of converted values, clamped as a conversion is.
int16_t add(int16_t a, int16_t b) {
    // Two int16_t values can add up to more than 32767, so the sum is formed in 32 bits before it
    // is limited.
    const int32_t s = int32_t{a} + b;
    if (s > kPlotLimit || s < -kPlotLimit) {
        chartCoordOverflow = 1;
        return static_cast<int16_t>(std::clamp<int32_t>(s, -kPlotLimit, kPlotLimit));
    }
    return static_cast<int16_t>(s);
}

void edge(int16_t clip, P3 a, P3 b) { sceneAddClippedLine(a.x, a.y, a.z, b.x, b.y, b.z, clip); }

}  // namespace

// A height that converts to 0 gives no face, even if it was not exactly 0 in centimetres.
int32_t addAreaEndFaceLeft(int16_t clip, double x, double y, double z, double depth, double height) {
    const int16_t X = u(x), Y = u(y), Z = u(z), D = u(depth), H = u(height);
    if (H == 0) return 0;
    const int16_t top = add(Y, H), back = add(Z, D);
    return quad(clip, {X, Y, Z}, {X, top, Z}, {X, top, back}, {X, Y, back});
}

int32_t addAreaEndFaceRight(int16_t clip, double x, double y, double z, double depth, double height) {
    const int16_t X = u(x), Y = u(y), Z = u(z), D = u(depth), H = u(height);
    if (H == 0) return 0;
    const int16_t top = add(Y, H), back = add(Z, D);
    // The corners run in the opposite sense to those of the left face, so the two ends face away
    // from each other.
    return quad(clip, {X, Y, back}, {X, top, back}, {X, top, Z}, {X, Y, Z});
}

// Draws the roof if wanted, then the front, and returns the roof's id, which is 0 without a roof.
// The caller links further edge lines to it.
int32_t addAreaSegment(const ChartDef *chart, double x0, double top0, double base0, double z, double x1, double top1,
                       double base1, double depth, bool withRoof, int16_t clip) {
    const int16_t X0 = u(x0), T0 = u(top0), X1 = u(x1), T1 = u(top1), Z = u(z);
    int16_t B0 = u(base0), B1 = u(base1);
    // A segment without height at both ends draws nothing, not even its edge lines; height at one
    // end is enough for a wedge.
    if (T0 == B0 && T1 == B1) return 0;
    // Tops may have been cut at the axis end below their base; lowering the base keeps the front
    // from turning over.
    B0 = std::min(B0, T0);
    B1 = std::min(B1, T1);
    const int16_t back = add(Z, u(depth));
    const bool edges = bandEdgeLines(chart);
    int32_t roof = 0;
    if (withRoof) {
        roof = quad(clip, {X1, T1, Z}, {X1, T1, back}, {X0, T0, back}, {X0, T0, Z});
        if (edges) {
            // Only the rear roof line is tied to the roof; the front lines below are drawn with
            // the link cleared.
            sceneSetLinkId(roof);
            edge(clip, {X1, T1, back}, {X0, T0, back});
            sceneSetLinkId(0);
        }
    }
    quad(clip, {X1, B1, Z}, {X1, T1, Z}, {X0, T0, Z}, {X0, B0, Z});
    if (edges) {
        edge(clip, {X1, T1, Z}, {X0, T0, Z});
        edge(clip, {X1, B1, Z}, {X0, B0, Z});
    }
    return roof;
}

// Sweeps the line from (x0, y0) to (x1, y1) through the depth, giving one face without thickness.
int32_t addRibbonDepthStrip(int16_t clip, double x0, double y0, double z, double x1, double y1, double depth) {
    const int16_t X0 = u(x0), Y0 = u(y0), X1 = u(x1), Y1 = u(y1), Z = u(z);
    const int16_t back = add(Z, u(depth));
    return quad(clip, {X0, Y0, Z}, {X0, Y0, back}, {X1, Y1, back}, {X1, Y1, Z});
}

// Draws underside, top and front, but neither the back nor the ends. Only the front's id is
// returned.
int32_t addThickRibbonSegment(int16_t clip, BandPoint ll, BandPoint ul, BandPoint lr, BandPoint ur, double depth,
                              double z, int16_t highlight) {
    const int16_t Z = u(z), back = add(Z, u(depth));
    const P3 llf{u(ll.x), u(ll.y), Z}, ulf{u(ul.x), u(ul.y), Z}, lrf{u(lr.x), u(lr.y), Z}, urf{u(ur.x), u(ur.y), Z};
    const P3 llb{llf.x, llf.y, back}, ulb{ulf.x, ulf.y, back}, lrb{lrf.x, lrf.y, back}, urb{urf.x, urf.y, back};
    quad(clip, lrb, lrf, llf, llb, highlight);
    quad(clip, urf, urb, ulb, ulf, highlight);
    return quad(clip, lrf, urf, ulf, llf, highlight);
}

// Has the roof and front of addAreaSegment, but adds no edge lines, leaves a base above its top as
// it is and returns the id of the front instead of the roof.
int32_t addRibbonCurtainSegment(int16_t clip, double x0, double top0, double base0, double z, double x1, double top1,
                                double base1, double depth) {
    const int16_t X0 = u(x0), T0 = u(top0), B0 = u(base0), X1 = u(x1), T1 = u(top1), B1 = u(base1), Z = u(z);
    if (T0 == B0 && T1 == B1) return 0;
    const int16_t back = add(Z, u(depth));
    quad(clip, {X1, T1, Z}, {X1, T1, back}, {X0, T0, back}, {X0, T0, Z});
    return quad(clip, {X1, B1, Z}, {X1, T1, Z}, {X0, T0, Z}, {X0, B0, Z});
}
