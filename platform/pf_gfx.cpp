#include "platform/pf_gfx.h"

#include <QEvent>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pf_gfx_qt.h"
#include "platform/pf_window_qt.h"

namespace {

// What the painter's pen and brush are set up for.
enum class Setup { None, Line, Fill };

class WindowWatch;

}  // namespace

struct PfGfx {
    // Window spaces: the client widget whose backing image is drawn on.
    QPointer<QWidget> widget;
    std::unique_ptr<WindowWatch> watch;
    // Image spaces: the image itself.
    QImage own;

    QPainter painter;
    QImage *target = nullptr;  // the image the painter is active on
    Setup setup = Setup::None;

    int mix = kPfMixOverpaint;
    QColor fillColour = Qt::black;
    QColor lineColour = Qt::black;
    int lineWidth = 1;
    PfLineType lineType = pfLineSolid;
    bool roundEnds = false;
    bool clipRectOn = false;
    int16_t clipRect[4] = {0, 0, 0, 0};
    bool clipPathOn = false;
    std::vector<uint8_t> clipFlags;
    std::vector<PfGfxPoint> clipPoints;

    QRect dirty;
    bool flushPosted = false;

    bool keepTexts = false;
    std::vector<PfKeptText> keptTexts;

    // The pels of the kept shapes: runs of a row, rows and columns from the
    // shape's point.
    struct ShapeRun {
        int row, first, last;
    };
    std::vector<std::vector<ShapeRun>> shapes;
    std::unordered_map<std::string, int> shapeNumbers;  // by points and flags

    // Stamps: runs of a row in one colour, rows and columns from the centre.
    struct StampRun {
        int row, first, last;
        QRgb colour;
    };
    struct Stamp {
        std::vector<StampRun> runs;
        QRect reach;  // what the drawing may have touched, from the centre
    };
    std::vector<Stamp> stamps;
    unsigned stampEpoch = 0;
    // While a stamp is drawn: the picture drawn on instead of the space.
    bool recording = false;
    int stampExtent = 0;
    QImage stampImage;

    bool isWindow() const { return watch != nullptr; }
};

namespace {

// Ends a window space's painter before the widget replaces or shows its
// backing image, and shows what was drawn once control is back in the loop.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(PfGfx *gfx) : gfx_(gfx) {}
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Paint || e->type() == QEvent::Hide ||
            e->type() == kPfImageWillChange)
            pfGfxFlush(gfx_);
        return false;
    }

private:
    PfGfx *gfx_;
};

QImage *imageOf(PfGfx *gfx) {
    if (!gfx) return nullptr;
    if (gfx->recording) return &gfx->stampImage;
    if (gfx->isWindow()) {
        if (!gfx->widget) return nullptr;
        return &static_cast<PfClientWidget *>(gfx->widget.data())->backingImage();
    }
    return &gfx->own;
}

// Asking a window space's size makes no backing image: the desk's, a
// screen-sized image never drawn on, would be filled for nothing.
QSize sizeOf(PfGfx *gfx) {
    if (gfx->target) return gfx->target->size();
    if (gfx->recording) return gfx->stampImage.size();
    if (!gfx->isWindow()) return gfx->own.size();
    return gfx->widget ? static_cast<PfClientWidget *>(gfx->widget.data())->imageSize() : QSize(0, 0);
}

int heightOf(PfGfx *gfx) { return sizeOf(gfx).height(); }

int rowOf(PfGfx *gfx, int y) { return heightOf(gfx) - 1 - y; }

// The centre of the pel: wide lines then lie evenly about their points.
QPointF imagePoint(PfGfx *gfx, int h, const PfGfxPoint &p) {
    (void)gfx;
    return QPointF(p.x + 0.5, h - 1 - p.y + 0.5);
}

QVector<qreal> dashesOf(PfLineType type) {
    switch (type) {
    case pfLineLongDash: return {9, 3};
    case pfLineDot: return {1, 2};
    case pfLineDashDot: return {6, 2, 1, 2};
    case pfLineShortDash: return {4, 4};
    case pfLineDashDoubleDot: return {6, 2, 1, 2, 1, 2};
    case pfLineAlternate: return {1, 1};
    default: return {};
    }
}

// Points in image coordinates.
QPolygonF polygonOf(PfGfx *gfx, int h, int n, const PfGfxPoint *points) {
    QPolygonF poly;
    poly.reserve(n);
    for (int i = 0; i < n; ++i) poly << imagePoint(gfx, h, points[i]);
    return poly;
}

// A path from flagged points, in image coordinates.
QPainterPath pathOf(PfGfx *gfx, int h, int n, const uint8_t *flags, const PfGfxPoint *points) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (n <= 0 || !points) return path;
    path.moveTo(imagePoint(gfx, h, points[0]));
    int i = 0;
    while (i < n - 1) {
        if (flags && (flags[i] & kPfPathBezier) && i + 3 < n) {
            path.cubicTo(imagePoint(gfx, h, points[i + 1]), imagePoint(gfx, h, points[i + 2]),
                         imagePoint(gfx, h, points[i + 3]));
            i += 3;
            continue;
        }
        ++i;
        if (flags && (flags[i] & kPfPathMove))
            path.moveTo(imagePoint(gfx, h, points[i]));
        else
            path.lineTo(imagePoint(gfx, h, points[i]));
    }
    return path;
}

void applyMix(PfGfx *gfx) {
    gfx->painter.setCompositionMode(gfx->mix == kPfMixXor && !gfx->recording ? QPainter::RasterOp_SourceXorDestination
                                                          : QPainter::CompositionMode_SourceOver);
}

void applyClip(PfGfx *gfx) {
    QPainter &p = gfx->painter;
    const int h = gfx->target->height();
    p.setClipping(false);
    // A stamp is drawn whole: the clip is the stamp's when it is set down.
    if (gfx->recording) return;
    if (gfx->clipRectOn) {
        const int16_t *r = gfx->clipRect;
        // x, y is the lower left pel: its row is the rectangle's bottom row.
        p.setClipRect(QRect(r[0], h - r[1] - r[3], r[2], r[3]), Qt::ReplaceClip);
    }
    if (gfx->clipPathOn) {
        QPainterPath path =
            pathOf(gfx, h, static_cast<int>(gfx->clipPoints.size()), gfx->clipFlags.data(), gfx->clipPoints.data());
        path.closeSubpath();
        p.setClipPath(path, gfx->clipRectOn ? Qt::IntersectClip : Qt::ReplaceClip);
    }
}

// The painter, active on the space's current image with its state applied.
QPainter *begin(PfGfx *gfx) {
    if (!gfx) return nullptr;
    if (gfx->painter.isActive()) return &gfx->painter;
    if (!gfx->recording && pfGfxLeftOut(gfx)) return nullptr;
    QImage *img = imageOf(gfx);
    if (!img || img->isNull() || !gfx->painter.begin(img)) return nullptr;
    gfx->target = img;
    gfx->painter.setRenderHint(QPainter::Antialiasing, false);
    gfx->painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    gfx->setup = Setup::None;
    applyMix(gfx);
    applyClip(gfx);
    return &gfx->painter;
}

void end(PfGfx *gfx) {
    if (gfx->painter.isActive()) gfx->painter.end();
    gfx->target = nullptr;
}

void touched(PfGfx *gfx, const QRect &r) {
    if (!gfx->isWindow() || gfx->recording) return;
    // A hidden widget takes its resize later and may replace the image at any
    // call: its painter is not kept between operations.
    if (gfx->widget && !gfx->widget->isVisible()) end(gfx);
    gfx->dirty |= r;
    if (gfx->flushPosted) return;
    gfx->flushPosted = true;
    QMetaObject::invokeMethod(gfx->watch.get(), [gfx] { pfGfxFlush(gfx); }, Qt::QueuedConnection);
}

void useLine(PfGfx *gfx) {
    if (gfx->setup == Setup::Line) return;
    QPen pen(gfx->lineColour);
    if (gfx->lineWidth <= 1) {
        // A thin line covers both of its end points.
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
    } else {
        pen.setWidth(gfx->lineWidth);
        pen.setCapStyle(gfx->roundEnds ? Qt::RoundCap : Qt::FlatCap);
    }
    pen.setJoinStyle(Qt::RoundJoin);
    if (gfx->lineType != pfLineSolid) pen.setDashPattern(dashesOf(gfx->lineType));
    gfx->painter.setPen(pen);
    gfx->painter.setBrush(Qt::NoBrush);
    gfx->setup = Setup::Line;
}

void useFill(PfGfx *gfx) {
    if (gfx->setup == Setup::Fill) return;
    gfx->painter.setPen(Qt::NoPen);
    gfx->painter.setBrush(gfx->fillColour);
    gfx->setup = Setup::Fill;
}

QRect boundsOf(const QPolygonF &poly, int margin) {
    return poly.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin + 1, margin + 1);
}

// The rectangle of two inclusive corners in any order.
QRect cornersRect(int x1, int y1, int x2, int y2) {
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

QColor colourOf(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu)); }

// The part of a box that a clip rectangle (and the image) leaves, on an image
// whose pels may be set straight: no clip path, 32 bits a pel, not shared.
bool directArea(PfGfx *gfx, const QRect &r, QRect *area) {
    QImage *img = gfx->target;
    if (gfx->clipPathOn || !img || img->format() != QImage::Format_RGB32 || !img->isDetached()) return false;
    *area = r.intersected(img->rect());
    if (gfx->clipRectOn) {
        const int16_t *c = gfx->clipRect;
        *area = area->intersected(QRect(c[0], img->height() - c[1] - c[3], c[2], c[3]));
    }
    return true;
}

// An exclusive-or box cut only by rectangles, straight on the pixels: the
// painter would hand a large one to the toolkit's thread pool, whose threads
// are then started for a moment's work and joined at the end of
// the program. The pixels come out as the painter's: each pel's colour bits
// exclusive-or the fill colour, its alpha byte kept.
bool xorBox(PfGfx *gfx, const QRect &r) {
    QRect area;
    if (gfx->mix != kPfMixXor || !directArea(gfx, r, &area)) return false;
    const QRgb bits = gfx->fillColour.rgb() & 0xFFFFFFu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(gfx->target->scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) line[x] ^= bits;
    }
    return true;
}

// Any other box in its opaque colour, straight on the pixels as well: the
// painter readies a fill for each call, which costs a picture of many
// one-pel boxes (a drawing's small preview) far more than their pels do.
bool plainBox(PfGfx *gfx, const QRect &r, const QColor &colour) {
    QRect area;
    if (gfx->mix == kPfMixXor || !directArea(gfx, r, &area)) return false;
    const QRgb rgb = colour.rgb();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(gfx->target->scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, rgb);
    }
    return true;
}

}  // namespace

PfGfx *pfGfxOpenWindow(PfWindow *client) {
    client = pfClientOf(client);
    if (!client || !client->widget) return nullptr;
    auto gfx = std::make_unique<PfGfx>();
    gfx->widget = client->widget;
    gfx->watch = std::make_unique<WindowWatch>(gfx.get());
    client->widget->installEventFilter(gfx->watch.get());
    return gfx.release();
}

PfGfx *pfGfxOpenImage(int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    auto gfx = std::make_unique<PfGfx>();
    gfx->own = QImage(width, height, QImage::Format_RGB32);
    if (gfx->own.isNull()) return nullptr;
    gfx->own.fill(Qt::white);
    return gfx.release();
}

void pfGfxClose(PfGfx *gfx) {
    if (!gfx) return;
    pfGfxFlush(gfx);
    end(gfx);
    if (gfx->widget && gfx->watch) gfx->widget->removeEventFilter(gfx->watch.get());
    std::unique_ptr<PfGfx> owner(gfx);
}

bool pfGfxLeftOut(PfGfx *gfx) {
    return gfx && gfx->isWindow() && gfx->widget && static_cast<PfClientWidget *>(gfx->widget.data())->drawingLeftOut();
}

int pfGfxWidth(PfGfx *gfx) { return gfx ? sizeOf(gfx).width() : 0; }

int pfGfxHeight(PfGfx *gfx) { return gfx ? heightOf(gfx) : 0; }

void pfGfxFlush(PfGfx *gfx) {
    if (!gfx) return;
    gfx->flushPosted = false;
    if (!gfx->isWindow()) return;
    end(gfx);
    if (gfx->widget && !gfx->dirty.isEmpty()) gfx->widget->update(gfx->dirty);
    gfx->dirty = QRect();
}

void pfGfxSetMix(PfGfx *gfx, int mix) {
    if (!gfx) return;
    gfx->mix = mix == kPfMixXor || mix == kPfMixTransparent ? mix : kPfMixOverpaint;
    if (gfx->painter.isActive()) applyMix(gfx);
}

void pfGfxSetFillColour(PfGfx *gfx, uint32_t rgb) {
    if (!gfx) return;
    gfx->fillColour = colourOf(rgb);
    if (gfx->setup == Setup::Fill) gfx->setup = Setup::None;
}

void pfGfxSetLine(PfGfx *gfx, uint32_t rgb, int width, PfLineType type, bool roundEnds) {
    if (!gfx) return;
    gfx->lineColour = colourOf(rgb);
    gfx->lineWidth = width;
    gfx->lineType = type;
    gfx->roundEnds = roundEnds;
    if (gfx->setup == Setup::Line) gfx->setup = Setup::None;
}

void pfGfxSetClipRect(PfGfx *gfx, const int16_t *xywh) {
    if (!gfx) return;
    gfx->clipRectOn = xywh != nullptr;
    if (xywh)
        for (int i = 0; i < 4; ++i) gfx->clipRect[i] = xywh[i];
    if (gfx->painter.isActive()) applyClip(gfx);
}

void pfGfxSetClipPath(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *points) {
    if (!gfx) return;
    gfx->clipPathOn = n > 0 && points;
    gfx->clipFlags.clear();
    gfx->clipPoints.clear();
    if (gfx->clipPathOn) {
        gfx->clipPoints.assign(points, points + n);
        if (flags)
            gfx->clipFlags.assign(flags, flags + n);
        else
            gfx->clipFlags.assign(static_cast<size_t>(n), 0);
    }
    if (gfx->painter.isActive()) applyClip(gfx);
}

namespace {
// A thin solid line covers its points' pels and the pels between them; a
// point on the pel of the one before adds a segment of no length that covers
// no other pel, and a replacing colour set twice on a pel is set once. Long
// data lines on small spaces have many such points. Dashes count their
// pattern along every segment and exclusive-or takes a pel set twice back,
// so those keep their points.
bool repeatsAddNoPel(const PfGfx *gfx) {
    return gfx->lineWidth <= 1 && gfx->lineType == pfLineSolid && gfx->mix != kPfMixXor;
}

bool samePel(const PfGfxPoint &a, const PfGfxPoint &b) { return a.x == b.x && a.y == b.y; }

// Where the painter cuts no segment: the space and the clips, less a margin.
// Segments cut at an edge take their pels from where the cut left them, and
// those may move with a segment of no length before them.
struct Inside {
    int x0, y0, x1, y1;
    bool holds(const PfGfxPoint &p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

Inside insideOf(const PfGfx *gfx, int w, int h) {
    constexpr int kMargin = 2;
    Inside in{0, 0, w - 1, h - 1};
    if (gfx->clipRectOn) {
        const int16_t *r = gfx->clipRect;
        in = {std::max(in.x0, int{r[0]}), std::max(in.y0, int{r[1]}), std::min(in.x1, r[0] + r[2] - 1),
              std::min(in.y1, r[1] + r[3] - 1)};
    }
    if (gfx->clipPathOn && !gfx->clipPoints.empty()) {
        int x0 = gfx->clipPoints[0].x, x1 = x0, y0 = gfx->clipPoints[0].y, y1 = y0;
        for (const PfGfxPoint &p : gfx->clipPoints) {
            x0 = std::min<int>(x0, p.x);
            x1 = std::max<int>(x1, p.x);
            y0 = std::min<int>(y0, p.y);
            y1 = std::max<int>(y1, p.y);
        }
        in = {std::max(in.x0, x0), std::max(in.y0, y0), std::min(in.x1, x1), std::min(in.y1, y1)};
    }
    return {in.x0 + kMargin, in.y0 + kMargin, in.x1 - kMargin, in.y1 - kMargin};
}

QPolygonF thinPolygonOf(PfGfx *gfx, int w, int h, int n, const PfGfxPoint *points) {
    // The edges are worked out at the first repeat: most lines have none.
    std::optional<Inside> in;
    QPolygonF poly;
    poly.reserve(n);
    int s = 0;
    while (s < n) {
        int e = s + 1;
        while (e < n && samePel(points[e], points[s])) ++e;
        int copies = e - s;
        // The segments on either side of the run are left as they are.
        if (copies > 1 && !in) in = insideOf(gfx, w, h);
        if (copies > 1 && in->holds(points[s]) && (s == 0 || in->holds(points[s - 1])) &&
            (e == n || in->holds(points[e])))
            // The painter gives a first or last segment of no length that
            // end's cap and then leaves the end's pel out: one repeat is kept.
            copies = s == 0 || e == n ? 2 : 1;
        const QPointF at = imagePoint(gfx, h, points[s]);
        for (int i = 0; i < copies; ++i) poly << at;
        s = e;
    }
    return poly;
}
}  // namespace

void pfGfxPolyline(PfGfx *gfx, int n, const PfGfxPoint *points) {
    if (n < 2 || !points) return;
    QPainter *p = begin(gfx);
    if (!p) return;
    useLine(gfx);
    const int w = gfx->target->width(), h = gfx->target->height();
    const QPolygonF poly = repeatsAddNoPel(gfx) ? thinPolygonOf(gfx, w, h, n, points) : polygonOf(gfx, h, n, points);
    p->drawPolyline(poly);
    touched(gfx, boundsOf(poly, gfx->lineWidth));
}

void pfGfxPolygon(PfGfx *gfx, int n, const PfGfxPoint *points) {
    if (n < 3 || !points) return;
    QPainter *p = begin(gfx);
    if (!p) return;
    useFill(gfx);
    const QPolygonF poly = polygonOf(gfx, gfx->target->height(), n, points);
    p->drawPolygon(poly, Qt::OddEvenFill);
    touched(gfx, boundsOf(poly, 1));
}

void pfGfxPath(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *points, bool filled) {
    if (n < 2 || !points) return;
    QPainter *p = begin(gfx);
    if (!p) return;
    const QPainterPath path = pathOf(gfx, gfx->target->height(), n, flags, points);
    if (filled) {
        useFill(gfx);
        p->fillPath(path, gfx->fillColour);
    } else {
        useLine(gfx);
        p->strokePath(path, p->pen());
    }
    touched(gfx, path.controlPointRect().toAlignedRect().adjusted(-gfx->lineWidth, -gfx->lineWidth,
                                                                gfx->lineWidth + 1, gfx->lineWidth + 1));
}

namespace {

constexpr size_t kMaxShapes = 256;
constexpr int kMaxShapePoints = 64;
constexpr int kMaxShapeExtent = 256;

// The pels a shape fills about its point, found by filling it once on an
// image of its own as the space's painter would: no smoothing, the even-odd
// rule, pel centres on the points, so that the pels move with the point.
std::vector<PfGfx::ShapeRun> shapeRuns(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *offsets) {
    int x0 = offsets[0].x, x1 = x0, y0 = offsets[0].y, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min<int>(x0, offsets[i].x);
        x1 = std::max<int>(x1, offsets[i].x);
        y0 = std::min<int>(y0, offsets[i].y);
        y1 = std::max<int>(y1, offsets[i].y);
    }
    // The shape's point at (ax, ay) of the image, rows from the top.
    const int margin = 2, w = x1 - x0 + 2 * margin + 1, h = y1 - y0 + 2 * margin + 1;
    const int ax = margin - x0, ay = margin + y1;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    std::vector<PfGfxPoint> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        at[i] = PfGfxPoint{static_cast<int16_t>(offsets[i].x + ax), static_cast<int16_t>(offsets[i].y + h - 1 - ay)};
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        if (flags)
            p.fillPath(pathOf(gfx, h, n, flags, at.data()), Qt::black);
        else
            p.drawPolygon(polygonOf(gfx, h, n, at.data()), Qt::OddEvenFill);
    }
    std::vector<PfGfx::ShapeRun> runs;
    for (int r = 0; r < h; ++r) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(r));
        for (int c = 0; c < w;) {
            if ((line[c] & 0xFFFFFFu) == 0xFFFFFFu) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < w && (line[c] & 0xFFFFFFu) != 0xFFFFFFu) ++c;
            runs.push_back({r - ay, first - ax, c - 1 - ax});
        }
    }
    return runs;
}

}  // namespace

int pfGfxKeepShape(PfGfx *gfx, int n, const uint8_t *flags, const PfGfxPoint *offsets) {
    if (!gfx || n < (flags ? 2 : 3) || n > kMaxShapePoints || !offsets) return -1;
    for (int i = 0; i < n; ++i)
        if (std::abs(offsets[i].x) > kMaxShapeExtent || std::abs(offsets[i].y) > kMaxShapeExtent) return -1;
    std::string key(1, flags ? 'p' : 'g');
    key.append(reinterpret_cast<const char *>(offsets), sizeof(PfGfxPoint) * static_cast<size_t>(n));
    if (flags) key.append(reinterpret_cast<const char *>(flags), static_cast<size_t>(n));
    const auto found = gfx->shapeNumbers.find(key);
    if (found != gfx->shapeNumbers.end()) return found->second;
    if (gfx->shapes.size() >= kMaxShapes) return -1;
    gfx->shapes.push_back(shapeRuns(gfx, n, flags, offsets));
    const int number = static_cast<int>(gfx->shapes.size()) - 1;
    gfx->shapeNumbers.emplace(std::move(key), number);
    return number;
}

namespace {

// Sets runs of pels down with their origin at (x, y), straight on the pixels
// within the clip rectangle; false when exclusive-or or a clip path asks
// for the drawing to be done as such, or when a reach from the origin is
// given and the clip does not hold it whole. A transparent mix leaves
// areas as overpaint does: it only spares the backgrounds of images and
// text.
template <typename Run, typename ColourOf>
bool setRuns(PfGfx *gfx, const std::vector<Run> &runs, int x, int y, ColourOf colourOf, const QRect *reach = nullptr) {
    QPainter *p = begin(gfx);
    if (!p) return true;  // nothing to draw on: nothing to draw the other way either
    QImage *img = gfx->target;
    QRect area;
    if (gfx->mix == kPfMixXor || !img || !directArea(gfx, img->rect(), &area)) return false;
    const int row0 = img->height() - 1 - y;
    if (reach && !area.contains(reach->translated(x, row0))) return false;
    uchar *bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    int top = area.bottom() + 1, bottom = -1, left = area.right() + 1, right = -1;
    for (const Run &r : runs) {
        const int row = row0 + r.row;
        if (row < area.top() || row > area.bottom()) continue;
        const int first = std::max(x + r.first, area.left()), last = std::min(x + r.last, area.right());
        if (first > last) continue;
        auto *line = reinterpret_cast<QRgb *>(bits + row * stride);
        std::fill(line + first, line + last + 1, colourOf(r));
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom >= 0) touched(gfx, QRect(QPoint(left, top), QPoint(right, bottom)));
    return true;
}

constexpr size_t kMaxStamps = 256;
constexpr int kMaxStampExtent = 256;

// The runs of what was drawn on a stamp's picture, rows and columns from its
// centre; false when the drawing reached the picture's edge (it may have
// been cut) or left a pel partly covered.
bool stampRuns(const QImage &img, int extent, std::vector<PfGfx::StampRun> *runs, QRect *reach) {
    *reach = QRect();
    const int size = img.width();
    for (int r = 0; r < size; ++r) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(r));
        for (int c = 0; c < size;) {
            const int alpha = qAlpha(line[c]);
            if (alpha == 0) {
                ++c;
                continue;
            }
            if (alpha != 255 || r == 0 || r == size - 1 || c == 0 || c == size - 1) return false;
            const int first = c;
            const QRgb colour = line[c];
            while (c < size && line[c] == colour) ++c;
            runs->push_back({r - extent, first - extent, c - 1 - extent, colour});
            *reach |= QRect(QPoint(first - extent, r - extent), QPoint(c - 1 - extent, r - extent));
        }
    }
    return true;
}

}  // namespace

bool pfGfxFillKeptShape(PfGfx *gfx, int shape, int x, int y) {
    if (!gfx || shape < 0 || shape >= static_cast<int>(gfx->shapes.size())) return false;
    const QRgb colour = gfx->fillColour.rgb();
    return setRuns(gfx, gfx->shapes[static_cast<size_t>(shape)], x, y,
                   [colour](const PfGfx::ShapeRun &) { return colour; });
}

bool pfGfxStampBegin(PfGfx *gfx, int extent) {
    if (!gfx || gfx->recording || extent < 1 || extent > kMaxStampExtent || pfGfxLeftOut(gfx)) return false;
    const int size = 2 * extent + 1;
    if (gfx->stampImage.width() != size) gfx->stampImage = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
    if (gfx->stampImage.isNull()) return false;
    gfx->stampImage.fill(0);
    end(gfx);
    gfx->recording = true;
    gfx->stampExtent = extent;
    return true;
}

int pfGfxStampEnd(PfGfx *gfx) {
    if (!gfx || !gfx->recording) return -1;
    end(gfx);
    gfx->recording = false;
    PfGfx::Stamp stamp;
    if (!stampRuns(gfx->stampImage, gfx->stampExtent, &stamp.runs, &stamp.reach)) return -1;
    // A line the clip cuts is drawn from where the cut puts its ends, and
    // may then take other pels near the cut than the whole line: a stamp is
    // set down only where the clip holds it with room to spare.
    stamp.reach.adjust(-2, -2, 2, 2);
    if (gfx->stamps.size() >= kMaxStamps) {
        gfx->stamps.clear();
        ++gfx->stampEpoch;
    }
    gfx->stamps.push_back(std::move(stamp));
    return static_cast<int>(gfx->stamps.size()) - 1;
}

unsigned pfGfxStampEpoch(PfGfx *gfx) { return gfx ? gfx->stampEpoch : 0; }

bool pfGfxStampsSound(PfGfx *gfx) { return gfx && gfx->mix != kPfMixXor && !gfx->clipPathOn; }

bool pfGfxStamp(PfGfx *gfx, int stamp, int x, int y) {
    if (!gfx || gfx->recording || stamp < 0 || stamp >= static_cast<int>(gfx->stamps.size())) return false;
    const PfGfx::Stamp &st = gfx->stamps[static_cast<size_t>(stamp)];
    return setRuns(gfx, st.runs, x, y, [](const PfGfx::StampRun &r) { return r.colour; }, &st.reach);
}

void pfGfxFillShape(PfGfx *gfx, int x, int y, int n, const uint8_t *flags, const PfGfxPoint *offsets) {
    if (!gfx || n < (flags ? 2 : 3) || !offsets) return;
    if (pfGfxFillKeptShape(gfx, pfGfxKeepShape(gfx, n, flags, offsets), x, y)) return;
    pfGfxFillShapeAsPath(gfx, x, y, n, flags, offsets);
}

void pfGfxFillShapeAsPath(PfGfx *gfx, int x, int y, int n, const uint8_t *flags, const PfGfxPoint *offsets) {
    if (!gfx || n < (flags ? 2 : 3) || !offsets) return;
    std::vector<PfGfxPoint> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points[i] = PfGfxPoint{static_cast<int16_t>(x + offsets[i].x), static_cast<int16_t>(y + offsets[i].y)};
    if (flags) pfGfxPath(gfx, n, flags, points.data(), true);
    else pfGfxPolygon(gfx, n, points.data());
}

void pfGfxBox(PfGfx *gfx, int x1, int y1, int x2, int y2) {
    QPainter *p = begin(gfx);
    if (!p) return;
    const int h = gfx->target->height();
    const QRect r = cornersRect(x1, h - 1 - y1, x2, h - 1 - y2);
    if (!xorBox(gfx, r) && !plainBox(gfx, r, gfx->fillColour)) p->fillRect(r, gfx->fillColour);
    touched(gfx, r);
}

void pfGfxPixels(PfGfx *gfx, int n, const PfGfxPoint *points) {
    if (n <= 0 || !points) return;
    QPainter *p = begin(gfx);
    if (!p) return;
    const int h = gfx->target->height();
    QRect all;
    for (int i = 0; i < n; ++i) {
        const QRect r(points[i].x, h - 1 - points[i].y, 1, 1);
        if (!plainBox(gfx, r, gfx->lineColour)) p->fillRect(r, gfx->lineColour);
        all |= r;
    }
    touched(gfx, all);
}

void pfGfxBitmap(PfGfx *gfx, int x, int y, int bitsPerPixel, int bytesPerLine, int lines, const uint8_t *palette,
                 const uint8_t *bits) {
    if (!palette || !bits || lines <= 0 || bytesPerLine <= 0) return;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) return;
    const int width = bytesPerLine * 8 / bitsPerPixel;
    QImage img(width, lines, QImage::Format_RGB32);
    if (img.isNull()) return;
    const int entries = 1 << bitsPerPixel;
    QRgb colours[256];
    for (int i = 0; i < entries; ++i) colours[i] = qRgb(palette[4 * i + 2], palette[4 * i + 1], palette[4 * i]);
    const int mask = entries - 1;
    for (int row = 0; row < lines; ++row) {
        const uint8_t *line = bits + static_cast<size_t>(row) * bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(img.scanLine(row));
        for (int col = 0; col < width; ++col) {
            const int bit = col * bitsPerPixel;
            const int shift = 8 - bitsPerPixel - bit % 8;
            out[col] = colours[(line[bit / 8] >> shift) & mask];
        }
    }
    QPainter *p = begin(gfx);
    if (!p) return;
    const QPoint topLeft(x, rowOf(gfx, y));
    p->drawImage(topLeft, img);
    touched(gfx, QRect(topLeft, img.size()));
}

void pfGfxMonoImage(PfGfx *gfx, const int16_t target[4], const int16_t source[4], const uint8_t *bits,
                    int bytesPerRow, int rows, bool transparent, uint32_t foreground, uint32_t background) {
    if (!target || !source || !bits || bytesPerRow <= 0 || rows <= 0) return;
    QImage img(bytesPerRow * 8, rows, QImage::Format_Mono);
    if (img.isNull()) return;
    img.setColorTable({transparent ? qRgba(0, 0, 0, 0) : colourOf(background).rgb(), colourOf(foreground).rgb()});
    for (int row = 0; row < rows; ++row)
        std::memcpy(img.scanLine(row), bits + static_cast<size_t>(row) * bytesPerRow, static_cast<size_t>(bytesPerRow));
    QPainter *p = begin(gfx);
    if (!p) return;
    const int h = gfx->target->height();
    const QRect to = cornersRect(target[0], h - 1 - target[1], target[2], h - 1 - target[3]);
    const QRect from = cornersRect(source[0], source[1], source[2], source[3]);
    p->drawImage(to, img, from);
    touched(gfx, to);
}

void pfGfxBlit(PfGfx *gfx, int x1, int y1, int x2, int y2, int sx, int sy) {
    const int w = x2 > x1 ? x2 - x1 : x1 - x2;
    const int hgt = y2 > y1 ? y2 - y1 : y1 - y2;
    if (w <= 0 || hgt <= 0) return;
    QPainter *p = begin(gfx);
    if (!p) return;
    const int h = gfx->target->height();
    const int left = x1 < x2 ? x1 : x2;
    const int bottom = y1 < y2 ? y1 : y2;
    const QImage piece = gfx->target->copy(QRect(sx, h - sy - hgt, w, hgt));
    const QRect to(left, h - bottom - hgt, w, hgt);
    const QPainter::CompositionMode mode = p->compositionMode();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(to.topLeft(), piece);
    p->setCompositionMode(mode);
    touched(gfx, to);
}

uint32_t pfGfxPixel(PfGfx *gfx, int x, int y) {
    QImage *img = gfx && gfx->target ? gfx->target : imageOf(gfx);
    if (!img) return 0;
    const int row = img->height() - 1 - y;
    if (!img->valid(x, row)) return 0;
    return img->pixel(x, row) & 0xFFFFFFu;
}

void pfGfxRow(PfGfx *gfx, int y, uint32_t *out, int n) {
    if (!out || n <= 0) return;
    std::fill(out, out + n, 0u);
    QImage *img = gfx && gfx->target ? gfx->target : imageOf(gfx);
    if (!img) return;
    const int row = img->height() - 1 - y;
    if (row < 0 || row >= img->height()) return;
    const int w = std::min(n, img->width());
    if (img->format() != QImage::Format_RGB32) {
        for (int x = 0; x < w; ++x) out[x] = img->pixel(x, row) & 0xFFFFFFu;
        return;
    }
    const auto *line = reinterpret_cast<const QRgb *>(img->constScanLine(row));
    for (int x = 0; x < w; ++x) out[x] = line[x] & 0xFFFFFFu;
}

void pfGfxClear(PfGfx *gfx, uint32_t rgb) {
    if (gfx) gfx->keptTexts.clear();
    QPainter *p = begin(gfx);
    if (!p) return;
    p->save();
    p->setClipping(false);
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(gfx->target->rect(), colourOf(rgb));
    p->restore();
    touched(gfx, gfx->target->rect());
}

QPainter *pfGfxPainter(PfGfx *gfx) {
    QPainter *p = begin(gfx);
    if (p) gfx->setup = Setup::None;
    return p;
}

int pfGfxImageY(PfGfx *gfx, int y) { return gfx ? rowOf(gfx, y) : 0; }

void pfGfxTouched(PfGfx *gfx, const QRect &imageRect) {
    if (gfx) touched(gfx, imageRect);
}

QImage *pfGfxImage(PfGfx *gfx) { return gfx && gfx->target ? gfx->target : imageOf(gfx); }

void pfGfxKeepTexts(PfGfx *gfx, bool keep) {
    if (gfx) gfx->keepTexts = keep;
}

bool pfGfxKeepsTexts(const PfGfx *gfx) { return gfx && gfx->keepTexts; }

void pfGfxKeepText(PfGfx *gfx, PfKeptText text) {
    if (gfx) gfx->keptTexts.push_back(std::move(text));
}

const std::vector<PfKeptText> &pfGfxKeptTexts(const PfGfx *gfx) {
    static const std::vector<PfKeptText> none;
    return gfx ? gfx->keptTexts : none;
}
