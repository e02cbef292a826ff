// The worksheet window: geometry from the font, cells and pixels, the caret,
// the selection's highlight, painting and the close question.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"
#include "tests/app/worksheet/test_tabledoc_fixture.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"

namespace {

using wintest::TableWindow;

// pixel() values are compared as 0xRRGGBB. White XOR 0xFFFFFF is black, so a blank cell inside the
// highlight, or blank paper under the caret, reads as kBlack.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Gives the highlight of a range from its anchor cell and its opposite corner. A union doesn't
// care which of the two lies further up or left, so ranges that cross the anchor need no special
// case.
VyrRectl unionOf(const VyrRectl &a, const VyrRectl &b) {
    VyrRectl u;
    vyrRectlUnion(&u, &a, &b);
    return u;
}

// The clip is widened to the long rectangle type first, so that a highlight starting far outside
// the window can be cut against it without narrowing its coordinates. Rectangles that don't meet
// give 0.
int64_t areaIn(const VyrRectl &r, const VyrRect &clip) {
    VyrRectl c, a;
    vyrRectToRectl(&a, &clip);
    return vyrRectlIntersect(&c, &r, &a) ? int64_t{c.w} * c.h : 0;
}

// The right and bottom edges are exclusive, so neighbouring cells share no pixel and a rectangle
// of size 0 contains nothing.
bool inside(const VyrRectl &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The highlight tests share one order of calls: hide the caret, repaint, take dataPixels() as the
// reference, change the selection, then call expectHighlight(). A reference taken with the caret
// on show, or before the cells were painted, would differ from the screen for reasons unrelated to
// the highlight.
class TableView : public TableWindow {
protected:
    // The data area's pixels, row by row.
    std::vector<uint32_t> dataPixels() const {
        const VyrRect &a = window_->workArea;
        std::vector<uint32_t> v;
        v.reserve(static_cast<size_t>(a.w) * a.h);
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x) v.push_back(pixel(x, y));
        return v;
    }
    // Every pixel of the data area is its reference, inverted inside the highlight.
    void expectHighlight(const std::vector<uint32_t> &reference, const VyrRectl &highlight) const {
        const VyrRect &a = window_->workArea;
        int wrong = 0;
        // Runs in step with x and y in the row order of dataPixels(). The reference must therefore
        // come from a work area of the same size; otherwise the index would point at another pixel
        // or past the end.
        size_t i = 0;
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x, ++i) {
                const uint32_t want = inside(highlight, x, y) ? reference[i] ^ 0xFFFFFF : reference[i];
                // The counter goes up for each wrong pixel, but just the first three are printed,
                // so a misplaced highlight doesn't flood the log. The total is checked after the
                // loops.
                if (pixel(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
    // A caret that is not shown, so that the data area holds only cells.
    void hideCaret() {
        // Selecting a single cell first also ends a range, whose highlight would otherwise stay in
        // the reference picture.
        caretAt(1, 1);
        // A caller may compare pixels straight afterwards with no repaint, as the test of a range
        // becoming a caret does, so this call must also take a caret already drawn off the screen.
        setCaretBlinking(window_, 0);
    }
    // Columns store just their right edge, so a width is the distance from the left edge. c must
    // be below columnCount, since the column array is indexed directly.
    int columnWidth(int32_t c) const { return doc_->columns[c].rightEdge - columnLeftEdge(doc_, c); }
};

// All sizes are expressed through the line height and the width of the digit 9, so the test holds
// for whatever font the fixture has loaded.
TEST_F(TableView, GeometryFollowsTheFont) {
    const int lh = doc_->lineHeight, w9 = doc_->charMetrics[static_cast<int>('9')][0];
    const VyrRect &work = window_->workArea;
    ASSERT_GT(w9, 0);
    EXPECT_EQ(lh, doc_->textHeight + 4);
    EXPECT_EQ(window_->unitWidth, lh);
    EXPECT_EQ(window_->unitHeight, lh);
    EXPECT_EQ(doc_->twoDigitWidth, 2 * w9);
    // These three checks together allow one value: 12 digit widths rounded up to a multiple of the
    // line height. With w9 = 7 and lh = 18, 84 becomes 90.
    EXPECT_EQ(doc_->defaultColumnWidth % lh, 0);
    EXPECT_GE(doc_->defaultColumnWidth, 12 * w9);
    EXPECT_LT(doc_->defaultColumnWidth, 12 * w9 + lh);
    EXPECT_EQ(doc_->minColumnWidth, doc_->defaultColumnWidth);
    // Again one value fits: the smallest multiple of 8 that is at least 6 * w9 + 8. With w9 = 7
    // the range is 50 to 57, which leaves 56.
    EXPECT_EQ(work.x % 8, 0);
    EXPECT_GE(work.x, 6 * w9 + 8);
    EXPECT_LT(work.x, 6 * w9 + 16);
    EXPECT_EQ(work.y, 2 * lh + 1);
    EXPECT_EQ(work.w % lh, 0);
    EXPECT_EQ(work.h % lh, 0);
    EXPECT_EQ(window_->clientArea.w, work.x + work.w);
    EXPECT_EQ(window_->clientArea.h, work.y + work.h);
    // The two scroll areas differ on purpose. Sideways scrolling takes the header rows along with
    // the data, while vertical scrolling takes the strip left of the data but leaves the headers
    // above it alone.
    const VyrRect &h = window_->hScrollArea, &v = window_->vScrollArea;
    EXPECT_EQ(h.x, work.x);
    EXPECT_EQ(h.w, work.w);
    EXPECT_EQ(h.y, 0);
    EXPECT_EQ(h.h, work.y + work.h);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.w, work.x + work.w);
    EXPECT_EQ(v.y, work.y);
    EXPECT_EQ(v.h, work.h);
    EXPECT_EQ(window_->minClientWidth, 150);
    EXPECT_EQ(window_->minClientHeight, 100);
}

TEST_F(TableView, ColumnsAndLinesMapToPixelsAndBack) {
    const int lh = doc_->lineHeight, dw = doc_->defaultColumnWidth;
    ASSERT_EQ(resizeTable(doc_, 40, 4), 1);
    // Unequal widths make the mapping depend on the stored column edges; a plain division by the
    // default width would fail here.
    setColumnWidth(window_, 1, 3 * lh, 0);
    setColumnWidth(window_, 2, lh, 0);
    updateTableExtent(window_);
    // The scroll positions are written directly, so nothing moves on the screen; just the
    // arithmetic of the mapping functions is tested.
    for (int32_t scroll : {0, 2}) {
        window_->scrollX = scroll;
        window_->scrollY = scroll;
        // Inside the table, at its end and beyond it in default widths.
        for (int32_t c : {0, 1, 2, 3, 4, 5, 9}) {
            const int32_t x = columnToPixel(window_, c);
            // A column scrolled out to the left can't be mapped back, because every pixel left of
            // the data area counts as column 0 when unscrolled and the round trip has no meaning
            // there.
            if (x < window_->workArea.x) continue;
            EXPECT_EQ(pixelToColumn(window_, x), c) << c << " scrolled " << scroll;
            // The pixel just before a column's left edge must belong to its neighbour. Together
            // with the check above this pins the boundary to the exact pixel.
            if (c > 0 && x - 1 >= window_->workArea.x) {
                EXPECT_EQ(pixelToColumn(window_, x - 1), c - 1) << c;
            }
        }
        // The table has four columns, so 6 and 7 lie beyond it and are spaced by the default
        // width.
        EXPECT_EQ(columnToPixel(window_, 7) - columnToPixel(window_, 6), dw);
        EXPECT_EQ(columnToPixel(window_, 2) - columnToPixel(window_, 1), 3 * lh);
        for (int32_t l : {0, 1, 5, 39, 60}) {
            const int32_t y = lineToPixel(window_, l);
            if (y < window_->workArea.y) continue;
            EXPECT_EQ(pixelToLine(window_, y), l);
            // A line covers lh pixel rows, y to y + lh - 1, so both its first and its last row are
            // tried.
            EXPECT_EQ(pixelToLine(window_, y + lh - 1), l);
        }
    }
    // Left of the data area is column 0; above it the line count truncates toward zero.
    window_->scrollX = window_->scrollY = 0;
    EXPECT_EQ(pixelToColumn(window_, window_->workArea.x - 10), 0);
    EXPECT_EQ(pixelToLine(window_, window_->workArea.y - lh / 2), 0);
    window_->scrollY = 3;
    // The scroll position enters before the division. With lh = 18 the point lies 9 pixels above
    // the data: -9 / 18 is 0 when unscrolled, but (3 * 18 - 9) / 18 is 2, whereas dividing first
    // and then adding 3 would give 3.
    EXPECT_EQ(pixelToLine(window_, window_->workArea.y - lh / 2), 2);
    window_->scrollY = 0;
    EXPECT_EQ(visibleLineCount(window_), window_->workArea.h / lh);
    EXPECT_EQ(lastVisibleLine(window_), window_->workArea.h / lh - 1);
}

// Columns beyond the table are mapped with the default width before they exist. Growing the table
// must create them with that same width, or the clicked column would move away from under the
// pointer.
TEST_F(TableView, AClickRightOfTheTableGrowsItToTheClickedColumn) {
    ASSERT_EQ(doc_->columnCount, 2);
    const int32_t target = 4;
    const int x = columnToPixel(window_, target) + 5;
    // The click has to land inside the data area; in a narrower window the test would prove
    // nothing, so it stops here.
    ASSERT_LT(x, window_->workArea.x + window_->workArea.w);
    EXPECT_EQ(pixelToColumn(window_, x), target);
    click(x, cellY(1));
    EXPECT_EQ(doc_->columnCount, target + 1);
    EXPECT_EQ(doc_->anchorColumn, target);
    EXPECT_EQ(doc_->editPos, 0);  // the click ends as a caret in the empty cell
    EXPECT_EQ(columnToPixel(window_, target) + 5, x) << "the new columns have the default width";
}

TEST_F(TableView, TheCaretOfADataCellStandsLeftOfTheTextsTail) {
    put(1, 1, "123");
    put(0, 2, "abc");
    caretAt(1, 1, 1);
    const VyrRectl data = cellRect(window_, 1, 1);
    // Data is right-aligned with a 2 pixel margin, so the caret is found from the right edge by
    // subtracting what follows it: at position 1 of "123" that is "23".
    EXPECT_EQ(doc_->caretX, data.x + data.w - 2 - textWidth(window_, "23", -1));
    EXPECT_EQ(doc_->caretY, data.y + data.h - 2);
    caretAt(0, 2, 1);
    const VyrRectl title = cellRect(window_, 0, 2);
    EXPECT_EQ(doc_->caretX, title.x + 1 + textWidth(window_, "a", -1));
    // Outside the text, and -2, mean its end.
    caretAt(0, 2, 40);
    // Position 40 in the three-character text "abc" is cut back to 3.
    EXPECT_EQ(doc_->editPos, 3);
}

TEST_F(TableView, TheCaretIsAnInvertedLineThatBlinksWhileTheWindowIsActive) {
    put(1, 1, "123");
    repaint();
    caretAt(1, 1, 1);
    repaint();
    // caretY marks the lower end of the caret, so the sample is taken two pixels higher, well
    // within the line.
    const int x = doc_->caretX, y = doc_->caretY - 2;
    EXPECT_EQ(pixel(x, y), kBlack);
    EXPECT_TRUE(doc_->caretBlinking);
    // The timer message is sent by hand, so the test needs no waiting. Each one toggles the caret:
    // shown, hidden, shown again.
    pfSend(window_->clientWindow, pmTimer, 35, 0);
    EXPECT_EQ(doc_->caretShown, 0);
    EXPECT_EQ(pixel(x, y), kWhite);
    pfSend(window_->clientWindow, pmTimer, 35, 0);
    EXPECT_EQ(pixel(x, y), kBlack);
    // The caret is showing at this point, so deactivation has to invert it away as well as stop
    // the blinking. A caret merely left to stop would stay black on the screen.
    pfSend(window_->clientWindow, pmActivate, 0, 0);
    EXPECT_EQ(doc_->caretBlinking, 0);
    EXPECT_EQ(pixel(x, y), kWhite);
    pfSend(window_->clientWindow, pmTimer, 35, 0);
    EXPECT_EQ(pixel(x, y), kWhite) << "no blinking while inactive";
    pfSend(window_->clientWindow, pmActivate, 1, 0);
    EXPECT_EQ(doc_->caretBlinking, 1);
    EXPECT_EQ(pixel(x, y), kBlack);
}

TEST_F(TableView, ARangeBecomingACaretErasesItsHighlightAndRefreshesTheMenu) {
    hideCaret();
    repaint();
    const std::vector<uint32_t> reference = dataPixels();
    // The menu is refreshed by hand just for this starting state. The later checks make no such
    // call, so the change of selection itself must switch items 43 and 48: the first is enabled
    // for a range, the second for a caret.
    vyrWinUpdateMenu(window_);
    EXPECT_FALSE(pfMenuItemEnabled(window_->frameWindow, 43));
    range(2, 1, 3, 2);
    expectHighlight(reference, unionOf(cellRect(window_, 2, 1), cellRect(window_, 3, 2)));
    EXPECT_TRUE(pfMenuItemEnabled(window_->frameWindow, 43));
    EXPECT_FALSE(pfMenuItemEnabled(window_->frameWindow, 48));
    caretAt(4, 2);
    setCaretBlinking(window_, 0);
    // The empty rectangle inverts nothing, so this demands the untouched reference picture over
    // the whole data area.
    expectHighlight(reference, VyrRectl{0, 0, 0, 0});
    EXPECT_FALSE(pfMenuItemEnabled(window_->frameWindow, 43));
    EXPECT_TRUE(pfMenuItemEnabled(window_->frameWindow, 48));
}

// The pixel check alone would also pass if the old highlight were erased and the new one drawn in
// full. Counting the inverted pixels shows that just the difference was touched.
TEST_F(TableView, ChangingTheRangeInvertsOnlyWhatDiffers) {
    struct Case {
        const char *what;
        int32_t line, column;  // the new extent; the anchor stays at (3, 2)
    } cases[] = {
        {"grows", 6, 3}, {"shrinks", 3, 3}, {"crosses the anchor", 1, 1}, {"stays", 5, 3}, {"one cell", 3, 2},
    };
    hideCaret();
    repaint();
    const std::vector<uint32_t> reference = dataPixels();
    // The recorder notes the filled boxes and still draws them, since expectHighlight() reads the
    // result from the screen while it is installed.
    doc_->vgc->driver = &wintest::recordingScreen();
    for (const Case &c : cases) {
        range(3, 2, 5, 3);
        const VyrRectl before = unionOf(cellRect(window_, 3, 2), cellRect(window_, 5, 3));
        // Discards the boxes of the starting range, so that the count covers the change alone.
        wintest::filledBoxes().clear();
        range(3, 2, c.line, c.column);
        const VyrRectl after = unionOf(cellRect(window_, 3, 2), cellRect(window_, c.line, c.column));
        VyrRectl common;
        const int64_t shared = vyrRectlIntersect(&common, &before, &after) ? areaIn(common, window_->workArea) : 0;
        // The area in exactly one of the two ranges. Counted in cells, growing from 6 to 8 with 6
        // shared gives 6 + 8 - 12 = 2; crossing the anchor goes from 6 to 6 with just the anchor
        // cell shared, giving 10.
        const int64_t differ = areaIn(before, window_->workArea) + areaIn(after, window_->workArea) - 2 * shared;
        EXPECT_EQ(wintest::invertedPixels(doc_->vgc, window_->workArea), differ) << c.what;
        expectHighlight(reference, after);
    }
    doc_->vgc->driver = &vyrScreenDriver;
}

TEST_F(TableView, AHighlightWhoseAnchorLiesFarAwayNeitherWrapsNorRedrawsTheRest) {
    // The anchor's line lies more than 32767 pixels above the window.
    const int32_t lines = 40000 / doc_->lineHeight + 200;
    ASSERT_EQ(resizeTable(doc_, lines, 3), 1);
    updateTableExtent(window_);
    hideCaret();
    range(1, 1, lines - 1, 2);  // scrolls to the extent
    // Confirms the setup: a coordinate this far up would wrap if it were narrowed to 16 bits.
    ASSERT_LT(int64_t{lineToPixel(window_, 1)}, -32768);
    repaint();
    doc_->vgc->driver = &wintest::recordingScreen();
    setCaretBlinking(window_, 0);
    const VyrRectl full = unionOf(cellRect(window_, 1, 1), cellRect(window_, lines - 1, 2));
    const VyrRect &work = window_->workArea;
    wintest::filledBoxes().clear();
    range(1, 1, lines - 2, 2);
    // Shrinking the range by one line leaves that line's two selected cells as the sole
    // difference.
    const VyrRectl lastLine = unionOf(cellRect(window_, lines - 1, 1), cellRect(window_, lines - 1, 2));
    EXPECT_EQ(wintest::invertedPixels(doc_->vgc, work), areaIn(lastLine, work));
    // Guards the check above: if the visible selection were no larger than its last line,
    // redrawing everything would give the same count.
    EXPECT_GT(areaIn(full, work), areaIn(lastLine, work));
    doc_->vgc->driver = &vyrScreenDriver;
    // Empty cells: what is left highlighted is exactly the selection.
    EXPECT_EQ(pixel(cellX(1), cellY(lines - 1)), kWhite) << "the line that left the selection is white again";
    EXPECT_EQ(pixel(cellX(1), cellY(lines - 2)), kBlack) << "the line still selected stays inverted";
    EXPECT_EQ(pixel(cellX(0), cellY(lines - 2)), kWhite) << "column 0 was never selected";
}

TEST_F(TableView, ScrollingToTheCaretMovesThePictureWithTheCells) {
    const int32_t last = lastVisibleLine(window_);
    // Each line gets a different number, so a picture moved by a wrong distance can't match the
    // repaint. The lines run past the window so that the one scrolled into view has text too.
    for (int32_t l = 1; l <= last + 3; ++l) put(l, 1, std::to_string(l * 37).c_str());
    caretAt(last, 1);
    repaint();
    key(PfKey::Down);  // one line past the window: it scrolls by one line
    ASSERT_EQ(window_->scrollY, 1);
    // The moved part of the picture is what a full repaint draws there; the
    // line that came into view is left to the paint it asked for.
    const VyrRect &a = window_->workArea;
    // Copied before the repaint, which would cover up any mistake in the moved pixels.
    std::vector<uint32_t> moved;
    for (int y = a.y; y < a.y + a.h - doc_->lineHeight; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) moved.push_back(pixel(x, y));
    repaint();
    size_t i = 0;
    int wrong = 0;
    for (int y = a.y; y < a.y + a.h - doc_->lineHeight; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) wrong += moved[i++] != pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TableView, ACellWidenedMovesTheColumnsRightOfItAndTheCaret) {
    ASSERT_EQ(resizeTable(doc_, 3, 5), 1);
    put(1, 3, "7");
    caretAt(1, 3);
    const int32_t lh = doc_->lineHeight;
    std::vector<int32_t> edges;
    for (int32_t c = 0; c < doc_->columnCount; ++c) edges.push_back(doc_->columns[c].rightEdge);
    const int16_t caretX = doc_->caretX;
    // Right edges are running totals, so widening column 1 must shift its own edge and those of
    // all later columns by the same 2 * lh, while column 0 keeps its edge. The caret in column 3
    // has to follow.
    setColumnWidth(window_, 1, columnWidth(1) + 2 * lh, 1);
    EXPECT_EQ(doc_->columns[0].rightEdge, edges[0]);
    for (int32_t c = 1; c < doc_->columnCount; ++c) EXPECT_EQ(doc_->columns[c].rightEdge, edges[c] + 2 * lh) << c;
    EXPECT_EQ(doc_->caretX, caretX + 2 * lh);
    setColumnWidth(window_, 9, 100, 1);  // beyond the table: nothing
    EXPECT_EQ(doc_->columns[4].rightEdge, edges[4] + 2 * lh);
}

TEST_F(TableView, TheExtentCoversTheTableOrTheWindow) {
    const int32_t lh = doc_->lineHeight;
    updateTableExtent(window_);
    // The fixture's small table doesn't fill the window, so the extent falls back to what the
    // window can show. It is counted in scroll units of one line height in both directions.
    EXPECT_EQ(window_->extentY, window_->workArea.h / lh);
    EXPECT_EQ(window_->extentX, window_->workArea.w / lh);
    ASSERT_EQ(resizeTableView(window_, 500, 40), 1);
    EXPECT_EQ(window_->extentY, 500);
    EXPECT_EQ(window_->extentX, doc_->columns[39].rightEdge / lh);
}

TEST_F(TableView, PaintingShowsTextsTypesGridAndStruckLines) {
    put(1, 1, "888");
    put(2, 1, "1");
    put(3, 1, "2");
    setColumnType(window_, 1, 1, 0);
    ASSERT_EQ(resizeTable(doc_, 5, 3), 1);
    setLineFlag(doc_, 3, 0);
    hideCaret();
    repaint();
    const int32_t lh = doc_->lineHeight;
    auto countColour = [&](const VyrRectl &r, auto match) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += match(pixel(x, y)) ? 1 : 0;
        return n;
    };
    // Text is smoothed: any clearly dark pixel counts.
    auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80; };
    // An exact match is enough for red, unlike for text, whose smoothed edges take in-between
    // shades.
    auto red = [](uint32_t p) { return p == 0xFF0000; };
    // A data text stands right-aligned in its cell.
    const VyrRectl c11 = cellRect(window_, 1, 1);
    // Both halves are inset to keep the grid out of the count. A default column is at least 12
    // digits wide, so the three digits of "888" fit entirely in the right half and the left one
    // must stay blank.
    const VyrRectl rightPart{c11.x + c11.w / 2, c11.y + 1, c11.w / 2 - 2, lh - 3};
    const VyrRectl leftPart{c11.x + 1, c11.y + 1, c11.w / 2 - 1, lh - 3};
    EXPECT_GT(countColour(rightPart, dark), 0);
    EXPECT_EQ(countColour(leftPart, dark), 0);
    // The excluded line is struck through in red, the others are not.
    EXPECT_GT(countColour(lineRect(window_, 3), red), 0);
    EXPECT_EQ(countColour(lineRect(window_, 2), red), 0);
    EXPECT_EQ(countColour(lineRect(window_, 4), red), 0);
    // The strike is looked for in a band two pixels high at mid-line; with lh = 18 these are rows
    // 8 and 9 of the line.
    const int strikeY = lineToPixel(window_, 3) + lh / 2 - 1;
    EXPECT_GT(countColour(VyrRectl{window_->workArea.x, strikeY, window_->workArea.w, 2}, red), window_->workArea.w / 3);
    // The grid is dotted along the bottom of each line.
    const int gridY = lineToPixel(window_, 2) - 1;
    const int gx = cellX(2);
    EXPECT_NE(pixel(gx, gridY), pixel(gx + 1, gridY));
    // A typed column shows its mark and side in the first header row; an untyped one nothing.
    const int32_t x1 = columnToPixel(window_, 1), x2 = columnToPixel(window_, 2), x3 = columnToPixel(window_, 3);
    EXPECT_GT(countColour(VyrRectl{x2 - 3 - doc_->twoDigitWidth * 2, 2, doc_->twoDigitWidth * 2, lh - 4}, dark), 0);
    EXPECT_GT(countColour(VyrRectl{x1 + 1, 2, doc_->twoDigitWidth / 2, lh - 4}, dark), 0);
    EXPECT_EQ(countColour(VyrRectl{x2 + 2, 2, x3 - x2 - 4, lh - 4}, dark), 0);
    // The headers have the dialog colour.
    EXPECT_NE(pixel(x2 + 3, 3), kWhite);
    EXPECT_NE(pixel(3, cellY(2)), kWhite);
}

TEST_F(TableView, TheFontChangesLineHeightsAndWidensColumnsForTheirWidestText) {
    put(1, 1, "1");
    put(2, 2, "a long text of many characters");
    caretAt(2, 1);
    const int32_t oldHeight = doc_->lineHeight;
    const int32_t oldEdge0 = doc_->columns[0].rightEdge;
    applyTableFont(window_, doc_->fontId, 24);
    const int32_t newHeight = doc_->lineHeight;
    ASSERT_GT(newHeight, oldHeight);
    EXPECT_EQ(window_->unitWidth, newHeight);
    // The old edge scaled by the ratio of the line heights and rounded up. From 18 to 30, an edge
    // of 95 gives (95 * 30 + 17) / 18 = 159, where plain division would give 158.
    EXPECT_GE(doc_->columns[0].rightEdge, (oldEdge0 * newHeight + oldHeight - 1) / oldHeight);
    // Scaling alone may not be enough for long texts, so each cell is checked to fit with 4 pixels
    // to spare.
    for (int32_t c = 0; c < doc_->columnCount; ++c)
        for (int32_t l = 0; l < doc_->lineCount; ++l)
            EXPECT_GE(columnWidth(c), textWidth(window_, tableDocCell(doc_, l, c), -1) + 4) << l << "," << c;
    // The anchor cell (2, 1) is empty, so the end of its text is position 0.
    EXPECT_EQ(doc_->editPos, 0) << "the caret goes to the end of the anchor cell's text";
    EXPECT_EQ(doc_->caretBlinking, 1);
}

TEST_F(TableView, ANewScreenResolutionMeasuresTheFontAgain) {
    const int32_t height = doc_->lineHeight;
    vyrWinSendEvent(window_, evSettingsChanged, 120, 0);
    const int32_t larger = doc_->lineHeight;
    vyrWinSendEvent(window_, evSettingsChanged, 80, 0);
    EXPECT_GT(larger, height);
    // Returning to the exact first height shows that the font is measured afresh; scaling the
    // previous result could leave a rounding error behind.
    EXPECT_EQ(doc_->lineHeight, height);
    EXPECT_EQ(window_->unitHeight, height);
}

TEST_F(TableView, EachFurtherWorksheetWindowStandsSixteenPixelsFurtherIn) {
    // Two windows not shown yet keep the rectangles they were given.
    VyrWindow *second = newTableDocument(0x20, 2, 2);
    VyrWindow *third = newTableDocument(0x20, 2, 2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // The two new windows are compared with each other and not with the fixture's, which is
    // already shown and may have been placed elsewhere.
    EXPECT_EQ(third->clientArea.x - second->clientArea.x, 16);
    EXPECT_EQ(third->clientArea.y - second->clientArea.y, 16);
    EXPECT_LE(third->clientArea.w, 800);
    // The fixture's own window is the first, which makes this one number 3.
    EXPECT_EQ(tableDocOf(third)->windowNumber, 3);
}

// A library without the worksheet's menu: the window cannot be made.
TEST(TableWindowMaking, WithoutItsMenuNoWindowIsLeftAndTheDocumentStaysTheCallers) {
    testsupport::BoxRecorder boxes;
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    ASSERT_FALSE(tabletest::textLibrary().empty());
    // The library itself must open, so that the failure below comes from the absent menu and not
    // from an absent file.
    ASSERT_EQ(vyrRsrcOpen(tabletest::textLibrary().c_str()), 1);
    TableDoc *doc = allocTableDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(resizeTable(doc, 2, 2), 1);
    // On failure the ownership of the document stays with the caller. The window made so far must
    // be gone and the drawing context detached, or freeing the document below would leave a window
    // pointing at it.
    EXPECT_EQ(createTableWindow(doc, 0x20), nullptr);
    EXPECT_EQ(vyrWinCount(1, -1, 0), 0);
    EXPECT_EQ(doc->vgc, nullptr);
    EXPECT_EQ(doc->lineCount, 2) << "the document is untouched, for its caller to free";
    freeTableDocument(doc);
    // Here the document is made inside the call, so the caller gets nothing to free.
    EXPECT_EQ(newTableDocument(0x20, 2, 2), nullptr);
    EXPECT_EQ(vyrWinCount(1, -1, 0), 0);
    pfProcessEvents();
    vyrRsrcClose();
    vyrAppExit();
}

// answers holds the button numbers handed to the boxes in turn: 0 saves, 1 closes without saving,
// 2 cancels. expected is the result of tableCloseQuery(): 1 lets the window close, 0 keeps it
// open.
struct CloseCase {
    const char *what;
    int16_t modified, script;
    std::vector<int> answers;
    int expected;
    int questions;
};

class CloseQuestion : public TableView, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestion, AsksOnlyForUnsavedWorkAndHonoursTheAnswer) {
    const CloseCase &c = GetParam();
    doc_->modified = c.modified;
    doc_->openedByScript = c.script;
    // The answers must be queued before the query, which puts its question and takes the reply
    // within the one call.
    for (int a : c.answers) wintest::answers().push_back(a);
    EXPECT_EQ(tableCloseQuery(window_), c.expected) << c.what;
    int questions = 0;
    // Boxes are recognised by their wording, so changing the text of the question means changing
    // it here too.
    for (const std::string &b : wintest::boxes()) questions += b.find("not saved") != std::string::npos;
    EXPECT_EQ(questions, c.questions) << c.what;
}

// The script case is modified as well, yet closes without a question: openedByScript outranks
// modified.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseQuestion,
    ::testing::Values(CloseCase{"unchanged", 0, 0, {}, 1, 0}, CloseCase{"opened by a script", 1, 1, {}, 1, 0},
                      CloseCase{"do not save", 1, 0, {1}, 1, 1}, CloseCase{"cancel", 1, 0, {2}, 0, 1}));

TEST_F(TableView, SavingWhenClosingWritesATitledWorksheetAndAFailedSaveKeepsTheWindow) {
    const std::string dir = testpaths::scratchDir();
    doc_->modified = 1;
    // With a title and a full path already set, the save can write to that name, and one queued
    // answer is enough.
    doc_->titled = 1;
    std::snprintf(doc_->name, sizeof doc_->name, "%s/kept.ZTF", dir.c_str());
    wintest::answers().push_back(0);
    EXPECT_EQ(tableCloseQuery(window_), 1);
    EXPECT_FALSE(testpaths::readFile(dir + "/kept.ZTF").empty());

    // Save answered to every box: the failure is reported once and the
    // close is cancelled instead of asking again and again.
    doc_->modified = 1;
    std::snprintf(doc_->name, sizeof doc_->name, "%s/no/such/folder/lost.ZTF", dir.c_str());
    wintest::boxes().clear();
    // More answers than needed, so that a query asking again after the failure would find a reply
    // each time and show up as extra questions.
    for (int i = 0; i < 8; ++i) wintest::answers().push_back(0);
    EXPECT_EQ(tableCloseQuery(window_), 0);
    // A failed save must leave the mark set, or the next attempt to close would discard the work
    // without asking.
    EXPECT_EQ(doc_->modified, 1);
    int questions = 0;
    for (const std::string &b : wintest::boxes()) questions += b.find("not saved") != std::string::npos;
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(wintest::boxes().size(), 2u) << "the question and the failure";
}

}  // namespace

// The header rows (types and column numbers) above a long worksheet's data
// stay as they were painted whatever scrolls the data below them.
class TableScroll : public TableView {
protected:
    // Covers the full client width, including the corner left of the data, from the top down to
    // the first data row.
    std::vector<uint32_t> headerPixels() const {
        const VyrRect &w = window_->workArea;
        std::vector<uint32_t> v;
        for (int y = 0; y < w.y; ++y)
            for (int x = 0; x < window_->clientArea.w; ++x) v.push_back(pixel(x, y));
        return v;
    }
    // position matters for the thumb commands; the line and page commands leave it at 0.
    void scroll(int msg, int cmd, int position = 0) { pfSend(window_->clientWindow, msg, cmd, position); }
};

TEST_F(TableScroll, TheWheelScrollsLinesAndShiftOrASecondWheelScrollsSideways) {
    ASSERT_EQ(resizeTable(doc_, 100000, 40), 1);
    updateTableExtent(window_);
    hideCaret();
    repaint();
    pfSimulateWheel(window_->clientWindow, 0, -120, 0);  // one notch towards the user
    const int32_t perNotch = window_->scrollY;
    EXPECT_GE(perNotch, 1);
    // Two notches in one message count twice, which together with the first makes three.
    pfSimulateWheel(window_->clientWindow, 0, -240, 0);
    EXPECT_EQ(window_->scrollY, 3 * perNotch);
    // Fine-grained wheels send parts of a notch. The remainder has to be kept between messages:
    // -60 moves nothing, and the second -60 completes -120.
    pfSimulateWheel(window_->clientWindow, 0, -60, 0);  // half a notch waits for the other half
    EXPECT_EQ(window_->scrollY, 3 * perNotch);
    pfSimulateWheel(window_->clientWindow, 0, -60, 0);
    EXPECT_EQ(window_->scrollY, 4 * perNotch);
    pfSimulateWheel(window_->clientWindow, 0, 120, 0);
    EXPECT_EQ(window_->scrollY, 3 * perNotch);
    EXPECT_EQ(window_->scrollX, 0);
    pfSimulateWheel(window_->clientWindow, 0, -120, pfShift);
    EXPECT_EQ(window_->scrollY, 3 * perNotch);
    EXPECT_GT(window_->scrollX, 0);
    const int32_t x = window_->scrollX;
    // The first delta belongs to the sideways wheel, so no Shift is needed here.
    pfSimulateWheel(window_->clientWindow, -120, 0, 0);
    EXPECT_GT(window_->scrollX, x);
    pfSimulateWheel(window_->clientWindow, 0, 120 * 100, 0);  // far past the top
    EXPECT_EQ(window_->scrollY, 0);
}

TEST_F(TableScroll, HeaderRowsStayIntactThroughAThousandRandomScrolls) {
    ASSERT_EQ(resizeTable(doc_, 100000, 12), 1);
    for (int32_t l = 1; l < 100000; l += 97) put(l, 1 + l % 11, std::to_string(l).c_str());
    for (int32_t l = 1; l < 60; ++l) put(l, 2, "x");
    updateTableExtent(window_);
    hideCaret();
    repaint();
    const std::vector<uint32_t> before = headerPixels();
    ASSERT_FALSE(before.empty());
    // A fixed seed gives the same thousand steps on each run, so a reported step can be
    // reproduced. The multiplication wraps as unsigned arithmetic, and the shift drops the low
    // bits, which repeat quickly in such a generator.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    int changed = 0;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t op = next(7);
        switch (op) {
        case 0: scroll(pmVScroll, next(2) ? scLineDown : scLineUp); break;
        case 1: scroll(pmVScroll, next(2) ? scPageDown : scPageUp); break;
        // Gives -3 to 3 notches, including 0, a wheel message that should move nothing.
        case 2: pfSimulateWheel(window_->clientWindow, 0, (static_cast<int>(next(7)) - 3) * 120, 0); break;
        case 3: {  // a thumb dragged and let go
            const int to = static_cast<int>(next(1001));
            scroll(pmVScroll, scTrack, to / 2);
            scroll(pmVScroll, scTrack, to);
            scroll(pmVScroll, scSliderReleased, to);
            break;
        }
        case 4: scroll(pmHScroll, next(2) ? scLineDown : scLineUp); break;
        case 5: pfSimulateWheel(window_->clientWindow, 0, (static_cast<int>(next(5)) - 2) * 120, pfShift); break;
        default: break;  // paint what is due, as the system does between inputs
        }
        // Painting happens in about one step out of three, so several scrolls can pile up before
        // the picture is brought up to date, which is where a header could be damaged.
        if (next(3) == 0) pfProcessEvents();
        // Sideways scrolling moves the headers too, so they can be compared with the first picture
        // just when the columns are back at the start.
        if (window_->scrollX != 0) continue;
        // With the columns where they started and what is due painted, the header is what it was.
        pfProcessEvents();
        if (headerPixels() != before && ++changed <= 3)
            ADD_FAILURE() << "header changed after scroll " << i << " (kind " << op << ") at line " << window_->scrollY;
    }
    // Brings the columns back whatever the last random step was, so that the final comparison is a
    // fair one.
    scroll(pmHScroll, scSliderReleased, 0);
    settle();
    EXPECT_EQ(window_->scrollX, 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(headerPixels() == before);
}
