#pragma once
// The pie chart: a body in the scene's x-z plane, its thickness along y,
// seen from above (elevation 90) or tilted (35). Slices may be pulled apart
// by a gap with parallel edges, may leave a hole at the centre, and in
// column mode rise each to its own height from a second column.
#include <cstdint>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"

constexpr int kPieLabelSize = 81;  // 80 characters and the terminator
constexpr int32_t kPieMaxSlices = 50;

// One slice; lengths in centimetres, angles in degrees counter-clockwise
// from +x, where angle a lies at (centre x + R cos a, centre z - R sin a).
struct PieSlice {
    double valueLabelRadius = 0.0;  // 0.8 R with value labels, else 0
    double centreX = 0.0, baseY = 0.0, centreZ = 0.0;  // the apex, moved out for separated slices
    double topY = 0.0;
    double radius = 0.0, innerRadius = 0.0;
    double beginAngle = 0.0, endAngle = 0.0;
    double middleAngle = 0.0;  // whole degrees
    int16_t labelZ = 0;        // plot units, set by the label layout
    double value = 0.0;
    char label[kPieLabelSize] = {};
};

void storePieSlice(PieSlice *slices, double centreX, double baseY, double centreZ, double radius, double innerRadius,
                   double height, double beginAngle, double endAngle, int32_t index, double value,
                   const char *label, int16_t valueLabelMode);

// What the slice layout needs of one drawn row.
struct PieRow {
    double size = 0.0;    // absolute
    double height = 0.0;  // column mode
    double value = 0.0;   // as labels show it
    const char *label = "";
};
struct PieFrame {
    double centreX = 0.0, centreY = 0.0, radius = 0.0, holeDiameter = 0.0, thickness = 0.0;
    double gapAngle = 0.0;  // degrees; narrowed for thin slices
    int16_t separated = 0, columnMode = 0;
    double heightRange = 0.0;  // the height axis's maximum - minimum
};
// Slices 1..rows.size() of slices (which gets rows.size() + 1 records): thin
// slices widened to 2 degrees, the angles from the chart's start angle and
// direction, separated apexes; a narrowed gap is stored back in the chart.
void layOutPieSlices(ChartDef *chart, PieFrame &frame, const std::vector<PieRow> &rows,
                     std::vector<PieSlice> &slices);

// Records slice index as faces in plot units; topY is the height of the
// face drawn in both modes. 1, or 0 when memory runs out.
int16_t drawPieSlice(ChartDef *chart, int16_t pieCentreX, int16_t pieCentreZ, int32_t index, const PieSlice *slices,
                     int16_t topY, int16_t columnMode, int16_t flag);

// 1 drawn, 0 not drawn (its reason shown, or chartOutOfMemory set).
int16_t drawPieChart(ChartDef *chart, int16_t separated, int16_t columnMode, int16_t elevation);
int16_t drawPieChartAtAngle(ChartDef *chart, int16_t separated, int16_t elevation);
int16_t drawPieChartColumnMode(ChartDef *chart, int16_t separated);
