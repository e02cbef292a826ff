/*
 * Draws marker symbols on a VyrVgc whose driver records each call, then checks the recorded calls
 * in place of pixels. One set of tests reduces the recording to call names and point counts and
 * compares it, type by type, with tables. Another compares exact log lines to pin the coordinates.
 * Recordings add up until dev.clear(), so a test that looks at one symbol clears first. Many of
 * the tests end by checking that the caller's fill came back unchanged, since drawing a symbol
 * needs temporary fill settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/recording_driver.h"

namespace {

using Calls = std::vector<std::string>;

class MarkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        vyrVgcInit(&vgc);
        dev.attach(&vgc);
        // Three different components, so that a fill left white or with its channels swapped shows
        // up in expectFillUntouched.
        vgc.fill.rgb = {1, 2, 3, 0};
        vgc.fill.perimeter = 1;
        vgc.fill.interior = 1;
    }
    // "polygon 5", "polyline 2", "pie" or "arc" per call.
    Calls summary() const {
        Calls out;
        for (const auto &c : dev.calls) {
            // The first argument of arcPie tells a filled pie (non-zero) from a bare arc (0). An
            // arc call is named without a point count.
            if (c.slot == "arcPie") out.push_back(c.args[0] ? "pie" : "arc");
            else out.push_back(c.slot + " " + std::to_string(c.points.size()));
        }
        return out;
    }
    void expectFillUntouched() const {
        EXPECT_EQ(vgc.fill.rgb.red, 1);
        EXPECT_EQ(vgc.fill.rgb.green, 2);
        EXPECT_EQ(vgc.fill.rgb.blue, 3);
        EXPECT_EQ(vgc.fill.perimeter, 1);
        EXPECT_EQ(vgc.fill.interior, 1);
    }
    RecordingDevice dev;
    VyrVgc vgc{};
};

// Indexed by marker type. Entry 0 is a placeholder, because the loops start at type 1.
const Calls kOutlines[16] = {
    {},
    {"polyline 5"},
    {"polyline 5"},
    {"polyline 5"},
    {"polyline 5"},
    {"arc"},
    {"arc"},
    {"polyline 4"},
    {"polyline 4"},
    {"polyline 4"},
    {"polyline 4"},
    {"polyline 2", "polyline 2", "polyline 2", "polyline 2"},
    {"polyline 4", "polyline 4"},
    {"polyline 5"},
    {"polyline 5"},
    {"polyline 4", "polyline 4"},
};

TEST_F(MarkerTest, AllFifteenInOutlineMode) {
    vgc.outlineOnly = 1;
    for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
        dev.clear();
        vyrDrawMarker(&vgc, 100, 200, type, 14);
        EXPECT_EQ(summary(), kOutlines[type]) << "type " << type;
        expectFillUntouched();
    }
}

TEST_F(MarkerTest, GhostOutlinesMatchOutlineMode) {
    for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
        dev.clear();
        vyrDrawMarkerOutline(&vgc, 100, 200, type, 14);
        EXPECT_EQ(summary(), kOutlines[type]) << "type " << type;
        expectFillUntouched();
    }
}

TEST_F(MarkerTest, FilledAndOpenSymbols) {
    const Calls expected[16] = {
        {},
        {"polyline 5"},
        {"polygon 5", "polyline 5"},
        {"polygon 5"},
        {"polygon 5", "polyline 5"},
        {"pie"},
        {"pie", "arc"},
        {"polygon 4"},
        {"polygon 4", "polyline 4"},
        {"polygon 4"},
        {"polygon 4", "polyline 4"},
        {"polyline 2", "polyline 2", "polyline 2", "polyline 2"},
        {"polygon 3", "polygon 3"},
        {"polygon 5"},
        {"polygon 5"},
        {"polygon 3", "polygon 3"},
    };
    // Types 1 and 11 draw polylines alone, so their entries here are not consulted by the loop
    // below.
    const bool open[16] = {false, true, true, false, true, false, true, false,
                           true,  false, true, true, false, false, false, false};
    for (int16_t type = 1; type <= kVyrMarkerCount; ++type) {
        dev.clear();
        vyrDrawMarker(&vgc, 100, 200, type, 14);
        EXPECT_EQ(summary(), expected[type]) << "type " << type;
        for (const auto &c : dev.calls) {
            // Polylines and bare arcs are strokes, so the fill in force when they are recorded is
            // not checked.
            if (c.slot == "polyline" || (c.slot == "arcPie" && c.args[0] == 0)) continue;
            // Open symbols are filled white; filled ones in the fill colour, without perimeter.
            EXPECT_EQ(c.fill.rgb.red, open[type] ? 255 : 1) << "type " << type;
            EXPECT_EQ(c.fill.perimeter, open[type] ? 1 : 0) << "type " << type;
        }
        expectFillUntouched();
    }
}

TEST_F(MarkerTest, SquareOutlineGeometry) {
    vgc.outlineOnly = 1;
    // Size 10 reaches 5 units to each side of (100,200), giving 95 to 105 and 195 to 205. The
    // fifth point repeats the first to close the square.
    vyrDrawMarker(&vgc, 100, 200, 4, 10);
    EXPECT_EQ(dev.lines(), (Calls{"polyline 5 (95,195) (105,195) (105,205) (95,205) (95,195)"}));
}

TEST_F(MarkerTest, SymbolGeometry) {
    struct Case {
        int16_t type, size;
        std::string first;
    };
    // Type 1 is a cross in one stroke, which passes through the centre again to reach its second
    // bar. Types 7 and 9 mirror each other about y = 200.
    const Case cases[] = {
        {1, 10, "polyline 5 (95,200) (105,200) (100,200) (100,205) (100,195)"},
        {2, 12, "polygon 5 0 (100,206) (104,200) (100,194) (96,200) (100,206)"},
        {5, 10, "arcPie 1 100 200 5 5 0 3600"},
        {7, 14, "polygon 4 0 (100,194) (107,206) (93,206) (100,194)"},
        {9, 14, "polygon 4 0 (100,206) (107,194) (93,194) (100,206)"},
        {12, 10, "polygon 3 0 (95,195) (105,195) (100,200)"},
        {14, 10, "polygon 5 0 (95,200) (100,195) (105,200) (100,205) (95,200)"},
        {15, 14, "polygon 3 0 (100,193) (106,204) (94,204)"},
    };
    for (const auto &c : cases) {
        dev.clear();
        vyrDrawMarker(&vgc, 100, 200, c.type, c.size);
        ASSERT_FALSE(dev.calls.empty()) << c.type;
        EXPECT_EQ(dev.calls[0].logLine, c.first) << "type " << c.type;
    }
}

TEST_F(MarkerTest, NothingForSizeZeroOrUnknownTypes) {
    // 0 and 16 lie just outside the valid range 1 to 15. The recording is not cleared in between,
    // so the one check at the end covers all the calls.
    for (int16_t type : {0, -1, 16, 300}) {
        vyrDrawMarker(&vgc, 0, 0, type, 10);
        vyrDrawMarkerOutline(&vgc, 0, 0, type, 10);
    }
    vyrDrawMarker(&vgc, 0, 0, 4, 0);
    vyrDrawMarkerOutline(&vgc, 0, 0, 4, 0);
    EXPECT_TRUE(dev.calls.empty());
    expectFillUntouched();
}

TEST_F(MarkerTest, MarkerOperationWithoutMarkerSlot) {
    // With no marker slot in the driver, vyrVgcMarker has to draw the symbol itself from
    // markerType and markerSize.
    dev.driver.marker = nullptr;
    vgc.markerType = 3;
    vgc.markerSize = 20;
    vyrVgcMarker(&vgc, 50, 50);
    EXPECT_EQ(summary(), (Calls{"polygon 5"}));
    expectFillUntouched();
}

TEST_F(MarkerTest, ASlotHandingTheSymbolBackGetsItDrawnOnceAsWithoutTheSlot) {
    vgc.markerType = 8;
    vgc.markerSize = 20;
    dev.driver.marker = nullptr;
    vyrVgcMarker(&vgc, 50, 60);
    const std::vector<std::string> without = dev.lines();
    ASSERT_FALSE(without.empty());

    dev.clear();
    // The slot hands the symbol back twice. The recording must still equal the single drawing made
    // without a slot, so the second call adds nothing.
    dev.driver.marker = [](VyrVgc *v, int16_t, int16_t) {
        vyrMarkerEmulate(v);
        vyrMarkerEmulate(v);
    };
    vyrVgcMarker(&vgc, 50, 60);
    EXPECT_EQ(dev.lines(), without);
    expectFillUntouched();

    // Outside a slot there is nothing to hand back.
    dev.clear();
    vyrMarkerEmulate(&vgc);
    EXPECT_TRUE(dev.calls.empty());
}

}  // namespace
