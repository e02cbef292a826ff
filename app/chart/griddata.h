#pragma once
// The grid data file: the gridded Z matrix of a surface or iso-line chart
// as a text table that the worksheet's import reads back as a matrix (its
// X column marked "@X" in the title, the line of Z positions "@Z").
#include <cstdint>
#include <string>

#include "app/chart/chartdef.h"

// Asks for the file in the folder last used for it (first the current one),
// proposing the default name; 1 and the full path when one was chosen.
int16_t chooseGridDataFile(std::string *path);
// The file's text, lines ended by CR LF.
std::string gridDataText(const ChartDef *chart);
// Writes the file through a temporary file beside it, renamed over it once
// complete, so a failure leaves any old file as it was and no partial one.
// 1, or 0 after the alert that names the path.
int16_t writeGridDataFile(const ChartDef *chart, const char *path);
// Tests: the next write fails once this many bytes are written (-1 never).
void failGridDataWriteAfter(int64_t bytes);
