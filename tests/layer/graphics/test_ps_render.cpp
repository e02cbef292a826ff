// Ghostscript reads what the PostScript device writes: pages and EPS files
// must render without an error, and show what was drawn where it was drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layer/graphics/vyrmarker.h"
#include "layer/graphics/vyrps.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/layer/graphics/test_ps_support.h"

using namespace pstest;
namespace fs = std::filesystem;

namespace {

// Draws small pages through the PostScript driver, lets Ghostscript render them at one pel per
// point, and checks the colour of chosen pels or counts the ink in a box. Coordinates handed
// straight to the driver are tenths of a point from the lower left corner, while the picture is
// read in whole points, so a box edge at 1000 shows at 100. Most pages go through render(), which
// opens, draws, closes and only then renders. The symbol tests render one page in two ways and
// compare the pictures instead.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

// The base class sets up the font map and the scratch folder and closes contexts a failed test
// leaves open. This one adds the need for Ghostscript: without it each test is skipped, not
// failed.
class PsRender : public PsTest {
protected:
    void SetUp() override {
        PsTest::SetUp();
        if (!haveGhostscript()) GTEST_SKIP() << "no Ghostscript";
    }

    // Renders a page drawn by `draw` (fonts defined by `fonts` first).
    Rendered render(const std::function<void(VyrVgc *)> &fonts, const std::function<void(VyrVgc *)> &draw,
                    int16_t embed = 0, bool quiet = true) {
        // Each call writes the same file name, so a later render replaces the earlier output. A
        // test that wants to read the PostScript itself must do so before it renders again.
        const std::string file = path("render.ps");
        VyrVgc *v = open(file, 0, 1, nullptr, embed);
        // An empty result keeps its exit code of -1, so a page that could not be opened fails
        // clean() and is not taken for a blank one.
        if (!v) return {};
        // Fonts are defined before the page begins and drawing follows it; callers pass two
        // functions so that this order is kept in one place.
        fonts(v);
        EXPECT_EQ(vyrPsBegin(v, nullptr), 1);
        draw(v);
        // Closing comes before Ghostscript runs, so that it reads a finished file. It also takes
        // the context off the fixture's list, which keeps TearDown from closing it again.
        EXPECT_EQ(close(v), 1);
        return renderWithGs(file, dir_, false, quiet);
    }

    // Pels darker than mid gray inside a box of points.
    static int dark(const Rendered &r, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if ((r.at(x, y) & 0xFF) < 0x80 && (r.at(x, y) >> 8 & 0xFF) < 0x80) ++n;
        return n;
    }

    // Draws at (100, 400) points, the baseline start that the boxes given to dark() are built
    // around. Only font, size and colour are set here, so an angle set beforehand stays in force.
    static void text(VyrVgc *v, int16_t font, const char *s, int16_t size = 48) {
        v->text.font = font;
        v->text.size = size;
        v->text.rgb = rgb4(kBlack);
        v->driver->drawText(v, 1000, 4000, s);
    }
};

// A zero exit code alone is not enough: messages are searched as well, and "rror:" finds both
// spellings of the first letter. The size must be that of a whole A4 page, so a missing or
// unreadable picture fails too. Later checks can then index pels without testing bounds.
bool clean(const Rendered &r) {
    return r.exitCode == 0 && r.said.find("Error") == std::string::npos &&
           r.said.find("rror:") == std::string::npos && r.picture.width == 595 && r.picture.height == 842;
}

}  // namespace

TEST_F(PsRender, ShapesAppearWhereTheyWereDrawn) {
    const Rendered r = render([](VyrVgc *) {},
                              [](VyrVgc *v) {
                                  v->fill.rgb = rgb4(kRed);
                                  v->driver->box(v, 1000, 1000, 3000, 2000);
                                  // A wide line across the page at y = 300 points.
                                  v->deviceLineWidth = 100;
                                  const VyrPoint line[] = {{500, 3000}, {5500, 3000}};
                                  v->driver->polyline(v, 2, line);
                                  // A blue fill clipped to the left half of a box.
                                  const VyrPoint clip[] = {{1000, 5000}, {2000, 5000}, {2000, 6000}, {1000, 6000}};
                                  v->driver->clipPath(v, 4, nullptr, clip);
                                  v->fill.rgb = rgb4(kBlue);
                                  v->driver->box(v, 1000, 5000, 3000, 6000);
                                  // Zero points take the clip away again. If it stayed, the curve
                                  // below, which lies right of 400 points, would be cut off
                                  // entirely.
                                  v->driver->clipPath(v, 0, nullptr, nullptr);
                                  // A curved path, filled.
                                  const VyrPoint curve[] = {{4000, 1000}, {5000, 1000}, {5000, 2000}, {4000, 2000}};
                                  // The flag marks the first point as the start of a Bézier curve,
                                  // with the next two as its controls and the fourth as its end.
                                  // The curve bulges to x = 400 + 300 · t(1 - t), at most 475
                                  // points at y = 150. So 460 is inside and 490 is outside, though
                                  // still within the box of the control points.
                                  const uint8_t flags[] = {1, 0, 0, 0};
                                  v->fill.rgb = rgb4(kBlack);
                                  v->driver->fillPath(v, 4, flags, curve);
                              });
    ASSERT_TRUE(clean(r)) << r.said;
    EXPECT_EQ(r.at(200, 150), kRed);
    EXPECT_EQ(r.at(50, 50), kWhite);
    EXPECT_EQ(r.at(350, 150), kWhite);
    EXPECT_EQ(r.at(300, 300), kBlack);
    EXPECT_EQ(r.at(300, 310), kWhite) << "the line is 10 points wide";
    EXPECT_EQ(r.at(150, 550), kBlue);
    EXPECT_EQ(r.at(250, 550), kWhite) << "outside the clip";
    EXPECT_EQ(r.at(460, 150), kBlack) << "inside the curve";
    EXPECT_EQ(r.at(490, 150), kWhite) << "outside the curve";
}

TEST_F(PsRender, DashedLinesAndRoundEndsRender) {
    const Rendered r = render([](VyrVgc *) {},
                              [](VyrVgc *v) {
                                  // 20 points wide, so a round end has a radius of 10. The pel at
                                  // (91, 208) is 9 across and 8 up from the start, about 12 away:
                                  // outside the round end, but a square one would cover it.
                                  v->deviceLineWidth = 200;
                                  v->line.startEnd = v->line.endEnd = 2;
                                  v->line.rgb = rgb4(kRed);
                                  const VyrPoint line[] = {{1000, 2000}, {3000, 2000}};
                                  v->driver->polyline(v, 2, line);
                                  // The dash types are drawn at heights from 360 to 510 points
                                  // with plain ends. No pel of theirs is looked at; what is tested
                                  // is that Ghostscript accepts the output for each type.
                                  for (int16_t type = 2; type <= 7; ++type) {
                                      v->line.type = type;
                                      v->line.startEnd = v->line.endEnd = 0;
                                      const VyrPoint dash[] = {{1000, static_cast<int16_t>(3000 + 300 * type)},
                                                               {5000, static_cast<int16_t>(3000 + 300 * type)}};
                                      v->driver->polyline(v, 2, dash);
                                  }
                              });
    ASSERT_TRUE(clean(r)) << r.said;
    EXPECT_EQ(r.at(200, 200), kRed);
    EXPECT_EQ(r.at(93, 200), kRed) << "the round start reaches past the first point";
    EXPECT_EQ(r.at(306, 200), kRed) << "the round end reaches past the last point";
    EXPECT_EQ(r.at(91, 208), kWhite) << "round, not square";
    EXPECT_EQ(r.at(308, 191), kWhite) << "round, not square";
}

// A thick dashed line dashes in its width, as on screen, and a line drawn in
// pieces (as long curves are) dashes on across their joins.
TEST_F(PsRender, ThickDashesScaleWithTheWidthAndGoOnAcrossPieces) {
    const Rendered r = render([](VyrVgc *) {},
                              [](VyrVgc *v) {
                                  v->deviceLineWidth = 40;  // 4 points: dashes of 24, gaps of 8
                                  v->line.type = 2;
                                  v->line.rgb = rgb4(kBlack);
                                  // Pieces of 17 points, ending inside a dash or a gap.
                                  for (int16_t x = 1000; x < 5000; x += 170) {
                                      const VyrPoint piece[] = {{x, 2000}, {static_cast<int16_t>(x + 170), 2000}};
                                      v->driver->polyline(v, 2, piece);
                                  }
                              });
    ASSERT_TRUE(clean(r)) << r.said;
    // The runs of ink and of paper along the line, from its start.
    std::vector<int> runs;
    // Starting out in ink makes the even entries dashes and the odd ones gaps. Should the line
    // begin with paper, a run of 0 is pushed first and fails as a dash.
    bool ink = true;
    int run = 0;
    for (int x = 100; x < 100 + 408; ++x) {
        const bool here = (r.at(x, 200) & 0xFF) < 0x80;
        if (here == ink) {
            ++run;
            continue;
        }
        runs.push_back(run);
        ink = here;
        run = 1;
    }
    // 408 points hold 12 periods of 32 and one more dash of 24, so about 24 runs get closed. The
    // run still open when the loop ends is not pushed.
    ASSERT_GE(runs.size(), 20u);
    // The last closed run is left out. The others may be off by 2 pels, since the edges of dashes
    // need not fall on pel borders.
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        const int want = i % 2 == 0 ? 24 : 8;
        EXPECT_NEAR(runs[i], want, 2) << (i % 2 == 0 ? "dash " : "gap ") << i / 2;
    }
}

TEST_F(PsRender, TextRendersInTheMappedFontsWithTheDocumentsCharacters) {
    const char *faces[] = {"Helvetica", "Times New Roman Bold Italic", "Courier"};
    for (const char *face : faces) {
        const Rendered plain =
            render([&](VyrVgc *v) { vyrVgcDefineFont(v, 1, face); }, [](VyrVgc *v) { text(v, 1, "e"); });
        ASSERT_TRUE(clean(plain)) << face << "\n" << plain.said;
        EXPECT_GT(dark(plain, 95, 395, 140, 450), 50) << face;
        // The baseline is at 400, so this box starts 28 points above it, higher than a plain e of
        // size 48 reaches. Ink there with the next text can only be the accent.
        EXPECT_EQ(dark(plain, 95, 428, 140, 450), 0) << face << ": nothing above the e";
        // 0x82 is e acute in the documents' character set.
        const Rendered acute =
            render([&](VyrVgc *v) { vyrVgcDefineFont(v, 1, face); }, [](VyrVgc *v) { text(v, 1, "\x82"); });
        ASSERT_TRUE(clean(acute)) << face << "\n" << acute.said;
        EXPECT_GT(dark(acute, 95, 428, 140, 450), 5) << face << ": the accent";
    }
    // An undefined font is Courier.
    const Rendered fallback = render([](VyrVgc *) {}, [](VyrVgc *v) { text(v, 3, "Zelk"); });
    ASSERT_TRUE(clean(fallback)) << fallback.said;
    EXPECT_GT(dark(fallback, 95, 390, 260, 450), 50);
}

TEST_F(PsRender, TheSymbolFontKeepsItsOwnEncoding) {
    // "a" of the symbol font is alpha; a Latin encoding would leave it blank.
    const Rendered r =
        render([](VyrVgc *v) { vyrVgcDefineFont(v, 9, "Symbol Set"); }, [](VyrVgc *v) { text(v, 9, "abg"); });
    ASSERT_TRUE(clean(r)) << r.said;
    EXPECT_GT(dark(r, 95, 380, 200, 450), 50);
}

TEST_F(PsRender, TurnedTextRendersAlongItsAngle) {
    const Rendered r = render([](VyrVgc *v) { vyrVgcDefineFont(v, 1, "Helvetica"); },
                              [](VyrVgc *v) {
                                  // Angles are in tenths of a degree, so this is a quarter turn
                                  // counterclockwise. The letters climb from (100, 400) with their
                                  // tops to the left, which is why the ink is sought at x from 60
                                  // to 100.
                                  v->text.angle = 900;
                                  text(v, 1, "HHHHHH");
                              });
    ASSERT_TRUE(clean(r)) << r.said;
    EXPECT_GT(dark(r, 60, 420, 100, 560), 100) << "upwards from the start";
    EXPECT_EQ(dark(r, 110, 390, 300, 450), 0) << "nothing along the x axis";
}

// A system font under a name Ghostscript cannot know renders only if the
// embedded copy is used.
TEST_F(PsRender, EmbeddedFontsAreUsedFromTheFile) {
    const std::string pfa = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    const std::string pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
    if (!fs::exists(pfa)) GTEST_SKIP() << "no URW fonts";
    // Gives the font a new PostScript name and a new full name. A name that isn't found is left
    // alone without a word, so the result has to be checked for the new ones.
    auto renamed = [](std::string font) {
        const std::string from = "/FontName /NimbusSans-Regular", to = "/FontName /ZelkEmbedded-Sans";
        const size_t at = font.find(from);
        if (at != std::string::npos) font.replace(at, from.size(), to);
        const std::string full = "/FullName (Nimbus Sans)", toFull = "/FullName (Zelk Embedded Sans)";
        const size_t f = font.find(full);
        if (f != std::string::npos) font.replace(f, full.size(), toFull);
        return font;
    };
    std::vector<std::string> files;
    {
        const std::string text = renamed(testpaths::readFile(pfa));
        ASSERT_NE(text.find("/FontName /ZelkEmbedded-Sans"), std::string::npos);
        ASSERT_NE(text.find("/FullName (Zelk Embedded Sans)"), std::string::npos);
        files.push_back(path("embedded.pfa"));
        testpaths::writeFile(files.back(), text);
    }
    if (fs::exists(pfb)) {
        // The first segment holds the names; its length changes with them.
        std::string bytes = testpaths::readFile(pfb);
        ASSERT_EQ(static_cast<uint8_t>(bytes[0]), 0x80);
        // A segment starts with the marker 0x80, a type byte and a four-byte length, low byte
        // first, so its data begins at byte 6.
        const uint32_t n = bmptest::le32(bytes, 2);
        const std::string first = renamed(bytes.substr(6, n));
        std::string head = bytes.substr(0, 2);
        // The new names make the segment 6 bytes longer: one byte less for the font name, 7 more
        // for the full name. The length is written low byte first, so 0x1234 becomes 34 12 00 00.
        // With the old length a reader would look for the next segment's marker in the wrong
        // place.
        for (int i = 0; i < 4; ++i) head += static_cast<char>(first.size() >> (8 * i) & 0xFF);
        files.push_back(path("embedded.pfb"));
        testpaths::writeFile(files.back(), head + first + bytes.substr(6 + n));
    }
    for (const std::string &font : files) {
        // Each pass starts from an emptied font list and a freshly read map, so the second file
        // can't pass on the strength of the first one's font.
        vyrFontListFree();
        ASSERT_GT(vyrFontMapRead((testpaths::binDir() + "/PSFMAP.TXT").c_str()), 0);
        ASSERT_EQ(vyrFontListAddFile(font.c_str()), 1) << font;
        // The font is asked for by its full name, while the file written must carry its PostScript
        // name. Embedding is on, and quiet is off so that Ghostscript reports the fonts it
        // searches for; the check for "Embedded" in its output depends on that.
        const Rendered r = render([](VyrVgc *v) { vyrVgcDefineFont(v, 6, "Zelk Embedded Sans"); },
                                  [](VyrVgc *v) { text(v, 6, "Zelk"); }, 1, false);
        EXPECT_TRUE(hasLine(testpaths::readFile(path("render.ps")), "%%BeginFont: ZelkEmbedded-Sans")) << font;
        EXPECT_EQ(r.exitCode, 0) << font << "\n" << r.said;
        EXPECT_EQ(r.said.find("rror"), std::string::npos) << font << "\n" << r.said;
        EXPECT_EQ(r.said.find("Embedded"), std::string::npos)
            << font << ": Ghostscript looked for the font itself\n"
            << r.said;
        EXPECT_GT(dark(r, 95, 390, 260, 450), 50) << font;
    }
}

TEST_F(PsRender, AnEpsIsCroppedToItsBoundingBox) {
    const std::string file = path("cropped.eps");
    // render() always draws a plain page without a box, so this test goes through the steps
    // itself: open as EPS, begin with the box, draw, close, then render cropped.
    VyrVgc *v = open(file, 1);
    ASSERT_NE(v, nullptr);
    const VyrBox box{1000, 1000, 3000, 2000};
    ASSERT_EQ(vyrPsBegin(v, &box), 1);
    v->fill.rgb = rgb4(kRed);
    v->driver->box(v, 1000, 1000, 2000, 2000);
    ASSERT_EQ(close(v), 1);
    const Rendered r = renderWithGs(file, dir_, true);
    ASSERT_EQ(r.exitCode, 0) << r.said;
    // %%BoundingBox: 99 99 300 200
    ASSERT_EQ(r.picture.width, 201) << r.said;
    ASSERT_EQ(r.picture.height, 101);
    EXPECT_EQ(r.at(50, 50), kRed);
    EXPECT_EQ(r.at(150, 50), kWhite);
}

namespace {

// Pels of a that differ from b with no pel of their own colour in b one pel
// away or nearer: what a shift of the outline by more than a pel leaves.
int farFromTheirColour(const Rendered &a, const Rendered &b) {
    const int w = a.picture.width, h = a.picture.height;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = a.picture.at(x, y);
            if (b.picture.at(x, y) == c) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < w && v < h && b.picture.at(u, v) == c;
                }
            if (!near) ++n;
        }
    return n;
}

}  // namespace

TEST_F(PsRender, SymbolsLookAsTheirShapesDidWhetherUprightOrTurned) {
    for (const int16_t landscape : {0, 1}) {
        auto page = [&](bool procedures) {
            return render([](VyrVgc *) {},
                          [&](VyrVgc *v) {
                              // With no marker entry in the driver, vyrVgcMarker has to draw the
                              // symbol from its shape. That page is the yardstick for the one
                              // drawn with procedures.
                              if (!procedures) v->driver->marker = nullptr;
                              v->deviceWidth = 5950;
                              v->deviceHeight = 8420;
                              v->landscape = landscape;
                              v->line.rgb = rgb4(kBlack);
                              v->line.width = 40;
                              v->markerSize = 1100;
                              for (int16_t type = 1; type <= 15; ++type) {
                                  v->markerType = type;
                                  // In rows of five, alternating colours give each symbol
                                  // neighbours of the other colour both beside and above it, so a
                                  // symbol drawn in the wrong cell shows up as a difference.
                                  v->fill.rgb = rgb4(type % 2 ? kRed : kBlue);
                                  v->fill.interior = 1;
                                  // Type 1 lands at (1500, 1500), type 6 starts the second row at
                                  // (1500, 3700) and type 15 ends the third at (10300, 5900). The
                                  // cells are twice the marker size apart, so symbols keep clear
                                  // of each other.
                                  vyrVgcMarker(v, static_cast<int16_t>(1500 + (type - 1) % 5 * 2200),
                                               static_cast<int16_t>(1500 + (type - 1) / 5 * 2200));
                              }
                          });
        };
        const Rendered shapes = page(false), procedures = page(true);
        ASSERT_TRUE(clean(shapes)) << shapes.said;
        ASSERT_TRUE(clean(procedures)) << procedures.said;
        EXPECT_EQ(farFromTheirColour(procedures, shapes), 0) << "landscape " << landscape;
        EXPECT_EQ(farFromTheirColour(shapes, procedures), 0) << "landscape " << landscape;
    }
}

// The procedures of the symbols drawn from their shapes (open and line
// symbols, every kind in outlines only), in thin and wide lines and with
// round ends, render pel for pel as the shapes they stand for, wherever the
// mapping meets a symbol's point exactly.
TEST_F(PsRender, SymbolProceduresRenderAsTheirShapes) {
    // One setting of the page. The ends value goes to both ends of the line, where 2 means round.
    struct Case {
        const char *what;
        int16_t size, lineWidth, outlineOnly, ends;
    } cases[] = {
        {"thin", 1100, 0, 0, 0},          {"wide", 900, 60, 0, 0},   {"outlines only", 1000, 20, 1, 0},
        {"small", 120, 0, 0, 0},          {"round ends", 700, 40, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto page = [&c](bool procedures) {
            // The drawing function is called after page() has returned, so the flag is captured by
            // value. The case can be held by reference, as it outlives both renders.
            return [&c, procedures](VyrVgc *v) {
                if (!procedures) v->driver->marker = nullptr;
                v->deviceWidth = 5950;
                v->deviceHeight = 8420;
                v->line.rgb = rgb4(kBlack);
                v->line.width = c.lineWidth;
                v->line.startEnd = v->line.endEnd = c.ends;
                v->outlineOnly = c.outlineOnly;
                v->markerSize = c.size;
                // A ground the white inside of open symbols shows on.
                v->fill.rgb = rgb4(kBlue);
                const VyrBox ground{0, 0, 12700, 17900};
                vyrVgcBar(v, &ground);
                for (int16_t type = 1; type <= 15; ++type) {
                    // (Filled symbols fill a procedure's shapes of their own.)
                    if (!c.outlineOnly && vyrMarkerFilledKind(type)) continue;
                    v->markerType = type;
                    v->fill.rgb = rgb4(type % 2 ? kRed : kBlack);
                    // Each symbol is drawn twice, the second 19 · 381 = 7239 units higher. The
                    // furthest centre, of type 15, is (10287, 12954), still on the ground.
                    // Positions are multiples of 381 to meet the mapping exactly; others could
                    // round differently in the two ways of drawing and break the pel-for-pel
                    // comparison.
                    for (int16_t k = 0; k < 2; ++k)
                        vyrVgcMarker(v, static_cast<int16_t>(381 * (3 + (type - 1) % 5 * 6)),
                                     static_cast<int16_t>(381 * (3 + (type - 1) / 5 * 6 + k * 19)));
                }
            };
        };
        const Rendered shapes = render([](VyrVgc *) {}, page(false));
        const Rendered procedures = render([](VyrVgc *) {}, page(true));
        ASSERT_TRUE(clean(shapes)) << shapes.said;
        ASSERT_TRUE(clean(procedures)) << procedures.said;
        int differing = 0, white = 0;
        // clean() has already held both pictures to the same size, so one index serves for both.
        // Differences are summed to give one failure with a count, not one for each of 500,990
        // pels.
        for (size_t i = 0; i < shapes.picture.rgb.size(); ++i) {
            differing += shapes.picture.rgb[i] != procedures.picture.rgb[i];
            white += procedures.picture.rgb[i] == kWhite;
        }
        EXPECT_EQ(differing, 0);
        if (!c.outlineOnly && c.size > 200) {
            EXPECT_GT(white, 100) << "the open symbols' white inside";
        }
    }
}
