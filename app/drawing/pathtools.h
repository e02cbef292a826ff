#pragma once
// The tools that make point objects: the freehand stroke, the polygon tool
// (click by click) and the curve tool that smooths its vertices into a
// Bezier path; the smoothing, also of existing polylines; the freehand thinning.
#include <cstdint>
#include <vector>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;

// The smallest box holding the points (width and height count both ends).
VyrRect pointsBox(const VyrPoint *points, int32_t n);

void startFreehandTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
void startPolygonTool(DrawingDoc *doc, int16_t curve, int16_t x, int16_t y, int16_t tolerance);

// Keeps the first and the last point and those whose summed squared steps
// since the last kept one exceed a threshold that grows until at most limit
// coordinates remain.
void thinPoints(const std::vector<VyrPoint> &in, std::vector<VyrPoint> *out, int32_t limit);
// n nodes give 3n - 2 points with their flags; closed when the first equals the last.
void smoothPoints(const VyrPoint *points, int32_t n, bool closed, VyrPoint *out, uint8_t *flags);
// 1, or 0 after an alert (too many points, or memory) or a failed creation.
int16_t createSmoothedCurve(DrawingDoc *doc, const VyrPoint *points, int32_t n);
// A polyline becomes a Bezier path through its nodes; 0 (unchanged, after an alert) when it cannot.
int16_t smoothPolyline(DrawingDoc *doc, GraphicObject **object);
// The Smooth command: every selected polyline; stops and says so when memory runs out.
void smoothSelection(DrawingDoc *doc);

void initPathToolSlots(GraphicClass *classes);
