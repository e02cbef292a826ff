#pragma once
// Private to the platform: the Qt side of presentation spaces, for platform
// sources that draw on a space themselves (text).
#include <QImage>
#include <QPainter>
#include <QRect>

#include "platform/pf_gfx.h"

// The space's painter, active on its image with the space's clip and mix
// applied; null when the space cannot paint. Coordinates are image pels
// (top-down rows). A caller may change pen, brush and font; it leaves clip
// and composition mode as it found them.
QPainter *pfGfxPainter(PfGfx *gfx);
// The image row of a y in the PM orientation.
int pfGfxImageY(PfGfx *gfx, int y);
// Tells a window's space what part of the image a caller drew on, so that it
// is shown.
void pfGfxTouched(PfGfx *gfx, const QRect &imageRect);
// The image the space draws on.
QImage *pfGfxImage(PfGfx *gfx);
