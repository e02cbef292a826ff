#pragma once
// The drawing window's print dialog and its drawing information dialog.
#include <cstdint>

#include "app/shell/filerequest.h"

struct DrawingDoc;
struct VyrVgc;

// The print dialog on an opened printer context (vyrPrnOpen): 1 when the
// user confirmed a printer, the scale (10 to 200 %) and the copies (at
// least 1). The printer list ends with a row for a PDF file, the way out
// when no printer is set up: choosing it asks for the file's name and
// hands it to the context (vyrPrnSetFile), and the index is then one past
// the last queue. The context's file, when one is set before the call, is
// the name proposed.
int16_t printDialog(VyrVgc *printer, int16_t *printerIndex, int16_t *scale, int16_t *copies);

// The name of the printer last confirmed, empty before any.
const char *rememberedPrinterName();
void forgetRememberedPrinter();

// How the print dialog asks for the PDF file's name (the shell's file dialog).
void setPrintFileDialog(FileDialogFn dialog);

// The objects and groups of the drawing, its description and how locked
// objects are shown: 1 when confirmed, else 0. The modified flag is left alone.
int16_t drawingInfoDialog(DrawingDoc *doc);

// The counts the information dialog shows: records after compaction less
// the group records, and the group records.
void drawingObjectCounts(DrawingDoc *doc, int32_t *objects, int32_t *groups);
