/*
 * Shows the modal About form and paints its logo from two one-plane images kept in that same form.
 * aboutBox loads the form, hands drawLogo to the logo button with the form itself as user data,
 * fills in the texts, runs the form and frees it. While the form runs, drawLogo takes both images
 * out of its tree, so the form has to outlive every redraw.
 */
#include "app/shell/about.h"

#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
constexpr const char *kVersionText = "Zelk Version 3.20c";

// The image record of an image object of the form, or null.
const VyrImageRecord *imageOf(const VyrForm *form, int16_t n) {
    // Null stands for a missing object, one of another type, or an image without data or size, so
    // callers need a single test.
    if (!vyrFormHasObject(form, n)) return nullptr;
    const VyrObject &o = form->tree[n];
    if (vyrObjType(o.type) != kObjTypeImage) return nullptr;
    const VyrImageRecord *image = o.spec.image;
    if (!image || !image->data || image->widthBytes <= 0 || image->height <= 0) return nullptr;
    return image;
}
}  // namespace

void drawLogo(VyrVgc *vgc, VyrObject *, int16_t x, int16_t y, void *userData, const VyrRect *) {
    const auto *form = static_cast<const VyrForm *>(userData);
    if (!vgc || !form) return;
    const VyrImageRecord *base = imageOf(form, kLogoImageBase);
    const VyrImageRecord *accent = imageOf(form, kLogoImageAccent);
    // The base is required because its size sets both boxes; a missing accent merely leaves the
    // logo in one colour.
    if (!base) return;
    // The rightmost 12 pels of the rows are padding, never part of the picture.
    const int width = 8 * base->widthBytes - 13;
    // The width is the offset of the last pel, not a count: 20 bytes a row give 160 - 13 = 147,
    // columns 0 to 147. A one-byte row gives -5 and nothing is drawn.
    if (width < 0) return;
    // The first box is the place on the screen, the second the part of the image, both with
    // inclusive corners. The accent reuses them, so it lands exactly on the base.
    const VyrBox boxes[2] = {
        {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + base->height - 1)},
        {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(base->height - 1)},
    };
    const VyrMonoImage baseImage{base->data, base->widthBytes, base->height};
    vyrVgcImage(vgc, boxes, 1, &baseImage, 0, VyrRgb{28, 26, 82}, VyrRgb{255, 255, 255});
    // An accent image smaller than the base is refused by the source check of the device.
    if (!accent) return;
    const VyrMonoImage accentImage{accent->data, accent->widthBytes, accent->height};
    vyrVgcImage(vgc, boxes, 2, &accentImage, 0, VyrRgb{0, 150, 122}, VyrRgb{255, 255, 255});
}

void aboutBox() {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCLOGO", 0, nullptr)) return;
    form.helpPanel = kAboutHelpPanel;
    vyrObjSetUserDraw(&form, kLogoButton, drawLogo, nullptr, &form);
    // Both image objects are hidden because the button paints them itself; drawLogo still finds
    // their records in the tree.
    vyrObjShow(&form, kLogoImageBase, 0);
    vyrObjShow(&form, kLogoImageAccent, 0);
    vyrObjSetText(&form, kLogoVersion, kVersionText);
    vyrObjSetText(&form, kLogoLibraryText, vyrGetString(kStrAboutText));
    for (int16_t n = kLogoFirstBlank; n <= kLogoLastBlank; ++n) vyrObjSetText(&form, n, "");
    vyrFormDo(&form, 0);
    vyrFormFree(&form);
}
