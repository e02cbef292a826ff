// The Illustrator EPS device: header and trailer, colours, stroke and fill
// attributes, paths of both variants, text runs, failed writes and files
// that ghostscript renders with an operator prolog of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrai.h"
#include "layer/graphics/vyrcurve.h"
#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrtext.h"
#include "tests/layer/graphics/test_bitmap_support.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_vector_support.h"
#include "tests/layer/graphics/test_screen_support.h"

using screentest::fontNamed;

namespace {

using vectest::FailingSink;
using vectest::redirect;

// Splits a file that must end each line with CR LF: "a\r\nb\r\n" gives a and b. A last piece
// without its line end is reported as a failure and left out of the result, so later comparisons
// fail as well.
std::vector<std::string> splitLines(const std::string &bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without its line end: " << bytes.substr(at);
            break;
        }
        const std::string line = bytes.substr(at, end - at);
        // The search above stops only at the pair, so a lone CR or LF stays inside the line and is
        // caught here.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        lines.push_back(line);
        at = end + 2;
    }
    return lines;
}

// The fixed lines between the title and the drawing. body() looks for the last of them to find
// where the drawing starts.
const std::vector<std::string> kHeaderEnd = {"%%Pages: 1", "%%EndComments", "%%EndProlog", "%%BeginSetup",
                                             "%%EndSetup"};

// Holds a scratch directory and the contexts still to be closed. Contexts made by start() are
// listed in open_, and a test that closes one must go through close() or body(), or TearDown would
// close it a second time.
class AiTest : public screentest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The library is optional. When it cannot be opened the tests still run, but they skip the
        // checks on the wording of alerts.
        library_ = vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()) == 1;
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        // Contexts are closed first, while the library and the GUI are still there, because a
        // close that fails shows an alert with text from the library.
        for (VyrVgc *v : open_) vyrVgcClose(v);
        if (library_) vyrRsrcClose();
        GuiTest::TearDown();
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    // A context on device 6 with the device attached and its header written.
    VyrVgc *start(int16_t variant = 0, const std::string &name = "out.ai") {
        VyrVgc *v = vyrVgcOpen(kVyrDevIllustrator, 0, nullptr, 0);
        // An ASSERT needs a function without a result, so the checks here are EXPECTs and a
        // missing context is handed back as null.
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        // Listed before the device is attached, so that TearDown closes the context even if a
        // later step fails.
        open_.push_back(v);
        // Device units are tenths of a point: 6120 by 7920 is a page of 612 by 792 points, the
        // letter size.
        v->deviceWidth = 6120;
        v->deviceHeight = 7920;
        EXPECT_EQ(vyrAiOpen(v, path(name).c_str(), variant), 1);
        const VyrBox box{0, 0, 6120, 7920};
        EXPECT_EQ(vyrAiBegin(v, &box, 0, path(name).c_str()), 1);
        return v;
    }

    int16_t close(VyrVgc *v) {
        // The pointer leaves the list before the context is closed, since it must not be used
        // afterwards.
        std::erase(open_, v);
        return vyrVgcClose(v);
    }

    // The lines written between the header and the trailer.
    std::vector<std::string> body(VyrVgc *v, const std::string &name = "out.ai") {
        // The context is closed before the file is read, because closing writes the trailer and
        // the file is complete only then. After this call the context is gone.
        EXPECT_EQ(close(v), 1);
        std::vector<std::string> lines = splitLines(testpaths::readFile(path(name)));
        auto end = std::find(lines.begin(), lines.end(), "%%EndSetup");
        EXPECT_NE(end, lines.end());
        EXPECT_FALSE(lines.empty());
        // Without the header's last line there is no valid start for the range below, so an empty
        // body is returned after the failures are reported.
        if (end == lines.end() || lines.empty()) return {};
        EXPECT_EQ(lines.back(), "%%Trailer");
        return std::vector<std::string>(end + 1, lines.end() - 1);
    }

    bool library_ = false;
    std::string dir_;
    std::vector<VyrVgc *> open_;
};

TEST_F(AiTest, HeaderNamesTheBoxInPointsAndTheTitle) {
    // Box values are tenths of a point, so -15 is written as -1.50 and 7001 as 700.10. A box of
    // four zeros leaves the BoundingBox line out, while a single 1 is enough to bring it back.
    // Each control character of the title becomes one blank, so CR LF turns into two.
    struct Case {
        VyrBox box;
        const char *title;
        std::vector<std::string> expected;
    } cases[] = {
        {{-15, 20, 5000, 7001},
         "/tmp/chart.ai",
         {"%!PS-Adobe-2.0 EPSF-1.2", "%%Creator: Adobe Illustrator", "%%BoundingBox: -1.50 2.00 500.00 700.10",
          "%%Title: /tmp/chart.ai"}},
        {{0, 0, 0, 0}, "none", {"%!PS-Adobe-2.0 EPSF-1.2", "%%Creator: Adobe Illustrator", "%%Title: none"}},
        {{0, 0, 0, 1},
         "",
         {"%!PS-Adobe-2.0 EPSF-1.2", "%%Creator: Adobe Illustrator", "%%BoundingBox: 0.00 0.00 0.00 0.10",
          "%%Title: "}},
        // A line end in the title would start a line of PostScript.
        {{0, 0, 0, 0},
         "a\r\nshowpage\tb",
         {"%!PS-Adobe-2.0 EPSF-1.2", "%%Creator: Adobe Illustrator", "%%Title: a  showpage b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        VyrVgc *v = vyrVgcOpen(kVyrDevIllustrator, 0, nullptr, 0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(vyrAiOpen(v, path("h.ai").c_str(), 0), 1);
        // The 12345 appears in none of the expected headers: the third argument leaves no trace in
        // the file.
        EXPECT_EQ(vyrAiBegin(v, &c.box, 12345, c.title), 1);
        EXPECT_EQ(vyrVgcClose(v), 1);
        std::vector<std::string> expected = c.expected;
        expected.insert(expected.end(), kHeaderEnd.begin(), kHeaderEnd.end());
        // Nothing is drawn, so the trailer directly follows the end of the setup.
        expected.push_back("%%Trailer");
        EXPECT_EQ(splitLines(testpaths::readFile(path("h.ai"))), expected);
    }
}

TEST_F(AiTest, ColoursAreGreysOrCmykForStrokesFillsAndText) {
    // Three equal parts give a grey, 128 / 255 = 0.502. Others become CMYK with each part taken
    // from 1 and black left at zero: red 10 gives 1 - 10 / 255 = 0.961. Capital letters set the
    // stroke colour, small ones the fill colour.
    struct Case {
        VyrRgb4 rgb;
        const char *stroke, *fill;
    } cases[] = {
        {{128, 128, 128, 0}, "0.502 G", "0.502 g"},
        {{255, 0, 0, 0}, "0.000 1.000 1.000 0.000 K", "0.000 1.000 1.000 0.000 k"},
        {{0, 0, 0, 0}, "0.000 G", "0.000 g"},
        {{255, 255, 255, 0}, "1.000 G", "1.000 g"},
        {{10, 20, 30, 0}, "0.961 0.922 0.882 0.000 K", "0.961 0.922 0.882 0.000 k"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stroke);
        VyrVgc *v = start();
        // Line, fill and text each have a colour of their own. All three are set so that each
        // drawing call below shows the case's colour.
        v->line.rgb = c.rgb;
        v->fill.rgb = c.rgb;
        v->text.rgb = c.rgb;
        const VyrPoint line[2] = {{0, 0}, {10, 0}};
        v->driver->polyline(v, 2, line);
        v->driver->box(v, 0, 0, 10, 10);
        v->driver->textAdvances(v, 0, 0, "x", nullptr);
        const auto b = body(v);
        ASSERT_GE(b.size(), 20u);
        EXPECT_EQ(b[0], c.stroke);
        EXPECT_EQ(b[8], c.fill);   // after the polyline's 5 attribute and 3 path lines
        EXPECT_EQ(b[16], c.fill);  // the box is 7 path lines more; text takes the fill form
    }
}

TEST_F(AiTest, StrokeAttributesComeBeforeEveryPolyline) {
    // Widths are tenths of a point, so 25 becomes 2.50 w. A value of 2 at either end of the line
    // gives 1 J for the whole line, while 1 leaves it at 0 J. The dash pattern follows from the
    // type alone and does not grow with the width.
    struct Case {
        int16_t type, startEnd, endEnd, width;
        std::vector<std::string> attributes;
    } cases[] = {
        {1, 0, 0, 1, {"0.000 G", "0.10 w", "0 J", "[] 0 d", "%%Note:"}},
        {2, 0, 2, 25, {"0.000 G", "2.50 w", "1 J", "[6 1] 0 d", "%%Note:"}},
        {3, 2, 0, 10, {"0.000 G", "1.00 w", "1 J", "[2 2] 0 d", "%%Note:"}},
        {4, 1, 1, 10, {"0.000 G", "1.00 w", "0 J", "[5 1 1 1] 0 d", "%%Note:"}},
        {5, 0, 0, 10, {"0.000 G", "1.00 w", "0 J", "[4 2] 0 d", "%%Note:"}},
        {6, 0, 0, 10, {"0.000 G", "1.00 w", "0 J", "[4 1 1 1 1 1] 0 d", "%%Note:"}},
        {7, 0, 0, 10, {"0.000 G", "1.00 w", "0 J", "[] 0 d", "%%Note:"}},
        // Types outside the table keep to its ends.
        {0, 0, 0, 10, {"0.000 G", "1.00 w", "0 J", "[] 0 d", "%%Note:"}},
        {40, 0, 0, 10, {"0.000 G", "1.00 w", "0 J", "[] 0 d", "%%Note:"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        VyrVgc *v = start();
        v->line.type = c.type;
        v->line.startEnd = c.startEnd;
        v->line.endEnd = c.endEnd;
        v->deviceLineWidth = c.width;
        const VyrPoint line[3] = {{10, 20}, {-30, 45}, {1234, 5}};
        v->driver->polyline(v, 3, line);
        v->driver->polyline(v, 3, line);  // nothing is cached
        std::vector<std::string> one = c.attributes;
        one.insert(one.end(), {"1.00 2.00 m", "-3.00 4.50 L", "123.40 0.50 L", "S"});
        // The two calls must give the same nine lines twice, five of attributes and four of path.
        // Leaving out repeated attributes to save space would break this.
        std::vector<std::string> expected = one;
        expected.insert(expected.end(), one.begin(), one.end());
        EXPECT_EQ(body(v), expected);
    }
}

// The body must be completely empty: the check on the number of points has to come before the
// colour and the other attributes are written.
TEST_F(AiTest, FiguresOfOnePointWriteNothing) {
    VyrVgc *v = start();
    const VyrPoint one[1] = {{5, 5}};
    v->driver->polyline(v, 1, one);
    v->driver->polygon(v, 1, one, 0);
    const uint8_t flags[1] = {0};
    v->driver->strokePath(v, 0, flags, one);
    v->driver->fillPath(v, 0, flags, one);
    // The same figure once more, through the layer's call instead of the driver's slot.
    vyrVgcPolyline(v, 1, one);
    EXPECT_TRUE(body(v).empty());
}

TEST_F(AiTest, PolygonsAndBoxesAreFilledFigures) {
    VyrVgc *v = start();
    v->fill.rgb = {0, 0, 255, 0};
    v->driver->box(v, 10, 20, 110, 220);
    const VyrPoint tri[3] = {{0, 0}, {100, 0}, {50, 80}};
    v->driver->polygon(v, 3, tri, 0);
    // The box returns to its first corner with a line of its own, while the polygon stops at its
    // last point and leaves the closing to F. Blue 0, 0, 255 becomes 1 1 0 0 in CMYK.
    EXPECT_EQ(body(v), (std::vector<std::string>{"1.000 1.000 0.000 0.000 k", "%%Note:", "1.00 2.00 m", "11.00 2.00 L",
                                                 "11.00 22.00 L", "1.00 22.00 L", "1.00 2.00 L", "F",
                                                 "1.000 1.000 0.000 0.000 k", "%%Note:", "0.00 0.00 m", "10.00 0.00 L",
                                                 "5.00 8.00 L", "F"}));
}

// Points whose coordinates are i * 10 and i * 10 + 5, so that each shows as i.00 i.50.
std::vector<VyrPoint> numbered(int n) {
    // Every point has its own text, so a point that is missing, repeated or out of order shows up
    // in the comparison.
    std::vector<VyrPoint> p;
    for (int i = 0; i < n; ++i) p.push_back({static_cast<int16_t>(i * 10), static_cast<int16_t>(i * 10 + 5)});
    return p;
}
// For example at(3, "L") is "3.00 3.50 L".
std::string at(int i, const char *op) { return std::to_string(i) + ".00 " + std::to_string(i) + ".50 " + op; }
// Device units to points for arbitrary coordinates: 1000 and 2300 give "100.00 230.00", in the
// form the device writes.
std::string pt(VyrPoint p) {
    char b[40];
    std::snprintf(b, sizeof b, "%.2f %.2f", p.x / 10.0, p.y / 10.0);
    return b;
}
// Takes the index of the first control point, not of the curve's start: curve(4) names points 4, 5
// and 6. The start is left out because PostScript draws a curve from the current point.
std::string curve(int i) {
    return std::to_string(i) + ".00 " + std::to_string(i) + ".50 " + std::to_string(i + 1) + ".00 " +
           std::to_string(i + 1) + ".50 " + std::to_string(i + 2) + ".00 " + std::to_string(i + 2) + ".50 c";
}

TEST_F(AiTest, PlainVariantRepeatsTheFirstPointAndFollowsEachCurveWithItsEnd) {
    const auto p = numbered(7);
    // The curve flag sits on the point where the curve starts. Point 3 is that start here, 4 and 5
    // are the control points and 6 is the end. The path opens with an m for point 0, and the
    // point's own move flag then writes it again.
    const uint8_t flags[7] = {kVyrPathMove, 0, 0, kVyrPathBezier, 0, 0, 0};
    VyrVgc *v = start(0);
    v->fill.rgb = {0, 0, 0, 0};
    v->driver->fillPath(v, 7, flags, p.data());
    v->line.type = 3;
    v->deviceLineWidth = 5;
    v->driver->strokePath(v, 7, flags, p.data());
    // The straight piece from point 2 to the curve's start is kept.
    const std::vector<std::string> path = {at(0, "m"), at(0, "m"), at(1, "L"), at(2, "L"),
                                           at(3, "L"), curve(4),   at(6, "L")};
    // Filling and stroking write the same path lines. Only the attributes before them and the last
    // operator differ.
    std::vector<std::string> expected = {"0.000 g", "%%Note:"};
    expected.insert(expected.end(), path.begin(), path.end());
    expected.push_back("F");
    expected.insert(expected.end(), {"0.000 G", "0.50 w", "0 J", "[2 2] 0 d", "%%Note:"});
    expected.insert(expected.end(), path.begin(), path.end());
    expected.push_back("S");
    EXPECT_EQ(body(v), expected);
}

TEST_F(AiTest, PlainVariantDrawsCurvesOnFromWhereThePathStands) {
    // A curve that starts where the path already stands gets no line to its start: in the second
    // case point 3 ends one curve and starts the next, so curve(4) follows curve(1) directly. The
    // end of a curve is written as a line unless another curve goes on from it. In the third case
    // the first point has no flag and is repeated with L instead of m.
    struct Case {
        std::vector<uint8_t> flags;
        std::vector<std::string> path;
    } cases[] = {
        // A path that starts with a curve, and curves that follow each other.
        {{kVyrPathBezier, 0, 0, 0, 0}, {at(0, "m"), curve(1), at(3, "L"), at(4, "L")}},
        {{kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0}, {at(0, "m"), curve(1), curve(4), at(6, "L")}},
        // A new contour that starts with a curve.
        {{0, 0, kVyrPathMove | kVyrPathBezier, 0, 0, 0},
         {at(0, "m"), at(0, "L"), at(1, "L"), at(2, "m"), curve(3), at(5, "L")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.size());
        const auto p = numbered(static_cast<int>(c.flags.size()));
        VyrVgc *v = start(0);
        v->driver->fillPath(v, static_cast<int16_t>(c.flags.size()), c.flags.data(), p.data());
        // The test sets no fill colour, so this is the grey a context is opened with: 222 / 255 =
        // 0.871.
        std::vector<std::string> expected = {"0.871 g", "%%Note:"};
        expected.insert(expected.end(), c.path.begin(), c.path.end());
        expected.push_back("F");
        EXPECT_EQ(body(v), expected);
    }
}

TEST_F(AiTest, RoundedBoxKeepsItsStraightEdgesInBothVariants) {
    // Straight edges run between the corners' curves: each curve must be
    // preceded by a line to its own start.
    VyrPoint points[kVyrRoundBoxPoints];
    uint8_t flags[kVyrRoundBoxPoints];
    int16_t count = 0;
    const VyrBox box{1000, 2000, 3000, 2900};
    vyrRoundBoxPoints(&box, 300, points, flags, &count);
    // The arrays have exactly this many places, and the loops below depend on count staying within
    // them.
    ASSERT_EQ(count, kVyrRoundBoxPoints);
    std::vector<std::string> starts;
    for (int i = 0; i < count; ++i)
        if (flags[i] & kVyrPathBezier) starts.push_back(pt(points[i]) + " L");
    // One curve for each corner. The flagged points are the curve starts, and these are the lines
    // expected right before the curves.
    ASSERT_EQ(starts.size(), 4u);
    for (int16_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        VyrVgc *v = start(variant);
        v->driver->fillPath(v, count, flags, points);
        const auto b = body(v);
        std::vector<std::string> before;
        // Starts at 1 because each match looks back one line. A line that ends in " c" is a curve,
        // and the line before it must lead to the curve's start.
        for (size_t i = 1; i < b.size(); ++i)
            if (b[i].size() > 2 && b[i].substr(b[i].size() - 2) == " c") before.push_back(b[i - 1]);
        EXPECT_EQ(before, starts);
    }
}

TEST_F(AiTest, CompoundVariantWritesEachContourWithItsAttributes) {
    const auto p = numbered(8);
    // Two contours: points 0 to 2, and points 3 to 7. The second is a line from 3 to 4 and then a
    // curve from 4 through the control points 5 and 6 to 7.
    const uint8_t flags[8] = {kVyrPathMove, 0, 0, kVyrPathMove, kVyrPathBezier, 0, 0, 0};
    VyrVgc *v = start(1);
    v->fill.rgb = {0, 0, 0, 0};
    v->driver->fillPath(v, 8, flags, p.data());
    v->deviceLineWidth = 20;
    v->line.endEnd = 2;
    v->driver->strokePath(v, 8, flags, p.data());
    const std::vector<std::string> fill = {"0.000 g", "%%Note:"};
    const std::vector<std::string> stroke = {"0.000 G", "2.00 w", "1 J", "[] 0 d", "%%Note:"};
    // The whole path stands between *u and *U. Within it each contour has its own attributes and
    // its own painting operator, and unlike the plain variant it does not repeat the first point.
    auto compound = [&](const std::vector<std::string> &attributes, const char *end) {
        std::vector<std::string> e = {"*u"};
        e.insert(e.end(), attributes.begin(), attributes.end());
        e.insert(e.end(), {at(0, "m"), at(1, "L"), at(2, "L"), end});
        e.insert(e.end(), attributes.begin(), attributes.end());
        e.insert(e.end(), {at(3, "m"), at(4, "L"), curve(5), at(7, "L"), end, "*U"});
        return e;
    };
    std::vector<std::string> expected = compound(fill, "F");
    const auto s = compound(stroke, "S");
    expected.insert(expected.end(), s.begin(), s.end());
    EXPECT_EQ(body(v), expected);
}

TEST_F(AiTest, CurveFlagWithoutItsThreePointsIsAPlainPoint) {
    // Each curve start is one, two or three points short of its end.
    for (int n = 2; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const auto p = numbered(n);
        // Every point but the first claims to start a curve, yet a curve needs three points after
        // its start. With n = 4 point 1 has only points 2 and 3 behind it. Reading a curve there
        // would run past the end of the arrays, so each of these points must come out as a plain
        // line.
        std::vector<uint8_t> flags(static_cast<size_t>(n), kVyrPathBezier);
        flags[0] = 0;
        for (int16_t variant : {0, 1}) {
            VyrVgc *v = start(variant);
            v->driver->fillPath(v, static_cast<int16_t>(n), flags.data(), p.data());
            const auto b = body(v);
            std::vector<std::string> expected =
                variant ? std::vector<std::string>{"*u", "0.871 g", "%%Note:", at(0, "m")}
                        : std::vector<std::string>{"0.871 g", "%%Note:", at(0, "m"), at(0, "L")};
            // The points after the first are the same in both variants. Only the repeated first
            // point and the *u and *U around the contour differ.
            for (int i = 1; i < n; ++i) expected.push_back(at(i, "L"));
            expected.push_back("F");
            if (variant) expected.push_back("*U");
            EXPECT_EQ(b, expected);
        }
    }
}

TEST_F(AiTest, TextRunsAreEscapedAndCountedInThePlainVariant) {
    const int16_t helveticaBold = fontNamed("Helvetica Bold");
    ASSERT_GE(helveticaBold, 0);
    // Parentheses would end or nest the PostScript string and are written in octal, and a
    // backslash is doubled. Control characters such as the tab and 0x1f become blanks. Percent
    // signs, braces and brackets have no special meaning inside a string and stay.
    struct Case {
        const char *text;
        const char *body;  // as it appears between the parentheses
    } cases[] = {
        {"(a)", "\\050a\\051"},
        {"C:\\x", "C:\\\\x"},
        {"a\tb\x1f", "a b "},
        {"%{}[]", "%{}[]"},
    };
    for (const Case &c : cases) {
        for (int16_t variant : {0, 1}) {
            SCOPED_TRACE(std::string(c.text) + " variant " + std::to_string(variant));
            VyrVgc *v = start(variant);
            v->text.font = helveticaBold;
            v->text.size = 12;
            v->text.rgb = {0, 0, 0, 0};
            v->driver->textAdvances(v, 100, 205, c.text, nullptr);
            const std::string b = c.body;
            // Only the plain variant puts a count before the string. It counts the characters as
            // written, so the text C:\x, with its backslash doubled, has the count 5.
            const std::string show = variant == 0 ? std::to_string(b.size()) + " (" + b + ")t" : "(" + b + ")t";
            // A text takes five lines: colour, font, placement, string and end. The blanks of the
            // face name become hyphens, the size is written twice, and the position is in points,
            // so 205 becomes 20.50.
            EXPECT_EQ(body(v), (std::vector<std::string>{"0.000 g", "/_Helvetica-Bold 12.00 12.00 0 0 z",
                                                         "[1.00 0.00 -0.00 1.00 10.00 20.50]e", show, "T"}));
        }
    }
    // The count is of the escaped text: nine characters for "(a)".
    VyrVgc *v = start(0);
    v->driver->textAdvances(v, 0, 0, "(a)", nullptr);
    EXPECT_EQ(body(v).at(3), "9 (\\050a\\051)t");
}

TEST_F(AiTest, UpperHalfIsConvertedAndWrittenInOctalExceptInTheSymbolFont) {
    const int16_t symbol = vyrSymbolFontIndex();
    ASSERT_GT(symbol, 0);
    // An e acute and a C cedilla of the layer's set.
    const char text[] = {'x', static_cast<char>(0x82), static_cast<char>(0x80), 0};
    VyrVgc *v = start(1);
    v->text.font = fontNamed("Times New Roman");
    v->driver->textAdvances(v, 0, 0, text, nullptr);
    v->text.font = symbol;
    v->driver->textAdvances(v, 0, 0, text, nullptr);
    const auto b = body(v);
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(b[1], "/_Times-New-Roman 10.00 10.00 0 0 z");
    // In ordinary fonts the bytes are converted to Latin-1 first: 0x82 becomes 0xE9, octal 351,
    // and 0x80 becomes 0xC7, octal 307.
    EXPECT_EQ(b[3], "(x\\351\\307)t");
    EXPECT_EQ(b[6], "/_Symbol-Set 10.00 10.00 0 0 z");
    // The symbol font has a character set of its own, so the bytes are kept as they are: 0x82 is
    // octal 202 and 0x80 is octal 200.
    EXPECT_EQ(b[8], "(x\\202\\200)t");
}

TEST_F(AiTest, TextAnglesAreReducedToATurn) {
    // Angles are tenths of a degree, and the matrix is cosine, sine, minus sine, cosine, then the
    // position. -900 and 2700 are the same direction, and 4500 is 900 after one whole turn. The
    // smallest 16-bit value has no positive counterpart in 16 bits; ten turns added to it give
    // 36000 - 32768 = 3232. The signs of -0.00 are part of the comparison.
    struct Case {
        int16_t angle;
        const char *placement;
    } cases[] = {
        {0, "[1.00 0.00 -0.00 1.00 1.00 2.00]e"},
        {-900, "[-0.00 -1.00 1.00 -0.00 1.00 2.00]e"},
        {2700, "[-0.00 -1.00 1.00 -0.00 1.00 2.00]e"},
        {900, "[0.00 1.00 -1.00 0.00 1.00 2.00]e"},
        {4500, "[0.00 1.00 -1.00 0.00 1.00 2.00]e"},
        {-32768, "[0.80 -0.60 0.60 0.80 1.00 2.00]e"},  // 3232 tenths past whole turns
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        VyrVgc *v = start();
        v->text.angle = c.angle;
        v->driver->textAdvances(v, 10, 20, "A", nullptr);
        EXPECT_EQ(body(v).at(2), c.placement);
    }
}

TEST_F(AiTest, EmptyAndBlankTextsWriteNothingAndLongOnesAreCut) {
    VyrVgc *v = start(0);
    v->driver->textAdvances(v, 0, 0, "", nullptr);
    // A single blank counts as no text, but two blanks further down are written. The device must
    // not skip all blank strings alike.
    v->driver->textAdvances(v, 0, 0, " ", nullptr);
    EXPECT_TRUE(body(v).empty());

    // body() has closed the first context, so a new one is started. It writes over the same file
    // name.
    v = start(0);
    const std::string longText(700, 'q');
    v->driver->textAdvances(v, 0, 0, longText.c_str(), nullptr);
    v->driver->textAdvances(v, 0, 0, "  ", nullptr);  // two blanks are a text
    const auto b = body(v);
    ASSERT_EQ(b.size(), 10u);
    // Of the 700 characters 511 are kept, and the count before the string is that of the shortened
    // text.
    EXPECT_EQ(b[3], "511 (" + std::string(511, 'q') + ")t");
    EXPECT_EQ(b[8], "2 (  )t");
}

TEST_F(AiTest, TextReachesTheDeviceThroughTheLayersTextCalls) {
    VyrVgc *screen = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, nullptr, 0);
    ASSERT_NE(screen, nullptr);
    contexts_.push_back(screen);
    VyrVgc *v = start(0);
    v->text.font = fontNamed("Helvetica");
    v->text.size = 10;
    vyrVgcText(v, 0, 0, "plain");  // the device has no slot for whole strings
    // The marked text arrives as two runs, first the letters of normal size as HO and then the
    // subscript 2 at its smaller size.
    vyrVgcTextMarked(v, 1524, 1524, "H_2O");
    const auto b = body(v);
    // Two runs of five lines. The plain string above therefore added nothing to the file.
    ASSERT_EQ(b.size(), 10u);
    EXPECT_EQ(b[1], "/_Helvetica 10.00 10.00 0 0 z");
    EXPECT_EQ(b[3], "2 (HO)t");
    // Two thirds of 10 points, cut to the whole number 6.
    EXPECT_EQ(b[6], "/_Helvetica 6.00 6.00 0 0 z");  // the subscript, two thirds the size
    EXPECT_EQ(b[8], "1 (2)t");
}

TEST_F(AiTest, OpeningFailsCleanly) {
    VyrVgc *v = vyrVgcOpen(kVyrDevIllustrator, 0, nullptr, 0);
    // The same context goes through each failure in turn, so every step also shows that the
    // failure before it left the context usable.
    ASSERT_NE(v, nullptr);
    open_.push_back(v);
    // A file that cannot be created: no alert, nothing attached.
    EXPECT_EQ(vyrAiOpen(v, path("no/such/folder/x.ai").c_str(), 0), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(v->driverState, nullptr);
    // Failures that come from the file name give 0 without a message. Only the lack of memory
    // further down raises an alert.
    EXPECT_TRUE(screentest::boxes().empty());
    // A name longer than the state holds makes no file.
    const std::string longName = vectest::overlongPath(dir_, "x.ai");
    // An overlong name has to be refused before a file is created. Cutting it short would write to
    // a different path.
    EXPECT_EQ(vyrAiOpen(v, longName.c_str(), 0), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_FALSE(std::filesystem::exists(longName));
    EXPECT_TRUE(screentest::boxes().empty());
    // No memory: the alert, nothing attached, no file.
    vyrMemFailNext();
    EXPECT_EQ(vyrAiOpen(v, path("m.ai").c_str(), 0), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("m.ai")));
    // The count is for the whole test so far, which also confirms that the two earlier failures
    // showed nothing.
    ASSERT_EQ(screentest::boxes().size(), 1u);
    if (library_) {
        EXPECT_NE(screentest::boxes()[0].find("not enough memory"), std::string::npos);
    }
    // Without the device, beginning writes nothing and fails.
    const VyrBox box{0, 0, 1, 1};
    // No device was attached by the failed openings, so there is no file to write the header to. A
    // null context gets the same answer of 0.
    EXPECT_EQ(vyrAiBegin(v, &box, 0, "t"), 0);
    EXPECT_EQ(vyrAiBegin(nullptr, &box, 0, "t"), 0);
    // A context with a device is not taken over.
    ASSERT_EQ(vyrAiOpen(v, path("a.ai").c_str(), 0), 1);
    VyrDriver *first = v->driver;
    // The refusal comes before the file is created, so b.ai must not exist, and the first driver
    // stays in place.
    EXPECT_EQ(vyrAiOpen(v, path("b.ai").c_str(), 0), 0);
    EXPECT_EQ(v->driver, first);
    EXPECT_FALSE(std::filesystem::exists(path("b.ai")));
}

TEST_F(AiTest, EachContextWritesThroughItsOwnRecord) {
    VyrVgc *a = start(0, "a.ai");
    VyrVgc *b = start(1, "b.ai");
    // The output file is part of the driver record. If two contexts shared one, their drawings
    // would end up in the same file.
    ASSERT_NE(a->driver, b->driver);
    EXPECT_NE(a->driver, &vyrAiDriver);
    // The common record serves as a pattern and must stay unused: with two contexts open it still
    // has no stream.
    EXPECT_EQ(vyrAiDriver.deviceWord2, 0);
    EXPECT_EQ(vyrAiDriver.outFile.stream, nullptr);
    // The capability words and slots of the device.
    for (const VyrDriver *d : {static_cast<const VyrDriver *>(a->driver), &vyrAiDriver}) {
        // A context's own record must offer the same capabilities and slots as the common one.
        EXPECT_EQ(d->version, 1);
        EXPECT_EQ(d->maxLineWidth, 1);
        EXPECT_EQ(d->wideLines, 1);
        EXPECT_EQ(d->wideDashedLines, 1);
        EXPECT_EQ(d->lineEnds, 0);
        EXPECT_EQ(d->gradientFill, 0);
        EXPECT_EQ(d->hatchFill, 0);
        EXPECT_NE(d->close, nullptr);
        EXPECT_NE(d->fillPath, nullptr);
        EXPECT_NE(d->strokePath, nullptr);
        EXPECT_NE(d->polyline, nullptr);
        EXPECT_NE(d->polygon, nullptr);
        EXPECT_NE(d->box, nullptr);
        EXPECT_NE(d->textAdvances, nullptr);
        // The slots checked for null from here on matter as much as the filled ones. The layer
        // looks at them to decide whether it must build a figure from others, as with the rounded
        // boxes and markers of the rendering test.
        EXPECT_EQ(d->drawText, nullptr);
        EXPECT_EQ(d->arcPie, nullptr);
        EXPECT_EQ(d->roundBox, nullptr);
        EXPECT_EQ(d->fillRoundBox, nullptr);
        EXPECT_EQ(d->marker, nullptr);
        EXPECT_EQ(d->clipPath, nullptr);
        EXPECT_EQ(d->markedText, nullptr);
    }
    // A failed write in one leaves the other writing.
    FailingSink sink;
    // Only the record of the first context is redirected. The second keeps writing to its real
    // file.
    redirect(&a->driver->outFile, &sink, false);
    a->driver->box(a, 0, 0, 5, 5);
    b->driver->box(b, 0, 0, 5, 5);
    EXPECT_EQ(close(a), 0);
    // The eight lines of one box, complete in spite of the other context's failure.
    EXPECT_EQ(body(b, "b.ai").size(), 8u);
}

TEST_F(AiTest, FirstFailedWriteStopsTheOutputAndCloseReportsItOnce) {
    // room is the number of bytes the sink accepts. The header for this box and title takes about
    // 170 bytes, so 0 fails on the first line, 150 inside the header and 400 in the drawing. In
    // the buffered case a failure may come to light only when the buffer is written out.
    struct Case {
        size_t room;
        bool buffered;
    } cases[] = {{0, false}, {150, false}, {400, false}, {150, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        // Alerts are counted for each case, so those of the case before must go first.
        screentest::boxes().clear();
        VyrVgc *v = vyrVgcOpen(kVyrDevIllustrator, 0, nullptr, 0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(vyrAiOpen(v, path("fail.ai").c_str(), 0), 1);
        // The file has to exist before the output is redirected, or its absence at the end would
        // prove nothing about its removal.
        ASSERT_TRUE(std::filesystem::exists(path("fail.ai")));
        FailingSink sink;
        sink.room = c.room;
        redirect(&v->driver->outFile, &sink, c.buffered);
        const VyrBox box{0, 0, 100, 100};
        const int16_t begun = vyrAiBegin(v, &box, 0, "t");
        const VyrPoint line[3] = {{0, 0}, {100, 0}, {100, 100}};
        // Twenty rounds write far more than 400 bytes, so the largest room runs out too.
        for (int i = 0; i < 20; ++i) {
            v->driver->polyline(v, 3, line);
            v->driver->box(v, 0, 0, 50, 50);
            v->driver->textAdvances(v, 0, 0, "text", nullptr);
        }
        // With a buffer the moment of the failure is not fixed, so the result of the header and
        // the number of refused writes are checked only without one.
        if (!c.buffered) {
            // 200 lies between the two rooms that matter: with 150 bytes the header cannot be
            // finished, with 400 it can.
            EXPECT_EQ(begun, c.room >= 200 ? 1 : 0);
            EXPECT_EQ(sink.refusedWrites, 1) << "nothing is written after the first failure";
            // What was written are whole lines, up to the one that failed.
            EXPECT_LE(sink.bytes.size(), c.room);
            if (!sink.bytes.empty()) {
                EXPECT_EQ(sink.bytes.substr(sink.bytes.size() - 2), "\r\n");
            }
        }
        // However early the failure was, it is reported by the close: the result is 0, the
        // incomplete file is deleted and a single alert names it.
        EXPECT_EQ(vyrVgcClose(v), 0);
        EXPECT_FALSE(std::filesystem::exists(path("fail.ai")));
        ASSERT_EQ(screentest::boxes().size(), 1u);
        if (library_) {
            EXPECT_NE(screentest::boxes()[0].find(path("fail.ai")), std::string::npos);
        }
    }
}

// Definitions of the operators the file uses, as a reader of such files
// supplies them: colours kept apart for strokes and fills, text objects
// placed by their matrix.
// A page ghostscript rendered as a binary PPM: 0xRRGGBB per pixel, top line first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    // Rows follow each other without gaps, so in a picture 612 wide the pixel x = 5, y = 2 is
    // element 1229. A position beyond the data throws instead of reading stray memory.
    uint32_t at(int x, int y) const { return rgb.at(static_cast<size_t>(y) * static_cast<size_t>(width) + x); }
};

// The header's fields may be parted by comments ("#" to the line end).
Picture readPpm(const std::string &bytes) {
    Picture p;
    size_t at = 0;
    // Each call moves at on to just behind the field it returns. At the end of the input the field
    // is empty, which atoi turns into 0, so a header that is cut short fails the checks below.
    auto field = [&]() -> std::string {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
                // After a comment the search starts over, since blanks or another comment may
                // follow.
                continue;
            }
            break;
        }
        const size_t from = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(from, at - from);
    };
    const std::string magic = field();
    p.width = std::atoi(field().c_str());
    p.height = std::atoi(field().c_str());
    const int maxValue = std::atoi(field().c_str());
    // Exactly one blank is skipped. The next byte is already a pixel even if its value looks like
    // a blank.
    const size_t start = at + 1;  // one blank after the last field
    const size_t n = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
    // The sizes are tested before the length, because a negative width or height would make n
    // meaningless. The length test keeps the loop below inside the data.
    if (magic != "P6" || maxValue != 255 || p.width <= 0 || p.height <= 0 || bytes.size() < start + 3 * n)
        return Picture{};
    for (size_t i = 0; i < n; ++i) {
        const auto *q = reinterpret_cast<const uint8_t *>(bytes.data() + start + 3 * i);
        // The bytes are widened before the shift; red 255, green 0 and blue 0 give 0xFF0000.
        p.rgb.push_back(uint32_t{q[0]} << 16 | uint32_t{q[1]} << 8 | q[2]);
    }
    return p;
}

// PostScript has a single current colour, so g, G, k and K only store theirs and the painting
// operators set it just before use. z removes the first character of the font name, so that
// _Helvetica-Bold finds Helvetica-Bold. t shows the string and leaves the count of the plain
// variant on the stack; e has put a mark there, and T clears everything down to it. That lets one
// prolog serve both variants.
const char kProlog[] = R"(%!PS
/_fill {0 setgray} def /_stroke {0 setgray} def
/g {/_fv exch def /_fill {_fv setgray} def} def
/G {/_sv exch def /_stroke {_sv setgray} def} def
/k {4 array astore /_fv exch def /_fill {_fv aload pop setcmykcolor} def} def
/K {4 array astore /_sv exch def /_stroke {_sv aload pop setcmykcolor} def} def
/w /setlinewidth load def /J /setlinecap load def /d /setdash load def
/m /moveto load def /L /lineto load def /c /curveto load def
/F {_fill eofill} def /S {_stroke stroke} def
/*u {} def /*U {} def
/z {pop pop pop exch dup length string cvs dup length 1 sub 1 exch getinterval cvn findfont exch scalefont setfont} def
/e {gsave concat 0 0 moveto mark} def
/t {_fill show} def
/T {cleartomark grestore} def
)";

TEST_F(AiTest, GhostscriptRendersADrawingOfEveryKindOfFigure) {
    if (!bmptest::haveTool("/usr/bin/gs")) GTEST_SKIP() << "ghostscript is not installed";
    VyrVgc *screen = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, nullptr, 0);
    ASSERT_NE(screen, nullptr);
    contexts_.push_back(screen);
    testpaths::writeFile(path("prolog.ps"), kProlog);

    for (int16_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        const std::string name = "drawing" + std::to_string(variant) + ".ai";
        VyrVgc *v = start(variant, name);
        // A red square an inch wide, an inch from the top left corner.
        v->fill = vyrFillBlack;
        v->fill.rgb = {255, 0, 0, 0};
        // The layer's units are 1524 to the inch, measured from the top left corner. The square
        // runs from one inch to two in both directions.
        const VyrBox red{1524, 1524, 3048, 3048};
        vyrVgcBar(v, &red);
        // A grey rounded box, a hatched one, a pie and an arc, a dashed arrow.
        v->fill.rgb = {128, 128, 128, 0};
        const VyrBox round{4000, 1524, 6000, 3048};
        vyrVgcRoundBoxFill(v, &round);
        v->fill.interior = 3;
        v->fill.style = 2;
        const VyrBox hatched{6500, 1524, 8000, 3048};
        vyrVgcBar(v, &hatched);
        v->fill = vyrFillBlack;
        v->fill.rgb = {0, 128, 0, 0};
        vyrVgcPie(v, 3000, 6000, 1200, 800, 300, 2400);
        v->line.rgb = {0, 0, 200, 0};
        v->line.width = 60;
        v->line.type = 2;
        v->line.endEnd = 1;
        vyrVgcArc(v, 6000, 6000, 1000, 1000, 0, 2700);
        const VyrPoint zig[4] = {{1000, 9000}, {3000, 8000}, {5000, 9500}, {7000, 8200}};
        vyrVgcPolyline(v, 4, zig);
        v->line = vyrLineSolid;
        vyrVgcRoundBox(v, &round);
        v->markerType = 3;
        v->markerSize = 300;
        vyrVgcMarker(v, 8000, 6000);
        // Texts with parentheses, an upper-half letter, markup and a symbol.
        v->text.font = fontNamed("Times New Roman Italic");
        v->text.size = 14;
        v->text.angle = 300;
        // The parentheses at the end are in the wrong order and a backslash stands before them.
        // Without escaping, the string would end too early and the interpreter would stop with an
        // error.
        vyrVgcTextMarked(v, 1524, 12000, "f(x) = x^2 + \xe9\x01 \\ )(");
        v->text.angle = 0;
        v->text.style = kVyrTextUnderline;
        vyrVgcTextMarked(v, 1524, 14000, "H_2SO_4");
        // The file must be closed before ghostscript reads it, or the trailer and buffered lines
        // could be missing.
        ASSERT_EQ(close(v), 1);

        const std::string file = path(name);
        // The first run reads the messages and the second the exit status, so an error is noticed
        // through either. The nullpage device interprets everything but draws no picture.
        const std::string said = bmptest::runOutput(
            "/usr/bin/gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage '" + path("prolog.ps") + "' '" + file + "'",
            dir_);
        EXPECT_EQ(said.find("Error"), std::string::npos) << said;
        EXPECT_EQ(bmptest::run("/usr/bin/gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage '" + path("prolog.ps") +
                               "' '" + file + "'"),
                  0);

        // Rendered at 72 dots per inch on a letter page, the square covers
        // pixels 72 to 144 from the left and the top.
        const std::string ppm = path("page.ppm");
        // Both variants render to the same file name. Removing the page of the first makes sure
        // that a failed second run is not judged by the old picture.
        std::remove(ppm.c_str());
        // At 72 dots per inch one pixel is one point. The drawing has no showpage of its own, so
        // the command adds it after the file; without it no page would be written.
        ASSERT_EQ(bmptest::run("/usr/bin/gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 "
                               "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile='" +
                               ppm + "' '" + path("prolog.ps") + "' '" + file + "' -c showpage"),
                  0);
        const Picture d = readPpm(testpaths::readFile(ppm));
        ASSERT_EQ(d.width, 612);
        ASSERT_EQ(d.height, 792);
        // The red is a CMYK colour, which ghostscript shows as the red of its colour profile.
        auto isRed = [](uint32_t c) { return (c >> 16) > 200 && (c >> 8 & 0xFF) < 64 && (c & 0xFF) < 64; };
        // One pixel in the middle and two just inside the corners at 72 and 144.
        EXPECT_PRED1(isRed, d.at(108, 108));
        EXPECT_PRED1(isRed, d.at(75, 75));
        EXPECT_PRED1(isRed, d.at(141, 141));
        // Four pixels outside the left and right edges the paper must still be white, which
        // catches a square that is shifted or too wide.
        EXPECT_EQ(d.at(68, 108), 0xFFFFFFu);
        EXPECT_EQ(d.at(148, 108), 0xFFFFFFu);
        // The grey rounded box, between its rounded corners.
        EXPECT_EQ(d.at(234, 108), 0x808080u);
    }
}

// An open circle of a wide line is a ring of two contours in one path: a
// reader that fills by the non-zero rule (Ghostscript after the painting
// operators of Illustrator 88) fills the ring, not the white inside it.
TEST_F(AiTest, GhostscriptRendersAnOpenMarkerOfAWideLineOpen) {
    if (!bmptest::haveTool("/usr/bin/gs")) GTEST_SKIP() << "ghostscript is not installed";
    VyrVgc *v = start(0, "ring.ai");
    v->fill = vyrFillBlack;
    v->line = vyrLineSolid;
    v->line.width = 127;  // 6 points
    // 80 points wide, its centre 200 points from the left and the top.
    vyrDrawMarker(v, 4234, 4234, 6, 1694);
    ASSERT_EQ(close(v), 1);
    const std::string ppm = path("ring.ppm");
    // The prolog comes from the test data and not from kProlog, whose F fills by the even-odd
    // rule. That rule would leave the inside white whatever the direction of the two contours, and
    // the test could not fail.
    ASSERT_EQ(bmptest::run("/usr/bin/gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 "
                           "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile='" +
                           ppm + "' '" + testpaths::dataDir() + "/export/ai88.ps' '" + path("ring.ai") +
                           "' -c showpage"),
              0);
    const Picture d = readPpm(testpaths::readFile(ppm));
    ASSERT_EQ(d.height, 792);
    // The circle has a radius of 40 pixels and its line is 6 wide, so the ring covers about 37 to
    // 43 pixels from the centre. 32 is still inside, 40 is in the middle of the line and 50 is
    // outside.
    for (int x : {200, 220, 232}) EXPECT_EQ(d.at(x, 200), 0xFFFFFFu) << "inside, " << x - 200 << " from the centre";
    EXPECT_EQ(d.at(240, 200), 0u) << "the ring";
    // The same distance of 40 pixels, this time straight above the centre, so the ring is checked
    // in both directions.
    EXPECT_EQ(d.at(200, 160), 0u) << "the ring";
    EXPECT_EQ(d.at(250, 200), 0xFFFFFFu) << "outside";
}

}  // namespace
