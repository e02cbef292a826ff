#pragma once
// Private to the platform: the Qt side of presentation spaces, for platform
// sources that draw on a space themselves (text).
#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QTransform>

#include <vector>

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

// A space that keeps its texts (a printed page) takes them apart from its
// pels, to be drawn over the image as text: a PDF of the page then holds
// the words and not their pictures. Cleared with the space.
struct PfKeptText {
    QGlyphRun run;
    QTransform transform;  // glyph coordinates to image pels
    QColor colour;
    bool clipped = false;
    QPainterPath clip;  // image pels
};
void pfGfxKeepTexts(PfGfx *gfx, bool keep);
bool pfGfxKeepsTexts(const PfGfx *gfx);
void pfGfxKeepText(PfGfx *gfx, PfKeptText text);
const std::vector<PfKeptText> &pfGfxKeptTexts(const PfGfx *gfx);
