// Page format, coordinates and grid snapping, on a bare document.
#include <gtest/gtest.h>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/pageformat.h"

namespace {
// Members without an initialiser of their own start at zero, so a test switches on whatever else
// it needs, such as snapping.
DrawingDoc bareDoc() {
    DrawingDoc d{};
    d.gridStep = d.storedGridStep = 0.5;
    return d;
}
}  // namespace

TEST(PageFormat, PrintableAreasAreClassifiedIntoTheirPaper) {
    struct Case {
        // Printable area in tenths of a millimetre: A4 is 297 mm wide, less 20 mm on both sides
        // gives 257 mm, so 2570.
        int16_t w, h;
        int16_t orientation, system, index, margin;
        // Whole sheet in 1/600 cm: 29.7 cm * 600 = 17820.
        int16_t pageW, pageH;
    } cases[] = {
        {2570, 1700, 0, 0, 1, 1, 17820, 12600},  // A4 landscape, 20 mm
        {1700, 2570, 1, 0, 1, 1, 12600, 17820},  // A4 portrait
        {1905, 2540, 1, 1, 1, 0, 12954, 16764},  // Letter portrait less 0.5 in
        {2770, 1900, 0, 0, 1, 0, 17820, 12600},  // A4 less 10 mm
        {3600, 2370, 0, 0, 2, 2, 25200, 17820},  // A3 less 30 mm
        {1280, 1900, 1, 0, 0, 0, 8880, 12600},   // A5 portrait less 10 mm
        {4064, 2540, 0, 1, 3, 0, 25908, 16764},  // 11 x 17 in landscape
    };
    for (const Case &c : cases) {
        DrawingDoc d = bareDoc();
        classifyPaper(&d, c.w, c.h);
        EXPECT_EQ(d.orientation, c.orientation) << c.w << "x" << c.h;
        EXPECT_EQ(d.paperSystem, c.system) << c.w << "x" << c.h;
        EXPECT_EQ(d.paperIndex, c.index) << c.w << "x" << c.h;
        EXPECT_EQ(d.marginIndex, c.margin) << c.w << "x" << c.h;
        EXPECT_EQ(d.page.w, c.pageW) << c.w << "x" << c.h;
        EXPECT_EQ(d.page.h, c.pageH) << c.w << "x" << c.h;
        // The page is centred on the origin, so A4 landscape has its corner at (-8910, -6300).
        EXPECT_EQ(d.page.x, -(c.pageW / 2));
        EXPECT_EQ(d.page.y, -(c.pageH / 2));
    }
}

TEST(PageFormat, PageSizesUpTo4500AreTaken) {
    DrawingDoc d = bareDoc();
    EXPECT_EQ(setDocPageSize(&d, 4500, 4500, 1), 1);
    EXPECT_EQ(d.unit, 1);
    const VyrRect page = d.page;
    // Each side is put over the limit on its own, with a new unit that must not be stored when the
    // size is refused.
    EXPECT_EQ(setDocPageSize(&d, 4501, 100, 2), 0);
    EXPECT_EQ(setDocPageSize(&d, 100, 4501, 2), 0);
    EXPECT_EQ(d.unit, 1) << "nothing changes";
    EXPECT_EQ(d.page.w, page.w);
}

TEST(PageFormat, AChangeOfPaperSystemResetsTheGrid) {
    DrawingDoc d = bareDoc();
    setDocPageSize(&d, 2570, 1700, 0);
    // Neither the starting 0.5 nor the 1.0 of a reset, so a kept step and a reset one can be told
    // apart.
    d.gridStep = d.storedGridStep = 0.2;
    setDocPageSize(&d, 1700, 2570, 0);
    EXPECT_DOUBLE_EQ(d.gridStep, 0.2) << "same system keeps the user's step";
    int16_t w = 0, h = 0;
    // Yields the Letter portrait area, which moves the document from paper system 0 to 1 below.
    printableArea(4, 1, &w, &h);
    EXPECT_EQ(w, 1905);
    EXPECT_EQ(h, 2540);
    setDocPageSize(&d, w, h, 2);
    EXPECT_EQ(d.paperSystem, 1);
    EXPECT_DOUBLE_EQ(d.gridStep, 1.0);
    EXPECT_DOUBLE_EQ(d.storedGridStep, 1.0);
}

TEST(PageFormat, PaperSizesInPageUnits) {
    int16_t w = 0, h = 0;
    paperSize(0, 1, &w, &h);
    EXPECT_EQ(w, 17820);
    EXPECT_EQ(h, 12600);
    paperSize(1, 1, &w, &h);
    EXPECT_EQ(w, 12600);
    EXPECT_EQ(h, 17820);
    // 29.70 x 21.00 cm, as the dialog shows A4 landscape in centimetres.
    paperSize(0, 1, &w, &h);
    EXPECT_DOUBLE_EQ(w / 600.0, 29.70);
    EXPECT_DOUBLE_EQ(h / 600.0, 21.00);
}

TEST(Coordinates, RoundingIsHalvesAwayFromZero) {
    // 7.5 units is an exact half: truncation would give 7, and adding a half and flooring would
    // turn -7.5 into -7.
    EXPECT_EQ(worldToUnits(7.5 / 600), 8);
    EXPECT_EQ(worldToUnits(-7.5 / 600), -8);
    EXPECT_DOUBLE_EQ(unitsToWorld(600), 1.0);
    EXPECT_EQ(worldToUnits(1e9), 32767) << "clamped, not wrapped";
}

TEST(Coordinates, SnappingFollowsTheGridFromThePageCorner) {
    DrawingDoc d = bareDoc();
    classifyPaper(&d, 1700, 2570);  // 21 cm wide: left edge at -6300
    d.snapToGrid = 1;
    d.gridVisible = 1;
    // A step of 0.5 cm is 300 units, so grid lines lie at -6300, -6000 and so on. -6160 is 140
    // past the edge and goes back; -6140 is 160 past and goes on; -6150 is exactly halfway and
    // goes on too.
    struct Case {
        int16_t in, out;
    } cases[] = {{-6140, -6000}, {-6160, -6300}, {-6150, -6000}, {-6300, -6300}};
    for (const Case &c : cases) {
        int16_t x = c.in, y = -8910;
        snapToGrid(&d, &x, &y, 0, 0);
        EXPECT_EQ(x, c.out) << c.in;
    }
    // Starting from -1 shows that both results are really written, even where 0 is expected.
    int16_t step = -1, mode = -1;
    getSnapStep(&d, &step, &mode);
    EXPECT_EQ(step, 300);
    EXPECT_EQ(mode, 0);
    d.gridVisible = 0;
    int16_t x = -6140, y = 17;
    snapToGrid(&d, &x, &y, 0, 0);
    EXPECT_EQ(x, -6140) << "no snapping while the grid is hidden";
    getSnapStep(&d, &step, &mode);
    EXPECT_EQ(step, 0);
    d.gridVisible = 1;
    d.snapOriginMode = 1;
    x = 450;
    y = 140;
    // Lines now run from 10: 450 is 440 away, nearest to one step, giving 310; 140 is 130 away,
    // nearest to none, giving 10.
    snapToGrid(&d, &x, &y, 10, 10);
    EXPECT_EQ(x, 310) << "from the caller's reference point";
    EXPECT_EQ(y, 10);
    d.gridStep = 0.0;
    // 451 is off the grid used just before, so any snapping would show.
    x = 451;
    snapToGrid(&d, &x, &y, 10, 10);
    EXPECT_EQ(x, 451) << "a grid step of 0 leaves the point";
}
