#pragma once
// The bar series painter: lays the bars of every data row out along the
// category axis and draws each as a flat rectangle or a 3D prism, with error
// bars, value labels and the base line; 3D bars further from the viewer are
// emitted first. Bars are built standing; a horizontal chart turns them
// afterwards. Lengths are centimetres in the plot frame.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/plot/colstats.h"

// The deviation columns of the left (0) and right (1) Y axis: the k-th Y
// column of a side takes the k-th entry of each list of that side.
struct BarErrorColumns {
    ErrorColumns side[2];
};

// Where a pass stopped: the row and the column of the bar it did not draw.
// row is kBarPassThrough when it went through.
constexpr int32_t kBarPassThrough = -32000;
struct BarPassStop {
    int32_t row = kBarPassThrough, column = 0;
};

// The least width (centimetres) a bar or column is drawn at: two plot units,
// which keep a face of some area however the 3D box is turned. Narrower
// bars overlap their neighbours rather than vanish.
constexpr double kLeastBarWidth = 2.0 / 600.0;

// sectionA and sectionB: the prism's cross-section, polygonSides + 1 points.
void drawBarSeries(ChartDef *chart, double axisStart, int16_t is3d, int16_t fromBase, double categoryOrigin, double gap,
                   int32_t firstRow, int32_t lastRow, int16_t flat, double categoryLength, int32_t seriesCount,
                   int16_t leftErrors, int16_t rightErrors, const BarErrorColumns &errorColumns, double barWidth,
                   double barDepth, int16_t labelAngle, const int16_t (*sectionA)[2], const int16_t (*sectionB)[2],
                   int32_t rowStep);

// One error bar from (x, y, z) of signed length along y, clipped to
// [low, high]; a clipped far end gets no cap.
void sceneAddClippedErrorBarD(double x, double y, double z, double capWidth, double length, double low, double high);
