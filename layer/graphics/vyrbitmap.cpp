#include "layer/graphics/vyrbitmap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "layer/core/vyralert.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrscreen.h"
#include "platform/pf_gfx.h"

namespace {


// The context's private record: the shared drawing state first, so that the
// drawing code takes the record as its own.
struct VyrBitmapState {
    VyrGpiState gpi;
    PfGfx *space;  // the memory device with its bitmap: a full-colour off-screen image
    int32_t width, height;
    int16_t bitsPerPixel;
    int32_t resolution;
    VyrDriver driver;  // this context's own copy of the memory driver
    VyrKeptSymbol symbol;
};

VyrGpiState *gpiOf(VyrVgc *vgc) {
    return vgc && vgc->ps && vgc->driverState ? static_cast<VyrGpiState *>(vgc->driverState) : nullptr;
}

int16_t bitmapClose(VyrVgc *vgc);

VyrBitmapState *bitmapOf(VyrVgc *vgc) {
    if (!vgc || !vgc->driverState || !vgc->driver || vgc->driver->close != bitmapClose) return nullptr;
    return static_cast<VyrBitmapState *>(vgc->driverState);
}

// Deletes the bitmap and the device; the record stays with the context,
// whose driver is the record's copy, until the context is closed.
void releaseBitmap(VyrVgc *vgc, VyrBitmapState *s) {
    if (!s->space) return;
    pfGfxClose(s->space);
    s->space = nullptr;
    gpiStateFree(&s->gpi);
    vgc->ps = nullptr;
}

void freeRecord(VyrVgc *vgc, VyrBitmapState *s) {
    releaseBitmap(vgc, s);
    vyrFree(s);
    vgc->driverState = nullptr;
    vgc->driver = nullptr;
}

// A context closed without a writer still gives its bitmap back.
int16_t bitmapClose(VyrVgc *vgc) {
    if (VyrBitmapState *s = bitmapOf(vgc)) freeRecord(vgc, s);
    return 1;
}

// What a writer reads; the bitmap and device are released whatever happens.
int readBack(VyrVgc *vgc, VyrBmpImage *image) {
    VyrBitmapState *s = bitmapOf(vgc);
    if (!s || !s->space || !image) {
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    PfGfx *space = s->space;
    const int32_t width = s->width;
    const int r = vyrBmpFromRgb(image, s->width, s->height, s->bitsPerPixel, s->resolution,
                                [space, width](int32_t y, uint32_t *rgb) { pfGfxRow(space, y, rgb, width); });
    releaseBitmap(vgc, s);
    if (!r) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    return 1;
}

void bitmapMarker(VyrVgc *vgc, int16_t x, int16_t y) {
    VyrBitmapState *s = bitmapOf(vgc);
    VyrGpiState *g = gpiOf(vgc);
    if (!s || !g) {
        vyrMarkerEmulate(vgc);
        return;
    }
    gpiMarker(vgc, g, &s->symbol, x, y);
}

}  // namespace

const VyrDriver vyrMemoryDriver = [] {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    vyrGpiInstallSlots<gpiOf>(d);
    return d;
}();

int vyrBmpOpen(VyrVgc *vgc, const VyrRect *rect, int16_t kind, int32_t resolution) {
    if (!vgc || !rect) return 0;
    // A second open of one context starts again from a fresh record.
    if (VyrBitmapState *old = bitmapOf(vgc)) freeRecord(vgc, old);
    auto *s = static_cast<VyrBitmapState *>(vyrMalloc(sizeof(VyrBitmapState)));
    if (!s) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    s->driver = vyrMemoryDriver;
    s->driver.close = bitmapClose;
    s->driver.marker = bitmapMarker;
    s->symbol.filled = -1;
    s->symbol.stampCount = 0;
    s->symbol.stampNext = 0;
    s->driver.maxLineWidth = 1;
    vgc->driverState = s;
    vgc->driver = &s->driver;
    vgc->flipY = 1;

    // Lines of every depth then fill whole bytes, as the writers expect.
    const int32_t w = (int32_t{rect->w} + 31) / 32 * 32;
    const int32_t h = rect->h;
    s->space = w > 0 && h > 0 ? pfGfxOpenImage(w, h) : nullptr;
    if (!s->space) {
        vyrAlertBeep(kAlertNoSystemObject);
        freeRecord(vgc, s);
        return 0;
    }
    s->width = w;
    s->height = h;
    s->bitsPerPixel = vyrBmpKindBits(kind);
    s->resolution = resolution;
    gpiStateInit(&s->gpi, 0, 253, resolution / 72.0);
    vgc->ps = s->space;

    // The viewing limits (x, y)-(x + w - 1, y + h - 1) within the bitmap.
    const int32_t x0 = std::max<int32_t>(rect->x, 0), y0 = std::max<int32_t>(rect->y, 0);
    const int32_t x1 = std::min<int32_t>(rect->x + w - 1, w - 1), y1 = std::min<int32_t>(rect->y + h - 1, h - 1);
    if (x0 != 0 || y0 != 0 || x1 != w - 1 || y1 != h - 1) {
        const int16_t limits[4] = {static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                   static_cast<int16_t>(std::max<int32_t>(0, x1 - x0 + 1)),
                                   static_cast<int16_t>(std::max<int32_t>(0, y1 - y0 + 1))};
        pfGfxSetClipRect(s->space, limits);
    }
    pfGfxClear(s->space, 0xFFFFFF);
    return 1;
}

int vyrBmpReadBack(VyrVgc *vgc, VyrBmpImage *image) { return readBack(vgc, image); }

int vyrBmpSave(VyrVgc *vgc, VyrFile *file, const char *fileName, int16_t clipboard) {
    VyrBmpImage image;
    if (!clipboard) {
        if (!readBack(vgc, &image)) return 0;
        return vyrBmpWriteFile(file, fileName, image);
    }
    // Other programs take bitmaps from the clipboard as PNG images.
    if (!readBack(vgc, &image)) return 0;
    const std::string png = vyrBmpPng(image);
    if (png.empty()) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    const char *transfer = vyrClipTransferFile();
    VyrFile f{};
    if (!transfer || !*transfer || !vyrFileCreate(&f, transfer)) {
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    const bool written = vyrFileWrite(&f, png.data(), static_cast<int32_t>(png.size())) != 0;
    if (!vyrFileClose(&f) || !written) {
        vyrFileDelete(transfer);
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    return vyrClipPutFile(transfer, kVyrClipPng, 0);
}

int vyrBmpSaveBlock(VyrVgc *vgc, VyrFile *file, const char *fileName) {
    VyrBmpImage image;
    if (!readBack(vgc, &image)) return 0;
    return vyrBmpWriteBlock(file, fileName, image);
}

int vyrBmpSavePcx(VyrVgc *vgc, VyrFile *file, const char *fileName) {
    VyrBitmapState *s = bitmapOf(vgc);
    if (s && s->space && s->bitsPerPixel != 1 && s->bitsPerPixel != 8) {
        releaseBitmap(vgc, s);
        return 0;
    }
    VyrBmpImage image;
    if (!readBack(vgc, &image)) return 0;
    return vyrBmpWritePcx(file, fileName, image);
}
