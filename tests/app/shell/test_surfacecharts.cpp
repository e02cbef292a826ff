// Surface meshes from a worksheet of scattered X, Y, Z points: the surface
// chart command, its dialog and the grid's dialog chart it; the saved chart
// opens and saves to the same bytes; a cancelled gridding leaves the chart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile.h"
#include "app/plot/chartids.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/test_paths.h"

namespace {

enum : int16_t { kGridXStep = 20, kGridZStep = 14, kGridOk = 22, kGridCancel = 23 };

// A person's answer to the grid dialog, which the chart thread opens some
// time after the command's own dialog: looked for until it is on top.
struct GridDialogAnswer {
    std::function<void(VyrForm *)> act;
    bool done = false;
    void start() { pfTestPostCall(run, this); }
    static void run(void *argument) {
        auto *a = static_cast<GridDialogAnswer *>(argument);
        VyrForm *f = vyrFormStackAt(0);
        if (f && std::strcmp(f->blockName, "RSCXYZ") == 0 && f->treeIndex == 1) {
            a->done = true;
            a->act(f);
            return;
        }
        pfTestPostCall(run, a);
    }
};

class SurfaceCharts : public testsupport::ChartSession {
protected:
    // 120 points over [0, 10] x [0, 5] with Y = x z / 5 + 1.
    VyrWindow *sheet() {
        std::string body = "w = ZM_OPENTAB()\ncall ZM_WRITECELL w, 0, 1, 'East'\ncall ZM_WRITECELL w, 0, 2, 'Height'\n"
                           "call ZM_WRITECELL w, 0, 3, 'North'\n";
        unsigned seed = 17;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % 10001 / 10000.0;
        };
        for (int l = 1; l <= 120; ++l) {
            const double x = l == 1 ? 0 : l == 2 ? 10 : 10 * next(), z = l == 1 ? 0 : l == 2 ? 5 : 5 * next();
            char line[200];
            std::snprintf(line, sizeof line,
                          "call ZM_WRITECELL w, %d, 1, %.4f\ncall ZM_WRITECELL w, %d, 2, %.6f\n"
                          "call ZM_WRITECELL w, %d, 3, %.4f\n",
                          l, x, l, x * z / 5 + 1, l, z);
            body += line;
        }
        body += "call ZM_SETCOLTYP w, 'XL', 1\ncall ZM_SETCOLTYP w, 'YL', 2\ncall ZM_SETCOLTYP w, 'ZL', 3\n"
                "call ZM_SELECT w, 1, 120, 1, 3\nsay w";
        return sheetFromMacro(body, "xyz.zcd");
    }
    // The surface mesh of the sheet on a grid of steps 0.5 by 0.25.
    DrawingDoc *mesh() {
        VyrWindow *w = sheet();
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[](VyrForm *f) {
            pfTestPostClick(f->clientWindow, 2, 6, 6);
            pfTestPostClick(f->clientWindow, kSurfaceOk);
        }}};
        GridDialogAnswer grid{[](VyrForm *f) {
            vyrObjSetText(f, kGridXStep, "0.5");
            vyrObjSetText(f, kGridZStep, "0.25");
            pfTestPostClick(f->clientWindow, kGridOk);
        }};
        grid.start();
        DrawingDoc *doc = chartWith(surfaceChartCmd, w, dialog);
        EXPECT_TRUE(grid.done);
        return doc;
    }
    static int32_t meshCells(DrawingDoc *doc) {
        int32_t n = 0;
        const int32_t count = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type == kObjGroup || o->groupId <= 0) continue;
            auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
            if (g && isSurfacePartElement(groupElementId(g))) ++n;
        }
        return n;
    }
};

TEST_F(SurfaceCharts, ScatteredPointsAreGriddedAndDrawnAsAMesh) {
    DrawingDoc *doc = mesh();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->chart, nullptr);
    const ChartGrid &g = doc->chart->grid;
    ASSERT_TRUE(g.present());
    EXPECT_EQ(g.rows, 21 + 1);
    EXPECT_EQ(g.columns, 21 + 1);
    EXPECT_EQ(*g.x, "East");
    EXPECT_EQ(*g.y, "Height");
    EXPECT_EQ(*g.extra, "North");
    // Every value lies within the data's, and the plane's corners hold.
    for (int32_t i = 1; i <= 21; ++i)
        for (int32_t j = 1; j <= 21; ++j) {
            const double v = g.values[static_cast<size_t>(i) * 23 + j];
            EXPECT_GE(v, 1.0 - 1e-9);
            EXPECT_LE(v, 11.0 + 1e-9);
        }
    EXPECT_NEAR(g.values[1 * 23 + 1], 1.0, 1e-9);    // the point at (0, 0)
    EXPECT_NEAR(g.values[21 * 23 + 21], 11.0, 1e-9);  // the point at (10, 5)
    // 20 by 20 cells, some of them clipped into polygons; none missing.
    EXPECT_GE(meshCells(doc), 400);
    EXPECT_EQ(doc->chart->axis(kAxisX).titleText.value_or(""), "East");
    EXPECT_EQ(doc->chart->axis(kAxisZ).titleText.value_or(""), "North");
}

TEST_F(SurfaceCharts, ASavedMeshOpensAndSavesToTheSameBytes) {
    DrawingDoc *doc = mesh();
    ASSERT_NE(doc, nullptr);
    const std::string first = dir_ + "/mesh1.zgf", second = dir_ + "/mesh2.zgf";
    ASSERT_EQ(saveDrawingCmd(doc, first.c_str(), 0, 0), 1);
    VyrWindow *reopened = openDrawing(first.c_str(), 0, 1, 1);
    ASSERT_NE(reopened, nullptr);
    DrawingDoc *back = drawingOf(reopened);
    ASSERT_NE(back->chart, nullptr);
    EXPECT_TRUE(back->chart->grid.present());
    ASSERT_EQ(saveDrawingCmd(back, second.c_str(), 0, 0), 1);
    EXPECT_TRUE(testpaths::readFile(first) == testpaths::readFile(second)) << "the two saves differ";
    // Redrawn from the stored grid: no dialog, the same cells.
    const int32_t cells = meshCells(back);
    objListClear(back->objects);
    startChartThread(reopened);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(meshCells(back), cells);
}

TEST_F(SurfaceCharts, ACancelledGriddingLeavesTheChartAsItWas) {
    DrawingDoc *doc = mesh();
    ASSERT_NE(doc, nullptr);
    ChartDef *chart = doc->chart;
    VyrWindow *window = chart->ownerWindow;
    ASSERT_NE(window, nullptr);
    const int32_t objects = objListCount(doc->objects, 0);
    const int32_t cells = meshCells(doc);
    // A new grid is asked for once the old one is gone.
    chart->grid.clear();
    const ChartData data = chart->data;
    GridDialogAnswer cancel{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kGridCancel); }};
    cancel.start();
    startChartThread(window);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(cancel.done);
    EXPECT_EQ(objListCount(doc->objects, 0), objects);
    EXPECT_EQ(meshCells(doc), cells);
    EXPECT_FALSE(chart->grid.present());
    EXPECT_EQ(chart->kind, kKindSurface);
    ASSERT_EQ(chart->data.rowCount, data.rowCount);
    EXPECT_EQ(chart->data.values, data.values);  // in the sheet's order, nothing marked missing
}

}  // namespace
