// Operations only screen contexts have; kept apart so that programs without
// the screen device do not link it.
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"

namespace {
bool isScreen(const VyrVgc *vgc) { return vgc && vgc->device == kVyrDevScreen && vgc->driver == &vyrScreenDriver; }
}  // namespace

void vyrVgcImage(VyrVgc *vgc, const VyrBox boxes[2], int16_t mode, const VyrMonoImage *image, int32_t unused,
                 VyrRgb foreground, VyrRgb background) {
    if (!isScreen(vgc) || !boxes || !image || !image->bits) return;
    screenImage(vgc, boxes, mode, image, unused, foreground, background);
}

void vyrVgcBlit(VyrVgc *vgc, int16_t, const VyrPoint points[3], int32_t, int32_t) {
    if (!isScreen(vgc) || !points) return;
    screenBlit(vgc, points);
}
