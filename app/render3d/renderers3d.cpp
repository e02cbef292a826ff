#include "app/render3d/renderers3d.h"

#include "app/chart/chartthread.h"

void installRenderers3d() {
    ChartRenderers r = chartRenderers();
    setChartRenderers(r);
}
