#pragma once
// Text on a graphics context: plain strings, strings placed character by
// character, and marked-up strings ("_" before a character makes it a
// subscript, "^" a superscript; some control and upper-half codes stand for
// letters of the symbol font). Text is always measured on the screen: a
// context of another device is measured as the reference context would be,
// with the context's text attributes, so that layout agrees on every device.
// Positions and lengths are world units.
#include <cstdint>

#include "layer/graphics/vyrvgc.h"

// Characters one call handles; the rest of a longer string is left out.
constexpr int kVyrTextMax = 256;

// Code in the symbol font of each character, 0 for ordinary characters:
// 1-26 are "a"-"z", 176-201 "A"-"Z" of the symbol font.
extern const uint8_t vyrSymbolMap[256];
int vyrIsSymbolChar(uint8_t character);

// vyrVgcText, vyrVgcTextMarked and vyrVgcTextWidth: vyrvgc.h.
// positions[i]: character i's offset from (x, y) along the baseline.
void vyrVgcTextAdvances(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *positions);
// A marked-up string; characters before index from are left out (the
// underline, when the style asks for one, still spans the whole string).
void vyrVgcTextMarkedFrom(VyrVgc *vgc, int16_t x, int16_t y, const char *text, int16_t from);

// One character in the context's text attributes; leftEdge and rightGap may be null.
void vyrVgcCharBox(VyrVgc *vgc, uint8_t character, int16_t *advance, int16_t *leftEdge, int16_t *rightGap);
// Lower-case ascent, lower-case descent, maximum ascent, maximum descent,
// and the slope in degrees (not scaled).
void vyrVgcFontMetrics(VyrVgc *vgc, int16_t out[5]);
// One advance per character index of a marked-up string (markers 0); advances
// needs room for min(length, kVyrTextMax) entries. firstLeft and lastGap may be null.
void vyrVgcMarkedAdvances(VyrVgc *vgc, const char *text, int16_t *advances, int16_t *firstLeft, int16_t *lastGap);
