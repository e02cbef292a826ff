// Font names split into family and style, the font list built from the
// layer's fonts, and text sizes kept within their range.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/drawing/textattr.h"
#include "layer/graphics/vyrfont.h"
#include "tests/support/layer_fixture.h"

namespace {

VyrFontEntry entry(const char *face, const char *family) {
    // The record starts zeroed and strncpy copies at most one byte less than each field holds, so
    // a name that is cut short still ends in a null byte.
    VyrFontEntry e{};
    std::strncpy(e.faceName, face, sizeof e.faceName - 1);
    std::strncpy(e.familyName, family, sizeof e.familyName - 1);
    return e;
}

TEST(FontNames, SplitIntoFamilyAndStyle) {
    // When the family name begins the face, the rest is the style, or "Normal" if nothing is left.
    // Otherwise a style word found in the face splits it, so "Times New Roman" loses its "Roman"
    // to the style unless "Italic" is found first.
    const struct Case {
        const char *face, *familyName, *family, *style;
    } cases[] = {
        {"Helvetica Bold Oblique", "Helvetica", "Helvetica", "Bold Oblique"},
        {"Helvetica", "Helvetica", "Helvetica", "Normal"},
        // The family name does not begin the face: the first style word of the table splits it.
        {"Times New Roman", "Tms Rmn", "Times New", "Roman"},
        {"Times New Roman Italic", "Tms Rmn", "Times New Roman", "Italic"},
        {"Courier", "", "Courier", "Normal"},
        {"Zapf Chancery Medium Italic", "", "Zapf Chancery Medium", "Italic"},  // "Italic" is searched first
        {"Palatino Demi", "Palatino", "Palatino", "Demi"},
        {"Boldface", "", "Boldface", "Normal"},  // no blank: the whole face is the family
        {"Symbol Set", "Symbol Set", "Symbol Set", "Normal"},
    };
    for (const Case &c : cases) {
        const VyrFontEntry e = entry(c.face, c.familyName);
        // splitFontName() is given no lengths, so both buffers must have the full size of the two
        // constants.
        char family[kFontFamilyNameMax] = "", style[kFontStyleNameMax] = "";
        splitFontName(&e, family, style);
        EXPECT_STREQ(family, c.family) << c.face;
        EXPECT_STREQ(style, c.style) << c.face;
    }
}

TEST(FontNames, TextSizesStayWithinThreeAndNineHundredNinetyNine) {
    // The typed size is 32 bits wide, so 70000 reaches the clamp unwrapped and becomes 999 before
    // it is returned as a 16-bit value.
    const struct Case {
        int32_t typed;
        int16_t kept;
    } cases[] = {{2, 3}, {3, 3}, {12, 12}, {999, 999}, {1200, 999}, {-5, 3}, {70000, 999}};
    for (const Case &c : cases) EXPECT_EQ(clampTextSize(c.typed), c.kept) << c.typed;
}

class FontList : public testsupport::LayerTest {};

TEST_F(FontList, EveryFontOfTheLayerIsOneStyleOfOneFamilyInNameOrder) {
    // The fonts are enumerated before the list is built from them, and both calls must succeed
    // before fontList is read.
    ASSERT_EQ(screenEnumFonts(), 1);
    ASSERT_EQ(buildFontList(), 1);
    ASSERT_FALSE(fontList.empty());
    int styles = 0;
    for (size_t i = 0; i < fontList.size(); ++i) {
        if (i > 0) {
            // Strictly less, so the check covers the order and also rules out a family listed
            // twice. The styles below are held to the same rule.
            EXPECT_LT(std::strcmp(fontList[i - 1].name, fontList[i].name), 0);
        }
        for (size_t j = 0; j < fontList[i].styles.size(); ++j) {
            if (j > 0) {
                EXPECT_LT(std::strcmp(fontList[i].styles[j - 1].name, fontList[i].styles[j].name), 0);
            }
            ++styles;
        }
    }
    EXPECT_EQ(styles, vyrFontCount()) << "each face of the layer is listed once";
    for (int16_t f = 0; f < vyrFontCount(); ++f) {
        int16_t fam = -1, sty = -1;
        // The opposite direction: each font index must lead back to a family and a style in the
        // list.
        ASSERT_EQ(findFontInList(f, &fam, &sty), 1) << f;
        char face[kVyrFontNameMax] = "";
        vyrFontName(f, face);
        const std::string name = fontList[fam].name, style = fontList[fam].styles[sty].name;
        // "Normal" stands for a face without a style word, so it is left out when the name is put
        // together again. "Helvetica" with "Bold" gives "Helvetica Bold", with "Normal" just
        // "Helvetica".
        EXPECT_EQ(style == "Normal" ? name : name + " " + style, face);
    }
    // The first index past the last font is not found, and a failed search accepts null for both
    // results.
    EXPECT_EQ(findFontInList(static_cast<int16_t>(vyrFontCount()), nullptr, nullptr), 0);
    int16_t fam = -1, sty = -1;
    ASSERT_EQ(findFontInList(vyrFontFind(kVyrStyleBold, kVyrFamilyHelvetica, "*"), &fam, &sty), 1);
    EXPECT_STREQ(fontList[fam].name, "Helvetica");
    EXPECT_STREQ(fontList[fam].styles[sty].name, "Bold");
}

}  // namespace
