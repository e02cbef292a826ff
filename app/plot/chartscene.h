#pragma once
// The chart scene: the primitives a renderer records while the chart thread
// draws one chart, and the pick table of chart elements that become group
// objects. Both are the chart thread's alone; at most one runs at a time.
// Counts, element ids and pick ids are 32-bit in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"

enum : uint8_t {
    kPrimHidden = 0,
    kPrimLine = 1,
    kPrimQuad = 2,
    kPrimText = 3,
    kPrimMarker = 4,
    kPrimArc = 5,
    kPrimCurve = 6,
    kPrimPoly = 8,
};

struct ScenePoint {
    int16_t x, y, z, w;
};

struct ScenePrimitive {
    int16_t attribute = 0;  // meaning by kind
    int16_t mode = 0;
    uint8_t kind = 0;    // 0 hidden
    uint8_t style = 0;   // style byte
    uint8_t flags = 0;   // flag pair
    int16_t value = 0;   // pen width, outline code or font face
    int32_t elementId = 0;
    int32_t link = 0;  // 1-based index of an owner primitive, 0 none
    bool deleted = false;
    std::vector<ScenePoint> points;
    std::string text;

    int32_t pointCount() const { return static_cast<int32_t>(points.size()); }
};

// Outline codes of curve and polygon primitives: the pen width up to the
// cap, a code for an unfilled or an empty fill, plus kOutlineUnshaded for
// polygons that are never shaded.
constexpr int16_t kOutlinePenCap = 10000;
constexpr int16_t kOutlineNoFill = 10000;
constexpr int16_t kOutlineUnfilled = 10001;
constexpr int16_t kOutlineUnshaded = 20000;

struct PickEntry {
    int32_t parentId = 0;
    int32_t groupKey = 0;
    int32_t elementId = 0;
    int32_t subId = 0;
};

struct ChartScene {
    std::vector<ScenePrimitive> list;  // record i (1-based) is list[i - 1]
    bool listExists = false;
    std::vector<PickEntry> picks;  // entry 0 unused; size is the capacity
    int32_t pickCount = 0;
    int16_t recording = 0;

    int32_t count() const { return static_cast<int32_t>(list.size()); }
    ScenePrimitive &at(int32_t index) { return list[static_cast<size_t>(index) - 1]; }
    int32_t pickCapacity() const { return static_cast<int32_t>(picks.size()); }
};

// A chart given up while it is drawn (the program ends): the scene's writers
// and its pass throw ChartAborted once asked to, and the chart thread's top
// catches it. The request is made on the GUI thread and read on the chart
// thread.
struct ChartAborted {};
void sceneRequestAbort(bool on);
bool sceneAbortRequested();
void sceneCheckAbort();
extern ChartScene chartScene;


// The series number (1 to 32) whose colours an element id of a series or
// series part uses.
int32_t seriesOfElement(int32_t id);
// a + b * 10000; 0 for anything beyond the 16 bits a drawing file stores.
int32_t elementIdOf(int32_t a, int32_t b);
// The element of data series (or data row) k from 1 on, or with part set its
// series part. Beyond 9978 series the ids fold back into 22..9999 keeping
// their colour, so that series never take the ids of frame parts, titles or
// axis titles. Renderers name series through this, never as 21 + k.
int32_t seriesElementId(int32_t k, int16_t part);

int16_t sceneReset();
void sceneFree();
int16_t enableSceneRecording();
void addPickEntry(int32_t a, int32_t b, int32_t subId, int32_t parentId);
int16_t growPickTable(int32_t n);
int16_t sizeElementTables(ChartDef *chart);
