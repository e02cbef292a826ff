#pragma once
// Outline fonts of the system. Documents name their fonts by face ("Helvetica
// Bold", "Times New Roman Italic", "Symbol Set", ...); one alias table maps
// each face onto a URW base-35 family and style. Fonts are measured unhinted
// with their design metrics, so a measurement scales linearly with the size
// and agrees with what is drawn at any zoom or resolution. Measuring is safe
// on any thread once the GUI session runs; drawing goes to a presentation
// space (pf_gfx.h) on the thread that uses it.
#include <cstdint>

struct PfGfx;

struct PfFontFace {
    const char *face;    // the face name documents store
    const char *family;  // the face's family name
    uint16_t codePage;
    int32_t matchNumber;  // an identity the system gives the face
    bool fixedPitch;
    bool symbol;  // characters are codes of the symbol font, not of the layer's character set
};

// The faces in the system's order; null outside 0 .. count - 1.
int pfFontCount();
const PfFontFace *pfFontFace(int face);

// Metrics in pels of a font of pixelSize pels to the em.
struct PfCharMetrics {
    double advance;   // to the next character's origin
    double leftEdge;  // from the origin to the leftmost ink
    double rightGap;  // from the rightmost ink to the advance
};
struct PfFontMetrics {
    double lowerAscent;   // top of "x" above the baseline
    double lowerDescent;  // bottom of "p" below the baseline
    double maxAscent;
    double maxDescent;
    int slope;  // italic angle in whole degrees, positive leaning forward
};
// false for an unknown face, a size that is not positive, or no GUI session.
bool pfFontMeasureChar(int face, double pixelSize, uint8_t character, PfCharMetrics *out);
bool pfFontMeasure(int face, double pixelSize, PfFontMetrics *out);

// Text drawn in one face: the baseline starts at (x, y), PM orientation, and
// runs along (dirX, dirY). offsets null: each character follows the previous
// one by its advance; else offsets[i] is character i's distance from (x, y)
// along the baseline, in pels. Only the glyphs are painted, in rgb, with the
// space's mix and clipping.
struct PfTextStyle {
    int face;
    double pixelSize;
    double dirX, dirY;  // baseline direction, any length but not (0, 0)
    uint32_t rgb;       // 0xRRGGBB
};
void pfFontDrawText(PfGfx *gfx, const PfTextStyle &style, int x, int y, const char *text, int length,
                    const int16_t *offsets);

// The width of the primary screen in pels; 0 without a GUI session.
int pfScreenPixelWidth();
