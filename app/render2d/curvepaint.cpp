#include "app/render2d/curvepaint.h"

#include <cmath>
#include <new>

#include "app/chart/axisdraw.h"
#include "app/chart/axisscale.h"
#include "app/chart/charttext.h"
#include "app/chart/plothelp.h"
#include "app/chart/scenewrite.h"
#include "app/render2d/fitdraw.h"

namespace {

constexpr int16_t kMarkerKinds = 8;

double axisScale(const ChartAxis *a) {
    if (a->logarithmic)
        return a->length / (logOfKind(a->logKind, a->maximum) - logOfKind(a->logKind, a->minimum));
    return a->length / (a->maximum - a->minimum);
}

bool inside(const SeriesFrame &f, double x, double y) {
    return x >= f.clip[0] && x <= f.clip[1] && y >= f.clip[2] && y <= f.clip[3];
}

void setSeriesPen(int32_t element) {
    sceneSetPickId(element, 0);
    sceneSetPen(3, 1);
    sceneSetFilled(0);
}

}  // namespace

bool mapToAxis(const ChartAxis *axis, double value, double origin, double *position) {
    return valueToAxisPos(axis, axisScale(axis), value, origin, position) && std::isfinite(*position);
}

int16_t plotSeriesColumn(ChartDef *chart, const SeriesFrame &f, int32_t xColumn, int32_t yColumn, int32_t series,
                         int32_t element) {
    const ChartData &d = chart->data;
    std::vector<double> xs, ys, px, py;
    try {
        xs.reserve(static_cast<size_t>(d.rowCount));
        ys.reserve(static_cast<size_t>(d.rowCount));
        px.reserve(static_cast<size_t>(d.rowCount));
        py.reserve(static_cast<size_t>(d.rowCount));
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    setSeriesPen(element);
    bool open = false;
    double lastX = 0.0, lastY = 0.0;
    auto close = [&] {
        if (open) scenePolylinePoint(0, 0, 0, 2);
        open = false;
    };
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        const double xv = xColumn ? d.at(r, xColumn) : static_cast<double>(r), yv = d.at(r, yColumn);
        double x, y;
        if (!mapToAxis(f.x, xv, f.x->placement[0], &x) || !mapToAxis(f.y, yv, f.y->placement[1], &y) ||
            !inside(f, x, y)) {
            // A gap in the data or a point outside the frame breaks the curve.
            close();
            continue;
        }
        xs.push_back(xv);
        ys.push_back(yv);
        px.push_back(x);
        py.push_back(y);
        if (!f.join) continue;
        if (!open) {
            scenePolylinePoint(0, 0, 0, 0);
            open = true;
        } else if (f.steps) {
            scenePolylinePointD(x, lastY, 0, 1);
        }
        scenePolylinePointD(x, y, 0, 1);
        lastX = x;
        lastY = y;
    }
    close();
    (void)lastX;
    if (f.symbols) {
        sceneSetMarkerType(static_cast<int16_t>((series - 1) % kMarkerKinds + 1));
        for (size_t i = 0; i < px.size(); ++i) sceneAddMarkerD(px[i], py[i], 0, chart->symbolSize);
    }
    if (!drawSeriesFits(chart, f, xs.data(), ys.data(), static_cast<int32_t>(xs.size()), yColumn)) return 0;
    return chartOutOfMemory ? 0 : 1;
}
