// Box charts from a worksheet: the special chart command and its dialog
// chart three columns as box plots, notched box plots and single values with
// their mean; the boxes stand where the columns' fourths put them, and a
// saved chart reopens and redraws from its own record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile.h"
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

// Three columns of eight values; the third has one far value (40: fourths
// 3.5 and 6.5, fences 11 and 15.5 above).
const double kValues[8][3] = {{1, 10, 3}, {2, 12, 5}, {3, 11, 4}, {4, 15, 7}, {5, 13, 6},
                              {6, 14, 2}, {7, 17, 40}, {8, 16, 6}};
// The fourths (box edges) of each column: the medians of its lower and upper four.
const double kFourths[3][2] = {{2.5, 6.5}, {11.5, 15.5}, {3.5, 6.5}};

class BoxCharts : public testsupport::ChartSession {
protected:
    VyrWindow *sheet() {
        std::string body = "w = ZM_OPENTAB()\n";
        for (int c = 1; c <= 3; ++c)
            body += "call ZM_WRITECELL w, 0, " + std::to_string(c) + ", 'G" + std::to_string(c) + "'\n";
        for (int l = 1; l <= 8; ++l)
            for (int c = 1; c <= 3; ++c)
                body += "call ZM_WRITECELL w, " + std::to_string(l) + ", " + std::to_string(c) + ", " +
                        std::to_string(static_cast<int>(kValues[l - 1][c - 1])) + "\n";
        body += "call ZM_SETCOLTYP w, 'YL', 1\ncall ZM_SETCOLTYP w, 'YL', 2\ncall ZM_SETCOLTYP w, 'YL', 3\n"
                "call ZM_SELECT w, 1, 8, 1, 3\nsay w";
        return sheetByMacro(body, "boxes");
    }
    DrawingDoc *chart(int16_t subkindButton) {
        VyrWindow *w = sheet();
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[=](VyrForm *f) {
            pfTestPostClick(f->clientWindow, subkindButton, 6, 6);
            pfTestPostClick(f->clientWindow, kSpecialOk);
        }}};
        return chartWith(specialChartCmd, w, dialog);
    }
    static GraphicObject *groupOf(DrawingDoc *doc, const GraphicObject *o) {
        return o->groupId > 0 ? static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId)) : nullptr;
    }
    // The objects of each series element, by type.
    static std::map<int32_t, std::map<int16_t, std::vector<GraphicObject *>>> series(DrawingDoc *doc) {
        std::map<int32_t, std::map<int16_t, std::vector<GraphicObject *>>> m;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type == kObjGroup) continue;
            GraphicObject *g = groupOf(doc, o);
            if (g && isSeriesElement(groupElementId(g))) m[seriesIndexOf(groupElementId(g)) + 1][o->type].push_back(o);
        }
        return m;
    }
    static std::set<std::string> texts(DrawingDoc *doc) {
        std::set<std::string> t;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (o && !objListIsDeleted(o) && o->type == kObjText) t.insert(reinterpret_cast<const char *>(o + 1));
        }
        return t;
    }
};

// The boxes of the plain and the notched plot span the fourths of their
// columns on the page (600 units a centimetre, y downwards), one slot apart.
TEST_F(BoxCharts, BoxesSpanTheFourthsOfTheirColumns) {
    for (auto [button, subkind] : {std::pair{int16_t{13}, kSpecialBoxPlot}, std::pair{int16_t{14}, kSpecialNotchedBoxPlot}}) {
        SCOPED_TRACE(subkind);
        DrawingDoc *doc = chart(button);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->chart, nullptr);
        const ChartDef &def = *doc->chart;
        EXPECT_EQ(def.subkind, subkind);
        const ChartAxis &ay = def.axis(kAxisY);
        const double perUnit = ay.length / (ay.maximum - ay.minimum) * 600;
        const auto m = series(doc);
        // The notched plot keeps series 1 and 2 for its outlier markers.
        const int32_t first = subkind == kSpecialNotchedBoxPlot ? 3 : 1;
        std::vector<const GraphicObject *> boxes;
        for (int32_t s = first; s < first + 3; ++s) {
            ASSERT_TRUE(m.count(s)) << s;
            const auto &byType = m.at(s);
            // The box, and its two whiskers and the median (two notches more).
            ASSERT_TRUE(byType.count(kObjRect)) << s;
            boxes.push_back(byType.at(kObjRect)[0]);
            ASSERT_TRUE(byType.count(kObjLine)) << s;
            EXPECT_EQ(byType.at(kObjLine).size(), subkind == kSpecialNotchedBoxPlot ? 5u : 3u) << s;
        }
        for (int c = 0; c < 3; ++c) {
            const VyrRect &b = boxes[static_cast<size_t>(c)]->bounds;
            EXPECT_NEAR(std::abs(b.h), (kFourths[c][1] - kFourths[c][0]) * perUnit, 3.0) << c;
            if (c > 0) EXPECT_GT(b.x, boxes[static_cast<size_t>(c) - 1]->bounds.x);
        }
        // 40 lies beyond the third column's outer fence: one far outside marker.
        if (subkind == kSpecialNotchedBoxPlot) {
            ASSERT_TRUE(m.count(2));
            EXPECT_EQ(m.at(2).at(kObjMarker).size(), 1u);
            EXPECT_FALSE(m.count(1));
            EXPECT_TRUE(texts(doc).count("Far outside values"));
        }
        EXPECT_TRUE(texts(doc).count("n=8"));
        EXPECT_TRUE(texts(doc).count("G2"));  // the columns name their categories
    }
}

TEST_F(BoxCharts, EveryValueIsMarkedBesideItsMean) {
    DrawingDoc *doc = chart(15);
    ASSERT_NE(doc, nullptr);
    const auto m = series(doc);
    for (int32_t s = 1; s <= 3; ++s) {
        ASSERT_TRUE(m.count(s)) << s;
        EXPECT_EQ(m.at(s).at(kObjMarker).size(), 8u) << s;
    }
}

// Save, open and save again give the same file; the reopened chart, its
// worksheet closed, redraws from its record into the same objects.
TEST_F(BoxCharts, ASavedChartReopensAndRedrawsWithoutItsWorksheet) {
    int n = 0;
    for (int16_t button : {int16_t{13}, int16_t{14}, int16_t{15}}) {
        SCOPED_TRACE(button);
        DrawingDoc *doc = chart(button);
        ASSERT_NE(doc, nullptr);
        std::map<int32_t, size_t> before;
        for (const auto &[s, byType] : series(doc))
            for (const auto &[t, v] : byType) before[s * 100 + t] = v.size();
        DrawingDoc *back = reopenWithoutWorksheets(doc, "box" + std::to_string(n++));
        ASSERT_NE(back, nullptr);
        std::map<int32_t, size_t> after;
        for (const auto &[s, byType] : series(back))
            for (const auto &[t, v] : byType) after[s * 100 + t] = v.size();
        EXPECT_EQ(after, before);
        EXPECT_FALSE(after.empty());
    }
}

}  // namespace
