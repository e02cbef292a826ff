#pragma once
// What a device cannot draw itself is drawn here with its simplest slots:
// wide, dashed and arrow-ended lines (device coordinates), hatch and gradient
// fills (world coordinates), even-odd span filling of flattened areas and
// flattened open contours.
#include <cstdint>

#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrvgc.h"

constexpr int kVyrDashRunsMax = 16;

// A polyline (device points) whose width, dashes or arrow ends the device
// cannot draw.
void vyrLineEmulate(VyrVgc *vgc, int16_t n, const VyrPoint *points);
// Runs of equal bits of the pattern, bit 15 first: +unit per set bit (drawn),
// -unit per clear bit (gap). Returns the number of runs.
int16_t vyrDashRuns(uint16_t pattern, int16_t runs[kVyrDashRunsMax], int16_t unit);
// Draws the arrow heads at the ends whose line end is 1 and writes the
// polyline they shorten to out (room for n points). Returns its point count;
// below 2 there is no line left.
int16_t vyrArrowEnds(VyrVgc *vgc, const VyrPoint *points, int16_t n, VyrPoint *out);
// A filled head with its tip at (tx, ty); length -1 keeps the base given.
void vyrArrowHead(VyrVgc *vgc, int16_t length, int16_t bx, int16_t by, int16_t tx, int16_t ty);
// One straight piece of a wide line, with a round join at its end when join.
void vyrWideSegment(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, int16_t join);
// A filled round dot of the given diameter.
void vyrDisc(VyrVgc *vgc, int16_t cx, int16_t cy, int16_t diameter);

// Hatch fills: {angle in degrees, spacing and line width in world units}.
struct VyrHatchLineSet {
    int16_t angle, spacing, width;
};
struct VyrHatchEntry {
    int16_t cross;  // 1: the second set is drawn too
    VyrHatchLineSet sets[2];
};
constexpr int kVyrHatchCount = 12;
extern const VyrHatchEntry vyrHatchTable[kVyrHatchCount];

// Interior 3 or 4 of an area (world points) on a device that lacks it.
void vyrVgcPatternFill(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points);
void vyrHatchFill(VyrVgc *vgc, const VyrHatchEntry *hatch, int16_t x, int16_t y, int16_t w, int16_t h);
void vyrHatchLines(VyrVgc *vgc, const VyrHatchLineSet *set, VyrRgb4 colour, int16_t x, int16_t y, int16_t w,
                   int16_t h);
void vyrGradientFill(VyrVgc *vgc, int16_t x, int16_t y, int16_t w, int16_t h);

// Even-odd filling of closed flattened contours by one-line boxes.
void vyrFillSpans(VyrVgc *vgc, VyrPathNode *nodes, int32_t count);
// Open flattened contours as polylines of at most 100 points.
void vyrDrawNodeChains(VyrVgc *vgc, VyrPathNode *nodes, int32_t count);
void vyrNodePolyline(VyrVgc *vgc, const VyrPathNode *nodes, int32_t n);
