#include "layer/graphics/vyrmarker.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyremul.h"
#include "layer/graphics/vyrvgc.h"

namespace {

struct Shape {
    VyrPoint pts[5];
    int16_t count;
};

enum class Kind { Lines, Polygon, TwoTriangles, Circle };

struct Symbol {
    Kind kind = Kind::Polygon;
    Shape shapes[4] = {};
    int16_t shapeCount = 0;
    bool open = false;  // filled white, then outlined
};

VyrPoint pt(int32_t x, int32_t y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// The geometry of a symbol; false for a type outside 1-15.
bool symbolOf(int16_t type, int32_t x, int32_t y, int32_t s, Symbol *out) {
    const int32_t f = s / 2, g = (3 * s + 3) / 7, h = s / 3, q = s / 4;
    Symbol sym;
    auto add = [&sym](std::initializer_list<VyrPoint> points) {
        Shape &shape = sym.shapes[sym.shapeCount++];
        shape.count = 0;
        for (VyrPoint p : points) shape.pts[shape.count++] = p;
    };
    switch (type) {
    case 1:
        sym.kind = Kind::Lines;
        add({pt(x - f, y), pt(x + f, y), pt(x, y), pt(x, y + f), pt(x, y - f)});
        break;
    case 2:
    case 13:
        add({pt(x, y + f), pt(x + h, y), pt(x, y - f), pt(x - h, y), pt(x, y + f)});
        sym.open = type == 2;
        break;
    case 3:
    case 4:
        add({pt(x - f, y - f), pt(x + f, y - f), pt(x + f, y + f), pt(x - f, y + f), pt(x - f, y - f)});
        sym.open = type == 4;
        break;
    case 5:
    case 6:
        sym.kind = Kind::Circle;
        sym.open = type == 6;
        break;
    case 7:
    case 8:
        add({pt(x, y - g), pt(x + f, y + g), pt(x - f, y + g), pt(x, y - g)});
        sym.open = type == 8;
        break;
    case 9:
    case 10:
        add({pt(x, y + g), pt(x + f, y - g), pt(x - f, y - g), pt(x, y + g)});
        sym.open = type == 10;
        break;
    case 11:
        sym.kind = Kind::Lines;
        add({pt(x - f, y), pt(x + f, y)});
        add({pt(x, y + f), pt(x, y - f)});
        add({pt(x - h, y + h), pt(x + h, y - h)});
        add({pt(x + h, y + h), pt(x - h, y - h)});
        break;
    case 12:
        sym.kind = Kind::TwoTriangles;
        add({pt(x - f, y - f), pt(x + f, y - f), pt(x, y), pt(x - f, y - f)});
        add({pt(x - f, y + f), pt(x + f, y + f), pt(x, y), pt(x - f, y + f)});
        break;
    case 14:
        add({pt(x - f, y), pt(x, y - f), pt(x + f, y), pt(x, y + f), pt(x - f, y)});
        break;
    case 15:
        sym.kind = Kind::TwoTriangles;
        add({pt(x, y - f), pt(x + g, y + f - q), pt(x - g, y + f - q), pt(x, y - f)});
        add({pt(x, y + f), pt(x + g, y - f + q), pt(x - g, y - f + q), pt(x, y + f)});
        break;
    default:
        return false;
    }
    *out = sym;
    return true;
}

void drawOutline(VyrVgc *vgc, const Symbol &sym, int16_t x, int16_t y, int16_t f) {
    if (sym.kind == Kind::Circle) {
        vyrVgcArc(vgc, x, y, f, f, 0, 3600);
        return;
    }
    for (int k = 0; k < sym.shapeCount; ++k) vyrVgcPolyline(vgc, sym.shapes[k].count, sym.shapes[k].pts);
}

void drawFilled(VyrVgc *vgc, const Symbol &sym, int16_t x, int16_t y, int16_t f) {
    if (sym.kind == Kind::Circle) {
        vyrVgcPie(vgc, x, y, f, f, 0, 3600);
        return;
    }
    // The triangles of the two-triangle symbols are three-point polygons.
    const int16_t drop = sym.kind == Kind::TwoTriangles ? 1 : 0;
    for (int k = 0; k < sym.shapeCount; ++k)
        vyrVgcPolygon(vgc, static_cast<int16_t>(sym.shapes[k].count - drop), sym.shapes[k].pts);
}

// A symbol of half size f no more than a pel on the context's device.
bool withinPel(const VyrVgc *vgc, int16_t f) {
    return std::abs(vyrVgcMapX(vgc, 0, f)) <= 1 && std::abs(vyrVgcMapY(vgc, 0, f)) <= 1;
}

// The same on a device that emulates its pies.
bool tinyOnDevice(const VyrVgc *vgc, int16_t f) {
    if (!vgc->driver || vgc->driver->arcPie) return false;
    return withinPel(vgc, f);
}

// The symbol vyrVgcMarker is handing to a driver's slot, for the slot to
// give back (vyrMarkerEmulate).
struct Pending {
    VyrVgc *vgc = nullptr;
    int16_t x = 0, y = 0;    // world
    int16_t dx = 0, dy = 0;  // device
};
thread_local Pending g_pending;

// The last symbol handed to a marker slot when the slot set it down as a
// stamp: what decides its pels.
struct Stamped {
    const VyrVgc *vgc = nullptr;  // null: the last symbol was not a stamp
    const VyrDriver *driver = nullptr;
    VyrMarkerLook look;
    int16_t dx = 0, dy = 0;
    VyrRect clip{};
};
thread_local Stamped g_stamped;

// A length scaled alike either way from the centre, as the two sides of a
// symbol mapped point by point come out.
int16_t scaled(int16_t length, int16_t num, int16_t den) {
    return length < 0 ? static_cast<int16_t>(-vyrMulDivRound(static_cast<int16_t>(-length), num, den))
                      : vyrMulDivRound(length, num, den);
}

// A world offset from a symbol's centre as a device offset.
VyrPoint deviceOffset(const VyrVgc *vgc, const VyrPoint &o) {
    VyrPoint d;
    if (vgc->landscape) {
        d.x = static_cast<int16_t>(-scaled(o.y, vgc->numX, vgc->denX));
        d.y = scaled(o.x, vgc->numY, vgc->denY);
    } else {
        d.x = scaled(o.x, vgc->numX, vgc->denX);
        d.y = scaled(o.y, vgc->numY, vgc->denY);
    }
    if (vgc->flipY) d.y = static_cast<int16_t>(-d.y);
    return d;
}

}  // namespace

void vyrVgcMarker(VyrVgc *vgc, int16_t x, int16_t y) {
    const VyrDriver *d = vgc ? vgc->driver : nullptr;
    if (!d) return;
    if (d->marker) {
        vyrVgcLineSetup(vgc);
        int16_t dx, dy;
        vyrVgcMap(vgc, 0, x, y, &dx, &dy);
        const Pending outer = g_pending;
        g_pending = {vgc, x, y, dx, dy};
        vyrMarkerForgetStamp();
        d->marker(vgc, dx, dy);
        g_pending = outer;
        return;
    }
    vyrDrawMarker(vgc, x, y, vgc->markerType, vgc->markerSize);
}

void vyrMarkerEmulate(VyrVgc *vgc) {
    if (!vgc || g_pending.vgc != vgc) return;
    const Pending p = g_pending;
    g_pending = {};  // once: a slot handing it back twice draws it once
    vyrDrawMarker(vgc, p.x, p.y, vgc->markerType, vgc->markerSize);
}

void vyrMarkerSetAsStamp(VyrVgc *vgc) {
    if (!vgc || g_pending.vgc != vgc) return;
    g_stamped = {vgc, vgc->driver, vyrMarkerLookOf(vgc), g_pending.dx, g_pending.dy, vgc->clip};
}

void vyrMarkerForgetStamp() { g_stamped.vgc = nullptr; }

int vyrMarkerStamped(const VyrVgc *vgc) { return vgc && g_stamped.vgc == vgc && g_stamped.driver == vgc->driver; }

int vyrMarkerRepeatsStamp(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size) {
    if (!vyrMarkerStamped(vgc)) return 0;
    const VyrRect &c = vgc->clip, &k = g_stamped.clip;
    if (c.x != k.x || c.y != k.y || c.w != k.w || c.h != k.h) return 0;
    int16_t dx, dy;
    vyrVgcMap(vgc, 0, x, y, &dx, &dy);
    if (dx != g_stamped.dx || dy != g_stamped.dy) return 0;
    // The look as vyrVgcMarker hands the symbol over, the context left as it was.
    const int16_t oldType = vgc->markerType, oldSize = vgc->markerSize, oldWidth = vgc->deviceLineWidth;
    const uint16_t oldPattern = vgc->line.pattern;
    vgc->markerType = type;
    vgc->markerSize = size;
    vyrVgcLineSetup(vgc);
    const VyrMarkerLook look = vyrMarkerLookOf(vgc);
    vgc->markerType = oldType;
    vgc->markerSize = oldSize;
    vgc->deviceLineWidth = oldWidth;
    vgc->line.pattern = oldPattern;
    return std::memcmp(&look, &g_stamped.look, sizeof look) == 0;
}

int vyrMarkerFilledKind(int16_t type) {
    Symbol sym;
    return symbolOf(type, 0, 0, 2, &sym) && !sym.open && sym.kind != Kind::Lines ? 1 : 0;
}

int vyrMarkerFilledShapes(const VyrVgc *vgc, int16_t type, int16_t size, VyrMarkerShapes *out) {
    Symbol sym;
    if (!vgc || !out || size == 0 || !vyrMarkerFilledKind(type) || !symbolOf(type, 0, 0, size, &sym)) return 0;
    *out = {};
    if (sym.kind == Kind::Circle) {
        // The full ellipse of vyrArcPoints in device units: 13 points.
        const auto f = static_cast<int16_t>(size / 2);
        const VyrPoint r = deviceOffset(vgc, {f, f});
        VyrPoint pts[kVyrArcMaxPoints];
        uint8_t flags[kVyrArcMaxPoints];
        const int16_t n = vyrArcPoints(pts, flags, 0, 0, static_cast<int16_t>(std::abs(r.x)),
                                       static_cast<int16_t>(std::abs(r.y)), 0, 3600, 1);
        out->count = 1;
        out->points[0] = n;
        for (int i = 0; i < n; ++i) {
            out->at[0][i] = pts[i];
            out->flags[0][i] = flags[i];
        }
        return 1;
    }
    // The triangles of the two-triangle symbols are three-point polygons.
    const int16_t drop = sym.kind == Kind::TwoTriangles ? 1 : 0;
    out->count = sym.shapeCount;
    for (int k = 0; k < sym.shapeCount; ++k) {
        out->points[k] = static_cast<int16_t>(sym.shapes[k].count - drop);
        for (int i = 0; i < out->points[k]; ++i) out->at[k][i] = deviceOffset(vgc, sym.shapes[k].pts[i]);
    }
    return 1;
}

int vyrMarkerDrawnFilled(const VyrVgc *vgc) {
    if (!vgc || vgc->outlineOnly || vyrVgcFillNeedsEmulation(vgc)) return 0;
    const int16_t type = vgc->markerType;
    const bool circle = type == 5 || type == 6;
    return circle && withinPel(vgc, static_cast<int16_t>(vgc->markerSize / 2)) ? 0 : 1;
}

VyrMarkerLook vyrMarkerLookOf(const VyrVgc *vgc) {
    static_assert(sizeof(VyrFillAttr) == 20 && sizeof(VyrLineAttr) == 16 &&
                  sizeof(VyrMarkerLook) == 11 * sizeof(int16_t) + sizeof(VyrFillAttr) + sizeof(VyrLineAttr));
    VyrMarkerLook k;
    std::memset(&k, 0, sizeof k);
    k.type = vgc->markerType;
    k.size = vgc->markerSize;
    k.numX = vgc->numX;
    k.numY = vgc->numY;
    k.denX = vgc->denX;
    k.denY = vgc->denY;
    k.landscape = vgc->landscape;
    k.flipY = vgc->flipY;
    k.outlineOnly = vgc->outlineOnly;
    k.mix = vgc->mix;
    k.deviceLineWidth = vgc->deviceLineWidth;
    k.fill = vgc->fill;
    k.line = vgc->line;
    return k;
}

void vyrDrawMarker(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size) {
    if (!vgc || size == 0) return;
    Symbol sym;
    if (!symbolOf(type, x, y, size, &sym)) return;
    const auto f = static_cast<int16_t>(size / 2);
    if (sym.kind == Kind::Lines || vgc->outlineOnly) {
        drawOutline(vgc, sym, x, y, f);
        return;
    }
    // The white of open symbols and the perimeter flag are for this symbol
    // only: the caller's fill is put back.
    const VyrFillAttr saved = vgc->fill;
    if (sym.kind == Kind::Circle && !sym.open && vgc->fill.interior == 1 && tinyOnDevice(vgc, f)) {
        // An emulated pie of a pel's radius covers its centre pel, the one
        // right of it and the one below it: as three pels in boxes it costs
        // a fraction (a small picture of many symbols is mostly such).
        int16_t dx = 0, dy = 0;
        vyrVgcMap(vgc, 0, x, y, &dx, &dy);
        vgc->fill.perimeter = 0;
        vyrDevBox(vgc, dx, dy, static_cast<int16_t>(dx + 1), dy);
        vyrDevBox(vgc, dx, static_cast<int16_t>(dy - 1), dx, static_cast<int16_t>(dy - 1));
        vgc->fill = saved;
        return;
    }
    vgc->fill.perimeter = sym.open ? 1 : 0;
    if (sym.open) vgc->fill.rgb = vyrRgbWhite;
    drawFilled(vgc, sym, x, y, f);
    if (sym.open) drawOutline(vgc, sym, x, y, f);
    vgc->fill = saved;
}

int vyrDrawMarkerAt(VyrVgc *vgc, int16_t x, int16_t y) {
    if (!vgc) return 0;
    // Drawn at a world point of whole steps of the mapping, far enough from
    // 0 that every point of the symbol is positive: the mapping rounds
    // halves away from 0, so that a symbol comes out alike at all such
    // points but not about 0. The device offset alone then puts it on (x, y).
    const int32_t reach = std::abs(int32_t{vgc->markerSize}) + 2;
    auto exact = [reach](int16_t step) {
        const int32_t den = std::abs(int32_t{step}) < 1 ? 1 : std::abs(int32_t{step});
        return (reach + den - 1) / den * den;
    };
    const int32_t wx = exact(vgc->landscape ? vgc->denY : vgc->denX);
    const int32_t wy = exact(vgc->landscape ? vgc->denX : vgc->denY);
    if (wx + reach > INT16_MAX || wy + reach > INT16_MAX) return 0;
    const int16_t wox = vgc->worldOffsetX, woy = vgc->worldOffsetY;
    const int16_t dox = vgc->deviceOffsetX, doy = vgc->deviceOffsetY;
    vgc->worldOffsetX = vgc->worldOffsetY = 0;
    int16_t cx = 0, cy = 0;
    vyrVgcMap(vgc, 0, static_cast<int16_t>(wx), static_cast<int16_t>(wy), &cx, &cy);
    vgc->deviceOffsetX = static_cast<int16_t>(dox + x - cx);
    vgc->deviceOffsetY = static_cast<int16_t>(vgc->flipY ? doy - (y - cy) : doy + (y - cy));
    vyrDrawMarker(vgc, static_cast<int16_t>(wx), static_cast<int16_t>(wy), vgc->markerType, vgc->markerSize);
    vgc->worldOffsetX = wox;
    vgc->worldOffsetY = woy;
    vgc->deviceOffsetX = dox;
    vgc->deviceOffsetY = doy;
    return 1;
}

void vyrDrawMarkerOutline(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size) {
    if (!vgc || size == 0) return;
    Symbol sym;
    if (!symbolOf(type, x, y, size, &sym)) return;
    drawOutline(vgc, sym, x, y, static_cast<int16_t>(size / 2));
}
