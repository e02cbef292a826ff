/*
 * Adapts the chart's settings and the scene view when the chart changes from one kind to another.
 * axisUsageBits describes a kind and subkind as two bytes of flags; checkChartKindChange takes
 * them for the previous and the current kind, and the bits that differ decide which axis, view and
 * light settings are reset and whether the caller has to rescale or lay out again. The small
 * setters write the chart's field and its sceneView counterpart together, so the two stay in step.
 * columnSectionPoints stands apart and computes the outline of a column's cross-section.
 */
#include "app/plot/kindchange.h"

#include <algorithm>
#include <cmath>

#include "app/plot/axisscale.h"
#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyrmem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void setLight(ChartDef *chart, double x, double y, double z) {
    chart->viewSettings[0] = x;
    chart->viewSettings[1] = y;
    chart->viewSettings[2] = z;
    // The chart keeps the values as given and the scene holds them times 600: 80 becomes 48000.
    sceneView.lightX = x * 600.0;
    sceneView.lightY = y * 600.0;
    sceneView.lightZ = z * 600.0;
}

void setIntensity(ChartDef *chart, double v) {
    chart->viewSettings[3] = v;
    sceneView.intensity = v;
}

void setProjection(ChartDef *chart, int16_t mode) {
    chart->projectionMode = mode;
    sceneView.projection = mode;
}

void relayAxes(ChartDef *chart, std::initializer_list<int16_t> ids) {
    for (int16_t id : ids) chart->axis(id).scaleMode = 0;
}

}  // namespace

void axisUsageBits(int16_t kind, int16_t sub, uint8_t out[2]) {
    // Start values for all kinds; each case adds or removes bits, and a kind without a case keeps
    // them as they are.
    uint8_t a = kUsageRescaleOnEntry, b = kUsageCartesian | kUsagePlainAxes;
    switch (kind) {
        case kKindLine:
            if (sub == kLineLines || sub == kLineSteps || sub == kLineFilledSteps) a |= kUsageSecondX;
            else if (sub == kLineFlatAreas) a |= kUsageLayoutGroup;
            else if (sub == kLineStackedAreas) a |= kUsageLayoutGroup | kUsageBox3d | kUsageOrderY | kUsageOrderX;
            else if (sub == kLineRibbons || sub == kLineThinRibbons) a |= kUsageBox3d | kUsageOrderX;
            break;
        case kKindBar:
            if (sub == kBarStacked) a |= kUsageLayoutGroup;
            else if (sub == kBarPrisms || sub == kBarPrismsFromBase || sub == kBarDepthColumns ||
                     sub == kBarFloatingPrisms)
                a |= kUsageBox3d;
            else if (sub == kBarStackedPrisms) a |= kUsageLayoutGroup | kUsageOrderY | kUsageOrderX | kUsageBox3d;
            // Placed after the subkind tests, so it holds for all bars.
            a &= static_cast<uint8_t>(~kUsageRescaleOnEntry);
            break;
        case kKindPie:
            if (sub == kPieTilted || sub == kPieColumns || sub == kPieTiltedOffset) a |= kUsageBox3d;
            else if (sub == kPieColumnsOffset) a |= kUsageBox3d | kUsageOrderX | kUsageOrderY;
            // Reads the bit set just above: flat pies lose the rescale flag, the boxed ones keep
            // it.
            if (!(a & kUsageBox3d)) a &= static_cast<uint8_t>(~kUsageRescaleOnEntry);
            break;
        case kKindSurface:
            if (sub >= kFirstSubkind && sub <= kSurfaceLastSubkind) a |= kUsageBox3d;
            break;
        case kKindTable:
            a &= static_cast<uint8_t>(~kUsageRescaleOnEntry);
            break;
        case kKindSpecial:
            // The first match wins, so the order of these tests matters. Radar and box plots both
            // get the special frame and lose the rescale flag, but only radar gives up the
            // cartesian flag.
            if (isRadar(kind, sub)) {
                b &= static_cast<uint8_t>(~kUsageCartesian);
                a = static_cast<uint8_t>((a | kUsageOrderX | kUsageSpecialFrame) & ~kUsageRescaleOnEntry);
            } else if (isBoxPlotKind(kind, sub)) {
                a = static_cast<uint8_t>((a | kUsageOrderY | kUsageOrderX | kUsageSpecialFrame) & ~kUsageRescaleOnEntry);
            } else if (isVectorPlot(kind, sub) || sub == kSpecialRose) {
                b &= static_cast<uint8_t>(~kUsagePlainAxes);
            } else if (sub == kSpecialTriangle) {
                a |= kUsageOrderX;
            }
            break;
        case kKindLine3d:
            a |= kUsageBox3d;
            break;
        case kKindIsoLines:
            if (isBoxedMatrixKind(kind, sub)) a |= kUsageBox3d;
            break;
        case kKindPolar:
            a &= static_cast<uint8_t>(~kUsageBox3d);
            b &= static_cast<uint8_t>(~kUsagePlainAxes);
            break;
        default:
            break;
    }
    out[0] = a;
    out[1] = b;
}

void setViewAngles(ChartDef *chart, double a, double b, double c) {
    const double v[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        // The chart stores whole degrees cut toward zero, while the scene gets the full value in
        // radians: 30.7 is stored as 30 but drawn from 30.7.
        chart->viewAngles[i] = static_cast<int16_t>(std::trunc(v[i]));
        sceneView.angles[i] = vyrDegToRad(v[i]);
    }
}

void setViewpoint(ChartDef *chart, double a, double b, double c) {
    chart->viewpoint[0] = a;
    chart->viewpoint[1] = b;
    chart->viewpoint[2] = c;
    sceneView.eyeX = a * 600.0;
    sceneView.eyeY = b * 600.0;
    sceneView.distance = c * 600.0;
}

int16_t checkChartKindChange(ChartDef *chart, int16_t *rescale, int16_t *relayout) {
    // Without data nothing is written, not even rescale and relayout, so callers must check the
    // result before they read them.
    if (chart->data.columnCount == 0) return 0;
    const int16_t k = chart->kind, s = chart->subkind, lk = chart->lastKind, ls = chart->lastSubkind;
    const bool vecNow = isVectorPlot(k, s), vecLast = isVectorPlot(lk, ls);
    const bool polarNow = isPolarKind(k, s), polarLast = isPolarKind(lk, ls);
    *rescale = *relayout = chart->rescaleRequest;
    sceneSetPolygonMode(0);
    sceneSetPen(3, 1);
    sceneSetFillMode(1);
    sceneSetFilled(1);
    uint8_t last[2], now[2];
    axisUsageBits(lk, ls, last);
    axisUsageBits(k, s, now);
    // Must come before the loop below, which copies angleUnit into the axes.
    if (!polarNow && !vecNow) chart->angleUnit = 0;
    if (((last[1] ^ now[1]) & kUsagePlainAxes) || polarNow)
        for (ChartAxis &a : chart->axes) a.polarWords[3] = polarNow ? 0 : chart->angleUnit;
    // With no previous kind there is nothing to compare, and the two outputs keep the value of
    // rescaleRequest.
    if (lk == kKindNone && ls == kSubkindNone) return 1;
    if (vecNow != vecLast) {
        chart->axis(kAxisZ).scaleMode = 0;
        chart->axis(kAxisZ).polarWords[3] = 0;
    }
    // A set bit marks a property that one of the two kinds has and the other lacks, so it reacts
    // to entering as well as leaving.
    const uint8_t diff0 = last[0] ^ now[0], diff1 = last[1] ^ now[1];
    *rescale = (now[0] & kUsageRescaleOnEntry) && !(last[0] & kUsageRescaleOnEntry) ? 1 : 0;
    // Gaining or losing the second X axis matters only if the data have a column for it.
    if ((diff0 & kUsageSecondX) && countColumnsOfType(kRoleX2, chart) > 0) *rescale = 1;
    *relayout = (diff0 & kUsageLayoutGroup) || chart->percentValues ? 1 : 0;
    if ((diff0 & kUsageSpecialFrame) || (diff1 & kUsageCartesian)) relayAxes(chart, {kAxisX, kAxisX2, kAxisY, kAxisY2});
    if (diff1 & kUsageCartesian)
        for (ChartAxis &a : chart->axes) {
            a.tickLength = 0.3;
            a.placement[2] = 0.0;
            for (ChartOffset &o : a.anchors) o = ChartOffset{};
        }
    // Except for bubble charts, a value line doesn't survive the call, even if the kind is
    // unchanged.
    if (!isBubble(k, s)) chart->axis(kAxisY).valueLine = chart->axis(kAxisX).valueLine = kChartMissing;
    if (now[0] & kUsageOrderX) orderAxisRange(&chart->axis(kAxisX));
    if (now[0] & kUsageOrderY) orderAxisRange(&chart->axis(kAxisY));
    if (now[0] & kUsageBox3d)
        for (int16_t id : {kAxisX, kAxisX2, kAxisY, kAxisY2}) {
            double &t = chart->axis(id).tickLength;
            // Negative tick lengths are turned positive and halved for boxed kinds: -0.6 becomes
            // 0.3.
            if (t < 0.0) t = std::fabs(t) / 2.0;
        }
    const bool wasMeanDeviation = isSpecial(lk, ls, kSpecialMeanDeviation);
    const bool isMeanDeviation = isSpecial(k, s, kSpecialMeanDeviation);
    // Value labels follow this subkind: switched off on leaving it, on when entering, and
    // untouched if both kinds agree.
    if (wasMeanDeviation && !isMeanDeviation) chart->valueLabelStyle = 0;
    if (!wasMeanDeviation && isMeanDeviation) chart->valueLabelStyle = 1;
    if (polarNow != polarLast) {
        chart->axis(kAxisX).scaleMode = 0;
        *rescale = 1;
    }
    // Leaving pie restores a standard view. This has to run before the box tests below, which may
    // replace it: from a tilted pie to flat lines the viewpoint set here is 10, 7, 20 and ends as
    // 0, 0, 50.
    if (lk == kKindPie && k != kKindPie) {
        for (int16_t id : {kAxisX, kAxisY}) {
            chart->axis(id).scaleMode = 0;
            chart->axis(id).placement[2] = 0.0;
        }
        setProjection(chart, 1);
        setViewpoint(chart, 10, 7, 20);
        setViewAngles(chart, 0, 0, 0);
        setLight(chart, 80, 50, 10);
    }
    // The box blocks act only on a change between flat and boxed; between two boxed kinds the
    // user's view stays.
    const bool box3dLast = last[0] & kUsageBox3d, box3dNow = now[0] & kUsageBox3d;
    if (!box3dLast && box3dNow) {
        if (k == kKindPie) {
            relayAxes(chart, {kAxisX, kAxisY});
        } else {
            // Entering a box from another kind turns on the walls, but the viewpoint is replaced
            // only under the scaleMode condition below.
            chart->axis(kAxisY).farSideCopy = 1;
            chart->axis(kAxisY).wallBox = 1;
            chart->axis(kAxisX).wallBox = 1;
            if (chart->axis(kAxisY).scaleMode == kAxisY) {
                setProjection(chart, 1);
                setViewpoint(chart, 10, 7, 20);
            }
        }
        if (lk == kKindIsoLines || k == kKindIsoLines) chart->axis(kAxisZ).scaleMode = 0;
    } else if (box3dLast && !box3dNow) {
        if (k == kKindPie) {
            relayAxes(chart, {kAxisX, kAxisY});
        } else {
            chart->axis(kAxisY2).scaleMode = 0;
            setProjection(chart, 1);
            setViewpoint(chart, 0, 0, 50);
        }
    }
    if (lk == kKindIsoLines && k != kKindIsoLines) {
        setIntensity(chart, 70.0);
        // If the previous kind was boxed, the axes keep their scaleMode here.
        if (!box3dLast) relayAxes(chart, {kAxisZ, kAxisY, kAxisX});
    }
    if (lk != kKindIsoLines && k == kKindIsoLines) {
        chart->surfaceSettings.words[1] = 1;
        // Going from a surface to boxed iso lines keeps the axes and only sets the intensity to 0;
        // other ways in reset the three axes.
        if (lk == kKindSurface && box3dNow) setIntensity(chart, 0.0);
        else relayAxes(chart, {kAxisZ, kAxisY, kAxisX});
    }
    if (lk == kKindProfile && k == kKindProfile && ls >= kProfileSteps && s <= kProfileFilled) chart->optionBitsB = 1;
    // Comes last because the comparisons above have overwritten both outputs; a pending request
    // wins over them.
    if (chart->rescaleRequest) *rescale = *relayout = 1;
    return 1;
}

// Each ring takes polygonSides + 1 points, as the first is repeated at the end to close it, so the
// caller's arrays must hold that many. The section spans 0 to width in x and 0 to -depth in y, in
// units of 1/600.
void columnSectionPoints(const ChartDef *chart, int16_t (*outer)[2], int16_t (*inner)[2], double width, double depth) {
    const int16_t n = std::max<int16_t>(chart->polygonSides, 1);
    const double a = width / 2.0, b = depth / 2.0, step = 2.0 * kPi / n;
    // Limited to the smaller half extent, so the inner ring can shrink to nothing but not turn
    // inside out.
    const double r = std::clamp(chart->widthOption, 0.0, std::min(a, b));
    // Up to four sides the corners move out by the root of 2, so that a square fills its full
    // width. Width and depth 2 with four sides give (0, 0), (0, -1200), (1200, -1200) and (1200,
    // 0); the half step in the angle below puts the corners there.
    const double grow = n <= 4 ? 1.414213562 : 1.0;
    auto ring = [&](int16_t (*p)[2], double ra, double rb) {
        for (int16_t i = 0; i < n; ++i) {
            const double t = step / 2.0 + kPi / 2.0 + step * i;
            p[i][0] = static_cast<int16_t>(vyrRound(ra * grow * std::cos(t) * 600.0 + a * 600.0));
            p[i][1] = static_cast<int16_t>(vyrRound(rb * grow * std::sin(t) * 600.0 - b * 600.0));
        }
        p[n][0] = p[0][0];
        p[n][1] = p[0][1];
    };
    ring(outer, a, b);
    // For other column shapes, or a null pointer, inner is not written.
    if (chart->columnShape == 2 && inner) ring(inner, a - r, b - r);
}
