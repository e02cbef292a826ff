/*
 * Draws a stack of curve panels on one shared axis and writes them as primitives into the global
 * chart scene. The entry routine checks the chart, prepares the series record and collects the
 * error columns, then hands them to the plotting routine. That one settles the shared axis first,
 * then the panel axes with their titles, grids and frames, and last the curves, because each stage
 * reads lengths and positions the stage before has fixed. Geometry is worked out upright
 * throughout; for the sideways layout axes are swapped just while they are drawn, and finished
 * curves have their scene points exchanged. Defaults and corrected settings are written back into
 * the chart, so a later drawing starts from them.
 */
#include "app/render2d/profile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/plot/catlabels.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/colstats.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "app/render2d/curvepaint.h"
#include "app/render2d/xyseries.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

// A capital U with umlaut and a p: the full height of a line of text.
constexpr const char *kTallText = "\x9Ap";
// The page size used when the chart has no window, the window has no drawing, or a page side is
// not positive.
constexpr double kFallbackPageWidth = 27.7, kFallbackPageHeight = 19.0;
constexpr double kMinPanel = 0.5;

// These accessors give option slots of the chart their meaning here. The ones returning a
// reference let the plot store a default or a corrected value in the chart itself.
int16_t &frameShown(ChartDef *c) { return c->displaySwitches[5]; }
bool horizontalLayout(const ChartDef *c) { return c->kindOption != 0; }
double &panelGap(ChartDef *c) { return c->widthOption; }

// The page of the chart's drawing, read from its document alone: the chart
// thread touches no window.
void pageSizeOf(const ChartDef *chart, double *width, double *height) {
    const DrawingDoc *doc = chart->ownerWindow ? drawingOf(chart->ownerWindow) : nullptr;
    *width = doc && doc->page.w > 0 ? unitsToWorld(doc->page.w) : kFallbackPageWidth;
    *height = doc && doc->page.h > 0 ? unitsToWorld(doc->page.h) : kFallbackPageHeight;
}

// Leaves the chart font on this face and size, so callers must set their own font again before
// they measure anything else. Null or empty text gives 0, which keeps a missing title from taking
// room on the page.
double textHeight(ChartDef *chart, int16_t face, int16_t size, const char *text) {
    setChartFont(chart, face, size, 0);
    double w = 0.0, h = 0.0;
    if (text && *text) chartTextExtent(chart, text, &w, &h);
    return h;
}

void swapXy(double *p) { std::swap(p[0], p[1]); }

// Every point of the primitives first..last, (x, y) becomes (y, x): a panel
// drawn upright is laid on its side.
void exchangeCoordinates(int32_t first, int32_t last) {
    // Primitives count from 1, and the range is cut to what the scene holds, so an empty range
    // (first above last) changes nothing.
    last = std::min(last, chartScene.count());
    for (int32_t i = std::max<int32_t>(first, 1); i <= last; ++i) {
        ScenePrimitive &p = chartScene.at(i);
        for (ScenePoint &q : p.points) std::swap(q.x, q.y);
        if (p.kind == kPrimArc && p.points.size() == 2) {
            // Mirrored across the diagonal, the arc from a to b runs from 90 - b to 90 - a.
            const int16_t a = p.points[0].w, b = p.points[1].w;
            // A full circle runs from 0 to 3600 tenths of a degree and is its own mirror image.
            // Sent through the mirror, both ends would become 900 and the circle would shrink to
            // nothing.
            if (a == 0 && b == 3600) continue;
            // Angles are tenths of a degree. The arc 0 to 300 becomes 600 to 900: the ends change
            // places so that it still runs the same way round. The second remainder keeps the
            // result from going negative: 1200 gives -300 and then 3300.
            auto mirror = [](int32_t t) { return static_cast<int16_t>(((900 - t) % 3600 + 3600) % 3600); };
            p.points[0].w = mirror(b);
            // An end that falls on 0 is written as 3600 so that it stays behind its start: the arc
            // 900 to 1800 becomes 2700 to 3600, not 2700 to 0.
            p.points[1].w = mirror(a) == 0 ? 3600 : mirror(a);
        }
    }
}

// The shared axis is one category longer while the chart is drawn without X
// columns, and gets its length, origin and whole-category range back on
// every way out.
struct CategoryRoom {
    ChartAxis *axis;
    double extra = 0.0;
    bool active = false;
    // Undoes the widening by arithmetic, not from a copy, so length and origin must hold their
    // widened upright values again when this runs. A range of 0.5 to 10.5 goes back to 1 to 10,
    // and a reversed one of 10.5 to 0.5 to 10 to 1.
    ~CategoryRoom() {
        if (!active) return;
        axis->length -= extra;
        axis->placement[0] += extra / 2;
        const double half = axis->maximum >= axis->minimum ? 0.5 : -0.5;
        axis->minimum += half;
        axis->maximum -= half;
    }
};

// Holds an axis's id and geometry while they are turned for drawing. The value range is left out
// on purpose of use: what autoScaleAxis sets between saving and restoring stays in the axis.
struct SavedAxis {
    int16_t id;
    double length, placement[3], extra[3];
    explicit SavedAxis(const ChartAxis &a) : id(a.scaleMode), length(a.length) {
        std::copy(a.placement, a.placement + 3, placement);
        std::copy(a.scaleExtra, a.scaleExtra + 3, extra);
    }
    // Without withId the temporary id stays in scaleMode; the panels use this, and get their own
    // id back after their curve is drawn.
    void restore(ChartAxis &a, bool withId) const {
        if (withId) a.scaleMode = id;
        a.length = length;
        std::copy(placement, placement + 3, a.placement);
        std::copy(extra, extra + 3, a.scaleExtra);
    }
};

// An error-column cursor counted down from the last column of its list.
int32_t columnAt(const ColumnList &list, int32_t count, int32_t cursor) {
    // Lists are filled from index 1. A cursor outside the list gives 0, meaning no column, so with
    // three panels and two error columns the last two panels get columns 2 and 1 and the first
    // panel gets none.
    return count > 0 && cursor >= 1 && cursor <= count && cursor < static_cast<int32_t>(list.size())
               ? list[static_cast<size_t>(cursor)]
               : 0;
}

// The row titles beside the shared axis of the horizontal layout, thinned
// so that they do not overlap, with a tick between every two.
void drawRowTitlesAcross(ChartDef *chart, ChartAxis &ax, double X0, double Y0, double labelRoom, int16_t labelSize,
                         double gap, double xScale) {
    const ChartData &d = chart->data;
    const double L = ax.length;
    sceneSetPen(3, 1);
    sceneSetFilled(0);
    sceneSetTextFont(chart, ax.labelFont, labelSize, 0);
    setChartFont(chart, ax.labelFont, labelSize, 0);
    double w = 0.0, h = 0.0;
    chartTextExtent(chart, kTallText, &w, &h);
    sceneSetPickId(kAxisX, kPickPart);
    // X0 and Y0 are upright coordinates: on the page Y0 is the distance from the left and X0 the
    // height, so the title strip lies left of Y0 and runs from X0 to X0 + L.
    const double left = Y0 - labelRoom - gap, right = Y0 - gap;
    scenePolylinePointD(left, X0, 0, 0);
    for (auto [x, y] : {std::pair{left, X0}, std::pair{right, X0}, std::pair{right, X0 + L}, std::pair{left, X0 + L},
                        std::pair{left, X0}})
        scenePolylinePointD(x, y, 0, 1);
    scenePolylinePointD(left, X0, 0, 2);
    sceneSetPickId(kAxisX, 0);
    const double r = Y0 - gap - std::max(0.0, ax.labelDistance);
    clearTickPos(&ax);
    const double lo = ax.minimum, hi = ax.maximum;
    double step = 1.0;
    // Rows are skipped when all the titles together are higher than the axis. With 100 rows on a
    // length of 20 and titles 0.3 high, 30 exceeds 20, a row takes 0.2, and the step becomes
    // ceil(1.5) = 2.
    if (std::fabs(hi - lo) * h > L && xScale != 0.0) step = std::ceil(h / std::fabs(xScale));
    if (hi < lo) step = -step;
    int32_t ticks = 0;
    // The walk starts on the first row inside the axis, whichever way it runs.
    for (double p = lo + (hi < lo ? -0.5 : 0.5); isBeyond(lo > hi ? 1 : 0, p, hi); p += step) {
        const double k = std::trunc(p);
        const double y = (p - lo) * xScale + X0 - h / 2;
        // A title that would stick out past either end of the axis is dropped, and k must be a
        // real row before it may index the labels, which count from 1.
        if (y > X0 && y + h < X0 + L && k >= 1 && k <= d.rowCount) {
            const std::string &title = d.rowLabels[static_cast<size_t>(k)];
            double tw = 0.0, th = 0.0;
            chartTextExtent(chart, title.c_str(), &tw, &th);
            sceneAddTextAtD(chart, r - tw, y, 0, title.c_str());
        }
        // The tick lies half a row before the title's centre, on the border between rows. For the
        // first row that is 0, the axis's own end, and is left out. A reversed axis has a negative
        // scale, so t still comes out positive.
        const double t = (p - (hi < lo ? -0.5 : 0.5) - lo) * xScale;
        if (t > 0 && t < L) setTickPos(&ax, ticks++, t);
    }
}

}  // namespace

// Answers 1 while a still lies short of b in the direction of the walk. Equal values give 0 either
// way, so a loop stops on reaching its end.
int16_t isBeyond(int16_t flag, double a, double b) { return flag ? (a > b ? 1 : 0) : (a < b ? 1 : 0); }

int16_t drawProfilePlot(SeriesRecord *s, ChartDef *chart, int16_t mode, double z, int16_t rescaleX,
                        int16_t rescaleY, const ErrorColumns &errors) {
    ChartData &d = chart->data;
    ChartAxis &ax = chart->axis(kAxisX);
    const bool across = horizontalLayout(chart);
    const bool errorBars = xysw::errorBars(chart) == 1;
    std::vector<int32_t> ys;
    // The position in this list ties everything of a panel together: entry m has the axis kAxisY +
    // m, the placed title entry m and the series element m + 1.
    for (int32_t c = 1; c <= d.columnCount; ++c)
        if (d.role(c) == kRoleY) ys.push_back(c);
    const int32_t n = static_cast<int32_t>(ys.size()), nX = s->nX;

    ax.farSideCopy = 0;
    if (!s->x.empty()) s->x[0] = kChartMissing;
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    const double h0 = textHeight(chart, chart->chartFont, chart->chartFontSize, kTallText);
    sceneSetFilled(0);
    if (nX == 1 && (ax.scaleMode == 0 || rescaleX || chart->dataReplaced))
        flagIfNull(d.columnNames[static_cast<size_t>(s->xList[1])].c_str(), &ax);
    // A scaleMode of 0 marks an axis that has not been set up. The id is stored further down, so a
    // return before that leaves the axis new for the next drawing.
    const bool newX = ax.scaleMode == 0;
    if (newX) {
        setViewAngles(chart, 0, 0, 0);
        setViewpoint(chart, 0, 0, 50);
        rescaleX = 1;
        ax.ticksPositive = ax.labelSide = 0;
        ax.gridLines = 1;
        ax.lineStyleB.type = 3;
        ax.scaleExtra[1] = ax.placement[1] + 1.0;
        // From here on placement is kept in upright terms for both layouts: [0] runs along the
        // shared axis and [1] across it.
        if (across) swapXy(ax.placement);
        ax.labelDistance = 0.2;
    }
    if (rescaleX) {
        if (nX == 0) {
            ax.minimum = 0.5;
            ax.maximum = d.rowCount + 0.5;
        } else {
            if (!columnsOfTypeMinMax(kRoleX, chart, &ax.minimum, &ax.maximum, 1)) return 0;
            autoScaleAxis(chart, &ax);
        }
    } else if (nX == 0) {
        // The stored range is in whole categories and is widened by half a category at each end: 1
        // to 10 becomes 0.5 to 10.5, and the reversed 10 to 1 becomes 10.5 to 0.5.
        const double lo = std::trunc(std::clamp(ax.minimum, -32767.0, 32767.0));
        const double hi = std::trunc(std::clamp(ax.maximum, -32767.0, 32767.0));
        const double half = lo < hi ? 0.5 : -0.5;
        ax.minimum = lo - half;
        ax.maximum = hi + half;
    }
    CategoryRoom room{&ax};
    if (nX == 0) {
        // A single row leaves no slot between the first and the last: no room is added.
        const double slots = std::fabs(ax.maximum - ax.minimum) - 1.0;
        // With ten rows on a length of 18 there are 9 slots, so extra is 2 and the length 20, 2
        // for each row. Moving the origin back by 1 puts the first and last rows on the ends of
        // the stored length.
        room.extra = slots > 1e-9 ? ax.length / slots : 0.0;
        room.active = true;
        ax.length += room.extra;
        ax.placement[0] -= room.extra / 2;
        ax.tickStep = 1;
        ax.scaled = 0;
        ax.originValue = 1;
        ax.subdivisions = 0;
    }
    // The fit range is reset just when the X range or the chart kind changes; otherwise the values
    // already in the chart are kept.
    if (rescaleX || chart->kind != chart->lastKind || chart->subkind != chart->lastSubkind) {
        if (nX == 1) {
            if (!columnsOfTypeMinMax(kRoleX, chart, &chart->fitFrom, &chart->fitTo, 1)) return 0;
        } else {
            chart->fitFrom = ax.minimum;
            chart->fitTo = ax.maximum;
        }
    }

    // The layout: the label room of the horizontal row titles, the gap
    // between the panels and their height on the page.
    double labelRoom = 0.0;
    int16_t labelSize = ax.labelFontSize;
    if (across) {
        // The horizontal switch is the one that skips measuring labels
        // elsewhere; this layout measures them.
        chart->kindOption = 0;
        labelRoom = maxCategoryLabelWidth(ax.length, &labelSize, chart, nullptr) + 2 * std::max(0.0, ax.labelDistance);
        chart->kindOption = 1;
        // With X columns the shared axis carries numbers drawn by drawAxis, so no strip for row
        // titles is reserved.
        if (nX > 0) labelRoom = 0.0;
    }
    double pageWidth = 0.0, pageHeight = 0.0;
    pageSizeOf(chart, &pageWidth, &pageHeight);
    if (newX) {
        ax.scaleMode = kAxisX;
        if (!across) {
            panelGap(chart) = 2 * h0;
        } else {
            panelGap(chart) = 0.5;
            if (nX == 0) {
                // placement[1] is the distance from the left page edge here. With a label room of
                // 3 and a placement of 2.5 it becomes 5, then 5.5 with the gap, which leaves the
                // strip starting at 2.
                if (ax.placement[1] - labelRoom < 2) ax.placement[1] = labelRoom + 2;
                ax.placement[1] += panelGap(chart);
            }
        }
    }
    double &gap = panelGap(chart);
    // Written as a negated test so that a NaN is caught too. As gap is a reference, the correction
    // also lands in the chart.
    if (!(gap >= 0.0) || !std::isfinite(gap)) gap = 0.0;
    double panel;
    if (!across) {
        const double t = 3 * textHeight(chart, chart->titleStyle[1].font, chart->titleStyle[1].size,
                                        chart->titles[1] ? chart->titles[1]->c_str() : "") +
                         textHeight(chart, chart->titleStyle[0].font, chart->titleStyle[0].size,
                                    chart->titles[0] ? chart->titles[0]->c_str() : "");
        // Each upright panel, the top one included, has a gap above it for its title, hence n gaps
        // here and n - 1 across. The result can be negative on a small page; a new axis then falls
        // back on kMinPanel.
        panel = (pageHeight - t - 2 - ax.placement[1] - n * gap) / n;
    } else {
        panel = (pageWidth - 2 - ax.placement[1] - (n - 1) * gap) / n;
    }
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);

    addPickEntry(kAxisX, 0, 4, kElementChart);
    if (across && (nX > 0 || ax.gridLines || ax.valueLine < kChartMissing))
        addPickEntry(kAxisX, kPickPart, 4, kElementChart);
    ax.scaleExtra[0] = ax.placement[0];
    ax.scaleExtra[2] = ax.placement[2];
    if (nX == 0) ax.logarithmic = 0;
    // Taken after the range and the widened length are final; an earlier scale would place rows
    // and curves wrongly.
    s->xScale = axisScaleOf(&ax);
    const double X0 = ax.placement[0], Y0 = ax.placement[1], L = ax.length;

    // The shared axis, lying up the left in the horizontal layout.
    double categoryOffset = 0.0;
    {
        const SavedAxis saved(ax);
        if (across) {
            // The axis poses as a vertical one while it is drawn; the saved copy puts its id and
            // geometry back below.
            ax.scaleMode = kAxisY;
            swapXy(ax.placement);
            swapXy(ax.scaleExtra);
        }
        sceneSetPickId(kAxisX, 0);
        sceneSetTextFont(chart, ax.labelFont, ax.labelFontSize, 0);
        sceneSetPen(3, 1);
        const int16_t grid = ax.gridLines;
        if (nX > 0) {
            // The grid is switched off for this call because the grid lines are drawn panel by
            // panel later, each within its own height.
            ax.gridLines = 0;
            drawAxis(kWallPlain, &ax, kAxisX, chart, 0);
            ax.gridLines = grid;
        } else if (!across) {
            const double lo = std::min(ax.minimum, ax.maximum), hi = std::max(ax.minimum, ax.maximum);
            // The labels start one category before the axis, so tick positions count from there.
            // With a length of 20 and ten categories the shift is 2, and the grid loop below
            // subtracts it again.
            categoryOffset = lo > 0 && ax.maximum > ax.minimum ? L / (hi - lo) : 0.0;
            sceneSetPen(static_cast<int16_t>(ax.lineStyleA.width / 6), ax.lineStyleA.type ? ax.lineStyleA.type : 1);
            sceneAddLineD(X0, Y0, 0, X0 + L, Y0, 0);
            ax.gridLines = 0;
            drawCategoryLabels(X0 - categoryOffset, L + categoryOffset, Y0, chart, nullptr, 1, 0, X0, X0 + L, X0 + L);
            ax.gridLines = grid;
        } else {
            drawRowTitlesAcross(chart, ax, X0, Y0, labelRoom, labelSize, gap, s->xScale);
        }
        saved.restore(ax, true);
        sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    }

    ax.scaleExtra[1] = 0.0;
    int16_t logCheck = 1;
    // One failed check of an error column makes every panel linear, since logCheck is shared by
    // all of them.
    if (errorBars) {
        if ((errors.symmetric > 0 && !checkLogAxisData(chart, kRoleDev)) ||
            (errors.negative > 0 && !checkLogAxisData(chart, kRoleDevMinus)) ||
            (errors.positive > 0 && !checkLogAxisData(chart, kRoleDevPlus)))
            logCheck = 0;
    }

    // The panels' axes, titles, grids and frames, from the last column up.
    std::vector<SavedAxis> lying;
    lying.reserve(static_cast<size_t>(n));
    for (int32_t m = 0; m < n; ++m) lying.emplace_back(chart->axis(kAxisY + m));
    // The order matters: a panel's place is computed from the place and length of the panel below
    // it, which must be settled first.
    for (int32_t m = n - 1; m >= 0; --m) {
        const int32_t column = ys[static_cast<size_t>(m)];
        const int16_t id = static_cast<int16_t>(kAxisY + m);
        ChartAxis &ay = chart->axis(id);
        if (ay.scaleMode == 0 || rescaleY || chart->dataReplaced)
            flagIfNull(d.columnNames[static_cast<size_t>(column)].c_str(), &ay);
        if (ay.scaleMode == 0) {
            if (xysw::thinning(chart) < 0) xysw::thinning(chart) = 0;
            if (xysw::symbols(chart) && d.rowCount > 300) xysw::symbols(chart) = 0;  // symbols would hide the curve
            // Stays set for the rest of the loop, so the panels above a newly set up one are
            // rescaled as well.
            rescaleY = 1;
            // Ticks into the panel, labels outside; the copy on the far side
            // the same way round.
            ay.ticksPositive = 1;
            ay.labelSide = 0;
            ay.labelFontSize = 8;
            ay.tickLength = 0.3;
            ay.lineStyleB.type = 3;
            ay.scaleMode = id;
            // With a shared length of 20 the cap is 13.2; a computed height of 3.3 is taken as it
            // is, one of 0.2 is raised to 0.5.
            ay.length = std::max(kMinPanel, std::min(0.66 * L, panel));
            ay.placement[0] = ax.placement[0];
            ay.placement[1] = ax.placement[1];
            ay.farSideCopy = 1;
        }
        if (!logCheck || (ay.logarithmic && !dropNonPositive(chart, column))) ay.logarithmic = 0;
        if (rescaleY) {
            double a = 0.0, b = 0.0;
            if (!columnMinMax(kRoleY, column, chart, &a, &b)) {
                vyrAlert(kAlertChartColumnEmpty, 1, static_cast<int>(d.sheetColumn(column)));
                return 0;
            }
            // Widens the range before the axis is scaled, so that the bars count towards it as
            // well as the values.
            if (errorBars) extendRangeByErrors(chart, kRoleY, errors.symmetric, errors.negative, errors.positive, &a, &b);
            ay.minimum = a;
            ay.maximum = b;
        }
        if (m < n - 1) {
            const ChartAxis &below = chart->axis(id + 1);
            // A panel below that starts at 2 and is 3 long, with a gap of 1, puts this one at 6.
            ay.placement[1] = below.placement[1] + below.length + gap;
        } else {
            ay.placement[1] = ax.placement[1];
        }
        addPickEntry(id, 0, 4, kElementChart);
        if (ax.gridLines || ay.gridLines || frameShown(chart) || ay.valueLine < kChartMissing)
            addPickEntry(id, kPickPart, 4, kElementChart);
        ay.placement[0] = ax.placement[0];
        ay.scaleExtra[0] = ax.placement[0] + L;
        ay.scaleExtra[1] = ay.placement[1];
        ay.scaleExtra[2] = ax.placement[2];
        // Saved once the upright place is final and before the swap, since the code after drawAxis
        // reads upright values again.
        lying[static_cast<size_t>(m)] = SavedAxis(ay);
        if (across) {
            ay.scaleMode = kAxisX2;
            swapXy(ay.placement);
            swapXy(ay.scaleExtra);
        }
        if (rescaleY) autoScaleAxis(chart, &ay);
        // The panel with m = 0 comes last, so this ends as the top of the uppermost panel.
        ax.scaleExtra[1] = ay.placement[1] + ay.length;
        drawAxis(kWallPlain, &ay, id, chart, 0);
        if (across) lying[static_cast<size_t>(m)].restore(ay, false);

        // The panel's title above it, where the user may have moved it.
        const double Yx = ay.placement[0], Yy = ay.placement[1], Yl = ay.length;
        sceneSetTextFont(chart, ay.titleFont, ay.titleFontSize, 0);
        setChartFont(chart, ay.titleFont, ay.titleFontSize, 0);
        const std::string title = ay.titleText.value_or("");
        double tw = 0.0, th = 0.0;
        chartTextExtent(chart, title.c_str(), &tw, &th);
        double tx, ty;
        if (!across) {
            tx = Yx + L / 2 - tw / 2;
            ty = Yy + Yl + th / 2;
        } else {
            // Leaves room for the labels of the far-side copy, and for its ticks when they share
            // that side: size 8 with ticks of 0.3 gives 0.5616 + 0.3 = 0.8616.
            const double q =
                ay.farSideCopy == 1 ? 2 * 0.0351 * ay.labelFontSize + (ay.labelSide == 0 ? ay.tickLength : 0.0) : 0.0;
            tx = Yy + Yl / 2 - tw / 2;
            ty = Yx + L + ay.tickLength + q;
        }
        sceneSetPickId(seriesElementId(m + 1, 0), kPickPart);
        if (static_cast<size_t>(m) < chart->elementEntries.size()) {
            ChartPlacedEntry &e = chart->elementEntries[static_cast<size_t>(m)];
            // A moved title keeps its stored place; otherwise the entry follows the computed place
            // at each drawing.
            if (e.moved) {
                tx = e.x;
                ty = e.y;
            } else {
                e.x = tx;
                e.y = ty;
            }
        }
        sceneAddTextD(chart, tx, ty, 0, title.c_str());
        setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);

        // Takes upright coordinates and exchanges them itself, so the grid code below serves both
        // layouts.
        auto line = [&](double x1, double y1, double x2, double y2) {
            if (across) sceneAddLineD(y1, x1, 0, y2, x2, 0);
            else sceneAddLineD(x1, y1, 0, x2, y2, 0);
        };
        if (ax.gridLines) {
            sceneSetPickId(id, kPickPart);
            sceneSetPen(std::max<int16_t>(ax.lineStyleB.width, 1), ax.lineStyleB.type ? ax.lineStyleB.type : 1);
            for (double t : ax.tickPositions) {
                const double x = Yx - categoryOffset + t;
                // The small tolerance keeps a line that rounding has pushed just past the end of
                // the axis.
                if (x > X0 + L + 1e-9) continue;
                line(x, Yy, x, Yy + Yl);
            }
            sceneSetPen(3, 1);
        }
        if (frameShown(chart)) {
            sceneSetPickId(id, kPickPart);
            const std::pair<double, double> corners[] = {{Yx, Yy}, {Yx, Yy + Yl}, {Yx + L, Yy + Yl}, {Yx + L, Yy}, {Yx, Yy}};
            auto at = [&](const std::pair<double, double> &p, int16_t mode) {
                if (across) scenePolylinePointD(p.second, p.first, 0, mode);
                else scenePolylinePointD(p.first, p.second, 0, mode);
            };
            at(corners[0], 0);
            for (const auto &c : corners) at(c, 1);
            at(corners[0], 2);
        }
    }

    // The curves, the last column first; in the horizontal layout each is
    // drawn upright and laid on its side.
    int32_t xCursor = nX + 1, symCursor = errors.symmetric + 1, lowCursor = errors.negative + 1,
            upCursor = errors.positive + 1;
    sceneSetFillPattern(255);
    sceneSetFilled(0);
    sceneSetFillMode(xysw::fill(chart) ? -1 : 1);
    sceneSetPen(3, 1);
    s->counter = 1;
    int16_t result = 1;
    for (int32_t m = n - 1; m >= 0; --m) {
        const int32_t column = ys[static_cast<size_t>(m)];
        const int16_t id = static_cast<int16_t>(kAxisY + m);
        ChartAxis &ay = chart->axis(id);
        --symCursor;
        --lowCursor;
        --upCursor;
        // Stops at 1, unlike the error cursors, so panels share the first X column when the others
        // are used up: with two X columns and three panels, the panels take columns 2, 1 and 1
        // from the last to the first.
        if (xCursor > 1) --xCursor;
        s->xColumn = nX > 0 ? s->xList[static_cast<size_t>(std::min(xCursor, nX))] : 0;
        s->symColumn = s->upColumn = s->lowColumn = 0;
        if (errorBars) {
            s->symColumn = columnAt(errors.symmetricList, errors.symmetric, symCursor);
            s->lowColumn = columnAt(errors.negativeList, errors.negative, lowCursor);
            s->upColumn = columnAt(errors.positiveList, errors.positive, upCursor);
        }
        s->yScale = axisScaleOf(&ay);
        // The clip box is one plot unit larger on each side, so that a curve running along the
        // panel's edge is not cut.
        s->clip[0] = static_cast<int16_t>(toPlotUnits(ax.placement[0]) - 1);
        s->clip[1] = static_cast<int16_t>(toPlotUnits(ax.placement[0] + ax.length) + 1);
        s->clip[2] = static_cast<int16_t>(toPlotUnits(ay.placement[1]) - 1);
        s->clip[3] = static_cast<int16_t>(toPlotUnits(ay.placement[1] + ay.length) + 1);
        // Remembers where this panel's primitives begin. The curve and any edges redrawn after a
        // fill are exchanged together from here, so both must be added upright.
        const int32_t first = chartScene.count() + 1;
        if (!plotSeriesColumn(s, column, chart, &ax, &ay, nullptr, mode, z, 0)) {
            result = 0;
            break;
        }
        if (xysw::fill(chart)) {
            // The fill covers the panel's edges: they are drawn again on it.
            sceneSetPickId(id, 0);
            sceneSetPen(static_cast<int16_t>(ay.lineStyleA.width / 6), ay.lineStyleA.type ? ay.lineStyleA.type : 1);
            const double Yx = ay.placement[0], Yy = ay.placement[1], Yl = ay.length;
            sceneAddLineD(Yx, Yy, 0, Yx, Yy + Yl, 0);
            if (ay.farSideCopy) sceneAddLineD(Yx + L, Yy, 0, Yx + L, Yy + Yl, 0);
            sceneAddLineD(Yx, Yy, 0, Yx + L, Yy, 0);
        }
        if (across) {
            // The panel's own id comes back after its curve is plotted; until then scaleMode still
            // holds kAxisX2.
            ay.scaleMode = lying[static_cast<size_t>(m)].id;
            if (!chartOutOfMemory) exchangeCoordinates(first, chartScene.count());
        }
    }
    chart->rescaleRequest = 0;
    addPickEntry(kElementChart, 0, 0, 0);
    return result;
}

int16_t drawProfileChart(ChartDef *chart, int16_t mode) {
    int16_t rescaleX = 0, rescaleY = 0;
    if (!checkChartKindChange(chart, &rescaleX, &rescaleY)) {
        msgTooFewData();
        return 0;
    }
    if (chart->dataReplaced) rescaleX = rescaleY = 1;
    const int32_t nY = countColumnsOfType(kRoleY, chart);
    // Checked before the series record is prepared, as each panel needs its own axis counted up
    // from kAxisY.
    if (nY > kProfileMaxPanels) {
        vyrAlert(kAlertRoleTooMany, 1, static_cast<int>(kProfileMaxPanels), "Y");
        return 0;
    }
    SeriesRecord series;
    if (!prepareXySeries(chart, &series, mode, false)) return 0;
    series.totalY = nY;
    sceneView.lighting = 0;
    sceneSetPolygonMode(0);
    ErrorColumns errors;
    if (xysw::errorBars(chart) == 1) {
        if (countColumnsOfType(kRoleDev, chart) + countColumnsOfType(kRoleDevPlus, chart) +
                countColumnsOfType(kRoleDevMinus, chart) >
            0) {
            if (!collectErrorColumns(chart, 1, nY, &errors)) {
                setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
                return 0;
            }
        } else {
            // Without a single error column the option is cleared in the chart itself, and the
            // plot then skips its error handling.
            xysw::errorBars(chart) = 0;
        }
    }
    if (rescaleY && errors.symmetric + errors.positive > 0)
        // The error bars are drawn in black in the slots after the series.
        for (int32_t k = nY + 1; k <= std::min<int32_t>(chart->data.columnCount, kChartSeriesCount); ++k)
            chart->seriesLineColour[k] = VyrRgb{0, 0, 0};
    const int16_t result = drawProfilePlot(&series, chart, mode, 0.0, rescaleX, rescaleY, errors);
    // Set after the plot, so it does not touch the curves just drawn.
    if (mode == 0 && xysw::fill(chart)) xysw::symbols(chart) = 1;
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    // Running out of memory counts as a failure even when each panel went through.
    return result && !chartOutOfMemory ? 1 : 0;
}
