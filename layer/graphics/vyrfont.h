#pragma once
// The layer's list of outline fonts, built once by the first screen context
// and shared by every context and device, font matching by face, family and
// style, and the cache of character and font metrics that text measuring
// reads. Cached values are those of a 96-point font at zoom 1 and 72 dots per
// inch, so they stay valid across zoom and resolution changes.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/graphics/vyrvgc.h"  // vyrFontFind and its families

constexpr int kVyrFontNameMax = 32;  // 31 characters and the terminator

constexpr uint8_t kVyrFontOutline = 1;
constexpr uint8_t kVyrFontFixedPitch = 2;

struct VyrFontEntry {
    char faceName[kVyrFontNameMax];
    char familyName[kVyrFontNameMax];
    int16_t codePage;
    int32_t matchNumber;  // low 16 bits, sign-extended
    uint8_t flags;        // kVyrFont...
};

// The font list; null until the first screen context has built it.
VyrArray *vyrFontList();
int32_t vyrFontCount();
// The position of "Symbol Set" in the list; 0 when there is none.
int16_t vyrSymbolFontIndex();

// Builds the list and an empty metrics cache from the system's outline
// fonts; 1, or 0 with the out-of-memory alert and nothing kept. A list that
// exists already is kept and 1 returned.
int screenEnumFonts();

// 0 with the entry copied, or -1 (entry untouched) when the index is outside the list.
int16_t vyrFontGet(int16_t index, VyrFontEntry *entry);
// 1 with the face name copied (name holds kVyrFontNameMax bytes), or 0 with an empty name.
int16_t vyrFontName(int16_t index, char *name);
int vyrFontMatch(int16_t style, int16_t family, const char *name, const char *face);

// The index the font list measures and draws: a negative index or one past
// the list becomes the default font 0.
int16_t vyrFontResolve(int16_t index);
// The platform face (pf_font.h) of a font of the list; 0 outside the list.
int vyrFontPlatformFace(int16_t index);

// Cached metrics of a 96-point font at 72 dots per inch, in points (= pels).
// Each is measured once per font and character, on first use; safe on any
// thread. 1, or 0 without a font list or when the font cannot be measured.
int vyrFontCachedChar(int16_t font, uint8_t character, int16_t out[3]);  // advance, left edge, right gap
// lower-case ascent and descent, maximum ascent and descent, slope (degrees)
int vyrFontCachedMetrics(int16_t font, int16_t out[5]);
// Tests and benchmarks: how many measurements reached the system, and
// forgetting every cached value so that the next use measures again.
int32_t vyrFontMeasureCount();
void vyrFontCacheForget();
