// Defaults and release of the chart definition.
#include "app/plot/chartids.h"
#include "app/chart/chartdef.h"

namespace {
// Only the series colours are filled in here; the other settings keep the member initialisers of
// ChartDefaults. The eight colours repeat over the 32 series, so index 8 gets 8 % 8 = 0, the blue
// of index 0, and line and fill of a series start out alike.
ChartDefaults makeDeliveryDefaults() {
    ChartDefaults d;
    static const VyrRgb kPalette[8] = {{0, 0, 255},   {255, 0, 0},   {0, 160, 0},   {255, 160, 0},
                                       {160, 0, 160}, {0, 160, 160}, {128, 64, 0},  {96, 96, 96}};
    for (int i = 0; i < kChartSeriesCount; ++i) {
        d.series[i].lineColour = kPalette[i % 8];
        d.series[i].fillColour = kPalette[i % 8];
    }
    return d;
}

// The store is built on the first call, so settings handed in while other static objects are still
// being constructed find it ready.
ChartDefaults &defaultsStore() {
    static ChartDefaults d = makeDeliveryDefaults();
    return d;
}

// While this is null, chartDefaults returns the store as it stands.
ChartDefaultsSource g_source = nullptr;
}  // namespace

// Replaces the whole store. A source that is set still runs at the next read and may write over
// these values.
void setChartDefaults(const ChartDefaults &defaults) { defaultsStore() = defaults; }

void setChartDefaultsSource(ChartDefaultsSource source) { g_source = source; }

// The source writes straight into the store on each call, so a field it leaves alone keeps its
// earlier value. The reference is to that one store: a later call can change what an earlier
// caller sees through it.
const ChartDefaults &chartDefaults() {
    if (g_source) g_source(&defaultsStore());
    return defaultsStore();
}

// Sets fields in place and allocates nothing. Data, titles and colours already in the record stay
// as they are, so this does not empty a used record; releaseChartData does that.
void initChartDef(ChartDef *chart) {
    if (!chart) return;
    const ChartDefaults &s = chartDefaults();
    ChartDef &c = *chart;
    c.optionBitsA = 1;
    c.optionBitsB = 1;
    c.curveOption = 0;
    c.pointsOnly = 0;
    c.xyVariant = 0;
    c.showSymbols = 1;
    for (int16_t &v : c.displaySwitches) v = 1;
    c.histogramData = 0;
    c.valueLabelStyle = 0;
    c.labelFormat = 0;
    c.projectionMode = 1;
    c.kindOption = 0;
    c.flagWord2 = 0;
    c.curveCount = 0;
    c.curveOrder = 0;
    c.valueDecimals = 5;
    for (int16_t &v : c.viewAngles) v = 0;
    // Just entry 0 of the line styles; entries 1 to 32 come from the settings in initSeriesStyles.
    c.seriesLineStyle[0][0] = 5;
    c.seriesLineStyle[1][0] = 100;
    c.seriesLineStyle[2][0] = 1;
    c.seriesLineStyle[3][0] = 18;
    // The bound is inclusive because the arrays hold kChartSeriesCount + 1 entries, 0 to 32.
    for (int i = 0; i <= kChartSeriesCount; ++i) {
        c.seriesFont[i] = 1;
        c.seriesFontSize[i] = 12;
    }
    c.seriesFillStyle[0] = -1;
    c.xyCount = 0;
    for (int16_t &v : c.lastSceneExtents) v = 1;
    c.kind = kKindLine;
    c.subkind = kLineLines;
    c.lastKind = kKindNone;
    c.lastSubkind = kSubkindNone;
    c.symbolSize = 0.3;
    c.ribbonValue1 = 1.0;
    c.ribbonValue2 = 0.1;
    c.lengthOption = 0.3;
    c.barProportion1 = c.barProportion2 = 75.0;
    c.viewpoint[0] = 10.0;
    c.viewpoint[1] = 2.5;
    c.viewpoint[2] = 40.0;
    c.viewSettings[0] = 80.0;
    c.viewSettings[1] = 50.0;
    c.viewSettings[2] = 10.0;
    c.viewSettings[3] = 70.0;
    // Axis ids count from 1 and axis() subtracts 1, so ids 1 to 21 reach axes[0] to axes[20].
    for (int id = 1; id <= kChartAxisCount; ++id) {
        ChartAxis &a = c.axis(id);
        a.placement[0] = s.axisPlacement[0];
        a.placement[1] = s.axisPlacement[1];
        a.placement[2] = 0.0;
        // Ids 1 to 3 take the X length; the rest, the Z axes 20 and 21 included, take the Y
        // length. With the delivery values that is 9.0 and 6.0.
        a.length = id <= 3 ? s.xAxisLength : s.yAxisLength;
        a.minimum = 1.0;
        a.maximum = 9.0;
        a.tickLength = 0.2;
        a.scaleMode = 0;
        a.subdivisions = 4;
        a.scaleCount = 2;
        a.lineStyleA.width = 21;
        a.lineStyleA.type = 1;
        a.lineStyleB.width = 2;
        a.lineStyleB.type = 3;
        a.gridLines = 1;
        a.logarithmic = 0;
        a.scaled = 1;
        a.wallBox = 1;
        a.labelFont = a.titleFont = s.chartFont;
        a.labelFontSize = a.titleFontSize = s.chartFontSize;
        a.labelDistance = 0.2;
        a.logKind = kLogBase10;
        // Infinity marks a missing value here as in the data block; 0 would be an ordinary axis
        // value.
        a.refLine1 = a.refLine2 = kChartMissing;
        a.refLinePen = ChartPen{1, 3};
        a.valueLine = kChartMissing;
        a.valueLinePen = ChartPen{1, 3};
        a.wallThickness = 0.2;
        a.polarWords[0] = a.polarWords[1] = a.polarWords[3] = 0;
        a.polarWords[2] = 1;
    }
    c.tableSettings.tableScale = 0.5;
    c.tableSettings.values[0] = 0.0;
    c.tableSettings.values[1] = 4.5;
    c.tableSettings.values[2] = 5.5;
    c.tableSettings.tableFontSize = s.chartFontSize;
    c.tableSettings.tableWordA = 2;
    c.tableSettings.tableFrame = 3;
    c.tableSettings.tableOption = 1;
    c.tableSettings.tableSplitA = 1;
    c.tableSettings.tableSplitB = 1;
    c.tableSettings.tableOption2 = 0;
    c.tableSettings.tableWordB = 0;
    c.legendTextStyle.font = s.chartFont;
    c.legendTextStyle.size = s.chartFontSize;
    c.widthOption = 0.0;
    c.proportionOption = 0.8;
    c.angleUnit = 0;
    c.surfaceSettings.word1 = 0;
    c.surfaceSettings.word2 = 8;
    c.surfaceSettings.value1 = 2.0;
    c.surfaceSettings.words[0] = 0;
    c.surfaceSettings.words[1] = 1;
    c.surfaceSettings.words[2] = 1;
    c.surfaceSettings.word3 = 0;
    c.surfaceSettings.value3 = 0.1;
    c.surfaceSettings.value4 = 0.3;
    c.elementOption = 0;
    c.spareWord = 0;
    c.surfaceOption = 1;
    c.rescaleRequest = 1;
    for (ChartTextStyle &t : c.titleStyle) {
        t.font = s.chartFont;
        t.size = s.chartFontSize;
    }
    c.chartFont = s.chartFont;
    c.chartFontSize = s.chartFontSize;
    c.titleAlignAbove = s.titleAlignAbove;
    c.titleAlignBelow = s.titleAlignBelow;
    c.percentValues = 0;
    c.nonlinearFit = 0;
    // A terminator in the first byte makes the formula an empty string; the bytes behind it are
    // not cleared.
    c.fitFormula[0] = 0;
    c.pointChartMode = 0;
    c.columnOption = 0;
    c.columnShape = 0;
    c.polygonSides = 4;
    c.startAngle = 0;
    c.direction = 1;
    c.filled = 1;
    c.dataReplaced = 0;
}

// Shares no field with initChartDef that the two set differently, so either may run first. It
// reads the settings afresh, and a source may therefore deliver newer values than the other call
// saw.
void initSeriesStyles(ChartDef *chart) {
    if (!chart) return;
    const ChartDefaults &s = chartDefaults();
    ChartDef &c = *chart;
    c.seriesLineStyle[0][0] = 5;
    c.seriesLineStyle[1][0] = 100;
    c.seriesLineStyle[2][0] = 1;
    c.seriesLineStyle[3][0] = 18;
    c.seriesFont[0] = 1;
    c.seriesFontSize[0] = 12;
    c.seriesFillStyle[0] = -1;
    for (int n = 1; n <= kChartSeriesCount; ++n) {
        // The settings count series from 0 and the record from 1: series 1 reads s.series[0],
        // series 32 reads s.series[31].
        const ChartDefaults::Series &e = s.series[n - 1];
        c.seriesLineColour[n] = e.lineColour;
        // The style word is the first index and the series the second, the reverse of the
        // settings' layout.
        for (int w = 0; w < 4; ++w) c.seriesLineStyle[w][n] = e.lineStyle[w];
        c.seriesFont[n] = 1;
        c.seriesFontSize[n] = 12;
        c.seriesFillColour[n] = e.fillColour;
        c.seriesFillStyle[n] = e.fillStyle;
    }
    c.wallColour1 = s.frameColour1;
    c.wallColour2 = s.frameColour2;
    for (ChartTextStyle &t : c.titleStyle) t.colour = s.defaultColour;
    c.legendTextStyle.colour = s.defaultColour;
    for (ChartAxis &a : c.axes) {
        a.lineStyleA.colour = s.defaultColour;
        a.labelColour = s.defaultColour;
        a.titleColour = s.defaultColour;
        a.lineStyleB.colour = s.defaultColour;
    }
}

// With all at 0 the record stays usable for new data: axis titles, element places and fit settings
// survive. Otherwise the record itself is gone on return and the caller must not use its pointer
// again.
void releaseChartData(ChartDef *chart, int16_t all) {
    if (!chart) return;
    ChartDef &c = *chart;
    // The kind decides which block is emptied, so it must still be the one the data were built for
    // when this is called.
    if (c.kind == kKindTable) {
        c.stringMatrix.clear();
    } else {
        c.data.clear();
        c.grid.clear();
    }
    for (auto &t : c.titles) t.reset();
    for (ChartAxis &a : c.axes) {
        // The tick count is the size of this vector, so it drops to 0 as well.
        a.tickPositions = {};
        if (all) a.titleText.reset();
    }
    if (all) {
        c.elementEntries = {};
        // elementCount() is taken from this vector, so both element tables are emptied together.
        c.elementOffsets = {};
    }
    if (c.fitSettings) {
        // Results are held per data column and go with the data, while the fit settings stay for
        // the next fit unless all is set.
        c.fitSettings->results = {};
        if (all) c.fitSettings.reset();
    }
    // The temporary owner deletes the record at the end of this statement. It has to come last,
    // since c refers to the same object.
    if (all) std::unique_ptr<ChartDef> owned(chart);
}
