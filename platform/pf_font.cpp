#include "platform/pf_font.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/pf_gfx.h"
#include "platform/pf_gfx_qt.h"
#include "platform/pf_text_qt.h"

namespace {

// The one alias table: the faces documents name, in the order the system
// lists them, onto the URW families installed with the program.
struct Alias {
    PfFontFace face;
    const char *urwFamily;
    bool bold, italic;
    int slope;  // when the font file does not tell its italic angle
};

// clang-format off
const Alias kAliases[] = {
    {{"Courier", "Courier", 850, 1101, true, false}, "Nimbus Mono PS", false, false, 0},
    {{"Helvetica", "Helvetica", 850, 1201, false, false}, "Nimbus Sans", false, false, 0},
    {{"Helvetica Bold", "Helvetica", 850, 1202, false, false}, "Nimbus Sans", true, false, 0},
    {{"Helvetica Italic", "Helvetica", 850, 1203, false, false}, "Nimbus Sans", false, true, 12},
    {{"Helvetica Bold Italic", "Helvetica", 850, 1204, false, false}, "Nimbus Sans", true, true, 12},
    {{"Times New Roman", "Times New Roman", 850, 1301, false, false}, "Nimbus Roman", false, false, 0},
    {{"Times New Roman Bold", "Times New Roman", 850, 1302, false, false}, "Nimbus Roman", true, false, 0},
    {{"Times New Roman Italic", "Times New Roman", 850, 1303, false, false}, "Nimbus Roman", false, true, 16},
    {{"Times New Roman Bold Italic", "Times New Roman", 850, 1304, false, false}, "Nimbus Roman", true, true, 16},
    {{"Courier Bold", "Courier", 850, 1102, true, false}, "Nimbus Mono PS", true, false, 0},
    {{"Courier Italic", "Courier", 850, 1103, true, false}, "Nimbus Mono PS", false, true, 12},
    {{"Courier Bold Italic", "Courier", 850, 1104, true, false}, "Nimbus Mono PS", true, true, 12},
    {{"Symbol Set", "Symbol Set", 65400, 1401, false, true}, "Standard Symbols PS", false, false, 0},
};
// clang-format on
constexpr int kAliasCount = static_cast<int>(sizeof kAliases / sizeof kAliases[0]);

// Codes of the symbol font as Unicode, from 0x20 up; 0 where the font has no character.
const uint16_t kSymbolUnicode[224] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
    0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C,
    0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
    0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234,
    0x005D, 0x22A5, 0x005F,
    // 0x60
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C,
    0x007D, 0x223C, 0,
    // 0x80, 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
    0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026,
    0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
    0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0,
    0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7,
    0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC,
    0x23AD, 0,
};

constexpr double kReferencePixels = 96.0;
constexpr double kMaxPixels = 8192.0;  // beyond any zoom the layer allows

bool guiRunning() { return QGuiApplication::instance() != nullptr; }

const Alias *aliasOf(int face) { return face >= 0 && face < kAliasCount ? &kAliases[face] : nullptr; }

QFont fontOf(const Alias &a) {
    QFont f(QString::fromLatin1(a.urwFamily));
    f.setBold(a.bold);
    f.setItalic(a.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoFontMerging | QFont::PreferOutline));
    f.setKerning(false);
    return f;
}

// Font engines belong to the thread that asks for them, so each call takes
// its own raw font: nothing is shared between a worker and the GUI thread.
QRawFont rawFont(const Alias &a, double pixelSize) {
    QFont f = fontOf(a);
    f.setPixelSize(static_cast<int>(kReferencePixels));
    QRawFont raw = QRawFont::fromFont(f);
    if (raw.isValid() && pixelSize != kReferencePixels) raw.setPixelSize(pixelSize);
    return raw;
}

// For drawing: the system keeps an engine, with its rendered glyphs, per
// whole pixel size; the painter scales it to the exact size (scale out).
QRawFont drawingFont(const Alias &a, double pixelSize, double *scale) {
    QFont f = fontOf(a);
    const int whole = std::max(1, static_cast<int>(std::lround(pixelSize)));
    f.setPixelSize(whole);
    *scale = pixelSize / whole;
    return QRawFont::fromFont(f);
}

// The glyph of one character; 0 (the font's missing glyph) when it has none.
quint32 glyphOf(const QRawFont &raw, QChar c) {
    quint32 glyph = 0;
    int count = 1;
    if (c.isNull() || !raw.glyphIndexesForChars(&c, 1, &glyph, &count) || count != 1) return 0;
    return glyph;
}

// A symbol font may come with its own encoding (codes reach it unchanged) or
// with a Unicode one (its Greek letters and signs have their own code points).
quint32 glyphOf(const QRawFont &raw, const Alias &a, uint8_t c) {
    if (a.face.symbol) {
        if (raw.supportsCharacter(QChar(c))) return glyphOf(raw, QChar(c));
        return c >= 0x20 ? glyphOf(raw, QChar(kSymbolUnicode[c - 0x20])) : 0;
    }
    const char s[1] = {static_cast<char>(c)};
    const QString q = pfToQString(s, 1);
    return q.isEmpty() ? 0 : glyphOf(raw, q.at(0));
}

constexpr QRawFont::LayoutFlags kDesign = QRawFont::LayoutFlags(QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);

double advanceOf(const QRawFont &raw, quint32 glyph) {
    QPointF advance;
    if (!raw.advancesForGlyphIndexes(&glyph, &advance, 1, kDesign)) return 0;
    return advance.x();
}

int slopeOf(const QRawFont &raw, const Alias &a) {
    // The italic angle of the "post" table: 16.16 fixed, counterclockwise from vertical.
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 8) {
        const auto *p = reinterpret_cast<const unsigned char *>(post.constData());
        const int32_t fixed = static_cast<int32_t>((uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) |
                                                   (uint32_t(p[6]) << 8) | uint32_t(p[7]));
        return static_cast<int>(std::lround(-fixed / 65536.0));
    }
    return a.slope;
}

bool sizeUsable(double pixelSize) { return std::isfinite(pixelSize) && pixelSize > 0 && pixelSize <= kMaxPixels; }

}  // namespace

int pfFontCount() { return kAliasCount; }

const PfFontFace *pfFontFace(int face) {
    const Alias *a = aliasOf(face);
    return a ? &a->face : nullptr;
}

bool pfFontMeasureChar(int face, double pixelSize, uint8_t character, PfCharMetrics *out) {
    const Alias *a = aliasOf(face);
    if (!a || !out || !sizeUsable(pixelSize) || !guiRunning()) return false;
    QRawFont raw = rawFont(*a, pixelSize);
    if (!raw.isValid()) return false;
    const quint32 glyph = glyphOf(raw, *a, character);
    out->advance = advanceOf(raw, glyph);
    const QRectF ink = raw.boundingRect(glyph);
    if (ink.isEmpty()) {
        out->leftEdge = 0;
        out->rightGap = out->advance;
    } else {
        out->leftEdge = ink.left();
        out->rightGap = out->advance - ink.right();
    }
    return true;
}

bool pfFontMeasure(int face, double pixelSize, PfFontMetrics *out) {
    const Alias *a = aliasOf(face);
    if (!a || !out || !sizeUsable(pixelSize) || !guiRunning()) return false;
    QRawFont raw = rawFont(*a, pixelSize);
    if (!raw.isValid()) return false;
    // No lower-case ascent and descent are recorded in the font: the glyphs
    // "x" and "p" show them.
    const QRectF x = raw.boundingRect(glyphOf(raw, *a, 'x'));
    const QRectF p = raw.boundingRect(glyphOf(raw, *a, 'p'));
    out->lowerAscent = x.isEmpty() ? raw.xHeight() : -x.top();
    out->lowerDescent = p.isEmpty() ? 0 : std::max(0.0, p.bottom());
    out->maxAscent = raw.ascent();
    out->maxDescent = raw.descent();
    out->slope = slopeOf(raw, *a);
    return true;
}

void pfFontDrawText(PfGfx *gfx, const PfTextStyle &style, int x, int y, const char *text, int length,
                    const int16_t *offsets) {
    const Alias *a = aliasOf(style.face);
    if (!gfx || !a || !text || length <= 0 || !sizeUsable(style.pixelSize) || !guiRunning()) return;
    if (!std::isfinite(style.dirX) || !std::isfinite(style.dirY) || (style.dirX == 0 && style.dirY == 0)) return;
    const int width = pfGfxWidth(gfx);
    const int height = pfGfxHeight(gfx);
    if (width <= 0 || height <= 0) return;
    double k = 1;
    QRawFont raw = drawingFont(*a, style.pixelSize, &k);
    if (!raw.isValid()) return;

    QList<quint32> glyphs(length);
    QList<QPointF> positions(length);
    double pen = 0, lo = 0, hi = 0;
    for (int i = 0; i < length; ++i) {
        glyphs[i] = glyphOf(raw, *a, static_cast<uint8_t>(text[i]));
        const double at = offsets ? offsets[i] / k : pen;
        positions[i] = QPointF(at, 0);
        const double advance = advanceOf(raw, glyphs[i]);
        pen = at + advance;
        lo = std::min(lo, at);
        hi = std::max(hi, at + advance);
    }

    QPainter *p = pfGfxPainter(gfx);
    if (!p) return;
    // Baseline row: the ink of a character starts on the pel row of y.
    const double degrees = std::atan2(style.dirY, style.dirX) * 180.0 / M_PI;
    QTransform toImage;
    toImage.translate(x, pfGfxImageY(gfx, y) + 1);
    toImage.rotate(-degrees);
    toImage.scale(k, k);
    const double em = raw.pixelSize();
    const QRectF local(lo - em, -raw.ascent() - em / 4, hi - lo + 2 * em, raw.ascent() + raw.descent() + em / 2);
    const QRect box = toImage.mapRect(local).toAlignedRect().intersected(QRect(0, 0, width, height));
    if (box.isEmpty()) return;

    // Exclusive-or text must stay reversible: raster operations get aliased glyphs.
    const bool rasterOp = p->compositionMode() >= QPainter::RasterOp_SourceOrDestination;
    if (pfGfxKeepsTexts(gfx) && !rasterOp) {
        PfKeptText kept;
        kept.run.setRawFont(raw);
        kept.run.setGlyphIndexes(glyphs);
        kept.run.setPositions(positions);
        kept.transform = toImage;
        kept.colour = QColor::fromRgb(static_cast<QRgb>(style.rgb | 0xFF000000u));
        kept.clipped = p->hasClipping();
        if (kept.clipped) kept.clip = p->clipPath();
        pfGfxKeepText(gfx, std::move(kept));
        return;
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing, !rasterOp);
    p->setRenderHint(QPainter::TextAntialiasing, !rasterOp);
    p->setTransform(toImage);
    p->setPen(QColor::fromRgb(static_cast<QRgb>(style.rgb | 0xFF000000u)));
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p->drawGlyphRun(QPointF(0, 0), run);
    p->restore();
    pfGfxTouched(gfx, box);
}

int pfScreenPixelWidth() {
    if (!guiRunning()) return 0;
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}
