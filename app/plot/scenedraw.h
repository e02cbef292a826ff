#pragma once
// Scene primitives to drawing objects: each kind's draw operation sets the
// drawing's current attributes from the chart definition and creates objects
// through the target, the chart drawing's object creation interface.
#include <cstdint>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"

struct ChartPagePoint {
    int16_t x = 0, y = 0;
    bool operator==(const ChartPagePoint &o) const { return x == o.x && y == o.y; }
};

// The drawing's current attributes that the draw operations write.
struct ChartObjectAttrs {
    VyrRgb lineColour{};
    int16_t lineWidth = 6;  // page units
    int16_t lineType = 1;
    int16_t startKind = 2, endKind = 2;  // 1 arrowhead, 2 plain
    int16_t fillKind = 1;                // 0 none, 1 solid, 3 pattern
    int16_t fillPattern = 0;
    VyrRgb fillColour{};
    int16_t outlineMode = 1;
    int16_t mixMode = 1;
    VyrRgb textColour{};
    int16_t textFace = 0, textSize = 10, textAngle = 0;
    int16_t textStyle = 0, alignH = 0, alignV = 0;
    int16_t markerSymbol = 1, markerSize = 0;
};

// The object creation calls of the chart's drawing. Every object a call
// makes joins the temporary group currentGroup; createGroup makes the group
// object of an element.
class ChartDrawingTarget {
public:
    virtual ~ChartDrawingTarget() = default;
    ChartObjectAttrs attrs;
    int32_t currentGroup = 0;
    int16_t originX = 0, originY = 0;  // the graphics context's origin in scene units

    virtual void createLine(ChartPagePoint from, ChartPagePoint to) = 0;
    virtual void createRect(ChartPagePoint a, ChartPagePoint b) = 0;
    virtual void createPolyline(const ChartPagePoint *points, int32_t n) = 0;
    virtual void createCurve(const ChartPagePoint *points, const uint8_t *flags, int32_t n) = 0;
    virtual void createText(ChartPagePoint at, const std::string &text) = 0;
    virtual void createMarker(ChartPagePoint at) = 0;
    virtual void createArc(ChartPagePoint centre, int16_t rx, int16_t ry, int16_t start, int16_t end) = 0;
    virtual void createGroup(int32_t elementId, int32_t subId, int32_t key) = 0;
};

constexpr int32_t kChartChunkPoints = 1023;

ChartPagePoint deviceToPage(const ChartDrawingTarget &target, int16_t x, int16_t y);
int16_t kindUsesHatch(int16_t kind, int16_t subkind);
void applyLineAttributes(const ChartDef *chart, ChartDrawingTarget &target, int32_t id, int16_t width,
                         int16_t lineType, int16_t lineMode, int16_t colourMode);
void applyFillAttributes(const ChartDef *chart, ChartDrawingTarget &target, int32_t id, int16_t tint,
                         int16_t fillTable);

// The draw operation of the primitive's kind (nothing for kinds 0 and 7).
void drawPrimitive(ChartDef *chart, ChartDrawingTarget &target, const ScenePrimitive &p, int32_t centreX);
// Every pick entry with a positive key becomes a group object.
void createPickGroups(ChartDrawingTarget &target);
