// Line- and fill-style files: 32 records each, little-endian, colours stored blue first.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "app/shell/settings.h"
#include "app/shell/stylefile.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {
using testsupport::boxTexts;

// Each test starts from default settings with a scratch folder in dir. The tests change the global
// appSettings directly and then pass it through the style file functions, so SetUp has to reset it
// or one test's styles would leak into the next.
class StyleFileTest : public testsupport::LayerTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns here, before the settings or the folder are
        // touched.
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        setDefaultSettings();
        dir = testpaths::scratchDir();
    }
    void TearDown() override {
        LayerTest::TearDown();
    }
    std::string dir;
};
}  // namespace

TEST_F(StyleFileTest, LineStylesRoundTripIn352Bytes) {
    appSettings.seriesStyles[3].markerSymbol = 12;
    appSettings.seriesStyles[31].lineColour[0] = 0x11;
    appSettings.seriesStyles[31].lineColour[2] = 0x33;
    std::string path = dir + "/STYLES.ZLO";
    ASSERT_EQ(writeLineStyleFile(path.c_str()), 1);
    std::string bytes = testpaths::readFile(path);
    ASSERT_EQ(bytes.size(), 352u);
    // Records are 11 bytes, so the last one starts at 31 * 11 = 341. Its colour fills bytes 349 to
    // 351, with lineColour[2] first and lineColour[0] in the file's final byte.
    EXPECT_EQ(bytes[31 * 11 + 8], '\x33') << "blue first";
    EXPECT_EQ(bytes[31 * 11 + 10], '\x11');
    SeriesStyle before[kSeriesCount];
    std::memcpy(before, appSettings.seriesStyles, sizeof before);
    // Resetting to the defaults makes the comparison depend on the read; without it the edited
    // styles would still be in memory.
    setDefaultSettings();
    ASSERT_EQ(readLineStyleFile(path.c_str()), 1);
    EXPECT_EQ(std::memcmp(before, appSettings.seriesStyles, sizeof before), 0);
}

TEST_F(StyleFileTest, ShortFileKeepsWhatItHeldAndAlerts) {
    std::string bytes;
    // 101 bytes make nine whole records (99 bytes) and the first two bytes of a tenth. Each
    // record's first byte is 7, so the little-endian marker symbol reads as 7.
    for (int i = 0; i < 101; ++i) bytes.push_back(static_cast<char>(i % 11 == 0 ? 7 : 0));
    std::string path = dir + "/short.zlo";
    testpaths::writeFile(path, bytes);
    EXPECT_EQ(readLineStyleFile(path.c_str()), 0);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(appSettings.seriesStyles[8].markerSymbol, 7);
    EXPECT_EQ(appSettings.seriesStyles[9].markerSymbol, 7) << "series 10 gets its marker symbol";
    // The file ends before this field, so the 20 is the default from SetUp.
    EXPECT_EQ(appSettings.seriesStyles[9].markerSize, 20) << "and keeps the rest";
}

TEST_F(StyleFileTest, PlainFillIsStoredAsMinusOne) {
    std::string path = dir + "/fills.zfo";
    ASSERT_EQ(writeFillStyleFile(path.c_str()), 1);
    std::string bytes = testpaths::readFile(path);
    ASSERT_EQ(bytes.size(), 160u);
    // Two 0xff bytes are -1 as a 16-bit number. The fills are still the defaults here, and 160
    // bytes is 32 records of 5.
    EXPECT_EQ(bytes.substr(0, 2), "\xff\xff");
    EXPECT_EQ(readFillStyleFile(path.c_str()), 1);
    EXPECT_EQ(appSettings.seriesFills[0].pattern, -1);
}

TEST_F(StyleFileTest, FailuresAreReportedAndKeepTheOldFile) {
    EXPECT_EQ(readFillStyleFile((dir + "/none.zfo").c_str()), 0);
    std::string path = dir + "/keep.zlo";
    testpaths::writeFile(path, "old");
    vyrFileTempBesideFails(true);
    // EXPECT rather than ASSERT lets a failed check carry on to the next line, which turns the
    // forced failure off again for later writes.
    EXPECT_EQ(writeLineStyleFile(path.c_str()), 0);
    vyrFileTempBesideFails(false);
    EXPECT_EQ(testpaths::readFile(path), "old");
    // One box comes from reading the missing file and one from the failed write.
    EXPECT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(filterLineStyleFile("a.zlo", 0), 1);
    EXPECT_EQ(filterLineStyleFile("a.zfo", 0), 0);
    // The extension matches in capitals too.
    EXPECT_EQ(filterFillStyleFile("A.ZFO", 0), 1);
}

// Saving a style file leaves the user's other files in its folder alone,
// whatever their names.
TEST_F(StyleFileTest, SavingLeavesAFileNamedLikeATemporaryOneAlone) {
    const std::string path = dir + "/mine.zlo";
    testpaths::writeFile(path + ".new", "not ours");
    EXPECT_EQ(writeLineStyleFile(path.c_str()), 1);
    EXPECT_EQ(testpaths::readFile(path + ".new"), "not ours");
    // Reading the file back shows that the save was completed despite the occupied name.
    EXPECT_EQ(readLineStyleFile(path.c_str()), 1);
}
