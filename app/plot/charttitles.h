#pragma once
// The chart's three titles: two above the plot, one below it. They are made
// as text objects of the drawing directly, each in a group of its own, once
// the scene pass knows the plot area; a title the user has moved keeps its
// page position.
#include <cstdint>
#include <ctime>
#include <string>

#include "app/chart/chartdef.h"

class ChartDrawingTarget;

// Characters a title keeps once its macros are expanded.
constexpr size_t kTitleExpandedMax = 255;

// Each "#DATE" becomes dd.mm.yyyy and each "#TIME" hh:mm:ss of `now`
// (upper case only); the result is cut to kTitleExpandedMax characters.
void expandTitleMacros(std::string &text, const std::tm &now);
// The same with the local date and time, taken once.
void expandTitleMacros(std::string &text);

// The page position of title index 0..2 for a scene position (x raised to
// 600), or the stored one when the user moved the title; the computed
// position is stored in centimetres.
void titlePosition(ChartDef *chart, const ChartDrawingTarget &target, int index, int16_t x, int16_t y,
                   int16_t *pageX, int16_t *pageY);
// Makes the group object of an element: its members carry -key.
void makeElementGroup(ChartDrawingTarget &target, int32_t key, int32_t elementId, int32_t subId, int32_t parentId);
// The titles over and under box (x max, x min, y max, y min in scene units,
// y upwards); moves the scene right when a title would start left of 1 cm.
void drawChartTitles(ChartDef *chart, ChartDrawingTarget &target, const int16_t box[4]);
