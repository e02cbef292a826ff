// The font list, font matching and the shared metrics cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrfont.h"
#include "tests/layer/graphics/test_screen_support.h"
#include "tests/support/boxes.h"

using screentest::fontNamed;

namespace {

// Adds nothing to the GUI fixture, whose tests expect a font list to exist. The out-of-memory test
// at the end is a plain TEST because it needs the time before that.
class FontTest : public screentest::GuiTest {};

TEST_F(FontTest, ListHoldsTheDocumentFacesWithTheirFamilies) {
    ASSERT_NE(vyrFontList(), nullptr);
    EXPECT_EQ(vyrFontList()->count, vyrFontCount());
    const char *faces[] = {"Courier", "Courier Bold", "Courier Italic", "Courier Bold Italic",
                           "Helvetica", "Helvetica Bold", "Helvetica Italic", "Helvetica Bold Italic",
                           "Times New Roman", "Times New Roman Bold", "Times New Roman Italic",
                           "Times New Roman Bold Italic", "Symbol Set"};
    for (const char *face : faces) {
        const int16_t i = fontNamed(face);
        ASSERT_GE(i, 0) << face;
        VyrFontEntry e;
        ASSERT_EQ(vyrFontGet(i, &e), 0);
        EXPECT_STREQ(e.faceName, face);
        // Compares only as many characters as the family name has, so the family must be the start
        // of the face name, as "Helvetica" is of "Helvetica Bold".
        EXPECT_EQ(std::strncmp(e.familyName, face, std::strlen(e.familyName)), 0) << face;
        EXPECT_TRUE(e.flags & kVyrFontOutline);
        // Looks for "Courier" at position 0 only: the four Courier faces must have the fixed pitch
        // flag and the others must not.
        EXPECT_EQ((e.flags & kVyrFontFixedPitch) != 0, std::string(face).rfind("Courier", 0) == 0) << face;
    }
    EXPECT_EQ(vyrSymbolFontIndex(), fontNamed("Symbol Set"));
    // Building again keeps the list and its indices.
    VyrArray *list = vyrFontList();
    // Font indices are kept by callers, so a second build must succeed without moving or replacing
    // the list.
    EXPECT_EQ(screenEnumFonts(), 1);
    EXPECT_EQ(vyrFontList(), list);
}

// A name starting with "*" leaves the choice to the family: 2 Courier, 3 Times New Roman, 4
// Helvetica, 5 Symbol Set. The style adds 1 for bold and 2 for italic. Any other name must be a
// face, letter for letter. Index 0 is also a real font, Courier, so a result of 0 alone does not
// tell a miss from a hit.
TEST_F(FontTest, FindChoosesFacesByFamilyAndStyle) {
    struct Case {
        int16_t style, family;
        const char *name;
        const char *face;  // null: the result is 0
    } cases[] = {
        {0, 4, "*", "Helvetica"},
        {1, 4, "*", "Helvetica Bold"},
        {2, 4, "*", "Helvetica Italic"},
        {3, 4, "*", "Helvetica Bold Italic"},
        {0, 3, "*", "Times New Roman"},
        {1, 3, "*", "Times New Roman Bold"},
        {2, 3, "*", "Times New Roman Italic"},
        {3, 3, "*", "Times New Roman Bold Italic"},
        {3, 2, "*", "Courier"},  // the style does not matter for Courier
        {0, 5, "*anything", "Symbol Set"},
        {-1, -1, "Times New Roman Italic", "Times New Roman Italic"},
        {0, 3, "Courier Bold", "Courier Bold"},  // a name that is a face wins over the family
        {0, 1, "Helvetica", nullptr},            // the default font, at once
        {-1, -1, "helvetica", nullptr},          // case matters
        {-1, -1, "Palatino", nullptr},
        {0, 7, "*", nullptr},
        {0, 4, "Helvetica*", nullptr},
    };
    for (const Case &c : cases) {
        const int16_t expected = c.face ? fontNamed(c.face) : 0;
        EXPECT_EQ(vyrFontFind(c.style, c.family, c.name), expected) << c.style << " " << c.family << " " << c.name;
    }
    EXPECT_EQ(vyrFontFind(0, 4, nullptr), 0);
    // The fallback a document uses for an unknown face is not the first font.
    EXPECT_NE(vyrFontFind(0, 4, "*"), 0);
}

// The first name is what is asked for, the last the face to test. A plain name must be equal to
// the face; "*" compares the face with the one that style and family choose, so 1 and 4 fit
// "Helvetica Bold" alone. Family 6 has no face and a null name fits none.
TEST_F(FontTest, MatchComparesTheNameOrTheFamilyChoice) {
    EXPECT_TRUE(vyrFontMatch(0, 0, "Helvetica", "Helvetica"));
    EXPECT_FALSE(vyrFontMatch(0, 0, "Helvetica", "Helvetica Bold"));
    EXPECT_TRUE(vyrFontMatch(1, 4, "*", "Helvetica Bold"));
    EXPECT_FALSE(vyrFontMatch(1, 4, "*", "Helvetica"));
    EXPECT_FALSE(vyrFontMatch(0, 6, "*", "Helvetica"));
    EXPECT_FALSE(vyrFontMatch(0, 4, nullptr, "Helvetica"));
}

TEST_F(FontTest, IndicesOutsideTheListAreRefused) {
    // Filled beforehand so that the empty string afterwards must come from the call: a refused
    // index clears the name.
    char name[kVyrFontNameMax] = "junk";
    EXPECT_EQ(vyrFontName(-1, name), 0);
    EXPECT_STREQ(name, "");
    std::strcpy(name, "junk");
    EXPECT_EQ(vyrFontName(static_cast<int16_t>(vyrFontCount()), name), 0);
    EXPECT_STREQ(name, "");
    VyrFontEntry e;
    // In contrast to the name, the entry must be left as it was on a refused index, which the fill
    // byte shows. The count itself is the first index past the end.
    std::memset(&e, 0x5A, sizeof e);
    EXPECT_EQ(vyrFontGet(-1, &e), -1);
    EXPECT_EQ(vyrFontGet(static_cast<int16_t>(vyrFontCount()), &e), -1);
    EXPECT_EQ(e.faceName[0], 0x5A);  // untouched
    EXPECT_EQ(vyrFontName(0, name), 1);
    EXPECT_STREQ(name, "Courier");
    // Resolving never fails: a bad index becomes 0, the first font.
    EXPECT_EQ(vyrFontResolve(-1), 0);
    EXPECT_EQ(vyrFontResolve(static_cast<int16_t>(vyrFontCount())), 0);
}

// Values of 96 points at 72 dots per inch: an em of 96 pels.
TEST_F(FontTest, CachedMetricsAreThoseOfTheDesignAt96Points) {
    int16_t v[3];
    const int16_t courier = fontNamed("Courier");
    // Narrow and wide letters and the blank must all have the one width of a fixed pitch font: 0.6
    // * 96 = 57.6, rounded to 58.
    for (uint8_t c : {'i', 'W', 'm', '.', ' '}) {
        ASSERT_EQ(vyrFontCachedChar(courier, c, v), 1);
        EXPECT_EQ(v[0], 58) << c;  // 600 / 1000 of the em
    }
    const int16_t helvetica = fontNamed("Helvetica");
    ASSERT_EQ(vyrFontCachedChar(helvetica, 'H', v), 1);
    // 0.722 * 96 = 69.3, rounded to 69.
    EXPECT_EQ(v[0], 69);  // 722 / 1000
    ASSERT_EQ(vyrFontCachedChar(helvetica, 'i', v), 1);
    EXPECT_EQ(v[0], 21);
    ASSERT_EQ(vyrFontCachedChar(helvetica, ' ', v), 1);
    EXPECT_EQ(v[2], v[0]);  // a blank has no ink: its gap is all of it

    int16_t m[5];
    ASSERT_EQ(vyrFontCachedMetrics(helvetica, m), 1);
    EXPECT_NEAR(m[0], 50, 2);  // x-height
    EXPECT_NEAR(m[1], 20, 2);  // descender of p
    EXPECT_GT(m[2], m[0]);
    EXPECT_GT(m[3], 0);
    // The last value is the slant: 0 for an upright face, above 0 for the italics that follow.
    EXPECT_EQ(m[4], 0);
    ASSERT_EQ(vyrFontCachedMetrics(fontNamed("Helvetica Italic"), m), 1);
    EXPECT_EQ(m[4], 12);
    ASSERT_EQ(vyrFontCachedMetrics(fontNamed("Times New Roman Bold Italic"), m), 1);
    EXPECT_GT(m[4], 10);

    EXPECT_EQ(vyrFontCachedChar(-1, 'x', v), 0);
    EXPECT_EQ(vyrFontCachedMetrics(static_cast<int16_t>(vyrFontCount()), m), 0);
}

TEST_F(FontTest, SymbolFontDrawsGreekLetters) {
    const int16_t symbol = vyrSymbolFontIndex();
    // Must be above 0, as 0 is the first font and would mean that text falls back to Courier.
    ASSERT_GT(symbol, 0);
    int16_t alpha[3], blank[3], latin[3];
    ASSERT_EQ(vyrFontCachedChar(symbol, 'a', alpha), 1);
    ASSERT_EQ(vyrFontCachedChar(symbol, ' ', blank), 1);
    ASSERT_EQ(vyrFontCachedChar(fontNamed("Helvetica"), 'a', latin), 1);
    // A real glyph with ink (not the missing glyph), as wide as the font's alpha.
    EXPECT_NEAR(alpha[0], 61, 1);
    // A glyph without ink has a gap as wide as itself, as the blank shows above. A smaller gap
    // proves that something is drawn.
    EXPECT_LT(alpha[2], alpha[0]);
    EXPECT_NE(alpha[0], latin[0]);
    EXPECT_NE(alpha[0], blank[0]);
}

TEST_F(FontTest, EachCharacterIsMeasuredOnce) {
    const int16_t font = fontNamed("Times New Roman");
    int16_t first[3], again[3];
    // The count is compared with its value before, as other characters may have been measured
    // already. This one must still be new to the cache, or the first call would not raise the
    // count.
    const int32_t before = vyrFontMeasureCount();
    ASSERT_EQ(vyrFontCachedChar(font, 0xE9, first), 1);
    ASSERT_EQ(vyrFontCachedChar(font, 0xE9, again), 1);
    EXPECT_EQ(vyrFontMeasureCount(), before + 1);
    EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
}

// Four threads ask for the same fonts and characters in the same order, so they are likely to meet
// at entries not yet measured. Whichever of them fills an entry, all must read the same values as
// a single thread does afterwards.
TEST_F(FontTest, WorkerThreadsShareTheCacheSafely) {
    const int fonts = static_cast<int>(vyrFontCount());
    auto measureAll = [fonts](std::vector<int16_t> *out) {
        for (int16_t f = 0; f < fonts; ++f) {
            int16_t m[5];
            vyrFontCachedMetrics(f, m);
            out->insert(out->end(), m, m + 5);
            for (int c = 32; c < 256; c += 3) {
                int16_t v[3];
                vyrFontCachedChar(f, static_cast<uint8_t>(c), v);
                out->insert(out->end(), v, v + 3);
            }
        }
    };
    // Sized before the threads start, because each holds a pointer to its own element; growing the
    // vector later would move them.
    std::vector<std::vector<int16_t>> results(4);
    std::vector<std::thread> workers;
    for (auto &r : results) workers.emplace_back(measureAll, &r);
    // The results may be read only after the threads have ended.
    for (auto &w : workers) w.join();
    std::vector<int16_t> mine;
    measureAll(&mine);
    for (const auto &r : results) EXPECT_EQ(r, mine);
}

// CTest runs each case in a process of its own, where no list exists yet.
TEST(FontBuild, OutOfMemoryKeepsNoList) {
    if (vyrFontList()) GTEST_SKIP() << "the list was built by an earlier case of this process";
    testsupport::BoxRecorder boxes;
    ASSERT_TRUE(pfGuiStart("Zelk"));
    // Makes one allocation fail. The failure is used up by the next call, so the second build
    // below needs no reset.
    vyrMemFailNext();
    EXPECT_EQ(screenEnumFonts(), 0);
    // A failed build must leave no half-filled list behind: the count is 0 and a search gives 0
    // without a list to look in.
    EXPECT_EQ(vyrFontList(), nullptr);
    EXPECT_EQ(vyrFontCount(), 0);
    EXPECT_EQ(vyrFontFind(0, 4, "*"), 0);
    EXPECT_FALSE(screentest::boxes().empty());  // the out-of-memory alert
    // The next try builds it.
    EXPECT_EQ(screenEnumFonts(), 1);
    EXPECT_GT(vyrFontCount(), 0);
    pfGuiStop();
}

}  // namespace
