#pragma once
// Page format: the paper and margin tables, the classification of a
// printable area into the smallest paper that holds it, and the page format
// dialog.
#include <cstdint>

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct DrawingDoc;

constexpr int16_t kPaperCount = 7;
constexpr int16_t kPageFormatHelpPanel = 21301;

// Fourteen entries: paper p's short side at 2p, its long side at 2p + 1 (0.1 mm).
extern int16_t paperTable[14];
// Metric 10, 20, 30 mm, then inch 0.5, 1.0, 1.5 in (0.1 mm).
extern int16_t marginTable[6];

void initPaperTables();
void getPageFormat(const DrawingDoc *doc, int16_t *orientation, int16_t *system, int16_t *index, int16_t *unit);
int16_t combinedPaper(const DrawingDoc *doc);
void classifyPaper(DrawingDoc *doc, int16_t width, int16_t height);
int setDocPageSize(DrawingDoc *doc, int16_t width, int16_t height, int16_t unit);
void printableArea(int16_t paper, int16_t orientation, int16_t *width, int16_t *height);
void paperSize(int16_t orientation, int16_t paper, int16_t *width, int16_t *height);
void pageFormatDefaults(DrawingDoc *doc);
void applyPageFormat(DrawingDoc *doc, int16_t paper, int16_t unit, int16_t orientation);
void pageFormatCmd(DrawingDoc *doc);
int16_t pageFormatDialog(int16_t *orientation, int16_t *unit, int16_t *paper);
