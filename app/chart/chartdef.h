#pragma once
// The chart definition: everything needed to draw a chart again, owned by its
// chart drawing. Counts of lines, columns and elements are 32-bit in memory;
// the chart-definition record of a drawing file keeps its own widths.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "resources/zelk_ids.h"

struct VyrWindow;

constexpr double kChartMissing = std::numeric_limits<double>::infinity();
constexpr int kChartAxisCount = 21;
constexpr int kChartSeriesCount = 32;
constexpr int kChartTitleSize = 129;  // bytes of a title, terminator included
constexpr int kChartFitFormulaSize = 162;

// Column roles of the data matrix (row 0). 7 to 12 are 1 to 6 of the right axis set.
enum : int16_t {
    kRoleNone = 0,
    kRoleY = 1,
    kRoleX = 2,
    kRoleZ = 3,
    kRoleDev = 4,
    kRoleDevPlus = 5,
    kRoleDevMinus = 6,
    kRoleY2 = 7,
    kRoleX2 = 8,
    kRoleZ2 = 9,
    kRoleDev2 = 10,
    kRoleDevPlus2 = 11,
    kRoleDevMinus2 = 12,
};

// ChartAxis::logKind: the base of a logarithmic axis.
enum : int16_t { kLogNatural = 0, kLogBase2 = 1, kLogBase10 = 2 };

// Axis ids (1-based; entry id - 1 of ChartDef::axes).
enum : int16_t { kAxisX = 1, kAxisX2 = 2, kAxisY = 4, kAxisY2 = 5, kAxisZ = 20, kAxisZ2 = 21 };

// A displacement in plot units (1/600 cm, y upwards) of a chart part the
// user has moved.
using ChartOffset = VyrPoint;

// A chart element's stored place, in centimetres, chart y upwards.
struct ChartPlace {
    double x = 0.0, y = 0.0;
    int16_t moved = 0;
};
using ChartPlacedEntry = ChartPlace;

struct ChartTextStyle {
    int16_t font = 0;
    int16_t size = 0;
    VyrRgb colour{};
};

struct ChartPen {
    uint8_t width = 1, style = 3;
};

struct ChartAxisLine {
    int16_t width = 0;
    int16_t type = 0;
    VyrRgb colour{};
};

struct ChartAxis {
    double placement[3] = {};
    double length = 0.0;
    double minimum = 0.0, maximum = 0.0;
    double scaleExtra[3] = {};
    double tickStep = 0.0;
    double tickLength = 0.0;
    int16_t scaleMode = 0;
    double originValue = 0.0;
    int16_t subdivisions = 0;
    int16_t scaleCount = 0;
    ChartAxisLine lineStyleA;
    ChartAxisLine lineStyleB;
    int16_t gridLines = 0;
    int16_t logarithmic = 0;
    int16_t decimalPoint = 0;
    int16_t ticksPositive = 0;
    int16_t labelSide = 0;
    int16_t farSideCopy = 0;
    int16_t scaled = 0;
    ChartOffset anchors[3] = {};
    int16_t wallBox = 0;
    int16_t labelFont = 0, labelFontSize = 0;
    VyrRgb labelColour{};
    int16_t labelOption = 0;
    int16_t titleFont = 0, titleFontSize = 0;
    VyrRgb titleColour{};
    int16_t titleOption = 0;
    double labelDistance = 0.0;
    int16_t logKind = 0;
    std::vector<double> tickPositions;  // its size is the tick count; not stored in files
    double valueA = 0.0, valueB = 0.0;
    int16_t wordA = 0;
    double refLine1 = 0.0, refLine2 = 0.0;
    ChartPen refLinePen;
    std::optional<std::string> titleText;
    double valueLine = 0.0;
    ChartPen valueLinePen;
    int16_t exponentLabels = 0;
    double wallThickness = 0.0;
    int16_t polarWords[4] = {};

    int32_t tickCount() const { return static_cast<int32_t>(tickPositions.size()); }
};

// The numeric data block. Row 0 holds each matrix column's role, rows 1 to
// rowCount the values (+infinity where a cell is missing or no number);
// column 0 holds no data.
struct ChartData {
    std::vector<double *> rows;            // rowCount + 1 pointers into `values`
    int32_t rowCount = 0;                  // lines
    int32_t columnCount = 0;               // columns
    int32_t nameWidth = 0;                 // longest line or column title + 1
    std::vector<std::string> columnNames;  // entry 0 unused
    std::vector<std::string> rowLabels;    // entry 0 unused
    std::vector<double> values;            // (n + 1) x (m + 1), row after row
    // The worksheet's column and line numbers of the block's columns and
    // rows (entry 0 unused; 0 or empty when the data came from a file).
    std::vector<int32_t> sheetColumns, sheetLines;
    // Values a logarithmic axis could not show in the drawing under way: how
    // many, and the first one's column and row in the block. Reported once
    // for the data (hiddenLogReported), not on every drawing.
    mutable int32_t hiddenLogCount = 0, hiddenLogColumn = 0, hiddenLogRow = 0;
    bool hiddenLogReported = false;

    ChartData() = default;
    ChartData(ChartData &&) = default;
    ChartData &operator=(ChartData &&) = default;
    // A copy's rows point into its own values.
    ChartData(const ChartData &o)
        : rowCount(o.rowCount), columnCount(o.columnCount), nameWidth(o.nameWidth), columnNames(o.columnNames),
          rowLabels(o.rowLabels), values(o.values), sheetColumns(o.sheetColumns), sheetLines(o.sheetLines),
          hiddenLogCount(o.hiddenLogCount), hiddenLogColumn(o.hiddenLogColumn), hiddenLogRow(o.hiddenLogRow),
          hiddenLogReported(o.hiddenLogReported) {
        rows.resize(o.rows.size());
        // The allocated width: a block may use fewer columns than it holds.
        const size_t width = rows.empty() ? 0 : values.size() / rows.size();
        for (size_t r = 0; r < rows.size(); ++r) rows[r] = values.data() + r * width;
    }
    ChartData &operator=(const ChartData &o) {
        if (this != &o) *this = ChartData(o);
        return *this;
    }

    // Sizes the block for n rows and m columns, every value missing and
    // every role 0; false when memory is short (the block is then empty).
    bool allocate(int32_t n, int32_t m) {
        clear();
        if (n < 0 || m < 0) return false;
        const size_t width = static_cast<size_t>(m) + 1, height = static_cast<size_t>(n) + 1;
        try {
            values.assign(width * height, kChartMissing);
            rows.resize(height);
            columnNames.assign(width, std::string());
            rowLabels.assign(height, std::string());
        } catch (...) {
            clear();
            return false;
        }
        for (size_t r = 0; r < height; ++r) rows[r] = values.data() + r * width;
        for (size_t c = 0; c < width; ++c) rows[0][c] = 0.0;
        rowCount = n;
        columnCount = m;
        return true;
    }
    void clear() {
        rows = {};
        values = {};
        columnNames = {};
        rowLabels = {};
        sheetColumns = {};
        sheetLines = {};
        rowCount = columnCount = nameWidth = 0;
        hiddenLogCount = hiddenLogColumn = hiddenLogRow = 0;
        hiddenLogReported = false;
    }
    // A column or row as the worksheet numbers it; the block's own number
    // when the worksheet is not known.
    int32_t sheetColumn(int32_t column) const {
        const auto k = static_cast<size_t>(column);
        return k < sheetColumns.size() && sheetColumns[k] > 0 ? sheetColumns[k] : column;
    }
    int32_t sheetLine(int32_t row) const {
        const auto k = static_cast<size_t>(row);
        return k < sheetLines.size() && sheetLines[k] > 0 ? sheetLines[k] : row;
    }
    // Notes a value a logarithmic axis cannot show.
    void noteHiddenLogValue(int32_t column, int32_t row) const {
        if (hiddenLogCount++ == 0) {
            hiddenLogColumn = column;
            hiddenLogRow = row;
        }
    }
    bool empty() const { return rows.empty(); }
    double at(int32_t row, int32_t column) const { return rows[static_cast<size_t>(row)][column]; }
    int16_t role(int32_t column) const { return static_cast<int16_t>(rows[0][column]); }
};

// Cell texts of a table chart: cells (lines + 1) x (columns + 1), row 0 and
// column 0 unused.
struct ChartStrings {
    std::vector<std::string> cells;
    std::vector<std::string> lineLabels;
    std::vector<std::string> columnNames;
    int32_t lines = 0, columns = 0, nameWidth = 0;

    std::string &cell(int32_t line, int32_t column) {
        return cells[static_cast<size_t>(line) * (static_cast<size_t>(columns) + 1) + static_cast<size_t>(column)];
    }
    void clear() { *this = ChartStrings(); }
};

// The gridded Z matrix of surface and iso-line charts, (rows + 1) x (columns + 1).
struct ChartGrid {
    std::vector<double> values;
    int32_t rows = 0, columns = 0;
    std::optional<std::string> x, y, extra;  // titles of X, Y and Z

    bool present() const { return !values.empty(); }
    double &at(int32_t row, int32_t column) {
        return values[static_cast<size_t>(row) * (static_cast<size_t>(columns) + 1) + static_cast<size_t>(column)];
    }
    void clear() { *this = ChartGrid(); }
};

// The settings the nonlinear fit engine reads and stores.
struct FitSettings {
    int32_t iterationLimit = 100;
    int16_t parameterCount = 0;
    double start[8] = {};  // 1..7 for the parameters a to g
    double step[8] = {};
    double tolerance[8] = {};
    double reflection = 1.0, contraction = 0.5, expansion = 2.0;
};

// The nonlinear fit of a chart: its settings and one result per data
// column, each empty or 10 doubles (1..7 the parameters, 9 the residual
// sum of squares).
struct FitRecord {
    FitSettings settings;
    std::vector<std::vector<double>> results;
};

struct ChartTableSettings {
    double tableScale = 0.0;
    double values[3] = {};
    int16_t tableFontSize = 0;
    int16_t tableWordA = 0;
    int16_t tableFrame = 0;
    int16_t tableOption = 0;
    int16_t tableSplitA = 0;
    int16_t tableSplitB = 0;
    int16_t tableOption2 = 0;
    int16_t tableWordB = 0;
};

struct ChartSurfaceSettings {
    int16_t word1 = 0;
    int16_t font = 0;
    int16_t word2 = 0;
    double value1 = 0.0;
    int16_t words[3] = {};
    double value2 = 0.0;
    int16_t word3 = 0;
    double value3 = 0.0;
    double value4 = 0.0;
};

struct ChartDef {
    VyrWindow *ownerWindow = nullptr;  // the chart drawing window; a statistics table's new window
    int16_t optionBitsA = 0;
    int16_t optionBitsB = 0;
    int16_t curveOption = 0;
    int16_t pointsOnly = 0;
    int16_t xyVariant = 0;
    int16_t showSymbols = 0;
    int16_t displaySwitches[6] = {};
    int16_t histogramData = 0;
    int16_t valueLabelStyle = 0;
    int16_t labelFormat = 0;
    int16_t projectionMode = 0;
    int16_t kindOption = 0;
    int16_t flagWord2 = 0;
    int16_t curveCount = 0;
    int16_t curveOrder = 0;
    int16_t valueDecimals = 0;
    int16_t viewAngles[3] = {};
    VyrRgb wallColour1{}, wallColour2{};
    VyrRgb seriesLineColour[kChartSeriesCount + 1] = {};
    int16_t seriesLineStyle[4][kChartSeriesCount + 1] = {};
    int16_t seriesFont[kChartSeriesCount + 1] = {};
    int16_t seriesFontSize[kChartSeriesCount + 1] = {};
    VyrRgb seriesFillColour[kChartSeriesCount + 1] = {};
    int16_t seriesFillStyle[kChartSeriesCount + 1] = {};
    int16_t xyCount = 0;
    int16_t lastSceneExtents[6] = {};  // x max, x min, y max, y min, z max, z min
    int16_t kind = 0, subkind = 0;
    int16_t lastKind = 0, lastSubkind = 0;
    double symbolSize = 0.0;
    double ribbonValue1 = 0.0, ribbonValue2 = 0.0;
    double lengthOption = 0.0;
    double barProportion1 = 0.0, barProportion2 = 0.0;
    double barValue = 0.0;
    double viewpoint[3] = {};     // eye x, eye y, distance (cm)
    double viewSettings[4] = {};  // light x, y, z (cm), intensity (percent)
    ChartAxis axes[kChartAxisCount];
    ChartTableSettings tableSettings;
    ChartStrings stringMatrix;
    ChartData data;
    ChartGrid grid;
    std::vector<ChartPlacedEntry> elementEntries;  // its size is elementCount
    ChartPlacedEntry titlePositions[3];
    ChartTextStyle legendTextStyle;
    std::vector<ChartOffset> elementOffsets;  // elementCount pairs
    double widthOption = 0.0, proportionOption = 0.0;
    int16_t angleUnit = 0;
    ChartSurfaceSettings surfaceSettings;
    int16_t roseSettings[2] = {};
    int16_t elementOption = 0;
    int16_t spareWord = 0;
    int16_t surfaceOption = 0;
    int16_t rescaleRequest = 0;
    ChartTextStyle titleStyle[3];
    int16_t chartFont = 0, chartFontSize = 0;
    std::array<std::optional<std::string>, 3> titles;
    uint8_t titleAlignAbove = 0, titleAlignBelow = 0;
    double fitFrom = 0.0, fitTo = 0.0;
    int16_t percentValues = 0;
    int16_t valueLabelMode = 0;
    int16_t nonlinearFit = 0;
    char fitFormula[kChartFitFormulaSize] = {};
    std::unique_ptr<FitRecord> fitSettings;
    int16_t pointChartMode = 0;
    int16_t columnOption = 0, columnShape = 0, polygonSides = 0;
    int16_t startAngle = 0, direction = 0;
    int16_t filled = 0;
    int16_t dataReplaced = 0;

    int32_t elementCount() const { return static_cast<int32_t>(elementOffsets.size()); }
    ChartAxis &axis(int id) { return axes[id - 1]; }
    const ChartAxis &axis(int id) const { return axes[id - 1]; }
};

// The application's chart settings that new definitions start from; the
// shell hands its preferences in at start-up (delivery values until then).
struct ChartDefaults {
    double axisPlacement[2] = {4.5, 5.5};
    double xAxisLength = 9.0;
    double yAxisLength = 6.0;
    int16_t chartFont = 0;
    int16_t chartFontSize = 10;
    uint8_t titleAlignAbove = 1, titleAlignBelow = 1;
    VyrRgb frameColour1{155, 155, 155};
    VyrRgb frameColour2{127, 127, 127};
    VyrRgb defaultColour{0, 0, 0};
    struct Series {
        VyrRgb lineColour{};
        int16_t lineStyle[4] = {5, 20, 1, 18};
        VyrRgb fillColour{};
        int16_t fillStyle = -1;
    } series[kChartSeriesCount];
    std::array<std::string, 3> titles;  // default titles when the worksheet has none
};
void setChartDefaults(const ChartDefaults &defaults);
// The settings as they stand when a record is initialised, when a source is set.
using ChartDefaultsSource = void (*)(ChartDefaults *out);
void setChartDefaultsSource(ChartDefaultsSource source);
const ChartDefaults &chartDefaults();

// Every default of a new record but the series styles and colours.
void initChartDef(ChartDef *chart);
// The series styles and every colour from the settings.
void initSeriesStyles(ChartDef *chart);
// Frees the data, titles and tick positions; with all also the per-element
// tables, the axis titles, the fit record and the record itself, which must
// come from allocChartDef (its drawing document then drops the pointer).
void releaseChartData(ChartDef *chart, int16_t all);

// Column operations on the data block. They are inline so that the folders
// below the chart core (the worksheet, the plot toolkit) read the block
// without linking it.
inline int32_t countColumnsOfType(int16_t role, const ChartDef *chart) {
    if (!chart || chart->data.rows.empty()) return 0;
    int32_t n = 0;
    for (int32_t c = 1; c <= chart->data.columnCount; ++c)
        if (chart->data.rows[0][c] == role) ++n;
    return n;
}

// Smallest and largest valid value over the columns of a role; both 0 when
// there is none. 1 when the last column of the role held a valid value.
inline int16_t columnsOfTypeMinMax(int16_t role, const ChartDef *chart, double *minimum, double *maximum,
                                   int16_t report) {
    double lo = kChartMissing, hi = -kChartMissing;
    int16_t lastHeld = 0;
    bool any = false;
    const ChartData &d = chart->data;
    for (int32_t c = 1; !d.rows.empty() && c <= d.columnCount; ++c) {
        if (d.rows[0][c] != role) continue;
        bool held = false;
        for (int32_t r = 1; r <= d.rowCount; ++r) {
            const double v = d.rows[static_cast<size_t>(r)][c];
            if (!(v < kChartMissing)) continue;
            held = true;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        if (!held && report) vyrAlert(kAlertChartColumnEmpty, 1, static_cast<int>(c));
        lastHeld = held ? 1 : 0;
        any = any || held;
    }
    *minimum = any ? lo : 0.0;
    *maximum = any ? hi : 0.0;
    return lastHeld;
}

// x to the power 1/n; 0 with errno set for x not above 0 or n below 1.
inline double nthRoot(double x, int16_t n) {
    if (!(x > 0.0) || n < 1) {
        errno = EDOM;
        return 0.0;
    }
    return std::exp(std::log(x) / n);
}
