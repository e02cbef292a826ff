// Pie charts and rose diagrams from a worksheet: a macro fills the sheet,
// the pie and special chart commands with their dialogs chart it, and the
// drawing holds each slice's and each wedge's objects; a chart redrawn or
// saved and opened again keeps them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile_services.h"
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

namespace {

const char *const kFruit[] = {"Apples", "Pears", "Cherries", "Plums", "Figs"};
const double kAmounts[] = {30, 20, 15, 25, 10};
const double kHeights[] = {3, 5, 2, 4, 6};
// Directions in degrees and what a rose of 18 sectors of 20 degrees counts.
const double kDirections[] = {5, 15, 25, 30, 44.9, 100, 190, 359.5, 200, 201};
const std::map<int32_t, int32_t> kSectorCounts = {{1, 2}, {2, 2}, {3, 1}, {6, 1}, {10, 1}, {11, 2}, {18, 1}};

class PieCharts : public testsupport::ChartSession {
protected:
    VyrWindow *runSheet(const std::string &body) {
        const std::string path = dir_ + "/sheet.zcd";
        testpaths::writeFile(path, "/* */\nw = ZM_OPENTAB()\n" + body + "say w\n");
        if (vyrRexxRun(nullptr, path.c_str()) != 1) return nullptr;
        std::string last;
        for (const std::string &b : testsupport::titledBoxTexts())
            if (b.rfind("REXX SAY:|", 0) == 0) last = b.substr(10);
        return last.empty() ? nullptr : vyrRexxWindowByNumber(std::atol(last.c_str()));
    }
    // Fruit in lines 1-5: amounts in column 1, heights in column 2; with
    // sizes the amounts are the X column of a pie of heights.
    VyrWindow *fruitSheet(bool sizes) {
        std::string body = "call ZM_WRITECELL w, 0, 1, 'Amount'\ncall ZM_WRITECELL w, 0, 2, 'Height'\n";
        for (int l = 1; l <= 5; ++l) {
            body += "call ZM_WRITECELL w, " + std::to_string(l) + ", 0, '" + kFruit[l - 1] + "'\n";
            body += "call ZM_WRITECELL w, " + std::to_string(l) + ", 1, " + std::to_string(kAmounts[l - 1]) + "\n";
            body += "call ZM_WRITECELL w, " + std::to_string(l) + ", 2, " + std::to_string(kHeights[l - 1]) + "\n";
        }
        if (sizes)
            body += "call ZM_SETCOLTYP w, 'XL', 1\ncall ZM_SETCOLTYP w, 'YL', 2\ncall ZM_SELECT w, 1, 5, 1, 2\n";
        else
            body += "call ZM_SETCOLTYP w, 'YL', 1\ncall ZM_SELECT w, 1, 5, 1, 1\n";
        return runSheet(body);
    }
    VyrWindow *directionSheet() {
        std::string body = "call ZM_WRITECELL w, 0, 1, 'Direction'\n";
        int l = 1;
        for (double d : kDirections)
            body += "call ZM_WRITECELL w, " + std::to_string(l++) + ", 1, " + std::to_string(d) + "\n";
        body += "call ZM_SETCOLTYP w, 'YL', 1\ncall ZM_SELECT w, 1, " + std::to_string(l - 1) + ", 1, 1\n";
        return runSheet(body);
    }
    DrawingDoc *pie(int16_t subkind) {
        VyrWindow *w = fruitSheet(subkind == kPieColumns || subkind == kPieColumnsOffset);
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, static_cast<int16_t>(subkind + 1), 6, 6);
            pfTestPostClick(f->clientWindow, kPieOk);
        }}};
        return chartWith(pieChartCmd, w, dialog);
    }
    DrawingDoc *rose() {
        VyrWindow *w = directionSheet();
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, 17, 6, 6);  // the rose diagram's button
            pfTestPostClick(f->clientWindow, kSpecialOk);
        }}};
        return chartWith(specialChartCmd, w, dialog);
    }
    static VyrWindow *windowOf(DrawingDoc *doc) {
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (drawingOf(w) == doc) return w;
        return nullptr;
    }
    // Each object's type, bounds and group element, in list order.
    static std::vector<std::tuple<int, int, int, int, int, int>> objects(DrawingDoc *doc) {
        std::vector<std::tuple<int, int, int, int, int, int>> v;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type == kObjGroup) continue;
            int element = 0;
            if (o->groupId > 0)
                if (auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId)))
                    element = groupElementId(g);
            v.emplace_back(o->type, o->bounds.x, o->bounds.y, o->bounds.w, o->bounds.h, element);
        }
        return v;
    }
    // Objects per group element, of one type or of any (0).
    static std::map<int32_t, int32_t> perElement(DrawingDoc *doc, int type) {
        std::map<int32_t, int32_t> m;
        for (const auto &[t, x, y, w, h, e] : objects(doc))
            if (type == 0 || t == type) ++m[e];
        return m;
    }
    static std::vector<std::string> textsOf(DrawingDoc *doc, int32_t element) {
        std::vector<std::string> v;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type != kObjText || o->groupId <= 0) continue;
            auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
            if (g && groupElementId(g) == element) v.emplace_back(objectText(o));
        }
        return v;
    }
};

// Every pie subkind from the pie command's dialog: each fruit's slice is a
// group of its own with its faces, its label beside the pie.
TEST_F(PieCharts, EverySubkindDrawsASliceAndALabelPerRow) {
    for (int16_t subkind = kPieFlat; subkind <= kPieColumnsOffset; ++subkind) {
        SCOPED_TRACE(subkind);
        DrawingDoc *doc = pie(subkind);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->chart, nullptr);
        EXPECT_EQ(doc->chart->kind, kKindPie);
        EXPECT_EQ(doc->chart->subkind, subkind);
        const std::map<int32_t, int32_t> all = perElement(doc, 0);
        for (int32_t k = 1; k <= 5; ++k) {
            const int32_t id = seriesElementId(k, 0);
            ASSERT_TRUE(all.count(id)) << k;
            // A flat slice: its ring face and leader; in depth also its walls.
            EXPECT_GE(all.at(id), subkind == kPieColumns || subkind == kPieColumnsOffset ? 6 : 2) << k;
            EXPECT_EQ(textsOf(doc, seriesElementId(k, 1)), std::vector<std::string>{kFruit[k - 1]}) << k;
        }
        EXPECT_FALSE(all.count(seriesElementId(6, 0)));
    }
}

// A rose of 18 sectors of 20 degrees from the special chart command: one
// wedge arc per sector that holds directions, its radius the count.
TEST_F(PieCharts, ARoseHasAWedgePerSectorWithDirections) {
    DrawingDoc *doc = rose();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->chart, nullptr);
    const ChartDef &c = *doc->chart;
    EXPECT_EQ(c.kind, kKindSpecial);
    EXPECT_EQ(c.subkind, kSpecialRose);
    EXPECT_EQ(c.angleUnit, 1);
    EXPECT_EQ(c.roseSettings[1], 18);
    EXPECT_DOUBLE_EQ(c.axis(kAxisY).maximum, 2.5);  // the largest count and half a count of room
    // Each wedge's arc: its radius and its angles in tenths of a degree.
    std::map<int32_t, std::pair<int, int>> wedges;  // sector from its start angle: radius, end
    const int32_t n = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o) || o->type != kObjArc || o->groupId <= 0) continue;
        auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
        if (!g || groupElementId(g) != seriesElementId(1, 0)) continue;
        wedges[o->value3 / 200 + 1] = {o->value1, o->value4};
    }
    ASSERT_EQ(wedges.size(), kSectorCounts.size());
    const int one = wedges.begin()->second.first / kSectorCounts.begin()->second;
    for (const auto &[sector, count] : kSectorCounts) {
        ASSERT_TRUE(wedges.count(sector)) << sector;
        EXPECT_NEAR(wedges[sector].first, count * one, 2) << sector;
        EXPECT_EQ(wedges[sector].second, sector * 200) << sector;
    }
}

// Drawing a chart again and again from its record gives the same objects.
TEST_F(PieCharts, TenRedrawsGiveTheSameObjects) {
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        DrawingDoc *doc = kind == 0 ? pie(kPieTiltedOffset) : kind == 1 ? pie(kPieColumnsOffset) : rose();
        ASSERT_NE(doc, nullptr);
        VyrWindow *w = windowOf(doc);
        ASSERT_NE(w, nullptr);
        const auto first = objects(doc);
        ASSERT_FALSE(first.empty());
        const double maximum = doc->chart->axis(kAxisY).maximum;
        for (int i = 0; i < 10; ++i) {
            startChartThread(w);
            ASSERT_TRUE(waitIdle());
            ASSERT_EQ(objects(doc), first) << "drawing " << i + 2;
        }
        EXPECT_EQ(doc->chart->axis(kAxisY).maximum, maximum);
    }
}

// Save, open and save again give the same bytes; the chart opened with its
// worksheet closed redraws from its own record into the same objects.
TEST_F(PieCharts, ASavedChartReopensAndRedrawsWithoutItsWorksheet) {
    int n = 0;
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        DrawingDoc *doc = kind == 0 ? pie(kPieTiltedOffset) : kind == 1 ? pie(kPieColumns) : rose();
        ASSERT_NE(doc, nullptr);
        const auto drawn = objects(doc);
        const std::string first = dir_ + "/first" + std::to_string(n) + ".zgf";
        const std::string second = dir_ + "/second" + std::to_string(n) + ".zgf";
        ++n;
        ASSERT_EQ(saveDrawingCmd(doc, first.c_str(), 0, 0), 1);
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind == 1 && w->classId == kTableWindowClass) {
                tableDocOf(w)->modified = 0;
                if (vyrWinDelete(w)) continue;
            }
            ++i;
        }
        VyrWindow *reopened = openDrawing(first.c_str(), 0, 1, 1);
        ASSERT_NE(reopened, nullptr);
        DrawingDoc *back = drawingOf(reopened);
        ASSERT_NE(back->chart, nullptr);
        ASSERT_EQ(saveDrawingCmd(back, second.c_str(), 0, 0), 1);
        EXPECT_TRUE(testpaths::readFile(first) == testpaths::readFile(second)) << "the two saves differ";
        objListClear(back->objects);
        startChartThread(reopened);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(objects(back), drawn);
    }
}

}  // namespace
