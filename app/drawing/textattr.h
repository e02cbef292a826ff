#pragma once
// The font list (the layer's fonts as families with their styles), the text
// attributes dialog with its live preview, and the text command that applies
// the dialog to the selected texts or to the defaults of new text.
#include <cstdint>
#include <vector>

#include "layer/core/vyrmem.h"

struct DrawingDoc;
struct VyrFontEntry;

constexpr int kFontFamilyNameMax = 32;  // 31 characters and the terminator
constexpr int kFontStyleNameMax = 34;   // 33 characters and the terminator
constexpr int16_t kTextSizeMin = 3, kTextSizeMax = 999;

struct FontStyle {
    char name[kFontStyleNameMax];
    int16_t fontIndex;  // in the layer's font list
};
struct FontFamily {
    char name[kFontFamilyNameMax];
    std::vector<FontStyle> styles;  // sorted by name
};
// Sorted by name; empty until buildFontList has run.
extern std::vector<FontFamily> fontList;

// 1, or 0 after the out-of-memory alert with the list empty.
int buildFontList();
void splitFontName(const VyrFontEntry *entry, char *family, char *style);
// 1 with the positions of the font's family and style in the list, else 0.
int findFontInList(int16_t font, int16_t *family, int16_t *style);
int16_t clampTextSize(int32_t size);

// -1 in font, size or style flag: differs among the texts, left unchanged;
// -2 in the style flag: not offered. colour and colourChanged may be null.
// 0 cancelled, 1 apply, 2 select matching.
int16_t textAttributesDialog(int16_t *font, int16_t *size, int16_t *styleFlag, VyrRgb *colour, int16_t *colourChanged);
// Font and size alone (the worksheet's Font button): 1 with the values the
// dialog kept written back, else 0.
int fontAndSizeDialog(int16_t *font, int16_t *size);

// Menu command 108. 1, or 0 when cancelled.
int16_t textAttributesCommand(DrawingDoc *doc);
void applyTextAttributes(DrawingDoc *doc, int16_t font, int16_t size, int16_t styleFlag, VyrRgb colour,
                         int16_t colourChanged);
void selectMatchingText(DrawingDoc *doc, int16_t font, int16_t size, int16_t styleFlag);
