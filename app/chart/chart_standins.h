#pragma once
// Stand-ins for the chart commands, which are not in the program yet. Each
// keeps the name and the contract the chart core will give it and does the
// least the program needs: the commands build no chart and report failure.
// The chart core's own files replace this one and its .cpp.
#include <cstdint>

struct VyrWindow;

// The chart commands of the worksheet menu: each builds a chart from the
// worksheet's selection and column roles; 0 here, as no chart is built.
int chartFromStyleSheetCmd(VyrWindow *window);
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
