#pragma once
// The drawing editor's attribute dialogs that the chart element editor opens
// on a series style or a wall colour, until the editor's own arrive: each
// answers "cancelled" and changes nothing.
#include <cstdint>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrvgc.h"

// The line style record of the marker and line-style dialogs.
struct LineStyleRecord {
    VyrRgb4 colour;
    int16_t lineType;   // 1..6
    int16_t lineWidth;  // page units
    int16_t startKind, endKind;  // 0..2; -1 differs
    int16_t selectRequest;
    int16_t noOutline;
};

int16_t colorDialog(VyrRgb *colour);
int16_t patternDialog(VyrFillAttr *fill, int16_t allowNone, int16_t allowPattern, int16_t allowGradient);
int16_t markerDialog(int16_t unit, int16_t *symbol, int16_t *size, LineStyleRecord *line);
int16_t lineStyleDialog(int16_t unit, LineStyleRecord *record, int16_t *colourFlag);
int16_t textAttributesDialog(int16_t *font, int16_t *size, int16_t *style, VyrRgb *colour, int16_t *colourChanged);
