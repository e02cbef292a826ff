/*
 * Answers 0 from each attribute dialog without touching its arguments, so a caller takes its
 * cancel path and stores nothing.
 */
#include "app/chart/chartedit_standins.h"

int16_t colorDialog(VyrRgb *) { return 0; }
int16_t patternDialog(VyrFillAttr *, int16_t, int16_t, int16_t) { return 0; }
int16_t markerDialog(int16_t, int16_t *, int16_t *, LineStyleRecord *) { return 0; }
int16_t lineStyleDialog(int16_t, LineStyleRecord *, int16_t *) { return 0; }
int16_t textAttributesDialog(int16_t *, int16_t *, int16_t *, VyrRgb *, int16_t *) { return 0; }
