#pragma once
// The chart-definition record of drawing files and style sheets: the whole
// chart definition but its run-time state, written as version 21 and read
// back from versions 12 to 16 and 18 to 21.
#include <cstdint>

#include "layer/core/vyrfile.h"

struct ChartDef;

constexpr int16_t kChartRecordVersion = 21;

// Writes the record at the file's position; 1, or 0 when a write failed (the
// caller reports it) or the font table could not grow (reported here).
int writeChartDef(const ChartDef *chart, VyrFile *file);

// Reads a record into a freshly initialised definition, reading no further
// than the file position `limit` (-1: the end of the file). 1 when read; 0
// after the chart-record alert (and the out-of-memory alert where memory ran
// out), the definition then to be discarded by the caller. Every count is
// checked against the bytes that remain before anything is allocated.
int readChartDef(ChartDef *chart, VyrFile *file, int32_t limit = -1);
