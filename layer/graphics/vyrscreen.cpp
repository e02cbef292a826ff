/*
 * Lets a drawing context draw into a window or a given presentation space through a table of
 * driver functions, and supplies the gpi functions other devices on such a space can share.
 * Opening binds the context to a state record; contexts on one window share its space and record
 * under a use count, and the last close frees them. A drawing call fetches the record, brings the
 * clip rectangle up to date, sends attributes only where they differ from the remembered ones,
 * converts the points and hands them to the space. Character measures need no space: they are
 * cached font values scaled into world units.
 */
#include "layer/graphics/vyrscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_font.h"
#include "platform/pf_gfx.h"
#include "layer/graphics/vyrfont.h"

namespace {

// Caps the characters drawRun takes from one string; the rest of a longer string is not drawn.
constexpr int kMaxTextLength = 512;

// Dots per inch, shared by the whole process. A record copies it as pels per point when it is
// made, so 80 gives 80 / 72 = 1.11; a later change does not reach existing records by itself.
int16_t g_resolution = 80;
int16_t g_quality = 0;
// A record is listed here from newRecord until dropRecord, which is how a second context on the
// same window finds the one already in use.
VyrArray g_screens{nullptr, static_cast<int32_t>(sizeof(void *)), 0};  // VyrScreenState pointers

// Packs as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
uint32_t packRgb(const VyrRgb4 &c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }

// attach stores a VyrScreenState in driverState, so this cast holds only while the VyrGpiState is
// the first member of that struct. The shared gpi functions can then work on the record without
// knowing its full type.
VyrGpiState *gpiOf(VyrVgc *vgc) {
    return vgc && vgc->ps && vgc->driverState ? static_cast<VyrGpiState *>(vgc->driverState) : nullptr;
}

VyrScreenState *screenOf(VyrVgc *vgc) {
    return vgc && vgc->ps && vgc->driverState ? static_cast<VyrScreenState *>(vgc->driverState) : nullptr;
}

// Points handed to the space, however many the call has.
bool toSpace(int16_t n, const VyrPoint *in, std::vector<PfGfxPoint> &out) {
    // An empty or missing point list leaves out untouched and returns false, which callers take as
    // nothing to draw.
    if (n <= 0 || !in) return false;
    out.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out[i] = PfGfxPoint{in[i].x, in[i].y};
    return true;
}

// screenOpen fills in deviceHeight only for windows; a context opened on a given space normally
// has none and asks the space.
int16_t spaceHeight(const VyrVgc *vgc) {
    return vgc->deviceHeight > 0 ? vgc->deviceHeight : static_cast<int16_t>(pfGfxHeight(vgc->ps));
}

// The context's clip rectangle (top-left origin) reaches the space only
// when it changed; a negative width or height removes the clipping.
void applyClip(VyrVgc *vgc) {
    // The comparison is with the record, not the context, because contexts on one window share the
    // space: when another context has drawn with a different rectangle, this one has to send its
    // own again.
    VyrScreenState *s = screenOf(vgc);
    if (!s) return;
    const VyrRect &c = vgc->clip;
    const VyrRect &a = s->appliedClip;
    if (c.x == a.x && c.y == a.y && c.w == a.w && c.h == a.h) return;
    if (c.w < 0 || c.h < 0) {
        pfGfxSetClipRect(s->space, nullptr);
    } else {
        // The space counts y from the bottom, so the rectangle is passed by its lower edge: height
        // 600, y 100 and h 50 give 600 - 100 - 50 = 450.
        const int16_t pm[4] = {c.x, static_cast<int16_t>(spaceHeight(vgc) - c.y - c.h), c.w, c.h};
        pfGfxSetClipRect(s->space, pm);
    }
    s->appliedClip = c;
}

bool removeContext(VyrArray *list, VyrVgc *vgc) {
    for (int32_t i = 0; i < list->count; ++i)
        if (vyrArrayPtr(list, i) == vgc) return vyrArrayRemove(list, i) != 0;
    return false;
}

// Compares addresses only, so a pointer to a window that is already gone is not followed here.
int isWindow(VyrWindow *w, void *argument) { return w == argument; }

// A window that was deleted before its contexts were closed is not touched.
VyrWindow *liveWindow(VyrWindow *w) { return w && vyrWinFind(isWindow, w) == w ? w : nullptr; }

// Makes and lists a record with one user. On failure it returns null and leaves the space open, so
// a caller that opened the space itself has to close it.
VyrScreenState *newRecord(PfGfx *space) {
    auto *s = static_cast<VyrScreenState *>(vyrMalloc(sizeof(VyrScreenState)));
    if (!s) return nullptr;
    // Slots 0 to 15 hold fonts, and the recycle flag makes gpiFontId reuse them once they are full
    // instead of failing.
    gpiStateInit(&s->gpi, 1, 15, g_resolution / 72.0);
    s->space = space;
    s->useCount = 1;
    // A negative size means no clipping. It equals the clip attach gives a context, so the first
    // drawing sends no clip unless one was set in between.
    s->appliedClip = VyrRect{0, 0, -1, -1};
    // A negative value marks the kept symbol as not worked out yet and makes keptShapes build it
    // on first use.
    s->symbol.filled = -1;
    s->symbol.stampCount = 0;
    s->symbol.stampNext = 0;
    if (!vyrArrayInsert(&g_screens, g_screens.count, &s)) {
        gpiStateFree(&s->gpi);
        vyrFree(s);
        return nullptr;
    }
    return s;
}

// Unlists the record before freeing it, so that recordOf cannot come across freed memory. The
// space is not closed here; that is up to screenClose.
void dropRecord(VyrScreenState *s) {
    for (int32_t i = 0; i < g_screens.count; ++i)
        if (vyrArrayPtr(&g_screens, i) == s) {
            vyrArrayRemove(&g_screens, i);
            break;
        }
    gpiStateFree(&s->gpi);
    vyrFree(s);
}

VyrScreenState *recordOf(PfGfx *space) {
    for (int32_t i = 0; i < g_screens.count; ++i) {
        auto *s = static_cast<VyrScreenState *>(vyrArrayPtr(&g_screens, i));
        if (s->space == space) return s;
    }
    return nullptr;
}

void attach(VyrVgc *vgc, VyrScreenState *s) {
    vgc->ps = s->space;
    vgc->driverState = s;
    vgc->driver = &vyrScreenDriver;
    vgc->clip = VyrRect{0, 0, -1, -1};
}

// Returns 1 when the context is usable and 0 on failure. The target is a presentation space or a
// window, depending on the flag, and is cast without a further check, so flag and target have to
// agree.
int16_t screenOpen(VyrVgc *vgc, int16_t flags, void *target, int32_t) {
    // The first screen context of the process builds the font list.
    if (!screenEnumFonts()) return 0;
    vgc->driver = &vyrScreenDriver;
    // A space passed in remains the caller's: ownsSpace is 0, so closing the context frees the
    // record but leaves the space open. Such a context gets a record of its own, without a search
    // for an existing one.
    if (flags & kVyrOpenPresentationSpace) {
        auto *space = static_cast<PfGfx *>(target);
        if (!space) return 0;
        VyrScreenState *s = newRecord(space);
        if (!s) {
            vyrAlertBeep(kAlertOutOfMemory);
            return 0;
        }
        s->ownsSpace = 0;
        attach(vgc, s);
        return 1;
    }
    auto *window = static_cast<VyrWindow *>(target);
    if (!window) return 1;  // a context without a space: it measures only
    // The window lists the context before the space is ready, so the failure paths below have to
    // take it off the list again or the window would keep a pointer to a context that never
    // opened.
    if (!vyrArrayInsert(&window->graphicsContexts, 0, &vgc)) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    // The first context opened on a window stores its space in paintSpace. Later ones find that
    // space and its record here and only raise the use count.
    auto *space = static_cast<PfGfx *>(window->paintSpace);
    VyrScreenState *s = space ? recordOf(space) : nullptr;
    if (s) {
        ++s->useCount;
    } else {
        space = window->clientWindow ? pfGfxOpenWindow(window->clientWindow) : nullptr;
        if (!space) {
            vyrAlertBeep(kAlertNoSystemObject);
            removeContext(&window->graphicsContexts, vgc);
            return 0;
        }
        s = newRecord(space);
        if (!s) {
            vyrAlertBeep(kAlertOutOfMemory);
            pfGfxClose(space);
            removeContext(&window->graphicsContexts, vgc);
            return 0;
        }
        // The record remembers its window so that closing can clear the window's pointers, and the
        // window remembers the space so that the next open shares it.
        s->window = window;
        s->ownsSpace = 1;
        window->paintSpace = space;
    }
    attach(vgc, s);
    // World y grows downwards, the space's upwards.
    vgc->flipY = 1;
    vgc->deviceWidth = static_cast<int16_t>(pfGfxWidth(space));
    vgc->deviceHeight = static_cast<int16_t>(pfGfxHeight(space));
    return 1;
}

// Closing a context without a record succeeds and does nothing, so a second close of the same
// context is harmless.
int16_t screenClose(VyrVgc *vgc) {
    auto *s = vgc ? static_cast<VyrScreenState *>(vgc->driverState) : nullptr;
    if (!s) return 1;
    // This has to be read before the record can be freed below.
    VyrWindow *window = liveWindow(s->window);
    // The window must not keep a context that no longer exists.
    if (window) removeContext(&window->graphicsContexts, vgc);
    vgc->driverState = nullptr;
    vgc->ps = nullptr;
    // With two contexts on a window the first close takes the count from 2 to 1 and stops here;
    // the second reaches 0 and goes on to release the space and the record.
    if (--s->useCount > 0) return 1;
    if (s->ownsSpace) {
        pfGfxClose(s->space);
        // Without this the next open on the window would pick up the closed space. Only the
        // pointer value is compared, as the space itself is gone by now.
        if (window && window->paintSpace == s->space) window->paintSpace = nullptr;
    }
    dropRecord(s);
    return 1;
}

// Parameter 1 is the resolution: 96 is taken, while 200 lies outside 40 to 120 and becomes 80.
// Only the record of the given context follows at once; others keep the ratio they were made with.
// Parameter 2 is the quality, taken as it comes.
void screenSetParam(VyrVgc *vgc, int16_t what, int32_t value) {
    if (what == 1) {
        g_resolution = static_cast<int16_t>(value >= 40 && value <= 120 ? value : 80);
        if (auto *s = static_cast<VyrGpiState *>(vgc ? vgc->driverState : nullptr)) {
            s->pointsToPels = g_resolution / 72.0;
            s->charValid = 0;
        }
    } else if (what == 2) {
        g_quality = static_cast<int16_t>(value);
    }
}

int16_t screenQueryParam(VyrVgc *, int16_t what) {
    switch (what) {
    case 0: return g_quality;
    case 1: return g_resolution;
    case 4: return 24;
    default: return 0;
    }
}

int16_t screenCurveQuality(VyrVgc *) { return g_quality ? 100 : 50; }
int16_t screenGradientSteps(VyrVgc *) { return g_quality ? 100 : 40; }

void screenClipPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (VyrGpiState *s = gpiOf(vgc)) gpiClipPath(vgc, s, n, flags, points);
}

void screenFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    // The shared gpi functions know nothing of the clip rectangle, so the screen functions bring
    // it up to date before calling them.
    applyClip(vgc);
    gpiPath(vgc, s, n, flags, points, 1);
}

void screenStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    applyClip(vgc);
    gpiPath(vgc, s, n, flags, points, 0);
}

void screenPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    applyClip(vgc);
    gpiPolyline(vgc, s, n, points);
}

void screenPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    applyClip(vgc);
    gpiPolygon(vgc, s, n, points);
}

void screenBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    applyClip(vgc);
    const VyrBox corners{x1, y1, x2, y2};
    gpiBox(vgc, s, &corners);
}

void screenDrawText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    applyClip(vgc);
    gpiText(vgc, s, x, y, text);
}

void screenTextAdvances(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *offsets) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s) return;
    applyClip(vgc);
    gpiTextAdvances(vgc, s, x, y, text, offsets);
}

// The record is a header of words, then the palette, then the lines of pels. Everything read from
// the header is checked against size first, and a record that does not fit is left undrawn.
void screenBitmap(VyrVgc *vgc, int16_t x, int16_t y, const uint8_t *record, int32_t size) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s || !record || size < kVyrBitmapHeaderSize) return;
    const int bits = vyrBitmapWord(record, 3);
    const int bytesPerLine = vyrBitmapWord(record, 5);
    const int lines = vyrBitmapWord(record, 6);
    const int paletteBytes = vyrBitmapWord(record, 7);
    if (vyrBitmapWord(record, 0) < 100 || (bits != 1 && bits != 4 && bits != 8)) return;
    // A palette needs four bytes for each colour the depth allows: 4 bits make 16 colours, so at
    // least 64 bytes.
    if (bytesPerLine <= 0 || lines <= 0 || paletteBytes < 4 * (1 << bits)) return;
    // Worked out in 64 bits so that the product of line length and line count cannot overflow and
    // slip under size.
    const int64_t need = int64_t{kVyrBitmapHeaderSize} + paletteBytes + int64_t{bytesPerLine} * lines;
    if (need > size) return;
    applyClip(vgc);
    gpiSetMix(vgc, s);
    const uint8_t *palette = record + kVyrBitmapHeaderSize;
    pfGfxBitmap(vgc->ps, x, y, bits, bytesPerLine, lines, palette, palette + paletteBytes);
}

// Draws a square reaching 3 pels to each side of every point, filled or outlined. It returns 2 * n
// even when there is nothing to draw on, so 10 points give 20, and 0 when n is not positive.
int16_t screenPolymarker(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t filled) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s || n <= 0 || !points) return static_cast<int16_t>(n > 0 ? 2 * n : 0);
    applyClip(vgc);
    if (filled) gpiSetAreaAttrs(vgc, s);
    else gpiSetLineAttrs(vgc, s, 1);
    for (int i = 0; i < n; ++i) {
        const int x = points[i].x, y = points[i].y;
        if (filled) {
            pfGfxBox(vgc->ps, x - 3, y - 3, x + 3, y + 3);
        } else {
            // The fifth point repeats the first, because a polyline does not close itself.
            const PfGfxPoint square[5] = {{static_cast<int16_t>(x - 3), static_cast<int16_t>(y - 3)},
                                          {static_cast<int16_t>(x + 3), static_cast<int16_t>(y - 3)},
                                          {static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3)},
                                          {static_cast<int16_t>(x - 3), static_cast<int16_t>(y + 3)},
                                          {static_cast<int16_t>(x - 3), static_cast<int16_t>(y - 3)}};
            pfGfxPolyline(vgc->ps, 5, square);
        }
    }
    return static_cast<int16_t>(2 * n);
}

// Filled symbols on a raster space (a window's backing image or an image)
// come from the pels the space keeps per kind, as on a bitmap.
void screenMarker(VyrVgc *vgc, int16_t x, int16_t y) {
    // The kept symbol lives in the record, so contexts sharing a space share it too; keptShapes
    // and stampMarker check whether it fits the context at hand.
    VyrScreenState *s = screenOf(vgc);
    if (!s) {
        vyrMarkerEmulate(vgc);
        return;
    }
    applyClip(vgc);
    gpiMarker(vgc, &s->gpi, &s->symbol, x, y);
}

int16_t screenPixels(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    VyrGpiState *s = gpiOf(vgc);
    std::vector<PfGfxPoint> p;
    if (!s || !toSpace(n, points, p)) return static_cast<int16_t>(n > 0 ? 2 * n : 0);
    // Pels are set in the line colour, so the line attributes have to be current first.
    gpiSetLineAttrs(vgc, s, 1);
    applyClip(vgc);
    pfGfxPixels(vgc->ps, n, p.data());
    return static_cast<int16_t>(2 * n);
}

int32_t screenDevQuery(int16_t what) {
    switch (what) {
    case 0: return 23;  // monochrome, 16 and 256 colours, true colour
    case 2:
    case 3: return pfScreenPixelWidth();
    default: return 0;
    }
}

// Accepts a narrower range than screenSetParam, 60 to 100, and changes no existing record; only
// records made later and contexts that measure without one see the new value.
int32_t screenDevSetParam(int16_t what, int32_t value) {
    if (what == 1) g_resolution = static_cast<int16_t>(value >= 60 && value <= 100 ? value : 80);
    return 0;
}

// World units per cached unit for a size: cached values are those of 96
// points at 72 dots per inch; pels become world units at the text scale,
// unless world units are pels. 0 when nothing can be measured.
double worldPerCachedUnit(const VyrVgc *vgc, int16_t size, bool direct, double textScale) {
    // A context that only measures has no state, so the process-wide resolution stands in. Size 12
    // at zoom 1 and 80 dots per inch gives 12 * 1.111 / 96 = 0.139 pels per cached unit, so a
    // cached width of 48 is 6.67 pels; a text scale of 2 halves that in world units.
    const auto *s = static_cast<const VyrGpiState *>(vgc->driverState);
    const double toPels = s ? s->pointsToPels : g_resolution / 72.0;
    const double pels = size * vgc->zoom * toPels / 96.0;
    if (direct) return pels;
    return textScale > 0 ? pels / textScale : 0;
}

// 2.5 becomes 3 and -2.5 becomes -3. The negated comparison is also true for a value that is not a
// number, which then yields 0 instead of an undefined conversion.
int16_t toWorld(double v) {
    // Rounded half away from zero and held in 16 bits.
    if (!(v < 32767.0)) return v != v ? 0 : 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v >= 0 ? v + 0.5 : v - 0.5);
}
}  // namespace

// Filled in once at program start; d{} leaves entries not named here zero or null. A maxLineWidth
// of 1 is what isWide compares with, so lines of 2 pels and more go through strokeWide.
VyrDriver vyrScreenDriver = [] {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    d.open = screenOpen;
    d.close = screenClose;
    d.setParam = screenSetParam;
    d.queryParam = screenQueryParam;
    d.curveQuality = screenCurveQuality;
    d.gradientSteps = screenGradientSteps;
    d.clipPath = screenClipPath;
    d.fillPath = screenFillPath;
    d.strokePath = screenStrokePath;
    d.polyline = screenPolyline;
    d.polygon = screenPolygon;
    d.box = screenBox;
    d.drawText = screenDrawText;
    d.textAdvances = screenTextAdvances;
    d.bitmap = screenBitmap;
    d.polymarker = screenPolymarker;
    d.marker = screenMarker;
    d.pixels = screenPixels;
    d.devQuery = screenDevQuery;
    d.devSetParam = screenDevSetParam;
    return d;
}();

int16_t vyrScreenResolution() { return g_resolution; }
int16_t vyrScreenQuality() { return g_quality; }

// A context without a space counts as seen.
int16_t vyrVgcUnseen(const VyrVgc *vgc) { return vgc && vgc->ps && pfGfxLeftOut(vgc->ps) ? 1 : 0; }

// Only stores the rectangle; the space learns of it when the next drawing calls applyClip.
void screenSetClip(VyrVgc *vgc, const VyrRect *rect) {
    if (vgc && rect) vgc->clip = *rect;
}

// The first two points are opposite target corners in either order, the third is the source
// position. Target x values 10 and 4 are sorted to 4 and 10, a width of six pels.
void screenBlit(VyrVgc *vgc, const VyrPoint points[3]) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s || !points) return;
    // Target corners are inclusive below and exclusive above, as the space
    // takes them; equal corners still copy one pel.
    auto span = [](int16_t a, int16_t b, int *lo, int *hi) {
        *lo = a < b ? a : b;
        *hi = a < b ? b : a;
        if (*hi == *lo) ++*hi;
    };
    int x1, x2, y1, y2;
    span(points[0].x, points[1].x, &x1, &x2);
    span(points[0].y, points[1].y, &y1, &y2);
    applyClip(vgc);
    pfGfxBlit(vgc->ps, x1, y1, x2, y2, points[2].x, points[2].y);
}

void screenImage(VyrVgc *vgc, const VyrBox boxes[2], int16_t mode, const VyrMonoImage *image, int32_t,
                 VyrRgb foreground, VyrRgb background) {
    VyrGpiState *s = gpiOf(vgc);
    if (!s || !boxes || !image || !image->bits || image->bytesPerRow <= 0 || image->rows <= 0) return;
    const VyrBox &src = boxes[1];
    // One bit per pel: 4 bytes per row make 32 pels, so source x may run from 0 to 31. A source
    // corner outside the image drops the whole call rather than being cut to fit.
    const int widthPels = image->bytesPerRow * 8;
    auto inside = [](int v, int limit) { return v >= 0 && v < limit; };
    if (!inside(src.x1, widthPels) || !inside(src.x2, widthPels) || !inside(src.y1, image->rows) ||
        !inside(src.y2, image->rows))
        return;
    // Target corners come top-down, as the window sees them.
    const int16_t h = spaceHeight(vgc);
    const VyrBox &dst = boxes[0];
    // Flips y for inclusive corners: at height 100, row 0 becomes 99 and row 99 becomes 0.
    const int16_t target[4] = {dst.x1, static_cast<int16_t>(h - 1 - dst.y1), dst.x2,
                               static_cast<int16_t>(h - 1 - dst.y2)};
    const int16_t source[4] = {src.x1, src.y1, src.x2, src.y2};
    auto pack = [](VyrRgb c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; };
    applyClip(vgc);
    gpiSetMix(vgc, s);
    pfGfxMonoImage(vgc->ps, target, source, image->bits, image->bytesPerRow, image->rows, mode == 2,
                   pack(foreground), pack(background));
}

// Gives the factor screenCharBoxScaled takes, so that a caller measuring many characters of one
// size works it out once. 0 means not measurable and makes those measures 0.
double screenCharScale(const VyrVgc *vgc, int16_t size) {
    if (!vgc || size <= 0) return 0;
    return worldPerCachedUnit(vgc, size, vgc->numX == vgc->denX, vgc->textScaleX);
}

// When the font has no cached values for the character, k stays 0 and the outputs are 0. Each
// output may be null. With a scale of 0.139 a cached advance of 48 comes out as 7.
void screenCharBoxScaled(int16_t font, double scale, uint8_t character, int16_t *advance, int16_t *leftEdge,
                         int16_t *rightGap) {
    int16_t v[3] = {0, 0, 0};
    double k = 0;
    if (scale != 0 && vyrFontCachedChar(vyrFontResolve(font), character, v)) k = scale;
    if (advance) *advance = toWorld(v[0] * k);
    if (leftEdge) *leftEdge = toWorld(v[1] * k);
    if (rightGap) *rightGap = toWorld(v[2] * k);
}

// Gives the same measures as screenCharScale followed by screenCharBoxScaled, with font and size
// taken from the context's text attributes.
void screenCharBox(VyrVgc *vgc, uint8_t character, int16_t *advance, int16_t *leftEdge, int16_t *rightGap) {
    int16_t v[3] = {0, 0, 0};
    double k = 0;
    if (vgc && vgc->text.size > 0 && vyrFontCachedChar(vyrFontResolve(vgc->text.font), character, v))
        k = worldPerCachedUnit(vgc, vgc->text.size, vgc->numX == vgc->denX, vgc->textScaleX);
    if (advance) *advance = toWorld(v[0] * k);
    if (leftEdge) *leftEdge = toWorld(v[1] * k);
    if (rightGap) *rightGap = toWorld(v[2] * k);
}

// Uses the vertical scale, unlike the character boxes, which use the horizontal one. Without
// cached metrics the five values are 0.
void screenFontMetrics(VyrVgc *vgc, int16_t out[5]) {
    if (!out) return;
    int16_t v[5] = {0, 0, 0, 0, 0};
    double k = 0;
    if (vgc && vgc->text.size > 0 && vyrFontCachedMetrics(vyrFontResolve(vgc->text.font), v))
        k = worldPerCachedUnit(vgc, vgc->text.size, vgc->numY == vgc->denY, vgc->textScaleY);
    for (int i = 0; i < 4; ++i) out[i] = toWorld(v[i] * k);
    out[4] = v[4];  // degrees: never scaled
}

// ---- The drawing code shared by the devices that draw on a presentation space.

void gpiStateInit(VyrGpiState *state, int16_t recycle, int16_t highestSlot, double pointsToPels) {
    // Zeroing clears the valid flags, so the first use of line, area and text attributes is not
    // mistaken for a repeat.
    std::memset(state, 0, sizeof *state);
    // -1 marks the mix as not sent yet, a state that zero could not be relied on to express.
    state->cachedMix = -1;
    state->pointsToPels = pointsToPels;
    state->fontIdsRecycle = recycle;
    state->highestFontSlot = highestSlot;
    vyrArrayInit(&state->fontIds, sizeof(int16_t));
}

void gpiStateFree(VyrGpiState *state) {
    vyrMarkerForgetStamp();
    // Only the font list is released; the state itself belongs to whoever holds it, as dropRecord
    // shows.
    if (state) vyrArrayFree(&state->fontIds);
}

int gpiLineType(int16_t type, uint16_t pattern) {
    switch (type) {
    case 2: return pfLineLongDash;
    case 3: return pfLineDot;
    case 4: return pfLineDashDot;
    case 5: return pfLineShortDash;
    case 6: return pfLineDashDoubleDot;
    // Only the two patterns with every other bit set get the alternating line; any other pattern
    // of type 7 is drawn solid.
    case 7: return pattern == 0xAAAA || pattern == 0x5555 ? pfLineAlternate : pfLineSolid;
    default: return pfLineSolid;
    }
}

void gpiCharDirection(int16_t angle, int16_t *dx, int16_t *dy) {
    if (angle == 0) {
        *dx = 1;
        *dy = 0;
        return;
    }
    // Angles are in tenths of a degree and the result is a direction, not a length: 450 is 45
    // degrees and gives 7071, 7071.
    const double a = vyrDegToRad(angle / 10.0);
    *dx = static_cast<int16_t>(std::trunc(std::cos(a) * 10000));
    *dy = static_cast<int16_t>(std::trunc(std::sin(a) * 10000));
}

int32_t gpiCellSize(const VyrVgc *vgc, const VyrGpiState *state, int16_t size) {
    const double pels = size * vgc->zoom * state->pointsToPels;
    // Example: 13.333 pels * 256 rounds to 3413, and shifted by 8 more bits this is 873728, which
    // is 13.332 in 16.16.
    const int32_t eighth = vyrRound(pels * 256);
    // 16.16 fixed with 8 fraction bits; sizes beyond the fixed range are held.
    if (eighth >= (1 << 23)) return INT32_MAX & ~0xFF;
    // From 32768 pels on, the shift would leave the 32-bit range, hence the limit above. Zero and
    // negative sizes give 0, which drawRun takes as nothing to draw.
    return eighth <= 0 ? 0 : eighth << 8;
}

// Any mix other than transparent and xor is treated as replace. The last mix sent is remembered in
// the state, so whoever changes the space's mix by another way must update cachedMix too.
void gpiSetMix(VyrVgc *vgc, VyrGpiState *state) {
    int16_t mix = vgc->mix;
    if (mix != kVyrMixTransparent && mix != kVyrMixXor) mix = kVyrMixReplace;
    if (state->cachedMix == mix) return;
    pfGfxSetMix(vgc->ps, mix);
    state->cachedMix = mix;
}

void gpiSetAreaAttrs(VyrVgc *vgc, VyrGpiState *state) {
    gpiSetMix(vgc, state);
    const uint32_t colour = packRgb(vgc->fill.rgb);
    if (state->areaValid && state->areaColour == colour) return;
    pfGfxSetFillColour(vgc->ps, colour);
    state->areaColour = colour;
    state->areaValid = 1;
}

namespace {

// The shapes of the context's symbol on the space, or null when it has none.
const VyrMarkerShapes *keptShapes(VyrVgc *vgc, VyrKeptSymbol *k) {
    const int16_t type = vgc->markerType, size = vgc->markerSize;
    // The shapes are in pels, so they depend on the mapping ratios and orientation as well as on
    // type and size. A change in any of them rebuilds the symbol; a result of no filled shapes is
    // remembered in the same way.
    if (k->filled < 0 || k->type != type || k->size != size || k->numX != vgc->numX || k->numY != vgc->numY ||
        k->denX != vgc->denX || k->denY != vgc->denY || k->landscape != vgc->landscape) {
        k->filled = vyrMarkerFilledShapes(vgc, type, size, &k->shapes) ? 1 : 0;
        for (int i = 0; i < 2; ++i) {
            // -1 means the space keeps nothing for this shape; gpiMarker then has the path fill to
            // fall back on.
            k->kept[i] = -1;
            if (k->filled != 1 || i >= k->shapes.count) continue;
            PfGfxPoint points[13];
            const VyrMarkerShapes &m = k->shapes;
            for (int j = 0; j < m.points[i]; ++j) points[j] = PfGfxPoint{m.at[i][j].x, m.at[i][j].y};
            // Only type 5 has curves and needs its point flags. The points buffer holds 13, so a
            // shape must not have more.
            k->kept[i] = pfGfxKeepShape(vgc->ps, m.points[i], type == 5 ? m.flags[i] : nullptr, points);
        }
        k->type = type;
        k->size = size;
        k->numX = vgc->numX;
        k->numY = vgc->numY;
        k->denX = vgc->denX;
        k->denY = vgc->denY;
        k->landscape = vgc->landscape;
    }
    return k->filled == 1 ? &k->shapes : nullptr;
}

}  // namespace

namespace {

// The context's symbol drawn whole, as it is drawn anywhere, on a stamp of
// the space, centred; -1 when the symbol cannot be a stamp.
int recordStamp(VyrVgc *vgc) {
    if (vgc->markerType < 1 || vgc->markerType > kVyrMarkerCount || vgc->markerSize == 0) return -1;
    const auto f = static_cast<int16_t>(std::abs(vgc->markerSize / 2));
    const int reach = std::max(std::abs(vyrVgcMapX(vgc, 0, f)), std::abs(vyrVgcMapY(vgc, 0, f)));
    // Leaves room for half the symbol, the line width and 2 pels of margin. If half the size maps
    // to 15 pels across and 12 down, a line of width 1 gives 15 + 1 + 2 = 18, and the symbol is
    // drawn centred at 18, 18.
    const int extent = reach + std::max<int>(vgc->deviceLineWidth, 1) + 2;
    if (!pfGfxStampBegin(vgc->ps, extent)) return -1;
    const int drawn = vyrDrawMarkerAt(vgc, static_cast<int16_t>(extent), static_cast<int16_t>(extent));
    // The recording is ended even when nothing was drawn, so that later drawing does not go into
    // the stamp.
    const int stamp = pfGfxStampEnd(vgc->ps);
    return drawn ? stamp : -1;
}

// The symbol set down as a stamp; false when it is drawn as its shapes.
bool stampMarker(VyrVgc *vgc, VyrGpiState *state, VyrKeptSymbol *kept, int16_t x, int16_t y) {
    if (vyrVgcFillNeedsEmulation(vgc)) return false;
    gpiSetMix(vgc, state);  // the space's mix is set only as it draws
    if (!pfGfxStampsSound(vgc->ps)) return false;
    const VyrMarkerLook key = vyrMarkerLookOf(vgc);
    const unsigned epoch = pfGfxStampEpoch(vgc->ps);
    // Stamp numbers hold only within one epoch of the space's store. Once it has moved on, the
    // remembered numbers may mean other stamps or none, so they are forgotten.
    if (kept->stampEpoch != epoch) {
        kept->stampCount = kept->stampNext = 0;
        kept->stampEpoch = epoch;
    }
    const VyrKeptStamp *found = nullptr;
    // Looks are compared byte by byte, padding included, so vyrMarkerLookOf has to fill the whole
    // struct the same way for equal looks.
    for (int i = 0; i < kept->stampCount && !found; ++i)
        if (std::memcmp(&key, &kept->stamps[i].key, sizeof key) == 0) found = &kept->stamps[i];
    if (!found) {
        const int stamp = recordStamp(vgc);
        // The new stamp already belongs to the new epoch, so the older entries go and it takes
        // slot 0.
        if (pfGfxStampEpoch(vgc->ps) != kept->stampEpoch) {  // the space's full store started again
            kept->stampCount = kept->stampNext = 0;
            kept->stampEpoch = pfGfxStampEpoch(vgc->ps);
        }
        int slot = kept->stampCount;
        if (slot < kVyrKeptStamps) {
            ++kept->stampCount;
        } else {
            // When the table is full, stampNext walks round it and replaces the entries in turn,
            // starting with slot 0.
            slot = kept->stampNext;
            kept->stampNext = static_cast<int16_t>((slot + 1) % kVyrKeptStamps);
        }
        // A failed recording is kept as well, with stamp -1, so the same look is not recorded
        // again for each marker; the return below then reports false.
        kept->stamps[slot] = VyrKeptStamp{key, stamp};
        found = &kept->stamps[slot];
    }
    return found->stamp >= 0 && pfGfxStamp(vgc->ps, found->stamp, x, y);
}

}  // namespace

void gpiMarker(VyrVgc *vgc, VyrGpiState *state, VyrKeptSymbol *kept, int16_t x, int16_t y) {
    // Outlines and the dot a circle of a pel's size becomes are drawn whole
    // as stamps, or as their shapes.
    const VyrMarkerShapes *shapes = vyrMarkerDrawnFilled(vgc) ? keptShapes(vgc, kept) : nullptr;
    if (!shapes) {
        if (stampMarker(vgc, state, kept, x, y)) vyrMarkerSetAsStamp(vgc);
        else vyrMarkerEmulate(vgc);
        return;
    }
    gpiSetAreaAttrs(vgc, state);
    const bool curved = vgc->markerType == 5;
    for (int k = 0; k < shapes->count; ++k) {
        // The space may not hold the kept shape; the same points are then filled as a path at the
        // same place.
        if (pfGfxFillKeptShape(vgc->ps, kept->kept[k], x, y)) continue;
        PfGfxPoint points[13];
        for (int i = 0; i < shapes->points[k]; ++i) points[i] = PfGfxPoint{shapes->at[k][i].x, shapes->at[k][i].y};
        pfGfxFillShapeAsPath(vgc->ps, x, y, shapes->points[k], curved ? shapes->flags[k] : nullptr, points);
    }
}

// The width is an argument because callers differ: thin lines pass 1, whatever the context's own
// width, and strokeWide passes deviceLineWidth.
void gpiSetLineAttrs(VyrVgc *vgc, VyrGpiState *state, int16_t width) {
    gpiSetMix(vgc, state);
    const VyrLineAttr &l = vgc->line;
    const uint32_t colour = packRgb(l.rgb);
    if (state->lineValid && state->lineColour == colour && state->lineWidth == width &&
        state->startEnd == l.startEnd && state->endEnd == l.endEnd && state->appliedLinePattern == l.pattern &&
        state->appliedLineType == l.type)
        return;
    // The space has one setting for both ends, so a round end on either side makes both round.
    const bool round = l.startEnd == 2 || l.endEnd == 2;
    pfGfxSetLine(vgc->ps, colour, width, static_cast<PfLineType>(gpiLineType(l.type, l.pattern)), round);
    state->lineColour = colour;
    state->lineWidth = width;
    state->startEnd = l.startEnd;
    state->endEnd = l.endEnd;
    state->linePattern = static_cast<int16_t>(l.pattern);
    state->appliedLinePattern = l.pattern;
    state->appliedLineType = l.type;
    state->lineValid = 1;
}

// Returns the font's slot plus one, or -1 when none can be had. A font already in the list keeps
// its slot.
int16_t gpiFontId(VyrVgc *vgc, VyrGpiState *state, int16_t font) {
    (void)vgc;
    VyrArray &ids = state->fontIds;
    for (int32_t i = 0; i < ids.count; ++i)
        if (*static_cast<int16_t *>(vyrArrayAt(&ids, i)) == font) return static_cast<int16_t>(i + 1);
    int32_t slot;
    if (state->fontIdCounter > state->highestFontSlot) {
        if (!state->fontIdsRecycle) {
            vyrAlertBeep(kAlertNoSystemObject);
            return -1;
        }
        // With a highest slot of 15, the first 16 fonts fill slots 0 to 15. The 17th finds the
        // counter at 16, and 16 % 16 = 0 puts it in slot 0, in place of the first font.
        slot = state->fontIdCounter % (state->highestFontSlot + 1);
        if (slot >= ids.count) return -1;
        *static_cast<int16_t *>(vyrArrayAt(&ids, slot)) = font;
    } else {
        slot = ids.count;
        if (!vyrArrayInsert(&ids, slot, &font)) {
            vyrAlertBeep(kAlertOutOfMemory);
            return -1;
        }
    }
    // Keeps the counter inside 16 bits. It restarts just above the highest slot, not at 0, because
    // the list is full and slots must still be reused rather than added.
    if (++state->fontIdCounter > 32000) state->fontIdCounter = static_cast<int16_t>(state->highestFontSlot + 1);
    return static_cast<int16_t>(slot + 1);
}

// Apart from the mix, nothing is sent to the space: the values are left in the state, where
// drawRun reads them. Returns 0 when the font gets no slot, with the earlier text attributes
// unchanged.
int gpiSetCharAttrs(VyrVgc *vgc, VyrGpiState *state) {
    gpiSetMix(vgc, state);
    const VyrTextAttr &t = vgc->text;
    int16_t font = 0;  // the default font
    // A font number outside the font list falls back to font 0 and takes up no slot.
    if (t.font >= 0 && t.font < vyrFontCount()) {
        const int16_t id = gpiFontId(vgc, state, t.font);
        if (id < 0) return 0;
        font = t.font;
    }
    const uint32_t colour = packRgb(t.rgb);
    const int32_t cell = gpiCellSize(vgc, state, t.size);
    if (state->charValid && state->textColour == colour && state->fontIndex == font && state->textAngle == t.angle &&
        state->cellSize == cell)
        return 1;
    state->textColour = colour;
    state->fontIndex = font;
    state->textAngle = t.angle;
    state->cellSize = cell;
    state->appliedFont = font;
    // Turns the 16.16 cell size back into pels: 873728 / 65536 = 13.332.
    state->appliedCell = cell / 65536.0;
    gpiCharDirection(t.angle, &state->directionX, &state->directionY);
    state->charValid = 1;
    return 1;
}

void gpiClipPath(VyrVgc *vgc, VyrGpiState *, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    if (!vgc || !vgc->ps) return;
    std::vector<PfGfxPoint> p;
    // Without usable points the space is given a path of no points, so this call still has an
    // effect, unlike the drawing functions.
    if (!flags || !points || !toSpace(n, points, p)) {
        pfGfxSetClipPath(vgc->ps, 0, nullptr, nullptr);
        return;
    }
    pfGfxSetClipPath(vgc->ps, n, flags, p.data());
}

namespace {
// A wide line is a stroked path in the line colour: the area colour follows
// the line for the duration, as a stroked path's inside is painted with it.
void strokeWide(VyrVgc *vgc, VyrGpiState *state, int16_t n, const uint8_t *flags, const PfGfxPoint *p) {
    const VyrRgb4 saved = vgc->fill.rgb;
    vgc->fill.rgb = vgc->line.rgb;
    gpiSetAreaAttrs(vgc, state);
    gpiSetLineAttrs(vgc, state, vgc->deviceLineWidth);
    pfGfxPath(vgc->ps, n, flags, p, false);
    // The context gets its fill colour back, while the state goes on remembering the line colour,
    // which is what the space now has. The next fill sees the difference and sends its own colour.
    vgc->fill.rgb = saved;
}

bool isWide(const VyrVgc *vgc) { return vgc->driver && vgc->deviceLineWidth > vgc->driver->maxLineWidth; }
}  // namespace

// Fills with the area colour when filled is set; otherwise strokes the outline, by way of
// strokeWide if the line is wider than the driver's limit.
void gpiPath(VyrVgc *vgc, VyrGpiState *state, int16_t n, const uint8_t *flags, const VyrPoint *points,
             int16_t filled) {
    std::vector<PfGfxPoint> p;
    if (!vgc || !vgc->ps || !state || !flags || !toSpace(n, points, p)) return;
    if (filled) {
        gpiSetAreaAttrs(vgc, state);
        pfGfxPath(vgc->ps, n, flags, p.data(), true);
    } else if (isWide(vgc)) {
        strokeWide(vgc, state, n, flags, p.data());
    } else {
        gpiSetLineAttrs(vgc, state, 1);
        pfGfxPath(vgc->ps, n, flags, p.data(), false);
    }
}

void gpiPolyline(VyrVgc *vgc, VyrGpiState *state, int16_t n, const VyrPoint *points) {
    std::vector<PfGfxPoint> p;
    if (!vgc || !vgc->ps || !state || n < 2 || !toSpace(n, points, p)) return;
    if (isWide(vgc)) {
        // A point on the pel of the one before adds nothing to a wide line
        // but work for its stroker: a long curve has many on each pel.
        const auto kept = std::unique(p.begin() + 1, p.end(), [](const PfGfxPoint &a, const PfGfxPoint &b) {
            return a.x == b.x && a.y == b.y;
        });
        // The search began at the second point, so two points remain even when all of them
        // coincide: A, A, A becomes A, A, and A, A, A, B becomes A, A, B.
        p.erase(kept, p.end());
        if (p.size() < 2) p.push_back(p.front());
        const std::vector<uint8_t> flags(p.size(), 0);
        strokeWide(vgc, state, static_cast<int16_t>(p.size()), flags.data(), p.data());
        return;
    }
    gpiSetLineAttrs(vgc, state, 1);
    pfGfxPolyline(vgc->ps, n, p.data());
}

void gpiPolygon(VyrVgc *vgc, VyrGpiState *state, int16_t n, const VyrPoint *points) {
    std::vector<PfGfxPoint> p;
    if (!vgc || !vgc->ps || !state || !toSpace(n, points, p)) return;
    gpiSetAreaAttrs(vgc, state);
    pfGfxPolygon(vgc->ps, n, p.data());
}

void gpiBox(VyrVgc *vgc, VyrGpiState *state, const VyrBox *corners) {
    if (!vgc || !vgc->ps || !state || !corners) return;
    gpiSetAreaAttrs(vgc, state);
    pfGfxBox(vgc->ps, corners->x1, corners->y1, corners->x2, corners->y2);
}

namespace {
void drawRun(VyrVgc *vgc, VyrGpiState *state, int16_t x, int16_t y, const char *text, const int16_t *offsets) {
    if (!vgc || !vgc->ps || !state || !text) return;
    // The limit is tested before the character, so a string without an end mark is read for at
    // most kMaxTextLength bytes.
    int length = 0;
    while (length < kMaxTextLength && text[length]) ++length;
    if (length == 0) return;
    // Without a logical font the text keeps the attributes already set.
    gpiSetCharAttrs(vgc, state);
    // Nothing is drawn when no text attributes were ever set, or when the size came to 0.
    if (!state->charValid || state->appliedCell <= 0) return;
    PfTextStyle style;
    style.face = vyrFontPlatformFace(state->appliedFont);
    style.pixelSize = state->appliedCell;
    style.dirX = state->directionX;
    style.dirY = state->directionY;
    style.rgb = state->textColour;
    pfFontDrawText(vgc->ps, style, x, y, text, length, offsets);
}
}  // namespace

void gpiText(VyrVgc *vgc, VyrGpiState *state, int16_t x, int16_t y, const char *text) {
    drawRun(vgc, state, x, y, text, nullptr);
}

void gpiTextAdvances(VyrVgc *vgc, VyrGpiState *state, int16_t x, int16_t y, const char *text,
                     const int16_t *offsets) {
    // Null offsets would make drawRun act as gpiText does, so a call without them draws nothing
    // instead.
    if (!offsets) return;
    drawRun(vgc, state, x, y, text, offsets);
}
