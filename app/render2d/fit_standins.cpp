/*
 * Draws nothing and answers 1, the value that means success.
 */
#include "app/render2d/fit_standins.h"

int16_t drawSeriesFits(ChartDef *, const double *, const double *, int32_t, int32_t) { return 1; }
