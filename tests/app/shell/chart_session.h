#pragma once
// A session of the program on the offscreen platform for tests that chart a
// worksheet through the chart commands: the desk and its reference context,
// the application's hooks and renderers, and the wait for the chart thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/drawfile.h"
#include "app/plot/chartscene.h"
#include "app/render2d/renderers2d.h"
#include "app/shell/hooks.h"
#include "app/shell/startup.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace testsupport {

class ChartSession : public LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        ASSERT_NE(desk, nullptr);
        // Text is measured on the desk's context, as the program opens it.
        reference_ = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution | kVyrOpenReference, desk, 0);
        ASSERT_NE(reference_, nullptr);
        installApplicationHooks();
        installRenderers2d();
        installChartDrawingServices();
        // The chart's own defaults (red and blue series), whatever a program run before left installed.
        setChartDefaultsSource(nullptr);
        enableSceneRecording();
        initGraphicClasses();
        initGraphicDefaults();
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        waitIdle();
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind != 1) {
                ++i;
                continue;
            }
            if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
            if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
            if (!vyrWinDelete(w)) ++i;
        }
        if (reference_) vyrVgcClose(reference_);
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        LayerTest::TearDown();
    }
    bool waitIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (chartThreadBusy && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 3; ++i) pfProcessEvents();
        return !chartThreadBusy;
    }
    // The drawing a chart command opens for sheet, its dialog answered by
    // the script, once its objects are in (or after waitSeconds); null when
    // the command failed.
    template <class Command>
    DrawingDoc *chartWith(Command command, VyrWindow *sheet, FormScript &dialog, int waitSeconds = 20) {
        std::vector<VyrWindow *> before;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) before.push_back(w);
        dialog.start();
        if (command(sheet) != 1 || !waitIdle()) return nullptr;
        DrawingDoc *made = nullptr;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (drawingOf(w) && std::find(before.begin(), before.end(), w) == before.end()) made = drawingOf(w);
        // The chart thread starts once the window has taken its first messages.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        while (made && objListCount(made->objects, 0) == 0 && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        waitIdle();
        return made;
    }
    // Runs a macro that opens a worksheet into w, fills it and ends with
    // "say w"; the worksheet's window, or null.
    VyrWindow *sheetByMacro(const std::string &body, const std::string &name) {
        const std::string path = dir_ + "/" + name + ".zcd";
        testpaths::writeFile(path, "/* */\n" + body + "\n");
        if (vyrRexxRun(nullptr, path.c_str()) != 1) return nullptr;
        std::string last;
        for (const std::string &b : titledBoxTexts())
            if (b.rfind("REXX SAY:|", 0) == 0) last = b.substr(10);
        return last.empty() ? nullptr : vyrRexxWindowByNumber(std::atol(last.c_str()));
    }
    // Saves the chart as name1.zgf, closes every worksheet, opens the file
    // and saves it as name2.zgf (the two must hold the same bytes), then
    // redraws the reopened chart from its own record into an emptied
    // drawing. The reopened drawing, or null after a failure.
    DrawingDoc *reopenWithoutWorksheets(DrawingDoc *doc, const std::string &name) {
        const std::string a = dir_ + "/" + name + "1.zgf", b = dir_ + "/" + name + "2.zgf";
        if (saveDrawingCmd(doc, a.c_str(), 0, 0) != 1) return nullptr;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind == 1 && w->classId == kTableWindowClass) {
                tableDocOf(w)->modified = 0;
                if (vyrWinDelete(w)) continue;
            }
            ++i;
        }
        VyrWindow *reopened = openDrawing(a.c_str(), 0, 1, 1);
        DrawingDoc *back = reopened ? drawingOf(reopened) : nullptr;
        if (!back || !back->chart || saveDrawingCmd(back, b.c_str(), 0, 0) != 1) return nullptr;
        EXPECT_TRUE(testpaths::readFile(a) == testpaths::readFile(b)) << name << ": the two saves differ";
        objListClear(back->objects);
        startChartThread(reopened);
        return waitIdle() ? back : nullptr;
    }
    // The worksheet a REXX command file makes and names with "say w" as its
    // last line; null when the file failed.
    VyrWindow *sheetFromMacro(const std::string &body, const std::string &fileName) {
        const std::string path = dir_ + "/" + fileName;
        testpaths::writeFile(path, "/* */\n" + body + "\n");
        if (vyrRexxRun(nullptr, path.c_str()) != 1) return nullptr;
        std::string last;
        for (const std::string &b : testsupport::titledBoxTexts())
            if (b.rfind("REXX SAY:|", 0) == 0) last = b.substr(10);
        return last.empty() ? nullptr : vyrRexxWindowByNumber(std::atol(last.c_str()));
    }
    std::string dir_;
    VyrVgc *reference_ = nullptr;
};

}  // namespace testsupport
