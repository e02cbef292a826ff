#pragma once
// The series of an XY-type chart: its record, the preparation of its arrays
// and switches, the mapping of data values onto plot positions (cartesian
// and polar), and the fills down to the value-0 level and between two curves.
#include <cstdint>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/colstats.h"

// The chart's renderer switches under the names the XY renderers use.
namespace xysw {
inline int16_t &symbols(ChartDef *c) { return c->optionBitsA; }  // bit 0 markers, 2 and up drop lines
inline int16_t &joinBits(ChartDef *c) { return c->optionBitsB; }  // bit 0 join
inline int16_t &spline(ChartDef *c) { return c->curveOption; }
inline int16_t &fill(ChartDef *c) { return c->pointsOnly; }
inline int16_t &errorBars(ChartDef *c) { return c->xyVariant; }
inline int16_t &smoothing(ChartDef *c) { return c->curveCount; }
inline int16_t &regression(ChartDef *c) { return c->curveOrder; }
inline int16_t &outline(ChartDef *c) { return c->filled; }
inline int16_t &thinning(ChartDef *c) { return c->xyCount; }
inline int16_t &valueLabels(ChartDef *c) { return c->valueLabelStyle; }
inline int16_t &labelSpacing(ChartDef *c) { return c->kindOption; }
inline double &depthStep(ChartDef *c) { return c->widthOption; }
inline double &capWidth(ChartDef *c) { return c->symbolSize; }
inline double &maxVectorLength(ChartDef *c) { return c->lengthOption; }
inline bool join(const ChartDef *c) { return (c->optionBitsB & 1) != 0; }
}  // namespace xysw

struct SeriesRecord {
    int16_t clip[4] = {};  // plot units: x low, x high, y low, y high
    double xScale = 0.0, yScale = 0.0, vectorScale = 0.0;
    int32_t nX = 0, nY = 0, totalY = 0;
    ColumnList xList;                  // the X columns of the series' set
    int32_t xColumn = 0;               // of the series being painted; 0 row numbers
    int32_t symColumn = 0, upColumn = 0, lowColumn = 0;  // its error columns, 0 none
    int32_t counter = 1;               // painted series + 1
    std::vector<double> x, y, length;  // 1-based point arrays, row count + 2
    std::vector<int16_t> angle;
    std::vector<int16_t> band;  // the first band curve, x and y pairs
    bool bandOutside = false;
    // A polar chart's angles: unit 1 degrees, 4 grads, else radians; the
    // zero angle in tenths of a degree; sense +1 or -1.
    int16_t polarUnit = 0, polarZero = 0, polarSense = 1;
    bool polar = false;
    int16_t vectorUnit = 3;  // of a vector plot's angles
};

constexpr int32_t kFillPiecePoints = 1016;

// 1 ready; 0 refused after its message, or with chartOutOfMemory set.
int16_t prepareXySeries(ChartDef *chart, SeriesRecord *series, int16_t mode, bool isVector);

// Plot units of a position limited to 50 cm around the page: far ends of
// bars and levels stay representable and raise no overflow.
int16_t plotUnitsNear(double centimetres);
double mapXValue(double scale, double value, const ChartAxis *axis);
double mapYValue(double scale, double value, const ChartAxis *axis);
// The centre is the angle axis's origin.
void polarToPlot(int16_t *x, int16_t *y, double radius, double angle, const SeriesRecord &s,
                 const ChartAxis *angleAxis);
int16_t mapPolarPoint(int16_t *x, int16_t *y, double angle, double value, const SeriesRecord &s,
                      const ChartAxis *angleAxis, const ChartAxis *radiusAxis, bool clamp);
// Point i of the series' arrays; 0 when missing or not drawable. Positions
// beyond 50 cm are pinned at the 16-bit plot limits.
int16_t mapSeriesPoint(int16_t *x, int16_t *y, const SeriesRecord &s, const ChartAxis *X, const ChartAxis *Y,
                       int32_t i, bool clamp);
bool insideClip(const SeriesRecord &s, int16_t x, int16_t y);

// Clips a closed polygon to the box; the output may be empty.
void clipPolygonToBox(const std::vector<int16_t> &points, std::vector<int16_t> *out, int16_t xLow, int16_t yHigh,
                      int16_t xHigh, int16_t yLow);
// 1 done, 0 out of memory.
int16_t fillToBaseline(ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, SeriesRecord *s, int32_t n,
                       int16_t z);
int16_t storeBandCurve(SeriesRecord *s, const ChartAxis *X, const ChartAxis *Y, int32_t n);
int16_t fillBetweenCurves(SeriesRecord *s, ChartDef *chart, const ChartAxis *X, const ChartAxis *Y, int32_t n,
                          int16_t z);
