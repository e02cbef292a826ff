// Contexts, the driver table, world-to-device mapping and capability tests.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/recording_driver.h"

namespace {

// A context record made by hand: the defaults of vyrVgcInit, no device.
VyrVgc freshContext() {
    VyrVgc v;
    // The zeroing has to come first. vyrVgcInit then lays its defaults on top, and a field it does
    // not set, such as the driver, stays zero; the other order would wipe the defaults.
    std::memset(&v, 0, sizeof v);
    vyrVgcInit(&v);
    return v;
}

// Empties the driver table for the test and puts it back afterwards.
class DriverTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is shared by the whole process, so the entry is read before it is cleared.
        // Clearing first would save a null pointer and lose the driver for the tests that follow.
        for (int16_t i = 0; i < kVyrDeviceCount; ++i) {
            saved_[i] = vyrDevDriver(i);
            vyrDevInstall(i, nullptr);
        }
    }
    void TearDown() override {
        // The test body has ended by now and its RecordingDevice is gone, so the table may still
        // hold the address of a dead driver. Putting the saved pointers back removes it before
        // another test looks.
        for (int16_t i = 0; i < kVyrDeviceCount; ++i) vyrDevInstall(i, saved_[i]);
    }
    VyrDriver *saved_[kVyrDeviceCount] = {};
};

}  // namespace

TEST(VgcInit, SetsTheDefaultsOfANewContext) {
    VyrVgc v = freshContext();
    // A scale is kept as a 16-bit numerator over a 16-bit denominator, so 32000 over 32000 is
    // scale 1. A large denominator leaves room for fine steps below 1: 1680 over 32000 is 0.0525.
    EXPECT_EQ(v.numX, 32000);
    EXPECT_EQ(v.denY, 32000);
    EXPECT_EQ(v.textNumX, 32000);
    EXPECT_EQ(v.unitsPerCm, 600.0);
    EXPECT_EQ(v.zoom, 1.0);
    EXPECT_EQ(v.mix, kVyrMixReplace);
    EXPECT_EQ(v.line.type, 1);
    EXPECT_EQ(v.line.pattern, 0xFFFF);
    // -1 stands for a thin line rather than a length; vyrVgcLineSetup turns it into a device width
    // of 1.
    EXPECT_EQ(v.line.width, -1);
    EXPECT_EQ(v.fill.interior, 1);
    EXPECT_EQ(v.fill.rgb.red, 0xDE);
    EXPECT_EQ(v.text.font, 1);
    EXPECT_EQ(v.text.size, 10);
    EXPECT_EQ(v.clip.w, 0);  // the device sets its own clip
}

// One mapping case: the context's mapping fields, a mode and a point.
struct MapCase {
    const char *name;
    // World to device multiplies by num / den, separately for x and y; device to world multiplies
    // by den / num.
    int16_t numX, denX, numY, denY;
    // The world offset is added before the scaling, the device offset after it. At 16000 over
    // 32000, x = 10 with device offset 7 gives 5 + 7 = 12. Backwards the steps are undone in
    // reverse: with world offset 10, device 17 gives (17 - 7) * 2 - 10 = 10.
    int16_t worldOffX, worldOffY, devOffX, devOffY;
    // Landscape takes (x, y) to (deviceWidth - y, x), so (10, 20) on a width of 1000 becomes (980,
    // 10). The flip follows and takes y to deviceHeight - 1 - y, so that 10 becomes 89 on a height
    // of 100.
    int16_t landscape, flipY, deviceWidth, deviceHeight;
    // Mode 0 maps world to device and mode 1 device to world. Mode 2 is mode 0 without the quarter
    // turn and the flip. Mode 1 does not undo the quarter turn, so a landscape point does not come
    // back by it.
    int16_t mode, x, y;
    int16_t wantX, wantY;
};

// GoogleTest finds this function by argument-dependent lookup and prints the name in a failure
// message instead of the raw bytes of the record. It therefore has to stay in the namespace of
// MapCase.
void PrintTo(const MapCase &c, std::ostream *os) { *os << c.name; }

class VgcMapTable : public ::testing::TestWithParam<MapCase> {};

TEST_P(VgcMapTable, MapsThePoint) {
    const MapCase &c = GetParam();
    VyrVgc v = freshContext();
    v.numX = c.numX;
    v.denX = c.denX;
    v.numY = c.numY;
    v.denY = c.denY;
    v.worldOffsetX = c.worldOffX;
    v.worldOffsetY = c.worldOffY;
    v.deviceOffsetX = c.devOffX;
    v.deviceOffsetY = c.devOffY;
    v.landscape = c.landscape;
    v.flipY = c.flipY;
    v.deviceWidth = c.deviceWidth;
    v.deviceHeight = c.deviceHeight;
    int16_t x = 0, y = 0;
    vyrVgcMap(&v, c.mode, c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.wantX) << c.name;
    EXPECT_EQ(y, c.wantY) << c.name;
}

constexpr int16_t k = 32000;
// Results are rounded to the nearest unit: 1 * 720 / 1524 = 0.47 gives 0. A result beyond 16 bits
// wraps instead of stopping at the limit: 20000 doubled is 40000, and 40000 - 65536 = -25536. The
// zoom rows are exact both ways, since 600 * 3360 / 32000 = 63.
INSTANTIATE_TEST_SUITE_P(
    Cases, VgcMapTable,
    ::testing::Values(
        MapCase{"one to one", k, k, k, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 123, -45, 123, -45},
        MapCase{"one to one back", k, k, k, k, 0, 0, 0, 0, 0, 0, 0, 0, 1, 123, -45, 123, -45},
        MapCase{"inch to tenths of a point", 720, 1524, 720, 1524, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1524, 1524, 720, 720},
        MapCase{"one world unit rounds down", 720, 1524, 720, 1524, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0},
        MapCase{"negative inch, halves away from zero", 720, 1524, 720, 1524, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1524, -1, -720, 0},
        MapCase{"tenths of a point back", 720, 1524, 720, 1524, 0, 0, 0, 0, 0, 0, 0, 0, 1, 720, 720, 1524, 1524},
        MapCase{"landscape", k, k, k, k, 0, 0, 0, 0, 1, 0, 1000, 0, 0, 10, 20, 980, 10},
        MapCase{"landscape ignored by mode 2", k, k, k, k, 0, 0, 0, 0, 1, 0, 1000, 0, 2, 10, 20, 10, 20},
        MapCase{"landscape not undone by mode 1", k, k, k, k, 0, 0, 0, 0, 1, 0, 1000, 0, 1, 980, 10, 980, 10},
        MapCase{"flip", k, k, k, k, 0, 0, 0, 0, 0, 1, 0, 100, 0, 5, 0, 5, 99},
        MapCase{"flip bottom row", k, k, k, k, 0, 0, 0, 0, 0, 1, 0, 100, 0, 5, 99, 5, 0},
        MapCase{"flip ignored by mode 2", k, k, k, k, 0, 0, 0, 0, 0, 1, 0, 100, 2, 5, 0, 5, 0},
        MapCase{"landscape and flip", k, k, k, k, 0, 0, 0, 0, 1, 1, 1000, 100, 0, 10, 20, 980, 89},
        MapCase{"world offset before scaling", 2 * 8000, k, 2 * 8000, k, 10, 20, 0, 0, 0, 0, 0, 0, 0, 10, 20, 10,
                20},
        MapCase{"device offset after scaling", 16000, k, 16000, k, 0, 0, 7, -3, 0, 0, 0, 0, 0, 10, 20, 12, 7},
        MapCase{"offsets back", 16000, k, 16000, k, 10, 20, 7, -3, 0, 0, 0, 0, 1, 17, 7, 10, 0},
        MapCase{"zoom 2 at 80 dots per inch", 3360, k, 3360, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 600, 6000, 63, 630},
        MapCase{"zoom 2 at 80 dots per inch back", 3360, k, 3360, k, 0, 0, 0, 0, 0, 0, 0, 0, 1, 63, 630, 600, 6000},
        MapCase{"largest coordinate", k, k, k, k, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32767, -32768, 32767, -32768},
        MapCase{"offset past the largest wraps", k, k, k, k, 1, -1, 0, 0, 0, 0, 0, 0, 0, 32767, -32768, -32768,
                32767},
        MapCase{"doubled past the largest wraps", k, 16000, k, 16000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20000, -20000,
                -25536, 25536},
        MapCase{"largest ratio", 32767, 1, 32767, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 32767, -32767}),
    [](const ::testing::TestParamInfo<MapCase> &info) {
        std::string s = info.param.name;
        // GoogleTest takes only letters, digits and underscores in a parameter name, and the names
        // must still differ after the replacement. The cast matters because isalnum is undefined
        // for a negative char.
        for (char &ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST(VgcMap, DeviceToWorldUndoesWorldToDeviceWithinOneDeviceUnit) {
    VyrVgc v = freshContext();
    v.numX = v.numY = 720;
    v.denX = v.denY = 1524;
    v.worldOffsetX = 100;
    v.deviceOffsetY = -50;
    // The trip starts on the device because its units are the coarser ones. One device unit is
    // 1524 / 720 = 2.1 world units, so rounding to a whole world unit costs about a quarter of a
    // device unit. The range keeps the world values near 12700 at most, well inside 16 bits.
    for (int16_t dx = -6000; dx <= 6000; dx += 37) {
        int16_t wx, wy, back, backY;
        vyrVgcMap(&v, 1, dx, dx, &wx, &wy);
        vyrVgcMap(&v, 0, wx, wy, &back, &backY);
        EXPECT_LE(std::abs(back - dx), 1) << dx;
        EXPECT_LE(std::abs(backY - dx), 1) << dx;
    }
}

TEST(VgcMap, LengthsUseTheRatioOfTheirDeviceAxis) {
    VyrVgc v = freshContext();
    v.numX = 16000;  // x halves
    // The quotient is 32000, which fits the 16-bit field where 64000 would not; over 8000 it makes
    // a factor of 4.
    v.numY = 64000 / 2;
    v.denY = 8000;  // y quadruples
    EXPECT_EQ(vyrVgcMapX(&v, 0, 100), 50);
    EXPECT_EQ(vyrVgcMapY(&v, 0, 100), 400);
    EXPECT_EQ(vyrVgcMapX(&v, 1, 50), 100);
    EXPECT_EQ(vyrVgcMapY(&v, 1, 400), 100);
    // A quarter turn: a horizontal world length is vertical on the device.
    v.landscape = 1;
    EXPECT_EQ(vyrVgcMapX(&v, 0, 100), 400);
    EXPECT_EQ(vyrVgcMapY(&v, 0, 100), 50);
    // Mode 2 ignores the quarter turn, so each length is back on the ratio of its own axis.
    EXPECT_EQ(vyrVgcMapX(&v, 2, 100), 50);
    EXPECT_EQ(vyrVgcMapY(&v, 2, 100), 400);
}

TEST(VgcMap, RectangleOfOnePelKeepsItsSizeAtAnyScale) {
    // Scaled directly, a width of 1 would vanish at the first three ratios: 720 / 1524 = 0.47, and
    // 1680 or 3360 over 32000 are 0.05 and 0.1. All of these round to 0.
    for (int16_t num : {int16_t{720}, int16_t{1680}, int16_t{3360}, int16_t{32000}}) {
        VyrVgc v = freshContext();
        v.numX = v.numY = num;
        v.denX = v.denY = num == 720 ? 1524 : 32000;
        VyrRect in{0, 0, 1, 1}, out{};
        vyrVgcMapRect(&v, 0, &in, &out);
        EXPECT_EQ(out.w, 1) << num;
        EXPECT_EQ(out.h, 1) << num;
    }
    VyrVgc v = freshContext();
    v.numX = v.numY = 720;
    v.denX = v.denY = 1524;
    VyrRect in{1524, 3048, 1525, 3049}, out{};
    // A size counts pels, so what is scaled is the distance from the first pel to the last, and
    // one is added again: (1525 - 1) * 720 / 1524 + 1 = 721. The way back below gives (721 - 1) *
    // 1524 / 720 + 1 = 1525.
    vyrVgcMapRect(&v, 0, &in, &out);
    EXPECT_EQ(out.x, 720);
    EXPECT_EQ(out.y, 1440);
    EXPECT_EQ(out.w, 721);
    EXPECT_EQ(out.h, 1441);
    // In place: the input is read before the output is written.
    vyrVgcMapRect(&v, 1, &out, &out);
    EXPECT_EQ(out.x, 1524);
    EXPECT_EQ(out.w, 1525);
}

TEST(VgcLineSetup, DerivesPatternAndDeviceWidth) {
    struct Case {
        int16_t type;
        uint16_t stored, want;
    } cases[] = {{1, 0, 0xFFFF}, {2, 0, 0xFCFC}, {3, 0, 0xAAAA}, {4, 0, 0xFAFA},
                 {5, 0, 0xF0F0}, {6, 0, 0xEAEA}, {7, 0x1234, 0x1234}, {0, 0x4321, 0x4321}, {99, 0x0F0F, 0x0F0F}};
    // Types 1 to 6 write their fixed pattern over whatever was stored. The values 7, 0 and 99
    // leave the stored pattern alone, which is how a caller brings its own dashes.
    for (const Case &c : cases) {
        VyrVgc v = freshContext();
        v.line.type = c.type;
        v.line.pattern = c.stored;
        vyrVgcLineSetup(&v);
        EXPECT_EQ(v.line.pattern, c.want) << c.type;
    }
    VyrVgc v = freshContext();
    v.line.width = -1;
    vyrVgcLineSetup(&v);
    EXPECT_EQ(v.deviceLineWidth, 1);
    v.line.width = 0;
    vyrVgcLineSetup(&v);
    EXPECT_EQ(v.deviceLineWidth, 1);
    v.numX = 720;
    v.denX = 1524;
    // A positive width is a world length and takes the x ratio: 600 * 720 / 1524 = 283.46, rounded
    // to 283. The values -1 and 0 above gave 1 instead of a scaled length.
    v.line.width = 600;
    vyrVgcLineSetup(&v);
    EXPECT_EQ(v.deviceLineWidth, 283);
    // A hairline on a coarse device may have no width at all.
    v.line.width = 1;
    vyrVgcLineSetup(&v);
    EXPECT_EQ(v.deviceLineWidth, 0);
}

TEST(VgcRotation, TurnsIntegerPointsAboutTheCentre) {
    struct Case {
        int16_t cx, cy, angle, x, y, wantX, wantY;
    } cases[] = {
        {0, 0, 900, 10, 0, 0, -10},      {0, 0, 1800, 10, 5, -10, -5},  {0, 0, 2700, 10, 0, 0, 10},
        {0, 0, 0, 17, -3, 17, -3},       {100, 50, 900, 110, 50, 100, 40},
        {0, 0, 450, 100, 0, 70, -70},  // truncated toward zero
        {0, 0, 300, 150, 0, 129, -75},  // a whole unit stays whole though sin 30 is a hair under 0.5
        {0, 0, -900, 10, 0, 0, 10},
    };
    // Angles are tenths of a degree. A positive angle turns counter-clockwise on a device whose y
    // grows downward: (10, 0) by 900 becomes (0, -10). About the centre (100, 50), the point (110,
    // 50) goes to (100, 40).
    for (const Case &c : cases) {
        VyrRotation r;
        vyrRotInit(c.cx, c.cy, c.angle, &r);
        EXPECT_EQ(r.angle, c.angle);
        // vyrRotPoint changes the point in place, so it gets copies and the failure message can
        // still show the point as it was before the turn.
        int16_t x = c.x, y = c.y;
        vyrRotPoint(&x, &y, &r);
        EXPECT_EQ(x, c.wantX) << c.angle << " " << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << c.angle << " " << c.x << "," << c.y;
    }
}

// Capability words of the system's devices as their drivers declare them:
// maxLineWidth, wideLines, wideDashedLines, lineEnds, gradientFill, hatchFill.
struct Capabilities {
    const char *device;
    // maxLineWidth bounds dashed lines that are drawn without wideDashed: with 12, a dashed line
    // of width 12 goes to the device and one of width 13 is emulated. Solid wide lines go by
    // wideLines, which is why width 5 needs no help on a device with maxLineWidth 1.
    int16_t maxLineWidth, wideLines, wideDashed, lineEnds, gradient, hatch;
};
// The order of these entries is the column order of Situation::want, so the two tables have to be
// changed together.
constexpr Capabilities kDevices[] = {
    {"screen", 1, 1, 0, 0, 0, 0},      {"printer", 1, 1, 0, 0, 0, 0},       {"memory bitmap", 1, 1, 0, 0, 0, 0},
    {"OS/2 metafile", 12, 1, 0, 0, 0, 0}, {"PostScript", 1, 1, 1, 0, 0, 0}, {"GEM metafile", 1, 1, 1, 1, 1, 1},
    {"Illustrator", 1, 1, 1, 0, 0, 0},  {"Windows metafile", 12, 1, 0, 1, 0, 1}, {"HP-GL", 1, 1, 1, 1, 0, 0},
};

// A line or fill situation and, per device above, whether it needs emulation.
struct Situation {
    const char *what;
    // An end value of 1 is an arrow head and 2 a round end; only the arrow depends on lineEnds
    // here. Interior 1 is solid, 2 a device pattern, 3 a hatch and 4 a gradient.
    int16_t width, type, startEnd, endEnd, interior;
    bool line;  // a line test, else a fill test
    // Indexed by position in kDevices. A tenth device needs a tenth column, or the loop in the
    // test would read past the end of the array.
    bool want[9];
};
constexpr Situation kSituations[] = {
    {"thin solid line", -1, 1, 0, 0, 1, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"thin dashed line", -1, 2, 0, 0, 1, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"wide solid line", 5, 1, 0, 0, 1, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"wide dashed line", 5, 2, 0, 0, 1, true, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
    {"dashed line of width 12", 12, 2, 0, 0, 1, true, {1, 1, 1, 0, 0, 0, 0, 0, 0}},
    {"dashed line of width 13", 13, 2, 0, 0, 1, true, {1, 1, 1, 1, 0, 0, 0, 1, 0}},
    {"arrow at the start", -1, 1, 1, 0, 1, true, {1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"arrow at the end", -1, 1, 0, 1, 1, true, {1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"round ends", 5, 1, 2, 2, 1, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"solid fill", -1, 1, 0, 0, 1, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"device pattern fill", -1, 1, 0, 0, 2, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"hatch fill", -1, 1, 0, 0, 3, false, {1, 1, 1, 1, 1, 0, 1, 0, 1}},
    {"gradient fill", -1, 1, 0, 0, 4, false, {1, 1, 1, 1, 1, 0, 1, 1, 1}},
};

TEST(VgcCapabilities, EveryDeviceEmulatesWhatItsRecordDeclaresMissing) {
    for (size_t d = 0; d < std::size(kDevices); ++d) {
        const Capabilities &c = kDevices[d];
        VyrDriver driver{};
        driver.version = 1;
        driver.maxLineWidth = c.maxLineWidth;
        driver.wideLines = c.wideLines;
        driver.wideDashedLines = c.wideDashed;
        driver.lineEnds = c.lineEnds;
        driver.gradientFill = c.gradient;
        driver.hatchFill = c.hatch;
        for (const Situation &s : kSituations) {
            VyrVgc v = freshContext();
            v.driver = &driver;
            v.line.width = s.width;
            v.line.type = s.type;
            v.line.startEnd = s.startEnd;
            v.line.endEnd = s.endEnd;
            v.fill.interior = s.interior;
            // Line setup derives deviceLineWidth from the width. At the 1 to 1 ratio of a fresh
            // context the number is unchanged, so 12 and 13 fall on the two sides of the limit of
            // 12.
            vyrVgcLineSetup(&v);
            const int got = s.line ? vyrVgcLineNeedsEmulation(&v) : vyrVgcFillNeedsEmulation(&v);
            EXPECT_EQ(got, s.want[d] ? 1 : 0) << c.device << ": " << s.what;
        }
    }
}

TEST(VgcCapabilities, AContextWithoutDriverNeedsNoEmulation) {
    VyrVgc v = freshContext();
    // An arrow and, below, a gradient are emulated on most of the devices in the table above. Here
    // the driver is null, so a 0 shows that the missing record is checked before its fields are
    // read.
    v.line.startEnd = 1;
    v.fill.interior = 4;
    EXPECT_EQ(vyrVgcLineNeedsEmulation(&v), 0);
    EXPECT_EQ(vyrVgcFillNeedsEmulation(&v), 0);
}

using VgcDriverTable = DriverTable;

TEST_F(VgcDriverTable, InstallQueryAndSetParamGoThroughTheIndex) {
    RecordingDevice dev;
    dev.devQueryResult = 23;
    EXPECT_EQ(vyrDevInstall(0, &dev.driver), 0);
    EXPECT_EQ(vyrDevQuery(0, 0), 23);
    EXPECT_EQ(vyrDevSetParam(0, 1, 80), 80);
    // The device number picks the table entry and is not among the logged arguments; what is
    // logged is the parameter number and the value.
    EXPECT_EQ(dev.log(), "devQuery 0\ndevSetParam 1 80\n");
    // No driver at 5; a driver without the slots answers 0 too.
    EXPECT_EQ(vyrDevQuery(5, 0), 0);
    EXPECT_EQ(vyrDevSetParam(5, 1, 80), 0);
    // A driver record with null slots is a different case from an empty table entry: the entry is
    // found, but there is nothing to call.
    VyrDriver bare{};
    vyrDevInstall(4, &bare);
    EXPECT_EQ(vyrDevQuery(4, 0), 0);
    EXPECT_EQ(vyrDevSetParam(4, 1, 80), 0);
}

TEST_F(VgcDriverTable, IndicesOutsideTheTableAreRefused) {
    RecordingDevice dev;
    // Index 9 is the last valid one, so -1 and 10 sit just outside the table. The two 16-bit
    // extremes would catch a range check that looks at one side only.
    for (int16_t bad : {int16_t{-1}, int16_t{10}, int16_t{32767}, int16_t{-32768}}) {
        EXPECT_EQ(vyrDevInstall(bad, &dev.driver), -1) << bad;
        EXPECT_EQ(vyrDevDriver(bad), nullptr) << bad;
        EXPECT_EQ(vyrDevQuery(bad, 0), 0) << bad;
        EXPECT_EQ(vyrDevSetParam(bad, 1, 80), 0) << bad;
        EXPECT_EQ(vyrVgcOpen(bad, 0, nullptr, 0), nullptr) << bad;
    }
    EXPECT_TRUE(dev.calls.empty());
}

TEST_F(VgcDriverTable, ExitCallsEveryInstalledCleanup) {
    RecordingDevice dev;
    VyrDriver noCleanup{};
    vyrDevInstall(0, &dev.driver);
    vyrDevInstall(2, &noCleanup);
    vyrDevInstall(9, &dev.driver);
    vyrDevExit();
    // Cleanups are counted per table entry, not per driver: the same record stands at 0 and 9 and
    // is called twice. The record without a cleanup slot and the empty entries are passed over.
    EXPECT_EQ(dev.cleanups, 2);
}

TEST_F(VgcDriverTable, ScreenOpenTakesTheTextScaleFromTheResolution) {
    RecordingDevice dev;
    dev.resolution = 80;
    vyrDevInstall(0, &dev.driver);

    VyrVgc *pels = vyrVgcOpen(0, 0, nullptr, 0);
    ASSERT_NE(pels, nullptr);
    EXPECT_EQ(pels->driver, &dev.driver);
    EXPECT_EQ(pels->numX, 32000);
    EXPECT_EQ(pels->denX, 32000);
    // At 80 dots per inch one world unit, 600 to the centimetre, is 80 / 2.54 / 600 = 0.052493
    // pels, and times 32000 that is 1679.8, rounded to 1680. Without the flag only the text takes
    // this scale; drawing stays at 1 to 1.
    EXPECT_EQ(pels->textNumX, 1680);
    EXPECT_EQ(pels->textNumY, 1680);
    EXPECT_DOUBLE_EQ(pels->textScaleX, 80 / 2.54 / 600);
    EXPECT_EQ(pels->scaleX, 1.0);
    EXPECT_GE(vyrTextLabel.font, 0);

    VyrVgc *scaled = vyrVgcOpen(0, kVyrOpenScaleFromResolution, nullptr, 0);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->numX, 1680);
    EXPECT_EQ(scaled->numY, 1680);
    EXPECT_EQ(scaled->denX, 32000);
    EXPECT_EQ(scaled->scaleX, scaled->textScaleX);
    EXPECT_EQ(dev.count("open"), 2);
    EXPECT_EQ(dev.callsOf("open")[1]->args[0], kVyrOpenScaleFromResolution);
    // Both contexts point at dev.driver, so they are closed while dev is still alive.
    vyrVgcClose(pels);
    vyrVgcClose(scaled);
}

TEST_F(VgcDriverTable, ScreenWithoutResolutionCountsAs72DotsPerInch) {
    RecordingDevice dev;
    dev.driver.queryParam = nullptr;
    vyrDevInstall(0, &dev.driver);
    VyrVgc *v = vyrVgcOpen(0, 1, nullptr, 0);
    ASSERT_NE(v, nullptr);
    // 72 dots per inch come to about 1511.8 over 32000. The fallback covers both a missing
    // queryParam slot and, below, an answer of 0.
    EXPECT_EQ(v->numX, vyrRound(72 / 2.54 / 600 * 32000));
    vyrVgcClose(v);
    // An answer of 0 dots per inch would make every ratio 0.
    dev.driver.queryParam = [](VyrVgc *, int16_t) -> int16_t { return 0; };
    v = vyrVgcOpen(0, 1, nullptr, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->numX, vyrRound(72 / 2.54 / 600 * 32000));
    vyrVgcClose(v);
}

TEST_F(VgcDriverTable, ReferenceContextIsTheOneOpenedWithFlag4UntilItCloses) {
    RecordingDevice dev;
    vyrDevInstall(0, &dev.driver);
    // 5 is flag 4 together with flag 1. The second context is opened without flag 4 and so does
    // not take the place of the first.
    VyrVgc *ref = vyrVgcOpen(0, 5, nullptr, 0);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(vyrVgcReference(), ref);
    VyrVgc *other = vyrVgcOpen(0, 1, nullptr, 0);
    EXPECT_EQ(vyrVgcReference(), ref);
    vyrVgcClose(other);
    vyrVgcClose(ref);
    EXPECT_EQ(vyrVgcReference(), nullptr);
}

TEST_F(VgcDriverTable, FailingScreenOpenGivesNoContext) {
    RecordingDevice dev;
    dev.openResult = 0;
    vyrDevInstall(0, &dev.driver);
    // Flag 4 is asked for, so a failed open could leave a dead context as the reference. Comparing
    // with the earlier value works whether or not another context already holds that place.
    VyrVgc *before = vyrVgcReference();
    EXPECT_EQ(vyrVgcOpen(0, 4, nullptr, 0), nullptr);
    EXPECT_EQ(vyrVgcReference(), before);
    EXPECT_EQ(dev.count("close"), 0);
}

TEST_F(VgcDriverTable, DevicesThatMustBeOpenedThroughTheTableFailWithoutADriver) {
    EXPECT_EQ(vyrVgcOpen(0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(vyrVgcOpen(9, 0, nullptr, 0), nullptr);
    // The other devices install their record in their own open.
    VyrVgc *v = vyrVgcOpen(1, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(vyrVgcClose(v), 1);
}

TEST_F(VgcDriverTable, Device9OpensThroughItsTableEntryWhateverItsOpenSays) {
    RecordingDevice dev;
    dev.openResult = 0;
    vyrDevInstall(9, &dev.driver);
    int marker = 0;
    VyrVgc *v = vyrVgcOpen(9, 3, &marker, 77);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->device, 9);
    EXPECT_EQ(v->driver, &dev.driver);
    // Device 9 ignores the 0 that its open returns, where device 0 gives no context. The flags and
    // the last argument reach the driver unchanged.
    EXPECT_EQ(dev.log(), "open 3 77\n");
    vyrVgcClose(v);
}

TEST(VgcOpen, EachDeviceGetsItsMapping) {
    struct Case {
        int16_t device;
        // 720 over 1524 turns world units into tenths of a point: an inch is 600 * 2.54 = 1524 of
        // the first and 720 of the second. Device 4 is the odd one, with a drawing numerator of 1
        // and a text ratio of 1 to 1.
        int16_t num, den, textNum, textDen, flipY, metaMode;
    } cases[] = {
        {1, 32000, 32000, 32000, 32000, 0, 0}, {2, 32000, 32000, 32000, 32000, 0, 0},
        {3, 720, 1524, 720, 1524, 1, 1},       {4, 1, 32000, 32000, 32000, 1, 0},
        {5, 32000, 32000, 32000, 32000, 0, 1}, {6, 720, 1524, 720, 1524, 1, 1},
        {7, 32000, 32000, 32000, 32000, 0, 0}, {8, 32000, 32000, 32000, 32000, 0, 0},
    };
    for (const Case &c : cases) {
        VyrVgc *v = vyrVgcOpen(c.device, 0, nullptr, 0);
        ASSERT_NE(v, nullptr) << c.device;
        EXPECT_EQ(v->device, c.device);
        EXPECT_EQ(v->numX, c.num) << c.device;
        EXPECT_EQ(v->numY, c.num) << c.device;
        EXPECT_EQ(v->denX, c.den) << c.device;
        EXPECT_EQ(v->textNumX, c.textNum) << c.device;
        EXPECT_EQ(v->textDenY, c.textDen) << c.device;
        EXPECT_EQ(v->flipY, c.flipY) << c.device;
        EXPECT_EQ(v->metaMode, c.metaMode) << c.device;
        EXPECT_EQ(v->driver, nullptr) << c.device;
        if (c.device == 3) {
            EXPECT_DOUBLE_EQ(v->scaleX, 720.0 / 1524.0);
        }
        EXPECT_EQ(vyrVgcClose(v), 1);
    }
}

TEST(VgcClose, ReturnsTheResultOfTheDriversClose) {
    RecordingDevice dev;
    dev.closeResult = 0;
    VyrVgc *v = dev.open(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vyrVgcClose(v), 0);
    EXPECT_EQ(dev.log(), "close\n");
    dev.driver.close = nullptr;
    v = dev.open(2);
    // With no close slot there is nothing that can fail, so the answer is 1. A null context
    // answers 0.
    EXPECT_EQ(vyrVgcClose(v), 1);
    EXPECT_EQ(vyrVgcClose(nullptr), 0);
}

TEST(VgcZoom, RederivesDrawingAndTextScales) {
    RecordingDevice dev;
    dev.resolution = 80;
    VyrVgc *v = dev.open(1);
    ASSERT_NE(v, nullptr);
    vyrVgcSetZoom(v, 2.0);
    EXPECT_EQ(v->zoom, 2.0);
    // The ratio is derived anew from resolution and zoom: 80 / 2.54 / 600 * 2 * 32000 = 3359.6,
    // rounded to 3360.
    EXPECT_EQ(v->numX, 3360);
    EXPECT_EQ(v->numY, 3360);
    EXPECT_EQ(v->denX, 32000);
    EXPECT_EQ(v->textNumX, 3360);
    EXPECT_EQ(v->textNumY, 3360);

    // A scale the application set itself is left alone.
    v->scaleX = v->scaleY = 0.25;
    // Scale and ratio are set to agree, 0.25 * 32000 = 8000. Since this scale no longer matches
    // the one derived from the resolution, the zoom below changes only the text ratio.
    v->numX = v->numY = 8000;
    vyrVgcSetZoom(v, 1.0);
    EXPECT_EQ(v->numX, 8000);
    EXPECT_EQ(v->scaleX, 0.25);
    EXPECT_EQ(v->textNumX, 1680);
    vyrVgcClose(v);
}

TEST(VgcZoom, ARatioBeyond16BitsKeepsItsScale) {
    RecordingDevice dev;
    dev.resolution = 120;
    VyrVgc *v = dev.open(1);
    ASSERT_NE(v, nullptr);
    vyrVgcSetZoom(v, 40.0);  // 120 dpi x 40 would be a numerator of 100787 over 32000
    // When the numerator would pass 16 bits it stays at 32000 and the denominator shrinks instead:
    // the scale is 3.1496, and 32000 / 3.1496 = 10160.
    EXPECT_EQ(v->numX, 32000);
    EXPECT_EQ(v->denX, 10160);
    EXPECT_EQ(v->textDenY, 10160);
    EXPECT_NEAR(vyrVgcMapX(v, 0, 1000), 3150, 1) << "neither cut nor wrapped";
    EXPECT_NEAR(vyrVgcMapX(v, 1, 3150), 1000, 1);
    vyrVgcSetZoom(v, 0.0);
    // The numerator does not drop below 1, because the way back to world units divides by it.
    EXPECT_EQ(v->numX, 1);
    EXPECT_EQ(v->textNumX, 1);
    vyrVgcClose(v);
}

TEST(VgcPassThrough, SlotsAnswerOrTheDefaultsStandIn) {
    RecordingDevice dev;
    dev.quality = 50;
    dev.steps = 40;
    dev.resolution = 96;
    VyrVgc *v = dev.open(1);
    vyrVgcSetParam(v, 2, 1);
    EXPECT_EQ(vyrVgcQueryParam(v, 1), 96);
    vyrVgcDefineFont(v, 3, "Helvetica Bold");
    EXPECT_EQ(vyrVgcCurveQuality(v), 50);
    EXPECT_EQ(vyrVgcGradientSteps(v), 40);
    EXPECT_EQ(dev.log(), "setParam 2 1\nqueryParam 1\ndefineFont 3 \"Helvetica Bold\"\n");

    VyrDriver bare{};
    // The same context now meets empty slots: calls that return nothing are dropped, a query
    // answers 0, and quality and steps fall back to 100. The recorder's close is not reached
    // either, as the context no longer points at it.
    v->driver = &bare;
    vyrVgcSetParam(v, 2, 1);
    vyrVgcDefineFont(v, 3, "Courier");
    EXPECT_EQ(vyrVgcQueryParam(v, 1), 0);
    EXPECT_EQ(vyrVgcCurveQuality(v), 100);
    EXPECT_EQ(vyrVgcGradientSteps(v), 100);
    vyrVgcClose(v);
}

TEST(VgcAttributes, StandardRecordsHoldTheirValues) {
    // Type 7 is not one of the types whose pattern vyrVgcLineSetup fixes, so the stored 0x5555,
    // every other bit, is what gets drawn.
    EXPECT_EQ(vyrLineDotted.type, 7);
    EXPECT_EQ(vyrLineDotted.pattern, 0x5555);
    EXPECT_EQ(vyrLineDotted.colourIndex, 1);
    EXPECT_EQ(vyrFillWhite.rgb.red, 0xFF);
    EXPECT_EQ(vyrFillWhite.interior, 1);
    EXPECT_EQ(vyrFillWhite.style, -1);
    EXPECT_EQ(vyrFillBlack.colourIndex, 1);
    EXPECT_EQ(vyrFillBlack.rgb.green, 0);
    EXPECT_EQ(vyrRgbLightGrey.blue, 0xDE);
    EXPECT_EQ(vyrTextLabel.size, 6);
    EXPECT_EQ(vyrTextDefault.reserved1, 0);
}
