#include "app/render3d/gridding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <string>

#include "app/chart/chartthread.h"
#include "app/plot/chartscene.h"
#include "app/plot/plothelp.h"
#include "app/worksheet/sort.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

// The grid of the last gridding confirmed: its search settings are offered
// again (the chart thread waits while the dialog runs, so one thread at a
// time touches them).
GridParams g_lastUsed;
bool g_haveLastUsed = false;

// Nodes and points alike, rounded: a node is scaled from the coordinate its
// row or column is labelled with (a step in truncated scaled units times the
// node's number drifted by up to a unit a node), and a node on a point lands
// on it.
int32_t scaled(double value, double minimum, double scale) {
    const double v = (value - minimum) * scale;
    if (!(v > -1e9 && v < 1e9)) return v > 0 ? 1000000000 : -1000000000;
    return static_cast<int32_t>(std::lround(v));
}

// The nodes of a gridding: where its events go and how its cancel is read.
class NodeLoop {
public:
    NodeLoop(GridSearch *s, ChartGrid *out) : s_(s), out_(out) {}
    int16_t run();

private:
    void nodeValue(int32_t i, int32_t j);
    void addCoincidentPoints();
    void searchSide(int16_t sx);
    void searchQuarter(int16_t sx, int16_t sz, int16_t eighth);
    void beginSegment();

    GridSearch *s_;
    ChartGrid *out_;
    int32_t rightStart_ = 1, leftStart_ = 0, coincidentStart_ = 1;
    int32_t windowX_ = 0, windowZ_ = 0;
};

void NodeLoop::beginSegment() {
    s_->segmentStart = s_->used;
    s_->segmentLength = 0;
    s_->farthest = -1;
    s_->farthestDistance = -1;
}

void NodeLoop::addCoincidentPoints() {
    GridSearch &s = *s_;
    s.stillWanted = s.params.neighbours;
    double sum = 0.0;
    int32_t count = 0;
    for (int32_t k = coincidentStart_; k <= s.pointCount && s.xs[k] <= s.nodeX; ++k)
        if (s.xs[k] == s.nodeX && s.zs[k] == s.nodeZ && s.values[k] < kChartMissing) {
            sum += s.values[k];
            ++count;
        }
    if (count == 0) return;
    NearPoint &e = s.nearList[static_cast<size_t>(s.used++)];
    e.valueSum = sum / count;
    e.distance = 0;
    e.count = 1;
    s.stillWanted = static_cast<int16_t>(std::max<int32_t>(0, s.stillWanted - count));
}

// One quarter (eighth 0) or one of its eighths (1 along Z, 2 along X): the
// window grows from the node's corner until the segment holds the points
// still wanted or the window has passed the data. Each growth offers only
// the points the smaller window did not hold.
void NodeLoop::searchQuarter(int16_t sx, int16_t sz, int16_t eighth) {
    GridSearch &s = *s_;
    beginSegment();
    const int32_t xw = windowX_, zw = windowZ_;
    const bool edgeX = sx * sz > 0;  // right-upper and left-lower hold the line z = zw off, x = xw on
    const int32_t minDx = edgeX ? 0 : 1, minDz = edgeX ? 1 : 0;
    const int64_t gx = s.xGrowth, gz = s.zGrowth;
    int64_t ex = -1, ez = -1;
    for (int64_t step = 1; s.segmentLength < s.stillWanted; ++step) {
        const int64_t px = ex, pz = ez;
        if (eighth == 1) {
            ez = gz * step;
            ex = ez * 20000 / 28284;
        } else if (eighth == 2) {
            ex = gx * step;
            ez = ex * 20000 / 28284;
        } else {
            ex = gx * step;
            ez = gz * step;
        }
        auto offer = [&](int32_t k) {
            const int64_t dx = sx * (static_cast<int64_t>(s.xs[k]) - xw);
            const int64_t dz = sz * (static_cast<int64_t>(s.zs[k]) - zw);
            if (dx < minDx || dz < minDz || dz > ez) return;
            if (dx <= px && dz <= pz) return;  // offered by the smaller window
            if (eighth != 0) {
                const bool alongZ = sz > 0 ? dz >= dx : !(dx >= dz);
                if (alongZ != (eighth == 1)) return;
            }
            addNearPoint(&s, s.values[k], s.xs[k], s.zs[k]);
        };
        // Once the window has passed the data in Z, growing it in Z finds
        // nothing more: only its new reach in X is scanned, so that a node
        // on an edge does not scan its strip again at every growth.
        const bool zDone = pz >= 0 && (sz > 0 ? zw + pz > s.zHigh : zw - pz < s.zLow);
        const auto begin = s.xs.begin() + 1, end = s.xs.begin() + 1 + s.pointCount;
        if (sx > 0) {
            int32_t k = rightStart_;
            if (zDone && px >= 0) k = std::max(k, static_cast<int32_t>(std::upper_bound(begin, end, xw + px) - s.xs.begin()));
            for (; k <= s.pointCount && s.xs[k] <= xw + ex; ++k) offer(k);
        } else {
            int32_t k = leftStart_;
            if (zDone && px >= 0)
                k = std::min(k, static_cast<int32_t>(std::lower_bound(begin, end, xw - px) - s.xs.begin()) - 1);
            for (; k >= 1 && s.xs[k] >= xw - ex; --k) offer(k);
        }
        if (eighth == 0) {
            const bool pastX = sx > 0 ? xw + ex > s.xHigh : xw - ex < s.xLow;
            const bool pastZ = sz > 0 ? zw + ez > s.zHigh : zw - ez < s.zLow;
            if (pastX && pastZ) break;
        } else if (eighth == 1) {
            const int64_t reach = ez * 20000 / 28284;
            if (sz > 0 ? s.nodeZ + reach >= s.zHigh : s.nodeZ - reach <= s.zLow) break;
        } else {
            const int64_t reach = ex * 20000 / 28284;
            if (sx > 0 ? s.nodeX + reach >= s.xHigh : s.nodeX - reach <= s.xLow) break;
        }
    }
}

void NodeLoop::searchSide(int16_t sx) {
    const int16_t eighths = s_->params.mode == kGridEighths ? 2 : 0;
    for (int16_t sz : {int16_t{1}, int16_t{-1}}) {
        if (eighths) {
            searchQuarter(sx, sz, 1);
            searchQuarter(sx, sz, 2);
        } else {
            searchQuarter(sx, sz, 0);
        }
    }
}

void NodeLoop::nodeValue(int32_t i, int32_t j) {
    GridSearch &s = *s_;
    s.used = 0;
    addCoincidentPoints();
    if (s.stillWanted > 0) {
        // The window starts one unit inside a bound the node lies on.
        windowX_ = s.nodeX == s.xLow ? s.nodeX + 1 : s.nodeX == s.xHigh ? s.nodeX - 1 : s.nodeX;
        windowZ_ = s.nodeZ == s.zLow ? s.nodeZ + 1 : s.nodeZ == s.zHigh ? s.nodeZ - 1 : s.nodeZ;
        const auto begin = s.xs.begin() + 1, end = s.xs.begin() + 1 + s.pointCount;
        rightStart_ = static_cast<int32_t>(std::lower_bound(begin, end, windowX_) - s.xs.begin());
        leftStart_ = static_cast<int32_t>(std::upper_bound(begin, end, windowX_) - s.xs.begin()) - 1;
        if (s.nodeX <= s.xHigh) searchSide(1);
        if (s.nodeX >= s.xLow) searchSide(-1);
    }
    out_->at(i, j) = weightNearPoints(s);
}

int16_t NodeLoop::run() {
    GridSearch &s = *s_;
    GridParams &p = s.params;
    VyrWindow *window = s.window;
    GridProgress *progress = s.progress;
    if (window && progress && vyrWinSendEvent(window, evGridProgress, reinterpret_cast<intptr_t>(s_), 0) != 1)
        return 0;
    // The box closes however the loop ends.
    struct Close {
        GridSearch *s;
        ~Close() {
            if (s->window && s->progress)
                vyrWinSendEvent(s->window, evGridProgressEnd, reinterpret_cast<intptr_t>(s), 0);
        }
    } close{s_};
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto interval = std::chrono::milliseconds(250);
    const double total = static_cast<double>(p.nx) * p.nz;
    double done = 0;
    const double dx = (p.xTo - p.xFrom) / (p.nx - 1), dz = (p.zTo - p.zFrom) / (p.nz - 1);
    const auto begin = s.xs.begin() + 1, end = s.xs.begin() + 1 + s.pointCount;
    for (int32_t i = 1; i <= p.nx; ++i) {
        s.nodeX = scaled(p.xFrom + (i - 1) * dx, p.xMinimum, s.xScale);
        coincidentStart_ = static_cast<int32_t>(std::lower_bound(begin, end, s.nodeX) - s.xs.begin());
        for (int32_t j = 1; j <= p.nz; ++j) {
            done += 1;
            if (progress) {
                const auto now = Clock::now();
                if (now - last >= interval) {
                    last = now;
                    progress->percent.store(done * 100.0 / total);
                    if (window) vyrWinPostEvent(window, evGridProgress, reinterpret_cast<intptr_t>(s_), 0);
                }
                if (progress->cancel.load()) return 0;
            }
            // The program's end gives the gridding up as a cancel would.
            if (sceneAbortRequested()) return 0;
            s.nodeZ = scaled(p.zFrom + (j - 1) * dz, p.zMinimum, s.zScale);
            nodeValue(i, j);
        }
    }
    return 1;
}

const std::string &nameOr(const std::vector<std::string> &names, int32_t column, const std::string &fallback) {
    const auto k = static_cast<size_t>(column);
    return k < names.size() && !names[k].empty() ? names[k] : fallback;
}

}  // namespace

void addNearPoint(GridSearch *s, double value, int32_t x, int32_t z) {
    if (!(value < kChartMissing)) return;
    const int64_t ddx = static_cast<int64_t>(x) - s->nodeX, ddz = static_cast<int64_t>(z) - s->nodeZ;
    const int64_t d = ddx * ddx + ddz * ddz;
    NearPoint *seg = s->nearList.data() + s->segmentStart;
    for (int32_t k = 0; k < s->segmentLength; ++k)
        if (seg[k].distance == d) {
            seg[k].valueSum += value;
            ++seg[k].count;
            return;
        }
    if (s->segmentLength < s->stillWanted) {
        seg[s->segmentLength] = NearPoint{value, d, 1};
        if (d > s->farthestDistance) {
            s->farthestDistance = d;
            s->farthest = s->segmentLength;
        }
        ++s->segmentLength;
        ++s->used;
        return;
    }
    if (s->farthest < 0 || d >= s->farthestDistance) return;
    seg[s->farthest] = NearPoint{value, d, 1};
    s->farthestDistance = -1;
    for (int32_t k = 0; k < s->segmentLength; ++k)
        if (seg[k].distance >= s->farthestDistance) {
            s->farthestDistance = seg[k].distance;
            s->farthest = k;
        }
}

double weightNearPoints(const GridSearch &s) {
    // Weights relative to the nearest entry: (nearest / d) to the power of
    // the exponent lies in (0, 1] and neither overflows nor leaves every
    // weight 0, whatever the exponent; a node on a point takes that point's
    // value, as the 1e-300 divisor of the plain weights meant.
    int64_t nearest = -1;
    double onNode = 0.0;
    int32_t onNodeCount = 0;
    for (int32_t k = 0; k < s.used; ++k) {
        const NearPoint &e = s.nearList[static_cast<size_t>(k)];
        if (e.distance < 0) continue;
        if (e.distance == 0) {
            onNode += e.valueSum / e.count;
            ++onNodeCount;
        }
        if (nearest < 0 || e.distance < nearest) nearest = e.distance;
    }
    if (nearest < 0) return kChartMissing;
    if (onNodeCount > 0) return onNode / onNodeCount;
    const double half = s.params.exponent / 2.0;
    double sum = 0.0, weights = 0.0;
    for (int32_t k = 0; k < s.used; ++k) {
        const NearPoint &e = s.nearList[static_cast<size_t>(k)];
        if (e.distance < 0) continue;
        const double ratio = static_cast<double>(nearest) / static_cast<double>(e.distance);
        const double w = half == 1.0 ? ratio : std::pow(ratio, half);
        sum += (e.count > 1 ? e.valueSum / e.count : e.valueSum) * w;
        weights += w;
    }
    return sum / weights;
}

int16_t detectRegularSpacing(const ChartData &data, int32_t n, int32_t column, double minimum, double maximum,
                             double *step, int32_t *count) {
    // Rounding leaves a few units in the last place of values a step apart:
    // the spacing is compared within a part in 10^9 of the values' size.
    const double size = std::max({std::fabs(minimum), std::fabs(maximum), maximum - minimum});
    const double tolerance = 1e-9 * size;
    int32_t r = 1;
    auto next = [&](double *out) {
        for (; r <= n; ++r) {
            const double v = data.at(r, column);
            if (v < kChartMissing) {
                *out = std::fabs(v);
                ++r;
                return true;
            }
        }
        return false;
    };
    double a = 0.0, b = 0.0;
    if (!next(&a)) return 0;
    do {
        if (!next(&b)) return 0;
    } while (std::fabs(b - a) < tolerance || std::fabs(b - a) == 0.0);
    const double gap = std::fabs(b - a);
    const double q = (maximum - minimum) / gap;
    if (!(q < kGridMaxNodes) || std::fabs(q - std::round(q)) > 1e-6 * std::max(1.0, q)) return 0;
    // Successive distinct values lie whole steps apart, however the rows run.
    double previous = b, v = 0.0;
    while (next(&v)) {
        const double d = std::fabs(v - previous);
        if (d < tolerance) continue;
        const double k = d / gap;
        if (std::fabs(k - std::round(k)) > 1e-6 * std::max(1.0, k)) return 0;
        previous = v;
    }
    *step = gap;
    *count = static_cast<int32_t>(std::lround(q)) + 1;
    return 1;
}

int16_t prepareGridSearch(ChartDef *chart, GridSearch *s) {
    ChartData &d = chart->data;
    const int32_t xc = findXColumn(chart), yc = findYColumn(chart), zc = findZColumn(chart);
    if (xc < 1 || yc < 1 || zc < 1 || d.rowCount < 1) {
        msgTooFewData();
        return 0;
    }
    s->valueColumn = yc;
    for (int32_t r = 1; r <= d.rowCount; ++r) {
        double *row = d.rows[static_cast<size_t>(r)];
        if (!(row[xc] < kChartMissing) || !(row[yc] < kChartMissing) || !(row[zc] < kChartMissing))
            row[xc] = row[zc] = kChartMissing;
    }
    GridParams &p = s->params;
    if (!columnsOfTypeMinMax(kRoleX, chart, &p.xMinimum, &p.xMaximum, 1)) return 0;
    if (!columnsOfTypeMinMax(kRoleZ, chart, &p.zMinimum, &p.zMaximum, 1)) return 0;
    // Points on one line in X or in Z span no area to grid.
    if (!(p.xMaximum > p.xMinimum) || !(p.zMaximum > p.zMinimum)) {
        vyrAlert(kAlertGridOnOneLine, 1, p.xMaximum > p.xMinimum ? "Z" : "X");
        return 0;
    }
    const int32_t k = std::max<int32_t>(10, static_cast<int32_t>(std::sqrt(static_cast<double>(d.rowCount))));
    p.xFrom = p.xMinimum;
    p.xTo = p.xMaximum;
    p.zFrom = p.zMinimum;
    p.zTo = p.zMaximum;
    p.xStep = (p.xMaximum - p.xMinimum) / k;
    p.zStep = (p.zMaximum - p.zMinimum) / k;
    p.nx = p.nz = k + 1;
    detectRegularSpacing(d, d.rowCount, xc, p.xMinimum, p.xMaximum, &p.xStep, &p.nx);
    detectRegularSpacing(d, d.rowCount, zc, p.zMinimum, p.zMaximum, &p.zStep, &p.nz);
    if (g_haveLastUsed) {
        p.exponent = g_lastUsed.exponent;
        p.neighbours = g_lastUsed.neighbours;
        p.mode = g_lastUsed.mode;
    } else {
        p.exponent = 2.0;
        p.neighbours = 2;
        p.mode = kGridQuarters;
    }
    return 1;
}

int16_t checkGridParams(GridParams *p, uint32_t *alert) {
    *alert = 0;
    p->xFrom = std::max(p->xFrom, p->xMinimum);
    p->zFrom = std::max(p->zFrom, p->zMinimum);
    p->xTo = std::min(p->xTo, p->xMaximum);
    p->zTo = std::min(p->zTo, p->zMaximum);
    if (!(p->xTo > p->xFrom) || !(p->zTo > p->zFrom)) {
        *alert = kAlertIsoLevelRange;
        return 0;
    }
    if (!(p->xStep > 0.0) || !(p->zStep > 0.0)) {
        *alert = kAlertRoleGridTooLarge;
        return 0;
    }
    const double nx = std::trunc((p->xTo - p->xFrom) / p->xStep + 1.0);
    const double nz = std::trunc((p->zTo - p->zFrom) / p->zStep + 1.0);
    if (!(nx * nz <= kGridMaxNodes)) {
        *alert = kAlertRoleGridTooLarge;
        return 0;
    }
    p->nx = static_cast<int32_t>(nx);
    p->nz = static_cast<int32_t>(nz);
    if (p->nx < 3 || p->nz < 3) {
        *alert = kAlertGridTooFewNodes;
        return 0;
    }
    p->exponent = p->exponent > kGridMinExponent ? std::min(p->exponent, kGridMaxExponent) : kGridMinExponent;
    p->neighbours = std::clamp<int16_t>(p->neighbours, 1, kGridMaxNeighbours);
    if (p->mode != kGridEighths) p->mode = kGridQuarters;
    return 1;
}

int16_t computeGrid(ChartDef *chart, GridSearch *s, ChartGrid *out) {
    ChartData &d = chart->data;
    GridParams &p = s->params;
    const int32_t xc = findXColumn(chart), zc = findZColumn(chart), yc = s->valueColumn;
    if (p.nx < 2 || p.nz < 2 || !(p.xMaximum > p.xMinimum) || !(p.zMaximum > p.zMinimum)) return 0;
    p.neighbours = std::clamp<int16_t>(p.neighbours, 1, kGridMaxNeighbours);
    sortRowsByColumn(&d, xc, 1, d.rowCount, 1);
    int32_t count = d.rowCount;
    while (count > 0 && !(d.at(count, xc) < kChartMissing)) --count;
    s->pointCount = count;
    if (count < 1) {
        msgTooFewData();
        return 0;
    }
    ChartGrid grid;
    try {
        s->xs.assign(static_cast<size_t>(count) + 2, 0);
        s->zs.assign(static_cast<size_t>(count) + 2, 0);
        s->values.assign(static_cast<size_t>(count) + 2, kChartMissing);
        s->nearList.assign(static_cast<size_t>(p.neighbours) * (p.mode == kGridEighths ? 8 : 4) + 1, NearPoint{});
        grid.rows = p.nx + 1;
        grid.columns = p.nz + 1;
        grid.values.assign((static_cast<size_t>(p.nx) + 2) * (static_cast<size_t>(p.nz) + 2), 0.0);
    } catch (const std::bad_alloc &) {
        s->xs = {};
        s->zs = {};
        s->values = {};
        s->nearList = {};
        chartOutOfMemory = 1;
        return 0;
    }
    s->xScale = kGridScaled / (p.xMaximum - p.xMinimum);
    s->zScale = kGridScaled / (p.zMaximum - p.zMinimum);
    for (int32_t r = 1; r <= count; ++r) {
        s->xs[static_cast<size_t>(r)] = std::clamp<int32_t>(scaled(d.at(r, xc), p.xMinimum, s->xScale), 0, kGridScaled);
        s->zs[static_cast<size_t>(r)] = std::clamp<int32_t>(scaled(d.at(r, zc), p.zMinimum, s->zScale), 0, kGridScaled);
        s->values[static_cast<size_t>(r)] = d.at(r, yc);
    }
    // The search stops where the data end: the data's bounds, from the real
    // minimum, not the grid's range measured from its own start.
    s->xLow = 0;
    s->xHigh = kGridScaled;
    s->zLow = 0;
    s->zHigh = kGridScaled;
    const double area = static_cast<double>(kGridScaled) * kGridScaled / count;
    const double w = std::sqrt(area * p.nx / p.nz);
    const int32_t twice = p.mode == kGridEighths ? 2 : 1;
    // At least a unit, or the window would never grow.
    s->xGrowth = std::max<int32_t>(1, static_cast<int32_t>(std::min(area / w, 1e6))) * twice;
    s->zGrowth = std::max<int32_t>(1, static_cast<int32_t>(std::min(w, 1e6))) * twice;
    NodeLoop loop(s, &grid);
    const int16_t done = loop.run();
    s->xs = {};
    s->zs = {};
    s->values = {};
    s->nearList = {};
    if (!done) return 0;
    const double dx = (p.xTo - p.xFrom) / (p.nx - 1), dz = (p.zTo - p.zFrom) / (p.nz - 1);
    for (int32_t i = 1; i <= p.nx; ++i) grid.at(i, p.nz + 1) = p.xFrom + (i - 1) * dx;
    for (int32_t j = 1; j <= p.nz; ++j) grid.at(p.nx + 1, j) = p.zFrom + (j - 1) * dz;
    for (int32_t j = 1; j <= p.nz; ++j) grid.at(0, j) = kRoleY;
    grid.at(0, p.nz + 1) = kRoleX;
    grid.at(0, 0) = -1000.0;
    *out = std::move(grid);
    return 1;
}

int16_t gridXyzData(ChartDef *chart, int16_t *cancelled) {
    int16_t unused = 0;
    if (!cancelled) cancelled = &unused;
    *cancelled = 0;
    GridSearch s;
    s.window = chartThreadWindow();
    if (!prepareGridSearch(chart, &s)) return 0;
    GridProgress progress;
    if (s.window) {
        if (vyrWinSendEvent(s.window, evGridParams, reinterpret_cast<intptr_t>(&s), 0) != 1) {
            *cancelled = 1;
            return 0;
        }
        s.progress = &progress;
    } else {
        // No one was asked: the proposed grid, when it can be used.
        uint32_t alert = 0;
        if (!checkGridParams(&s.params, &alert)) {
            vyrAlertBeep(alert);
            return 0;
        }
    }
    g_lastUsed = s.params;
    g_haveLastUsed = true;
    const ChartData &d = chart->data;
    const std::string xName = nameOr(d.columnNames, findXColumn(chart), "X");
    const std::string yName = nameOr(d.columnNames, s.valueColumn, "Y");
    const std::string zName = nameOr(d.columnNames, findZColumn(chart), "Z");
    ChartGrid grid;
    if (!computeGrid(chart, &s, &grid)) {
        *cancelled = progress.cancel.load() || sceneAbortRequested() ? 1 : 0;
        return 0;
    }
    try {
        grid.x = xName;
        grid.y = yName;
        grid.extra = zName;
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    chart->grid = std::move(grid);
    return 1;
}
