// The HP-GL device: initialisation and end, pens, line types, polylines with
// arrow heads, filled rectangles, arcs and wedges, labels, failed writes, and
// whole drawings read back by a small plotter that checks every command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrhpgl.h"
#include "layer/graphics/vyrtext.h"
#include "tests/layer/graphics/test_bitmap_support.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_vector_support.h"

using bmptest::alerts;

namespace {

using vectest::FailingSink;
using vectest::redirect;

// One command: its two letters and its parameters, or a label's text.
struct Command {
    std::string name;
    std::vector<double> params;
    std::string label;
};

// Splits a plotter file into commands. Every command ends in ";" (a label in
// the end-of-text character); blanks may follow the letters, line ends may
// stand between commands. Anything else is a fault of the file.
std::vector<Command> parse(const std::string &bytes) {
    std::vector<Command> out;
    size_t i = 0;
    auto skipLineEnds = [&] {
        while (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    };
    for (skipLineEnds(); i < bytes.size(); skipLineEnds()) {
        // The length test comes first, so the two letters are never read past the end of the file.
        if (i + 2 > bytes.size() || !std::isupper(static_cast<unsigned char>(bytes[i])) ||
            !std::isupper(static_cast<unsigned char>(bytes[i + 1]))) {
            ADD_FAILURE() << "no command at " << i << ": " << bytes.substr(i, 20);
            return out;
        }
        Command c;
        c.name = bytes.substr(i, 2);
        i += 2;
        // Labels have to be taken out before the search for ";", since their text may hold one, as
        // "a;b" does in the label test.
        if (c.name == "LB") {
            const size_t end = bytes.find('\3', i);
            if (end == std::string::npos) {
                ADD_FAILURE() << "a label without its end";
                return out;
            }
            c.label = bytes.substr(i, end - i);
            i = end + 1;
            out.push_back(c);
            continue;
        }
        const size_t end = bytes.find(';', i);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a command without its end: " << c.name;
            return out;
        }
        std::string args = bytes.substr(i, end - i);
        i = end + 1;
        size_t a = 0;
        while (a < args.size() && args[a] == ' ') ++a;
        args = args.substr(a);
        // std::stod skips leading white space, so a line end in front of a number would otherwise
        // go unnoticed.
        if (args.find_first_of("\r\n;") != std::string::npos) ADD_FAILURE() << "line end inside " << c.name;
        size_t p = 0;
        while (p < args.size()) {
            size_t used = 0;
            // The count of characters used moves the position on to the comma: "3,1.0" gives 3
            // after one character, then 1.0. Text that is no number makes std::stod throw, which
            // fails the test.
            c.params.push_back(std::stod(args.substr(p), &used));
            p += used;
            if (p < args.size()) {
                EXPECT_EQ(args[p], ',') << c.name << " " << args;
                ++p;
            }
        }
        out.push_back(c);
    }
    return out;
}

struct Segment {
    int pen;
    double x1, y1, x2, y2;
};

// A plotter that follows the commands: pens, pen up and down, absolute
// moves and draws, with the state each command leaves.
struct Plot {
    std::vector<Segment> segments;
    std::vector<Command> fills;  // RA and WG, with the pen in params' front
    std::vector<Command> arcs;   // AA
    std::vector<std::string> labels;
    std::vector<int> pensUsed;
    int pen = 0;
    bool down = false;
    bool absolute = false;
    // The current position, changed by PA, PD and PU alone; fills, arcs and labels leave it where
    // it was.
    double x = 0, y = 0;
    bool scaledAtEnd = true;  // SC 0,4000,0,4000 in force
    bool initialised = false;
    std::string fault;
};

Plot plot(const std::vector<Command> &commands) {
    Plot p;
    // The least and greatest number of parameters for each command the driver may write. LB has
    // none because its text is kept in the label field.
    static const std::map<std::string, std::pair<int, int>> arity = {
        {"IN", {0, 0}},    {"SP", {0, 1}}, {"PT", {1, 1}}, {"CS", {1, 1}},    {"SS", {0, 0}},
        {"IP", {4, 4}},    {"SC", {4, 4}}, {"LT", {0, 2}}, {"PA", {0, 1000}}, {"PD", {0, 1000}},
        {"PU", {0, 1000}}, {"RA", {2, 2}}, {"AA", {3, 4}}, {"WG", {3, 4}},    {"FT", {1, 3}},
        {"SL", {1, 1}},    {"SI", {2, 2}}, {"DI", {2, 2}}, {"LB", {0, 0}}};
    // Takes the parameters as coordinate pairs and moves along them, recording a segment for each
    // pair only while the pen is down. The same routine therefore serves PA, PD and PU, provided
    // the pen state is set first.
    auto points = [&](const Command &c) {
        for (size_t k = 0; k + 1 < c.params.size(); k += 2) {
            if (p.down) p.segments.push_back({p.pen, p.x, p.y, c.params[k], c.params[k + 1]});
            p.x = c.params[k];
            p.y = c.params[k + 1];
        }
    };
    for (const Command &c : commands) {
        const auto a = arity.find(c.name);
        if (a == arity.end()) {
            // Faults are gathered as text instead of failing here, so a test can compare the whole
            // string with "" and show every problem at once.
            p.fault += "unknown " + c.name + "; ";
            continue;
        }
        const int n = static_cast<int>(c.params.size());
        if (n < a->second.first || n > a->second.second) p.fault += "parameters of " + c.name + "; ";
        if ((c.name == "PA" || c.name == "PD" || c.name == "PU") && n % 2) p.fault += "odd " + c.name + "; ";
        // This is set before the check below, so IN itself does not count as a command ahead of
        // the initialisation.
        if (c.name == "IN") p.initialised = true;
        if (!p.initialised) p.fault += c.name + " before IN; ";
        if (c.name == "SP") {
            // SP without a number puts the pen away, as the closing sequence does. That leaves pen
            // 0 and adds nothing to the list of pens used.
            p.pen = n ? static_cast<int>(c.params[0]) : 0;
            if (n) p.pensUsed.push_back(p.pen);
        } else if (c.name == "SC") {
            // Arcs and wedges replace the scale for a moment; the last SC decides, so this ends up
            // false if one of them failed to restore it.
            p.scaledAtEnd = c.params == std::vector<double>{0, 4000, 0, 4000};
        } else if (c.name == "PA") {
            p.absolute = true;
            points(c);
        } else if (c.name == "PD") {
            if (!p.absolute) p.fault += "PD before PA; ";
            p.down = true;
            points(c);
        } else if (c.name == "PU") {
            p.down = false;
            points(c);
        } else if (c.name == "RA" || c.name == "WG") {
            Command f = c;
            // The pen goes in front of the command's own parameters, so params[0] is the pen and
            // the coordinates or the radius start at params[1].
            f.params.insert(f.params.begin(), p.pen);
            p.fills.push_back(f);
        } else if (c.name == "AA") {
            if (!p.down) p.fault += "AA with the pen up; ";
            p.arcs.push_back(c);
        } else if (c.name == "LB") {
            p.labels.push_back(c.label);
        }
    }
    return p;
}

// Gives each test contexts that write to named plotter files, and closes whatever a test leaves
// open. A test draws between start() and body() or close(), and body() returns only the bytes that
// the drawing itself added.
class HpglTest : public bmptest::AlertTest {
protected:
    void TearDown() override {
        for (VyrVgc *v : open_) vyrVgcClose(v);
        open_.clear();
        AlertTest::TearDown();
    }

    VyrVgc *start(const std::string &name = "out.plt") {
        VyrVgc *v = vyrVgcOpen(kVyrDevHpgl, 0, nullptr, 0);
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        // The context is registered before its file is opened, so TearDown closes it even when one
        // of the next steps fails.
        open_.push_back(v);
        EXPECT_EQ(vyrHpglOpen(v, path(name).c_str()), 1);
        EXPECT_EQ(vyrHpglBegin(v), 1);
        // With this width black lines come out as pen 1, which is why so many expected strings
        // begin with "SP1;PT 0.1;".
        v->deviceLineWidth = 1;
        return v;
    }

    int16_t close(VyrVgc *v) {
        // Forgetting the context first keeps TearDown from closing it a second time.
        std::erase(open_, v);
        return vyrVgcClose(v);
    }

    // What was written between the initialisation and the end.
    std::string body(VyrVgc *v, const std::string &name = "out.plt") {
        // The file can be read only after closing, as the end sequence is expected in it.
        EXPECT_EQ(close(v), 1);
        const std::string all = testpaths::readFile(path(name));
        EXPECT_EQ(all.rfind(kBegin, 0), 0u);
        EXPECT_GE(all.size(), kBegin.size() + kEnd.size());
        // On a shorter file the subtractions below would wrap round and substr would throw.
        if (all.size() < kBegin.size() + kEnd.size()) return {};
        EXPECT_EQ(all.substr(all.size() - kEnd.size()), kEnd);
        return all.substr(kBegin.size(), all.size() - kBegin.size() - kEnd.size());
    }

    // The IP and SC ranges are equal, so one user unit is one plotter unit. Pen 2 is selected
    // here, before any drawing chooses its own.
    const std::string kBegin = "IN;SP2;CS 33;SS;IP 0,0,4000,4000;SC 0,4000,0,4000;\r\n";
    const std::string kEnd = "PU;SP;\r\n";
    std::vector<VyrVgc *> open_;
};

TEST_F(HpglTest, InitialisationAndEndFrameTheDrawing) {
    VyrVgc *v = start();
    EXPECT_EQ(body(v), "");
    const Plot p = plot(parse(testpaths::readFile(path("out.plt"))));
    EXPECT_EQ(p.fault, "");
    EXPECT_TRUE(p.scaledAtEnd);
}

// Grey, meaning three equal components, selects pens 1 to 5 by line width: 12 units give 0.3, 20
// give 0.5, 28 give 0.7, and zero or negative widths fall to the thinnest. Any other colour takes
// pen 6, 7 or 8 for its largest component, red, green or blue, whatever the width. On a tie red
// goes before green and green before blue, so yellow is pen 6 and cyan pen 7; the nearly black
// {1,2,3} is already blue.
TEST_F(HpglTest, PensFollowGreyWidthsAndDominantColours) {
    struct Case {
        VyrRgb4 rgb;
        int16_t width;
        const char *pen;
    } cases[] = {
        {{0, 0, 0, 0}, 1, "SP1;PT 0.1;"},        {{0, 0, 0, 0}, 12, "SP2;PT 0.3;"},
        {{0, 0, 0, 0}, 40, "SP5;PT 0.9;"},       {{0, 0, 0, 0}, 0, "SP1;PT 0.1;"},
        {{0, 0, 0, 0}, -50, "SP1;PT 0.1;"},      {{90, 90, 90, 0}, 20, "SP3;PT 0.5;"},
        {{255, 255, 255, 0}, 28, "SP4;PT 0.7;"}, {{255, 0, 0, 0}, 40, "SP6;PT 0.3;"},
        {{0, 0, 255, 0}, 1, "SP8;PT 0.3;"},      {{255, 255, 0, 0}, 1, "SP6;PT 0.3;"},
        {{0, 200, 0, 0}, 1, "SP7;PT 0.3;"},      {{0, 255, 255, 0}, 1, "SP7;PT 0.3;"},
        {{255, 0, 255, 0}, 1, "SP6;PT 0.3;"},    {{1, 2, 3, 0}, 1, "SP8;PT 0.3;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pen);
        VyrVgc *v = start();
        v->line.rgb = c.rgb;
        v->deviceLineWidth = c.width;
        const VyrPoint line[2] = {{0, 0}, {100, 0}};
        // Calling the driver directly bypasses the layer's conversion, so these coordinates are
        // plotter units and appear unchanged in the output.
        v->driver->polyline(v, 2, line);
        EXPECT_EQ(body(v), std::string(c.pen) + "\r\nLT;PA 0,0;\r\nPD 100,0;PU;\r\n");
    }
}

TEST_F(HpglTest, LineTypesBecomePatterns) {
    // Indexed by line type. Types 2 to 6 have a dash pattern, while 0, 1 and the values beyond 6
    // are drawn solid, which is LT without parameters.
    const char *patterns[] = {"LT;",       "LT;",       "LT 3,1.0;", "LT 1,1.0;", "LT 4,1.0;",
                              "LT 2,1.0;", "LT 6,1.0;", "LT;",       "LT;"};
    for (int16_t type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type);
        VyrVgc *v = start();
        v->line.type = type;
        const VyrPoint line[3] = {{-5, 7}, {100, 0}, {100, 100}};
        v->driver->polyline(v, 3, line);
        // The first point goes into PA with the pen up and all the others into a single PD.
        EXPECT_EQ(body(v), std::string("SP1;PT 0.1;\r\n") + patterns[type] + "PA -5,7;\r\nPD 100,0,100,100;PU;\r\n");
    }
}

TEST_F(HpglTest, PolylinesRunTheirPointsOnInOneLine) {
    VyrVgc *v = start();
    std::vector<VyrPoint> points;
    for (int i = 0; i < 200; ++i) points.push_back({static_cast<int16_t>(i * 10), static_cast<int16_t>(i % 7)});
    v->driver->polyline(v, 200, points.data());
    const VyrPoint one[1] = {{1, 1}};
    v->driver->polyline(v, 1, one);  // nothing, not even a pen
    const std::string b = body(v);
    // The initialisation is put back in front because the plotter reports any command that comes
    // before IN as a fault.
    const std::vector<Command> commands = parse(kBegin + b);
    const Plot p = plot(commands);
    EXPECT_EQ(p.fault, "");
    ASSERT_EQ(p.segments.size(), 199u);
    for (size_t i = 0; i < p.segments.size(); ++i) {
        EXPECT_EQ(p.segments[i].x1, points[i].x);
        EXPECT_EQ(p.segments[i].y2, points[i + 1].y);
    }
    // One line end each follows the pen, the PA and the PD with its PU; the 199 coordinate pairs
    // are not broken across lines.
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 3);
    EXPECT_EQ(p.pensUsed, (std::vector<int>{2, 1}));  // the initialisation's pen, then the line's
}

TEST_F(HpglTest, ArrowHeadsShortenTheLineAndPointAtItsFormerEnds) {
    VyrVgc *v = start();
    v->deviceLineWidth = 10;  // heads 110 long, 30 to each side
    v->line.endEnd = 1;
    const VyrPoint line[2] = {{0, 0}, {1000, 0}};
    v->driver->polyline(v, 2, line);
    // The line stops at 1000 - 110 = 890. The head is then a closed triangle from one base corner
    // to the other, to the tip at the old end (1000,0), and back.
    EXPECT_EQ(body(v), "SP2;PT 0.3;\r\nLT;PA 0,0;\r\nPD 890,0;PU;\r\nPA 890,-30;PD 890,30,1000,0,890,-30;PU;\r\n");

    // Both ends, a bent line and slanted end segments: the head's base sits at
    // the shortened end, its tip at the former end point.
    struct Case {
        std::vector<VyrPoint> points;
        int16_t startEnd, endEnd, width;
    } cases[] = {
        {{{0, 0}, {1000, 0}}, 1, 1, 10},
        {{{100, 100}, {700, 900}}, 1, 1, 0},
        {{{100, 100}, {700, 900}, {1500, -400}}, 1, 0, 7},
        {{{100, 100}, {700, 900}, {1500, -400}, {-300, -350}}, 0, 1, 40},
        {{{100, 100}, {700, 900}, {1500, -400}, {-300, -350}}, 1, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points.size());
        v = start();
        v->deviceLineWidth = c.width;
        v->line.startEnd = c.startEnd;
        v->line.endEnd = c.endEnd;
        const auto n = static_cast<int16_t>(c.points.size());
        v->driver->polyline(v, n, c.points.data());
        const Plot p = plot(parse(kBegin + body(v)));
        EXPECT_EQ(p.fault, "");
        const size_t heads = (c.startEnd == 1) + (c.endEnd == 1);
        // A line of n points gives n-1 segments, and each head adds the three sides of its
        // triangle.
        ASSERT_EQ(p.segments.size(), static_cast<size_t>(n - 1) + 3 * heads);
        // The head grows with the line: width 40 makes it 200 long and 60 to each side, and width
        // 0 still leaves 80 and 20.
        const double length = c.width * 3 + 80, half = c.width + 20;
        // The line, shortened at its arrowed ends only, keeps its inner points.
        const Segment &firstSeg = p.segments.front();
        // The heads follow the line in the file, so the line's last segment is at n-2 and not at
        // the end of the list.
        const Segment &lastSeg = p.segments[static_cast<size_t>(n - 2)];
        for (int i = 1; i + 1 < n; ++i) {
            EXPECT_EQ(p.segments[static_cast<size_t>(i - 1)].x2, c.points[static_cast<size_t>(i)].x);
            EXPECT_EQ(p.segments[static_cast<size_t>(i)].x1, c.points[static_cast<size_t>(i)].x);
        }
        // Checks one triangle starting at segment index at, given the middle of its base and its
        // tip. Slanted heads are rounded to whole units, so lengths and positions are compared
        // with a tolerance, while the closing point must match exactly.
        auto checkHead = [&](size_t at, double bx, double by, VyrPoint tip) {
            // E to D, D to T, T to E.
            const Segment &ed = p.segments[at], &dt = p.segments[at + 1], &te = p.segments[at + 2];
            EXPECT_NEAR(dt.x2, tip.x, 1.5);
            EXPECT_NEAR(dt.y2, tip.y, 1.5);
            EXPECT_EQ(te.x2, ed.x1);
            EXPECT_EQ(te.y2, ed.y1);
            // The base is the line's new end, as wide as the head.
            EXPECT_NEAR((ed.x1 + ed.x2) / 2, bx, 1.0);
            EXPECT_NEAR((ed.y1 + ed.y2) / 2, by, 1.0);
            EXPECT_NEAR(std::hypot(ed.x2 - ed.x1, ed.y2 - ed.y1), 2 * half, 2.0);
            EXPECT_NEAR(std::hypot(dt.x2 - bx, dt.y2 - by), length, 2.0);
        };
        // The first head begins right after the line's segments. The start head is written before
        // the end head, so the index moves on by three only if there is a start head.
        size_t at = static_cast<size_t>(n - 1);
        if (c.startEnd == 1) {
            EXPECT_NEAR(std::hypot(firstSeg.x1 - c.points[0].x, firstSeg.y1 - c.points[0].y), length, 1.5);
            checkHead(at, firstSeg.x1, firstSeg.y1, c.points[0]);
            at += 3;
        } else {
            EXPECT_EQ(firstSeg.x1, c.points[0].x);
            EXPECT_EQ(firstSeg.y1, c.points[0].y);
        }
        const VyrPoint last = c.points.back();
        if (c.endEnd == 1) {
            EXPECT_NEAR(std::hypot(lastSeg.x2 - last.x, lastSeg.y2 - last.y), length, 1.5);
            checkHead(at, lastSeg.x2, lastSeg.y2, last);
        } else {
            EXPECT_EQ(lastSeg.x2, last.x);
            EXPECT_EQ(lastSeg.y2, last.y);
        }
    }
}

TEST_F(HpglTest, SegmentsShorterThanBothHeadsAreCutToTheirMiddle) {
    VyrVgc *v = start();
    v->line.startEnd = 1;
    v->line.endEnd = 1;
    // Two heads need 166 units but only 100 exist, so both line ends meet at x 50. The heads keep
    // their full size and stick out past the old ends, with tips at 50 - 83 = -33 and 50 + 83 =
    // 133.
    const VyrPoint shortLine[2] = {{0, 0}, {100, 0}};  // heads of 83 each
    v->driver->polyline(v, 2, shortLine);
    // A line of no length points nowhere: it is drawn, but without heads.
    const VyrPoint dot[2] = {{40, 40}, {40, 40}};
    v->driver->polyline(v, 2, dot);
    EXPECT_EQ(body(v),
              "SP1;PT 0.1;\r\nLT;PA 50,0;\r\nPD 50,0;PU;\r\n"
              "PA 50,21;PD 50,-21,-33,0,50,21;PU;\r\n"
              "PA 50,-21;PD 50,21,133,0,50,-21;PU;\r\n"
              "SP1;PT 0.1;\r\nLT;PA 40,40;\r\nPD 40,40;PU;\r\n");
}

// Only interior 1 fills. Black and coloured fills are solid (FT 1), while grey becomes a cross
// hatch (FT 4) drawn in pen 2, whose spacing widens as the grey gets lighter: 24 at level 128 and
// 204 at 240. At 250 and above nothing is hatched. The first pen selection is written in every
// case, even when no rectangle follows.
TEST_F(HpglTest, RectanglesAreFilledSolidOrCrossHatchedByGrey) {
    struct Case {
        int16_t interior;
        VyrRgb4 rgb;
        std::string expected;
    } cases[] = {
        {1, {128, 128, 128, 0}, "SP1;PT 0.1;\r\nSP2;PT 0.3;\r\nFT 4,24,45;\r\nPA 10,20;RA 300,400;PU;\r\n"},
        {1, {240, 240, 240, 0}, "SP1;PT 0.1;\r\nSP2;PT 0.3;\r\nFT 4,204,45;\r\nPA 10,20;RA 300,400;PU;\r\n"},
        {1, {250, 250, 250, 0}, "SP1;PT 0.1;\r\n"},
        {1, {255, 255, 255, 0}, "SP1;PT 0.1;\r\n"},
        {1, {0, 0, 0, 0}, "SP1;PT 0.1;\r\nFT 1,0,0;\r\nPA 10,20;RA 300,400;PU;\r\n"},
        {1, {255, 0, 0, 0}, "SP6;PT 0.3;\r\nFT 1,0,0;\r\nPA 10,20;RA 300,400;PU;\r\n"},
        {0, {0, 0, 0, 0}, "SP1;PT 0.1;\r\n"},
        {2, {0, 0, 0, 0}, "SP1;PT 0.1;\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        VyrVgc *v = start();
        v->fill.interior = c.interior;
        v->fill.rgb = c.rgb;
        // The four numbers are two opposite corners, not a corner and a size: the first pair
        // reaches PA and the second RA.
        v->driver->box(v, 10, 20, 300, 400);
        EXPECT_EQ(body(v), c.expected);
    }
}

// The plotter draws circles only, so the axis with the larger radius gets a shorter scale range.
// With radii 200 and 100 the x range halves to 2000, the centre x 1000 becomes 500, and both radii
// count 100 units. The normal scale must follow each arc, or everything drawn later would be
// stretched.
TEST_F(HpglTest, ArcsScaleOneAxisToMakeTheEllipseACircle) {
    struct Case {
        // Angles are tenths of a degree. A start of 2700 with an end of 900 passes through zero
        // and sweeps 180 degrees.
        int16_t rx, ry, start, end;
        std::string expected;
    } cases[] = {
        {200, 100, 0, 900, "SC 0,2000.0,0,4000.0;\r\nPA 600,1000;PD;AA 500,1000,90.0,1;PU;\r\nSC 0,4000,0,4000;\r\n"},
        {100, 400, 900, 1800,
         "SC 0,4000.0,0,1000.0;\r\nPA 1000,350;PD;AA 1000,250,90.0,1;PU;\r\nSC 0,4000,0,4000;\r\n"},
        {300, 300, 2700, 900,
         "SC 0,4000.0,0,4000.0;\r\nPA 1000,700;PD;AA 1000,1000,180.0,1;PU;\r\nSC 0,4000,0,4000;\r\n"},
        {300, 200, 0, 3600, "SC 0,2666.7,0,4000.0;\r\nPA 866,1000;PD;AA 666,1000,360.0,1;PU;\r\nSC 0,4000,0,4000;\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        VyrVgc *v = start();
        // The second argument selects the shape: 0 draws the arc alone, 1 the filled wedge.
        v->driver->arcPie(v, 0, 1000, 1000, c.rx, c.ry, c.start, c.end);
        EXPECT_EQ(body(v), "SP1;PT 0.1;\r\nLT;" + c.expected);
    }
    // An ellipse with no extent on an axis is no circle: nothing is written.
    VyrVgc *v = start();
    // Zero and negative radii are refused before the pen is chosen, so the body stays completely
    // empty.
    v->driver->arcPie(v, 0, 1000, 1000, 0, 100, 0, 900);
    v->driver->arcPie(v, 1, 1000, 1000, 100, 0, 0, 900);
    v->driver->arcPie(v, 0, 1000, 1000, -100, -100, 0, 900);
    EXPECT_EQ(body(v), "");
}

TEST_F(HpglTest, WedgeHidesTheOutlineOfItsObjectUntilTheObjectEnds) {
    VyrVgc *v = start();
    v->fill = vyrFillBlack;
    vyrVgcBeginArea(v);
    v->driver->arcPie(v, 1, 1000, 1000, 200, 100, 0, 900);
    const VyrPoint line[2] = {{0, 0}, {100, 0}};
    // This line falls between the wedge and the end of its area, so it leaves no trace in the
    // output; the same call after vyrVgcEndArea is drawn.
    v->driver->polyline(v, 2, line);
    vyrVgcEndArea(v);
    v->driver->polyline(v, 2, line);
    EXPECT_EQ(body(v),
              "SP1;PT 0.1;\r\nFT 1,0,0;\r\n"
              "SC 0,2000.0,0,4000.0;\r\nPA 500,1000;WG 100,0.0,90.0,1;PU;\r\nSC 0,4000,0,4000;"
              "SP1;PT 0.1;\r\nLT;PA 0,0;\r\nPD 100,0;PU;\r\n");

    // Each context keeps its own: one wedge hides nothing in another
    // context, nor in the next drawing.
    VyrVgc *a = start("a.plt");
    VyrVgc *b = start("b.plt");
    // No area is ended here, so the hiding in this context is still in force while the second one
    // draws. The third context is opened after the first has closed and must not inherit it.
    a->driver->arcPie(a, 1, 1000, 1000, 100, 100, 0, 900);
    b->driver->polyline(b, 2, line);
    EXPECT_EQ(close(a), 1);
    VyrVgc *c = start("c.plt");
    c->driver->polyline(c, 2, line);
    EXPECT_EQ(body(b, "b.plt"), "SP1;PT 0.1;\r\nLT;PA 0,0;\r\nPD 100,0;PU;\r\n");
    EXPECT_EQ(body(c, "c.plt"), "SP1;PT 0.1;\r\nLT;PA 0,0;\r\nPD 100,0;PU;\r\n");
}

// Unlike a rectangle, a wedge is not dropped when the interior is 0. It is written in the pen of
// the fill colour, and no FT command goes with it.
TEST_F(HpglTest, WedgeIsWrittenWhateverTheFillSays) {
    VyrVgc *v = start();
    v->fill.interior = 0;
    v->fill.rgb = {0, 0, 255, 0};
    v->driver->arcPie(v, 1, 1000, 1000, 100, 400, 2700, 900);
    EXPECT_EQ(body(v),
              "SP8;PT 0.3;\r\nSC 0,4000.0,0,1000.0;\r\nPA 1000,250;WG 100,270.0,180.0,1;PU;\r\nSC 0,4000,0,4000;");
}

// SI gives the character width and height, the width being about half the height, and DI gives the
// direction as cosine and sine, so 900 tenths of a degree become 0.00,1.00.
TEST_F(HpglTest, LabelsCarrySlantPenSizeAndDirection) {
    struct Case {
        // In the style, 4 slants the text (SL 0.4) and 1 makes it heavier, moving black text from
        // pen 2 to pen 3; 5 does both. Coloured text keeps the pen of its colour.
        int16_t size, angle, style;
        VyrRgb4 rgb;
        const char *text;
        std::string expected;
    } cases[] = {
        {12,
         0,
         0,
         {0, 0, 0, 0},
         "Hello",
         "SL 0.0;\r\nSP2;PT 0.3;\r\nSI 0.14,0.28;DI 1.00,0.00;\r\nPA 10,20;LBHello\3\r\n"},
        {12, 900, 5, {0, 0, 0, 0}, "x", "SL 0.4;\r\nSP3;PT 0.5;\r\nSI 0.14,0.28;DI 0.00,1.00;\r\nPA 10,20;LBx\3\r\n"},
        {30,
         1800,
         4,
         {255, 0, 0, 0},
         "a;b",
         "SL 0.4;\r\nSP6;PT 0.3;\r\nSI 0.35,0.70;DI -1.00,0.00;\r\nPA 10,20;LBa;b\3\r\n"},
        // The end-of-text character inside cannot end the label.
        {10,
         0,
         1,
         {0, 0, 0, 0},
         "a\3IN;b",
         "SL 0.0;\r\nSP3;PT 0.5;\r\nSI 0.12,0.23;DI 1.00,0.00;\r\nPA 10,20;LBa IN;b\3\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VyrVgc *v = start();
        v->text.size = c.size;
        v->text.angle = c.angle;
        v->text.style = c.style;
        v->text.rgb = c.rgb;
        // The label ends at the end-of-text character with no ";" after it, so a semicolon in the
        // text passes through, whereas an end-of-text character in the text is replaced by a
        // blank.
        v->driver->drawText(v, 10, 20, c.text);
        EXPECT_EQ(body(v), c.expected);
    }
}

TEST_F(HpglTest, OpeningFailsCleanly) {
    VyrVgc *v = vyrVgcOpen(kVyrDevHpgl, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    open_.push_back(v);
    // A folder that does not exist makes opening fail without an alert. The driver and its state
    // must stay null, since the same context is used for the attempts that follow.
    EXPECT_EQ(vyrHpglOpen(v, path("no/such/folder/x.plt").c_str()), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_TRUE(alerts().empty());
    // A path that is too long is refused, again without an alert.
    const std::string longName = vectest::overlongPath(dir_, "x.plt");
    EXPECT_EQ(vyrHpglOpen(v, longName.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(longName));
    EXPECT_TRUE(alerts().empty());
    // Makes the next allocation fail. Unlike a bad path this raises exactly one alert, and no file
    // may be left behind.
    vyrMemFailNext();
    EXPECT_EQ(vyrHpglOpen(v, path("m.plt").c_str()), 0);
    EXPECT_EQ(v->driver, nullptr);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("m.plt")));
    ASSERT_EQ(alerts().size(), 1u);
    if (library_) {
        EXPECT_NE(alerts()[0].find("not enough memory"), std::string::npos);
    }
    // Beginning a drawing needs an opened device; without one, or without a context, it returns 0.
    EXPECT_EQ(vyrHpglBegin(v), 0);
    EXPECT_EQ(vyrHpglBegin(nullptr), 0);
    // The same context opens normally now, which shows that the failures above left nothing behind
    // in it.
    ASSERT_EQ(vyrHpglOpen(v, path("a.plt").c_str()), 1);
    VyrDriver *first = v->driver;
    // A second open on a context that already has a driver is refused before the new file is
    // created, and the first driver stays in place.
    EXPECT_EQ(vyrHpglOpen(v, path("b.plt").c_str()), 0);
    EXPECT_EQ(v->driver, first);
    EXPECT_FALSE(std::filesystem::exists(path("b.plt")));
}

TEST_F(HpglTest, EachContextWritesThroughItsOwnRecord) {
    VyrVgc *a = start("a.plt");
    VyrVgc *b = start("b.plt");
    // Opening gives each context its own copy of the driver record, because the record also holds
    // the output file. The shared vyrHpglDriver must keep its empty stream.
    ASSERT_NE(a->driver, b->driver);
    EXPECT_NE(a->driver, &vyrHpglDriver);
    EXPECT_EQ(vyrHpglDriver.deviceWord2, 0);
    EXPECT_EQ(vyrHpglDriver.outFile.stream, nullptr);
    // The copy and the shared record have to agree on abilities and functions. The null entries
    // are operations this device does not offer itself.
    for (const VyrDriver *d : {static_cast<const VyrDriver *>(a->driver), &vyrHpglDriver}) {
        EXPECT_EQ(d->version, 1);
        EXPECT_EQ(d->maxLineWidth, 1);
        EXPECT_EQ(d->wideLines, 1);
        EXPECT_EQ(d->wideDashedLines, 1);
        EXPECT_EQ(d->lineEnds, 1);
        EXPECT_EQ(d->gradientFill, 0);
        EXPECT_EQ(d->hatchFill, 0);
        EXPECT_NE(d->close, nullptr);
        EXPECT_NE(d->beginArea, nullptr);
        EXPECT_NE(d->endArea, nullptr);
        EXPECT_NE(d->polyline, nullptr);
        EXPECT_NE(d->box, nullptr);
        EXPECT_NE(d->arcPie, nullptr);
        EXPECT_NE(d->drawText, nullptr);
        EXPECT_EQ(d->polygon, nullptr);
        EXPECT_EQ(d->fillPath, nullptr);
        EXPECT_EQ(d->strokePath, nullptr);
        EXPECT_EQ(d->textAdvances, nullptr);
        EXPECT_EQ(d->marker, nullptr);
    }
    FailingSink sink;
    // Only the first context writes into the failing sink. Its close reports 0, while the second
    // file must still be complete.
    redirect(&a->driver->outFile, &sink, false);
    a->driver->box(a, 0, 0, 5, 5);
    b->driver->box(b, 0, 0, 5, 5);
    EXPECT_EQ(close(a), 0);
    EXPECT_EQ(body(b, "b.plt"), "SP1;PT 0.1;\r\nSP2;PT 0.3;\r\nFT 4,92,45;\r\nPA 0,0;RA 5,5;PU;\r\n");
}

TEST_F(HpglTest, FirstFailedWriteStopsTheOutputAndCloseReportsItOnce) {
    struct Case {
        // The initialisation is 52 bytes long, so a room of 60 lets it through and fails in the
        // first drawing command, whereas a room of 0 fails at once.
        size_t room;
        bool buffered;
    } cases[] = {{0, false}, {60, false}, {300, false}, {60, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        // Alerts left from an earlier case would spoil the count of exactly one below.
        alerts().clear();
        VyrVgc *v = vyrVgcOpen(kVyrDevHpgl, 0, nullptr, 0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(vyrHpglOpen(v, path("fail.plt").c_str()), 1);
        FailingSink sink;
        sink.room = c.room;
        redirect(&v->driver->outFile, &sink, c.buffered);
        const int16_t begun = vyrHpglBegin(v);
        const VyrPoint line[3] = {{0, 0}, {100, 0}, {100, 100}};
        // Twenty rounds of four shapes write far more than the largest room of 300, so the failure
        // comes early and many calls follow it.
        for (int i = 0; i < 20; ++i) {
            v->driver->polyline(v, 3, line);
            v->driver->box(v, 0, 0, 50, 50);
            v->driver->arcPie(v, 0, 100, 100, 50, 20, 0, 900);
            v->driver->drawText(v, 0, 0, "text");
        }
        // With buffering a failure may appear only when the buffer is written out, so the begin
        // result and the number of refused writes are checked for unbuffered streams only.
        if (!c.buffered) {
            EXPECT_EQ(begun, c.room >= 60 ? 1 : 0);
            EXPECT_EQ(sink.refusedWrites, 1) << "nothing is written after the first failure";
            EXPECT_LE(sink.bytes.size(), c.room);
        }
        // Closing reports the failure through its return value and one alert, and removes the
        // incomplete file.
        EXPECT_EQ(vyrVgcClose(v), 0);
        EXPECT_FALSE(std::filesystem::exists(path("fail.plt")));
        ASSERT_EQ(alerts().size(), 1u);
        if (library_) {
            EXPECT_NE(alerts()[0].find(path("fail.plt")), std::string::npos);
        }
    }
}

TEST_F(HpglTest, WholeDrawingThroughTheLayerReadsBackAsPlotterCommands) {
    VyrVgc *v = vyrVgcOpen(kVyrDevHpgl, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    open_.push_back(v);
    ASSERT_EQ(vyrHpglOpen(v, path("drawing.plt").c_str()), 1);
    // A page of 20 by 28 cm: 8000 by 11200 plotter units, two thirds of a world unit each.
    v->numX = v->numY = 2;
    v->denX = v->denY = 3;
    v->deviceWidth = 8000;
    v->deviceHeight = 11200;
    ASSERT_EQ(vyrHpglBegin(v), 1);

    vyrVgcBeginArea(v);
    v->fill = vyrFillBlack;
    v->fill.rgb = {0, 0, 255, 0};
    const VyrBox bar{600, 600, 3000, 3000};
    vyrVgcBar(v, &bar);
    vyrVgcEndArea(v);

    vyrVgcBeginArea(v);
    v->fill.rgb = {128, 128, 128, 0};
    vyrVgcPie(v, 6000, 4000, 1500, 900, 0, 1200);
    // These are the end points of the pie's arc with the centre between them: at 120 degrees x is
    // 6000 - 750 = 5250 and y is 4000 - 779 = 3221.
    const VyrPoint outline[3] = {{7500, 4000}, {6000, 4000}, {5250, 3221}};
    vyrVgcPolyline(v, 3, outline);  // hidden by the wedge
    vyrVgcEndArea(v);

    vyrVgcBeginArea(v);
    v->line.rgb = {0, 160, 0, 0};
    // At two thirds a width of 60 comes to 40 plotter units.
    v->line.width = 60;
    v->line.type = 4;
    v->line.startEnd = 1;
    v->line.endEnd = 1;
    const VyrPoint zig[4] = {{1000, 9000}, {3000, 8000}, {5000, 9500}, {7000, 8200}};
    vyrVgcPolyline(v, 4, zig);
    // Restores the plain line, so the shapes that follow have no arrow heads, green colour or
    // dashes.
    v->line = vyrLineSolid;
    vyrVgcArc(v, 9000, 9000, 600, 1200, 450, 3150);
    const VyrBox round{1000, 12000, 5000, 14000};
    vyrVgcRoundBox(v, &round);
    vyrVgcRoundBoxFill(v, &round);  // filled by spans of rectangles
    v->markerType = 2;
    v->markerSize = 200;
    const VyrPoint marks[2] = {{8000, 12000}, {9000, 12500}};
    for (const VyrPoint &m : marks) vyrVgcMarker(v, m.x, m.y);
    v->text.size = 14;
    v->text.angle = 450;
    vyrVgcText(v, 1000, 16000, "Yield (%)");
    vyrVgcEndArea(v);
    EXPECT_EQ(close(v), 1);

    const std::string bytes = testpaths::readFile(path("drawing.plt"));
    const Plot p = plot(parse(bytes));
    EXPECT_EQ(p.fault, "");
    EXPECT_TRUE(p.scaledAtEnd);
    EXPECT_FALSE(p.down);
    EXPECT_EQ(p.labels, std::vector<std::string>{"Yield (%)"});
    // The single AA is the open arc from 45 to 315 degrees, a sweep of 270. The outline of the
    // rounded box must therefore reach the file without arc commands.
    ASSERT_EQ(p.arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(p.arcs[0].params[2], 270.0);
    // The blue bar, the wedge, and the rounded box's spans.
    ASSERT_GE(p.fills.size(), 3u);
    EXPECT_EQ(p.fills[0].name, "RA");
    EXPECT_EQ(p.fills[0].params[0], 8);  // the blue pen
    EXPECT_EQ(p.fills[1].name, "WG");
    for (size_t i = 2; i < p.fills.size(); ++i) EXPECT_EQ(p.fills[i].name, "RA");
    EXPECT_GT(p.fills.size(), 20u);
    // The green arrowed line draws in pen 7; all drawing stays on the page.
    EXPECT_NE(std::find(p.pensUsed.begin(), p.pensUsed.end(), 7), p.pensUsed.end());
    // A pen below 1 would mean drawing after the pen was put away. The limits allow 200 units
    // beyond the 8000 by 11200 page on each side.
    for (const Segment &s : p.segments) {
        EXPECT_GE(s.pen, 1);
        EXPECT_LE(s.pen, 8);
        for (double c : {s.x1, s.x2}) EXPECT_TRUE(c >= -200 && c <= 8200) << c;
        for (double c : {s.y1, s.y2}) EXPECT_TRUE(c >= -200 && c <= 11400) << c;
    }
    // Lines end after whole commands, in carriage return and line feed.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        // Stops the test before the two characters in front of the line feed are read, which would
        // otherwise index below zero.
        ASSERT_GE(at, 2u);
        EXPECT_EQ(bytes[at - 1], '\r');
        EXPECT_TRUE(bytes[at - 2] == ';' || bytes[at - 2] == '\3') << bytes.substr(at > 20 ? at - 20 : 0, 22);
    }
}

}  // namespace
