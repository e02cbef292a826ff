#include "app/files/exportdrv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objdraw.h"
#include "app/drawing/objlist.h"
#include "app/drawing/printdlg.h"
#include "app/files/drawfile_services.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrai.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrgem.h"
#include "layer/graphics/vyrhpgl.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrmet.h"
#include "layer/graphics/vyrprinter.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrtiff.h"
#include "layer/graphics/vyrwmf.h"
#include "resources/zelk_ids.h"

namespace {

constexpr uint8_t kVdiPalette[16][3] = {
    {255, 255, 255}, {0, 0, 0},   {255, 0, 0},   {0, 255, 0},    {0, 0, 255},   {0, 255, 255},
    {255, 255, 0},   {255, 0, 255}, {170, 170, 170}, {85, 85, 85}, {85, 0, 0},   {0, 85, 0},
    {0, 0, 85},      {0, 85, 85},  {85, 85, 0},   {85, 0, 85},
};

// A picture held in memory by the bitmap drivers: full colour while drawn.
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 30;

ObjectList *documentObjects(DrawingDoc *doc) { return doc ? doc->objects : nullptr; }

GraphicObject *objectAt(ObjectList *list, int32_t i) { return static_cast<GraphicObject *>(objListGet(list, i)); }

// "%s %s" of the progress verb and a format's name.
void progressTitle(StringId name, char *out, size_t size) {
    std::snprintf(out, size, "%s %s", vyrGetString(kStrExportProgressVerb), vyrGetString(name));
}

// One context for the whole of a driver: closed on every way out.
struct Context {
    VyrVgc *vgc = nullptr;
    explicit Context(int16_t device) : vgc(vyrVgcOpen(device, 0, nullptr, 0)) {}
    ~Context() {
        if (vgc) vyrVgcClose(vgc);
    }
    // Closes now; the device's verdict on its output.
    int close() {
        const int r = vgc ? vyrVgcClose(vgc) : 0;
        vgc = nullptr;
        return r;
    }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

struct Progress {
    VyrProgress *form = nullptr;
    Progress(DrawingDoc *doc, StringId name, int32_t minimum) {
        char title[160];
        progressTitle(name, title, sizeof title);
        form = openExportProgress(doc, title, minimum);
    }
    Progress(DrawingDoc *doc, const char *title, int32_t minimum) : form(openExportProgress(doc, title, minimum)) {}
    Progress() = default;
    ~Progress() { closeExportProgress(form); }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;
};

void setScale(VyrVgc *vgc, double scale) {
    vgc->scaleX = vgc->scaleY = scale;
    vyrVgcRatio(scale, &vgc->numX, &vgc->denX);
    vyrVgcRatio(scale, &vgc->numY, &vgc->denY);
}

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

void pageOf(const DrawingDoc *doc, int16_t *w, int16_t *h) {
    *w = doc->page.w;
    *h = doc->page.h;
}

// The bitmap drivers' common part: context, mapping, bitmap, objects. The
// writer saves and releases the bitmap.
template <typename Writer>
int bitmapExport(ObjectList *objects, bool selectedBounds, int16_t depthCode, int32_t resolution,
                 bool pcx, VyrProgress *progress, int16_t percentScale, Writer write) {
    VyrRect bounds{};
    objectListBounds(objects, &bounds, selectedBounds ? 1 : 0);
    int32_t w = 0, h = 0;
    if (!bitmapExtentFits(&bounds, resolution, depthCode, &w, &h)) {
        vyrAlert(kAlertPictureTooLarge, 1, static_cast<int>(resolution));
        return 0;
    }
    Context c(kVyrDevBitmap);
    if (!c.vgc) return 0;
    const double scale = resolution / static_cast<double>(kPageUnitsPerInch);
    setScale(c.vgc, scale);
    // Curves stay in world units: a resolution scaled in would shrink a
    // rounded box's corners to nothing.
    c.vgc->unitsPerCm = 600.0;
    c.vgc->worldOffsetX = static_cast<int16_t>(-bounds.x);
    c.vgc->worldOffsetY = static_cast<int16_t>(-bounds.y);
    keepVgcTransform(c.vgc);
    VyrRect device{};
    vyrVgcMapRect(c.vgc, 0, &bounds, &device);
    // An empty drawing still makes a picture: one white line of 32 pixels.
    device.x = device.y = 0;
    device.w = static_cast<int16_t>((std::max<int16_t>(device.w, 1) + 31) / 32 * 32);
    device.h = std::max<int16_t>(device.h, 1);
    if (pcx) device.h = static_cast<int16_t>((device.h + 15) / 16 * 16);
    c.vgc->deviceHeight = device.h;
    c.vgc->deviceWidth = device.w;
    if (!vyrBmpOpen(c.vgc, &device, depthCode, resolution)) return 0;
    const int drawn = drawObjectList(progress, "", objects, c.vgc, percentScale, progress ? 1 : 0);
    if (drawn != 1) return drawn;
    int result = write(c.vgc);
    if (result != 1) return result == -1 ? -1 : 0;
    if (!c.close()) result = 0;
    return result;
}

}  // namespace

int drawObjectList(VyrProgress *progress, const char *text, ObjectList *objects, VyrVgc *vgc, int16_t percentScale,
                   int16_t withProgress) {
    const int32_t count = objListCount(objects, 1);
    for (int32_t i = 1; i <= count; ++i) {
        if (withProgress && !(i & 16)) {
            const auto percent = static_cast<int16_t>(int64_t{percentScale} * i / count);
            if (!vyrProgressSet(progress, percent, text ? text : "")) return -1;
        }
        const GraphicObject *o = objectAt(objects, i);
        const GraphicClass *c = classOf(o);
        if (c && c->draw) c->draw(vgc, o);
    }
    return 1;
}

namespace {

// A filled symbol on a bitmap: the kind and colour of its pels, and the
// device point they are set about.
struct SymbolPels {
    int16_t type = 0, size = 0, x = 0, y = 0;
    VyrRgb4 rgb{};
    bool sameKind(const SymbolPels &o) const {
        return type == o.type && size == o.size && rgb.red == o.rgb.red && rgb.green == o.rgb.green &&
               rgb.blue == o.rgb.blue;
    }
    uint32_t point() const { return uint32_t{static_cast<uint16_t>(x)} << 16 | static_cast<uint16_t>(y); }
};

// Whether a type and size are a filled symbol, asked once for a run of like ones.
struct FilledKinds {
    int16_t type = 0, size = 0;
    bool known = false, filled = false;
    bool of(const VyrVgc *vgc, int16_t t, int16_t s) {
        if (!known || t != type || s != size) {
            VyrMarkerShapes shapes;
            filled = vyrMarkerFilledShapes(vgc, t, s, &shapes) != 0;
            type = t;
            size = s;
            known = true;
        }
        return filled;
    }
};

// A marker whose pels depend on its device point alone, with what it sets.
bool symbolPels(VyrVgc *vgc, const GraphicObject *o, FilledKinds &kinds, SymbolPels *out) {
    if (o->type != kObjMarker || o->value2 == 0) return false;
    objectAttributesToVgc(vgc, o);
    if (vgc->outlineOnly || vgc->fill.interior != 1 || vgc->mix != kVyrMixReplace || vyrVgcFillNeedsEmulation(vgc) ||
        !kinds.of(vgc, o->value1, o->value2))
        return false;
    out->type = o->value1;
    out->size = o->value2;
    out->rgb = vgc->fill.rgb;
    vyrVgcMap(vgc, 0, o->anchorX, o->anchorY, &out->x, &out->y);
    return true;
}

// What a symbol drawn as its shapes hands its device, call by call: the
// slot, its values and device points, and the context's attributes at the
// call. Two symbols that hand over the same calls set the same pels; when
// every call replaces what it covers, the second of two in a row changes
// nothing.
struct DeviceCalls {
    std::vector<uint8_t> bytes;
    size_t used = 0;
    bool replacing = true;  // false: a call that may not replace what it covers, or one not kept

    void clear() {
        used = 0;
        replacing = true;
    }
    bool same(const DeviceCalls &o) const { return used == o.used && std::memcmp(bytes.data(), o.bytes.data(), used) == 0; }
    void raw(const void *from, size_t n) {
        // Called from inside a driver slot: out of memory, the calls are
        // only not kept, and the symbol is drawn as ever.
        if (used + n > bytes.size()) {
            try {
                bytes.resize(std::max(2 * bytes.size(), used + n + 256));
            } catch (const std::bad_alloc &) {
                replacing = false;
                return;
            }
        }
        std::memcpy(bytes.data() + used, from, n);
        used += n;
    }
    void call(const VyrVgc *vgc, int16_t slot, std::initializer_list<int16_t> values, int16_t n = 0,
              const VyrPoint *points = nullptr, const uint8_t *flags = nullptr) {
        struct Head {
            int16_t slot, n, values[7];
            VyrFillAttr fill;
            VyrLineAttr line;
            int16_t deviceLineWidth, mix, outlineOnly;
            VyrRect clip;
        } head;
        std::memset(&head, 0, sizeof head);  // the bytes compared are the values alone
        head.slot = slot;
        head.n = n;
        std::copy(values.begin(), values.begin() + std::min<size_t>(values.size(), 7), head.values);
        head.fill = vgc->fill;
        head.line = vgc->line;
        head.deviceLineWidth = vgc->deviceLineWidth;
        head.mix = vgc->mix;
        head.outlineOnly = vgc->outlineOnly;
        head.clip = vgc->clip;
        raw(&head, sizeof head);
        if (n > 0 && points) raw(points, sizeof(VyrPoint) * static_cast<size_t>(n));
        if (n > 0 && flags) raw(flags, static_cast<size_t>(n));
        if (vgc->mix != kVyrMixReplace) replacing = false;
    }
};

thread_local DeviceCalls *t_calls = nullptr;

// The context's driver with its drawing slots keeping their calls instead
// of drawing; slots the driver lacks stay empty, so that the layer draws
// through the same slots. Null for a driver that does more than draw in an
// object's bracket.
std::optional<VyrDriver> keepingDriver(const VyrDriver &d) {
    if (d.beginArea || d.endArea || d.setTag) return std::nullopt;
    VyrDriver k = d;
    using P = const VyrPoint *;
    using F = const uint8_t *;
    if (k.clipPath) k.clipPath = [](VyrVgc *v, int16_t n, F f, P p) { t_calls->call(v, 1, {}, n, p, f); };
    if (k.fillPath) k.fillPath = [](VyrVgc *v, int16_t n, F f, P p) { t_calls->call(v, 2, {}, n, p, f); };
    if (k.strokePath) k.strokePath = [](VyrVgc *v, int16_t n, F f, P p) { t_calls->call(v, 3, {}, n, p, f); };
    if (k.polyline) k.polyline = [](VyrVgc *v, int16_t n, P p) { t_calls->call(v, 4, {}, n, p); };
    if (k.polygon) k.polygon = [](VyrVgc *v, int16_t n, P p, int16_t z) { t_calls->call(v, 5, {z}, n, p); };
    if (k.box) k.box = [](VyrVgc *v, int16_t a, int16_t b, int16_t c, int16_t e) { t_calls->call(v, 6, {a, b, c, e}); };
    if (k.roundBox)
        k.roundBox = [](VyrVgc *v, int16_t a, int16_t b, int16_t c, int16_t e) { t_calls->call(v, 7, {a, b, c, e}); };
    if (k.fillRoundBox)
        k.fillRoundBox = [](VyrVgc *v, int16_t a, int16_t b, int16_t c, int16_t e) { t_calls->call(v, 8, {a, b, c, e}); };
    if (k.arcPie)
        k.arcPie = [](VyrVgc *v, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t s, int16_t e) {
            t_calls->call(v, 9, {pie, cx, cy, rx, ry, s, e});
        };
    // Texts, images and the slots that answer are not kept: such a symbol is drawn.
    if (k.drawText) k.drawText = [](VyrVgc *, int16_t, int16_t, const char *) { t_calls->replacing = false; };
    if (k.markedText) k.markedText = [](VyrVgc *, int16_t, int16_t, const char *) { t_calls->replacing = false; };
    if (k.textAdvances)
        k.textAdvances = [](VyrVgc *, int16_t, int16_t, const char *, const int16_t *) { t_calls->replacing = false; };
    if (k.bitmap) k.bitmap = [](VyrVgc *, int16_t, int16_t, const uint8_t *, int32_t) { t_calls->replacing = false; };
    if (k.polymarker)
        k.polymarker = [](VyrVgc *, int16_t, P, int16_t) -> int16_t {
            t_calls->replacing = false;
            return 0;
        };
    if (k.pixels)
        k.pixels = [](VyrVgc *, int16_t, P) -> int16_t {
            t_calls->replacing = false;
            return 0;
        };
    // A bitmap's slot hands every symbol that is not a filled one back to be
    // drawn as its shapes, unless it sets it down as a stamp: its look and
    // device point are kept with the shapes, so that like calls are like pels
    // either way.
    if (k.marker)
        k.marker = [](VyrVgc *v, int16_t x, int16_t y) {
            const VyrMarkerLook look = vyrMarkerLookOf(v);
            t_calls->raw(&look, sizeof look);
            t_calls->call(v, 10, {x, y});
            vyrMarkerEmulate(v);
        };
    return k;
}

// A marker the device draws as its shapes: not a filled symbol.
bool drawnAsShapes(const VyrVgc *vgc, const GraphicObject *o, FilledKinds &kinds) {
    return o->type == kObjMarker && o->value2 != 0 && !kinds.of(vgc, o->value1, o->value2);
}

}  // namespace

void drawBitmapObjects(VyrVgc *vgc, ObjectList *objects) {
    const int32_t count = objListCount(objects, 1);
    FilledKinds kinds;
    // Runs of like symbols, numbered, and the last run that drew at each
    // point: within a run every pel a symbol sets has the run's colour and
    // keeps it, so a symbol at a point its run has already drawn sets
    // nothing new.
    SymbolPels run, next;
    uint32_t runNumber = 0;
    bool inRun = false;
    std::unordered_map<uint32_t, uint32_t> drawnBy;
    // The calls of the object drawn last when it was a symbol drawn as its
    // shapes. They are kept only while the device draws such symbols as
    // shapes: one it sets down as a stamp is cheaper drawn than kept, and the
    // same stamp again at the same point is known without them.
    VyrDriver *device = vgc->driver;
    std::optional<VyrDriver> keeping = keepingDriver(*device);
    DeviceCalls calls, lastCalls;
    bool lastKept = false, lastMarker = false, stamps = true;
    for (int32_t i = 1; i <= count; ++i) {
        const GraphicObject *o = objectAt(objects, i);
        if (!o || objListIsDeleted(o)) continue;
        const bool pels = symbolPels(vgc, o, kinds, &next);
        if (!pels || !inRun || !next.sameKind(run)) {
            ++runNumber;
            inRun = pels;
            run = next;
        }
        const bool shapes = !pels && drawnAsShapes(vgc, o, kinds);
        if (pels) {
            lastKept = false;
            uint32_t &by = drawnBy[next.point()];
            if (by == runNumber) continue;
            by = runNumber;
        } else if (shapes && lastMarker && vyrMarkerRepeatsStamp(vgc, o->anchorX, o->anchorY, o->value1, o->value2)) {
            continue;
        } else if (shapes && keeping && !stamps && vgc->mix == kVyrMixReplace) {
            // Only calls that replace what they cover can show a repeat: others are drawn unrecorded.
            calls.clear();
            t_calls = &calls;
            vgc->driver = &*keeping;
            drawObject(vgc, o);
            vgc->driver = device;
            t_calls = nullptr;
            if (lastKept && calls.replacing && calls.same(lastCalls)) continue;
            std::swap(calls, lastCalls);
            lastKept = lastCalls.replacing;
        } else {
            lastKept = false;
        }
        drawObject(vgc, o);
        lastMarker = o->type == kObjMarker;
        if (shapes) stamps = vyrMarkerStamped(vgc) != 0;
    }
}

VyrProgress *openExportProgress(DrawingDoc *doc, const char *title, int32_t minimum) {
    if (objListCount(documentObjects(doc), 1) < minimum) {
        vyrMouseShape(kPointerWait);
        return nullptr;
    }
    VyrProgress *p = vyrProgressOpen(doc ? doc->window : nullptr, title, 0);
    vyrMouseShape(kPointerArrow);
    return p;
}

void closeExportProgress(VyrProgress *progress) {
    vyrMouseShape(kPointerArrow);
    if (progress) vyrProgressClose(progress);
}

namespace {
// The union of rectangles in 32 bits, so that sums past 16 bits do not wrap.
struct Span {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool any = false;
    void add(const VyrRect &r) {
        if (!any) {
            x1 = r.x, y1 = r.y, x2 = int32_t{r.x} + r.w, y2 = int32_t{r.y} + r.h;
            any = true;
            return;
        }
        x1 = std::min<int32_t>(x1, r.x);
        y1 = std::min<int32_t>(y1, r.y);
        x2 = std::max<int32_t>(x2, int32_t{r.x} + r.w);
        y2 = std::max<int32_t>(y2, int32_t{r.y} + r.h);
    }
};
}  // namespace

void objectListBounds(ObjectList *objects, VyrRect *out, int16_t selectedOnly) {
    Span span;
    const int32_t n = objListCount(objects, 1);
    for (int32_t i = 1; i <= n; ++i) {
        const GraphicObject *o = objectAt(objects, i);
        if (!o || (selectedOnly && !isObjectSelected(o))) continue;
        VyrRect r{};
        objectVisibleBounds(o, &r);
        if (r.w <= 0 || r.h <= 0) continue;
        span.add(r);
    }
    *out = span.any ? VyrRect{clamp16(span.x1), clamp16(span.y1), clamp16(span.x2 - span.x1), clamp16(span.y2 - span.y1)}
                    : VyrRect{0, 0, 0, 0};
}

void keepVgcTransform(VyrVgc *vgc) {
    vgc->textScaleX = vgc->scaleX;
    vgc->textScaleY = vgc->scaleY;
    vgc->textNumX = vgc->numX;
    vgc->textNumY = vgc->numY;
    vgc->textDenX = vgc->denX;
    vgc->textDenY = vgc->denY;
}

namespace {

// The header of the objects whose selected flag is set.
int gemHeaderOf(VyrVgc *vgc, const Span &selected, const VyrRect *area) {
    const VyrBox extents{clamp16(selected.x1), clamp16(selected.y1), clamp16(selected.x2), clamp16(selected.y2)};
    const int16_t pageSize[2] = {clamp16(std::lround(unitsToWorld(area->w) * 100)),
                                 clamp16(std::lround(unitsToWorld(area->h) * 100))};
    const VyrBox window{area->x, clamp16(int32_t{area->y} + area->h - 1), clamp16(int32_t{area->x} + area->w - 1),
                        area->y};
    return vyrGemBegin(vgc, &extents, pageSize, &window) ? 1 : 0;
}

void addIfSelected(Span &span, const GraphicObject *o) {
    if (o->flags & kObjSelected) span.add(o->bounds);
}

// An object's line and fill colours as VDI indices. Objects in a row mostly
// share their colours: the last one found is kept for the next.
class VdiColours {
public:
    void map(GraphicObject *o) {
        o->lineColourIndex = line_.of(o->lineRgb);
        const GraphicClass *c = classOf(o);
        if (c && c->fillable) o->fillColourIndex = fill_.of(o->fillRgb);
    }

private:
    struct Last {
        VyrRgb rgb{};
        uint8_t index = 0;
        bool any = false;
        uint8_t of(const VyrRgb &c) {
            if (!any || c.red != rgb.red || c.green != rgb.green || c.blue != rgb.blue) {
                rgb = c;
                index = static_cast<uint8_t>(nearestVdiColour(c.red, c.green, c.blue));
                any = true;
            }
            return index;
        }
    } line_, fill_;
};

// The fonts of the texts in the order they first come, each once: the
// context keeps the first definition of a font and ignores the rest.
class TextFonts {
public:
    void note(const GraphicObject *o) {
        if (o->type != kObjText) return;
        const int16_t font = textFont(o);
        if (std::find(fonts_.begin(), fonts_.end(), font) == fonts_.end()) fonts_.push_back(font);
    }
    // Each font that exists, then the symbol font.
    void define(VyrVgc *vgc) const {
        for (int16_t font : fonts_) defineIfKnown(vgc, font);
        defineIfKnown(vgc, vyrSymbolFontIndex());
    }

private:
    static void defineIfKnown(VyrVgc *vgc, int16_t font) {
        VyrFontEntry entry{};
        if (vyrFontGet(font, &entry) == 0) vyrVgcDefineFont(vgc, font, entry.faceName);
    }
    std::vector<int16_t> fonts_;
};

// Every object, once each, with f.
template <typename F>
void forEachObject(ObjectList *objects, F f) {
    const int32_t n = objListCount(objects, 1);
    for (int32_t i = 1; i <= n; ++i)
        if (GraphicObject *o = objectAt(objects, i)) f(o);
}

}  // namespace

int writeGemHeader(VyrVgc *vgc, ObjectList *objects, const VyrRect *area) {
    Span span;
    forEachObject(objects, [&](const GraphicObject *o) { addIfSelected(span, o); });
    return gemHeaderOf(vgc, span, area);
}

int16_t nearestVdiColour(uint8_t r, uint8_t g, uint8_t b) {
    if (r == g && g == b) return r == 255 ? 0 : 1;
    int best = 10000;
    int16_t index = 2;
    for (int16_t i = 2; i < 16; ++i) {
        const int d = std::abs(r - kVdiPalette[i][0]) + std::abs(g - kVdiPalette[i][1]) + std::abs(b - kVdiPalette[i][2]);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

void mapVdiColours(ObjectList *objects) {
    // Every object: a colour index left stale on an unselected one would
    // show in the file as another colour than the drawing's.
    VdiColours colours;
    forEachObject(objects, [&](GraphicObject *o) { colours.map(o); });
}

void defineTextFonts(VyrVgc *vgc, ObjectList *objects) {
    TextFonts fonts;
    forEachObject(objects, [&](const GraphicObject *o) { fonts.note(o); });
    fonts.define(vgc);
}

int bitmapExtentFits(const VyrRect *bounds, int32_t resolution, int16_t depthCode, int32_t *w, int32_t *h) {
    if (resolution <= 0) return 0;
    const double scale = resolution / static_cast<double>(kPageUnitsPerInch);
    const int64_t pw = (static_cast<int64_t>(std::ceil(std::max<int32_t>(bounds->w, 1) * scale)) + 31) / 32 * 32;
    const int64_t ph = (static_cast<int64_t>(std::ceil(std::max<int32_t>(bounds->h, 1) * scale)) + 15) / 16 * 16;
    if (w) *w = static_cast<int32_t>(std::min<int64_t>(pw, INT32_MAX));
    if (h) *h = static_cast<int32_t>(std::min<int64_t>(ph, INT32_MAX));
    if (pw > 32767 || ph > 32767) return 0;
    // Painted at 32 bits a pixel, then reduced to the depth: both are held.
    const int64_t bits = vyrBmpKindBits(depthCode);
    return pw * ph * 4 + pw * ph * bits / 8 <= kMaxBitmapBytes ? 1 : 0;
}

int exportGemMetafile(DrawingDoc *doc, const VyrRect *area, VyrFile *file, int16_t flavour, int16_t clipboard) {
    Context c(kVyrDevGem);
    if (!c.vgc) return 0;
    ObjectList *objects = clipboard ? objectClipboard : documentObjects(doc);
    Progress progress;
    if (!clipboard) {
        char title[160];
        if (flavour == 0) std::snprintf(title, sizeof title, "%s", vyrGetString(kStrExportGemProgress));
        else progressTitle(flavour == 2 ? kStrExportRowGem : kStrExportRowGemPlain, title, sizeof title);
        progress.form = openExportProgress(doc, title, kExportProgressMinimum);
    }
    if (!vyrGemOpen(c.vgc, file, flavour)) return 0;
    c.vgc->metaMode = flavour;
    // The header's extents, the VDI colours and the fonts in one walk of a
    // drawing that may hold 100,000 objects, each in a block of its own.
    Span selected;
    VdiColours colours;
    TextFonts fonts;
    forEachObject(objects, [&](GraphicObject *o) {
        addIfSelected(selected, o);
        colours.map(o);
        fonts.note(o);
    });
    if (!gemHeaderOf(c.vgc, selected, area)) {
        vyrGemClose(c.vgc);
        return 0;
    }
    if (flavour == 0) fonts.define(c.vgc);
    int result = drawObjectList(progress.form, "", objects, c.vgc, 100, 1);
    if (!vyrGemClose(c.vgc)) result = 0;
    if (!c.close()) result = 0;
    return result;
}

int32_t previewResolution(const VyrRect *bounds) {
    int32_t w = bounds->w, h = bounds->h;
    if (w <= 0 || h <= 0) w = h = 1000;
    return std::min(200 * kPageUnitsPerInch / w, 140 * kPageUnitsPerInch / h);
}

int writeDrawingPreview(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode) {
    VyrRect bounds{};
    ObjectList *objects = documentObjects(doc);
    objectListBounds(objects, &bounds, 0);
    const int32_t resolution = std::max<int32_t>(1, previewResolution(&bounds));
    return bitmapExport(objects, false, depthCode, resolution, false, nullptr, 100,
                        [&](VyrVgc *vgc) { return vyrBmpSaveBlock(vgc, file, fileName); });
}

int exportBitmap(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode, int32_t resolution,
                 int16_t clipboard) {
    ObjectList *objects = clipboard ? objectClipboard : documentObjects(doc);
    Progress progress;
    if (!clipboard) {
        char title[160];
        progressTitle(kStrExportRowBmp, title, sizeof title);
        progress.form = openExportProgress(doc, title, kExportProgressMinimum);
    }
    return bitmapExport(objects, clipboard != 0, depthCode, resolution, false, progress.form, 100,
                        [&](VyrVgc *vgc) { return vyrBmpSave(vgc, file, fileName, clipboard); });
}

int exportPcx(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode, int32_t resolution) {
    Progress progress(doc, kStrExportRowPcx, kExportProgressMinimum);
    return bitmapExport(documentObjects(doc), false, depthCode, resolution, true, progress.form, 100,
                        [&](VyrVgc *vgc) { return vyrBmpSavePcx(vgc, file, fileName); });
}

int exportTiff(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode, int32_t resolution,
               int16_t previewTitle) {
    Progress progress;
    if (previewTitle) progress.form = openExportProgress(doc, vyrGetString(kStrExportPreviewProgress), 0);
    else {
        char title[160];
        progressTitle(kStrExportRowTiff, title, sizeof title);
        progress.form = openExportProgress(doc, title, 0);
    }
    VyrProgress *form = progress.form;
    return bitmapExport(documentObjects(doc), false, depthCode, resolution, false, form, 30,
                        [&](VyrVgc *vgc) {
                            // The writer carries the form on; a cancel there is a cancel.
                            const int r = vyrBmpSaveTiff(vgc, file, fileName, form);
                            if (r != 1 && form && form->cancelled) return -1;
                            return r;
                        });
}

int exportOs2Metafile(DrawingDoc *doc, const char *fileName, int16_t clipboard) {
    ObjectList *objects = clipboard ? objectClipboard : documentObjects(doc);
    Progress progress;
    if (!clipboard) {
        char title[160];
        progressTitle(kStrExportRowMet, title, sizeof title);
        progress.form = openExportProgress(doc, title, kExportProgressMinimum);
    }
    VyrRect bounds{};
    objectListBounds(objects, &bounds, clipboard);
    Context c(kVyrDevMetafile);
    if (!c.vgc) return 0;
    const double scale = 1440.0 / kPageUnitsPerInch;
    c.vgc->scaleX = c.vgc->scaleY = scale;
    c.vgc->numX = c.vgc->numY = 1440;
    c.vgc->denX = c.vgc->denY = kPageUnitsPerInch;
    c.vgc->unitsPerCm = 600.0 * scale;
    c.vgc->worldOffsetX = static_cast<int16_t>(-bounds.x);
    c.vgc->worldOffsetY = static_cast<int16_t>(-bounds.y);
    keepVgcTransform(c.vgc);
    VyrRect device{};
    vyrVgcMapRect(c.vgc, 2, &bounds, &device);
    c.vgc->deviceHeight = device.h;
    c.vgc->deviceWidth = device.w;
    c.vgc->flipY = 1;
    if (!vyrMetOpen(c.vgc, &device)) return 0;
    int result = drawObjectList(progress.form, "", objects, c.vgc, 100, progress.form ? 1 : 0);
    if (result != 1) {
        vyrMetClose(c.vgc, nullptr, 0);
        return result;
    }
    if (!vyrMetClose(c.vgc, fileName, clipboard)) result = 0;
    if (!c.close()) result = 0;
    return result;
}

int exportWindowsMetafile(DrawingDoc *doc, const char *fileName, int16_t clipFile) {
    // Without a drawing: the objects of the object clipboard, for the system clipboard.
    ObjectList *objects = doc ? documentObjects(doc) : objectClipboard;
    VyrRect bounds{};
    objectListBounds(objects, &bounds, 0);
    Context c(kVyrDevWmf);
    if (!c.vgc) return 0;
    Progress progress;
    if (doc) {
        char title[160];
        progressTitle(kStrExportRowWmf, title, sizeof title);
        progress.form = openExportProgress(doc, title, kExportProgressMinimum);
    }
    if (!vyrWmfOpen(c.vgc, fileName, clipFile ? kVyrWmfClipboard : kVyrWmfPlaceable)) return 0;
    if (!vyrWmfBegin(c.vgc, bounds.x, bounds.y, bounds.w, bounds.h)) {
        vyrWmfClose(c.vgc, fileName);
        vyrAlert(kAlertCannotWriteFile, 1, fileName);
        return 0;
    }
    int result = drawObjectList(progress.form, "", objects, c.vgc, 100, 1);
    if (!vyrWmfClose(c.vgc, fileName) && result == 1) result = 0;
    if (!c.close() && result == 1) result = 0;
    return result;
}

int exportPostScript(DrawingDoc *doc, const char *fileName, int16_t eps, int16_t embedFonts, int16_t copies,
                     const char *previewFile, const char *title) {
    ObjectList *objects = documentObjects(doc);
    int16_t w = 0, h = 0;
    pageOf(doc, &w, &h);
    VyrRect bounds{};
    objectListBounds(objects, &bounds, 0);
    if (!eps) {
        const int16_t a = std::min(w, h), b = std::max(w, h);
        w = a;
        h = b;
    }
    Context c(kVyrDevPostScript);
    if (!c.vgc) return 0;
    const StringId row = eps ? (previewFile ? kStrExportRowEpsPreview : kStrExportRowEps) : kStrExportRowPs;
    Progress progress(doc, row, kExportProgressMinimum);
    if (!vyrPsOpen(c.vgc, fileName, eps, copies, previewFile, embedFonts)) return 0;
    c.vgc->landscape = static_cast<int16_t>(!eps && doc->page.h < doc->page.w);
    // The page's centre: a landscape page is turned onto the upright one.
    c.vgc->worldOffsetX = static_cast<int16_t>(doc->page.w / 2);
    c.vgc->worldOffsetY = static_cast<int16_t>(doc->page.h / 2);
    c.vgc->deviceWidth = vyrVgcMapX(c.vgc, 2, w);
    c.vgc->deviceHeight = vyrVgcMapY(c.vgc, 2, h);
    defineTextFonts(c.vgc, objects);
    VyrBox box{};
    vyrVgcMap(c.vgc, 0, bounds.x, clamp16(int32_t{bounds.y} + bounds.h - 1), &box.x1, &box.y1);
    vyrVgcMap(c.vgc, 0, clamp16(int32_t{bounds.x} + bounds.w - 1), bounds.y, &box.x2, &box.y2);
    // The header names the file as the user knows it; the device's own name
    // stays the one it writes, which a failed write deletes.
    auto *state = static_cast<VyrPsState *>(c.vgc->driverState);
    if (title) std::snprintf(state->title, sizeof state->title, "%s", title);
    const int begun = vyrPsBegin(c.vgc, &box);
    if (title) std::snprintf(state->title, sizeof state->title, "%s", fileName);
    if (!begun) return 0;
    int result = drawObjectList(progress.form, "", objects, c.vgc, 100, 1);
    if (!c.close() && result == 1) result = 0;
    return result;
}

int exportIllustrator(DrawingDoc *doc, const char *fileName, int16_t flavour, const char *title) {
    ObjectList *objects = documentObjects(doc);
    int16_t w = 0, h = 0;
    pageOf(doc, &w, &h);
    VyrRect bounds{};
    objectListBounds(objects, &bounds, 0);
    Context c(kVyrDevIllustrator);
    if (!c.vgc) return 0;
    Progress progress(doc, flavour == 0 ? kStrExportRowAi : kStrExportRowAiCompound, kExportProgressMinimum);
    if (!vyrAiOpen(c.vgc, fileName, flavour)) return 0;
    c.vgc->landscape = 0;
    c.vgc->worldOffsetX = static_cast<int16_t>(w / 2);
    c.vgc->worldOffsetY = static_cast<int16_t>(h / 2);
    c.vgc->metaMode = 0;
    c.vgc->deviceWidth = vyrVgcMapX(c.vgc, 2, w);
    c.vgc->deviceHeight = vyrVgcMapY(c.vgc, 2, h);
    VyrBox box{};
    vyrVgcMap(c.vgc, 0, bounds.x, clamp16(int32_t{bounds.y} + bounds.h - 1), &box.x1, &box.y1);
    vyrVgcMap(c.vgc, 0, clamp16(int32_t{bounds.x} + bounds.w - 1), bounds.y, &box.x2, &box.y2);
    if (!vyrAiBegin(c.vgc, &box, 0, title ? title : fileName)) return 0;
    int result = drawObjectList(progress.form, "", objects, c.vgc, 100, 1);
    if (!c.close() && result == 1) result = 0;
    return result;
}

int exportHpgl(DrawingDoc *doc, const char *fileName) {
    ObjectList *objects = documentObjects(doc);
    const double wCm = unitsToWorld(doc->page.w), hCm = unitsToWorld(doc->page.h);
    Context c(kVyrDevHpgl);
    if (!c.vgc) return 0;
    Progress progress(doc, kStrExportRowHpgl, kExportProgressMinimum);
    if (!vyrHpglOpen(c.vgc, fileName)) return 0;
    c.vgc->worldOffsetX = static_cast<int16_t>(doc->page.w / 2);
    c.vgc->worldOffsetY = static_cast<int16_t>(doc->page.h / 2);
    setScale(c.vgc, 10000.0 / 600.0 / 25.0);
    c.vgc->deviceWidth = clamp16(std::lround(wCm / 0.0025));
    c.vgc->deviceHeight = clamp16(std::lround(hCm / 0.0025));
    c.vgc->landscape = 0;
    keepVgcTransform(c.vgc);
    if (!vyrHpglBegin(c.vgc)) return 0;
    int result = drawObjectList(progress.form, "", objects, c.vgc, 100, 1);
    if (!c.close() && result == 1) result = 0;
    return result;
}

std::string defaultPrintFile(const DrawingDoc *doc) {
    if (!doc || !doc->hasFileName || !doc->fileName[0]) return {};
    return vyrPathSetExt(std::string(doc->fileName), "pdf");
}

std::string freePrintFile(const DrawingDoc *doc) {
    const std::string first = defaultPrintFile(doc);
    auto taken = [](const std::string &path) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    };
    if (first.empty() || !taken(first)) return first;
    const std::string stem = first.substr(0, first.size() - std::strlen(".pdf"));
    for (int n = 2; n <= kFreePrintFileTries; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + ".pdf";
        if (!taken(candidate)) return candidate;
    }
    return {};
}

int printDrawing(DrawingDoc *doc, int16_t withoutDialog, const char *pdfFile) {
    if (!doc || !vyrPathFits(pdfFile)) return 0;
    Context c(kVyrDevPrinter);
    if (!c.vgc) return 0;
    c.vgc->unitsPerCm = 600;
    c.vgc->worldOffsetX = static_cast<int16_t>(doc->page.w / 2);
    c.vgc->worldOffsetY = static_cast<int16_t>(doc->page.h / 2);
    if (!vyrPrnOpen(c.vgc)) return 0;
    // The dialog proposes the file beside the drawing; a run without it
    // takes a file beside the drawing that replaces none when there is no
    // printer to print on, and says which (none: the no-printer alert).
    const VyrArray *queues = vyrPrnQueueList(c.vgc);
    // The job and its PDF file are named after the drawing.
    char folder[kVyrPathMax], name[kVyrPathMax];
    vyrPathSplit(doc->fileName, folder, name);
    vyrPrnSetTitle(c.vgc, doc->hasFileName && name[0] ? name : doc->fileName);
    std::string beside;
    if (pdfFile && pdfFile[0]) {
        vyrPrnSetFile(c.vgc, pdfFile);
    } else if (!withoutDialog) {
        vyrPrnSetFile(c.vgc, defaultPrintFile(doc).c_str());
    } else if (!queues || queues->count == 0) {
        beside = freePrintFile(doc);
        vyrPrnSetNewFile(c.vgc, beside.c_str());
    }
    int16_t scale = 100, copies = 1, printer = 0;
    if (!withoutDialog) {
        if (!printDialog(c.vgc, &printer, &scale, &copies)) {
            // A dialog that could not open leaves the printer's record too.
            vyrVgcSetParam(c.vgc, 2, 0);
            return 1;
        }
        vyrVgcSetParam(c.vgc, 1, printer);
    }
    Progress progress(doc, vyrGetString(kStrPrintProgress), 0);
    const VyrRect page{0, 0, doc->page.w, doc->page.h};
    if (!vyrPrnStartJob(c.vgc, &page, scale, copies)) return 0;
    int result = drawObjectList(progress.form, "", documentObjects(doc), c.vgc, 100, 1);
    if (!vyrPrnEndJob(c.vgc, result == -1 ? 1 : 0) && result == 1) result = 0;
    if (!c.close() && result == 1) result = 0;
    if (!beside.empty() && result != -1)
        vyrAlert(result == 1 ? kAlertPrintedToFile : kAlertCannotWriteFile, 0, beside.c_str());
    return result;
}

int printDrawingCmd(DrawingDoc *doc, int16_t withoutDialog, const char *pdfFile) {
    return printDrawing(doc, withoutDialog, pdfFile);
}
