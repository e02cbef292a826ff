#pragma once
// A drawing window whose chart the chart thread draws from worksheet
// columns: the renderers and services are installed, and the thread is
// waited for before the window closes.
#include <chrono>
#include <thread>

#include "tests/app/drawing/drawwin_fixture.h"
#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablewin.h"

namespace chartwintest {

class ChartWindow : public drawwintest::DrawingWindow {
protected:
    void installRenderer(int16_t (*xy)(ChartDef *, int16_t)) {
        installChartDrawingServices();
        enableSceneRecording();
        ChartRenderers r;
        r.drawXyChart = xy;
        setChartRenderers(r);
        doc_->chart = allocChartDef();
        initSeriesStyles(doc_->chart);
    }
    void TearDown() override {
        waitIdle();
        setChartRenderers({});
        setChartWindowServices({});
        DrawingWindow::TearDown();
    }
    bool waitIdle(int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (chartThreadBusy && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        settle();
        return !chartThreadBusy;
    }
    VyrWindow *sheet_ = nullptr;
};

}  // namespace chartwintest
