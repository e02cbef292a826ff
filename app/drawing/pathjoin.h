#pragma once
// Joining two paths into one, combining the selection into one path of
// several sub-paths and splitting a path into its sub-paths. Other shapes
// become paths first; polylines and paths hold up to 16,383 points.
#include <cstdint>
#include <vector>

#include "layer/graphics/vyrvgc.h"

struct DrawingDoc;
struct GraphicObject;

void joinSelection(DrawingDoc *doc);
void combineSelection(DrawingDoc *doc);
void splitSelection(DrawingDoc *doc);

// The points of a freehand line, polyline or path, absolute, with one flag
// byte each (zeros but for a path); false for another shape or no memory.
struct PathPoints {
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
};
bool readPathPoints(const GraphicObject *object, PathPoints *out);
// The points in the other order, each curve's and sub-path's marks moved so
// that they mark the same segments.
void reversePathPoints(PathPoints *path);
// Which ends of two paths lie nearest: 0 start-start, 1 start-end, 2
// end-start, 3 end-end.
int16_t nearestEnds(const PathPoints &first, const PathPoints &second);
// The look of one object given to another: fill, line, ends, outline, mix.
void copyDrawingAttributes(const GraphicObject *from, GraphicObject *to);
