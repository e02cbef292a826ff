#pragma once
// Gridding of scattered X, Y, Z points: every node of a rectangular grid in
// X and Z gets the inverse-distance weighted mean of the Y values of nearby
// points, found in the quarters (or eighths) around the node. The work runs
// on the chart thread; its parameter dialog and progress box run on the GUI
// thread, reached through events 279 to 281 of the chart window.
// Point and node counts are 32-bit.
#include <atomic>
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"
#include "layer/core/vyrform.h"

struct VyrWindow;

enum : int32_t { evGridParams = 279, evGridProgress = 280, evGridProgressEnd = 281 };

// Points lie on 0 .. kGridScaled in both directions once scaled.
constexpr int32_t kGridScaled = 16000;
constexpr int32_t kGridMaxNodes = 32000;
constexpr int16_t kGridMaxNeighbours = 255;
// Beyond this the weights make the nearest point the only one that counts.
constexpr double kGridMaxExponent = 100.0;
constexpr double kGridMinExponent = 0.1;

enum : int16_t { kGridQuarters = 1, kGridEighths = 2 };

// What the dialog edits, and the data limits it starts from.
struct GridParams {
    double xFrom = 0.0, xTo = 0.0, zFrom = 0.0, zTo = 0.0;
    double xStep = 0.0, zStep = 0.0;
    double exponent = 2.0;
    int16_t neighbours = 1;
    int16_t mode = kGridQuarters;
    double xMinimum = 0.0, xMaximum = 0.0, zMinimum = 0.0, zMaximum = 0.0;
    int32_t nx = 0, nz = 0;  // set when the dialog is confirmed
};

// One entry of the near list: points at the same distance share it.
struct NearPoint {
    double valueSum = 0.0;
    int64_t distance = -1;  // squared, scaled units; -1 empty
    int32_t count = 0;
};

// The progress box and what the two threads share of it.
struct GridProgress {
    VyrForm form{};  // first: the form callback finds the record from its form
    int16_t open = 0;
    std::atomic<double> percent{0.0};
    std::atomic<int16_t> cancel{0};
};

// The working record of one gridding.
struct GridSearch {
    GridParams params;
    // Scaled geometry.
    int32_t xGrowth = 0, zGrowth = 0;
    int32_t xLow = 0, xHigh = 0, zLow = 0, zHigh = 0;
    int32_t nodeX = 0, nodeZ = 0;
    double xScale = 0.0, zScale = 0.0;
    int32_t pointCount = 0;
    std::vector<int32_t> xs, zs;      // 1 .. pointCount, sorted by xs
    std::vector<double> values;       // the Y value of each point, same order
    int32_t valueColumn = 0;
    int16_t stillWanted = 0;
    std::vector<NearPoint> nearList;
    int32_t used = 0;                 // entries of the near list in use
    int32_t segmentStart = 0, segmentLength = 0, farthest = -1;
    int64_t farthestDistance = -1;
    GridProgress *progress = nullptr;
    VyrWindow *window = nullptr;      // where the events go; null sends none
};

// Chart thread: builds the chart's gridded matrix from its X, Y and Z
// columns after asking for the grid. 1 when built; 0 when refused,
// cancelled or out of memory, the chart's grid then as it was; *cancelled
// tells a cancel by the user (the dialog or the progress box).
int16_t gridXyzData(ChartDef *chart, int16_t *cancelled = nullptr);

// The steps of gridXyzData, for the chart thread and for tests.
// Columns, missing rows, data limits and the proposed grid; 0 when refused
// (after its alert).
int16_t prepareGridSearch(ChartDef *chart, GridSearch *s);
// Validates and completes the parameters as the dialog's OK does: the
// limits, the node counts, exponent and neighbours. 0 with the alert's id
// in *alert when they cannot be used.
int16_t checkGridParams(GridParams *p, uint32_t *alert);
// Sorts the chart's data by X, scales the points and computes every node
// into out (replaced only on success). 0 when cancelled or out of memory.
int16_t computeGrid(ChartDef *chart, GridSearch *s, ChartGrid *out);

// One node's value from the near list as it stands; +infinity when empty.
double weightNearPoints(const GridSearch &s);
void addNearPoint(GridSearch *s, double value, int32_t x, int32_t z);
// Regular spacing of a column (rows 1 .. n): 1 with the step and the node count.
int16_t detectRegularSpacing(const ChartData &data, int32_t n, int32_t column, double minimum, double maximum,
                             double *step, int32_t *count);

// GUI thread: the chart window's handler of events 279 to 281; p1 is the
// GridSearch of the gridding.
int16_t griddingWindowMessage(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
int16_t runGridDialog(GridSearch *s);
// The dialog's OK: the fields checked and taken, -1 to stay after an alert.
int16_t gridParamsCheck(VyrForm *form, int16_t object);
void setGridXRangeFields(VyrForm *form, double from, double to);
void setGridZRangeFields(VyrForm *form, double from, double to);
int16_t showGridProgress(GridProgress *progress);
void closeGridProgress(GridProgress *progress);
