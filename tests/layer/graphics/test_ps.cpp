/*
 * Drives the PostScript output device and compares the text it writes with the exact lines
 * expected. A test opens an output on a scratch file, defines its fonts, calls vyrPsBegin() for
 * the header and prolog, draws, and closes; fonts defined after the begin come too late to be
 * numbered. Drawing goes either through the vyrVgc functions, which map world units and may
 * emulate, or straight to the driver's slots in device units of a tenth of a point. Where only the
 * drawing matters, drawn() returns the text of that part alone. Failures are followed through to
 * the close, where the output is deleted and one alert in all has been given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrtiff.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_system.h"
#include "tests/layer/graphics/test_ps_support.h"

using namespace pstest;
namespace fs = std::filesystem;

namespace {

class PsDevice : public PsTest {};

uint32_t le32(const std::string &b, size_t at) { return bmptest::le32(b, at); }

// Fails on a newline at the very start or without a carriage return before it, and on text that
// does not end in a whole CR LF pair, so empty text fails too. A carriage return on its own is let
// through.
bool everyLineEndsInCrLf(const std::string &text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

}  // namespace

TEST_F(PsDevice, EpsHeaderCommentsComeInOrderBeforeTheProlog) {
    const std::string file = path("picture.eps");
    VyrVgc *v = open(file, 1);
    ASSERT_NE(v, nullptr);
    // In tenths of a point. The lower corner is written a point further out than its plain tenth
    // (100 gives 9, 200 gives 19), while the upper one is exact: 5000 gives 500 and 7000 gives
    // 700.
    const VyrBox box{100, 200, 5000, 7000};
    ASSERT_EQ(vyrPsBegin(v, &box), 1);
    ASSERT_EQ(close(v), 1);
    const std::string out = testpaths::readFile(file);
    const std::vector<std::string> expected = {
        "%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 9 19 500 700", "%%Title: " + file,
        "%%Creator: " + std::string(vyrAppName()), "%%Pages: 1", "%%EndComments"};
    const std::vector<std::string> got = lines(out);
    // Must hold before the first six lines are copied out below, or the iterator range would run
    // past the end.
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 6), expected);

    // The prolog follows unchanged, then the fixed set-up.
    const std::string prolog = testpaths::readFile(testpaths::binDir() + "/ZELKPS.INI");
    ASSERT_FALSE(prolog.empty());
    // 15 is the length of "%%EndComments" with its CR LF, so this is the first byte after the
    // comments, where the prolog must start.
    const size_t at = out.find("%%EndComments\r\n") + 15;
    EXPECT_EQ(out.substr(at, prolog.size()), prolog);
    // 28 bytes are the two lines expected here, 13 for the end of the prolog and 15 for the line
    // join, each with its CR LF.
    EXPECT_EQ(out.substr(at + prolog.size(), 28), "%%EndProlog\r\n1 setlinejoin\r\n");
    EXPECT_NE(out.find("%\r\n% new font encodings and definitions\r\n%\r\n/VYRDefFont {/Courier} bind def\r\n"),
              std::string::npos);
    EXPECT_TRUE(everyLineEndsInCrLf(out));
    EXPECT_TRUE(alerts().empty());
}

// The box needs both the EPS flag and a box to write: an EPS without one has no such line, and a
// plain page leaves out the box it is given. The corners may come in either order, since the
// smaller values are written first.
TEST_F(PsDevice, BoundingBoxIsWrittenOnlyForEpsWithABox) {
    struct Case {
        int16_t eps;
        bool withBox;
        VyrBox box;
        std::string first, boxLine;  // boxLine empty: none
    } cases[] = {
        {1, true, {100, 200, 5000, 7000}, "%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 9 19 500 700"},
        // Corners in the other order, and near the origin: truncation toward zero.
        {1, true, {5000, 7000, 5, -15}, "%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 0 -2 500 700"},
        {1, false, {}, "%!PS-Adobe-2.0 EPSF-2.0", ""},
        {0, true, {100, 200, 5000, 7000}, "%!PS-Adobe-2.0", ""},
    };
    for (const Case &c : cases) {
        const std::string file = path("box.ps");
        VyrVgc *v = open(file, c.eps);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(vyrPsBegin(v, c.withBox ? &c.box : nullptr), 1);
        EXPECT_EQ(close(v), 1);
        const std::vector<std::string> got = lines(testpaths::readFile(file));
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0], c.first);
        if (c.boxLine.empty()) {
            // rfind with position 0 looks at the start of the line only, so this says that the
            // second line is not a bounding box.
            EXPECT_EQ(got[1].rfind("%%BoundingBox", 0), std::string::npos) << got[1];
        } else {
            EXPECT_EQ(got[1], c.boxLine);
        }
    }
}

// The copy count is set just before showpage and put back to 1 after it, so it does not carry over
// to what is printed next. An EPS never sets it, even for 3 copies, as it is meant to be placed in
// another page; counts of 1 and 0 need no setting.
TEST_F(PsDevice, TrailerSetsCopiesOnlyOnPagesOfMoreThanOne) {
    struct Case {
        int16_t eps, copies;
        std::string tail;
    } cases[] = {
        {0, 3, "/#copies 3 def\r\nshowpage\r\n/#copies 1 def\r\n%%Trailer\r\n"},
        {1, 3, "\r\nte\r\nshowpage\r\n%%Trailer\r\n"},
        {0, 1, "\r\nte\r\nshowpage\r\n%%Trailer\r\n"},
        {0, 0, "\r\nte\r\nshowpage\r\n%%Trailer\r\n"},
    };
    for (const Case &c : cases) {
        const std::string file = path("copies.ps");
        VyrVgc *v = open(file, c.eps, c.copies);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(vyrPsBegin(v, nullptr), 1);
        // Gives the page a last line of its own, "te", so a tail with "te" directly before
        // showpage proves that nothing was written between them.
        vyrVgcText(v, 0, 0, "x");
        EXPECT_EQ(close(v), 1);
        const std::string out = testpaths::readFile(file);
        ASSERT_GE(out.size(), c.tail.size());
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail) << "copies " << c.copies << " eps " << c.eps;
    }
}

// Calls the slots directly, so coordinates and widths are device units: 100 is written as 10.0 and
// a width of 2 as 0.2. A colour with equal components takes the short gray operators (pg, fg) with
// one number, other colours take pc and fc with three; 0x80 is 128 / 255, or 0.502.
TEST_F(PsDevice, SlotsWriteTheirProcedureCalls) {
    const VyrPoint two[] = {{0, 0}, {100, 200}};
    const VyrPoint three[] = {{10, 20}, {30, 40}, {-55, 7}};
    struct Case {
        const char *what;
        std::function<void(VyrVgc *)> draw;
        std::string expected;
    } cases[] = {
        {"black line 2 units wide, style 1",
         [&](VyrVgc *v) {
             v->line.type = 1;
             v->deviceLineWidth = 2;
             v->driver->polyline(v, 2, two);
         },
         "0.0 0.0 m\r\n10.0 20.0 l\r\nls1 0.2 0.000 pg\r\n"},
        {"red dotted line with round ends",
         [&](VyrVgc *v) {
             v->line.type = 3;
             v->line.rgb = rgb4(0xFF0000);
             // The value 2 makes an end round. A round end is a separate line from the end point
             // to itself, written after the line has been painted, so two of them follow here.
             v->line.startEnd = v->line.endEnd = 2;
             v->deviceLineWidth = 15;
             v->driver->polyline(v, 3, three);
         },
         "1.0 2.0 m\r\n3.0 4.0 l\r\n-5.5 0.7 l\r\nls3 1.5 1.000 0.000 0.000 pc\r\n"
         "1.0 2.0 1.0 2.0 rnd\r\n-5.5 0.7 -5.5 0.7 rnd\r\n"},
        {"only the end that is round",
         [&](VyrVgc *v) {
             v->line.endEnd = 2;
             v->deviceLineWidth = 1;
             v->driver->polyline(v, 2, two);
         },
         "0.0 0.0 m\r\n10.0 20.0 l\r\nls1 0.1 0.000 pg\r\n10.0 20.0 10.0 20.0 rnd\r\n"},
        {"line types outside 1 to 7 are held to the nearest style",
         [&](VyrVgc *v) {
             v->deviceLineWidth = 0;
             // The style name is made from the type, so a value out of range would name a
             // procedure the page does not have: 0 becomes ls1 and 12 becomes ls7.
             v->line.type = 0;
             v->driver->polyline(v, 2, two);
             v->line.type = 12;
             v->driver->polyline(v, 2, two);
         },
         "0.0 0.0 m\r\n10.0 20.0 l\r\nls1 0.0 0.000 pg\r\n0.0 0.0 m\r\n10.0 20.0 l\r\nls7 0.0 0.000 pg\r\n"},
        {"red fill",
         [&](VyrVgc *v) {
             v->fill.rgb = rgb4(0xFF0000);
             v->driver->polygon(v, 3, three, 0);
         },
         "1.0 2.0 m\r\n3.0 4.0 l\r\n-5.5 0.7 l\r\n1.000 0.000 0.000 fc\r\n"},
        {"gray box, closed",
         [&](VyrVgc *v) {
             v->fill.rgb = rgb4(0x808080);
             // The box is written as a path of five points that returns to its first corner, not
             // as a call of its own.
             v->driver->box(v, 10, 20, 110, 220);
         },
         "1.0 2.0 m\r\n11.0 2.0 l\r\n11.0 22.0 l\r\n1.0 22.0 l\r\n1.0 2.0 l\r\n0.502 fg\r\n"},
        {"polylines and polygons of fewer than two points draw nothing",
         [&](VyrVgc *v) {
             v->driver->polyline(v, 1, two);
             v->driver->polygon(v, 1, two, 0);
         },
         ""},
    };
    for (const Case &c : cases) EXPECT_EQ(drawn(c.draw), c.expected) << c.what;
}

// A path starts with a move to its first point, and then every point is written by its flag, the
// first one included, which is why it appears twice. Flag 0 draws a line to the point, and 2 moves
// to it. Flag 1 draws a line to it and then a curve through the next three points; the curve's end
// is afterwards written again as a vertex by its own flag.
TEST_F(PsDevice, PathsFollowTheirFlags) {
    const VyrPoint p[] = {{0, 0}, {10, 0}, {20, 10}, {30, 30}, {40, 40}, {50, 50}};
    struct Case {
        const char *what;
        std::vector<uint8_t> flags;
        int16_t n;
        std::string path;
    } cases[] = {
        {"plain vertices", {0, 0, 0}, 3, "0.0 0.0 m\r\n0.0 0.0 l\r\n1.0 0.0 l\r\n2.0 1.0 l\r\n"},
        {"a curve, whose end is the next vertex",
         {0, 1, 0, 0, 0},
         5,
         "0.0 0.0 m\r\n0.0 0.0 l\r\n1.0 0.0 l\r\n2.0 1.0 3.0 3.0 4.0 4.0 c\r\n4.0 4.0 l\r\n"},
        {"a new contour", {2, 0, 2, 0}, 4, "0.0 0.0 m\r\n0.0 0.0 m\r\n1.0 0.0 l\r\n2.0 1.0 m\r\n3.0 3.0 l\r\n"},
        {"a curve from the first point", {1, 0, 0, 0}, 4, "0.0 0.0 m\r\n0.0 0.0 l\r\n1.0 0.0 2.0 1.0 3.0 3.0 c\r\n3.0 3.0 l\r\n"},
        {"a curve the points do not complete is a vertex",
         {0, 0, 0, 0, 1, 0},
         6,
         "0.0 0.0 m\r\n0.0 0.0 l\r\n1.0 0.0 l\r\n2.0 1.0 l\r\n3.0 3.0 l\r\n4.0 4.0 l\r\n5.0 5.0 l\r\n"},
    };
    for (const Case &c : cases) {
        // The same path goes through the fill, stroke and clip slots in turn. The path text must
        // be identical, and only what follows it differs.
        EXPECT_EQ(drawn([&](VyrVgc *v) {
                      v->fill.rgb = rgb4(0x0000FF);
                      v->driver->fillPath(v, c.n, c.flags.data(), p);
                  }),
                  c.path + "0.000 0.000 1.000 fc\r\n")
            << c.what;
        EXPECT_EQ(drawn([&](VyrVgc *v) {
                      v->deviceLineWidth = 5;
                      v->line.type = 2;
                      v->driver->strokePath(v, c.n, c.flags.data(), p);
                  }),
                  c.path + "ls2 0.5 0.000 pg\r\n")
            << c.what;
        EXPECT_EQ(drawn([&](VyrVgc *v) {
                      v->driver->clipPath(v, c.n, c.flags.data(), p);
                      // A clip with no points ends the one before it: its grestore pairs with the
                      // gsave written ahead of the path. Without the pair, the clip would hold for
                      // all later drawing.
                      v->driver->clipPath(v, 0, nullptr, nullptr);
                  }),
                  "gsave\r\n" + c.path + "clip newpath\r\ngrestore\r\n")
            << c.what;
    }
}

// Coordinates are tenths of a point written with one decimal, the sign
// kept below one point and at the ends of the device's range.
TEST_F(PsDevice, CoordinatesKeepTheirSignAndTenthsAcrossTheRange) {
    // -5 divided by 10 as integers is 0, which has no sign, so "-0.5" comes out right only if the
    // sign is written apart from the digits. -32768 has no positive counterpart in 16 bits and
    // must be widened before it is negated.
    const VyrPoint p[] = {{-32768, 32767}, {-5, 5}, {0, -10}, {-123, 1239}};
    EXPECT_EQ(drawn([&](VyrVgc *v) {
                  v->fill.rgb = rgb4(0x808080);
                  v->driver->polygon(v, 4, p, 0);
              }),
              "-3276.8 3276.7 m\r\n-0.5 0.5 l\r\n0.0 -1.0 l\r\n-12.3 123.9 l\r\n0.502 fg\r\n");
}

// Parentheses and backslashes would end or alter a PostScript string, so they are escaped, and
// bytes of 0x80 and above become octal: 0xE9 is \351. Control codes become blanks, one for one.
// The angle is in tenths of a degree, 450 being 45.0, and the size in whole points.
TEST_F(PsDevice, TextIsEscapedAndSetInItsColourAngleAndFont) {
    struct Case {
        const char *what;
        std::string text;
        uint32_t colour;
        int16_t angle, size;
        std::string expected;
    } cases[] = {
        {"a font never defined", "a(b)", 0, 0, 12,
         "0.000 sg 0.0 1.0 2.0 ts\r\n(a\\050b\\051) 12.0 VYRDefFont t\r\nte\r\n"},
        {"backslash, high bytes, control codes", "\\x\xE9\x80\x07\x1F~", 0x00FF00, 450, 9,
         "0.000 1.000 0.000 sc 45.0 1.0 2.0 ts\r\n(\\\\x\\351\\200  ~) 9.0 VYRDefFont t\r\nte\r\n"},
        {"a turned gray text", "Zelk", 0x404040, -900, 30,
         "0.251 sg -90.0 1.0 2.0 ts\r\n(Zelk) 30.0 VYRDefFont t\r\nte\r\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(drawn([&](VyrVgc *v) {
                      v->text.rgb = rgb4(c.colour);
                      v->text.angle = c.angle;
                      v->text.size = c.size;
                      // Number 7 is not defined in any of these outputs, so the text falls back to
                      // VYRDefFont, which the set-up binds to Courier.
                      v->text.font = 7;
                      v->driver->drawText(v, 10, 20, c.text.c_str());
                  }),
                  c.expected)
            << c.what;
    }
    // Any length is written whole.
    const std::string longText(5000, 'w');
    // 5000 characters are far more than a line buffer would commonly hold; a cut or split text
    // would not be found as one string.
    const std::string out = drawn([&](VyrVgc *v) { v->driver->drawText(v, 0, 0, longText.c_str()); });
    EXPECT_NE(out.find("(" + longText + ") 10.0 VYRDefFont t\r\n"), std::string::npos);
}

// The caller's font numbers are free to choose and are mapped to positions in a list with the
// newest first. Defined in the order 3, 1, 9, the fonts become font2, font1 and font0. Their names
// are changed to PostScript ones on the way: "Times New Roman" becomes Times-Roman and "Symbol
// Set" becomes Symbol.
TEST_F(PsDevice, FontsAreNumberedNewestFirstAndTextUsesTheirNumbers) {
    const std::string out = page([](VyrVgc *) {}, 0);  // a page without fonts first
    EXPECT_EQ(out.find("DocumentFonts"), std::string::npos);
    EXPECT_EQ(out.find("IncludeFont"), std::string::npos);

    const std::string file = path("fonts.ps");
    VyrVgc *v = open(file);
    ASSERT_NE(v, nullptr);
    vyrVgcDefineFont(v, 3, "Times New Roman");
    vyrVgcDefineFont(v, 1, "Helvetica");
    vyrVgcDefineFont(v, 3, "Times New Roman");  // once only
    vyrVgcDefineFont(v, 9, "Symbol Set");
    ASSERT_EQ(vyrPsBegin(v, nullptr), 1);
    // Too late: the numbers are written.
    vyrVgcDefineFont(v, 12, "Courier");
    v->text.font = 3;
    v->driver->drawText(v, 0, 0, "T");
    v->text.font = 9;
    v->driver->drawText(v, 0, 0, "a");
    v->text.font = 12;
    v->driver->drawText(v, 0, 0, "c");
    ASSERT_EQ(close(v), 1);
    const std::string ps = testpaths::readFile(file);
    for (const char *line :
         {"%%DocumentFonts: Symbol", "%%+ Helvetica", "%%+ Times-Roman", "%%DocumentNeededFonts: Symbol",
          "%%IncludeFont: Symbol", "%%IncludeFont: Helvetica", "%%IncludeFont: Times-Roman",
          "newencoding /_Symbol /Symbol RE", "/font0 {/_Symbol} bind def", "newencoding /_Helvetica /Helvetica RE",
          "/font1 {/_Helvetica} bind def", "newencoding /_Times-Roman /Times-Roman RE",
          "/font2 {/_Times-Roman} bind def", "(T) 10.0 font2 t", "(a) 10.0 font0 t", "(c) 10.0 VYRDefFont t"})
        EXPECT_TRUE(hasLine(ps, line)) << line;
    EXPECT_EQ(ps.find("DocumentSuppliedFonts"), std::string::npos);
    // A second entry for number 3 would list the font twice in a row, since its two definitions
    // have only Helvetica between them at most and repeated numbers are meant to be dropped.
    EXPECT_EQ(ps.find("%%+ Times-Roman\r\n%%+ Times-Roman"), std::string::npos);
}

// World units are turned into tenths of a point here: 1524 units are 2.54 cm, an inch, and give
// 720, written as 72.0. The y axis is counted from the last row of the page, so y 0 on a height of
// 8420 gives 8419, written as 841.9.
TEST_F(PsDevice, TheLayerLeavesWideDashedLinesToTheDeviceButEmulatesArrowHeads) {
    const std::string dashed = drawn([](VyrVgc *v) {
        v->deviceHeight = 8420;
        v->line.type = 2;
        v->line.width = 60;  // world units: 28 device units
        const VyrPoint p[] = {{0, 0}, {1524, 0}};
        vyrVgcPolyline(v, 2, p);
    });
    EXPECT_EQ(dashed, "0.0 841.9 m\r\n72.0 841.9 l\r\nls2 2.8 0.000 pg\r\n");

    const std::string arrow = drawn([](VyrVgc *v) {
        v->deviceHeight = 8420;
        // The value 1 asks for an arrow head. The device has no operator for it, so the layer
        // draws it as a filled polygon, and the gray fill operator gives it away.
        v->line.endEnd = 1;
        const VyrPoint p[] = {{0, 0}, {1524, 0}};
        vyrVgcPolyline(v, 2, p);
    });
    EXPECT_NE(arrow.find(" fg\r\n"), std::string::npos) << "the arrow head is a filled polygon:\n" << arrow;
}

// A definition holds the shape and size around the current point but not the colour, so a red and
// a blue square share Mk1. 60 units are 28 device units, so the square starts 1.4 points left of
// and above its centre and is 2.8 wide.
TEST_F(PsDevice, FilledSymbolsAreProceduresWrittenAtTheirFirstUse) {
    auto marker = [](VyrVgc *v, int16_t type, int16_t size, uint32_t colour, int16_t x) {
        v->markerType = type;
        v->markerSize = size;
        v->fill.rgb = rgb4(colour);
        vyrVgcMarker(v, x, 0);
    };
    const std::string out = drawn([&](VyrVgc *v) {
        v->deviceHeight = 8420;
        marker(v, 3, 60, 0xFF0000, 1524);
        // Same look and same colour as before: neither the definition nor the colour is written
        // again, only the call.
        marker(v, 3, 60, 0xFF0000, 3048);
        marker(v, 3, 60, 0x0000FF, 1524);
        // Whatever else is drawn leaves the page in a colour of its own.
        v->driver->box(v, 0, 0, 10, 10);
        marker(v, 3, 60, 0x0000FF, 1524);
        marker(v, 5, 60, 0x808080, 1524);
    });
    EXPECT_EQ(out,
              "/Mk1 { moveto -1.4 1.4 rmoveto 2.8 0.0 rlineto 0.0 -2.8 rlineto -2.8 0.0 rlineto closepath eofill }"
              " bind def\r\n"
              "1.000 0.000 0.000 sc\r\n72.0 841.9 Mk1\r\n144.0 841.9 Mk1\r\n"
              "0.000 0.000 1.000 sc\r\n72.0 841.9 Mk1\r\n"
              "0.0 0.0 m\r\n1.0 0.0 l\r\n1.0 1.0 l\r\n0.0 1.0 l\r\n0.0 0.0 l\r\n0.000 0.000 1.000 fc\r\n"
              "0.000 0.000 1.000 sc\r\n72.0 841.9 Mk1\r\n"
              "/Mk2 { moveto 0.0 -1.4 rmoveto 0.8 0.0 1.4 0.6 1.4 1.4 rcurveto 0.0 0.8 -0.6 1.4 -1.4 1.4 rcurveto"
              " -0.7 0.0 -1.3 -0.6 -1.3 -1.4 rcurveto 0.0 -0.8 0.6 -1.4 1.3 -1.4 rcurveto closepath eofill }"
              " bind def\r\n"
              "0.502 sg\r\n72.0 841.9 Mk2\r\n");
}

// The symbols that are not a fill in the current colour (outlines, open and
// line symbols, the dot a pel-sized circle becomes) are procedures of their
// shapes' drawing too, one per look, but not where a procedure would not
// draw what the shapes do: fills the layer emulates, dashes, which go on
// from the line before, and arrow heads.
TEST_F(PsDevice, OtherSymbolsAreProceduresOfTheirShapesUnlessTheyCannotBe) {
    struct Case {
        const char *what;
        int16_t type, size, outlineOnly, interior, lineType, endEnd;
        bool procedure;
    } cases[] = {
        {"open square", 4, 60, 0, 1, 1, 0, true},
        {"plus", 1, 60, 0, 1, 1, 0, true},
        {"asterisk", 11, 60, 0, 1, 1, 0, true},
        {"open circle", 6, 60, 0, 1, 1, 0, true},
        {"filled square in outline view", 3, 60, 1, 1, 1, 0, true},
        {"circle of a pel", 5, 4, 0, 1, 1, 0, true},
        {"hatched square", 3, 60, 0, 3, 1, 0, false},
        {"open square, dashed", 4, 60, 0, 1, 2, 0, false},
        {"plus with round ends", 1, 60, 0, 1, 1, 2, true},
        {"open diamond with an arrow head", 2, 60, 0, 1, 1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&c](bool withSlot) {
            return [&c, withSlot](VyrVgc *v) {
                // An output works on its own copy of the driver record, so clearing the slot
                // affects this output alone. Without the slot the layer draws the marker from its
                // shapes, which gives the text to compare with.
                if (!withSlot) v->driver->marker = nullptr;
                v->deviceHeight = 8420;
                v->markerType = c.type;
                v->markerSize = c.size;
                v->outlineOnly = c.outlineOnly;
                v->fill.interior = c.interior;
                v->fill.style = 2;
                v->fill.rgb = rgb4(0x00FF00);
                v->line.type = c.lineType;
                v->line.endEnd = c.endEnd;
                vyrVgcMarker(v, 1524, 1524);
                vyrVgcMarker(v, 3048, 1524);
                // Another look is a procedure of its own.
                v->line.rgb = rgb4(0x0000FF);
                vyrVgcMarker(v, 3048, 3048);
            };
        };
        const std::string shapes = drawn(draw(false));
        EXPECT_FALSE(shapes.empty());
        const std::string out = drawn(draw(true));
        if (!c.procedure) {
            // Where no procedure may be used, the output must be the same byte for byte as without
            // the slot.
            EXPECT_EQ(out, shapes);
            continue;
        }
        const std::vector<std::string> l = lines(out);
        // One definition with two calls, then the second look with its definition and one call. y
        // 1524 is 720 device units, and 8419 - 720 gives the 769.9 of the calls.
        ASSERT_EQ(l.size(), 5u) << out;
        EXPECT_TRUE(l[0].starts_with("/Ms1 { ") && l[0].ends_with(" } bind def")) << l[0];
        EXPECT_EQ(l[1], "72.0 769.9 Ms1");
        EXPECT_EQ(l[2], "144.0 769.9 Ms1");
        EXPECT_TRUE(l[3].starts_with("/Ms2 { ")) << l[3];
        EXPECT_EQ(l[4], "144.0 697.9 Ms2");
        // The procedure draws the shapes' path with their paint: every
        // operator the shapes were written with is in it.
        const std::string procedures = l[0] + l[3];
        // Shapes end a paint operator with a line break, while a procedure is one line with blanks
        // between its parts, hence the two endings searched for. The test works both ways: a paint
        // missing from the shapes must be missing from the procedures too.
        for (const std::string paint : {" fg", " fc", " pg", " pc", " rnd"})
            EXPECT_EQ(shapes.find(paint + "\r\n") != std::string::npos,
                      procedures.find(paint + " ") != std::string::npos)
                << paint;
    }
}

// A symbol's procedure leaves the page as its shapes did: a filled symbol
// after it sets its colour again, and the dashes of a line after it do not
// go on from a dashed line before it, its solid outline being between them.
TEST_F(PsDevice, WhatFollowsAShapesProcedureIsWrittenAsAfterItsShapes) {
    // Draws a dashed line, a filled square, an open square, the filled square again and another
    // dashed line. Only the open square differs between the two runs: drawn from shapes in one and
    // by a procedure in the other.
    auto draw = [](bool withSlot) {
        return [withSlot](VyrVgc *v) {
            v->deviceHeight = 8420;
            v->line.rgb = rgb4(0xFF0000);
            v->fill.rgb = rgb4(0xFF0000);
            v->line.type = 2;
            const VyrPoint before[] = {{0, 0}, {762, 762}};
            vyrVgcPolyline(v, 2, before);
            v->line.type = 1;
            v->markerSize = 60;
            v->markerType = 3;
            vyrVgcMarker(v, 3048, 1524);
            if (!withSlot) v->driver->marker = nullptr;
            v->markerType = 4;
            vyrVgcMarker(v, 1524, 1524);
            // Put back from the shared record, so that the filled square after it is a procedure
            // call in both runs.
            v->driver->marker = vyrPsDriver.marker;
            v->markerType = 3;
            vyrVgcMarker(v, 3048, 1524);
            v->line.type = 2;
            // Starts where the first dashed line ended, at (762, 762), or 36.0 805.9 on the page.
            // Were the open square between them overlooked, the dashes could be taken to go on
            // from that line.
            const VyrPoint after[] = {{762, 762}, {3048, 1524}};
            vyrVgcPolyline(v, 2, after);
        };
    };
    // The last five lines of either output. The colour comes again before the Mk1 call although
    // the earlier call used the same red, because the open square between them painted with an
    // operator of its own.
    const std::vector<std::string> followShapes = {"1.000 0.000 0.000 sc", "144.0 769.9 Mk1", "36.0 805.9 m",
                                                   "144.0 769.9 l", "ls2 0.1 1.000 0.000 0.000 pc"};
    for (const bool withSlot : {false, true}) {
        SCOPED_TRACE(withSlot);
        const std::vector<std::string> out = lines(drawn(draw(withSlot)));
        ASSERT_GE(out.size(), followShapes.size());
        EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(followShapes.size()), out.end()), followShapes);
        // Makes sure that the two runs really took different ways; otherwise equal endings would
        // prove nothing.
        EXPECT_EQ(std::find(out.begin(), out.end(), "72.0 769.9 Ms1") != out.end(), withSlot);
    }
}

TEST_F(PsDevice, ManyKindsOfSymbolsStopDefiningProceduresAtTheLimit) {
    const std::string out = drawn([](VyrVgc *v) {
        v->deviceHeight = 8420;
        v->markerType = 3;
        v->fill.rgb = rgb4(0xFF0000);
        for (int16_t size = 1; size <= kVyrPsMarkerProcs + 10; ++size) {
            // Each size counts as a kind of its own. One unit is less than half a device unit, so
            // neighbouring sizes may look alike on the page and still get separate definitions.
            v->markerSize = static_cast<int16_t>(100 + size);
            vyrVgcMarker(v, 1524, 1524);
        }
    });
    int procedures = 0, calls = 0, polygons = 0;
    for (const std::string &l : lines(out)) {
        if (l.starts_with("/Mk")) ++procedures;
        else if (l.ends_with(" Mk" + std::to_string(kVyrPsMarkerProcs))) ++calls;
        else if (l.ends_with(" fc")) ++polygons;
    }
    EXPECT_EQ(procedures, kVyrPsMarkerProcs);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(polygons, 10) << "the symbols past the limit are polygons";
}

TEST_F(PsDevice, TheDeviceTableHoldsThePostScriptRecord) {
    vyrDevInit();
    EXPECT_EQ(vyrDevDriver(kVyrDevPostScript), &vyrPsDriver);
}

// Two outputs are open at once and drawn to in turn, so anything kept in a shared record, such as
// the colour or the failure mark, would show up in the wrong file.
TEST_F(PsDevice, EachOutputWorksOnItsOwnDriverRecord) {
    const std::string a = path("a.ps"), b = path("b.ps");
    VyrVgc *va = open(a);
    VyrVgc *vb = open(b);
    ASSERT_TRUE(va && vb);
    EXPECT_NE(va->driver, vb->driver);
    EXPECT_NE(va->driver, &vyrPsDriver);
    EXPECT_NE(vb->driver, &vyrPsDriver);
    ASSERT_EQ(vyrPsBegin(va, nullptr), 1);
    ASSERT_EQ(vyrPsBegin(vb, nullptr), 1);
    va->fill.rgb = rgb4(0xFF0000);
    vb->fill.rgb = rgb4(0x0000FF);
    for (int i = 0; i < 3; ++i) {
        va->driver->box(va, 0, 0, 10, 10);
        vb->driver->box(vb, 0, 0, 10, 10);
    }
    // One output failing leaves the other alone.
    va->driver->deviceWord2 = 1;
    EXPECT_EQ(vb->driver->deviceWord2, 0);
    EXPECT_EQ(vyrPsDriver.deviceWord2, 0);
    EXPECT_EQ(close(va), 0);
    EXPECT_EQ(close(vb), 1);
    EXPECT_FALSE(fs::exists(a));
    const std::string out = testpaths::readFile(b);
    EXPECT_EQ(out.find("1.000 0.000 0.000 fc"), std::string::npos);
    size_t blue = 0;
    for (size_t at = out.find("0.000 0.000 1.000 fc"); at != std::string::npos;
         at = out.find("0.000 0.000 1.000 fc", at + 1))
        ++blue;
    // One fill for each of the three boxes drawn to b, none lost and none added by the drawing to
    // a.
    EXPECT_EQ(blue, 3u);
    ASSERT_EQ(alerts().size(), 1u);
    if (library_) {
        EXPECT_NE(alerts()[0].find(a), std::string::npos) << alerts()[0];
    }
}

// A line break inside the name would end the comment, and the rest of the name would be read as
// PostScript. Both control characters become blanks in the title, while the file on disk keeps its
// real name.
TEST_F(PsDevice, TitleStaysOneCommentLine) {
    const std::string file = path("two\nlines\r.ps");
    VyrVgc *v = open(file);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(vyrPsBegin(v, nullptr), 1);
    ASSERT_EQ(close(v), 1);
    const std::vector<std::string> got = lines(testpaths::readFile(file));
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1], "%%Title: " + path("two lines .ps"));
    EXPECT_EQ(got[2].rfind("%%Creator: ", 0), 0u);
}

TEST_F(PsDevice, PreviewComesFirstBehindTheBinaryHeader) {
    const std::string preview = path("preview.tif");
    std::string tiff(1000, '\0');
    // Multiples of 7 run through all 256 byte values, zero, CR and LF among them, so a copy that
    // stops at a zero or converts line ends would not match.
    for (size_t i = 0; i < tiff.size(); ++i) tiff[i] = static_cast<char>(i * 7);
    testpaths::writeFile(preview, tiff);
    const std::string file = path("preview.eps");
    VyrVgc *v = open(file, 1, 1, preview.c_str());
    ASSERT_NE(v, nullptr);
    const VyrBox box{0, 0, 720, 720};
    ASSERT_EQ(vyrPsBegin(v, &box), 1);
    v->driver->box(v, 0, 0, 100, 100);
    ASSERT_EQ(close(v), 1);
    const std::string out = testpaths::readFile(file);
    ASSERT_GT(out.size(), 1030u);
    EXPECT_EQ(out.substr(0, 4), "\xC5\xD0\xD3\xC6");
    // The binary header takes 30 bytes and the preview 1000, so the PostScript starts at 1030. Its
    // length at offset 8 can be known only when the page is complete. The two zeros stand for a
    // metafile preview that is not there, and 0xFFFF means that no checksum is given.
    EXPECT_EQ(le32(out, 4), 1030u);
    EXPECT_EQ(le32(out, 8), out.size() - 1030);
    EXPECT_EQ(le32(out, 12), 0u);
    EXPECT_EQ(le32(out, 16), 0u);
    EXPECT_EQ(le32(out, 20), 30u);
    EXPECT_EQ(le32(out, 24), 1000u);
    EXPECT_EQ(bmptest::le16(out, 28), 0xFFFFu);
    EXPECT_EQ(out.substr(30, 1000), tiff);
    EXPECT_EQ(out.substr(1030, 25), "%!PS-Adobe-2.0 EPSF-2.0\r\n");
    EXPECT_EQ(out.substr(out.size() - 21), "showpage\r\n%%Trailer\r\n");
}

TEST_F(PsDevice, OpenFailuresLeaveNothingBehind) {
    const std::string missingFolder = path("no/such/folder/x.ps");
    // 250 letters and the extension make 253 characters, which common file systems still accept as
    // a name, so the failure comes from the limit on the title and not from creating the file.
    const std::string tooLong = path(std::string(250, 'n') + ".ps");
    const std::string file = path("x.eps");
    struct Case {
        const char *what;
        std::string out;
        std::string preview;  // empty: none
        bool noMemory;
        std::string alert;    // a text the alert holds (with the library)
    } cases[] = {
        {"a folder that does not exist", missingFolder, "", false, missingFolder},
        {"a preview that does not exist", file, path("nothing.tif"), false, file},
        {"no memory for the output", file, "", true, "memory"},
        {"a name longer than the title holds", tooLong, "", false, tooLong.substr(0, 100)},
    };
    for (const Case &c : cases) {
        alerts().clear();
        // Opened by hand because the test itself checks that the context closes normally after the
        // failed open, with no driver or state left on it.
        VyrVgc *v = vyrVgcOpen(kVyrDevPostScript, 0, nullptr, 0);
        ASSERT_NE(v, nullptr);
        if (c.noMemory) vyrMemFailNext();
        EXPECT_EQ(vyrPsOpen(v, c.out.c_str(), 1, 1, c.preview.empty() ? nullptr : c.preview.c_str(), 0), 0)
            << c.what;
        EXPECT_EQ(v->driver, nullptr) << c.what;
        EXPECT_EQ(v->driverState, nullptr) << c.what;
        EXPECT_EQ(vyrVgcClose(v), 1) << c.what;
        EXPECT_FALSE(fs::exists(c.out)) << c.what;
        ASSERT_EQ(alerts().size(), 1u) << c.what;
        if (library_) {
            // For the missing preview this is the name of the output, not that of the preview.
            EXPECT_NE(alerts()[0].find(c.alert), std::string::npos) << alerts()[0];
        }
    }
}

TEST_F(PsDevice, AMissingPrologFailsTheBeginAndTheFileIsDeletedWithoutASecondAlert) {
    // The scratch folder has no prolog file, so the begin cannot find one although the output
    // itself opens.
    vyrPsSetStartDirectory(path("").c_str());
    const std::string file = path("noprolog.ps");
    VyrVgc *v = open(file);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vyrPsBegin(v, nullptr), 0);
    ASSERT_EQ(alerts().size(), 1u);
    if (library_) {
        EXPECT_NE(alerts()[0].find("ZELKPS.INI"), std::string::npos) << alerts()[0];
    }
    EXPECT_EQ(close(v), 0);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PsDevice, AFailedWriteIsReportedOnceAtCloseAndTheFileDeleted) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails for lack of space. The link gives it a name in the scratch
    // folder, and deleting the output then removes the link and leaves the device alone.
    const std::string link = path("full.ps");
    fs::create_symlink("/dev/full", link);
    VyrVgc *v = open(link);
    ASSERT_NE(v, nullptr);
    // The result is not checked: with buffered writing the failure may show here or only later.
    // The 500 lines below give it enough text to reach the device.
    vyrPsBegin(v, nullptr);
    const VyrPoint p[] = {{0, 0}, {100, 100}};
    for (int i = 0; i < 500; ++i) v->driver->polyline(v, 2, p);
    EXPECT_TRUE(alerts().empty()) << "nothing is said before the close";
    EXPECT_EQ(close(v), 0);
    ASSERT_EQ(alerts().size(), 1u);
    if (library_) {
        EXPECT_NE(alerts()[0].find(link), std::string::npos) << alerts()[0];
    }
    EXPECT_FALSE(fs::is_symlink(link)) << "the output is deleted";
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(PsDevice, NoMemoryForAFontFailsTheOutputWithOneAlert) {
    const std::string file = path("nomemory.ps");
    VyrVgc *v = open(file);
    ASSERT_NE(v, nullptr);
    // Defining a font returns nothing, so the failure is kept in the output: the alert comes at
    // once, and the begin and the close then both return 0 without another.
    vyrMemFailNext();
    vyrVgcDefineFont(v, 1, "Helvetica");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(vyrPsBegin(v, nullptr), 0);
    EXPECT_EQ(close(v), 0);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(fs::exists(file));
}

// An EPS with a real preview: the memory bitmap device draws it, the TIFF
// writer writes it, and outside readers take both parts.
TEST_F(PsDevice, EpsWithATiffPreviewIsReadByGhostscriptAndTheTiffByLibtiff) {
    // The bitmap device needs the GUI started, which the other tests of this class do without. It
    // is stopped again once the preview and the page are written.
    ASSERT_TRUE(pfGuiStart("Zelk"));
    const std::string tif = path("drawn.tif");
    {
        VyrVgc *b = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
        ASSERT_NE(b, nullptr);
        b->deviceHeight = 40;
        const VyrRect rect{0, 0, 64, 40};
        ASSERT_EQ(vyrBmpOpen(b, &rect, 4, 72), 1);
        b->fill.rgb = rgb4(0xFF0000);
        const VyrBox box{4, 4, 30, 30};
        vyrVgcBar(b, &box);
        VyrFile f{};
        ASSERT_EQ(vyrFileCreate(&f, tif.c_str()), 1);
        ASSERT_EQ(vyrBmpSaveTiff(b, &f, tif.c_str(), nullptr), 1);
        ASSERT_EQ(vyrFileClose(&f), 1);
        // The TIFF file is complete and closed by now, so opening the EPS below can read it as its
        // preview.
        vyrVgcClose(b);
    }
    const std::string file = path("preview.eps");
    VyrVgc *v = open(file, 1, 1, tif.c_str());
    ASSERT_NE(v, nullptr);
    const VyrBox box{0, 0, 2000, 1000};
    ASSERT_EQ(vyrPsBegin(v, &box), 1);
    v->fill.rgb = rgb4(0x0000FF);
    v->driver->box(v, 0, 0, 2000, 1000);
    ASSERT_EQ(close(v), 1);
    pfGuiStop();

    const std::string out = testpaths::readFile(file);
    const std::string tiff = testpaths::readFile(tif);
    ASSERT_GT(out.size(), 30 + tiff.size());
    EXPECT_EQ(out.substr(30, tiff.size()), tiff);
    if (bmptest::haveTool("/usr/bin/tiffinfo")) {
        const std::string extracted = path("extracted.tif");
        // Cut out by the offset and length in the header, as an outside reader would do it, so
        // wrong numbers there make tiffinfo fail.
        testpaths::writeFile(extracted, out.substr(le32(out, 20), le32(out, 24)));
        EXPECT_EQ(bmptest::run("/usr/bin/tiffinfo -D '" + extracted + "'"), 0);
    }
    if (!haveGhostscript()) GTEST_SKIP() << "no Ghostscript";
    const Rendered r = renderWithGs(file, dir_, true);
    EXPECT_EQ(r.exitCode, 0) << r.said;
    // 2000 by 1000 tenths are 200 by 100 points, rendered at one pixel per point. The box fills
    // the whole picture, so the pixel at its middle must be blue.
    ASSERT_EQ(r.picture.width, 200) << r.said;
    ASSERT_EQ(r.picture.height, 100);
    EXPECT_EQ(r.at(100, 50), 0x0000FFu);
}
