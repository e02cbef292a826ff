// The surface mesh from a sheet laid out as a matrix, into the chart scene:
// the markers of the X column and the Z line, what it refuses, the height
// shading and the painter's order of the strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render3d/surfacemesh.h"
#include "tests/support/scene_fixture.h"

namespace {

class SurfaceMesh : public testsupport::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        fresh();
    }
    // A new chart and scene: shaded cells, no side walls.
    void fresh() {
        initChartDef(&chart);
        initSeriesStyles(&chart);
        chart.kind = kKindSurface;
        chart.subkind = kSurfaceMesh;
        chart.ownerWindow = window_;
        chart.filled = 1;
        chart.displaySwitches[4] = 0;
        reset();
    }
    // Columns of heights (role 1) with their names; rows as given, the last
    // one labelled.
    void matrix(const std::vector<std::string> &names, const std::vector<std::vector<double>> &rows,
                const std::string &lastLabel = "") {
        ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(rows.size()), static_cast<int32_t>(names.size())));
        for (size_t c = 0; c < names.size(); ++c) {
            chart.data.rows[0][c + 1] = kRoleY;
            chart.data.columnNames[c + 1] = names[c];
        }
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) chart.data.rows[r + 1][c + 1] = rows[r][c];
        chart.data.rowLabels[rows.size()] = lastLabel;
    }
    // The mesh cells of the scene in list order.
    static std::vector<const ScenePrimitive *> cells() {
        std::vector<const ScenePrimitive *> out;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimQuad && isSurfacePartElement(p.elementId)) out.push_back(&p);
        return out;
    }
};

TEST_F(SurfaceMesh, MarkedColumnAndLineGiveXZAndTitles) {
    // Heights below 10; the Z line holds 100 to 300, which must not count as heights.
    matrix({"East@x", "a", "b", "c"},
           {{1, 1, 2, 3}, {2, 2, 3, 4}, {3, 3, 4, 5}, {4, 4, 5, 6}, {0, 100, 200, 300}}, "North@z");
    ASSERT_EQ(drawMatrixChart(&chart), 1);
    EXPECT_EQ(chart.axis(kAxisX).titleText.value_or(""), "East");
    EXPECT_EQ(chart.axis(kAxisZ).titleText.value_or(""), "North");
    EXPECT_EQ(chart.axis(kAxisX).minimum, 1);
    EXPECT_EQ(chart.axis(kAxisX).maximum, 4);
    EXPECT_EQ(chart.axis(kAxisZ).minimum, 100);
    EXPECT_EQ(chart.axis(kAxisZ).maximum, 300);
    EXPECT_EQ(chart.axis(kAxisY).minimum, 1);
    EXPECT_EQ(chart.axis(kAxisY).maximum, 6);
    // Three strips of two cells each.
    EXPECT_EQ(cells().size(), 6u);
    EXPECT_TRUE(drawwintest::boxes().empty());
}

TEST_F(SurfaceMesh, RefusesWhatCannotBeAMesh) {
    struct Case {
        const char *name;
        std::vector<std::string> names;
        std::vector<std::vector<double>> rows;
        std::string last, box;
    } cases[] = {
        {"two value columns", {"a", "b"}, {{1, 2}, {3, 4}, {5, 6}}, "", "too few data"},
        {"two rows", {"a", "b", "c"}, {{1, 2, 3}, {3, 4, 5}}, "", "too few data"},
        {"Z positions 1, 2, 2, 3", {"x@X", "a", "b", "c", "d"},
         {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 4}, {0, 1, 2, 2, 3}}, "@Z", "rise or fall"},
        {"a missing height", {"a", "b", "c"}, {{1, 2, 3}, {3, kChartMissing, 5}, {1, 1, 1}}, "", "missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        matrix(c.names, c.rows, c.last);
        EXPECT_EQ(drawMatrixChart(&chart), 0);
        ASSERT_EQ(drawwintest::boxes().size(), 1u);
        EXPECT_NE(drawwintest::boxes()[0].find(c.box), std::string::npos) << drawwintest::boxes()[0];
    }
    // A 3 by 3 matrix is the smallest drawn.
    fresh();
    matrix({"a", "b", "c"}, {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}});
    EXPECT_EQ(drawMatrixChart(&chart), 1);
    EXPECT_EQ(cells().size(), 4u);
}

TEST_F(SurfaceMesh, CellsAreShadedByHeightUnlessShadingIsOff) {
    // One cell wholly at the top of the axis, one wholly at the bottom.
    const std::vector<std::vector<double>> rows{{0, 0, 10}, {0, 0, 10}, {10, 10, 10}, {10, 10, 10}};
    matrix({"a", "b", "c"}, rows);
    ASSERT_EQ(drawMatrixChart(&chart), 1);
    std::vector<int16_t> shades;
    for (const ScenePrimitive *p : cells()) shades.push_back(p->attribute);
    ASSERT_EQ(shades.size(), 6u);
    EXPECT_EQ(*std::min_element(shades.begin(), shades.end()), 0);
    EXPECT_EQ(*std::max_element(shades.begin(), shades.end()), 255);

    fresh();
    chart.filled = 0;
    matrix({"a", "b", "c"}, rows);
    ASSERT_EQ(drawMatrixChart(&chart), 1);
    for (const ScenePrimitive *p : cells()) EXPECT_EQ(p->attribute, 255);
}

TEST_F(SurfaceMesh, EveryStripIsPaintedOnceWhateverTheView) {
    // Turned so that the middle of the X range faces the viewer, the strips
    // are painted from both ends towards it; none is lost or painted twice.
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < 12; ++r) rows.push_back({double(r % 3), double(r % 4), double(r % 5), 1.0});
    for (int angle : {-30, 0, 30, 90, -90}) {
        SCOPED_TRACE(angle);
        fresh();
        chart.projectionMode = 1;
        matrix({"a", "b", "c", "d"}, rows);
        chart.axis(kAxisY).scaleMode = kAxisY;  // keeps the view set below
        chart.axis(kAxisY).minimum = 0;
        chart.axis(kAxisY).maximum = 4;
        setViewAngles(&chart, 15, angle, 0);
        setViewpoint(&chart, 0, 3, 12);
        ASSERT_EQ(drawMatrixChart(&chart), 1);
        // 11 strips of 3 cells, every cell's corners distinct from the others.
        const auto c = cells();
        ASSERT_EQ(c.size(), 33u);
        std::vector<std::vector<int16_t>> seen;
        for (const ScenePrimitive *p : c) {
            std::vector<int16_t> k;
            for (const ScenePoint &q : p->points) k.insert(k.end(), {q.x, q.z});
            std::sort(k.begin(), k.end());
            seen.push_back(k);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
}

}  // namespace
