#pragma once
// Presentation spaces: drawing surfaces for the layer's devices. A space
// draws either on a window's backing image (shown on the next paint) or on
// an off-screen image of its own. Every coordinate here is a device pel in
// the PM orientation: origin at the bottom left, y upwards; the space turns
// it into the top-down image row at its edge. Drawing is aliased, so that
// exclusive-or drawing done twice restores the pixels.
#include <cstdint>

#include "platform/pf_window.h"

struct PfGfx;

// A point of a space, PM orientation.
struct PfGfxPoint {
    int16_t x, y;
};

// Flags of path points, one byte per point.
constexpr uint8_t kPfPathBezier = 1;  // this point and the next three are a cubic segment
constexpr uint8_t kPfPathMove = 2;    // a new contour starts here

// Mix modes.
constexpr int kPfMixOverpaint = 1;
constexpr int kPfMixTransparent = 2;  // backgrounds of images and text are left alone
constexpr int kPfMixXor = 3;          // the colour is combined with the pixels by exclusive-or

// Line types.
enum PfLineType {
    pfLineSolid,
    pfLineLongDash,
    pfLineDot,
    pfLineDashDot,
    pfLineShortDash,
    pfLineDashDoubleDot,
    pfLineAlternate,  // every other pel
};

// Spaces. A window's space draws on the client's backing image and asks the
// window to show what was drawn when control returns to the event loop; it
// is used on the GUI thread only. An image space may be used by any one
// thread at a time. Both return null on failure.
PfGfx *pfGfxOpenWindow(PfWindow *client);
PfGfx *pfGfxOpenImage(int width, int height);  // filled white
void pfGfxClose(PfGfx *gfx);                   // accepts null
int pfGfxWidth(PfGfx *gfx);
int pfGfxHeight(PfGfx *gfx);
// Shows what was drawn on a window's space now; nothing for image spaces.
void pfGfxFlush(PfGfx *gfx);
// Whether what is drawn on the space is left out now (a window no one can
// see): a paint may skip its drawing, and the window is painted whole
// should someone look.
bool pfGfxLeftOut(PfGfx *gfx);

// Attributes. Colours are 0xRRGGBB.
void pfGfxSetMix(PfGfx *gfx, int mix);
void pfGfxSetFillColour(PfGfx *gfx, uint32_t rgb);
// width 1 or less: the thinnest line; wider lines have round joins and flat
// or round ends.
void pfGfxSetLine(PfGfx *gfx, uint32_t rgb, int width, PfLineType type, bool roundEnds);

// Clipping: a rectangle (PM orientation, x, y the lower left pel) and a path
// (even-odd), intersected. Null removes each.
void pfGfxSetClipRect(PfGfx *gfx, const int16_t *xywh);
void pfGfxSetClipPath(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *points);

// Drawing. Lines in the line attributes, areas in the fill colour with the
// even-odd rule and no outline. A Bezier flag whose three following points
// are missing joins the next point by a straight line.
void pfGfxPolyline(PfGfx *gfx, int n, const PfGfxPoint *points);
void pfGfxPolygon(PfGfx *gfx, int n, const PfGfxPoint *points);
void pfGfxPath(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *points, bool filled);
// A small closed shape filled at (x, y), its points given from there: as
// pfGfxPath fills it (with flags) or pfGfxPolygon (flags null), pel for pel,
// but the space keeps each shape's pels after its first fill, so that a
// picture of many like symbols costs one filling per kind.
void pfGfxFillShape(PfGfx *gfx, int x, int y, int n, const uint8_t *flags, const PfGfxPoint *offsets);
// The same filled as a path, for a caller whose kept shape was refused.
void pfGfxFillShapeAsPath(PfGfx *gfx, int x, int y, int n, const uint8_t *flags, const PfGfxPoint *offsets);
// The same in two steps, for a caller that knows its shapes: the number the
// space keeps a shape's pels under (-1: a shape too large or one too many),
// and the fill of a kept shape at (x, y), false when exclusive-or or a clip
// path asks for the shape to be filled as such.
int pfGfxKeepShape(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *offsets);
bool pfGfxFillKeptShape(PfGfx *gfx, int shape, int x, int y);
// Stamps: a small drawing done once and then set down, pel for pel, at many
// places. pfGfxStampBegin turns the space's drawing onto a clear picture of
// 2 * extent + 1 pels square whose centre pel is (extent, extent), without
// the space's clip and mix (false when the space cannot: an extent beyond
// 256, a space left out, a stamp already begun). pfGfxStampEnd turns it back
// and gives the number the space keeps what was drawn under: -1 when it
// reached the picture's edge. When the space has kept too many, it drops
// them all first and counts the drop in pfGfxStampEpoch: a number taken
// before is then no longer valid.
bool pfGfxStampBegin(PfGfx *gfx, int extent);
int pfGfxStampEnd(PfGfx *gfx);
unsigned pfGfxStampEpoch(PfGfx *gfx);
// Whether stamps are set down as they were drawn now: not in exclusive-or,
// nor within a clip path.
bool pfGfxStampsSound(PfGfx *gfx);
// A kept stamp set down with its centre on (x, y); false when it is not
// sound now, or when the clip rectangle or the space's edge comes near it
// (a line cut there may take other pels): the caller draws it as such.
bool pfGfxStamp(PfGfx *gfx, int stamp, int x, int y);
void pfGfxBox(PfGfx *gfx, int x1, int y1, int x2, int y2);  // filled, both corners inside
void pfGfxPixels(PfGfx *gfx, int n, const PfGfxPoint *points);  // one pel each, line colour

// A colour bitmap: 1, 4 or 8 bits per pixel, lines from the top, bytesPerLine
// bytes each, palette of 2^bits entries of blue, green, red, 0. Its upper left
// pel lands at (x, y). Nothing is drawn for inconsistent arguments.
void pfGfxBitmap(PfGfx *gfx, int x, int y, int bitsPerPixel, int bytesPerLine, int lines, const uint8_t *palette,
                 const uint8_t *bits);

// A one-plane image (rows of bytesPerRow bytes, top row first, bit 7
// leftmost) scaled from its source corners (image pels, top-down rows,
// inclusive) onto the target corners (inclusive). transparent: only set bits
// are painted, in the foreground; else set bits in the foreground and clear
// ones in the background.
void pfGfxMonoImage(PfGfx *gfx, const int16_t target[4], const int16_t source[4], const uint8_t *bits,
                    int bytesPerRow, int rows, bool transparent, uint32_t foreground, uint32_t background);

// Copies a rectangle of the space onto itself: target corners (x1, y1) and
// (x2, y2) in either order, the lower left one inside and the upper right one
// just outside (equal corners copy nothing); source lower left corner (sx, sy).
void pfGfxBlit(PfGfx *gfx, int x1, int y1, int x2, int y2, int sx, int sy);

// One pel as 0xRRGGBB (PM orientation); 0 outside.
uint32_t pfGfxPixel(PfGfx *gfx, int x, int y);
// The colours of the first n pels of row y (0 the bottom row); 0 past the
// space's edges.
void pfGfxRow(PfGfx *gfx, int y, uint32_t *out, int n);
// Fills the whole space with a colour, clipping and mix ignored.
void pfGfxClear(PfGfx *gfx, uint32_t rgb);
