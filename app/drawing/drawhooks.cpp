/*
 * Keeps one copy of each hook table; a setter replaces the whole table, so entries left null
 * become empty again.
 */
#include "app/drawing/drawhooks.h"

namespace {
DrawingChartHooks g_chart;
DrawingFileHooks g_files;
}  // namespace

void setDrawingChartHooks(const DrawingChartHooks &hooks) { g_chart = hooks; }
const DrawingChartHooks &drawingChartHooks() { return g_chart; }

void setDrawingFileHooks(const DrawingFileHooks &hooks) { g_files = hooks; }
const DrawingFileHooks &drawingFileHooks() { return g_files; }
