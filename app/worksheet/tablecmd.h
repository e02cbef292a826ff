#pragma once
// The event callback of worksheet windows, their menu commands and the
// states of those commands.
#include <cstdint>

struct VyrWindow;

// Menu commands of a worksheet window: the object numbers of the items in
// the menu tree.
enum : int16_t {
    cmdClose = 27,
    cmdSave = 28,
    cmdSaveAs = 29,
    cmdImport = 32,
    cmdExport = 33,
    cmdRunCommandFile = 36,
    cmdOptions = 38,
    cmdCut = 43,
    cmdCopy = 44,
    cmdPaste = 45,
    cmdDelete = 46,
    cmdInsertLine = 48,
    cmdDeleteLine = 49,
    cmdInsertColumn = 51,
    cmdDeleteColumn = 52,
    cmdInsertCell = 54,
    cmdDeleteCell = 55,
    cmdSelectAll = 61,
    cmdDeselect = 62,
    cmdTitles = 64,
    cmdFillSeries = 65,
    cmdColumnTypes = 67,
    cmdTranspose = 69,
    cmdConvert = 70,
    cmdSort = 71,
    cmdFormula = 73,
    cmdCompute = 74,
    cmdStatistics = 76,
    cmdHistogram = 77,
    cmdChartFromStyleSheet = 120,
    cmdLineChart = 123,
    cmdBarChart = 124,
    cmdPieChart = 125,
    cmdTableChart = 126,
    cmdLine3dChart = 128,
    cmdSurfaceChart = 129,
    cmdProfileChart = 130,
    cmdSpecialChart = 131,
    cmdPolarChart = 132,
    cmdIsoLineChart = 133,
};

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
