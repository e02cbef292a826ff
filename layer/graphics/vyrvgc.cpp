/*
 * Keeps the table of device drivers and the life and arithmetic of graphics contexts. Opening a
 * context fills in defaults, attaches a driver for the screen and custom devices, and settles the
 * scales as 16-bit ratios. The mapping functions then apply those ratios, so a change of scale
 * must refresh both the double and its ratio. Line setup has to run before the line emulation
 * test, which reads the pattern and device width it leaves. One context may be kept as the shared
 * reference until it is closed.
 */
#include "layer/graphics/vyrvgc.h"

#include <algorithm>
#include <cmath>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrfont.h"

// Constants at namespace scope are private to their source file unless declared extern first, so
// the header has to be included above for these records to be linkable elsewhere.
const VyrRgb4 vyrRgbWhite{0xFF, 0xFF, 0xFF, 0};
const VyrRgb4 vyrRgbBlack{0, 0, 0, 0};
const VyrRgb4 vyrRgbLightGrey{0xDE, 0xDE, 0xDE, 0};

const VyrLineAttr vyrLineSolid{{0, 0, 0, 0}, 1, -1, 0, 0, 1, 0xFFFF};
// Type 7 makes vyrVgcLineSetup leave the mask alone; any type from 1 to 6 would have 0x5555
// overwritten there.
const VyrLineAttr vyrLineDotted{{0, 0, 0, 0}, 1, -1, 0, 0, 7, 0x5555};
const VyrFillAttr vyrFillDefault{0, 1, -1, 0, {0xDE, 0xDE, 0xDE, 0}, {0, 0, 0, 0}, 0, 0};
const VyrFillAttr vyrFillWhite{0, 1, -1, 0, {0xFF, 0xFF, 0xFF, 0}, {0, 0, 0, 0}, 0, 0};
const VyrFillAttr vyrFillBlack{1, 1, -1, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0};
const VyrTextAttr vyrTextDefault{{0, 0, 0, 0}, 1, 1, 10, 0, 0, 0, 0};
// Not constant, because font -1 only marks it as unresolved: opening a screen context replaces it
// with a real index.
VyrTextAttr vyrTextLabel{{0, 0, 0, 0}, 1, -1, 6, 0, 0, 0, 0};

namespace {

// Borrowed pointers, null until vyrDevInstall fills them; a record must outlive its stay in the
// table.
VyrDriver *g_drivers[kVyrDeviceCount];
VyrVgc *g_reference = nullptr;

bool validIndex(int16_t index) { return index >= 0 && index < kVyrDeviceCount; }


// Device units per world unit at the device's resolution; a device that
// answers no resolution counts as 72 dots per inch.
double resolutionScale(VyrVgc *vgc) {
    // Stays 0 without a driver or query slot and so falls to 72, which gives 72 / 2.54 / 600 =
    // 0.0472 device units per world unit.
    int32_t r = 0;
    if (vgc->driver && vgc->driver->queryParam) r = vgc->driver->queryParam(vgc, 1);
    if (r <= 0) r = 72;
    return r / 2.54 / vgc->unitsPerCm;
}

// a * b / c rounded, halves away from zero, in 32 bits; the result wraps to
// 16 bits like every coordinate. Rounding halves up and cutting toward zero
// would move every negative coordinate one unit even at a scale of one.
int16_t md(int32_t a, int16_t b, int16_t c) {
    if (c == 0) return 0;
    // The operand is cut to 16 bits before multiplying, so the product is at most 2^30 in size and
    // neither it nor the rounding term added below can overflow 32 bits.
    const int32_t p = int32_t{static_cast<int16_t>(a)} * b;
    const int32_t ap = p < 0 ? -p : p;
    const int32_t ac = c < 0 ? -c : c;
    // Rounding works on magnitudes and the sign is put back afterwards: -3 * 1 / 2 gives (3 + 1) /
    // 2 = 2, hence -2.
    const int32_t q = (ap + ac / 2) / ac;
    return static_cast<int16_t>((p < 0) != (c < 0) ? -q : q);
}

}  // namespace

// Replaces whatever the slot held without calling its cleanup; a null driver empties the slot.
int16_t vyrDevInstall(int16_t index, VyrDriver *driver) {
    if (!validIndex(index)) return -1;
    g_drivers[index] = driver;
    return index;
}

VyrDriver *vyrDevDriver(int16_t index) { return validIndex(index) ? g_drivers[index] : nullptr; }

// Runs the cleanup slots but leaves the table filled.
void vyrDevExit() {
    for (VyrDriver *d : g_drivers)
        if (d && d->cleanup) d->cleanup();
}

int32_t vyrDevQuery(int16_t index, int16_t what) {
    VyrDriver *d = vyrDevDriver(index);
    return d && d->devQuery ? d->devQuery(what) : 0;
}

int32_t vyrDevSetParam(int16_t index, int16_t what, int32_t value) {
    VyrDriver *d = vyrDevDriver(index);
    return d && d->devSetParam ? d->devSetParam(what, value) : 0;
}

// Sets up a mapping of one to one, since each numerator equals its denominator, and the default
// attributes. The clip, the markers and the device size are not touched here.
VyrVgc *vyrVgcInit(VyrVgc *vgc) {
    vgc->driverState = nullptr;
    vgc->driver = nullptr;
    vgc->scaleX = vgc->scaleY = vgc->textScaleX = vgc->textScaleY = vgc->zoom = 1.0;
    vgc->unitsPerCm = 600.0;
    vgc->numX = vgc->numY = vgc->denX = vgc->denY = 32000;
    vgc->textNumX = vgc->textNumY = vgc->textDenX = vgc->textDenY = 32000;
    vgc->device = 0;
    vgc->worldOffsetX = vgc->worldOffsetY = vgc->deviceOffsetX = vgc->deviceOffsetY = 0;
    vgc->metaMode = vgc->flipY = vgc->landscape = 0;
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillDefault;
    vgc->line = vyrLineSolid;
    vgc->text = vyrTextDefault;
    vgc->fontList = vyrFontList();
    return vgc;
}

void vyrVgcRatio(double scale, int16_t *num, int16_t *den) {
    if (!(scale > 0) || scale * 32000.0 <= 32767.0) {
        *den = 32000;
        *num = static_cast<int16_t>(std::max(1, vyrRound(32000.0 * (scale > 0 ? scale : 0))));
    } else {
        *num = 32000;
        *den = static_cast<int16_t>(std::max(1, vyrRound(32000.0 / scale)));
    }
}

VyrVgc *vyrVgcOpen(int16_t device, int16_t flags, void *target, int32_t param) {
    // An index outside the table, or one whose driver the layer must call but
    // which has none, gives no context rather than one that cannot draw.
    if (!validIndex(device)) return nullptr;
    if ((device == kVyrDevScreen || device == kVyrDevCustom) && !g_drivers[device]) return nullptr;

    auto *vgc = static_cast<VyrVgc *>(vyrMalloc(sizeof(VyrVgc)));
    if (!vgc) {
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    vyrVgcInit(vgc);
    vgc->device = device;

    switch (device) {
    case kVyrDevScreen: {
        vgc->driver = g_drivers[0];
        // When the driver refuses, the context is freed here and the driver's close slot is not
        // called.
        if (!vgc->driver->open || !vgc->driver->open(vgc, flags, target, param)) {
            vyrFree(vgc);
            return nullptr;
        }
        // Asked only after the open slot has succeeded, because the resolution comes from the
        // driver through this context.
        const double d = resolutionScale(vgc);
        if (flags & kVyrOpenScaleFromResolution) {
            vgc->scaleX = vgc->scaleY = d;
            vyrVgcRatio(d, &vgc->numX, &vgc->denX);
            vyrVgcRatio(d, &vgc->numY, &vgc->denY);
        }
        // Text follows the resolution whatever the flags say; without kVyrOpenScaleFromResolution
        // the drawing scale stays at one.
        vgc->textScaleX = vgc->textScaleY = d;
        vyrVgcRatio(d, &vgc->textNumX, &vgc->textDenX);
        vyrVgcRatio(d, &vgc->textNumY, &vgc->textDenY);
        // A later reference open takes the place of the earlier one, which remains open and still
        // belongs to its caller.
        if (flags & kVyrOpenReference) g_reference = vgc;
        if (vyrTextLabel.font < 0) vyrTextLabel.font = vyrFontFind(0, 4, "*");
        // The font list may have been built by this very open.
        vgc->fontList = vyrFontList();
        break;
    }
    case kVyrDevPostScript:
    case kVyrDevIllustrator:
        // At 600 units per cm an inch is 1524 world units, which map to 720 device units.
        vgc->scaleX = vgc->scaleY = vgc->textScaleX = vgc->textScaleY = 720.0 / 1524.0;
        vgc->numX = vgc->numY = vgc->textNumX = vgc->textNumY = 720;
        vgc->denX = vgc->denY = vgc->textDenX = vgc->textDenY = 1524;
        vgc->metaMode = 1;
        vgc->flipY = 1;
        break;
    case kVyrDevHpgl:
        vgc->numX = vgc->numY = 1;
        vgc->flipY = 1;
        break;
    case kVyrDevWmf:
        vgc->metaMode = 1;
        break;
    case kVyrDevCustom:
        vgc->driver = g_drivers[9];
        if (vgc->driver->open) vgc->driver->open(vgc, flags, target, param);
        break;
    default:
        break;
    }
    return vgc;
}

// Returns the driver's own answer, 1 when there is no close slot and 0 for a null context. The
// slot runs before the memory is released because it is handed the context.
int16_t vyrVgcClose(VyrVgc *vgc) {
    if (!vgc) return 0;
    int16_t result = 1;
    if (vgc->driver && vgc->driver->close) result = vgc->driver->close(vgc);
    // A closed reference context must not be measured on afterwards.
    if (g_reference == vgc) g_reference = nullptr;
    vyrFree(vgc);
    return result;
}

VyrVgc *vyrVgcReference() { return g_reference; }

// The zoom is absolute, not cumulative: 2 followed by 1.5 leaves 1.5 times the resolution scale.
void vyrVgcSetZoom(VyrVgc *vgc, double zoom) {
    if (!vgc) return;
    const double d = resolutionScale(vgc);
    vgc->zoom = zoom;
    // Equal scales mean no temporary drawing scale is in force.
    if (vgc->scaleX == vgc->textScaleX) {
        vgc->scaleX = vgc->scaleY = d * zoom;
        vyrVgcRatio(vgc->scaleX, &vgc->numX, &vgc->denX);
        vyrVgcRatio(vgc->scaleY, &vgc->numY, &vgc->denY);
    }
    // Must come after the comparison above, which needs the old text scale to tell whether the
    // drawing scale was following it.
    vgc->textScaleX = vgc->textScaleY = d * zoom;
    vyrVgcRatio(vgc->textScaleX, &vgc->textNumX, &vgc->textDenX);
    vyrVgcRatio(vgc->textScaleY, &vgc->textNumY, &vgc->textDenY);
}

// Mode 1 undoes the steps in reverse order, device offset, ratio, world offset, but not the
// landscape turn or the flip. Rounding makes a round trip inexact: at 1512/32000, world 1000
// becomes 47, and 47 goes back to 995.
void vyrVgcMap(const VyrVgc *vgc, int16_t mode, int16_t x, int16_t y, int16_t *outX, int16_t *outY) {
    int16_t rx, ry;
    if (mode == 1) {
        rx = static_cast<int16_t>(md(x - vgc->deviceOffsetX, vgc->denX, vgc->numX) - vgc->worldOffsetX);
        ry = static_cast<int16_t>(md(y - vgc->deviceOffsetY, vgc->denY, vgc->numY) - vgc->worldOffsetY);
    } else {
        if (vgc->landscape && mode == 0) {
            // World y runs along the device's x axis here, counted back from the right edge, so it
            // takes the x ratio.
            rx = static_cast<int16_t>(vgc->deviceWidth - md(y + vgc->worldOffsetY, vgc->numX, vgc->denX));
            ry = md(x + vgc->worldOffsetX, vgc->numY, vgc->denY);
        } else {
            rx = md(x + vgc->worldOffsetX, vgc->numX, vgc->denX);
            ry = md(y + vgc->worldOffsetY, vgc->numY, vgc->denY);
        }
        rx = static_cast<int16_t>(rx + vgc->deviceOffsetX);
        ry = static_cast<int16_t>(ry + vgc->deviceOffsetY);
        // The flip comes last, after the device offset: with a height of 100, row 0 becomes 99.
        if (vgc->flipY && mode == 0) ry = static_cast<int16_t>(vgc->deviceHeight - 1 - ry);
    }
    if (outX) *outX = rx;
    if (outY) *outY = ry;
}

// Lengths take the ratio alone, no offsets. In landscape a world x length lies along device y and
// so uses that axis's ratio.
int16_t vyrVgcMapX(const VyrVgc *vgc, int16_t mode, int16_t length) {
    if (mode == 1) return md(length, vgc->denX, vgc->numX);
    if (vgc->landscape && mode == 0) return md(length, vgc->numY, vgc->denY);
    return md(length, vgc->numX, vgc->denX);
}

int16_t vyrVgcMapY(const VyrVgc *vgc, int16_t mode, int16_t length) {
    if (mode == 1) return md(length, vgc->denY, vgc->numY);
    if (vgc->landscape && mode == 0) return md(length, vgc->numX, vgc->denX);
    return md(length, vgc->numY, vgc->denY);
}

VyrRect *vyrVgcMapRect(const VyrVgc *vgc, int16_t mode, const VyrRect *in, VyrRect *out) {
    // Copied first so that in and out may be the same record.
    const VyrRect r = *in;
    vyrVgcMap(vgc, mode, r.x, r.y, &out->x, &out->y);
    // Maps the distance between the first and last unit, then counts both ends: at half scale a
    // width of 9 gives 8 / 2 + 1 = 5, and a width of 1 stays 1.
    out->w = static_cast<int16_t>(vyrVgcMapX(vgc, mode, static_cast<int16_t>(r.w - 1)) + 1);
    out->h = static_cast<int16_t>(vyrVgcMapY(vgc, mode, static_cast<int16_t>(r.h - 1)) + 1);
    return out;
}

void vyrVgcLineSetup(VyrVgc *vgc) {
    // Masks are read from bit 15: 0xFCFC is six units on and two off, twice over. Type 7 reaches
    // the default and keeps the caller's pattern.
    switch (vgc->line.type) {
    case 1: vgc->line.pattern = 0xFFFF; break;
    case 2: vgc->line.pattern = 0xFCFC; break;
    case 3: vgc->line.pattern = 0xAAAA; break;
    case 4: vgc->line.pattern = 0xFAFA; break;
    case 5: vgc->line.pattern = 0xF0F0; break;
    case 6: vgc->line.pattern = 0xEAEA; break;
    default: break;
    }
    vgc->deviceLineWidth = vgc->line.width <= 0 ? 1 : vyrVgcMapX(vgc, 0, vgc->line.width);
}

// Arrow heads are tested first, whatever the width; round ends never ask for emulation. A dashed
// line of width 3 on a driver with maxLineWidth 1 needs both wideLines and wideDashedLines to go
// through as it is.
int vyrVgcLineNeedsEmulation(const VyrVgc *vgc) {
    const VyrDriver *d = vgc->driver;
    if (!d) return 0;
    if ((vgc->line.startEnd == 1 || vgc->line.endEnd == 1) && !d->lineEnds) return 1;
    if (d->maxLineWidth < vgc->deviceLineWidth) {
        if (!d->wideLines) return 1;
        if (vgc->line.pattern != 0xFFFF && !d->wideDashedLines) return 1;
    }
    return 0;
}

int vyrVgcFillNeedsEmulation(const VyrVgc *vgc) {
    const VyrDriver *d = vgc->driver;
    if (!d) return 0;
    return (vgc->fill.interior == 4 && !d->gradientFill) || (vgc->fill.interior == 3 && !d->hatchFill);
}

void vyrRotInit(int16_t cx, int16_t cy, int16_t angle, VyrRotation *out) {
    out->cx = cx;
    out->cy = cy;
    out->angle = angle;
    // Quarter turns exactly: sin and cos of a multiple of 90 degrees computed
    // in floating point are a hair off 0 and 1, and the truncation that
    // follows would move the points one unit.
    const int32_t a = ((angle % 3600) + 3600) % 3600;
    if (a % 900 == 0) {
        static const double quarterSin[4] = {0, 1, 0, -1}, quarterCos[4] = {1, 0, -1, 0};
        out->sin = quarterSin[a / 900];
        out->cos = quarterCos[a / 900];
        return;
    }
    const double theta = vyrDegToRad(angle / 10.0);
    out->sin = std::sin(theta);
    out->cos = std::cos(theta);
}

namespace {
// Truncated toward zero, but a sum that is a whole unit in exact arithmetic
// (sin 30 degrees is a hair under one half in floating point) stays that unit.
double truncWhole(double v) {
    const double near = std::round(v);
    // Within a billionth of a whole number the value snaps to it, so 4.9999999999 gives 5, while
    // 4.7 is still cut to 4.
    return std::fabs(v - near) < 1e-9 ? near : std::trunc(v);
}
}  // namespace

// Positive angles turn counter-clockwise where y grows downward: a point 10 to the right of the
// centre goes 10 above it at 900.
void vyrRotPoint(int16_t *x, int16_t *y, const VyrRotation *r) {
    const auto dx = static_cast<int16_t>(*x - r->cx);
    const auto dy = static_cast<int16_t>(*y - r->cy);
    // The centre is added before truncating, so the cut is toward coordinate zero, not toward the
    // centre.
    const double nx = truncWhole(r->cx + dx * r->cos + dy * r->sin);
    const double ny = truncWhole(r->cy - dx * r->sin + dy * r->cos);
    // The sums stay well inside 32 bits; the result wraps like every other coordinate.
    *x = static_cast<int16_t>(static_cast<int32_t>(nx));
    *y = static_cast<int16_t>(static_cast<int32_t>(ny));
}

void vyrVgcSetParam(VyrVgc *vgc, int16_t what, int32_t value) {
    if (vgc && vgc->driver && vgc->driver->setParam) vgc->driver->setParam(vgc, what, value);
}

// 0 also stands for a missing driver or slot, so callers cannot tell that from a driver answering
// 0.
int32_t vyrVgcQueryParam(VyrVgc *vgc, int16_t what) {
    if (vgc && vgc->driver && vgc->driver->queryParam) return vgc->driver->queryParam(vgc, what);
    return 0;
}

void vyrVgcDefineFont(VyrVgc *vgc, int16_t font, const char *faceName) {
    if (vgc && vgc->driver && vgc->driver->defineFont) vgc->driver->defineFont(vgc, font, faceName);
}

// Without a driver or slot the quality counts as 100 percent.
int16_t vyrVgcCurveQuality(VyrVgc *vgc) {
    if (vgc && vgc->driver && vgc->driver->curveQuality) return vgc->driver->curveQuality(vgc);
    return 100;
}

int16_t vyrVgcGradientSteps(VyrVgc *vgc) {
    if (vgc && vgc->driver && vgc->driver->gradientSteps) return vgc->driver->gradientSteps(vgc);
    return 100;
}
