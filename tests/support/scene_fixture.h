#pragma once
// Chart renderer tests: a chart definition owned by an open drawing window
// and a recording chart scene, emptied before each drawing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "tests/app/drawing/drawwin_fixture.h"

namespace testsupport {

// Data columns of a chart: each column's role and its values from row 1.
using ChartColumns = std::vector<std::pair<int16_t, std::vector<double>>>;

// Empties the chart scene and its drawing state, clears the overflow and
// memory flags, and makes the next drawing record into the scene.
void freshScene();

// Sizes the chart's data for the columns (shorter columns end in missing
// values) and names column c namePrefix+c and row r rowPrefix+r; an empty
// prefix leaves the names empty.
void fillColumns(ChartDef &chart, const ChartColumns &cols, const std::string &namePrefix = "C",
                 const std::string &rowPrefix = "");

class SceneTest : public drawwintest::DrawingWindow {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh scene, and no alerts recorded yet.
    static void reset();
    void columns(const ChartColumns &cols) { fillColumns(chart, cols); }
    // The scene's texts in drawing order.
    static std::vector<std::string> texts();
    // The text of the first alert shown, empty when none was.
    static std::string firstBox();

    ChartDef chart;
};

}  // namespace testsupport
