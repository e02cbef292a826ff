/*
 * Checks the conversions between centimetres, page units and the units a drawing can be measured
 * in. Names and factors are pinned first, by unit number; the later tests build on them, ending
 * with a window whose clientRecord leads to the document that holds the unit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/drawing/drawdoc.h"
#include "app/drawing/units.h"
#include "tests/app/drawing/drawing_support.h"

namespace {

using Units = drawtest::LibTest;

TEST_F(Units, NamesAndFactors) {
    const struct {
        int16_t unit;
        const char *name;
        double factor;
    } cases[] = {{kUnitMm, "mm", 0.1}, {kUnitCm, "cm", 1.0}, {kUnitInch, "Zoll", 2.54},
                 {kUnitPoint, "pt", 0.0351}, {kUnitDidot, "p", 0.0376}, {9, "cm", 1.0}, {-1, "cm", 1.0}};
    // Rows 9 and -1 expect what kUnitCm gives: a number that is no known unit counts as
    // centimetres.
    for (auto c : cases) {
        char name[kUnitNameMax];
        unitName(c.unit, name);
        EXPECT_STREQ(name, c.name) << c.unit;
        EXPECT_DOUBLE_EQ(unitFactor(c.unit), c.factor);
        EXPECT_DOUBLE_EQ(unitToCm(c.unit, 2.0), 2.0 * c.factor);
        EXPECT_DOUBLE_EQ(cmToUnit(c.unit, unitToCm(c.unit, 3.5)), 3.5);
    }
}

TEST_F(Units, HalfACentimetreInPoints) {
    char text[32];
    // 0.5 / 0.0351 is 14.24501, which five significant digits print as 14.245.
    std::snprintf(text, sizeof text, "%-.5g", cmToUnit(kUnitPoint, 0.5));
    EXPECT_STREQ(text, "14.245");
}

TEST_F(Units, PageUnitsInAUnit) {
    char name[kUnitNameMax];
    // A centimetre is 600 page units, so 1524 / 600 = 2.54 cm is one inch, and 600 is 10 mm.
    EXPECT_DOUBLE_EQ(unitsToUnitValue(kUnitInch, 1524, name), 1.0);
    EXPECT_STREQ(name, "Zoll");
    EXPECT_DOUBLE_EQ(unitsToUnitValue(kUnitMm, 600, name), 10.0);
}

TEST_F(Units, TheDocumentsUnit) {
    DrawingDoc doc{};
    VyrWindow window{};
    window.clientRecord = &doc;
    doc.unit = kUnitMm;
    char name[kUnitNameMax];
    docUnitName(&window, name);
    EXPECT_STREQ(name, "mm");
    EXPECT_DOUBLE_EQ(docUnitToCm(&window, 25), 2.5);
    EXPECT_DOUBLE_EQ(cmToDocUnit(&window, 2.5), 25);
    double presets[6];
    gridPresets(&window, presets);
    EXPECT_DOUBLE_EQ(presets[0], 1);
    EXPECT_DOUBLE_EQ(presets[5], 20);
    doc.unit = kUnitInch;
    gridPresets(&window, presets);
    EXPECT_DOUBLE_EQ(presets[0], 0.03125);
}

}  // namespace
