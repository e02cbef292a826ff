#pragma once
// The drawing state of the scene and the writers that record primitives into
// it. Basic writers take plot units (1/600 cm); writers ending in D take
// centimetres and clamp through toPlotUnits. Nothing is recorded while the
// scene's recording switch is 0; a failed allocation sets chartOutOfMemory.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"

struct SceneDrawState {
    int16_t lineMode = 0;
    int16_t penWidth = 0;
    int16_t lineStyle = 1;
    int16_t fillTint = 255;
    int16_t colourMode = 1;
    int16_t fillMode = 0;
    int16_t markerSymbol = 1;
    int32_t linkId = 0;
    int16_t polygonMode = 0;
    int16_t filled = 0;
    int32_t pickId = 0;
    int16_t textFace = 0, textSize = 10, textAngle = 0;
};
extern SceneDrawState sceneState;

constexpr int kPolyBufferSize = 100;

int16_t sceneSetLineMode(int16_t value);
int16_t sceneSetPen(int16_t width, int16_t style);
int16_t sceneSetFillPattern(int16_t value);
int16_t sceneSetLineType(int16_t value);
int16_t sceneSetFillMode(int16_t value);
int16_t sceneSetMarkerType(int16_t value);
int32_t sceneSetLinkId(int32_t value);
int16_t sceneSetPolygonMode(int16_t value);
int16_t sceneSetFilled(int16_t value);
int32_t sceneSetPickId(int32_t a, int32_t b);
void sceneSetTextFont(ChartDef *chart, int16_t face, int16_t size, int16_t angle);

void sceneAddLine(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2);
// The new record's 1-based index, or -1.
int32_t sceneAddQuad(int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2,
                     int16_t z2, int16_t x3, int16_t y3, int16_t z3);
void sceneAddMarker(int16_t x, int16_t y, int16_t z, double size);
void sceneAddText(ChartDef *chart, int16_t x, int16_t y, int16_t z, const char *text);
void sceneAddArc(int16_t x, int16_t y, int16_t z, int16_t radius, int32_t start, int32_t end);
// Mode 0 begins an element, 1 adds a point, 2 ends it.
int32_t scenePolyPoint(int16_t x, int16_t y, int16_t z, int16_t w, int16_t mode, int16_t curve);
int32_t scenePolygonPoint(int16_t x, int16_t y, int16_t z, int16_t w, int16_t mode);
int32_t scenePolylinePoint(int16_t x, int16_t y, int16_t z, int16_t mode);
int32_t sceneAddBox(int16_t x, int16_t y, int16_t z, int16_t dx, int16_t dy, int16_t dz);
// The quad clipped to y >= limit: a quad of 4 kept points, a closed filled
// polygon of 3 or 5, nothing for fewer. The written record's index, or -1.
int32_t sceneAddClippedQuad(const int16_t corners[12], int16_t limit, int16_t blackOutline);
void sceneAddClippedLine(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2, int16_t limit);
int16_t clipEdge(int16_t x1, int16_t y1, int16_t z1, int16_t x2, int16_t y2, int16_t z2, int16_t limit, int16_t *x,
                 int16_t *y, int16_t *z);
// outer and inner: polygonSides + 1 pairs (dx, dz) each.
void sceneAddRingBandBottom(const ChartDef *chart, const int16_t (*outer)[2], const int16_t (*inner)[2], int16_t ox,
                            int16_t oz, int16_t y, int16_t outlines);
void sceneAddRingBandTop(const ChartDef *chart, const int16_t (*outer)[2], const int16_t (*inner)[2], int16_t ox,
                         int16_t oz, int16_t y, int16_t outlines);

// The body of one three-dimensional column standing on (x, y, z) in
// centimetres and rising by height: a prism, pyramid or tube of the chart's
// polygonSides, with grid lines across its walls when columnOption is set.
void drawRadarWeb(ChartDef *chart, int16_t axisChoice, const int16_t (*outer)[2], const int16_t (*inner)[2], double x,
                  double y, double z, double width, double height, double depth);

void sceneAddLineD(double x1, double y1, double z1, double x2, double y2, double z2);
int32_t scenePolylinePointD(double x, double y, double z, int16_t mode);
void sceneAddMarkerD(double x, double y, double z, double size);
void sceneAddTextD(ChartDef *chart, double x, double y, double z, const char *text);
void sceneAddCircleD(double x, double y, double z, double radius);
void sceneAddArcD(double x, double y, double z, double radius, int32_t start, int32_t end);
int32_t sceneAddBoxD(double x, double y, double z, double dx, double dy, double dz);
int32_t sceneAddRectD(double x, double y, double z, double w, double h);
void sceneAddClippedLineD(double x1, double y1, double z1, double x2, double y2, double z2, int16_t limit);
void sceneAddCappedLineD(double x, double y, double z, double cap, double length);
