/*
 * Maps a menu command to the function that carries it out, in one switch, and returns that
 * function's result.
 */
#include "app/chart/chartcmds.h"

#include "app/chart/chartstyle.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartdata.h"
#include "app/worksheet/tablecmd.h"

int chartCommand(VyrWindow *window, int16_t command) {
    switch (command) {
    // These two give the window of the table they made, or null, so the comparison turns it into 1
    // or 0. The chart commands already return an int.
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
