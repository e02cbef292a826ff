#pragma once
// The marker dialog (fifteen symbols and a size) and the line style dialog
// (type, width, both ends, colour, outline), and the marker and line style
// commands that apply them to a drawing.
#include <cstdint>

#include "layer/graphics/vyrvgc.h"

struct DrawingDoc;

// The line style record, in its fields' order.
struct LineStyleRecord {
    VyrRgb4 colour;
    int16_t lineType;       // 1..6
    int16_t lineWidth;      // page units
    int16_t startKind;      // 0..2; -1 differs (the choice is not offered)
    int16_t endKind;        // 0..2; -1 differs
    int16_t selectRequest;  // in: outline box and select button offered; out: select asked for
    int16_t noOutline;
};

constexpr int16_t kMarkerSymbolCount = 15;

// size in hundredths of a centimetre, shown in the unit. line may be null.
// 0 cancelled, 1 apply, 2 select matching.
int16_t markerDialog(int16_t unit, int16_t *symbol, int16_t *size, LineStyleRecord *line);
// The size a marker dialog keeps of what was typed in the unit (hundredths of a cm).
int16_t markerSizeFromField(int16_t unit, double typed);
// 1 when confirmed, with the record written back; colourFlag in: the colour
// may be changed, out: it was.
int16_t lineStyleDialog(int16_t unit, LineStyleRecord *line, int16_t *colourFlag);

// Menu command 111.
int16_t markerCommand(DrawingDoc *doc);
void applyMarker(DrawingDoc *doc);
void selectMatchingMarkers(DrawingDoc *doc);
// Menu command 109.
int16_t lineStyleCommand(DrawingDoc *doc);
void applyLineStyle(DrawingDoc *doc, const LineStyleRecord *line, int16_t colourFlag);
void selectMatchingLines(DrawingDoc *doc, const LineStyleRecord *line);
