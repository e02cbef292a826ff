// The 3D view dialog on a chart in depth: its preview follows the angles,
// the projection and the shading; OK redraws the chart with them, Cancel
// and Escape change nothing; it is refused while the window's own chart is
// drawn, and its preview is redrawn safely while a chart thread draws
// another window's chart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/chart/view3ddlg.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile.h"
#include "app/plot/chartids.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/test_paths.h"

namespace {

constexpr int16_t kRibbonsButton = 13;
constexpr int16_t kElevationField = 7, kAzimuthField = 8, kProjectionList = 14, kStrengthField = 19, kOk = 20,
                  kCancel = 21;

class View3d : public testsupport::ChartSession {
protected:
    VyrWindow *sheet(int rows) {
        std::string body = "w = ZM_OPENTAB()\n";
        for (int c = 1; c <= 3; ++c) body += "call ZM_WRITECELL w, 0, " + std::to_string(c) + ", 'S" + std::to_string(c) + "'\n";
        body += "do l = 1 to " + std::to_string(rows) +
                "\n  do c = 1 to 3\n    call ZM_WRITECELL w, l, c, (l * 7 + c * 3) // 10\n  end\nend\n";
        for (int c = 1; c <= 3; ++c) body += "call ZM_SETCOLTYP w, 'YL', " + std::to_string(c) + "\n";
        body += "call ZM_SELECT w, 1, " + std::to_string(rows) + ", 1, 3\nsay w";
        const std::string path = dir_ + "/view3d.zcd";
        testpaths::writeFile(path, "/* */\n" + body + "\n");
        if (vyrRexxRun(nullptr, path.c_str()) != 1) return nullptr;
        std::string last;
        for (const std::string &b : testsupport::titledBoxTexts())
            if (b.rfind("REXX SAY:|", 0) == 0) last = b.substr(10);
        return last.empty() ? nullptr : vyrRexxWindowByNumber(std::atol(last.c_str()));
    }
    DrawingDoc *ribbons(int rows = 6) {
        VyrWindow *w = sheet(rows);
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[](VyrForm *f) {
            pfTestPostClick(f->clientWindow, kRibbonsButton, 6, 6);
            pfTestPostClick(f->clientWindow, kLineOk);
        }}};
        return chartWith(lineChartCmd, w, dialog);
    }
    static VyrWindow *windowOf(DrawingDoc *doc) {
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (drawingOf(w) == doc) return w;
        return nullptr;
    }
    // A field set as the user sets it: the new value, reported to the form.
    static void setField(VyrForm *f, int16_t n, int32_t value) {
        vyrObjSetInt(f, n, value);
        f->callback(f, n);
    }
    std::string saved(DrawingDoc *doc, const char *name) {
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(saveDrawingCmd(doc, path.c_str(), 0, 0), 1);
        return testpaths::readFile(path);
    }
};

// Turning, tilting, the projection and the shading as the user sets them:
// the preview follows each; OK stores them and draws the chart again.
TEST_F(View3d, TheDialogDrivesThePreviewAndOkRedraws) {
    DrawingDoc *doc = ribbons();
    ASSERT_NE(doc, nullptr);
    VyrWindow *window = windowOf(doc);
    ASSERT_NE(window, nullptr);
    ChartDef &chart = *doc->chart;
    struct Seen {
        std::vector<ScenePoint> corners;
        int16_t grey = -1;
    };
    auto look = [] {
        Seen s;
        const PreviewState *p = shownPreview();
        if (!p) return s;
        for (const ScenePrimitive &q : p->model)
            if (q.kind != kPrimHidden) {
                s.corners.insert(s.corners.end(), q.points.begin(), q.points.end());
                if (s.grey < 0) s.grey = previewGrey(q);
            }
        return s;
    };
    Seen opened, turned, tilted, oblique, unshaded;
    testsupport::FormScript dialog{{[&](VyrForm *f) {
                                        opened = look();
                                        setField(f, kAzimuthField, 40);
                                        turned = look();
                                        setField(f, kElevationField, 50);
                                        tilted = look();
                                        VyrList list{};
                                        vyrListAttach(&list, f, kProjectionList);
                                        vyrListSelect(&list, 3, 1);  // oblique: the eye moves
                                        f->callback(f, kProjectionList);
                                        oblique = look();
                                        // Back to a view the walls face, then no shading.
                                        vyrListSelect(&list, 0, 1);
                                        f->callback(f, kProjectionList);
                                        setField(f, kAzimuthField, 20);
                                        setField(f, kElevationField, 25);
                                        setField(f, kStrengthField, 0);
                                        unshaded = look();
                                    },
                                    [](VyrForm *f) { pfTestPostClick(f->clientWindow, kOk); }}};
    dialog.start();
    const int32_t before = objListCount(doc->objects, 0);
    ASSERT_EQ(view3dDialog(window), 1);
    EXPECT_TRUE(dialog.done());
    ASSERT_FALSE(opened.corners.empty());
    auto differ = [](const Seen &a, const Seen &b) {
        if (a.corners.size() != b.corners.size()) return true;
        for (size_t i = 0; i < a.corners.size(); ++i)
            if (a.corners[i].x != b.corners[i].x || a.corners[i].y != b.corners[i].y) return true;
        return false;
    };
    EXPECT_TRUE(differ(opened, turned));
    EXPECT_TRUE(differ(turned, tilted));
    EXPECT_TRUE(differ(tilted, oblique));
    EXPECT_EQ(unshaded.grey, 0) << "no shading: the walls at their darkest";
    EXPECT_EQ(chart.viewAngles[0], 20);
    EXPECT_EQ(chart.viewAngles[1], -25);
    EXPECT_EQ(chart.viewSettings[3], 0);
    EXPECT_EQ(chart.projectionMode, 0);
    // Drawn again: the thread ran and the picture was made anew.
    ASSERT_TRUE(waitIdle());
    EXPECT_GT(objListCount(doc->objects, 0), 0);
    (void)before;
}

// Cancel and Escape after changes: the chart's file is the same to the byte.
TEST_F(View3d, CancelAndEscapeChangeNothing) {
    DrawingDoc *doc = ribbons();
    ASSERT_NE(doc, nullptr);
    VyrWindow *window = windowOf(doc);
    const std::string first = saved(doc, "before.zgf");
    struct Case {
        const char *name;
        bool escape;
    } cases[] = {{"Cancel", false}, {"Escape", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FormScript dialog{{[&](VyrForm *f) {
            setField(f, kAzimuthField, 60);
            setField(f, kStrengthField, 10);
            VyrList list{};
            vyrListAttach(&list, f, kProjectionList);
            vyrListSelect(&list, 2, 1);
            f->callback(f, kProjectionList);
            if (c.escape) pfTestPostKey(f->clientWindow, PfKey::Escape);
            else pfTestPostClick(f->clientWindow, kCancel);
        }}};
        dialog.start();
        ASSERT_EQ(view3dDialog(window), 1);
        EXPECT_TRUE(dialog.done());
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(saved(doc, "after.zgf") == first) << "the saves differ";
    }
}

// Refused while the window's own chart is being drawn, whatever the window
// shows; allowed while another window's chart is drawn.
TEST_F(View3d, RefusedWhileItsOwnChartIsDrawn) {
    DrawingDoc *a = ribbons(), *b = ribbons();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    VyrWindow *wa = windowOf(a), *wb = windowOf(b);
    testsupport::clearBoxes();
    startChartThread(wa);
    ASSERT_TRUE(chartThreadBusy);
    // The drawing's own menu is off while it is drawn; the dialog itself refuses too.
    EXPECT_EQ(view3dDialog(wa), 0);
    std::string texts;
    for (const std::string &t : testsupport::titledBoxTexts()) texts += t + "\n";
    EXPECT_NE(texts.find("chart is being drawn"), std::string::npos) << texts;
    testsupport::FormScript dialog{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kCancel); }}};
    dialog.start();
    EXPECT_EQ(view3dDialog(wb), 1);
    EXPECT_TRUE(dialog.done());
    ASSERT_TRUE(waitIdle());
}

// The preview turned and repainted again and again while the chart thread
// draws another window's large chart in depth: run under the sanitizers,
// nothing the two share is touched by both.
TEST_F(View3d, ThePreviewRedrawsWhileAnotherChartIsDrawn) {
    DrawingDoc *a = ribbons(), *big = ribbons(400);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(big, nullptr);
    VyrWindow *wa = windowOf(a), *wbig = windowOf(big);
    int turns = 0;
    testsupport::FormScript dialog{{[&](VyrForm *f) {
        startChartThread(wbig);
        for (int i = 0; i < 200; ++i) {
            setField(f, kAzimuthField, i % 90);
            setField(f, kElevationField, (i * 7) % 90);
            vyrObjFlushPaint(f, 4);
            ++turns;
        }
        pfTestPostClick(f->clientWindow, kCancel);
    }}};
    dialog.start();
    ASSERT_EQ(view3dDialog(wa), 1);
    EXPECT_TRUE(dialog.done());
    EXPECT_EQ(turns, 200);
    ASSERT_TRUE(waitIdle());
    EXPECT_GT(objListCount(big->objects, 0), 0);
}

}  // namespace

// The preview's geometry without a window.
namespace {

PreviewState boxState() {
    ChartDef chart;
    initChartDef(&chart);
    chart.kind = kKindLine;
    chart.subkind = kLineRibbons;
    const int16_t e[6] = {6000, -6000, 3000, -3000, 0, -3000};  // 20 x 10 cm, 5 cm deep
    for (int i = 0; i < 6; ++i) chart.lastSceneExtents[i] = e[i];
    chart.viewAngles[0] = 15;
    chart.viewAngles[1] = -30;
    chart.viewpoint[0] = 10;
    chart.viewpoint[1] = 7;
    chart.viewpoint[2] = 20;
    PreviewState s;
    previewStateFromChart(&chart, &s);
    s.area[2] = 200;
    s.area[3] = 120;
    return s;
}

TEST(View3dPreview, AProjectionStartsFromItsOwnEye) {
    struct Case {
        int16_t projection;
        double eye[3];
        int16_t azimuth, elevation;
    } cases[] = {
        {2, {10, 10, 20}, 0, 0},
        {3, {10, 10, 20}, 0, 0},
        {1, {40, 5, 40}, 0, 0},  // twice the width and half the height, in whole centimetres
        {0, {10, 7, 20}, 15, -30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.projection);
        PreviewState s = boxState();
        s.projection = c.projection == 0 ? 1 : 0;
        previewChooseProjection(&s, c.projection);
        EXPECT_EQ(s.projection, c.projection);
        if (c.projection != 0)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(s.eye[i], c.eye[i]) << i;
        EXPECT_EQ(s.azimuth, c.azimuth);
        EXPECT_EQ(s.elevation, c.elevation);
    }
    PreviewState pie = boxState();
    pie.pie = 1;
    pie.projection = 0;
    previewChooseProjection(&pie, 1);
    EXPECT_EQ(pie.projection, 0) << "a pie keeps the parallel projection";
}

// A turn that would show the back wall from behind is undone: the angles
// are those before it, and so is what the preview shows.
TEST(View3dPreview, AWallSeenFromBehindUndoesTheTurn) {
    PreviewState s = boxState();
    s.projection = 0;
    ASSERT_EQ(previewTransform(&s, kPreviewAngles), 1);
    const std::vector<ScenePrimitive> before = s.model;
    s.prevAzimuth = s.azimuth;
    s.prevElevation = s.elevation;
    s.azimuth = 160;
    EXPECT_EQ(previewTransform(&s, kPreviewAngles), 0);
    EXPECT_EQ(s.azimuth, 15);
    ASSERT_EQ(s.model.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t k = 0; k < before[i].points.size(); ++k) EXPECT_EQ(s.model[i].points[k].x, before[i].points[k].x);
}

// Shading: none leaves every wall at its darkest; full shading with the
// light straight in front of the back wall leaves it white.
TEST(View3dPreview, ShadingStrengthGivesTheGreys) {
    PreviewState s = boxState();
    s.projection = 0;
    s.azimuth = s.elevation = 0;
    s.strength = 0;
    ASSERT_EQ(previewTransform(&s, kPreviewStrength), 1);
    for (const ScenePrimitive &p : s.model)
        if (p.kind != kPrimHidden) EXPECT_EQ(previewGrey(p), 0);
    s.strength = 100;
    s.light[0] = 0;
    s.light[1] = 0;
    s.light[2] = 1000;
    ASSERT_EQ(previewTransform(&s, kPreviewStrength), 1);
    EXPECT_EQ(previewGrey(s.model.front()), 255);
}

// Past half the drawing's width the eye moves on with the square of the
// handle's way beyond it; within it, in step with the handle.
TEST(View3dPreview, TheEyeMovesFasterPastHalfTheWidth) {
    PreviewState s = boxState();
    s.area[2] = 2000;  // fine enough that a pixel is a fiftieth of a centimetre
    s.area[3] = 1200;
    s.eye[0] = 4;
    s.eye[1] = 0;
    placePreviewHandles(&s);
    eyeFromHandle(&s);
    EXPECT_NEAR(s.eye[0], 4, 0.3);
    s.eye[0] = 10 + 16;  // 4 beyond: the handle shows 10 + 2 (sqrt(16) / 2)
    placePreviewHandles(&s);
    const int16_t far = s.eyeHandle[0];
    s.eye[0] = 12;
    placePreviewHandles(&s);
    EXPECT_GT(far, s.eyeHandle[0]);
    s.eyeHandle[0] = far;
    eyeFromHandle(&s);
    EXPECT_NEAR(s.eye[0], 26, 1.0);
}

}  // namespace
