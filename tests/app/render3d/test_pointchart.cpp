// The 3D point chart in the chart scene: the long form of several data
// sets, which points lie inside the box, error bars cut at the axis, lines
// that never join two sets, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render3d/pointchart.h"
#include "tests/support/scene_fixture.h"

namespace {

class PointChart : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        chart.kind = kKindSurface;
        chart.subkind = kSurfacePoints;
        chart.optionBitsA = 1;  // markers
    }
    // Draws again with the axes as the first drawing left them.
    int16_t redraw() {
        reset();
        chart.lastKind = chart.kind;
        chart.lastSubkind = chart.subkind;
        chart.dataReplaced = 0;
        return draw3dPointChart(&chart);
    }
    static std::vector<const ScenePrimitive *> of(uint8_t kind, int32_t series) {
        std::vector<const ScenePrimitive *> v;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kind && p.elementId == seriesElementId(series, 0)) v.push_back(&p);
        return v;
    }
};

// Two data sets of 50 rows become one matrix of 100 rows, set markers 22
// and 23 in column 0, far points (large Z) first; every point is drawn.
TEST_F(PointChart, SetsBecomeOneLongMatrixFarPointsFirst) {
    std::vector<double> x, y, z1, z2;
    for (int i = 0; i < 50; ++i) {
        x.push_back(i);
        y.push_back(i % 7);
        z1.push_back(i);
        z2.push_back(49 - i + 0.5);
    }
    columns({{kRoleX, x}, {kRoleY, y}, {kRoleZ, z1}, {kRoleX, x}, {kRoleY, y}, {kRoleZ, z2}});
    ASSERT_EQ(draw3dPointChart(&chart), 1);
    const ChartData &d = chart.data;
    ASSERT_EQ(d.rowCount, 100);
    EXPECT_EQ(d.rows[0][0], 2);
    int sets[2] = {};
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double marker = d.at(r, 0);
        ASSERT_TRUE(marker == 22 || marker == 23) << r;
        ++sets[static_cast<int>(marker) - 22];
        if (r > 1) EXPECT_GE(d.at(r - 1, 3), d.at(r, 3)) << r;
    }
    EXPECT_EQ(sets[0], 50);
    EXPECT_EQ(sets[1], 50);
    EXPECT_EQ(of(kPrimMarker, 1).size() + of(kPrimMarker, 2).size(), 100u);
    EXPECT_EQ(d.rowLabels[1], "C2");
    EXPECT_EQ(d.rowLabels[2], "C5");
}

// The Z limit: a point 0.05 cm beyond the far end of the Z axis is drawn,
// one 0.2 cm beyond is not.
TEST_F(PointChart, PointsJustBeyondTheFarEndAreStillDrawn) {
    columns({{kRoleX, {0, 1, 2, 3}}, {kRoleY, {0, 1, 2, 3}}, {kRoleZ, {0, 10, 0, 0}}});
    ASSERT_EQ(draw3dPointChart(&chart), 1);
    ChartAxis &az = chart.axis(kAxisZ);
    const double perCm = (az.maximum - az.minimum) / az.length;
    struct Case {
        double beyond;
        size_t drawn;
    } cases[] = {{0.05, 4}, {0.2, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.beyond);
        // From the first drawing's copy: the data in long form.
        chart.data.rows[2][3] = az.maximum + c.beyond * perCm;
        ASSERT_EQ(redraw(), 1);
        EXPECT_EQ(of(kPrimMarker, 1).size(), c.drawn);
    }
}

// An error bar reaching above the Y axis ends at its top without a cap; one
// inside has its cap.
TEST_F(PointChart, ErrorBarsAreCutAtTheAxis) {
    ChartAxis a;
    a.placement[1] = 2.0;
    a.length = 4.0;
    struct Case {
        double length;
        size_t lines;
        double end;
    } cases[] = {{1.0, 2, 4.0}, {9.0, 1, 6.0}, {-9.0, 1, 2.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        reset();
        sceneSetPickId(seriesElementId(1, 0), 0);
        sceneSetPen(1, 1);
        addClippedErrorBar3d(a, 1.0, 3.0, 0.0, 0.2, c.length);
        ASSERT_EQ(chartScene.list.size(), c.lines);
        const ScenePrimitive &bar = chartScene.list.front();
        EXPECT_EQ(bar.points[0].y, toPlotUnits(c.end));  // a line's points run from its end
    }
}

// With joining lines each set is joined point to point; no line runs from
// one set's point to another's.
TEST_F(PointChart, JoiningLinesNeverJoinTwoSets) {
    columns({{kRoleX, {0, 1, 2}}, {kRoleY, {0, 1, 2}}, {kRoleZ, {5, 3, 1}},
             {kRoleX, {0, 1, 2}}, {kRoleY, {2, 1, 0}}, {kRoleZ, {4, 2, 0}}});
    chart.optionBitsB = 1;
    ASSERT_EQ(draw3dPointChart(&chart), 1);
    for (int32_t s : {1, 2}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(of(kPrimLine, s).size(), 2u);  // three points, two lines
        const auto markers = of(kPrimMarker, s);
        for (const ScenePrimitive *line : of(kPrimLine, s))
            for (const ScenePoint &end : line->points) {
                bool own = false;
                for (const ScenePrimitive *m : markers)
                    own = own || (m->points[0].x == end.x && m->points[0].y == end.y && m->points[0].z == end.z);
                EXPECT_TRUE(own);
            }
    }
}

// What the chart refuses, with its reason.
TEST_F(PointChart, RefusesWithItsReason) {
    struct Case {
        const char *name;
        std::vector<std::pair<int16_t, std::vector<double>>> cols;
        const char *reason;
    } cases[] = {
        {"a Z column short", {{kRoleX, {0, 1}}, {kRoleY, {0, 1}}, {kRoleZ, {0, 1}}, {kRoleX, {0, 1}}, {kRoleY, {0, 1}}},
         "one X and one Z column"},
        {"one Z value", {{kRoleX, {0, 1}}, {kRoleY, {0, 1}}, {kRoleZ, {0, 0}}}, "Z values are the same"},
        // Z is checked before X.
        {"one X and one Z value", {{kRoleX, {0, 0}}, {kRoleY, {0, 1}}, {kRoleZ, {0, 0}}}, "Z values are the same"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        initChartDef(&chart);
        chart.kind = kKindSurface;
        chart.subkind = kSurfacePoints;
        columns(c.cols);
        drawwintest::boxes().clear();
        EXPECT_EQ(draw3dPointChart(&chart), 0);
        ASSERT_EQ(drawwintest::boxes().size(), 1u);
        EXPECT_NE(drawwintest::boxes()[0].find(c.reason), std::string::npos) << drawwintest::boxes()[0];
    }
}

}  // namespace
