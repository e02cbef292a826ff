#pragma once
// The event callback of worksheet windows, their menu commands and the
// states of those commands.
#include <cstdint>

#include "resources/zelk_ids.h"

struct VyrWindow;

// Menu commands are the menu items' object numbers, named in the menu source
// (resources/zelk/menu.rsc).

// Statistics, histogram and the charts: the chart core's commands.
constexpr bool isChartCommand(int16_t command) {
    switch (command) {
    case cmdStatistics:
    case cmdHistogram:
    case cmdChartFromStyleSheet:
    case cmdLineChart:
    case cmdBarChart:
    case cmdPieChart:
    case cmdTableChart:
    case cmdLine3dChart:
    case cmdSurfaceChart:
    case cmdProfileChart:
    case cmdSpecialChart:
    case cmdPolarChart:
    case cmdIsoLineChart: return true;
    default: return false;
    }
}

int32_t tableEventCallback(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
// 1 when the command is the worksheet's own (whatever it achieved), else 0
// so that the desk receives it.
int32_t tableCommand(VyrWindow *window, int16_t command);
// Menu state bits: 1 enabled, 0 disabled, 8 for commands the desk decides.
int32_t tableMenuState(VyrWindow *window, int16_t command);

// Commands a worksheet window passes on, each through the hook its owner
// installs at start-up; without one the command does nothing.
// Run command file: the shell's macro run; its result, 0 when cancelled.
using RunCommandFileHook = int (*)(VyrWindow *window);
void setRunCommandFileHook(RunCommandFileHook hook);
int runCommandFileCmd(VyrWindow *window);
// The chart core's commands of the worksheet menu (statistics, histogram and
// the charts), by menu command; the result is not used.
using ChartCommandHook = int (*)(VyrWindow *window, int16_t command);
void setChartCommandHook(ChartCommandHook hook);
