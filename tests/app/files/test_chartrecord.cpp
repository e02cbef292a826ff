// The chart-definition record: written and read back whole, older versions
// read with their differences, and damaged or hostile records refused or
// brought into range without asking for more memory than they could fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartrecord.h"
#include "layer/core/vyrfile.h"
#include "layer/graphics/vyrfont.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/bytes.h"

namespace {

using testsupport::Bytes;

// Passes definitions through scratch files with the same VyrFile calls the program uses, and hands
// the tests the record as a string of bytes. That lets a test cut or patch a record between
// write() and read().
class ChartRecord : public drawwintest::DrawingWindow {
protected:
    std::string path(const std::string &name) { return testpaths::scratchDir() + "/" + name; }

    std::string write(const ChartDef &c) {
        const std::string p = path("record.kcg");
        VyrFile f{};
        EXPECT_TRUE(vyrFileCreate(&f, p.c_str()));
        // The result is expected and not asserted, so that after a failed write the file is still
        // closed and the bytes that did get out are returned.
        EXPECT_EQ(writeChartDef(&c, &f), 1);
        vyrFileClose(&f);
        return testpaths::readFile(p);
    }

    // 1 or 0 as the reader answers; the bytes after the record must stay unread.
    int read(const std::string &bytes, ChartDef *c, int32_t limit = -1) {
        const std::string p = path("in.kcg");
        testpaths::writeFile(p, bytes + "TAIL");
        VyrFile f{};
        EXPECT_TRUE(vyrFileOpen(&f, p.c_str(), 'r'));
        // The end handed to the reader leaves out the four bytes of TAIL. A case may give a
        // smaller limit to put the end inside an otherwise whole record.
        const int32_t end = limit < 0 ? static_cast<int32_t>(bytes.size()) : limit;
        const int r = readChartDef(c, &f, end);
        // A refused record may stop anywhere, so the position is checked only after a successful
        // read.
        if (r) {
            EXPECT_EQ(vyrFileTell(&f), static_cast<int32_t>(bytes.size())) << "the record ends where it was written";
        }
        vyrFileClose(&f);
        return r;
    }

    // A chart with something in every part the record carries.
    static void fill(ChartDef &c) {
        // The defaults go in first and the lines below replace single values, so this order has to
        // stay. Callers wrap fill() in ASSERT_NO_FATAL_FAILURE, because the ASSERT inside it only
        // leaves this function and not the test.
        initChartDef(&c);
        initSeriesStyles(&c);
        c.kind = 1;
        c.subkind = 2;
        c.valueDecimals = 3;
        c.viewSettings[0] = 61.5;
        c.seriesLineColour[7] = VyrRgb{1, 2, 3};
        // Index 32 is the last of the 33 series, so a loop that ends one series early is noticed.
        c.seriesFontSize[32] = 17;
        // The third title is absent and not merely empty, which covers both ways a title can stand
        // in the definition.
        c.titles = {std::string("Growth"), std::string("of the cultures"), std::nullopt};
        c.elementEntries = {ChartPlace{1.5, 2.5, 1}, ChartPlace{-3.25, 4.0, 0}, ChartPlace{}};
        c.elementOffsets = {{10, -20}, {30, 40}, {0, 0}};
        c.axis(kAxisX).titleText = std::string("time (h)");
        c.axis(kAxisY).minimum = -2.0;
        c.axis(kAxisY).originValue = 0.5;
        c.axis(kAxisY).tickStep = 0.25;
        c.nonlinearFit = 2;
        std::snprintf(c.fitFormula, sizeof c.fitFormula, "%s", "a*exp(b*x)");
        c.fitSettings = std::make_unique<FitRecord>();
        c.fitSettings->settings.iterationLimit = 123456;
        c.fitSettings->settings.parameterCount = 3;
        c.fitSettings->settings.tolerance[7] = 9.75;
        c.fitSettings->settings.start[1] = -0.5;
        // Three lines and two columns, both counted from 1; row 0 holds the role of each column.
        // The assignments below write into this storage, so they may only run once it is there.
        ASSERT_TRUE(c.data.allocate(3, 2));
        c.data.nameWidth = 8;
        c.data.rows[0][1] = kRoleX;
        c.data.rows[0][2] = kRoleY;
        for (int r = 1; r <= 3; ++r) {
            c.data.rows[r][1] = r;
            c.data.rows[r][2] = r * r + 0.5;
            c.data.rowLabels[r] = "r" + std::to_string(r);
        }
        c.data.rows[2][2] = kChartMissing;
        c.data.columnNames[1] = "hours";
        c.data.columnNames[2] = "count";
        c.grid.rows = 1;
        c.grid.columns = 2;
        c.grid.values = {1, 2, 3, 4, 5, 6};
        c.grid.x = "gx";
        c.grid.y = "gy";
        c.grid.extra = "";
    }
};

TEST_F(ChartRecord, AWrittenRecordReadsBackToTheSameDefinition) {
    ChartDef c;
    ASSERT_NO_FATAL_FAILURE(fill(c));
    const std::string bytes = write(c);
    ChartDef back;
    ASSERT_EQ(read(bytes, &back), 1);
    // Written again, the definition read gives the very same bytes.
    EXPECT_EQ(write(back), bytes);
    // Equal bytes alone would also come from a field that both the writer and the reader leave
    // out, so single values from the parts of the record are checked against what fill() set.
    EXPECT_EQ(back.subkind, 2);
    EXPECT_EQ(back.viewSettings[0], 61.5) << "the later copy of the first view setting";
    EXPECT_EQ(back.seriesLineColour[7].blue, 3);
    EXPECT_EQ(back.titles[1].value_or(""), "of the cultures");
    ASSERT_EQ(back.elementCount(), 3);
    EXPECT_EQ(back.elementEntries[1].x, -3.25);
    EXPECT_EQ(back.elementOffsets[1].y, 40);
    EXPECT_EQ(back.axis(kAxisX).titleText.value_or(""), "time (h)");
    EXPECT_FALSE(back.axis(kAxisZ).titleText.has_value());
    EXPECT_EQ(back.axis(kAxisY).originValue, 0.5);
    ASSERT_TRUE(back.fitSettings);
    EXPECT_EQ(back.fitSettings->settings.iterationLimit, 123456);
    EXPECT_EQ(back.fitSettings->settings.parameterCount, 3);
    EXPECT_EQ(back.fitSettings->settings.tolerance[7], 9.75);
    EXPECT_EQ(back.fitSettings->settings.start[1], -0.5);
    EXPECT_STREQ(back.fitFormula, "a*exp(b*x)");
    ASSERT_EQ(back.data.rowCount, 3);
    // A missing value travels as an infinity and has to come back as one, not as a large ordinary
    // number.
    EXPECT_TRUE(std::isinf(back.data.at(2, 2)));
    EXPECT_EQ(back.data.at(3, 2), 9.5);
    EXPECT_EQ(back.data.role(2), kRoleY);
    EXPECT_EQ(back.data.columnNames[1], "hours");
    EXPECT_EQ(back.data.rowLabels[3], "r3");
    ASSERT_TRUE(back.grid.present());
    EXPECT_EQ(back.grid.at(1, 2), 6);
    EXPECT_EQ(back.grid.y.value_or(""), "gy");
}

TEST_F(ChartRecord, FontsTravelByNameThroughTheTable) {
    if (vyrFontCount() < 2) GTEST_SKIP() << "needs two fonts";
    ChartDef c;
    ASSERT_NO_FATAL_FAILURE(fill(c));
    c.chartFont = 1;
    c.axis(kAxisY).labelFont = 1;
    c.seriesFont[3] = 0;
    ChartDef back;
    ASSERT_EQ(read(write(c), &back), 1);
    // Names are compared and not numbers, since the record carries fonts by name: a number only
    // has a meaning within the font table of the running program.
    char a[kVyrFontNameMax], b[kVyrFontNameMax];
    vyrFontName(c.chartFont, a);
    vyrFontName(back.chartFont, b);
    EXPECT_STREQ(a, b);
    // The buffer a still holds the name of font 1, which labelFont was given as well.
    vyrFontName(back.axis(kAxisY).labelFont, b);
    EXPECT_STREQ(a, b);
    vyrFontName(c.seriesFont[3], a);
    vyrFontName(back.seriesFont[3], b);
    EXPECT_STREQ(a, b);
}

TEST_F(ChartRecord, ATableChartKeepsItsCellTextsAndAGridOfNoRowsIsTwoWords) {
    ChartDef c;
    ASSERT_NO_FATAL_FAILURE(fill(c));
    c.kind = 5;
    c.stringMatrix.lines = 1;
    c.stringMatrix.columns = 2;
    c.stringMatrix.nameWidth = 6;
    c.stringMatrix.cells = {"", "a", "b", "", "1,5", "text with blanks"};
    c.stringMatrix.lineLabels = {"", "one"};
    c.stringMatrix.columnNames = {"", "x", "y"};
    ChartDef back;
    ASSERT_EQ(read(write(c), &back), 1);
    EXPECT_EQ(back.stringMatrix.cells, c.stringMatrix.cells);
    EXPECT_EQ(back.stringMatrix.lineLabels[1], "one");
    EXPECT_EQ(back.stringMatrix.columnNames[2], "y");

    ChartDef plain;
    ASSERT_NO_FATAL_FAILURE(fill(plain));
    plain.grid.clear();
    const std::string bytes = write(plain);
    ASSERT_GE(bytes.size(), 4u);
    // Without a grid the record still ends with the grid's two counts, both zero, at two bytes
    // each.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    ChartDef noGrid;
    ASSERT_EQ(read(bytes, &noGrid), 1);
    EXPECT_FALSE(noGrid.grid.present());
}

// A record of an older version, built field by field for the case: every
// value zero but the ones the checks look at.
std::string oldRecord(int v, int16_t kind, int16_t subkind) {
    Bytes b;
    // Version 12 carries 17 series and the later ones 33; each loop over the series below uses
    // this count.
    const int series = v == 12 ? 17 : 33;
    // Words go high byte first but doubles low byte first. The calls below must follow the order
    // of the fields exactly, as nothing in the record marks where a field begins.
    auto w = [&](int16_t x) { b.be16(static_cast<uint16_t>(x)); };
    auto d = [&](double x) { b.leDouble(x); };
    auto c = [&](uint8_t r, uint8_t g, uint8_t bl) { b.u8(r).u8(g).u8(bl).u8(0); };
    // From version 20 on a font is a place in the table of names at the start, here 0 for its
    // single entry. Before that it is a number the reader has to translate: 1005 must become the
    // font that vyrFontFind(1, 4, "*") gives.
    auto f = [&](int16_t legacy) { w(v >= 20 ? 0 : legacy); };
    w(static_cast<int16_t>(v));
    if (v >= 20) w(1), b.text("Helvetica");
    // The first word is 5 so that the case of version 14 with kind 6 and subkind 1 can see the
    // reader bring the option bits down to 1.
    for (int i = 0; i < 12; ++i) w(i == 0 ? 5 : 0);                   // option bits .. switches
    if (v >= 15) w(0);                                                // histogram data
    for (int i = 0; i < 8; ++i) w(i == 7 ? 3 : 0);                    // .. value decimals
    for (int i = 0; i < 3; ++i) w(0);
    c(9, 9, 9), c(8, 8, 8);
    // The red part is the series number, which shows a colour that landed one series too far:
    // series 16 must come back with red 16.
    for (int i = 0; i < series; ++i) c(static_cast<uint8_t>(i), 2, 3);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < series; ++i) w(static_cast<int16_t>(t == 1 ? 100 : 1));
    for (int i = 0; i < series; ++i) f(1005);
    for (int i = 0; i < series; ++i) w(12);
    // Fill colours and styles begin with version 16. For an older record the checks expect the
    // line colours in their place and the style -1.
    if (v >= 16) {
        for (int i = 0; i < series; ++i) c(200, 100, 50);
        for (int i = 0; i < series; ++i) w(4);
    }
    w(0);
    for (int i = 0; i < 6; ++i) w(0);
    w(kind), w(subkind), w(0), w(0);
    for (int i = 0; i < 4; ++i) d(0.5);
    if (v >= 17) d(60), d(70);
    d(0);
    for (int i = 0; i < 3; ++i) d(1);
    // The first view setting is written as 11 and then again as 22. The later copy has to win, so
    // the check for version 21 looks for 22.
    d(11), d(22), d(2), d(3), d(4);  // view settings: the first twice
    w(1);
    d(1), d(2), w(0);
    for (int i = 0; i < 3; ++i) d(0), d(0), w(0);
    w(0), w(0);
    d(0), d(0.8), w(0);
    w(0), f(14), w(8), d(2.0), w(0), w(1), w(1);
    // Only version 12 has this double and the one after 6.5. A reader that did not skip them would
    // take -111 for value2 and shift all that follows.
    if (v == 12) d(-111);
    d(6.5);
    if (v == 12) d(-222);
    w(42), d(0.1), d(0.3);
    w(0), w(0);
    for (int i = 0; i < 4; ++i) w(0);
    for (int i = 0; i < 3; ++i) f(1004), w(14);
    // This is the chart font with its size. A record before version 18 has no text style for the
    // legend, which then takes this one, hence the size 10 in the check for version 14.
    f(1013), w(10);
    b.text("Title one").text("").text("");
    w(1), w(1), d(0), d(0);
    for (int i = 0; i < 9; ++i) w(i == 5 ? 6 : 0);  // polygon sides 6, no fit
    b.text("");
    w(1);
    if (v >= 18) c(1, 1, 1), c(2, 2, 2), c(3, 3, 3), f(1006), w(9), c(4, 4, 4);
    for (int a = 0; a < 21; ++a) {
        for (int i = 0; i < 11; ++i) d(i == 4 ? 2.0 : i == 5 ? 8.0 : i == 9 ? 1.0 : 0.0);
        w(0);
        // Version 21 stores the origin as a double of its own. Older records have a word here, and
        // for the word 0 the reader takes the axis minimum, the 2.0 written as field 4 above.
        if (v >= 21) d(5.0);
        else w(0);
        w(4), w(3);
        if (v >= 17) w(2);
        w(1), w(0), w(3);
        for (int i = 0; i < 7; ++i) w(0);
        for (int i = 0; i < 6; ++i) w(0);
        w(1);
        f(1012), w(10), w(0);
        if (v >= 17) f(1012), w(11), w(0);
        d(0.2), w(2), d(7.5);
        // Before version 17 only 7.5 is stored, and the check for version 14 expects it in valueB
        // as well.
        if (v >= 17) d(8.5);
        w(0), d(0), d(0), w(1), w(3);
        b.text(a == 0 ? "axis" : "");
        d(0), w(1), w(3), w(0), d(0.2);
        for (int i = 0; i < 4; ++i) w(0);
        if (v >= 18) c(5, 5, 5), c(6, 6, 6), c(7, 7, 7), c(8, 8, 8);
    }
    for (int i = 0; i < 4; ++i) d(0);
    for (int i = 0; i < 8; ++i) w(0);
    w(1), w(1), w(0);  // one line, one column, no names
    d(0), d(kRoleY), d(0), d(4.5);
    w(0), w(0);
    return b.s;
}

TEST_F(ChartRecord, OlderVersionsReadWithWhatTheyLack) {
    const VyrRgb standard = chartDefaults().defaultColour;
    {
        SCOPED_TRACE("version 21");
        ChartDef c;
        ASSERT_EQ(read(oldRecord(21, 1, 2), &c), 1);
        EXPECT_EQ(c.axis(kAxisX).originValue, 5.0);
        EXPECT_EQ(c.axis(kAxisX).lineStyleA.width, 3) << "widths stay as written";
        EXPECT_EQ(c.seriesFillStyle[4], 4);
        EXPECT_EQ(c.viewSettings[0], 22);
        EXPECT_EQ(c.data.at(1, 1), 4.5);
    }
    {
        SCOPED_TRACE("version 19");
        ChartDef c;
        ASSERT_EQ(read(oldRecord(19, 1, 2), &c), 1);
        EXPECT_EQ(c.axis(kAxisY).lineStyleA.width, 6) << "raised to the least width";
        EXPECT_EQ(c.axis(kAxisY).lineStyleB.width, 1);
        EXPECT_EQ(c.axis(kAxisY).originValue, 2.0) << "the origin is the minimum";
        EXPECT_EQ(c.seriesFont[5], vyrFontFind(1, 4, "*"));
        EXPECT_EQ(c.chartFont, vyrFontFind(1, 3, "*"));
        EXPECT_EQ(c.legendTextStyle.font, vyrFontFind(3, 4, "*"));
        EXPECT_EQ(c.axis(kAxisX).labelFont, vyrFontFind(2, 3, "*"));
        EXPECT_EQ(c.titleStyle[2].colour.red, 3);
    }
    {
        SCOPED_TRACE("version 14");
        ChartDef c;
        // Kind 1 with subkind 10 is the old way to write what is now kind 6 with subkind 2.
        ASSERT_EQ(read(oldRecord(14, 1, 10), &c), 1);
        EXPECT_EQ(c.kind, 6);
        EXPECT_EQ(c.subkind, 2);
        EXPECT_EQ(c.seriesFillColour[9].red, 9) << "fills take the line colours";
        EXPECT_EQ(c.seriesFillStyle[9], -1);
        // The record for version 14 holds no 75.0 anywhere; the reader supplies it.
        EXPECT_EQ(c.barProportion1, 75.0);
        EXPECT_EQ(c.axis(kAxisX).valueB, 7.5);
        EXPECT_EQ(c.axis(kAxisX).lineStyleA.type, 1);
        EXPECT_EQ(c.axis(kAxisX).titleFontSize, chartDefaults().chartFontSize) << "a size of 0 is no size";
        EXPECT_EQ(c.titleStyle[0].colour.red, standard.red);
        EXPECT_EQ(c.legendTextStyle.size, 10) << "the legend takes the chart font";
        EXPECT_EQ(c.valueDecimals, 3);
    }
    {
        SCOPED_TRACE("version 14, special subkind 1");
        ChartDef c;
        ASSERT_EQ(read(oldRecord(14, 6, 1), &c), 1);
        EXPECT_EQ(c.seriesLineStyle[1][3], 0);
        EXPECT_EQ(c.optionBitsA, 1);
    }
    {
        SCOPED_TRACE("version 12");
        ChartDef c;
        ASSERT_EQ(read(oldRecord(12, 1, 5), &c), 1);
        EXPECT_EQ(c.subkind, 1) << "a subkind that is no more";
        EXPECT_EQ(c.seriesLineColour[16].red, 16);
        EXPECT_EQ(c.seriesLineColour[17].red, 0) << "series 17 to 32 stay empty";
        EXPECT_EQ(c.seriesFontSize[20], chartDefaults().chartFontSize);
        EXPECT_EQ(c.surfaceSettings.value2, 6.5) << "the two extra doubles are dropped";
        EXPECT_EQ(c.surfaceSettings.word3, 42);
        EXPECT_EQ(c.titles[0].value_or(""), "Title one");
        EXPECT_EQ(c.axis(kAxisX).titleText.value_or(""), "axis");
    }
}

TEST_F(ChartRecord, DamagedOrHostileRecordsAreRefused) {
    ChartDef good;
    ASSERT_NO_FATAL_FAILURE(fill(good));
    const std::string bytes = write(good);
    // Only the version word is replaced, high byte first. The fields behind it keep the layout of
    // the version written now.
    auto withVersion = [&](int16_t v) {
        std::string s = bytes;
        s[0] = static_cast<char>(v >> 8);
        s[1] = static_cast<char>(v);
        return s;
    };
    // The made record ends with its three counts, four values and the grid's two words.
    std::string huge = oldRecord(21, 1, 1);
    // The counts begin 42 bytes before the end: 4 for the grid's words, 4 * 8 for the values and 6
    // for the counts themselves.
    const size_t counts = huge.size() - 4 - 4 * 8 - 6;
    huge[counts] = 0x7F, huge[counts + 1] = 0x7F;  // 32639 lines
    // With as many columns as lines this claims about a thousand million values of eight bytes, in
    // a record that has room for four.
    huge[counts + 2] = 0x7F, huge[counts + 3] = 0x7F;
    std::string negative = oldRecord(21, 1, 1);
    // Turns the line count from 0x0001 into 0xFF01, which is -255 as a signed word.
    negative[counts] = static_cast<char>(0xFF);
    std::string longTitle = oldRecord(21, 1, 1);
    const size_t at = longTitle.find("Title one");
    longTitle.replace(at, 9, std::string(200, 'x'));
    const struct {
        const char *what;
        std::string record;
        int32_t limit;
    } cases[] = {
        {"version 11", withVersion(11), -1},
        {"version 17", withVersion(17), -1},
        {"version 22", withVersion(22), -1},
        {"cut in the axes", bytes.substr(0, bytes.size() / 2), -1},
        {"cut in the data", bytes.substr(0, bytes.size() - 10), -1},
        {"a limit before the end", bytes, static_cast<int32_t>(bytes.size() - 1)},
        {"lines and columns beyond the record", huge, -1},
        {"negative lines", negative, -1},
        {"a title longer than its field", longTitle, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        drawwintest::boxes().clear();
        ChartDef chart;
        // For the cut records the end handed over is the cut itself, with TAIL right behind it. A
        // reader that went by the file's length would run on into those bytes.
        EXPECT_EQ(read(c.record, &chart, c.limit), 0);
        // No half-read values may stay behind, not even when the damage comes after the data has
        // begun.
        EXPECT_TRUE(chart.data.empty());
        ASSERT_EQ(drawwintest::boxes().size(), 1u);
        EXPECT_NE(drawwintest::boxes()[0].find("chart settings"), std::string::npos) << drawwintest::boxes()[0];
    }
}

TEST_F(ChartRecord, CountsTheRecordsWordsCannotHoldFailTheWriteInsteadOfWrappingAround) {
    ChartDef c;
    ASSERT_NO_FATAL_FAILURE(fill(c));
    // A signed word ends at 32767. Cut down to 16 bits, 40000 would be stored as -25536. The test
    // calls writeChartDef itself because write() expects success.
    ASSERT_TRUE(c.data.allocate(40000, 1));
    const std::string p = path("big.kcg");
    VyrFile f{};
    ASSERT_TRUE(vyrFileCreate(&f, p.c_str()));
    EXPECT_EQ(writeChartDef(&c, &f), 0);
    vyrFileClose(&f);
}

TEST_F(ChartRecord, ValuesThatWouldDerailTheRenderersAreBroughtIntoRange) {
    ChartDef c;
    ASSERT_NO_FATAL_FAILURE(fill(c));
    c.polygonSides = 0;
    c.valueDecimals = 300;
    c.chartFontSize = 0;
    c.legendTextStyle.size = -4;
    ChartAxis &y = c.axis(kAxisY);
    y.subdivisions = -1;
    y.scaleCount = 40;
    y.tickStep = -1.0;
    y.labelFontSize = 0;
    // A NaN is neither below nor above any bound, so a plain comparison with 0 would let it
    // through. It must come back as 0.0, like the negative step.
    c.axis(kAxisX).tickStep = std::nan("");
    c.axis(kAxisX2).subdivisions = 30000;
    c.fitSettings->settings.parameterCount = 300;
    c.fitSettings->settings.iterationLimit = -5;
    ChartDef back;
    // Values out of range are no reason to refuse the record: the read still answers 1, and the
    // rest of the definition survives.
    ASSERT_EQ(read(write(c), &back), 1);
    EXPECT_GE(back.polygonSides, 3);
    EXPECT_LE(back.valueDecimals, 15);
    EXPECT_GT(back.chartFontSize, 0);
    EXPECT_GT(back.legendTextStyle.size, 0);
    EXPECT_GT(back.axis(kAxisY).labelFontSize, 0);
    EXPECT_EQ(back.axis(kAxisY).subdivisions, 0);
    EXPECT_LE(back.axis(kAxisX2).subdivisions, 99);
    EXPECT_LE(back.axis(kAxisY).scaleCount, 15);
    EXPECT_EQ(back.axis(kAxisY).tickStep, 0.0);
    EXPECT_EQ(back.axis(kAxisX).tickStep, 0.0);
    ASSERT_TRUE(back.fitSettings);
    EXPECT_LE(back.fitSettings->settings.parameterCount, 7);
    EXPECT_GT(back.fitSettings->settings.iterationLimit, 0);
    EXPECT_EQ(back.axis(kAxisX).minimum, c.axis(kAxisX).minimum) << "sound values are kept";
}

}  // namespace
