// Marked-up text: the passes it is drawn in, its measurement on the
// reference context, underlining and the landscape angle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrtext.h"
#include "tests/layer/graphics/recording_driver.h"
#include "tests/layer/graphics/test_screen_support.h"

using screentest::fontNamed;

namespace {

// Fixture for the passes that marked-up text is split into. ref_ is a real screen context to
// measure on, while v_ belongs to dev_, a recording device whose calls the tests read back. Both
// go into contexts_, so the base TearDown closes them.
class TextTest : public screentest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The desk's context: the reference every other device is measured on.
        ref_ = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, nullptr, 0);
        ASSERT_NE(ref_, nullptr);
        contexts_.push_back(ref_);
        // While the driver has a markedText slot, the layer hands it the whole string. Clearing
        // the slot makes the layer split the markup itself, which is what most tests here look at.
        dev_.driver.markedText = nullptr;
        v_ = dev_.open(1);
        ASSERT_NE(v_, nullptr);
        contexts_.push_back(v_);
        v_->text.font = fontNamed("Helvetica");
        v_->text.size = 10;
    }

    // The advance of one character in the context's attributes with another size and font.
    int16_t advance(uint8_t c, int16_t size, int16_t font = -2) {
        // Size and font are changed on the context itself, so the attributes are saved first and
        // restored before returning. Tests can then measure in the middle of a check without
        // altering what is drawn next.
        const VyrTextAttr saved = v_->text;
        v_->text.size = size;
        // -2 keeps the current font. It differs from the -1 that fontNamed returns for a face it
        // can't find.
        if (font != -2) v_->text.font = font;
        int16_t a = 0;
        vyrVgcCharBox(v_, c, &a, nullptr, nullptr);
        v_->text = saved;
        return a;
    }
    // Height in the context's current attributes. Subscripts are expected a quarter of it down and
    // superscripts a third of it up, so it has to be taken at the size of the surrounding text,
    // not at the script size.
    int16_t lineHeight() {
        int16_t m[5];
        vyrVgcFontMetrics(v_, m);
        return static_cast<int16_t>(m[2] + m[3]);
    }
    std::vector<const RecordedCall *> runs() { return dev_.callsOf("textAdvances"); }

    VyrVgc *ref_ = nullptr;
    VyrVgc *v_ = nullptr;
    RecordingDevice dev_;
};

TEST(SymbolMap, ControlAndUpperHalfCodesAreGreekLetters) {
    for (int c = 0; c < 256; ++c) {
        uint8_t expected = 0;
        // Codes 1 to 26 give 'a' to 'z' and 176 to 201 give 'A' to 'Z', so 3 gives 'c' and 178
        // gives 'C'. Every other code must map to 0, which is also what makes it no symbol
        // character.
        if (c >= 1 && c <= 26) expected = static_cast<uint8_t>('a' + c - 1);
        if (c >= 176 && c <= 201) expected = static_cast<uint8_t>('A' + c - 176);
        EXPECT_EQ(vyrSymbolMap[c], expected) << c;
        EXPECT_EQ(vyrIsSymbolChar(static_cast<uint8_t>(c)), expected != 0) << c;
    }
}

// The plain pass draws "HO" in one call and leaves a hole for the 2, which a second call fills at
// size 6.
TEST_F(TextTest, SubscriptIsDrawnInItsOwnPassSmallerAndLower) {
    const int16_t aH = advance('H', 10), a2 = advance('2', 6), aO = advance('O', 10);
    ASSERT_GT(aH, 100);  // 10 points of Helvetica in world units
    ASSERT_LT(a2, aH);
    int16_t adv[4];
    int16_t first = -1, last = -1;
    vyrVgcMarkedAdvances(v_, "H_2O", adv, &first, &last);
    EXPECT_EQ(adv[0], aH);
    EXPECT_EQ(adv[1], 0);  // the marker has no width
    EXPECT_EQ(adv[2], a2);
    EXPECT_EQ(adv[3], aO);

    vyrVgcTextMarked(v_, 1000, 2000, "H_2O");
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->text, "HO");
    EXPECT_EQ(r[0]->args, (std::vector<int32_t>{1000, 2000}));
    // The O keeps its place in the whole string: its offset is the H at size 10 plus the 2 at size
    // 6, not the H alone.
    EXPECT_EQ(r[0]->offsets, (std::vector<int16_t>{0, static_cast<int16_t>(aH + a2)}));
    EXPECT_EQ(r[0]->textAttr.size, 10);
    EXPECT_EQ(r[1]->text, "2");
    EXPECT_EQ(r[1]->textAttr.size, 6);
    // y grows down the page, so a subscript adds to it. The run starts where the H ends and its
    // own offsets begin again at 0.
    EXPECT_EQ(r[1]->args, (std::vector<int32_t>{1000 + aH, 2000 + lineHeight() / 4}));
    EXPECT_EQ(r[1]->offsets, (std::vector<int16_t>{0}));
    EXPECT_EQ(v_->text.size, 10);  // put back
}

// A marker with no character after it must add neither a second pass nor any width.
TEST_F(TextTest, TrailingMarkerIsIgnored) {
    vyrVgcTextMarked(v_, 0, 0, "x^");
    const auto r = runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text, "x");
    int16_t width, first, last;
    vyrVgcTextWidth(v_, "x^", &width, &first, &last);
    EXPECT_EQ(width, advance('x', 10));
}

TEST_F(TextTest, SymbolCharactersUseTheSymbolFont) {
    const int16_t symbol = vyrSymbolFontIndex();
    vyrVgcTextMarked(v_, 100, 100, "\x01");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0]->text, "a");
    EXPECT_EQ(runs()[0]->textAttr.font, symbol);
    EXPECT_EQ(runs()[0]->textAttr.size, 10);

    dev_.clear();
    // Taken while the context is at size 10, because the rise of the script follows the
    // surrounding text and not its own size of 6.
    const int16_t h = lineHeight();
    vyrVgcTextMarked(v_, 100, 100, "^\x01");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0]->text, "a");
    EXPECT_EQ(runs()[0]->textAttr.font, symbol);
    EXPECT_EQ(runs()[0]->textAttr.size, 6);
    EXPECT_EQ(runs()[0]->args, (std::vector<int32_t>{100, 100 - h / 3}));

    // Measured as the symbol font's letter, not as a control code.
    int16_t adv[2];
    vyrVgcMarkedAdvances(v_, "\xB0", adv, nullptr, nullptr);
    // 0xB0 is 176, the first of the upper codes, so it measures as a symbol font 'A'. The next
    // check makes sure that this differs from the text font's own character at 0xB0.
    EXPECT_EQ(adv[0], advance('A', 10, symbol));
    EXPECT_NE(adv[0], advance(0xB0, 10));
}

TEST_F(TextTest, PassesComeInTheirOrder) {
    // plain, symbol, subscript, superscript, symbol subscript, symbol superscript
    vyrVgcTextMarked(v_, 0, 0, "^\x02_\x03^x_y\x04z");
    const auto r = runs();
    ASSERT_EQ(r.size(), 6u);
    // The string holds one character for each pass, in exactly the reverse of the expected order:
    // superscript symbol b, subscript symbol c, superscript x, subscript y, symbol d, plain z.
    // Drawing by position in the string would therefore fail at once.
    const char *texts[] = {"z", "d", "y", "x", "c", "b"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(r[i]->text, texts[i]) << i;
    EXPECT_EQ(r[1]->textAttr.font, vyrSymbolFontIndex());
    EXPECT_EQ(r[2]->textAttr.font, v_->text.font);
}

TEST_F(TextTest, SlopedFontsShiftScriptsAlongTheSlant) {
    v_->text.font = fontNamed("Helvetica Italic");
    const int16_t ax = advance('x', 10);
    const int16_t dy = static_cast<int16_t>(lineHeight() / 4);
    // A lowered script moves left to stay on a slant of 12 degrees. With dy at 40, sin 12° is
    // about 0.208 and the shift comes to about 8 units.
    const int32_t dx = -vyrRound(std::sin(12 * M_PI / 180) * dy);
    // With a shift of 0 the test would also pass for code that ignores the slant.
    ASSERT_NE(dx, 0);
    vyrVgcTextMarked(v_, 500, 500, "x_2");
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]->args, (std::vector<int32_t>{500 + ax + dx, 500 + dy}));
}

TEST_F(TextTest, DrawingFromAnIndexLeavesTheStartOut) {
    const int16_t aA = advance('a', 10), aB = advance('b', 10);
    vyrVgcTextMarkedFrom(v_, 100, 50, "abc", 1);
    const auto r = runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->text, "bc");
    // The 'a' isn't drawn but still takes its width, so "bc" stands where it would in the full
    // string. Offsets count from the first character drawn.
    EXPECT_EQ(r[0]->args, (std::vector<int32_t>{100 + aA, 50}));
    EXPECT_EQ(r[0]->offsets, (std::vector<int16_t>{0, aB}));
    // A marked character counts from its marker.
    dev_.clear();
    vyrVgcTextMarkedFrom(v_, 100, 50, "a_bc", 1);
    // Index 1 is the marker, so the b is still a subscript and gets a pass of its own after the
    // plain c.
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[1]->text, "b");
}

TEST_F(TextTest, UnderlineBarSitsBelowTheBaseline) {
    v_->text.style = kVyrTextUnderline;
    v_->text.rgb = VyrRgb4{0x12, 0x34, 0x56, 0};
    // Fill values unlike the bar's own, so that the checks at the end can tell whether they were
    // put back.
    v_->fill.rgb = VyrRgb4{1, 2, 3, 0};
    v_->fill.interior = 3;
    int16_t width, first, gap;
    vyrVgcTextWidth(v_, "Tag", &width, &first, &gap);
    vyrVgcTextMarkedFrom(v_, 300, 400, "Tag", 2);
    const auto bars = dev_.callsOf("polygon");
    ASSERT_EQ(bars.size(), 1u);
    // The bar spans the whole string from x = 300 although drawing starts at index 2. Only the gap
    // after the last character is taken off.
    const int16_t w = static_cast<int16_t>(width - gap);
    // A closed outline of five points, the first one repeated. For a baseline at y = 400 and size
    // 10 the bar runs from 410 to 418.
    const std::vector<VyrPoint> expected = {{300, 410}, {static_cast<int16_t>(300 + w), 410},
                                            {static_cast<int16_t>(300 + w), 418}, {300, 418}, {300, 410}};
    ASSERT_EQ(bars[0]->points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bars[0]->points[i].x, expected[i].x) << i;
        EXPECT_EQ(bars[0]->points[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(bars[0]->fill.interior, 1);
    EXPECT_EQ(bars[0]->fill.rgb.red, 0x12);
    EXPECT_EQ(bars[0]->fill.rgb.blue, 0x56);
    EXPECT_EQ(v_->fill.interior, 3);  // put back
    EXPECT_EQ(v_->fill.rgb.red, 1);
}

TEST_F(TextTest, DeviceWithoutTextSlotsGetsOnlyTheUnderline) {
    dev_.driver.textAdvances = nullptr;
    dev_.driver.drawText = nullptr;
    v_->text.style = kVyrTextUnderline;
    vyrVgcTextMarked(v_, 0, 0, "H_2O");
    vyrVgcText(v_, 0, 0, "H");
    // Two strings are sent, yet a single polygon is the only call that reaches the device.
    EXPECT_EQ(dev_.count("polygon"), 1);
    EXPECT_EQ(dev_.calls.size(), 1u);
}

TEST_F(TextTest, WithoutTextAdvancesEachCharacterIsDrawnAlone) {
    dev_.driver.textAdvances = nullptr;
    const int16_t aA = advance('A', 10);
    vyrVgcTextMarked(v_, 200, 300, "AB");
    auto calls = dev_.callsOf("drawText");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->args, (std::vector<int32_t>{200, 300}));
    EXPECT_EQ(calls[1]->args, (std::vector<int32_t>{200 + aA, 300}));
    // Turned with the text: a quarter turn sends the second character up the page.
    dev_.clear();
    // Angles are in tenths of a degree, so 900 is a quarter turn. The advance of the A then comes
    // off y and leaves x alone.
    v_->text.angle = 900;
    vyrVgcTextMarked(v_, 200, 300, "AB");
    calls = dev_.callsOf("drawText");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]->args, (std::vector<int32_t>{200, 300 - aA}));
    EXPECT_EQ(calls[1]->text, "B");
}

TEST_F(TextTest, LandscapeTurnsTheAngleForTheDriverOnly) {
    RecordingDevice ps;
    VyrVgc *p = ps.open(kVyrDevPostScript);
    ASSERT_NE(p, nullptr);
    contexts_.push_back(p);
    p->landscape = 1;
    p->deviceWidth = 8000;
    vyrVgcText(p, 10, 10, "A");
    const int16_t positions[2] = {0, 100};
    vyrVgcTextAdvances(p, 10, 10, "AB", positions);
    // Without this slot the marked string is split, giving two textAdvances calls for "A" and "2".
    // With the direct call before them that makes the three counted at the end.
    ps.driver.markedText = nullptr;
    vyrVgcTextMarked(p, 10, 10, "A_2");
    for (const RecordedCall &c : ps.calls)
        if (c.slot == "drawText" || c.slot == "textAdvances") {
            EXPECT_EQ(c.textAttr.angle, 2700) << c.slot;
        }
    // The driver sees 0 turned to 2700, but the context must keep its own angle, or a second call
    // would be turned again.
    EXPECT_EQ(p->text.angle, 0);
    EXPECT_GE(ps.count("textAdvances"), 3);
}

TEST_F(TextTest, MarkedTextSlotGetsTheStringUnchanged) {
    // SetUp cleared the slot, so it is taken from a fresh recording device.
    dev_.driver.markedText = RecordingDevice().driver.markedText;
    ASSERT_NE(dev_.driver.markedText, nullptr);
    v_->landscape = 1;
    vyrVgcTextMarkedFrom(v_, 10, 20, "10^3", 2);
    const auto calls = dev_.callsOf("markedText");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->text, "10^3");
    EXPECT_EQ(calls[0]->textAttr.angle, 2700);
    EXPECT_EQ(dev_.count("textAdvances"), 0);
    EXPECT_EQ(v_->text.angle, 0);
}

TEST_F(TextTest, PositionsFollowATemporaryDrawingScale) {
    // World units at the text scale while another drawing scale is in force.
    v_->numX = 16000;
    v_->scaleX = 0.5;
    v_->textNumX = 32000;
    const int16_t positions[2] = {0, 1000};
    vyrVgcTextAdvances(v_, 100, 0, "ab", positions);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0]->offsets, (std::vector<int16_t>{0, 1000}));
    // The start goes by the drawing scale, 100 * 0.5 = 50, while the positions go by the text
    // scale and stay as given.
    EXPECT_EQ(runs()[0]->args[0], 50);
    dev_.clear();
    v_->textScaleX = 0.5;  // the text scale is the drawing scale
    vyrVgcTextAdvances(v_, 100, 0, "ab", positions);
    EXPECT_EQ(runs()[0]->offsets, (std::vector<int16_t>{0, 500}));
}

TEST_F(TextTest, OtherDevicesAreMeasuredWithoutTouchingTheReference) {
    // A size and font the context under test doesn't use, so that attributes borrowed for
    // measuring and not put back would show.
    ref_->text.size = 33;
    ref_->text.font = fontNamed("Courier");
    int16_t a, l, g;
    vyrVgcCharBox(v_, 'W', &a, &l, &g);
    EXPECT_EQ(ref_->text.size, 33);
    EXPECT_EQ(ref_->text.font, fontNamed("Courier"));
    // The same as measuring the reference with the context's attributes.
    ref_->text = v_->text;
    int16_t ra, rl, rg;
    vyrVgcCharBox(ref_, 'W', &ra, &rl, &rg);
    EXPECT_EQ(a, ra);
    EXPECT_EQ(l, rl);
    EXPECT_EQ(g, rg);
    // Nothing to measure on without a reference context.
    forget(ref_);
    // The reference was taken out of contexts_ first, because TearDown would otherwise close it a
    // second time.
    vyrVgcClose(ref_);
    vyrVgcCharBox(v_, 'W', &a, &l, &g);
    EXPECT_EQ(a, 0);
    // Filled with ones, so that the zero checked below must have been written by the call.
    int16_t m[5] = {1, 1, 1, 1, 1};
    vyrVgcFontMetrics(v_, m);
    EXPECT_EQ(m[2], 0);
}

TEST_F(TextTest, EmptyAndOverlongStrings) {
    int16_t width = 5, first = 5, last = 5;
    vyrVgcTextWidth(v_, "", &width, &first, &last);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    vyrVgcTextMarked(v_, 0, 0, "");
    vyrVgcTextMarked(v_, 0, 0, nullptr);
    EXPECT_TRUE(dev_.calls.empty());

    // Beyond the layer's buffers the rest is left out, nothing overruns.
    std::string longText;
    // Every third character is a marker, so both the plain and the superscript pass get long, and
    // the last one, at index 699, is a marker with nothing after it.
    for (int i = 0; i < 700; ++i) longText += (i % 3 == 0) ? '^' : static_cast<char>('a' + i % 26);
    v_->text.style = kVyrTextUnderline;
    vyrVgcTextMarked(v_, 0, 0, longText.c_str());
    size_t drawn = 0;
    for (const RecordedCall *c : runs()) drawn += c->text.size();
    EXPECT_GT(drawn, 100u);
    EXPECT_LE(drawn, static_cast<size_t>(kVyrTextMax));
    std::vector<int16_t> positions(700, 0);
    vyrVgcTextAdvances(v_, 0, 0, longText.c_str(), positions.data());
    // vyrVgcTextAdvances does not interpret markers, so here the cut falls at exactly kVyrTextMax
    // characters.
    EXPECT_EQ(runs().back()->text.size(), static_cast<size_t>(kVyrTextMax));
    vyrVgcTextWidth(v_, longText.c_str(), &width, nullptr, nullptr);
    EXPECT_GT(width, 0);
}

}  // namespace
