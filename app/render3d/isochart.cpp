#include "app/chart/chartthread.h"
#include "app/render3d/isolines.h"

int16_t drawIsoLineChart(ChartDef *, const double *const *, int32_t, int32_t, const char *, const char *,
                         const char *, int16_t, int16_t) {
    alertChartKindNotAvailable();
    return 0;
}
