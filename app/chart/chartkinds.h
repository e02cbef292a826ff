#pragma once
// The chart-kind commands of the worksheet and chart drawing menus: the
// kind's dialog, then a chart drawing from the worksheet's selection, or the
// chart redrawn in place with a new kind, ending by starting the chart
// thread. A kind whose renderer the program lacks answers one alert.
#include <cstdint>

#include "app/plot/chartids.h"

struct VyrWindow;

// A new chart drawing for a worksheet window (or the style sheet at path),
// else the chart drawing itself; sheet is null for a drawing. 1 or 0.
int16_t openChartDrawing(VyrWindow *window, VyrWindow **sheet, VyrWindow **chartWindow, const char *path);
// Sets the kind, copies the worksheet's data when there is one and starts
// the chart thread. 0 when a thread runs or the copy failed (reported).
int16_t fillChartAndStart(const char *path, VyrWindow *sheet, VyrWindow *chartWindow, int16_t kind,
                          int16_t subkind);
// The line command's settings, kept between uses for all windows.
struct LineChartSettings {
    int16_t subkind = kLineLines, showSymbols = 1, percentValues = 0, joined = 1;
};
LineChartSettings &lineChartSettings();
// The bar command's settings, kept the same way.
struct BarChartSettings {
    int16_t subkind = kBarFlat, kindOption = 0, percentValues = 0, columnShape = 0, polygonSides = 4, columnOption = 0;
};
BarChartSettings &barChartSettings();
// Every command's settings back to their start values (tests).
void resetChartKindSettings();

// Asked by Ungroup (command 94) before it dissolves a part of a chart: the
// user's Detach releases the chart definition (the drawing keeps its objects
// as plain graphics) and gives 1; Cancel gives 0. A drawing without a chart,
// and any other command, gives 1 without asking.
int16_t confirmChartDetach(VyrWindow *window, int16_t elementId, int16_t subId, int16_t command);

// The chart-kind commands of the worksheet and chart drawing menus; each
// answers 1 when its chart thread started.
// Redraw of the chart drawing's chart (menu and the property dialogs); 1.
int startChartThreadCmd(VyrWindow *window);
int lineChartCmd(VyrWindow *window);
int barChartCmd(VyrWindow *window);
int pieChartCmd(VyrWindow *window);
int tableChartCmd(VyrWindow *window);
int line3dChartCmd(VyrWindow *window);
int surfaceChartCmd(VyrWindow *window);
int profileChartCmd(VyrWindow *window);
int specialChartCmd(VyrWindow *window);
int polarChartCmd(VyrWindow *window);
int isoLineChartCmd(VyrWindow *window);
