#pragma once
// Step and repeat: many copies of the selection, each moved, turned,
// scaled and recoloured a step further than the one before.
#include <cstdint>

#include "layer/core/vyrmem.h"

struct DrawingDoc;
struct VyrWindow;

struct StepRepeatSpec {
    int16_t count = 1;
    int16_t offsetX = 0, offsetY = 0;  // page units per copy
    int16_t aboutSelectionCentre = 1;
    int16_t angle = 0;                 // tenths of a degree per copy
    int16_t centreX = 0, centreY = 0;  // page coordinates, used when not about the centre
    double finalScale = 1.0;           // of the last copy
    int16_t scaleLineWidths = 1;
    int16_t scaleTextSizes = 1;
    int16_t colourMode = 0;  // 0 none, 1 add, 2 subtract, 3 blend towards the colour
    VyrRgb colour{0, 0, 0};
    int16_t applyToText = 1, applyToFill = 1, applyToLines = 1;
};

// The settings kept between uses, for the program's run.
StepRepeatSpec &stepRepeatSettings();

// The dialog on a copy of spec, lengths in unit; 1 on OK with spec changed.
int16_t stepRepeatDialog(VyrWindow *window, StepRepeatSpec *spec, int16_t unit);
// 1, or 0 after the out-of-memory alert (the copies made so far stay).
int16_t stepAndRepeat(VyrWindow *window, const StepRepeatSpec &spec);
void stepAndRepeatCmd(VyrWindow *window);
