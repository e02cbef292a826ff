/*
 * Each of these commands ignores its window and returns 0, the value chartCommand hands back
 * unchanged, so choosing one has no effect.
 */
#include "app/chart/chart_standins.h"

int chartFromStyleSheetCmd(VyrWindow *) { return 0; }
int lineChartCmd(VyrWindow *) { return 0; }
int barChartCmd(VyrWindow *) { return 0; }
int pieChartCmd(VyrWindow *) { return 0; }
int tableChartCmd(VyrWindow *) { return 0; }
int line3dChartCmd(VyrWindow *) { return 0; }
int surfaceChartCmd(VyrWindow *) { return 0; }
int profileChartCmd(VyrWindow *) { return 0; }
int specialChartCmd(VyrWindow *) { return 0; }
int polarChartCmd(VyrWindow *) { return 0; }
int isoLineChartCmd(VyrWindow *) { return 0; }
