// Triangle, radar and profile charts from a worksheet: a macro fills the
// sheet, the chart command and its dialog chart it, and the drawing's
// objects stand where the data put them, the same on every redraw and
// through saving and opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartcmds.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile_services.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_bitmap_support.h"

namespace {

// Drives the program's chart commands from start to finish: a generated macro fills and selects a
// worksheet, a scripted dialog picks the kind of chart, and the tests read the result back from
// the drawing's object list. The fixture's helpers build the sheet, answer the special chart
// dialog and flatten the object list into plain values, which the tests count, measure or compare
// as text. The check of the exports must run before the check of saving, because the latter closes
// every worksheet, and a test that charts more than once builds a new sheet each time.
constexpr const char *kMissing = "";

// One worksheet column as the macro writes it: the title goes to row 0 inside single quotes, so it
// must hold no apostrophe. The cells go in unquoted from row 1 down and must be valid REXX
// expressions, such as plain numbers.
struct Column {
    const char *title, *role;
    std::vector<std::string> cells;
};

// Every helper works on the drawing's live object list, so it must run while the chart thread is
// idle. The files it writes go to dir_ under names the tests choose, and these have to differ
// within a test or a later case overwrites an earlier one.
class SpecialCharts : public testsupport::ChartSession {
protected:
    // A sheet of the columns, every one selected.
    VyrWindow *sheet(const std::vector<Column> &cols) {
        std::string body = "w = ZM_OPENTAB()\n";
        size_t rows = 0;
        // The macro counts columns and data rows from 1 while the vectors count from 0:
        // cols[1].cells[2] holding "1" becomes "call ZM_WRITECELL w, 3, 2, 1".
        for (size_t c = 0; c < cols.size(); ++c) {
            const std::string col = std::to_string(c + 1);
            body += "call ZM_WRITECELL w, 0, " + col + ", '" + cols[c].title + "'\n";
            // An empty text writes no cell, but its row still counts towards the selection below.
            for (size_t l = 0; l < cols[c].cells.size(); ++l)
                if (!cols[c].cells[l].empty())
                    body += "call ZM_WRITECELL w, " + std::to_string(l + 1) + ", " + col + ", " + cols[c].cells[l] + "\n";
            body += "call ZM_SETCOLTYP w, '" + std::string(cols[c].role) + "', " + col + "\n";
            rows = std::max(rows, cols[c].cells.size());
        }
        // The selection reaches down to the longest column; three columns of five cells give "call
        // ZM_SELECT w, 1, 5, 1, 3". The closing "say w" is how the window's number gets from the
        // macro back to the test.
        body += "call ZM_SELECT w, 1, " + std::to_string(rows) + ", 1, " + std::to_string(cols.size()) + "\nsay w";
        const std::string path = dir_ + "/special.zcd";
        testpaths::writeFile(path, "/* */\n" + body + "\n");
        if (vyrRexxRun(nullptr, path.c_str()) != 1) return nullptr;
        // Boxes of earlier macros may still be recorded, so the last SAY box is the one that
        // belongs to this run. The 10 skips the prefix "REXX SAY:|", leaving the number alone.
        std::string last;
        for (const std::string &b : testsupport::titledBoxTexts())
            if (b.rfind("REXX SAY:|", 0) == 0) last = b.substr(10);
        return last.empty() ? nullptr : vyrRexxWindowByNumber(std::atol(last.c_str()));
    }
    // The special chart of the sheet, its dialog answered with a subkind's button.
    DrawingDoc *special(const std::vector<Column> &cols, int16_t subkindButton, int waitSeconds = 20) {
        VyrWindow *w = sheet(cols);
        if (!w) return nullptr;
        // The script runs once the form is up, and the order of its clicks matters: the subkind
        // has to be chosen before OK ends the dialog.
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, subkindButton, 6, 6);
            pfTestPostClick(f->clientWindow, kSpecialOk);
        }}};
        return chartWith(specialChartCmd, w, dialog, waitSeconds);
    }
    // A copy of the values the tests compare, so it stays usable after a redraw has replaced the
    // object itself. The centres are halved as doubles: x 10 and width 5 give 12.5, not 12.
    struct Obj {
        uint8_t type;
        int32_t element;
        VyrRect bounds;
        double cx() const { return bounds.x + bounds.w / 2.0; }
        double cy() const { return bounds.y + bounds.h / 2.0; }
    };
    // The list counts from 1. Deleted entries and the groups themselves are passed over, so only
    // what is really drawn comes back, in list order.
    static std::vector<Obj> objects(DrawingDoc *doc) {
        std::vector<Obj> out;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type == kObjGroup) continue;
            int32_t element = 0;
            // The element's number sits on the group, not on its members, so it is looked up
            // through the handle in groupId. An object without a group, or whose group is not
            // found, keeps 0.
            if (o->groupId > 0)
                if (auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId)))
                    element = groupElementId(g);
            out.push_back({o->type, element, o->bounds});
        }
        return out;
    }
    // Keeps the list's order, on which the triangle test relies to tell which marker belongs to
    // which row.
    static std::vector<Obj> seriesMarkers(DrawingDoc *doc) {
        std::vector<Obj> out;
        for (const Obj &o : objects(doc))
            if (o.type == kObjMarker && isSeriesElement(o.element)) out.push_back(o);
        return out;
    }
    // Every object of the drawing, in order, as text.
    static std::string dump(DrawingDoc *doc) {
        std::ostringstream s;
        // The type is a uint8_t and would be printed as a character without the cast.
        for (const Obj &o : objects(doc))
            s << int(o.type) << ' ' << o.element << ' ' << o.bounds.x << ' ' << o.bounds.y << ' ' << o.bounds.w << ' '
              << o.bounds.h << '\n';
        return s.str();
    }
    // Where the coloured (series) pixels of a picture lie within its drawn
    // part, as shares of its width and height, and that part's aspect.
    struct Layout {
        // The three measures stay 0 when the picture has no extent or no coloured pixel.
        double cx = 0, cy = 0, aspect = 0;
        int coloured = 0;
    };
    static Layout layoutOf(const bmptest::Decoded &p) {
        Layout l;
        // The box starts inside out, so the first pixel that is not paper sets all four edges, and
        // a blank picture leaves x1 below x0.
        int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        double sx = 0, sy = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint32_t c = p.at(x, y);
                const int R = c >> 16 & 0xFF, G = c >> 8 & 0xFF, B = c & 0xFF;
                // Nearly white counts as paper, so the margins around the drawing do not widen the
                // box.
                if (R > 240 && G > 240 && B > 240) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                // Colour is told by the spread of the channels: 200, 40, 40 has a spread of 160
                // and is weighed, while a grey of 90, 90, 90 has 0. Black and grey pixels
                // therefore stretch the box but do not move the centre.
                if (std::max({R, G, B}) - std::min({R, G, B}) > 100) {
                    sx += x;
                    sy += y;
                    ++l.coloured;
                }
            }
        // Keeps the divisions below from a zero width, height or count.
        if (x1 <= x0 || y1 <= y0 || l.coloured == 0) return l;
        // Measured from the box's own edge and by its own width, the centre does not depend on
        // margins or scale: a mean of 300 in a box from 100 to 500 gives 0.5.
        l.cx = (sx / l.coloured - x0) / (x1 - x0);
        l.cy = (sy / l.coloured - y0) / (y1 - y0);
        l.aspect = double(x1 - x0) / (y1 - y0);
        return l;
    }
    // The chart exported to EPS and to TIFF: each read by its own reader,
    // and the two pictures laid out alike.
    void expectExportsAlike(DrawingDoc *doc, const std::string &name) {
        const PictureExportSettings &s = pictureExportSettings();
        // The settings are reached through pointers and outlive this call, so their values are
        // kept and put back before the first ASSERT, which would return from here and leave them
        // changed.
        const int16_t saved[2] = {*s.resolution, *s.depth};
        *s.resolution = 100;
        *s.depth = 4;
        const std::string base = dir_ + "/" + name;
        const int eps = exportRowCmd(doc, 6, base.c_str(), 0), tif = exportRowCmd(doc, 12, base.c_str(), 0);
        *s.resolution = saved[0];
        *s.depth = saved[1];
        ASSERT_EQ(eps, 1);
        ASSERT_EQ(tif, 1);
        const std::string png = base + ".png";
        // Ghostscript draws at 100 dots per inch, the resolution set for the export, and cuts the
        // page to the EPS bounding box. A file it cannot interpret gives a nonzero result.
        ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=png16m -r100 -sOutputFile='" + png +
                               "' '" + base + ".EPS' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        ASSERT_EQ(std::system(("tiffinfo '" + base + ".TIF' >/dev/null 2>&1").c_str()), 0);
        const Layout a = layoutOf(bmptest::decodeWithMagick(png, dir_));
        const Layout b = layoutOf(bmptest::decodeWithMagick(base + ".TIF", dir_));
        // Two layouts without colour would agree at 0 and pass the comparisons below, so both
        // pictures must first show some.
        ASSERT_GT(a.coloured, 20);
        ASSERT_GT(b.coloured, 20);
        // The centres are shares, so 0.03 allows a shift of 3 percent of the drawn width or
        // height; the aspects are compared as a ratio and may differ by 4 percent.
        EXPECT_NEAR(a.cx, b.cx, 0.03);
        EXPECT_NEAR(a.cy, b.cy, 0.03);
        EXPECT_NEAR(a.aspect / b.aspect, 1.0, 0.04);
        // When the variable names a folder, both pictures are copied there for a look; a failed
        // copy does not affect the test.
        if (const char *keep = std::getenv("ZELK_KEEP_EXPORTS"))
            std::system(("cp '" + png + "' '" + base + ".TIF' '" + keep + "'").c_str());
    }
    // Ten redraws give the same objects; save, open and save give the same
    // bytes, and the reopened chart redraws from its record alone.
    void expectStableAndSaved(DrawingDoc *doc, const std::string &name) {
        const std::string first = dump(doc);
        // An empty drawing would match itself on every redraw and prove nothing.
        ASSERT_FALSE(first.empty());
        for (int i = 0; i < 10; ++i) {
            // The drawing is redone on the chart thread, so the list may be read only after the
            // wait.
            startChartThread(doc->window);
            ASSERT_TRUE(waitIdle());
            ASSERT_EQ(dump(doc), first) << "redraw " << i + 1;
        }
        const std::string a = dir_ + "/" + name + "1.zgf", b = dir_ + "/" + name + "2.zgf";
        ASSERT_EQ(saveDrawingCmd(doc, a.c_str(), 0, 0), 1);
        // Closes every worksheet, so the reopened chart has no sheet to fall back on. After a
        // deletion the index stays, as the next window may have moved into that place; a window
        // that refuses to close is stepped over, so the loop still ends.
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind == 1 && w->classId == kTableWindowClass) {
                tableDocOf(w)->modified = 0;
                if (vyrWinDelete(w)) continue;
            }
            ++i;
        }
        VyrWindow *reopened = openDrawing(a.c_str(), 0, 1, 1);
        ASSERT_NE(reopened, nullptr);
        DrawingDoc *back = drawingOf(reopened);
        ASSERT_NE(back->chart, nullptr);
        // Saved before any redraw, so the second file shows what opening alone brought back.
        ASSERT_EQ(saveDrawingCmd(back, b.c_str(), 0, 0), 1);
        // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
        EXPECT_TRUE(testpaths::readFile(a) == testpaths::readFile(b)) << "the two saves differ";
        // The objects read from the file would already match the first dump; with the list
        // emptied, a match can come only from the redraw.
        objListClear(back->objects);
        startChartThread(reopened);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(dump(back), first);
    }
};

// Every subkind these renderers draw has left the list of kinds the program
// answers "not available yet" for.
TEST_F(SpecialCharts, TheirKindsAreAvailable) {
    for (auto [kind, subkind] : {std::pair{kKindSpecial, kSpecialTriangle}, std::pair{kKindSpecial, kSpecialRadarLines},
                                 std::pair{kKindSpecial, kSpecialRadarFilled}, std::pair{kKindProfile, kProfileLines},
                                 std::pair{kKindProfile, kProfileFilled}, std::pair{kKindProfile, kProfileSteps},
                                 std::pair{kKindProfile, kProfileFilledSteps}})
        EXPECT_EQ(rendererAvailable(kind, subkind), 1) << kind << " " << subkind;
}

// The triangle's button in the special chart dialog.
constexpr int16_t kTriangleButton = 7;

// Rows at the three corners and the centre of the triangle: the corner
// markers are equally far apart and the centre's is as far from each.
TEST_F(SpecialCharts, TriangleFromItsCommandPlacesRowsByTheirShares) {
    // The first three rows each put everything into one column, which places them at a corner: all
    // Clay at the top, all Sand at the right, all Silt at the left. The fourth, 2, 2, 2, has a
    // third of each and lands in the centre.
    DrawingDoc *doc = special({{"Sand", "XL", {"0", "1", "0", "2", "3"}},
                               {"Silt", "YL", {"0", "0", "1", "2", kMissing}},
                               {"Clay", "YR", {"1", "0", "0", "2", "1"}}},
                              kTriangleButton);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_TRUE(isSpecial(doc->chart->kind, doc->chart->subkind, kSpecialTriangle));
    const std::vector<Obj> m = seriesMarkers(doc);
    ASSERT_EQ(m.size(), 4u);  // the row with a missing part is left out
    auto dist = [](const Obj &a, const Obj &b) { return std::hypot(a.cx() - b.cx(), a.cy() - b.cy()); };
    const Obj &top = m[0], &right = m[1], &left = m[2], &centre = m[3];
    const double side = dist(left, right);
    // A side this long makes the tolerance of 3 units below less than a third of a percent.
    EXPECT_GT(side, 1000);
    EXPECT_NEAR(dist(left, top), side, 3);
    EXPECT_NEAR(dist(right, top), side, 3);
    EXPECT_NEAR(left.cy(), right.cy(), 1);
    EXPECT_GT(right.cx(), left.cx());
    // In an equilateral triangle the centre lies side / √3 from each corner, about 577 for a side
    // of 1000.
    for (const Obj *corner : {&top, &left, &right}) EXPECT_NEAR(dist(centre, *corner), side / std::sqrt(3.0), 3);
    // One series, titled from the columns; the axes are the sides.
    const ChartDef &c = *doc->chart;
    EXPECT_EQ(c.axis(kAxisX).titleText.value_or(""), "Sand");
    EXPECT_EQ(c.axis(kAxisY).titleText.value_or(""), "Silt");
    EXPECT_EQ(c.axis(kAxisY2).titleText.value_or(""), "Clay");
    int grid = 0;
    for (const Obj &o : objects(doc)) grid += o.type == kObjLine && isFrameElement(o.element);
    EXPECT_EQ(grid, 27);  // nine lines across from each side
    expectExportsAlike(doc, "triangle");
    expectStableAndSaved(doc, "triangle");
}

// One XL, two YL and one YR column cannot be split into complete sets of XL, YL and YR.
TEST_F(SpecialCharts, TriangleWithoutTriplesSaysWhy) {
    // Without this, a message recorded by an earlier test could satisfy the search below.
    testsupport::clearBoxes();
    DrawingDoc *doc = special({{"A", "XL", {"1", "2"}}, {"B", "YL", {"1", "2"}}, {"C", "YL", {"1", "2"}},
                               {"D", "YR", {"1", "2"}}},
                              kTriangleButton, 2);
    // Either outcome is accepted, no drawing or a drawing without markers; the message is required
    // in both.
    if (doc) {
        EXPECT_TRUE(seriesMarkers(doc).empty());
    }
    std::string texts;
    for (const std::string &b : testsupport::titledBoxTexts()) texts += b + "\n";
    EXPECT_NE(texts.find("in threes"), std::string::npos) << texts;
}

// The radar's two buttons: outlined rows and filled rows.
constexpr int16_t kRadarButton = 3, kFilledRadarButton = 4;

// Five spokes and three rows: one polygon per row, one spoke per column,
// the rows' names in the legend; the filled variant fills them.
TEST_F(SpecialCharts, RadarFromItsCommandDrawsARowPolygonOnEverySpoke) {
    const std::vector<Column> cols = {{"Speed", "YL", {"4", "2", "3"}},   {"Range", "YL", {"3", "5", "1"}},
                                      {"Cost", "YL", {"5", "1", "2"}},    {"Comfort", "YL", {"2", "4", "5"}},
                                      {"Safety", "YL", {"1", "3", "4"}}};
    // Each pass builds its own sheet, because the check of saving at the end of the pass closes
    // all of them.
    for (int16_t button : {kRadarButton, kFilledRadarButton}) {
        SCOPED_TRACE(button);
        DrawingDoc *doc = special(cols, button);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->chart, nullptr);
        EXPECT_TRUE(isRadar(doc->chart->kind, doc->chart->subkind));
        int rows = 0, spokes = 0, names = 0;
        for (const Obj &o : objects(doc)) {
            // The spokes and the column names both carry the Y axis element and are told apart by
            // being lines or texts; a row's polygon may be a polyline or a path.
            if (isSeriesElement(o.element) && (o.type == kObjPolyline || o.type == kObjPath)) ++rows;
            if (o.element == kAxisY && o.type == kObjLine) ++spokes;
            if (o.element == kAxisY && o.type == kObjText) ++names;
        }
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(spokes, 5);
        EXPECT_EQ(names, 5);
        int fills = 0;
        const int32_t n = objListCount(doc->objects, 0);
        // The fill is not among the copied values, so this goes through the live list again.
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (o && !objListIsDeleted(o) && o->type == kObjPolyline && objFillKind(o) != 0) ++fills;
        }
        // Works both ways: the filled variant must have at least one filled polyline and the
        // outlined one none.
        EXPECT_EQ(fills > 0, button == kFilledRadarButton);
        expectExportsAlike(doc, button == kRadarButton ? "radar" : "filledradar");
        expectStableAndSaved(doc, button == kRadarButton ? "radar" : "filledradar");
    }
}

// Three columns over twelve rows as profiles: upright and across, in lines
// and in steps, a curve in every panel and every panel titled.
TEST_F(SpecialCharts, ProfileFromItsCommandDrawsAPanelPerColumn) {
    std::vector<Column> cols = {{"Temperature", "YL", {}}, {"Pressure", "YL", {}}, {"Humidity", "YL", {}}};
    // The columns differ widely in range: 11 to 22 rising steadily, 997 to 1000 in a cycle of
    // four, and values from 40 up that jump about, such as 47 for row 1 and 45 for row 4, where 28
    // % 23 leaves 5.
    for (int l = 1; l <= 12; ++l) {
        cols[0].cells.push_back(std::to_string(10 + l));
        cols[1].cells.push_back(std::to_string(1000 - l % 4));
        cols[2].cells.push_back(std::to_string(40 + l * 7 % 23));
    }
    // The buttons to click in the profile dialog: 3, 5 and 6 choose lines, filled and steps, 13
    // and 14 upright and across.
    struct Case {
        const char *name;
        int16_t kindButton, orientationButton;
    } cases[] = {{"upright lines", 3, 13}, {"across lines", 3, 14}, {"upright steps", 6, 13},
                 {"across steps", 6, 14}, {"filled", 5, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for every case, since the previous one was closed by the check of saving.
        VyrWindow *w = sheet(cols);
        ASSERT_NE(w, nullptr);
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, c.kindButton, 6, 6);
            pfTestPostClick(f->clientWindow, c.orientationButton, 6, 6);
            pfTestPostClick(f->clientWindow, kProfileOk);
        }}};
        DrawingDoc *doc = chartWith(profileChartCmd, w, dialog);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->chart, nullptr);
        EXPECT_EQ(doc->chart->kind, kKindProfile);
        EXPECT_EQ(doc->chart->kindOption, c.orientationButton == 14 ? 1 : 0);
        int curves[3] = {}, titles = 0;
        for (const Obj &o : objects(doc)) {
            // The index is tested before use because curves has room for just the three columns.
            if (isSeriesElement(o.element) && seriesIndexOf(o.element) < 3 &&
                (o.type == kObjPolyline || o.type == kObjPath || o.type == kObjLine))
                ++curves[seriesIndexOf(o.element)];
            if (o.type == kObjText && isSeriesPartElement(o.element)) ++titles;
        }
        // A curve may consist of several objects, so each panel needs at least one, while the
        // titles must be exactly one per column.
        for (int m = 0; m < 3; ++m) EXPECT_GT(curves[m], 0) << m;
        EXPECT_EQ(titles, 3);
        // Both buttons go into the name, as in "profile314", so no case overwrites another's
        // files.
        const std::string name = std::string("profile") + std::to_string(c.kindButton) + std::to_string(c.orientationButton);
        expectExportsAlike(doc, name);
        expectStableAndSaved(doc, name);
    }
}

}  // namespace
