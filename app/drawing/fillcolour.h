#pragma once
// The fill dialog (no fill, solid colour, one of twelve patterns or a
// two-colour gradient), the colour dialog over the program's palette, the
// gradient dialog, and the fill command that applies them to a drawing.
#include <cstdint>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrvgc.h"

struct DrawingDoc;
struct VyrObject;

// Fill kinds of a fill record (its interior).
constexpr int16_t kFillNone = 0, kFillSolid = 1, kFillPattern = 3, kFillGradient = 4;
constexpr int16_t kPatternCount = 12;

// Colour models of the colour dialog; the last one used is kept for the next.
constexpr int16_t kColourRgb = 0, kColourCmy = 1, kColourHsv = 2;
extern int16_t colourDialogModel;

// A channel (0..255) as the percent the dialog shows, and back.
int16_t channelToPercent(int16_t channel);
int16_t percentToChannel(int16_t percent);
// The channels of a colour in a model, and the colour of channels.
void colourToChannels(VyrRgb colour, int16_t model, int16_t channels[3]);
VyrRgb channelsToColour(const int16_t channels[3], int16_t model);

// A colour button's face (a user-drawn object): the VyrRgb at colour as a
// filled, framed box.
void drawColourSwatch(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *colour, const VyrRect *update);

// 1 when confirmed, with the colour written back; else 0.
int16_t colorDialog(VyrRgb *colour);
// 1 when confirmed, with the record written back; else 0. The three flags
// offer the choices no fill, pattern and gradient (solid is always offered).
int16_t patternDialog(VyrFillAttr *fill, int16_t allowNone, int16_t allowPattern, int16_t allowGradient);
// 1 when confirmed: angle, gradient flag and both colours written back.
int16_t gradientDialog(VyrFillAttr *fill);

// Menu command 110: the fill of the selected objects, or of new objects when
// nothing fillable is selected. 1, or 0 when cancelled.
int16_t patternCommand(DrawingDoc *doc);
void applyFill(DrawingDoc *doc, const VyrFillAttr *fill);
