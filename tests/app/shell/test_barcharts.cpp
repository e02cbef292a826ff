// Bar charts from a worksheet: a macro fills the sheet, the bar chart
// command and its dialog chart it, and the chart's drawing objects stand
// where the data put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/render2d/renderers2d.h"
#include "app/shell/hooks.h"
#include "app/shell/startup.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// The sheet: three Y columns over four rows.
const double kValues[4][3] = {{3, 5, 2}, {6, 4, 7}, {8, 1, 5}, {4, 7, 6}};

struct Bar {
    int32_t series;  // 1-based
    VyrRect bounds;
};

class BarCharts : public testsupport::ChartSession {
protected:
    VyrWindow *sheet() {
        std::string body = "w = ZM_OPENTAB()\n";
        for (int c = 1; c <= 3; ++c) body += "call ZM_WRITECELL w, 0, " + std::to_string(c) + ", 'S" + std::to_string(c) + "'\n";
        for (int l = 1; l <= 4; ++l)
            for (int c = 1; c <= 3; ++c)
                body += "call ZM_WRITECELL w, " + std::to_string(l) + ", " + std::to_string(c) + ", " +
                        std::to_string(static_cast<int>(kValues[l - 1][c - 1])) + "\n";
        body += "call ZM_SETCOLTYP w, 'YL', 1\ncall ZM_SETCOLTYP w, 'YL', 2\ncall ZM_SETCOLTYP w, 'YL', 3\n"
                "call ZM_SELECT w, 1, 4, 1, 3\nsay w";
        return sheetByMacro(body, "bars");
    }
    // The bar chart of the sheet, its dialog answered with a subkind's
    // button and the orientation's.
    DrawingDoc *chart(int16_t subkindButton, int16_t orientationButton, int waitSeconds = 20) {
        VyrWindow *w = sheet();
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, subkindButton, 6, 6);
            pfTestPostClick(f->clientWindow, orientationButton, 6, 6);
            pfTestPostClick(f->clientWindow, kBarOk);
        }}};
        return chartWith(barChartCmd, w, dialog, waitSeconds);
    }
    // The rectangles of the series groups, in list order.
    static std::vector<Bar> bars(DrawingDoc *doc) {
        std::vector<Bar> out;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type != kObjRect || o->groupId <= 0) continue;
            auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
            if (!g || !isSeriesElement(groupElementId(g))) continue;
            out.push_back({seriesIndexOf(groupElementId(g)) + 1, o->bounds});
        }
        return out;
    }
    static std::map<int32_t, int32_t> seriesObjects(DrawingDoc *doc) {
        std::map<int32_t, int32_t> m;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type == kObjGroup || o->groupId <= 0) continue;
            auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
            if (g && isSeriesElement(groupElementId(g))) ++m[seriesIndexOf(groupElementId(g)) + 1];
        }
        return m;
    }
};

// Heights and places of flat bars in page units (600 a centimetre), against
// the data and the axis the chart was drawn with: grouped bars from the
// axis start, bars from the base value and horizontal bars.
TEST_F(BarCharts, FlatBarsStandWhereTheDataPutThem) {
    struct Case {
        const char *name;
        int16_t subkind, orientation;
        bool fromBase, horizontal;
    } cases[] = {
        {"grouped", 3, 23, false, false},
        {"from the base value", 4, 23, true, false},
        {"horizontal", 3, 24, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawingDoc *doc = chart(c.subkind, c.orientation);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->chart, nullptr);
        const ChartDef &def = *doc->chart;
        EXPECT_EQ(def.kind, kKindBar);
        const ChartAxis &ay = def.axis(kAxisY), &ax = def.axis(kAxisX);
        const std::vector<Bar> got = bars(doc);
        ASSERT_EQ(got.size(), 12u);
        const double perUnit = ay.length / (ay.maximum - ay.minimum) * 600;
        const double slot = ax.length / 3 * 600;  // four rows: three slots between the end centres
        const double width = def.barProportion1 / 100 * slot / 3;
        const double base = c.fromBase ? def.barValue : ay.minimum;
        if (c.fromBase) EXPECT_NEAR(def.barValue, 58.0 / 12, 1e-9);  // the mean of the data
        // The bars in order of their place along the category axis.
        std::vector<Bar> along = got;
        std::sort(along.begin(), along.end(), [&](const Bar &a, const Bar &b) {
            return c.horizontal ? a.bounds.y < b.bounds.y : a.bounds.x < b.bounds.x;
        });
        for (size_t i = 0; i < along.size(); ++i) {
            const int row = static_cast<int>(i / 3), col = static_cast<int>(i % 3);
            const Bar &b = along[i];
            EXPECT_EQ(b.series, col + 1) << i;
            const double length = std::fabs(kValues[row][col] - base) * perUnit;
            const int16_t along1 = c.horizontal ? b.bounds.h : b.bounds.w;
            const int16_t across = c.horizontal ? b.bounds.w : b.bounds.h;
            EXPECT_NEAR(std::abs(across), length, 2.0) << "bar " << i;
            EXPECT_NEAR(std::abs(along1), width, 2.0) << "bar " << i;
            if (i == 0) continue;
            // Bars of a slot touch; slots are one slot apart.
            const Bar &p = along[i - 1];
            const double step = c.horizontal ? b.bounds.y - p.bounds.y : b.bounds.x - p.bounds.x;
            const double want = col == 0 ? slot - 2 * width : width;
            EXPECT_NEAR(step, want, 2.0) << "bar " << i;
        }
    }
}

// Stacked bars: one column a row, its segments on the running sums of the
// row, upright and lying; the percent switch stacks every row to 100.
TEST_F(BarCharts, StackedBarsStandOnTheRunningSums) {
    for (int16_t orientation : {int16_t{23}, int16_t{24}}) {
        SCOPED_TRACE(orientation);
        DrawingDoc *doc = chart(5, orientation);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->chart, nullptr);
        const ChartDef &def = *doc->chart;
        EXPECT_EQ(def.subkind, kBarStacked);
        const bool horizontal = orientation == 24;
        const ChartAxis &ay = def.axis(kAxisY);
        const double perUnit = ay.length / (ay.maximum - ay.minimum) * 600;
        std::vector<Bar> got = bars(doc);
        ASSERT_EQ(got.size(), 12u);
        // Along the category axis, then up the stack.
        std::sort(got.begin(), got.end(), [&](const Bar &a, const Bar &b) {
            const int16_t pa = horizontal ? a.bounds.y : a.bounds.x, pb = horizontal ? b.bounds.y : b.bounds.x;
            return pa != pb ? pa < pb : a.series < b.series;
        });
        for (size_t i = 0; i < got.size(); ++i) {
            const int row = static_cast<int>(i / 3), col = static_cast<int>(i % 3);
            const Bar &b = got[i];
            EXPECT_EQ(b.series, col + 1) << i;
            double below = 0;
            for (int j = 0; j < col; ++j) below += kValues[row][j];
            const double from = col == 0 ? ay.minimum : below;
            const int16_t length = horizontal ? b.bounds.w : b.bounds.h;
            EXPECT_NEAR(std::abs(length), (below + kValues[row][col] - from) * perUnit, 2.0) << i;
            if (col == 0) continue;
            // Each segment starts where the one below it ends.
            const Bar &p = got[i - 1];
            if (horizontal)
                EXPECT_NEAR(b.bounds.x, p.bounds.x + p.bounds.w, 2.0) << i;
            else
                EXPECT_NEAR(b.bounds.y + b.bounds.h, p.bounds.y, 2.0) << i;
        }
    }
}

// Each subkind's button is named for what it draws.
TEST_F(BarCharts, TheDialogNamesEachKindAsItIsDrawn) {
    struct Case {
        int16_t button, subkind;
        const char *says;
    } cases[] = {{3, kBarFlat, "Bars"},          {4, kBarFlatFromBase, "base value"},
                 {5, kBarStacked, "Stacked"},   {13, kBarPrisms, "3D columns"},
                 {14, kBarPrismsFromBase, "base value"}, {15, kBarStackedPrisms, "stacked"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        std::string label;
        testsupport::FormScript dialog{{[&](VyrForm *f) {
            char text[80] = "";
            vyrObjGetText(f, c.button, text, sizeof text);
            for (const char *t = text; *t; ++t)
                if (*t != '~' && *t != '[') label += *t;
            pfTestPostClick(f->clientWindow, c.button, 6, 6);
            pfTestPostClick(f->clientWindow, kBarOk);
        }}};
        VyrWindow *w = sheet();
        ASSERT_NE(w, nullptr);
        DrawingDoc *doc = chartWith(barChartCmd, w, dialog);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->chart->subkind, c.subkind);
        EXPECT_NE(label.find(c.says), std::string::npos) << label;
    }
}

// Floating bars span between the columns of a pair: an odd number of Y
// columns is refused with its reason, and nothing is drawn.
TEST_F(BarCharts, FloatingBarsNeedPairs) {
    testsupport::clearBoxes();
    DrawingDoc *doc = chart(7, 23, 2);
    if (doc) EXPECT_TRUE(bars(doc).empty());
    std::string texts;
    for (const std::string &b : testsupport::titledBoxTexts()) texts += b + "\n";
    EXPECT_NE(texts.find("groups of 2"), std::string::npos) << texts;
}

// 3D columns, upright and lying, and columns in depth: every value gets its
// prism, in its series' group.
TEST_F(BarCharts, ThreeDimensionalColumnsDrawEveryPrism) {
    for (auto [subkind, orientation] : {std::pair{int16_t{13}, int16_t{23}}, std::pair{int16_t{13}, int16_t{24}},
                                        std::pair{int16_t{16}, int16_t{23}}}) {
        SCOPED_TRACE(subkind * 100 + orientation);
        DrawingDoc *doc = chart(subkind, orientation);
        ASSERT_NE(doc, nullptr);
        const std::map<int32_t, int32_t> m = seriesObjects(doc);
        ASSERT_EQ(m.size(), 3u);
        for (const auto &[series, count] : m) EXPECT_GE(count, 4 * 3) << series;  // at least 3 faces a prism
    }
}

// Save, open and save again give the same file; the reopened chart, its
// worksheet closed, redraws from its own record into the same bars.
TEST_F(BarCharts, ASavedChartReopensAndRedrawsWithoutItsWorksheet) {
    struct Case {
        const char *name;
        int16_t subkind, orientation;
    } cases[] = {{"grouped", 3, 23},
                 {"from the base value", 4, 23},
                 {"horizontal", 3, 24},
                 {"stacked", 5, 23},
                 {"stacked prisms", 15, 23},
                 {"3D columns", 13, 23},
                 {"columns in depth", 16, 23}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrawingDoc *doc = chart(c.subkind, c.orientation);
        ASSERT_NE(doc, nullptr);
        const std::vector<Bar> drawn = bars(doc);
        const std::map<int32_t, int32_t> parts = seriesObjects(doc);
        DrawingDoc *back = reopenWithoutWorksheets(doc, "bars" + std::to_string(n++));
        ASSERT_NE(back, nullptr);
        const std::vector<Bar> again = bars(back);
        ASSERT_EQ(again.size(), drawn.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(again[i].series, drawn[i].series) << i;
            EXPECT_EQ(again[i].bounds.w, drawn[i].bounds.w) << i;
            EXPECT_EQ(again[i].bounds.h, drawn[i].bounds.h) << i;
        }
        EXPECT_EQ(seriesObjects(back), parts);
    }
}

}  // namespace
