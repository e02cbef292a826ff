// Charts in depth from a worksheet: a macro fills the sheet, the chart
// command and its dialog chart it. Ribbon, curtain and area line charts give
// every series its faces in its own group, stacked areas refuse what cannot
// be stacked; 3D points stand on their drop lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/test_paths.h"

namespace {

// The line dialog's buttons of the four kinds.
constexpr int16_t kFlatAreasButton = 5, kStackedAreasButton = 15, kRibbonsButton = 13, kCurtainsButton = 14;

class DepthCharts : public testsupport::ChartSession {
protected:
    // A sheet of columns of the roles (left Y by default); cells holds the values row by row.
    VyrWindow *sheet(const std::vector<std::vector<std::string>> &cells, std::vector<std::string> roles = {}) {
        std::string body = "w = ZM_OPENTAB()\n";
        const size_t columns = cells.front().size();
        for (size_t c = 1; c <= columns; ++c)
            body += "call ZM_WRITECELL w, 0, " + std::to_string(c) + ", 'S" + std::to_string(c) + "'\n";
        for (size_t l = 0; l < cells.size(); ++l)
            for (size_t c = 0; c < columns; ++c)
                if (!cells[l][c].empty())
                    body += "call ZM_WRITECELL w, " + std::to_string(l + 1) + ", " + std::to_string(c + 1) + ", " +
                            cells[l][c] + "\n";
        roles.resize(columns, "YL");
        for (size_t c = 1; c <= columns; ++c)
            body += "call ZM_SETCOLTYP w, '" + roles[c - 1] + "', " + std::to_string(c) + "\n";
        body += "call ZM_SELECT w, 1, " + std::to_string(cells.size()) + ", 1, " + std::to_string(columns) +
                "\nsay w";
        const std::string path = dir_ + "/depth.zcd";
        testpaths::writeFile(path, "/* */\n" + body + "\n");
        if (vyrRexxRun(nullptr, path.c_str()) != 1) return nullptr;
        std::string last;
        for (const std::string &b : testsupport::titledBoxTexts())
            if (b.rfind("REXX SAY:|", 0) == 0) last = b.substr(10);
        return last.empty() ? nullptr : vyrRexxWindowByNumber(std::atol(last.c_str()));
    }
    DrawingDoc *chart(int16_t button, const std::vector<std::vector<std::string>> &cells, int waitSeconds = 20) {
        VyrWindow *w = sheet(cells);
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, button, 6, 6);
            pfTestPostClick(f->clientWindow, kLineOk);
        }}};
        return chartWith(lineChartCmd, w, dialog, waitSeconds);
    }
    // Filled shapes (polygons and rectangles) of each series group.
    static std::map<int32_t, int32_t> seriesFaces(DrawingDoc *doc) {
        std::map<int32_t, int32_t> m;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type == kObjGroup || o->type == kObjText || o->groupId <= 0) continue;
            auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
            if (g && isSeriesElement(groupElementId(g))) ++m[seriesIndexOf(groupElementId(g)) + 1];
        }
        return m;
    }
    static std::string alerts() {
        std::string texts;
        for (const std::string &b : testsupport::titledBoxTexts()) texts += b + "\n";
        return texts;
    }
    const std::vector<std::vector<std::string>> kData{{"3", "5", "2"}, {"6", "4", "7"}, {"8", "1", "5"},
                                                      {"4", "7", "6"}, {"5", "2", "3"}};
};

// Each kind from its dialog button: drawn with the subkind asked for, every
// series in its group with faces for each of its four segments.
TEST_F(DepthCharts, EachKindDrawsEverySeries) {
    struct Case {
        const char *name;
        int16_t button, subkind;
    } cases[] = {{"flat areas", kFlatAreasButton, kLineFlatAreas},
                 {"stacked areas", kStackedAreasButton, kLineStackedAreas},
                 {"ribbons", kRibbonsButton, kLineRibbons},
                 {"curtains", kCurtainsButton, kLineThinRibbons}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::clearBoxes();
        DrawingDoc *doc = chart(c.button, kData);
        ASSERT_NE(doc, nullptr) << alerts();
        ASSERT_NE(doc->chart, nullptr);
        EXPECT_EQ(doc->chart->kind, kKindLine);
        EXPECT_EQ(doc->chart->subkind, c.subkind);
        const std::map<int32_t, int32_t> faces = seriesFaces(doc);
        ASSERT_EQ(faces.size(), 3u) << alerts();
        for (const auto &[series, count] : faces) EXPECT_GE(count, 4) << "series " << series;
        // The chart keeps its data as they came in.
        EXPECT_EQ(doc->chart->data.role(1), kRoleY);
        EXPECT_EQ(doc->chart->data.at(2, 3), 7.0);
    }
}

// Stacked areas refuse a missing value and a negative one with their
// reasons, and draw nothing; ribbons draw the same data.
TEST_F(DepthCharts, StackedAreasRefuseMissingAndNegativeValues) {
    struct Case {
        const char *name;
        const char *cell;
        const char *reason;
    } cases[] = {{"missing", "", "missing values"}, {"negative", "-2", "Negative values"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> cells = kData;
        cells[2][1] = c.cell;
        for (int16_t button : {kStackedAreasButton, kFlatAreasButton}) {
            testsupport::clearBoxes();
            DrawingDoc *doc = chart(button, cells, 1);
            if (doc) EXPECT_TRUE(seriesFaces(doc).empty());
            EXPECT_NE(alerts().find(c.reason), std::string::npos) << alerts();
        }
        testsupport::clearBoxes();
        DrawingDoc *ribbons = chart(kRibbonsButton, cells);
        ASSERT_NE(ribbons, nullptr);
        EXPECT_EQ(seriesFaces(ribbons).size(), 3u) << alerts();
    }
}

// A 3D point chart with drop lines from the surface chart command: every
// point its marker and a line down to the floor.
TEST_F(DepthCharts, PointsWithDropLinesFromTheSurfaceCommand) {
    std::vector<std::vector<std::string>> cells;
    for (int i = 0; i < 12; ++i)
        cells.push_back({std::to_string(i % 4), std::to_string(1 + (i * 7) % 5), std::to_string(i / 4)});
    VyrWindow *w = sheet(cells, {"XL", "YL", "ZL"});
    ASSERT_NE(w, nullptr);
    testsupport::FormScript dialog{{[](VyrForm *f) {
        pfTestPostClick(f->clientWindow, 7, 6, 6);   // 3D points with drop lines
        pfTestPostClick(f->clientWindow, 30, 6, 6);  // symbols on the points
        pfTestPostClick(f->clientWindow, kSurfaceOk);
    }}};
    DrawingDoc *doc = chartWith(surfaceChartCmd, w, dialog);
    ASSERT_NE(doc, nullptr) << alerts();
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_EQ(doc->chart->kind, kKindSurface);
    EXPECT_EQ(doc->chart->subkind, kSurfacePointsDropped);
    int32_t markers = 0, lines = 0;
    const int32_t n = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o) || o->groupId <= 0) continue;
        auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
        if (!g || groupElementId(g) != seriesElementId(1, 0)) continue;
        if (o->type == kObjMarker) ++markers;
        if (o->type == kObjLine) ++lines;
    }
    EXPECT_EQ(markers, 12);
    EXPECT_GE(lines, 12);  // a drop line each, and one to the wall where it has a plate
}

}  // namespace

namespace {

// On request (ZELK_DEPTH_SHOTS names a folder), the charts in depth as the
// user makes them, kept as the window shows them (PNG), as the drawing (ZGF)
// and as the EPS picture the Export command writes, for a look beside a
// peer's drawing of the same data.
class DepthShots : public testsupport::ChartSession {
protected:
    VyrWindow *sheet(const std::vector<std::vector<double>> &cols, const std::vector<std::string> &roles,
                     const std::vector<std::string> &titles) {
        std::string body = "w = ZM_OPENTAB()\n";
        for (size_t c = 0; c < cols.size(); ++c) {
            const std::string n = std::to_string(c + 1);
            body += "call ZM_WRITECELL w, 0, " + n + ", '" + titles[c] + "'\n";
            for (size_t l = 0; l < cols[c].size(); ++l) {
                char v[64];
                std::snprintf(v, sizeof v, "%.6g", cols[c][l]);
                body += "call ZM_WRITECELL w, " + std::to_string(l + 1) + ", " + n + ", " + v + "\n";
            }
            body += "call ZM_SETCOLTYP w, '" + roles[c] + "', " + n + "\n";
        }
        body += "call ZM_SELECT w, 1, " + std::to_string(cols.front().size()) + ", 1, " +
                std::to_string(cols.size()) + "\nsay w";
        return sheetByMacro(body, "depthshot");
    }
    void keep(DrawingDoc *doc, const std::string &base) {
        ASSERT_NE(doc->window, nullptr);
        pfClientResize(doc->window->clientWindow, 1200, 860);
        pfInvalidate(doc->window->clientWindow, nullptr);
        pfProcessEvents();
        EXPECT_TRUE(pfFormGrab(doc->window->frameWindow, (base + ".png").c_str()));
        EXPECT_EQ(saveDrawingCmd(doc, (base + ".zgf").c_str(), 0, 0), 1);  // to open on a real display
        EXPECT_EQ(exportRowCmd(doc, 6, base.c_str(), 0), 1);               // EPS
    }
};

TEST_F(DepthShots, EachKindOnRequest) {
    const char *dir = std::getenv("ZELK_DEPTH_SHOTS");
    if (!dir) GTEST_SKIP() << "ZELK_DEPTH_SHOTS not set";
    const int series = std::getenv("ZELK_DEPTH_SERIES") ? std::atoi(std::getenv("ZELK_DEPTH_SERIES")) : 4;
    const int points = std::getenv("ZELK_DEPTH_POINTS") ? std::atoi(std::getenv("ZELK_DEPTH_POINTS")) : 12;
    std::vector<std::vector<double>> cols(1);
    std::vector<std::string> roles{"XL"}, titles{"Time"};
    for (int i = 0; i < points; ++i) cols[0].push_back(i * 0.5);
    for (int s = 0; s < series; ++s) {
        cols.emplace_back();
        for (int i = 0; i < points; ++i) cols.back().push_back(3 + 2 * std::sin(i * 0.5 + s * 0.7) + s * 0.2);
        roles.push_back("YL");
        titles.push_back("Series" + std::to_string(s + 1));
    }
    struct Shot {
        const char *name;
        int16_t button;
        bool rowsAsCategories;
    } shots[] = {{"ribbons", kRibbonsButton, false},
                 {"ribbonrows", kRibbonsButton, true},
                 {"curtains", kCurtainsButton, false},
                 {"areas", kStackedAreasButton, false}};
    for (const Shot &s : shots) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> r = roles;
        if (s.rowsAsCategories) r[0] = "YL";
        VyrWindow *w = sheet(cols, r, titles);
        ASSERT_NE(w, nullptr);
        testsupport::FormScript dialog{{[&](VyrForm *f) {
            pfTestPostClick(f->clientWindow, s.button, 6, 6);
            pfTestPostClick(f->clientWindow, kLineOk);
        }}};
        DrawingDoc *doc = chartWith(lineChartCmd, w, dialog);
        ASSERT_NE(doc, nullptr);
        keep(doc, std::string(dir) + "/" + s.name);
    }
    // Points with drop lines: X, Y and Z of 24 points.
    std::vector<std::vector<double>> xyz(3);
    for (int i = 0; i < 24; ++i) {
        xyz[0].push_back(i % 6);
        xyz[1].push_back(1 + 2 * std::sin(i * 0.9) + i / 6);
        xyz[2].push_back(i / 6);
    }
    VyrWindow *w = sheet(xyz, {"XL", "YL", "ZL"}, {"X", "Y", "Z"});
    ASSERT_NE(w, nullptr);
    testsupport::FormScript dialog{{[](VyrForm *f) {
        pfTestPostClick(f->clientWindow, 7, 6, 6);   // 3D points with drop lines
        pfTestPostClick(f->clientWindow, 30, 6, 6);  // symbols on the points
        pfTestPostClick(f->clientWindow, kSurfaceOk);
    }}};
    DrawingDoc *doc = chartWith(surfaceChartCmd, w, dialog);
    ASSERT_NE(doc, nullptr);
    keep(doc, std::string(dir) + "/points");
}

}  // namespace
