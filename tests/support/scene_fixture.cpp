/*
 * Gives renderer tests a chart with data and an empty recording scene, and reads back the texts
 * and alerts a drawing left. The scene, its state and its flags are globals, so a test that draws
 * twice calls reset() in between to see the second drawing alone.
 */
#include "tests/support/scene_fixture.h"

#include <algorithm>

#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"

namespace testsupport {

void freshScene() {
    chartOutOfMemory = chartCoordOverflow = 0;
    sceneFree();
    // A failure here leaves only this function; reset() still goes on to clear the alerts.
    ASSERT_EQ(sceneReset(), 1);
    enableSceneRecording();
    sceneState = SceneDrawState();
    sceneView = SceneView();
}

void fillColumns(ChartDef &chart, const ChartColumns &cols, const std::string &namePrefix,
                 const std::string &rowPrefix) {
    // The longest column sets the row count: columns of 3 and 5 values give 5 rows, with rows 4
    // and 5 of the first not written here.
    size_t n = 0;
    for (const auto &c : cols) n = std::max(n, c.second.size());
    ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(n), static_cast<int32_t>(cols.size())));
    for (size_t c = 0; c < cols.size(); ++c) {
        // Row 0 holds the roles and both indices count from 1, so the first value of cols[0] goes
        // to rows[1][1].
        chart.data.rows[0][c + 1] = cols[c].first;
        if (!namePrefix.empty()) chart.data.columnNames[c + 1] = namePrefix + std::to_string(c + 1);
        for (size_t r = 0; r < cols[c].second.size(); ++r) chart.data.rows[r + 1][c + 1] = cols[c].second[r];
    }
    if (!rowPrefix.empty())
        for (size_t r = 1; r <= n; ++r) chart.data.rowLabels[r] = rowPrefix + std::to_string(r);
}

void SceneTest::SetUp() {
    DrawingWindow::SetUp();
    initChartDef(&chart);
    initSeriesStyles(&chart);
    chart.ownerWindow = window_;
    reset();
}

void SceneTest::TearDown() {
    sceneFree();
    DrawingWindow::TearDown();
}

void SceneTest::reset() {
    freshScene();
    drawwintest::boxes().clear();
}

std::vector<std::string> SceneTest::texts() {
    std::vector<std::string> v;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimText) v.push_back(p.text);
    return v;
}

std::string SceneTest::firstBox() {
    return drawwintest::boxes().empty() ? std::string() : drawwintest::boxes()[0];
}

}  // namespace testsupport
