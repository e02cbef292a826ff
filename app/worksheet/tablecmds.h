#pragma once
// The smaller worksheet commands and their panels: Convert, Titles, Fill
// series, Options, Transpose, and the panels that other commands borrow
// (the histogram parameters, the choice of a new document's kind).
#include <cstdint>

#include "layer/core/vyralert.h"

struct VyrWindow;

constexpr int kFillListCount = 12;
constexpr int kTitleLimit = 128;

// Settings remembered until the program ends.
struct ConvertSettings {
    int16_t digits = 2;
    int16_t round = 1;
    int16_t pad = 1;
    int16_t comma = 0;
};
struct FillSeriesSettings {
    int16_t numbers = 0;  // 1 numbers, 0 the list
    double start = 0.0;
    double end = 10.0;
    double step = 1.0;
    int16_t digits = 0;
    int16_t decimalPoint = 0;  // 1 ".", 0 ","
};
extern ConvertSettings convertSettings;
extern FillSeriesSettings fillSeriesSettings;

// Menu commands 70, 64, 65, 38, 69.
void convertCmd(VyrWindow *window);
void titlesCmd(VyrWindow *window);
void fillSeriesCmd(VyrWindow *window);
void tableOptionsCmd(VyrWindow *window);
void transposeTable(VyrWindow *window);

// The passes of the commands, after their panels.
void convertCells(VyrWindow *window, const ConvertSettings &settings);
void fillSeries(VyrWindow *window, const FillSeriesSettings &settings);
void setTableTitles(VyrWindow *window, const char *title1, const char *title2, const char *title3);

// Panels; each 1 when confirmed.
int titlesPanel(char *title1, char *title2, char *title3, int16_t limit);
int convertPanel(int16_t *digits, int16_t *round, int16_t *pad, int16_t *comma);
int fillSeriesPanel(int16_t *numbers, int16_t *digits, int16_t *decimalPoint, double *start, double *end,
                    double *step);
// The centre of the first class, the class width and the class count.
int histogramPanel(double *firstCentre, double *width, int32_t *classes);
// 1 a new drawing, 2 a new worksheet, 0 cancelled; Enter answers the kind proposed.
int newDocumentKindDialog(int proposed = 2);

// The options panel's font button: the drawings' text attributes dialog on
// font and size, handed over by the shell at start-up; 1 when confirmed.
// Without it the button changes nothing.
using TableFontDialog = int (*)(int16_t *fontId, int16_t *fontSize);
void setTableFontDialog(TableFontDialog dialog);
