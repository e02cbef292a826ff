#pragma once
// Column computation: every column with a formula is filled with its value on
// each data line, in repeated passes so that a column is computed only after
// the columns it refers to; and the renumbering of column references when
// columns are inserted or deleted.
#include <cstdint>

#include "layer/core/vyralert.h"

struct VyrWindow;
struct TableDoc;

constexpr uint8_t kColumnComputed = 1;  // bit of TableColumn::computeFlags

// Menu command 74.
void computeCmd(VyrWindow *window);

// What the passes of one Compute did, before the window is told.
struct ComputeOutcome {
    int16_t faulted;       // 1: a floating-point fault ended the command
    int32_t firstNotDone;  // the first column left uncomputed, 0 when none
    int16_t passes;
};
// The passes of computeCmd without its pointer, caret and redraw.
ComputeOutcome computeColumns(VyrWindow *window);

// Computes one column into its own cells, lines 1 to line count - 1.
void computeColumn(VyrWindow *window, int32_t column);

// 1 when the column cannot be computed yet: its formula does not compile or
// refers to line titles, a missing column or one not yet computed.
int16_t formulaHasPendingReference(const TableDoc *doc, int32_t column);

// The floating-point fault handler of Compute. Traps stay masked, so it is
// called after every evaluated line: when an exception flag is raised (or the
// evaluation ended in a fault, kFormulaFault) it clears the flags and leaves
// for the command's recovery point.
void computeTrap(bool formulaFault);

// The cell text of a computed value: "%.*E" beyond 1e6 or below 1e-7 (0
// aside), else "%.*f", printed, read back and printed again. `buffer` holds
// at least kComputeTextSize bytes.
constexpr int kComputeTextSize = 48;
void formatComputedValue(char *buffer, double value, int16_t precision);

// After inserting (inserted 1) or deleting (0) the column fromColumn:
// references "S" / "s" to it and to the columns right of it follow their data.
void renumberColumnReferences(TableDoc *doc, int32_t fromColumn, int16_t inserted);
