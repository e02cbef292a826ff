#pragma once
// What the worksheet calls of modules that are not in the program yet: shell
// settings, the column roles, and the handlers of the commands that a
// worksheet window passes on. Each keeps the name and the contract its module
// will have; the module that arrives takes its function out of here.
#include <cstdint>

// The window services that the document reaches through this header.
#include "app/worksheet/tablewin.h"

struct VyrWindow;
struct TableDoc;

// Shell settings read by new worksheets and cell writes.
#include "app/worksheet/tablesettings.h"

// Column roles of a worksheet in its window: the document's (coltype.h,
// which declares the column-type command too), with the marks that change
// redrawn when asked.
#include "app/worksheet/coltype.h"
// Role 1-6 a type on the left axis set, 7-12 on the right one, 0 none; the
// column leaves its old data set and joins the end of the new type's.
void setColumnType(VyrWindow *window, int32_t column, int16_t role, int16_t redraw);
// Leaving: the columns of its type numbered after it move down by one, and
// the column is left without type and number. Joining: the column is
// numbered after every column of its type.
void updateDataSet(VyrWindow *window, int32_t column, int16_t leaving, int16_t redraw);

// Run command file: the macro run of the shell, which hands it over at
// start-up; the run's result, 0 when cancelled or before it is handed over.
using RunCommandFileHook = int (*)(VyrWindow *window);
void setRunCommandFileHook(RunCommandFileHook hook);
int runCommandFileCmd(VyrWindow *window);

// ---- Handlers that do nothing yet. Each returns failure where it has a
// result, so that nothing counts as done that was not.

// Import, export and command files (opening, saving and the import of a
// dropped file: tablefile.h).
#include "app/worksheet/export.h"  // exportCmd

// Clipboard.
#include "app/worksheet/tableclip.h"

// Panels and data commands.
void tableOptionsCmd(VyrWindow *window);
void titlesCmd(VyrWindow *window);
void fillSeriesCmd(VyrWindow *window);
void transposeTable(VyrWindow *window);
void convertCmd(VyrWindow *window);

// Statistics, histograms and charts of the chart core.
VyrWindow *statisticsCmd(VyrWindow *window);
VyrWindow *histogramCmd(VyrWindow *window);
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
