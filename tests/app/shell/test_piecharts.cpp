// Pie charts from a worksheet: a macro fills the sheet, the pie chart
// command with its dialog charts it, and the drawing holds each slice's
// objects; a chart redrawn or saved and opened again keeps them.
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
    DrawingDoc *pie(int16_t subkind) {
        VyrWindow *w = fruitSheet(subkind == kPieColumns || subkind == kPieColumnsOffset);
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, static_cast<int16_t>(subkind + 1), 6, 6);
            pfTestPostClick(f->clientWindow, kPieOk);
        }}};
        return chartWith(pieChartCmd, w, dialog);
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

// Drawing a chart again and again from its record gives the same objects.
TEST_F(PieCharts, TenRedrawsGiveTheSameObjects) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        DrawingDoc *doc = kind == 0 ? pie(kPieTiltedOffset) : pie(kPieColumnsOffset);
        ASSERT_NE(doc, nullptr);
        VyrWindow *w = windowOf(doc);
        ASSERT_NE(w, nullptr);
        const auto first = objects(doc);
        ASSERT_FALSE(first.empty());
        for (int i = 0; i < 10; ++i) {
            startChartThread(w);
            ASSERT_TRUE(waitIdle());
            ASSERT_EQ(objects(doc), first) << "drawing " << i + 2;
        }
    }
}

// Save, open and save again give the same bytes; the chart opened with its
// worksheet closed redraws from its own record into the same objects.
TEST_F(PieCharts, ASavedChartReopensAndRedrawsWithoutItsWorksheet) {
    int n = 0;
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        DrawingDoc *doc = kind == 0 ? pie(kPieTiltedOffset) : pie(kPieColumns);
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
