#pragma once
// The screen device: contexts of windows (and of given presentation spaces)
// drawn in pels, PM orientation. Its drawing code over a presentation space
// (attribute caches, logical fonts, lines, areas, paths, boxes, text) is
// shared with the other devices that draw through the platform, and text of
// every device is measured here.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrvgc.h"

struct VyrWindow;

// The private record of a context drawn through a presentation space. Each
// cache holds what was last applied to the space; a valid flag of 0 makes
// the next call apply everything.
struct VyrGpiState {
    int16_t cachedMix;  // -1: none yet
    uint32_t areaColour;
    int16_t areaValid;
    uint32_t lineColour;
    int16_t lineWidth, startEnd, endEnd, linePattern;
    int16_t lineValid;
    uint32_t textColour;
    int16_t fontIndex, textAngle;
    int32_t cellSize;  // 16.16 fixed, pels
    int16_t charValid;
    double pointsToPels;
    int16_t fontIdsRecycle;   // 1: logical font ids are reused round-robin
    int16_t highestFontSlot;  // ids 1 .. highestFontSlot + 1
    int16_t fontIdCounter;
    VyrArray fontIds;  // int16: entry n is the font index bound to id n + 1
    // What the space draws with: the font of the current id, the character
    // cell in pels and the baseline direction (times 10000).
    int16_t appliedFont;
    double appliedCell;
    int16_t directionX, directionY;
    uint16_t appliedLinePattern;
    int16_t appliedLineType;
};

// A symbol drawn whole as a stamp: its look and the space's number of the
// stamp (-1: it cannot be one).
struct VyrKeptStamp {
    VyrMarkerLook key;
    int stamp;
};
constexpr int kVyrKeptStamps = 16;

// The last symbol's shapes on a space, for the many like it that follow, and
// the stamps of the looks drawn lately, valid while the space's epoch holds:
// a drawing whose symbols take turns between looks records each once.
struct VyrKeptSymbol {
    int16_t type, size, numX, numY, denX, denY, landscape;
    int16_t filled;  // 1: shapes hold them; 0: drawn as shapes; -1: nothing kept
    VyrMarkerShapes shapes;
    int kept[2];  // the space's numbers of the shapes' pels, -1 none
    int16_t stampCount;  // 0: none yet
    int16_t stampNext;   // the entry the next look takes once all are used
    unsigned stampEpoch;
    VyrKeptStamp stamps[kVyrKeptStamps];
};

// The screen's record adds the space it shares between the contexts of one window.
struct VyrScreenState {
    VyrGpiState gpi;  // first, so that the shared drawing code can take either
    PfGfx *space;
    int16_t useCount;
    VyrRect appliedClip;  // x, y, w, h as last applied; initially 0, 0, -1, -1
    VyrWindow *window;    // the window whose space this is, or null
    int16_t ownsSpace;    // 0 for a space the caller handed in
    VyrKeptSymbol symbol;
};

extern VyrDriver vyrScreenDriver;

// Process-wide settings: the resolution in dots per inch (80) and the
// display-quality flag (0).
int16_t vyrScreenResolution();
int16_t vyrScreenQuality();
// 1 when nothing the context draws can be seen now (a window no one sees):
// a paint may leave its drawing out.
int16_t vyrVgcUnseen(const VyrVgc *vgc);

// Entry points the layer calls for screen contexts.
void screenSetClip(VyrVgc *vgc, const VyrRect *rect);
// points: target corner 1, target corner 2, source corner (device pels).
void screenBlit(VyrVgc *vgc, const VyrPoint points[3]);
void screenImage(VyrVgc *vgc, const VyrBox boxes[2], int16_t mode, const VyrMonoImage *image, int32_t unused,
                 VyrRgb foreground, VyrRgb background);
// Metrics in world units of the context's text attributes; gap and left may be null.
void screenCharBox(VyrVgc *vgc, uint8_t character, int16_t *advance, int16_t *leftEdge, int16_t *rightGap);
void screenFontMetrics(VyrVgc *vgc, int16_t out[5]);
// The same in two steps, for measuring many characters of one size: the
// world units per cached unit of the context at a size (0 when nothing can
// be measured), then a character of a font at that scale.
double screenCharScale(const VyrVgc *vgc, int16_t size);
void screenCharBoxScaled(int16_t font, double scale, uint8_t character, int16_t *advance, int16_t *leftEdge,
                         int16_t *rightGap);

// The shared drawing code over a presentation space (vgc->ps).
void gpiStateInit(VyrGpiState *state, int16_t recycle, int16_t highestSlot, double pointsToPels);
void gpiStateFree(VyrGpiState *state);
// The line type the space draws for a context's line type and pattern word.
int gpiLineType(int16_t type, uint16_t pattern);
// The baseline direction for an angle in tenths of a degree, times 10000.
void gpiCharDirection(int16_t angle, int16_t *dx, int16_t *dy);
// The character cell for a size in points: 16.16 fixed pels.
int32_t gpiCellSize(const VyrVgc *vgc, const VyrGpiState *state, int16_t size);
void gpiSetMix(VyrVgc *vgc, VyrGpiState *state);
void gpiSetAreaAttrs(VyrVgc *vgc, VyrGpiState *state);
void gpiSetLineAttrs(VyrVgc *vgc, VyrGpiState *state, int16_t width);
// 1, or 0 when no logical font could be had (nothing applied).
int gpiSetCharAttrs(VyrVgc *vgc, VyrGpiState *state);
int16_t gpiFontId(VyrVgc *vgc, VyrGpiState *state, int16_t font);
void gpiClipPath(VyrVgc *vgc, VyrGpiState *state, int16_t n, const uint8_t *flags, const VyrPoint *points);
void gpiPath(VyrVgc *vgc, VyrGpiState *state, int16_t n, const uint8_t *flags, const VyrPoint *points,
             int16_t filled);
void gpiPolyline(VyrVgc *vgc, VyrGpiState *state, int16_t n, const VyrPoint *points);
void gpiPolygon(VyrVgc *vgc, VyrGpiState *state, int16_t n, const VyrPoint *points);
void gpiBox(VyrVgc *vgc, VyrGpiState *state, const VyrBox *corners);
void gpiText(VyrVgc *vgc, VyrGpiState *state, int16_t x, int16_t y, const char *text);
// A marker slot's symbol at device (x, y): a filled one of a solid fill from
// the pels the space keeps per kind, the others as a stamp of the symbol
// drawn whole once, or, where a stamp is not sound (exclusive-or, a clip
// path), handed back to be drawn as their shapes. kept starts with filled
// -1 and stampValid 0.
void gpiMarker(VyrVgc *vgc, VyrGpiState *state, VyrKeptSymbol *kept, int16_t x, int16_t y);
// offsets: one per character, each one's distance from (x, y) along the baseline.
void gpiTextAdvances(VyrVgc *vgc, VyrGpiState *state, int16_t x, int16_t y, const char *text,
                     const int16_t *offsets);

// The drawing slots of a device that draws through the screen's drawing code
// on a state of its own; State finds that state in a context (null: draw nothing).
template <VyrGpiState *(*State)(VyrVgc *)>
void vyrGpiInstallSlots(VyrDriver &d) {
    d.clipPath = [](VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
        if (VyrGpiState *s = State(vgc)) gpiClipPath(vgc, s, n, flags, points);
    };
    d.fillPath = [](VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
        if (VyrGpiState *s = State(vgc)) gpiPath(vgc, s, n, flags, points, 1);
    };
    d.strokePath = [](VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
        if (VyrGpiState *s = State(vgc)) gpiPath(vgc, s, n, flags, points, 0);
    };
    d.polyline = [](VyrVgc *vgc, int16_t n, const VyrPoint *points) {
        if (VyrGpiState *s = State(vgc)) gpiPolyline(vgc, s, n, points);
    };
    d.polygon = [](VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t) {
        if (VyrGpiState *s = State(vgc)) gpiPolygon(vgc, s, n, points);
    };
    d.box = [](VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        if (VyrGpiState *s = State(vgc)) {
            const VyrBox corners{x1, y1, x2, y2};
            gpiBox(vgc, s, &corners);
        }
    };
    d.drawText = [](VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
        if (VyrGpiState *s = State(vgc)) gpiText(vgc, s, x, y, text);
    };
}

