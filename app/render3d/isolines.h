#pragma once
// Iso-line (contour) charts: the records the tracer, the annotation, the
// rendering and the chart driver share, and the driver itself. Grid values
// and coordinates are integer grid units (0 to 32000 across each axis);
// after scaling, line points are plot units relative to the axis origins.
// Point, line and grid counts are 32-bit; arrays grow geometrically.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"

constexpr int32_t kIsoGridUnits = 32000;
constexpr int32_t kIsoMaxLevels = 31;
// The element of the data points a map was gridded from (its legend entry
// is 10000 above).
constexpr int32_t kIsoDataPointsId = 53;

// One node of the tracer's grid. A void node (no value: a NaN cell) is
// never crossed by a line; in the area variant it lies outside every band.
struct GridNode {
    int16_t value = 0;
    uint8_t rowVisited = 0;     // the row edge from this node to its right neighbour
    uint8_t columnVisited = 0;  // the column edge from this node to the node below
    uint8_t isVoid = 0;
};

// Rows 0 to lastRow, columns 0 to lastColumn. Node (0, c) holds the X of
// column c, node (r, 0) the Y of row r; the field starts at (1, 1).
struct IsoGrid {
    int32_t rows = 0, columns = 0;  // counts of rows and columns, row and column 0 included
    std::vector<GridNode> nodes;

    GridNode &at(int32_t r, int32_t c) {
        return nodes[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
    }
    const GridNode &at(int32_t r, int32_t c) const {
        return nodes[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)];
    }
    // false when memory is short (the grid is then empty).
    bool allocate(int32_t rowCount, int32_t columnCount);
};

// Point kinds: 1 a traced point, 3 the first point after a label gap, 10 a
// point of a fill copy whose kind carries no meaning.
enum : uint8_t { kIsoPointTraced = 1, kIsoPointAfterGap = 3, kIsoPointFill = 10 };

struct LinePoint {
    int16_t x = 0, y = 0;
    uint8_t kind = kIsoPointTraced;
};

// A label's rotated box: corners 0 to 3 in drawing order, then the box's
// minimum and maximum. The text stands at corner 2, along corner 2 to 1.
struct LabelCorner {
    int16_t x = 0, y = 0, spare = 0;
};
struct LabelBox {
    LabelCorner corner[6];
};

struct TickPoint {
    int16_t x = 0, y = 0, spare = 0;
};

struct TracedLine {
    int32_t pointCount = 0;
    int16_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    int16_t width = 0, height = 0;  // both -1 when the line was discarded
    int16_t highInside = 1;         // the high side lies left of the direction of travel
    int16_t output = 0;             // rendering has drawn it
    int16_t open = 0;               // it ends at a void node instead of where it began
    std::vector<LinePoint> points;
    // Labels: on a source line its label boxes; on a gapped copy labelCount
    // is the index of the last source point copied so far.
    int32_t labelCount = 0;
    std::vector<LabelBox> labels;
    std::unique_ptr<TracedLine> gapped;  // the line with gaps under its labels
    int32_t tickCount = 0;               // points: pairs of start and end
    std::vector<TickPoint> ticks;

    TracedLine() = default;
    TracedLine(TracedLine &&) noexcept = default;
    TracedLine &operator=(TracedLine &&) noexcept = default;
    TracedLine(const TracedLine &) = delete;
    TracedLine &operator=(const TracedLine &) = delete;
    bool discarded() const { return width < 0; }
};

struct IsoLevel {
    double value = 0.0;  // data units
    int16_t level = 0;   // grid units
    std::vector<TracedLine> lines;
    int16_t labels = 0, ticks = 0;
    int16_t tickLength = 0, tickSpacing = 0, labelSpacing = 0;  // plot units

    IsoLevel() = default;
    IsoLevel(IsoLevel &&) noexcept = default;
    IsoLevel &operator=(IsoLevel &&) noexcept = default;
    IsoLevel(const IsoLevel &) = delete;
    IsoLevel &operator=(const IsoLevel &) = delete;
    int32_t lineCount() const { return static_cast<int32_t>(lines.size()); }
};

struct IsoLevelTable {
    int32_t count = 0;
    std::vector<IsoLevel> levels;
};

struct IsoTracer {
    IsoGrid *grid = nullptr;
    int32_t levelCount = 0, levelIndex = 0;
    int16_t level = 0;  // the level being traced, grid units
    int32_t lastColumn = 0, firstColumn = 1, firstRow = 1, lastRow = 0;
    double xScale = 0.0, xFactor = 0.0;  // grid units per data unit; plot units per grid unit
    int16_t xOrigin = 0;                 // plot units
    double yScale = 0.0, yFactor = 0.0;
    int16_t yOrigin = 0;
    double zScale = 0.0, zFactor = 0.0;
    int16_t zOrigin = 0;
    int16_t firstX = 0, firstY = 0;
    int32_t cutCount = 0;
    int16_t curX = 0, curY = 0, prevX = 0, prevY = 0;
    int16_t repeatAtFrame = 0;
    int16_t direction = -1;  // -1 before a line starts, then 0 right, 1 down, 2 left, 3 up
    int16_t threeD = 0, fillOutline = 0, orientation = 0, areaMode = 0, labels = 0, smoothing = 0;
    int16_t labelSpacing = 0, ticks = 0, tickLength = 0, tickSpacing = 0;  // plot units
    int16_t labelWidth = 0, labelHeight = 0;                                // plot units
    std::string labelText;
    // The frame of the map for the annotation, plot units relative to the
    // origins: the X of the first and last column, the Y of the first and last row.
    int16_t frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
};

// Traces the level whose grid value stands in tracer->level and appends
// its lines to the level's record. 0 when memory ran out (chartOutOfMemory).
int16_t traceIsoLevel(IsoTracer *tracer, IsoLevelTable *table, int32_t levelIndex);

// Places the labels and builds the gapped copy (mode 0), or the tick marks
// (mode 1). 0 when memory ran out.
int16_t annotateLine(IsoTracer *tracer, IsoLevelTable *table, int32_t levelIndex, TracedLine *line, int16_t mode);

// Turns the traced lines into scene elements: outlines or nested filled
// bands, labels and tick marks. 0 when memory ran out.
int16_t renderIsoLevels(ChartDef *chart, IsoLevelTable *table, IsoTracer *tracer);

// The legend: a swatch and the value of every level that has lines.
void drawIsoLegend(ChartDef *chart, IsoLevelTable *table, IsoTracer *tracer);

// Where a chart keeps its iso-line settings (the iso-line settings
// form edits them): labels, data points, plot frame, fixed step and tick
// marks; the label font, spacing, step and tick sizes stand beside them.
inline int16_t &isoLabels(ChartDef *c) { return c->surfaceSettings.word1; }
inline int16_t &isoDataPoints(ChartDef *c) { return c->surfaceSettings.words[0]; }
inline int16_t &isoAxesShown(ChartDef *c) { return c->surfaceSettings.words[1]; }
inline int16_t &isoFixedStep(ChartDef *c) { return c->surfaceSettings.words[2]; }
inline int16_t &isoTicks(ChartDef *c) { return c->surfaceSettings.word3; }
// Bands that are not filled plainly get their outlines drawn as well.
inline int16_t isoFillOutline(const ChartDef *c) { return c->filled ? 0 : 1; }

// Allocates count empty levels; 0 with chartOutOfMemory set.
int16_t newIsoLevelTable(IsoLevelTable *table, int32_t count);
void freeIsoLevelTable(IsoLevelTable *table);

// Row pointers over a gridded matrix, row 0 the roles, for drawIsoLineChart
// and drawSurfaceMesh.
std::vector<const double *> isoMatrixRows(const ChartGrid &grid);

// Draws chart kind 9 from a matrix: row 0 the column roles, rows 1 to n the
// values of the value columns (role 1) and the X of each row (the X column,
// which is column m for a prepared matrix), row n + 1 the Y of each value
// column. xReset and valueReset ask for the X and the value axis to be
// rescaled. 1 when drawn, 0 when stopped (after its alert).
int16_t drawIsoLineChart(ChartDef *chart, const double *const *rows, int32_t n, int32_t m, const char *xTitle,
                         const char *valueTitle, const char *yTitle, int16_t xReset, int16_t valueReset);

// The levels of a map from lo to hi (at most kIsoMaxLevels, ascending) into
// levels; their count. Fixed steps count from lo; automatic steps are round
// numbers and stored in the value axis (its tick step and decimals). A zero
// range gives the one level lo; a step that cannot advance falls back to
// the automatic one; an automatic step of 0 is chosen anew.
int32_t chooseIsoLevels(ChartDef *chart, double lo, double hi, int16_t fixedStep, double step, double *levels);
