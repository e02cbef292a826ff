// The position and size dialog.
#include "app/drawing/posdialog.h"

#include <algorithm>

#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"

namespace {
// Object numbers within the form loaded below; they have to match its resource.
enum : int16_t {
    kX = 4, kXUnit = 5, kY = 7, kYUnit = 8, kWidth = 12, kWidthUnit = 13, kHeightUnit = 14, kHeight = 15, kOk = 16,
};
constexpr int16_t kHelpPanel = 21408;
constexpr const char *kFormat = "%-.4g";

// A centimetre is 600 page units, so 2.5 cm gives 1500; anything beyond about 54.6 cm is held at
// 32767.
int16_t pageUnits(double cm) {
    return static_cast<int16_t>(std::clamp<int32_t>(vyrRound(cm * 600.0), -32768, 32767));
}
}  // namespace

// The position goes through the screen VGC both ways, while width and height are page units and
// are only scaled. The four values are written only after OK; Cancel or a form that fails to load
// returns 0 and leaves them alone.
int16_t positionDialog(DrawingDoc *doc, int16_t sizeEditable, int16_t *x, int16_t *y, int16_t *w, int16_t *h) {
    if (!doc || !doc->screenVgc || !x || !y || !w || !h) return 0;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 3, nullptr)) return 0;
    form.helpPanel = kHelpPanel;
    VyrWindow *window = doc->window;
    double wx = 0.0, wy = 0.0;
    positionToWorld(doc->screenVgc, *x, *y, &wx, &wy);
    char unit[kUnitNameMax] = "";
    docUnitName(window, unit);
    for (int16_t n : {kXUnit, kYUnit, kWidthUnit, kHeightUnit}) vyrObjSetText(&form, n, unit);
    vyrObjSetRealf(&form, kX, kFormat, cmToDocUnit(window, wx));
    vyrObjSetRealf(&form, kY, kFormat, cmToDocUnit(window, wy));
    vyrObjSetRealf(&form, kWidth, kFormat, cmToDocUnit(window, *w / 600.0));
    vyrObjSetRealf(&form, kHeight, kFormat, cmToDocUnit(window, *h / 600.0));
    // The list ends with -1. The unit labels are switched together with their fields.
    static const int16_t kSizeObjects[] = {kWidth, kWidthUnit, kHeightUnit, kHeight, -1};
    vyrObjEnableList(&form, kSizeObjects, sizeEditable ? 1 : 0);
    const int16_t exit = vyrFormDo(&form, kX);
    if (exit == kOk) {
        wx = docUnitToCm(window, vyrObjGetReal(&form, kX));
        wy = docUnitToCm(window, vyrObjGetReal(&form, kY));
        worldToDevice(doc->screenVgc, wx, wy, x, y);
        // With the size locked, w and h keep their exact values instead of a rounded trip through
        // the text fields. An entered size of zero or less becomes 1.
        if (sizeEditable) {
            *w = std::max<int16_t>(1, pageUnits(docUnitToCm(window, vyrObjGetReal(&form, kWidth))));
            *h = std::max<int16_t>(1, pageUnits(docUnitToCm(window, vyrObjGetReal(&form, kHeight))));
        }
    }
    // The fields must have been read before this point.
    vyrFormFree(&form);
    return exit == kOk ? 1 : 0;
}
