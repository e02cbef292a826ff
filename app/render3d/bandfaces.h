#pragma once
// The faces of ribbons and area slabs: quads clipped to y >= clip (plot
// units) from corners in centimetres, each converted on its own. They
// answer the record index of their (last) quad, 0 when none was written;
// an end face of no height is none.
#include <cstdint>

#include "app/chart/chartdef.h"

struct BandPoint {
    double x = 0.0, y = 0.0;
};

int32_t addAreaEndFaceLeft(int16_t clip, double x, double y, double z, double depth, double height);
int32_t addAreaEndFaceRight(int16_t clip, double x, double y, double z, double depth, double height);
// One band between two rows: roof (withRoof), front face and, with the
// chart's edge lines, their outlines. The roof's index, 0 without one.
int32_t addAreaSegment(const ChartDef *chart, double x0, double top0, double base0, double z, double x1, double top1,
                       double base1, double depth, bool withRoof, int16_t clip);
int32_t addRibbonDepthStrip(int16_t clip, double x0, double y0, double z, double x1, double y1, double depth);
int32_t addThickRibbonSegment(int16_t clip, BandPoint lowerLeft, BandPoint upperLeft, BandPoint lowerRight,
                              BandPoint upperRight, double depth, double z, int16_t highlight);
int32_t addRibbonCurtainSegment(int16_t clip, double x0, double top0, double base0, double z, double x1, double top1,
                                double base1, double depth);
// The edge-lines switch of ribbons and areas.
inline bool bandEdgeLines(const ChartDef *chart) { return chart->filled != 0; }
