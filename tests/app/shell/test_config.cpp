// The configuration file: settings kept between runs, damage kept harmless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "app/shell/config.h"
#include "app/shell/settings.h"
#include "app/worksheet/export.h"
#include "app/shell/startup.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/bytes.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {
using testsupport::boxTexts;
// Answers 1 to every message; the desk window exists only so that a graphics context can be opened
// on it.
int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

// Gives each test default settings and a configuration path in a scratch folder. The tests put a
// file there through writeFile or writeConfigFile, read it with readConfigFile, and then look at
// the global settings and at the message boxes recorded on the way.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = testpaths::scratchDir();
        // Must be set before configFilePath is asked, so that the tests write to the scratch
        // folder and leave the user's own configuration alone.
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        rememberStartDirectory();
        ASSERT_EQ(vyrRsrcOpen("ZELK.LIB"), 1);
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        vgc = vyrVgcOpen(0, 5, desk, 0);  // builds the font list
        ASSERT_NE(vgc, nullptr);
        // The settings are globals and would otherwise carry over what an earlier test left in
        // them.
        setDefaultSettings();
        path = configFilePath();
        // Stops the test before it writes anything if the path does not lie in the scratch folder.
        ASSERT_EQ(path, home + "/zelk/ZELK.CFG");
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the graphics context goes before the window it
        // was opened on, and the application last.
        vyrVgcClose(vgc);
        vyrWinDelete(desk);
        vyrRsrcClose();
        vyrAppExit();
        unsetenv("XDG_CONFIG_HOME");
    }
    // A file of the magic and the given chunks, each written by its body.
    void writeFile(const std::vector<std::pair<uint16_t, std::string>> &chunks, uint32_t magic = kConfigMagic) {
        // The chunks follow the magic in the order given. Another magic can be passed to make a
        // file that is not a configuration at all.
        testsupport::Bytes bytes;
        bytes.be32(magic);
        for (auto &[id, payload] : chunks) bytes.chunk(id, payload);
        testpaths::writeFile(path, bytes.s);
    }
    std::string home, path;
    VyrWindow *desk = nullptr;
    VyrVgc *vgc = nullptr;
    // Records the message boxes that boxTexts lists, which lets a test tell a silent read from one
    // that reported damage.
    testsupport::BoxRecorder boxRecorder_;
};

// Two bytes, high byte first, as the file stores its 16-bit numbers: word(17) is 0x00 0x11.
std::string word(int16_t v) { return testsupport::Bytes().be16(static_cast<uint16_t>(v)).s; }
}  // namespace

TEST_F(ConfigTest, EverySettingComesBack) {
    // A reference to the global settings, so after the reset and the read the checks below see the
    // values that came from the file.
    AppSettings &s = appSettings;
    std::snprintf(s.documentsDirectory, kSettingDirMax, "/home/ada/data");
    std::snprintf(s.commandFileDirectory, kSettingDirMax, "/home/ada/macros");
    s.screenResolution = 96;
    s.startupDocument = 0;
    s.drawingWindowValue[1] = 7;
    s.drawingTextSize = 14;
    worksheetFontId = vyrFontFind(0, kVyrFamilyTimes, "*");
    worksheetFontSize = 17;
    autoTitlesSetting = 0;
    // Kept aside because the reset and the read both write to worksheetFontId.
    const int16_t sheetFont = worksheetFontId;
    std::snprintf(s.worksheetText, sizeof s.worksheetText, "note");
    // 12.25 has an exact binary form, so it can be compared below without a tolerance.
    s.chartGeometry[2] = 12.25;
    s.chartColour1[0] = 10;
    s.seriesStyles[31].markerSymbol = 9;
    s.seriesFills[17].pattern = 4;
    s.seriesFills[17].colour[2] = 200;
    std::snprintf(s.chartTitles[1].text, sizeof s.chartTitles[1].text, "Run 7");
    s.chartTitles[2].alignment = 1;
    exportLastRow = 3;
    ASSERT_EQ(writeConfigFile(), 1);
    // Without this reset the checks would pass on the values still in memory, even if nothing had
    // been read.
    setDefaultSettings();
    readConfigFile();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_STREQ(s.documentsDirectory, "/home/ada/data");
    // Reading also hands two of the directories on to the commands: the one for command files to
    // running them, the one for documents to opening.
    EXPECT_STREQ(commandDirectories.runCommandFile, "/home/ada/macros");
    EXPECT_STREQ(commandDirectories.open, "/home/ada/data");
    EXPECT_EQ(s.screenResolution, 96);
    EXPECT_EQ(s.startupDocument, 0);
    EXPECT_EQ(s.drawingWindowValue[1], 7);
    EXPECT_EQ(s.drawingTextSize, 14);
    // The font chosen must differ from Helvetica, which an unknown name falls back to; otherwise a
    // font lost on the way would go unnoticed.
    EXPECT_NE(sheetFont, vyrFontFind(0, kVyrFamilyHelvetica, "*"));
    EXPECT_EQ(worksheetFontId, sheetFont);
    EXPECT_EQ(worksheetFontSize, 17);
    EXPECT_EQ(autoTitlesSetting, 0);
    EXPECT_STREQ(s.worksheetText, "note");
    EXPECT_EQ(s.chartGeometry[2], 12.25);
    EXPECT_EQ(s.chartColour1[0], 10);
    EXPECT_EQ(s.seriesStyles[31].markerSymbol, 9);
    EXPECT_EQ(s.seriesFills[17].pattern, 4);
    EXPECT_EQ(s.seriesFills[17].colour[2], 200);
    EXPECT_STREQ(s.chartTitles[1].text, "Run 7");
    EXPECT_EQ(s.chartTitles[2].alignment, 1);
    EXPECT_EQ(exportLastRow, 3);
    // Written twice, the file is the same to the byte.
    std::string first = testpaths::readFile(path);
    ASSERT_EQ(writeConfigFile(), 1);
    EXPECT_EQ(testpaths::readFile(path), first);
}

// The file laid out field by field from the format, not from the writer, so
// that a change to the writer that moves a byte is caught.
TEST_F(ConfigTest, TheFileHoldsEveryFieldInItsStatedPlace) {
    AppSettings &s = appSettings;
    // Each 16-bit field filled by word gets the next number, so two fields that change places
    // change the file. The 26 fields in the list take 100 to 125, chartColour1 then 126 to 128 and
    // chartColour2 129 to 131. Colours keep only the low byte, so 300 would become 44.
    int16_t next = 100;
    // Within this test the name hides the word function above: here it fills a field and returns
    // nothing.
    auto word = [&](int16_t &v) { v = next++; };
    auto colour = [&](uint8_t c[3]) {
        for (int i = 0; i < 3; ++i) c[i] = static_cast<uint8_t>(next++);
    };
    std::snprintf(s.documentsDirectory, kSettingDirMax, "/docs");
    std::snprintf(s.styleSheetDirectory, kSettingDirMax, "/styles");
    std::snprintf(s.tableDirectory, kSettingDirMax, "/tables");
    std::snprintf(s.commandFileDirectory, kSettingDirMax, "/macros");
    for (int16_t *v : {&s.screenRenderMode, &s.screenResolution, &s.startupDocument, &s.drawingWindowValue[0],
                       &s.drawingWindowValue[1], &s.drawingWindowValue[2], &s.drawingTextSize, &s.toolReturn,
                       &autoTitlesSetting, &worksheetFontSize, &s.worksheetSwitch, &s.autoChartRedraw,
                       &s.chartTextSize, &s.measurementUnit, &s.pageOrientation, &s.paperFormat,
                       &s.clipboardColourDepth, &s.clipboardResolution, &s.clipboardMetafileOffer,
                       &s.clipboardBitmapOffer, &s.bitmapExportDepth, &s.bitmapExportResolution,
                       &s.fileDialogOption, &s.lastPictureExportFormat, &exportLastRow, &s.pictureExportOption})
        word(*v);
    // Fonts need real indexes, since some chunks store them by name. Three different families make
    // a mix-up between the three fields visible.
    s.drawingTextFont = vyrFontFind(0, kVyrFamilyTimes, "*");
    s.chartTextFont = vyrFontFind(0, kVyrFamilyCourier, "*");
    worksheetFontId = vyrFontFind(0, kVyrFamilyHelvetica, "*");
    std::snprintf(s.worksheetText, sizeof s.worksheetText, "sheet");
    colour(s.chartColour1);
    colour(s.chartColour2);
    // 0.5, 1.5, 2.5 and 3.5, all exact in binary.
    for (int i = 0; i < 4; ++i) s.chartGeometry[i] = 0.5 + i;
    for (int i = 0; i < kSeriesCount; ++i) {
        SeriesStyle &st = s.seriesStyles[i];
        for (int16_t *v : {&st.markerSymbol, &st.markerSize, &st.lineWidth, &st.lineType, &s.seriesFills[i].pattern})
            word(*v);
        colour(st.lineColour);
        colour(s.seriesFills[i].colour);
    }
    for (int i = 0; i < 3; ++i) {
        ChartTitleSetting &t = s.chartTitles[i];
        std::snprintf(t.text, sizeof t.text, "title %d", i);
        word(t.font);
        word(t.size);
        word(t.alignment);
    }
    ASSERT_EQ(writeConfigFile(), 1);

    using testsupport::Bytes;
    auto font = [](int16_t index) {
        char name[kVyrFontNameMax] = "";
        vyrFontName(index, name);
        return std::string(name);
    };
    // Colours are held red first but stored blue first, so 126, 127, 128 in memory is 128, 127,
    // 126 in the file.
    auto rgb = [](Bytes &b, const uint8_t c[3]) { b.u8(c[2]).u8(c[1]).u8(c[0]); };
    // The chart font is stored here by its name, ended by a zero byte, not by its index.
    Bytes c27 = Bytes().be16(s.autoChartRedraw).be16(s.chartTextSize).text(font(s.chartTextFont));
    rgb(c27, s.chartColour1);
    rgb(c27, s.chartColour2);
    // The doubles are stored low byte first, unlike the 16-bit numbers around them.
    for (double g : s.chartGeometry) c27.leDouble(g);
    Bytes c18;
    // One entry is 16 bytes: five numbers and two colours. It mixes two arrays: the fill pattern
    // comes after the four numbers of the line style, and the fill colour after the line colour.
    for (int i = 0; i < kSeriesCount; ++i) {
        const SeriesStyle &st = s.seriesStyles[i];
        c18.be16(st.markerSymbol).be16(st.markerSize).be16(st.lineWidth).be16(st.lineType);
        c18.be16(s.seriesFills[i].pattern);
        rgb(c18, st.lineColour);
        rgb(c18, s.seriesFills[i].colour);
    }
    Bytes c9;
    // Each title has its text first, then three numbers; its font is stored by index.
    for (const ChartTitleSetting &t : s.chartTitles) c9.text(t.text).be16(t.font).be16(t.size).be16(t.alignment);
    Bytes expected = Bytes().be32(kConfigMagic);
    // The chunks are not in the order of their numbers, and since the whole file is compared,
    // their order counts too. The drawing text size is stored twice, in chunks 28 and 26; the
    // drawing font is a name in 28 and an index in 26.
    expected.chunk(30, Bytes().text("/docs").text("/styles").text("/tables").text("/macros"))
        .chunk(32, Bytes().be16(s.screenRenderMode).be16(s.screenResolution))
        .chunk(14, Bytes().be16(s.startupDocument))
        .chunk(28, Bytes()
                       .be16(s.drawingWindowValue[0])
                       .be16(s.drawingWindowValue[1])
                       .be16(s.drawingWindowValue[2])
                       .be16(s.drawingTextSize)
                       .be16(s.toolReturn)
                       .text(font(s.drawingTextFont)))
        .chunk(12, Bytes()
                       .be16(autoTitlesSetting)
                       .be16(worksheetFontSize)
                       .be16(s.worksheetSwitch)
                       .text("sheet")
                       .text(font(worksheetFontId)))
        .chunk(27, c27)
        .chunk(26, Bytes()
                       .be16(s.drawingTextFont)
                       .be16(s.drawingTextSize)
                       .be16(s.measurementUnit)
                       .be16(s.pageOrientation)
                       .be16(s.paperFormat))
        .chunk(33, Bytes()
                       .be16(s.clipboardColourDepth)
                       .be16(s.clipboardResolution)
                       .be16(s.clipboardMetafileOffer)
                       .be16(s.clipboardBitmapOffer))
        .chunk(31, Bytes()
                       .be16(s.bitmapExportDepth)
                       .be16(s.bitmapExportResolution)
                       .be16(s.fileDialogOption)
                       .be16(s.lastPictureExportFormat)
                       .be16(exportLastRow)
                       .be16(s.pictureExportOption))
        .chunk(18, c18)
        .chunk(9, c9);
    EXPECT_EQ(testpaths::readFile(path), expected.s);
}

TEST_F(ConfigTest, MagicAloneKeepsTheDefaultsAndIsWrittenWhole) {
    writeFile({});
    AppSettings defaults = appSettings;
    // These three live outside AppSettings, so the comparison of the whole structure does not
    // cover them.
    const int16_t sheet[3] = {autoTitlesSetting, worksheetFontId, worksheetFontSize};
    readConfigFile();
    EXPECT_EQ(std::memcmp(&defaults, &appSettings, sizeof defaults), 0);
    EXPECT_EQ(autoTitlesSetting, sheet[0]);
    EXPECT_EQ(worksheetFontId, sheet[1]);
    EXPECT_EQ(worksheetFontSize, sheet[2]);
    ASSERT_EQ(writeConfigFile(), 1);
    EXPECT_GT(fs::file_size(path), 600u) << "every chunk is written";
}

TEST_F(ConfigTest, SeriesCutInsideEntryTenKeepsWhatWasRead) {
    std::string series;
    // Nine whole entries of 16 bytes each. The letters stand for colour bytes: "abc" is blue a,
    // green b, red c, so lineColour[0] must come back as 'c'.
    for (int i = 0; i < 9; ++i) series += word(1) + word(2) + word(3) + word(4) + word(5) + "abc" + "def";
    series += word(11) + word(12);  // entry 10 stops after two of its fields
    // The startup chunk comes first, to show that what was read before the damage is kept.
    writeFile({{14, word(0)}, {18, series}});
    readConfigFile();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find(path), std::string::npos);
    EXPECT_EQ(appSettings.startupDocument, 0) << "chunks before the damage count";
    EXPECT_EQ(appSettings.seriesStyles[8].markerSymbol, 1);
    EXPECT_EQ(appSettings.seriesStyles[8].lineColour[0], 'c') << "stored blue, green, red";
    // Index 9 is the tenth entry. Its two stored fields are taken although the entry is
    // incomplete, so fields take effect one by one and not by whole entries.
    EXPECT_EQ(appSettings.seriesStyles[9].markerSymbol, 11);
    EXPECT_EQ(appSettings.seriesStyles[9].markerSize, 12);
    EXPECT_EQ(appSettings.seriesStyles[9].lineWidth, 18) << "the rest of entry 10 keeps its default";
}

TEST_F(ConfigTest, UnknownFontsBecomeHelveticaAndUnknownChunksAreSkipped) {
    // The length 13 takes in the zero byte after the twelve characters of the name; without it the
    // string would stop short and the name would run on into the colours.
    std::string c27 = word(1) + word(11) + std::string("No Such Font\0", 13) + "abc" + "def";
    for (int i = 0; i < 4; ++i) c27 += std::string(8, '\0');
    // The unknown chunk stands in front, so chunk 27 is reached only if the reader skips the other
    // by its length.
    writeFile({{99, "whatever"}, {27, c27}});
    readConfigFile();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(appSettings.chartTextSize, 11);
    EXPECT_EQ(appSettings.chartTextFont, vyrFontFind(0, kVyrFamilyHelvetica, "*"));
}

TEST_F(ConfigTest, ForeignFileIsKeptAsideNotDeleted) {
    // The chunk itself is sound and would set startupDocument to 0; only the magic is wrong.
    writeFile({{14, word(0)}}, 0x12345678);
    readConfigFile();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    ASSERT_EQ(boxTexts().size(), 1u);
    // Still the default 1, so nothing behind the wrong magic was taken.
    EXPECT_EQ(appSettings.startupDocument, 1);
}

TEST_F(ConfigTest, TheWorksheetChunkFillsTheWorksheetsOwnSettings) {
    char times[kVyrFontNameMax];
    // The name is asked from the font list, so the file names a font that is known here and no
    // fallback comes in.
    ASSERT_EQ(vyrFontName(vyrFontFind(0, kVyrFamilyTimes, "*"), times), 1);
    // Automatic titles, text size, switch, text, font by name.
    std::string c12 = word(0) + word(17) + word(1) + std::string("memo\0", 5) + times + std::string(1, '\0');
    writeFile({{12, c12}});
    readConfigFile();
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(autoTitlesSetting, 0);
    EXPECT_EQ(worksheetFontSize, 17);
    EXPECT_EQ(appSettings.worksheetSwitch, 1);
    EXPECT_STREQ(appSettings.worksheetText, "memo");
    EXPECT_EQ(worksheetFontId, vyrFontFind(-1, -1, times));
    // And they are what the file gets back, in the same place.
    ASSERT_EQ(writeConfigFile(), 1);
    // The same bytes must turn up in the new file, which shows both the order of the fields and
    // that the writer takes them from the worksheet's own variables.
    EXPECT_NE(testpaths::readFile(path).find(c12), std::string::npos);
}

TEST_F(ConfigTest, LongTextsNeverRunPastTheirField) {
    // The text of 200 characters is properly ended and followed by a font name, so its length is
    // the only thing wrong with the chunk.
    std::string c12 = word(1) + word(12) + word(0) + std::string(200, 'w') + std::string(1, '\0') + "Helvetica" +
                      std::string(1, '\0');
    writeFile({{12, c12}});
    readConfigFile();
    // A length below the size of the field means the terminating zero lies inside it.
    EXPECT_LT(std::strlen(appSettings.worksheetText), sizeof appSettings.worksheetText);
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(ConfigTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    // Makes the good file that the failed write must leave untouched.
    ASSERT_EQ(writeConfigFile(), 1);
    std::string before = testpaths::readFile(path);
    // A folder that takes no new file makes the write fail.
    vyrFileTempBesideFails(true);
    // Changed from its default of 1, so a write that got through after all would show as a
    // difference in the file.
    appSettings.startupDocument = 0;
    EXPECT_EQ(writeConfigFile(), 0);
    // Switched back at once, as it would make later writes in the same process fail too.
    vyrFileTempBesideFails(false);
    EXPECT_EQ(testpaths::readFile(path), before);
    EXPECT_EQ(boxTexts().size(), 1u);
}

// Needs only the application started, so it does without the fixture. Depth 2 stays if the device
// reports bit 0x04 and otherwise becomes 0; depth 3 becomes 0 in either case, and 0 stays as it
// is.
TEST(ColourDepth, OnlyDepthsTheScreenHasStay) {
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    int32_t caps = vyrDevQuery(0, 0);
    EXPECT_EQ(adaptColourDepth(3), 0);
    EXPECT_EQ(adaptColourDepth(2), (caps & 0x04) ? 2 : 0);
    EXPECT_EQ(adaptColourDepth(0), 0);
    vyrAppExit();
}
