#include "app/chart/chartcmds.h"

#include "app/chart/chart_standins.h"
#include "app/chart/chartdata.h"

namespace {
// Menu commands of the worksheet window that belong to the chart core.
enum : int16_t {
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
}  // namespace

int chartCommand(VyrWindow *window, int16_t command) {
    switch (command) {
    case cmdStatistics: return statisticsCmd(window) != nullptr;
    case cmdHistogram: return histogramCmd(window) != nullptr;
    case cmdChartFromStyleSheet: return chartFromStyleSheetCmd(window);
    case cmdLineChart: return lineChartCmd(window);
    case cmdBarChart: return barChartCmd(window);
    case cmdPieChart: return pieChartCmd(window);
    case cmdTableChart: return tableChartCmd(window);
    case cmdLine3dChart: return line3dChartCmd(window);
    case cmdSurfaceChart: return surfaceChartCmd(window);
    case cmdProfileChart: return profileChartCmd(window);
    case cmdSpecialChart: return specialChartCmd(window);
    case cmdPolarChart: return polarChartCmd(window);
    case cmdIsoLineChart: return isoLineChartCmd(window);
    default: return 0;
    }
}
