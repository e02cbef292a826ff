// Kept apart from the table itself so that only a program that installs the
// standard devices links their driver records.
#include "layer/core/vyrarray.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrprinter.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"

namespace {
// A window's contexts draw bottom-up from its client's height.
void followClientHeight(VyrWindow *window, int16_t height) {
    for (int32_t i = 0; i < window->graphicsContexts.count; ++i) {
        auto *vgc = static_cast<VyrVgc *>(vyrArrayPtr(&window->graphicsContexts, i));
        if (!vgc) continue;
        vgc->deviceHeight = height;
        vgc->flipY = 1;
    }
}
}  // namespace

int vyrDevInit() {
    for (int16_t i = 0; i < kVyrDeviceCount; ++i) vyrDevInstall(i, nullptr);
    vyrDevInstall(kVyrDevScreen, &vyrScreenDriver);
    vyrDevInstall(kVyrDevPrinter, &vyrPrinterDriver);
    vyrDevInstall(kVyrDevPostScript, &vyrPsDriver);
    vyrWinSetHeightHook(followClientHeight);
    return 1;
}
