#pragma once
// Shapes as paths of cubic Bezier segments (rounded rectangles, elliptical
// arcs) and their flattening into polylines at a quality the device chooses.
// Path flags are kVyrPathBezier and kVyrPathMove (vyrvgc.h).
#include <cstdint>

#include "layer/core/vyrrect.h"

struct VyrVgc;

// Nodes of the layer's flattening budget; the depth rule keeps curves within it.
constexpr int32_t vyrFlattenLimit = 1200;

// One node of a flattened path. The flags keep the path flags of the point
// that produced it; next links the node that follows in the buffer.
struct VyrPathNode {
    int16_t x, y;
    int16_t flags;
    VyrPathNode *next;
};

// A point in 16.16 fixed point.
struct VyrFixedPoint {
    int32_t x, y;
};

// Points one subdivided curve yields at most (depth 7 and above).
constexpr int kVyrBezierMaxPoints = 97;
// Points vyrArcPoints writes at most.
constexpr int kVyrArcMaxPoints = 18;
// Points of vyrRoundBoxPoints.
constexpr int kVyrRoundBoxPoints = 17;

// The closed rounded rectangle: 17 points and flags, *count = 17.
void vyrRoundBoxPoints(const VyrBox *box, int16_t radius, VyrPoint *points, uint8_t *flags, int16_t *count);
// An elliptical arc from start to end (tenths of a degree) as Bezier segments;
// with closed, the sector outline through the centre. points and flags must
// hold kVyrArcMaxPoints. Returns the number of points.
int16_t vyrArcPoints(VyrPoint *points, uint8_t *flags, int16_t cx, int16_t cy, int16_t rx, int16_t ry,
                     int16_t start, int16_t end, int16_t closed);

// Subdivision depth for a path of n points so that it stays near maxPoints.
int16_t vyrCurveDepth(int32_t maxPoints, int16_t quality, int16_t n, const uint8_t *flags);
// One de Casteljau halving: out = P0, Q1, Q2, S, R1, R2, P3.
void vyrBezierHalve(const VyrFixedPoint in[4], VyrFixedPoint out[7]);
// Flattens one curve into nodes[0 ..]; nodes[0] is the node the caller
// prepared (its flags are kept). nodes must hold kVyrBezierMaxPoints; scratch,
// when not null, must hold as many fixed points. Returns the nodes written.
int16_t vyrBezierSubdivide(VyrPathNode *nodes, const VyrPoint p[4], VyrFixedPoint *scratch, int16_t depth);

// Flattens a path in device coordinates and draws it: closed paths filled by
// spans, open paths as polylines. Nothing for n < 2.
void vyrFlattenPath(VyrVgc *vgc, int16_t n, const VyrPoint *points, const uint8_t *flags, int16_t closed,
                    int16_t quality);
// The same flattening into caller arrays. *count holds their capacity on entry
// and the number written on return (left alone for n < 2); output flags keep
// only the move bit. A path that does not fit is flattened more coarsely, and
// cut short only when even straight pieces do not fit.
void vyrCurvePoints(int16_t n, const VyrPoint *points, const uint8_t *flags, int16_t *count, VyrPoint *outPoints,
                    uint8_t *outFlags, int16_t quality, int16_t closed);
