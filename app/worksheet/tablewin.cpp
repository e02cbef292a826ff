// The worksheet window: geometry, selection and caret, painting.
#include "app/worksheet/tablewin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/core/vyrwork.h"
#include "layer/core/vyrwps.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "app/worksheet/tablecells.h"
#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablefile.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int16_t kMinClientWidth = 150;
constexpr int16_t kMinClientHeight = 100;
constexpr int16_t kMaxClientWidth = 800;
// Coordinates handed to the graphics layer stay well inside 16 bits; whatever
// lies beyond is outside every window anyway.
constexpr int32_t kDrawLimit = 30000;

constexpr VyrRgb4 kWhite{0xFF, 0xFF, 0xFF, 0};
constexpr VyrRgb4 kBlack{0, 0, 0, 0};
constexpr VyrRgb4 kDarkGrey{120, 120, 120, 0};
constexpr VyrRgb4 kRed{0xFF, 0, 0, 0};

// Sums of edges and scroll offsets are made in 64 bits and saturated here, so a huge table stops
// at the end of the range instead of wrapping round to the other side.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -kDrawLimit, kDrawLimit)); }

// Rounds up for a numerator of zero or more: 37 by 16 gives (37 + 15) / 16 = 3. A divisor of zero
// or less gives 0 instead of a division by zero.
int64_t ceilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// Never below 1, also for a null document or before the metrics are computed, so callers may
// divide by it.
int32_t lineHeightOf(const TableDoc *doc) { return doc && doc->lineHeight > 0 ? doc->lineHeight : 1; }
// Pixels moved by one step of scrollX. It falls back to the line height and so is never below 1.
int32_t unitOf(const VyrWindow *window, const TableDoc *doc) {
    return window && window->unitWidth > 0 ? window->unitWidth : lineHeightOf(doc);
}
// Width given to columns past the end of the table. It is always positive because pixelToColumn
// divides by it; the document must not be null.
int32_t defaultWidthOf(const TableDoc *doc) {
    return doc->defaultColumnWidth > 0 ? doc->defaultColumnWidth : lineHeightOf(doc);
}

VyrRectl wide(const VyrRect &r) {
    VyrRectl out;
    vyrRectToRectl(&out, &r);
    return out;
}

// The part of a wide rectangle inside an area, or false when nothing is.
bool clipTo(const VyrRectl &r, const VyrRect &area, VyrRect *out) {
    // The intersection is made in 32 bits and narrowed afterwards: what lies inside the 16-bit
    // area fits, while narrowing a far-off cell first would wrap its coordinates into view. When
    // false is returned, *out is left as it was.
    VyrRectl a = wide(area), c;
    if (!vyrRectlIntersect(&c, &r, &a)) return false;
    vyrRectFromRectl(out, &c);
    return true;
}

bool intersects(const VyrRect &a, const VyrRect &b, VyrRect *out) {
    // vyrRectIntersect writes its result into the second rectangle, so it gets a copy and b stays
    // whole.
    VyrRect c = b;
    if (!vyrRectIntersect(&a, &c)) return false;
    *out = c;
    return true;
}

int32_t cellLength(const char *text) { return static_cast<int32_t>(strnlen(text, kCellTextMax + 1)); }

void setClip(VyrVgc *v, const VyrRect &r) {
    VyrRect c = r;
    vyrVgcSetClip(v, &c);
}

// Both corners are inclusive, which is why callers pass x + w - 1. A box whose corners are
// reversed, as an empty rectangle gives, draws nothing.
void fillBox(VyrVgc *v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, VyrRgb4 colour) {
    if (x2 < x1 || y2 < y1) return;
    v->fill = vyrFillWhite;
    v->fill.rgb = colour;
    const VyrBox box{clamp16(x1), clamp16(y1), clamp16(x2), clamp16(y2)};
    vyrVgcBar(v, &box);
}

// Each end is limited by itself. That keeps the direction of horizontal and vertical lines, the
// two kinds drawn here; a slanted line reaching past the limit would change its slope.
void line(VyrVgc *v, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const VyrPoint p[2] = {{clamp16(x1), clamp16(y1)}, {clamp16(x2), clamp16(y2)}};
    vyrVgcPolyline(v, 2, p);
}

// A text on its baseline with the worksheet's own advance widths, so that
// measured and drawn widths agree.
void drawCellText(const TableDoc *doc, VyrVgc *v, int32_t x, int32_t baseline, const char *text) {
    const int n = static_cast<int>(strnlen(text, kVyrTextMax));
    // The start is tested before it is cast to 16 bits below. A text starting out of range is
    // dropped whole, since limiting its start would show it in the wrong place.
    if (n == 0 || x < -kDrawLimit || x > kDrawLimit || baseline < -kDrawLimit || baseline > kDrawLimit) return;
    int16_t positions[kVyrTextMax];
    int32_t at = 0;
    for (int i = 0; i < n; ++i) {
        // Each entry is the offset of a character from x: advances of 7, 7 and 4 give 0, 7 and 14.
        // The length was cut to kVyrTextMax above, so the array holds them all.
        positions[i] = clamp16(at);
        at += doc->charMetrics[static_cast<unsigned char>(text[i])][0];
    }
    vyrVgcTextAdvances(v, static_cast<int16_t>(x), static_cast<int16_t>(baseline), text, positions);
}

VyrRgb4 headerColour() {
    VyrRgb c{0xEF, 0xEF, 0xEF};
    vyrSysColor(1, &c);
    return VyrRgb4{c.red, c.green, c.blue, 0};
}

// A header cell: the dialog colour with a raised relief.
void headerCell(VyrVgc *v, int32_t x1, int32_t y1, int32_t x2, int32_t y2, VyrRgb4 colour) {
    fillBox(v, x1, y1, x2, y2, colour);
    v->line = vyrLineSolid;
    v->line.rgb = kWhite;
    line(v, x1, y1, x2 - 1, y1);
    line(v, x1, y1, x1, y2 - 1);
    v->line.rgb = kDarkGrey;
    line(v, x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    line(v, x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    v->line.rgb = kBlack;
    line(v, x1, y2, x2, y2);
    line(v, x2, y1, x2, y2);
}

// The type mark of a column: its kind and data-set number.
void typeMark(const TableColumn &col, char *out, size_t size) {
    // Declared outside the switch because kind may point into it until the final snprintf. A type
    // without a mark leaves through the default case with an empty string; a Y column of data set
    // 2 gives "Y 2".
    char word[32];
    const char *kind = "";
    switch (col.type) {
    case kColumnY: kind = "Y"; break;
    case kColumnX: kind = "X"; break;
    case kColumnZ: kind = "Z"; break;
    case kColumnDeviation:
    case kColumnUpperDeviation:
    case kColumnLowerDeviation: {
        char dev[24];
        vyrGetStringCopy(kStrDeviationWord, dev, sizeof dev);
        const char *sign = col.type == kColumnUpperDeviation ? "+" : col.type == kColumnLowerDeviation ? "-" : "";
        std::snprintf(word, sizeof word, "%s%s", dev, sign);
        kind = word;
        break;
    }
    default: out[0] = '\0'; return;
    }
    std::snprintf(out, size, "%s %li", kind, static_cast<long>(col.dataSet));
}

void paintCorner(VyrWindow *window, TableDoc *doc, VyrVgc *v, const VyrRect &update) {
    const VyrRect &work = window->workArea;
    // The corner is what lies both left of and above the work area, so the origin of the work area
    // is also the size of the corner.
    VyrRect corner{0, 0, work.x, work.y}, clip;
    if (!intersects(corner, update, &clip)) return;
    setClip(v, clip);
    headerCell(v, 0, 0, work.x - 1, work.y - 1, headerColour());
    char caption[kCellTextMax + 1];
    vyrGetStringCopy(kStrHeaderCorner, caption, sizeof caption);
    drawCellText(doc, v, 2, doc->ascent + 2, caption);
}

void paintColumnHeaders(VyrWindow *window, TableDoc *doc, VyrVgc *v, const VyrRect &update) {
    const VyrRect &work = window->workArea;
    const int32_t lh = lineHeightOf(doc);
    VyrRect band{work.x, 0, work.w, work.y}, clip;
    if (!intersects(band, update, &clip)) return;
    setClip(v, clip);
    const VyrRgb4 colour = headerColour();
    // pixelToColumn also numbers columns past the end of the table, so the header band is filled
    // up to the right edge of the window even when the table is narrower.
    const int32_t first = pixelToColumn(window, clip.x), last = pixelToColumn(window, clip.x + clip.w - 1);
    for (int32_t c = first; c <= last && c >= 0; ++c) {
        // x2 is the last pixel of the column, one before the left edge of the next, so
        // neighbouring header cells neither overlap nor leave a gap.
        const int32_t x1 = columnToPixel(window, c), x2 = columnToPixel(window, c + 1) - 1;
        headerCell(v, x1, 0, x2, lh - 1, colour);
        headerCell(v, x1, lh, x2, 2 * lh - 1, colour);
        char number[16];
        std::snprintf(number, sizeof number, "%li", static_cast<long>(c));
        const int32_t w = textWidth(window, number, -1);
        drawCellText(doc, v, x1 + (x2 + 1 - x1 - w) / 2, lh + doc->ascent + 2, number);
        // The loop can run past the table, so the count must be tested before columns[c] is read.
        // The type mark ends at the right of the upper row and the side letter starts at its left;
        // the number has the lower row.
        if (c < doc->columnCount && doc->columns[c].type != kColumnNone) {
            char mark[48];
            typeMark(doc->columns[c], mark, sizeof mark);
            drawCellText(doc, v, x2 + 1 - 3 - textWidth(window, mark, -1), doc->ascent + 2, mark);
            drawCellText(doc, v, x1 + 1, doc->ascent + 2, (doc->columns[c].side & 1) ? "R" : "L");
        }
    }
    // computeTableMetrics makes the header 2 * lineHeight + 1 high, and this line fills the odd
    // pixel row. With a line height of 16 the two rows take pixels 0 to 31, the line is at 32 and
    // the data starts at 33.
    v->line = vyrLineSolid;
    line(v, clip.x, work.y - 1, clip.x + clip.w - 1, work.y - 1);
}

void paintLineNumbers(VyrWindow *window, TableDoc *doc, VyrVgc *v, const VyrRect &update) {
    const VyrRect &work = window->workArea;
    const int32_t lh = lineHeightOf(doc);
    VyrRect band{0, work.y, work.x, work.h}, clip;
    if (!intersects(band, update, &clip)) return;
    setClip(v, clip);
    const VyrRgb4 colour = headerColour();
    const int32_t first = pixelToLine(window, clip.y), last = pixelToLine(window, clip.y + clip.h - 1);
    for (int32_t l = std::max(first, 0); l <= last; ++l) {
        const int32_t y1 = lineToPixel(window, l);
        headerCell(v, 0, y1, work.x - 1, y1 + lh - 1, colour);
        char number[16];
        std::snprintf(number, sizeof number, "%li", static_cast<long>(l));
        // Numbers are flush right, ending 8 pixels before the work area; headerWidth in
        // computeTableMetrics has room for six digits beside that margin.
        drawCellText(doc, v, work.x - 8 - textWidth(window, number, -1), y1 + doc->ascent + 2, number);
    }
}

void paintData(VyrWindow *window, TableDoc *doc, VyrVgc *v, const VyrRect &update) {
    const VyrRect &work = window->workArea;
    const int32_t lh = lineHeightOf(doc);
    VyrRect clip;
    if (!intersects(work, update, &clip)) return;
    const int32_t firstLine = std::max(pixelToLine(window, clip.y), 0);
    const int32_t lastLine = pixelToLine(window, clip.y + clip.h - 1);
    const int32_t firstColumn = pixelToColumn(window, clip.x);
    const int32_t lastColumn = pixelToColumn(window, clip.x + clip.w - 1);
    const int32_t right = clip.x + clip.w - 1, bottom = clip.y + clip.h - 1;
    // Dotted lines start on even document pixels, so that pixels moved by
    // scrolling and pixels painted anew show the same dots.
    const int64_t docX = int64_t{unitOf(window, doc)} * window->scrollX + clip.x - work.x;
    const int64_t docY = int64_t{lh} * window->scrollY + clip.y - work.y;
    // An odd document position starts one pixel earlier: at docX 37 the line begins at document
    // pixel 36, and the clip cuts off the extra pixel.
    const int32_t startX = clip.x - static_cast<int32_t>(docX & 1);
    const int32_t startY = clip.y - static_cast<int32_t>(docY & 1);

    setClip(v, clip);
    v->line = vyrLineDotted;
    // The grid covers the whole clip, also past the last line and column of the table. Each grid
    // line lies on the last pixel of its line or column.
    for (int32_t l = firstLine; l <= lastLine; ++l) {
        const int32_t y = lineToPixel(window, l + 1) - 1;
        line(v, startX, y, right, y);
    }
    for (int32_t c = firstColumn; c <= lastColumn; ++c) {
        const int32_t x = columnToPixel(window, c + 1) - 1;
        line(v, x, startY, x, bottom);
    }

    // Below, the cells and lineFlags are read by index, so the visible range is cut to what the
    // table really holds.
    const int32_t lastTableLine = std::min(lastLine, doc->lineCount - 1);
    const int32_t lastTableColumn = std::min(lastColumn, doc->columnCount - 1);
    for (int32_t c = firstColumn; c <= lastTableColumn; ++c) {
        const int32_t x1 = columnToPixel(window, c), x2 = columnToPixel(window, c + 1);
        for (int32_t l = firstLine; l <= lastTableLine; ++l) {
            const char *text = tableDocCell(doc, l, c);
            if (!*text) continue;
            const int32_t y1 = lineToPixel(window, l);
            // Each text stays in its cell, so that repainting one cell gives
            // what repainting the whole window would.
            VyrRect cellClip;
            if (!clipTo(VyrRectl{x1, y1, x2 - x1, lh}, clip, &cellClip)) continue;
            setClip(v, cellClip);
            const int32_t x = (l == 0 || c == 0) ? x1 + 2 : x2 - 2 - textWidth(window, text, -1);
            drawCellText(doc, v, x, y1 + doc->ascent + 2, text);
        }
    }

    // The loop above narrowed the clip to single cells, so the full one is set again before lines
    // that run across the whole width.
    setClip(v, clip);
    v->line = vyrLineDotted;
    v->line.rgb = kRed;
    for (int32_t l = firstLine; l <= lastTableLine; ++l) {
        // A line whose flag is 0 is struck through with two dotted red lines, drawn after the
        // texts so that they lie on top. With a line height of 16 they take pixel rows 7 and 8 of
        // the line.
        if (doc->lineFlags[l] != 0) continue;
        const int32_t y = lineToPixel(window, l) + lh / 2 - 1;
        line(v, startX, y, right, y);
        line(v, startX, y + 1, right, y + 1);
    }
}

void invertRect(TableDoc *doc, const VyrRect &r) {
    VyrVgc *v = doc->vgc;
    if (!v || r.w <= 0 || r.h <= 0) return;
    VyrVgcState saved(v);
    // Exclusive-or with white inverts every colour; twice restores it.
    v->mix = kVyrMixXor;
    setClip(v, r);
    fillBox(v, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, kWhite);
}

}  // namespace

VyrWindow *createTableWindow(TableDoc *doc, int16_t placementFlags) {
    VyrWindow *window = vyrWinCreate(nullptr, static_cast<int16_t>(placementFlags | kTableWindowFlags), 1,
                                     kTableWindowClass, "", tableEventCallback);
    if (!window) {
        vyrAlertBeep(kAlertTableWindowFailed);
        return nullptr;
    }
    window->clientRecord = doc;
    window->minClientWidth = kMinClientWidth;
    window->minClientHeight = kMinClientHeight;
    doc->vgc = vyrVgcOpen(kVyrDevScreen, 0, window, 0);
    if (!doc->vgc || !vyrWinLoadMenu(window, "KG", 0, 14) || !vyrWinShowMenu(window, 1)) {
        // The caller frees the document: the window must not take it along.
        if (doc->vgc) vyrVgcClose(doc->vgc);
        doc->vgc = nullptr;
        window->clientRecord = nullptr;
        vyrWinDelete(window);
        return nullptr;
    }

    int16_t deskWidth = 0, deskHeight = 0;
    vyrWinGetSize(vyrWinDesk(), &deskWidth, &deskHeight);
    if (deskWidth > 0 && deskHeight > 0) {
        // Windows are cascaded: a count of 1 puts the frame at 8, a count of 2 at 24. The size
        // shrinks by the same offset, so on a desk 1000 wide the second frame is 968 wide and its
        // right edge stays at 992.
        const int32_t n = vyrWinCount(1, kTableWindowClass, 0);
        const int32_t at = 16 * n - 8;
        const VyrRect frame{clamp16(at), clamp16(at), clamp16(deskWidth - 8 - at), clamp16(deskHeight - 8 - at)};
        VyrRect client;
        vyrWinCalcFrameRect(window, &frame, &client, 1);
        // A client area wider than the limit is halved, not cut to it: 900 becomes 450. The
        // minimum is applied afterwards.
        if (client.w > kMaxClientWidth) client.w = static_cast<int16_t>(client.w / 2);
        client.w = std::max(client.w, kMinClientWidth);
        client.h = std::max(client.h, kMinClientHeight);
        window->clientArea = client;
        vyrWinSetRect(window, &client);
    }
    return window;
}

namespace {
// Starts from the default text style so that only font and size differ. paintTable sets up its
// text in the same way, which keeps measured and painted widths equal.
void measureIn(VyrVgc *v, int16_t fontId, int16_t fontSize) {
    v->text = vyrTextDefault;
    v->text.font = fontId;
    v->text.size = fontSize;
}
}  // namespace

// Opens a drawing context of its own without a window, so a font can be measured before any
// worksheet window exists. The style is set as computeTableMetrics sets it, so the advances can be
// compared with charMetrics. On false the array is not written.
bool tableFontAdvances(int16_t fontId, int16_t fontSize, int16_t advances[256]) {
    VyrVgc *v = vyrVgcOpen(kVyrDevScreen, 0, nullptr, 0);
    if (!v) return false;
    measureIn(v, fontId, fontSize);
    for (int ch = 0; ch < 256; ++ch) vyrVgcCharBox(v, static_cast<uint8_t>(ch), &advances[ch], nullptr, nullptr);
    vyrVgcClose(v);
    return true;
}

// Derives the line height from the font, the column widths from the line height, and the window's
// layout from both, so the order of the steps matters. The new client area is only stored here;
// applyTableFontKnowing applies it to the window afterwards.
void computeTableMetrics(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !doc->vgc) return;
    VyrVgc *v = doc->vgc;
    measureIn(v, doc->fontId, doc->fontSize);
    int16_t m[5] = {0, 0, 0, 0, 0};
    vyrVgcFontMetrics(v, m);
    doc->ascent = m[2];
    doc->textHeight = static_cast<int16_t>(m[2] + m[3]);
    // At least 4 pixels, so the divisions by the line height below are sound even when the font
    // reports no height.
    doc->lineHeight = static_cast<int16_t>(std::max(doc->textHeight + 4, 4));
    for (int ch = 0; ch < 256; ++ch)
        vyrVgcCharBox(v, static_cast<uint8_t>(ch), &doc->charMetrics[ch][0], &doc->charMetrics[ch][1],
                      &doc->charMetrics[ch][2]);
    const int32_t lh = doc->lineHeight;
    const int32_t w9 = std::max<int32_t>(doc->charMetrics[static_cast<unsigned char>('9')][0], 0);
    doc->twoDigitWidth = static_cast<int16_t>(2 * w9);
    // Room for twelve nines, rounded up to whole line heights: a 9 of 7 pixels and a line height
    // of 16 give 84, rounded up to 96. It is never less than one line height.
    doc->defaultColumnWidth = static_cast<int16_t>(std::clamp<int64_t>(ceilDiv(12 * w9, lh) * lh, lh, INT16_MAX));
    doc->minColumnWidth = doc->defaultColumnWidth;
    // Six digits and a margin of 8, rounded up to a multiple of 8: with a 9 of 7 pixels, 50
    // becomes 56.
    const int32_t headerWidth = (6 * w9 + 8 + 7) / 8 * 8;
    const int32_t headerHeight = 2 * lh + 1;

    // One scroll step is a line height in both directions; scrollX counts these steps, not
    // columns.
    window->unitWidth = window->unitHeight = doc->lineHeight;
    window->minClientWidth = kMinClientWidth;
    window->minClientHeight = kMinClientHeight;
    VyrRect &work = window->workArea;
    work.x = static_cast<int16_t>(headerWidth);
    work.y = static_cast<int16_t>(headerHeight);
    // The work area is cut to whole scroll steps and the client area shrunk to match below. A
    // client width of 500 with a header of 56 and a line height of 16 leaves 444, cut to 432, and
    // the client becomes 488 wide.
    work.w = static_cast<int16_t>(std::max(0, (window->clientArea.w - headerWidth) / lh * lh));
    work.h = static_cast<int16_t>(std::max(0, (window->clientArea.h - headerHeight) / lh * lh));
    // Horizontal scrolling moves the column headers together with the data, vertical scrolling the
    // line numbers with the data. Each area therefore includes its header band and leaves out the
    // other one.
    window->hScrollArea = VyrRect{work.x, 0, work.w, static_cast<int16_t>(work.y + work.h)};
    window->vScrollArea = VyrRect{0, work.y, static_cast<int16_t>(work.x + work.w), work.h};
    window->clientArea.w = static_cast<int16_t>(work.w + headerWidth);
    window->clientArea.h = static_cast<int16_t>(work.h + headerHeight);
}

void applyTableFont(VyrWindow *window, int16_t fontId, int16_t fontSize) {
    // An empty list never matches the columns of a table that has any, so every column is
    // measured.
    applyTableFontKnowing(window, fontId, fontSize, {});
}

void applyTableFontKnowing(VyrWindow *window, int16_t fontId, int16_t fontSize, const std::vector<int32_t> &known) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    int16_t oldAdvances[256];
    // Copied now because computeTableMetrics overwrites charMetrics. The copy tells further down
    // whether the known widths still hold.
    for (int ch = 0; ch < 256; ++ch) oldAdvances[ch] = doc->charMetrics[ch][0];
    // The caret is drawn by exclusive-or, so it must be taken off while the old line height and
    // edges still give its exact place. Later it would leave a trace.
    setCaretBlinking(window, 0);
    const int32_t oldHeight = doc->lineHeight;
    doc->fontId = fontId;
    doc->fontSize = fontSize;
    computeTableMetrics(window);
    // The known advances count only when there is one for each column and all 256 characters are
    // as wide in the new font as they were before. Otherwise the columns are measured again.
    bool sameAdvances = known.size() == static_cast<size_t>(std::max(doc->columnCount, 0));
    for (int ch = 0; ch < 256 && sameAdvances; ++ch) sameAdvances = oldAdvances[ch] == doc->charMetrics[ch][0];
    const int32_t newHeight = lineHeightOf(doc), unit = unitOf(window, doc);
    // Edges follow the line height, so a width of whole scroll steps stays one: going from 16 to
    // 20, an edge of 96 becomes 120. Rounding up keeps the edges in ascending order, since a
    // larger edge never gives a smaller result.
    if (oldHeight > 0 && oldHeight != newHeight)
        for (int32_t c = 0; c < doc->columnCount; ++c)
            doc->columns[c].rightEdge = clamp32(ceilDiv(int64_t{doc->columns[c].rightEdge} * newHeight, oldHeight));
    // Columns too narrow for their widest text in the new font widen, and
    // push the columns right of them along. Rounding up is monotone: the
    // widest advance gives the widest cell. The columns are measured side by side.
    std::vector<int32_t> widestAdvances(static_cast<size_t>(std::max(doc->columnCount, 0)), -2);
    // An entry of -2 still means not known, and the tasks below measure those columns; -1 stands
    // for a column without text.
    if (sameAdvances) widestAdvances = known;
    struct Measure {
        const TableDoc *doc;
        int32_t *widest;
    } measure{doc, widestAdvances.data()};
    // Each task reads the document and writes only the entry of its own column, so no lock is
    // needed as long as nothing changes the document meanwhile. The function captures nothing; all
    // it needs comes through the argument.
    vyrRunTasks(doc->columnCount, [](void *argument, int32_t c) {
        const auto *m = static_cast<Measure *>(argument);
        if (m->widest[c] != -2) return;
        const TableCellColumn &store = m->doc->cells[c];
        int32_t widest = -1;
        for (int32_t l = 0; l < m->doc->lineCount; ++l) {
            if (!store.handles[l]) continue;
            const char *text = cellHandleText(store, store.handles[l]);
            widest = std::max(widest, cellTextAdvance(m->doc, text, static_cast<int32_t>(std::strlen(text))));
        }
        m->widest[c] = widest;
    }, &measure);
    // shift is the widening gathered so far and left the finished edge of the column before. With
    // edges 96 and 192, a unit of 16 and a text of 110 in column 0, 114 rounds up to 128; shift
    // becomes 32 and the edges 128 and 224.
    int64_t shift = 0, left = 0;
    for (int32_t c = 0; c < doc->columnCount; ++c) {
        TableColumn &col = doc->columns[c];
        int64_t widest = 0;
        const int64_t widestAdvance = widestAdvances[static_cast<size_t>(c)];
        if (widestAdvance >= 0) widest = ceilDiv(widestAdvance + 4, unit) * unit;
        int64_t right = col.rightEdge + shift;
        if (right - left < widest) {
            shift += widest - (right - left);
            right = left + widest;
        }
        col.rightEdge = clamp32(right);
        // The widest text was measured anew: a later shorter text must not shrink the column.
        if (widest > 0) col.minWidth = static_cast<int16_t>(std::min<int64_t>(std::max<int64_t>(widest, doc->minColumnWidth), INT16_MAX));
        left = col.rightEdge;
    }
    // Applies the client area that computeTableMetrics stored. The extent follows because it needs
    // the new edges, unit and work area, and the caret is switched on again only once all of these
    // are final.
    vyrWinSetRect(window, &window->clientArea);
    updateTableExtent(window);
    caretToAnchor(window);
    setCaretBlinking(window, 1);
    vyrWinRedraw(window, nullptr);
}

// The extent counts scroll steps across and lines down, and is never smaller than the work area.
// With 320 pixels of height and lines of 16, 100 lines give 100, while 5 lines give 20.
void updateTableExtent(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || window->unitWidth <= 0) return;
    const int64_t unit = window->unitWidth, lh = lineHeightOf(doc);
    const int64_t lastRight = doc->columnCount > 0 ? doc->columns[doc->columnCount - 1].rightEdge : 0;
    window->extentX = clamp32(std::max<int64_t>(lastRight, window->workArea.w) / unit);
    window->extentY = clamp32(std::max<int64_t>(lh * doc->lineCount, window->workArea.h) / lh);
    vyrWinUpdateScrollBars(window, 3, 3);
}

void setColumnWidth(VyrWindow *window, int32_t column, int32_t width, int16_t redraw) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column < 0 || column >= doc->columnCount) return;
    const int64_t left = columnLeftEdge(doc, column);
    const int64_t change = int64_t{width} - (doc->columns[column].rightEdge - left);
    if (change == 0) return;
    for (int32_t c = column; c < doc->columnCount; ++c)
        doc->columns[c].rightEdge = clamp32(doc->columns[c].rightEdge + change);
    // The anchor cell may have moved or changed its width, so the caret's place is worked out
    // again, also when nothing is redrawn.
    placeCaret(window);
    // Without redraw the scroll extent stays as it was too, until updateTableExtent is next
    // called.
    if (!redraw) return;
    const VyrRect &band = window->hScrollArea;
    const int32_t x = columnToPixel(window, column);
    const int32_t bandRight = band.x + band.w;
    if (x < bandRight) {
        // Nothing left of the column changes, so redrawing starts at its left edge, or at the
        // band's start when that edge is scrolled out. The band takes in the column headers.
        const int32_t from = std::max<int32_t>(x, band.x);
        const VyrRectl r{from, band.y, bandRight - from, band.h};
        redrawClipped(window, &r, &band);
    }
    updateTableExtent(window);
}

// Columns past the end are treated as if they had the default width: with two columns ending at
// 224 and a default of 96, column 5 starts at 224 + 3 * 96 = 512. The column right after the last
// starts at the last edge.
int32_t columnLeftEdge(const TableDoc *doc, int32_t column) {
    if (!doc || column <= 0) return 0;
    if (column <= doc->columnCount) return doc->columns[column - 1].rightEdge;
    const int64_t last = doc->columnCount > 0 ? doc->columns[doc->columnCount - 1].rightEdge : 0;
    return clamp32(last + int64_t{column - doc->columnCount} * defaultWidthOf(doc));
}

int32_t columnToPixel(VyrWindow *window, int32_t column) {
    const TableDoc *doc = tableDocOf(window);
    return clamp32(int64_t{window->workArea.x} + columnLeftEdge(doc, column) -
                   int64_t{unitOf(window, doc)} * window->scrollX);
}

int32_t lineToPixel(VyrWindow *window, int32_t line) {
    return clamp32(int64_t{window->workArea.y} + int64_t{lineHeightOf(tableDocOf(window))} * (int64_t{line} - window->scrollY));
}

VyrRectl cellRect(VyrWindow *window, int32_t line, int32_t column) {
    const int32_t x = columnToPixel(window, column);
    return VyrRectl{x, lineToPixel(window, line), clamp32(int64_t{columnToPixel(window, column + 1)} - x),
                    lineHeightOf(tableDocOf(window))};
}

VyrRectl lineRect(VyrWindow *window, int32_t line) {
    return VyrRectl{window->workArea.x, lineToPixel(window, line), window->workArea.w,
                    lineHeightOf(tableDocOf(window))};
}

// When no part of the column is visible, the result has a width and height of -1, so callers must
// test for that before they use it.
VyrRect columnDataRect(VyrWindow *window, int32_t column) {
    const int32_t x = columnToPixel(window, column);
    const VyrRectl r{x, window->workArea.y, clamp32(int64_t{columnToPixel(window, column + 1)} - x),
                     window->workArea.h};
    VyrRect out;
    if (!clipTo(r, window->workArea, &out)) return VyrRect{window->workArea.x, window->workArea.y, -1, -1};
    return out;
}

// Inverse of columnToPixel. A pixel left of the work area gives column 0, however far the window
// is scrolled.
int32_t pixelToColumn(VyrWindow *window, int32_t x) {
    const TableDoc *doc = tableDocOf(window);
    if (!doc || x < window->workArea.x) return 0;
    const int64_t d = int64_t{unitOf(window, doc)} * window->scrollX + x - window->workArea.x;
    const int64_t lastRight = doc->columnCount > 0 ? doc->columns[doc->columnCount - 1].rightEdge : 0;
    // Past the table the columns are counted by the default width, matching columnLeftEdge: with
    // two columns ending at 224 and a default of 96, d = 420 gives 2 + 196 / 96 = 4.
    if (d >= lastRight) return clamp32(int64_t{doc->columnCount} + (d - lastRight) / defaultWidthOf(doc));
    // Edges are cumulative: the first column whose right edge lies beyond d.
    const TableColumn *begin = doc->columns, *end = doc->columns + doc->columnCount;
    // The search relies on ascending edges. A position equal to an edge belongs to the next
    // column: with edges 96 and 224, d = 96 gives column 1. Columns of no width are never hit.
    const TableColumn *hit =
        std::upper_bound(begin, end, d, [](int64_t v, const TableColumn &c) { return v < c.rightEdge; });
    return static_cast<int32_t>(hit - begin);
}

// The result is not limited to the table: pixels below the last line give numbers past it, so
// callers limit it themselves before reading cells.
int32_t pixelToLine(VyrWindow *window, int32_t y) {
    const TableDoc *doc = tableDocOf(window);
    const int64_t lh = lineHeightOf(doc);
    return clamp32((lh * window->scrollY + y - window->workArea.y) / lh);
}

int32_t lastVisibleColumn(VyrWindow *window) {
    return pixelToColumn(window, window->workArea.x + window->workArea.w - 1);
}

int32_t lastVisibleLine(VyrWindow *window) { return pixelToLine(window, window->workArea.y + window->workArea.h - 1); }

int32_t visibleLineCount(VyrWindow *window) {
    return clamp32(ceilDiv(window->workArea.h, lineHeightOf(tableDocOf(window))));
}

// A negative n measures the whole text; otherwise at most n characters count, and a shorter text
// ends the sum earlier.
int32_t textWidth(VyrWindow *window, const char *text, int32_t n) {
    const TableDoc *doc = tableDocOf(window);
    if (!doc || !text) return 0;
    int32_t w = 0;
    for (int32_t i = 0; text[i] && (n < 0 || i < n); ++i) w += doc->charMetrics[static_cast<unsigned char>(text[i])][0];
    return w;
}

// The anchor stays where a selection began while the extent may lie on any side of it, so lines
// and columns are ordered separately. A null pointer skips a value that the caller does not need.
void normalisedSelection(const TableDoc *doc, int32_t *firstLine, int32_t *firstColumn, int32_t *lastLine,
                         int32_t *lastColumn) {
    if (firstLine) *firstLine = std::min(doc->anchorLine, doc->extentLine);
    if (firstColumn) *firstColumn = std::min(doc->anchorColumn, doc->extentColumn);
    if (lastLine) *lastLine = std::max(doc->anchorLine, doc->extentLine);
    if (lastColumn) *lastColumn = std::max(doc->anchorColumn, doc->extentColumn);
}

// The union of the two corner cells covers all between them, whichever way the range runs. It is
// in window pixels at the present scroll position, so it is out of date after scrolling. The
// window must have a document.
VyrRectl selectionRect(VyrWindow *window) {
    const TableDoc *doc = tableDocOf(window);
    const VyrRectl a = cellRect(window, doc->anchorLine, doc->anchorColumn);
    const VyrRectl e = cellRect(window, doc->extentLine, doc->extentColumn);
    VyrRectl u;
    vyrRectlUnion(&u, &a, &e);
    return u;
}

// An editPos of -1 selects the range from line and column to the extent; any other value puts a
// text caret into the one cell. The steps build on each other: caret off, table grown, window
// scrolled, old marks removed, new state stored and marked.
void setTableSelection(VyrWindow *window, int32_t line, int32_t column, int32_t extentLine, int32_t extentColumn,
                       int16_t editPos, int16_t draw, int16_t scrollHorizontally, int16_t scrollVertically) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    const bool hadRange = doc->editPos == -1;
    setCaretBlinking(window, 0);

    // Moving the selection past the end grows the table.
    const int64_t needLines = int64_t{std::max(line, extentLine)} + 1;
    const int64_t needColumns = int64_t{std::max(column, extentColumn)} + 1;
    if (needLines > doc->lineCount || needColumns > doc->columnCount) {
        if (!resizeTable(doc, clamp32(std::max<int64_t>(doc->lineCount, needLines)),
                         clamp32(std::max<int64_t>(doc->columnCount, needColumns)))) {
            line = std::min(line, doc->lineCount - 1);
            extentLine = std::min(extentLine, doc->lineCount - 1);
            column = std::min(column, doc->columnCount - 1);
            extentColumn = std::min(extentColumn, doc->columnCount - 1);
        }
        updateTableExtent(window);
    }
    line = std::max(line, 0);
    column = std::max(column, 0);
    extentLine = std::max(extentLine, 0);
    extentColumn = std::max(extentColumn, 0);

    if (scrollHorizontally || scrollVertically) {
        // The extent cell is the one brought into view, because it is the corner that moves while
        // a range is being extended.
        const VyrRectl cell = cellRect(window, extentLine, extentColumn);
        const VyrRect &work = window->workArea;
        // Signed number of whole steps that brings the cell into the area, 0 when it is inside
        // already. For an area from 33 to 353 and a unit of 16, a cell ending at 361 needs 8
        // pixels, so 1 step; one starting at 1 needs -2.
        auto amount = [](int64_t start, int64_t size, int64_t areaStart, int64_t areaSize, int64_t unit) -> int32_t {
            int64_t d = 0;
            if (start < areaStart) d = start - areaStart;
            else if (start + size > areaStart + areaSize) d = start + size - (areaStart + areaSize);
            if (unit <= 0 || d == 0) return 0;
            const int64_t units = ceilDiv(d < 0 ? -d : d, unit);
            return clamp32(d < 0 ? -units : units);
        };
        const int32_t dx = scrollHorizontally ? amount(cell.x, cell.w, work.x, work.w, window->unitWidth) : 0;
        const int32_t dy = scrollVertically ? amount(cell.y, cell.h, work.y, work.h, window->unitHeight) : 0;
        if (dx || dy) {
            // Cells written since the last extent (a paste, an import) must be reachable.
            updateTableExtent(window);
            // What was drawn must be in the window's image before its pixels move.
            if (doc->vgc && doc->vgc->ps) pfGfxFlush(doc->vgc->ps);
            vyrWinScroll(window, dx, dy);
        }
    }
    // Where the old range stands now that the window has scrolled.
    const VyrRectl oldRange = selectionRect(window);

    if (editPos != -1) {
        // Inverting a second time removes the old range. This must come before the fields below
        // change, because drawSelection reads the range and editPos from the document.
        if (hadRange && draw) drawSelection(window, &window->workArea);
        doc->anchorLine = doc->extentLine = line;
        doc->anchorColumn = doc->extentColumn = column;
        const int32_t len = cellLength(tableDocCell(doc, line, column));
        // A negative place, or one past the text, means its end: for "12.5" a value of 9 becomes
        // 4.
        if (editPos < 0 || editPos > len) editPos = static_cast<int16_t>(len);
        doc->editPos = editPos;
        // Works only now that editPos is no longer -1; with a range selected the call returns at
        // once.
        setCaretBlinking(window, 1);
    } else {
        doc->anchorLine = line;
        doc->anchorColumn = column;
        doc->extentLine = extentLine;
        doc->extentColumn = extentColumn;
        doc->editPos = -1;
        if (hadRange) {
            // Only what differs between the old and the new range changes colour.
            const VyrRectl newRange = selectionRect(window);
            VyrRectlDiff diff;
            vyrRectlDifference(&diff, &oldRange, &newRange);
            for (int16_t i = 0; i < diff.count; ++i) invertDataRect(window, &diff.rects[i]);
        } else if (draw) {
            drawSelection(window, &window->workArea);
        }
    }
    // The menu is refreshed only on a change between caret and range, not on each move of the
    // selection.
    if (hadRange != (doc->editPos == -1)) vyrWinUpdateMenu(window);
}

void setCaretBlinking(VyrWindow *window, int16_t on) {
    TableDoc *doc = tableDocOf(window);
    on = on ? 1 : 0;
    // A range has no caret, and a repeated call must not toggle it. Code that moves the caret's
    // cell can therefore switch it off first and on afterwards without asking for its state.
    if (!doc || doc->editPos == -1 || doc->caretBlinking == on) return;
    if (on) {
        const int16_t perSecond = vyrSysMetric(3);
        // The timer takes the length of one period: 2 per second give 500, which is also the value
        // used when the system reports no rate.
        vyrWinSetTimer(window, perSecond > 0 ? 1000 / perSecond : 500);
    } else {
        vyrWinSetTimer(window, 0);
    }
    placeCaret(window);
    // drawCaret toggles the pixels, so it is called only when the shown state differs from the
    // wanted one. Otherwise switching off would make a hidden caret appear.
    if (doc->caretShown != on) drawCaret(window, &window->workArea);
    doc->caretShown = doc->caretBlinking = on;
}

void placeCaret(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    const VyrRectl cell = cellRect(window, doc->anchorLine, doc->anchorColumn);
    const char *text = tableDocCell(doc, doc->anchorLine, doc->anchorColumn);
    // With a range selected editPos is -1, which counts here as the start of the text.
    const int32_t pos = std::clamp<int32_t>(doc->editPos, 0, cellLength(text));
    int64_t x;
    // In a right-aligned cell the caret is counted back from the right edge. For a cell ending at
    // 180 with a text 30 wide, 12 of it before the caret, x is 180 - 2 - 18 = 160, just where
    // paintData draws the next character.
    if (doc->anchorLine == 0 || doc->anchorColumn == 0)
        x = int64_t{cell.x} + 1 + textWidth(window, text, pos);
    else
        x = int64_t{cell.x} + cell.w - 2 - (textWidth(window, text, -1) - textWidth(window, text, pos));
    // A cell scrolled far out saturates at the end of the 16-bit range, and drawCaret then finds
    // the caret outside the work area.
    doc->caretX = static_cast<int16_t>(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX));
    doc->caretY = static_cast<int16_t>(std::clamp<int64_t>(int64_t{cell.y} + cell.h - 2, INT16_MIN, INT16_MAX));
}

void drawCaret(VyrWindow *window, const VyrRect *clip) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !doc->vgc) return;
    VyrRect area = window->workArea;
    if (clip && !vyrRectIntersect(clip, &area)) return;
    // caretY is the lower end. For a cell from 33 with a line height of 16 it is 47 and the top
    // 34, which leaves one pixel of the cell free above and below.
    const int32_t x = doc->caretX, bottom = doc->caretY, top = bottom - lineHeightOf(doc) + 3;
    if (x < area.x || x >= area.x + area.w || bottom < area.y || top >= area.y + area.h) return;
    VyrVgc *v = doc->vgc;
    VyrVgcState saved(v);
    // The same call shows and hides the caret, so every caller has to know which of the two it
    // does; caretShown keeps that state.
    v->mix = kVyrMixXor;
    v->line = vyrLineSolid;
    v->line.rgb = kWhite;
    setClip(v, area);
    line(v, x, std::min<int32_t>(bottom, area.y + area.h - 1), x, std::max<int32_t>(top, area.y));
}

// This toggles what is on the screen. It is right either to remove a selection drawn before or to
// add one over freshly painted pixels, and then the clip must be just the area that was painted.
void drawSelection(VyrWindow *window, const VyrRect *clip) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    if (doc->editPos == -1) {
        VyrRect area = window->workArea;
        if (clip && !vyrRectIntersect(clip, &area)) return;
        VyrRect r;
        if (clipTo(selectionRect(window), area, &r)) invertRect(doc, r);
    } else if (doc->caretShown && doc->caretBlinking) {
        drawCaret(window, clip);
    }
}

void invertDataRect(VyrWindow *window, const VyrRectl *rect) {
    if (window) invertClipped(window, rect, &window->workArea);
}

void invertClipped(VyrWindow *window, const VyrRectl *rect, const VyrRect *area) {
    TableDoc *doc = tableDocOf(window);
    VyrRect r;
    if (doc && rect && area && clipTo(*rect, *area, &r)) invertRect(doc, r);
}

void redrawTableCell(VyrWindow *window, int32_t line, int32_t column) {
    if (!window || !tableDocOf(window)) return;
    const VyrRectl r = cellRect(window, line, column);
    redrawClipped(window, &r, &window->workArea);
}

void redrawColumnMark(VyrWindow *window, int32_t column) {
    if (!window || !tableDocOf(window)) return;
    const int32_t x = columnToPixel(window, column);
    // Covers only the upper header row, where paintColumnHeaders puts the type mark and the side.
    // It is clipped by hScrollArea because the work area does not include the headers.
    const VyrRectl r{x, 0, clamp32(int64_t{columnToPixel(window, column + 1)} - x), lineHeightOf(tableDocOf(window))};
    redrawClipped(window, &r, &window->hScrollArea);
}

void redrawClipped(VyrWindow *window, const VyrRectl *rect, const VyrRect *area) {
    if (!window || !window->clientWindow || !rect || !area) return;
    VyrRect r;
    if (clipTo(*rect, *area, &r)) vyrWinRedraw(window, &r);
}

// paintData draws lines and texts but no background, so the old contents must be cleared to white
// before paintTable runs. The mix is set to replace, as an exclusive-or fill would invert the
// pixels instead.
void prePaintTable(VyrWindow *window, const VyrRect *rect) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !doc->vgc || !rect) return;
    VyrVgcState saved(doc->vgc);
    doc->vgc->mix = kVyrMixReplace;
    setClip(doc->vgc, *rect);
    fillBox(doc->vgc, rect->x, rect->y, rect->x + rect->w - 1, rect->y + rect->h - 1, kWhite);
}

void paintTable(VyrWindow *window, const VyrRect *rect) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !doc->vgc || !rect || rect->w <= 0 || rect->h <= 0) return;
    VyrVgc *v = doc->vgc;
    {
        VyrVgcState saved(v);
        v->mix = kVyrMixReplace;
        v->text = vyrTextDefault;
        v->text.font = doc->fontId;
        v->text.size = doc->fontSize;
        paintCorner(window, doc, v, *rect);
        paintColumnHeaders(window, doc, v, *rect);
        paintLineNumbers(window, doc, v, *rect);
        paintData(window, doc, v, *rect);
    }
    // The selection inverts pixels, so it comes after everything else and only inside the painted
    // rectangle; outside it the marks are still on the screen and would be toggled off.
    drawSelection(window, rect);
}

// Returns 1 when the window may close and 0 when it must stay. An unmodified worksheet, or one
// opened by a script, closes without a question. On saving, a titled worksheet goes to its own
// file and an untitled one through Save As.
int tableCloseQuery(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || !doc->modified || doc->openedByScript) return 1;
    switch (vyrAlert(kAlertSaveChanges, 1, doc->name)) {
    // A save that fails (it said why) or is cancelled keeps the window:
    // asking again would never end when no one answers.
    case 0: return (doc->titled ? saveTable(window, doc->name) : saveTableAs(window)) ? 1 : 0;
    // The second answer closes the window and drops the changes; any answer beyond the first two
    // keeps it open.
    case 1: return 1;
    default: return 0;
    }
}
