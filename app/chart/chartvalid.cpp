#include "app/chart/chartvalid.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "app/plot/chartids.h"
#include "app/plot/plothelp.h"
#include "layer/core/vyralert.h"

namespace {
constexpr int32_t U = 10000;  // no limit

struct Row {
    int16_t kind;
    std::initializer_list<int16_t> subkinds;  // empty: all
    int32_t minYL, minYR, minY, minXL, minXR, minZL;
    int32_t maxYL, maxYR, maxXL, maxXR, maxZL, maxZR;
    int16_t bothY, bothX, pairL, pairR, pairZ;
    int32_t maxSymL, maxSymR;
    int16_t errL, errR, errS;
    int32_t reqL, asym, maxSets, group, maxLines;
};

// kind: subkinds | min Y L/R/total | min X L/R | min Z L | max Y L/R | max X L/R | max Z L/R | both Y, X |
// pairing L, R, Z | max sym L/R | checks L, R, S | required L | asym | max sets | group | max lines
const Row kTable[] = {
    {kKindLine, {kLineLines, kLineUnused}, 0, 0, 1, 0, 0, 0, U, U, U, U, U, U, 1, 1, 1, 1, 0, U, U, 1, 1, 1, 0, U, U, 1, 32000},
    {kKindLine, {kLineFilled}, 0, 0, 1, 0, 0, 0, U, U, U, 0, U, U, 1, 0, 1, 0, 0, U, U, 1, 1, 1, 0, U, U, 1, 32000},
    {kKindLine3d, {kLine3dLines, kLine3dFilled, kLine3dFifth}, 0, 0, 1, 0, 0, 0, U, U, U, 0, U, U, 1, 0, 1, 0, 0, U, U, 1, 1, 1, 0, U, U, 1, 32000},
    {kKindLine, {kLineFlatAreas, kLineStackedAreas}, 0, 0, 1, 0, 0, 0, U, U, 1, 1, U, U, 0, 0, 1, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindLine, {kLineRibbons, kLineThinRibbons, kLineSteps}, 0, 0, 1, 0, 0, 0, U, U, U, U, U, U, 1, 1, 1, 1, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindLine, {kLineFilledSteps}, 0, 0, 1, 0, 0, 0, U, U, U, 0, U, U, 1, 0, 1, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindLine3d, {kLine3dSteps, kLine3dFilledSteps}, 0, 0, 1, 0, 0, 0, U, U, U, 0, U, U, 1, 0, 1, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindLine, {kLineBand}, 2, 0, 3, 0, 0, 0, U, U, U, U, U, U, 1, 0, 1, 1, 0, U, U, 1, 1, 1, 0, U, U, 1, 32000},
    {kKindBar, {kBarFlat, kBarFlatFromBase, kBarFlatAlike}, 0, 0, 1, 0, 0, 0, U, U, U, U, U, U, 1, 0, 0, 0, 0, U, U, 1, 1, 1, 0, U, U, 1, 32000},
    {kKindBar, {kBarStacked, kBarStackedPrisms}, 0, 0, 1, 0, 0, 0, U, U, U, U, U, U, 0, 0, 0, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindBar, {kBarPrisms, kBarPrismsFromBase, kBarDepthColumns}, 0, 0, 1, 0, 0, 0, U, U, U, U, U, U, 1, 0, 0, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindBar, {kBarFloating, kBarFloatingPrisms}, 0, 0, 2, 0, 0, 0, U, U, U, U, U, U, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 32000},
    {kKindPie, {kPieFlat, kPieTilted, kPieFlatOffset, kPieTiltedOffset}, 0, 0, 1, 0, 0, 0, U, U, U, U, U, U, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, U, U, 0, 50},
    {kKindPie, {kPieColumns, kPieColumnsOffset}, 0, 0, 1, 0, 0, 0, U, U, 1, 1, U, U, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, U, U, 0, 50},
    {kKindSurface, {kSurfacePoints, kSurfacePointsDropped}, 1, 0, 0, 1, 0, 1, 32, 0, 32, 0, 32, U, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindSurface, {kSurfacePointsErrors, kSurfacePointsDroppedErrors}, 1, 0, 0, 1, 0, 1, 32, 0, 32, 0, 32, U, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, U, U, 1, 32000},
    {kKindSpecial, {kSpecialRadarLines, kSpecialRadarFilled}, 3, 0, 0, 0, 0, 0, 1024, 0, U, U, U, U, 0, 1, 0, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 1024},
    {kKindSpecial, {kSpecialBubble}, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, U, 0, 0, 1, 0, 1, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindSpecial, {kSpecialBoxPlot, kSpecialNotchedBoxPlot, kSpecialMeanDeviation}, 1, 0, 2, 0, 0, 0, U, 0, U, U, U, U, 0, 1, 0, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindSpecial, {kSpecialVectorArrows, kSpecialVectorLines}, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, U, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, U, 0, 32000},
    {kKindSpecial, {kSpecialTriangle}, 1, 1, 0, 1, 0, 0, U, U, U, U, U, U, 1, 1, 1, 0, 0, U, U, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindSpecial, {kSpecialRose}, 1, 0, 0, 0, 0, 0, 1, 0, U, U, U, U, 0, 1, 0, 0, 0, U, U, 0, 0, 0, 0, U, U, 0, 32000},
    {kKindProfile, {kProfileLines, kProfileUnused, kProfileFilled}, 0, 0, 1, 0, 0, 0, 16, 0, 16, 0, U, U, 0, 0, 1, 0, 0, 16, 0, 1, 0, 0, 0, U, U, 1, 32000},
    {kKindProfile, {kProfileSteps, kProfileFilledSteps}, 0, 0, 1, 0, 0, 0, 16, 0, 16, 0, U, U, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, U, U, 1, 32000},
    {kKindPolar, {}, 1, 0, 0, 1, 0, 0, U, 0, U, 0, U, U, 0, 0, 1, 0, 0, U, 0, 1, 0, 0, 0, U, U, 1, 32000},
};

// The role and side names the messages use.
struct Names {
    std::string word;
    std::string sym(char side) const { return std::string(1, side) + " " + word + " "; }
    std::string neg(char side) const { return std::string(1, side) + " " + word + "- "; }
    std::string pos(char side) const { return std::string(1, side) + " " + word + "+ "; }
    static std::string y(char side) { return std::string(1, side) + " Y "; }
    std::string whole(char side) const { return std::string(1, side) + " " + word; }
};

Names roleNames() {
    char buffer[64] = {};
    vyrGetStringCopy(kStrDeviationWord, buffer, sizeof buffer);
    return Names{buffer};
}

int16_t refuse(StringId id) {
    vyrAlert(id, 1);
    return 0;
}
int16_t refuse(StringId id, const std::string &a) {
    vyrAlert(id, 1, a.c_str());
    return 0;
}
int16_t refuse(StringId id, int32_t n, const std::string &a) {
    vyrAlert(id, 1, static_cast<int>(n), a.c_str());
    return 0;
}
int16_t refuse(StringId id, const std::string &a, const std::string &b) {
    vyrAlert(id, 1, a.c_str(), b.c_str());
    return 0;
}

bool multiple(int32_t n, int32_t g) { return n % g == 0; }

int16_t countChecks(const RoleRequirements &r, const RoleCounts &c) {
    if (r.groupSize > 1) {
        const int32_t g = r.groupSize;
        if (r.minY && (!multiple(c.yLeft, g) || !multiple(c.yRight, g)))
            return refuse(kAlertRoleGroup, g, !multiple(c.yLeft, g) ? "L Y" : "R Y");
        if ((r.minYLeft && !multiple(c.yLeft, g)) || (r.minYRight && !multiple(c.yRight, g)))
            return refuse(kAlertRoleGroup, g, "Y");
        if ((r.minXLeft && !multiple(c.xLeft, g)) || (r.minXRight && !multiple(c.xRight, g)))
            return refuse(kAlertRoleGroup, g, "X");
        if ((r.minZLeft && !multiple(c.zLeft, g)) || (r.minZRight && !multiple(c.zRight, g)))
            return refuse(kAlertRoleGroup, g, "Z");
    }
    if (r.minY && c.yTotal < r.minY) return refuse(kAlertRoleTooFew, r.minY, "Y");
    const struct {
        int32_t min, count;
        const char *name;
    } mins[] = {{r.minYLeft, c.yLeft, "L Y"},  {r.minYRight, c.yRight, "R Y"}, {r.minXLeft, c.xLeft, "L X"},
                {r.minXRight, c.xRight, "R X"}, {r.minZLeft, c.zLeft, "L Z"},   {r.minZRight, c.zRight, "R Z"}};
    for (const auto &m : mins)
        if (m.min && m.count < m.min) return refuse(kAlertRoleTooFew, m.min, m.name);
    return 1;
}

int16_t allowedChecks(const RoleRequirements &r, const RoleCounts &c, const Names &n) {
    if (r.maxYLeft == 0 && c.yLeft > 0) return refuse(kAlertRoleNotAllowed, "L Y");
    if (r.maxYRight == 0 && c.yRight > 0) return refuse(kAlertRoleNotAllowed, "R Y");
    if (r.maxXLeft == 0 && r.maxXRight == 0 && c.xLeft > 0 && c.xRight > 0) return refuse(kAlertRoleNotAllowed, "X");
    if (r.maxXLeft == 0 && c.xLeft > 0) return refuse(kAlertRoleNotAllowed, "L X");
    if (r.maxXRight == 0 && c.xRight > 0) return refuse(kAlertRoleNotAllowed, "R X");
    if (r.maxSymLeft == 0 && c.symLeft > 0) return refuse(kAlertRoleNotAllowed, n.whole('L'));
    if (r.maxSymRight == 0 && c.symRight > 0) return refuse(kAlertRoleNotAllowed, n.whole('R'));
    const struct {
        int32_t count, max;
        const char *name;
    } maxes[] = {{c.yLeft, r.maxYLeft, "L Y"},  {c.yRight, r.maxYRight, "R Y"}, {c.xLeft, r.maxXLeft, "L X"},
                 {c.xRight, r.maxXRight, "R X"}, {c.zLeft, r.maxZLeft, "L Z"},   {c.zRight, r.maxZRight, "R Z"}};
    for (const auto &m : maxes)
        if (m.count > m.max) return refuse(kAlertRoleTooMany, m.max, m.name);
    if (!r.bothY && c.yBothSides) return refuse(kAlertRoleBothSides, "Y");
    if (!r.bothX && c.xBothSides) return refuse(kAlertRoleBothSides, "X");
    return 1;
}

int16_t pairingChecks(const RoleRequirements &r, const RoleCounts &c) {
    if (r.pairLeftX && r.maxXLeft > 0 && c.xLeft > 0) {
        if (c.xRight == 0) {
            if (c.xLeft != 1 && c.xLeft != c.yTotal) {
                if (c.xLeft > c.yTotal) return refuse(kAlertRolePairing, "L X", "Y");
                return refuse(kAlertRolePairing, "Y", "L X");
            }
        } else if (c.xLeft != c.yLeft) {
            if (c.xLeft > c.yLeft) return refuse(kAlertRolePairing, "L X", "L Y");
            return refuse(kAlertRolePairing, "L Y", "L X");
        }
    }
    if (r.pairRightX && r.maxXRight > 0 && c.xRight > 0) {
        if (c.xRight > c.yRight) return refuse(kAlertRolePairing, "R X", "R Y");
        if (c.xRight < c.yRight && c.xRight > 1) return refuse(kAlertRolePairing, "R Y", "R X");
    }
    if (r.pairLeftZ && r.pairLeftX && r.maxZLeft > 0 && c.zLeft > 0)
        if (c.zLeft != c.yLeft && c.yLeft != c.xLeft) {
            vyrAlert(kAlertRoleNoMatrix, 1, static_cast<int>(r.minZLeft));
            return 0;
        }
    return 1;
}

int16_t sideCheck(const RoleRequirements &r, int32_t required, int32_t maximum, int32_t sym, int32_t neg, int32_t pos,
                  int32_t y, char side, const Names &n) {
    const bool any = sym + neg + pos > 0;
    if (required > 0 && !any) return refuse(kAlertRoleErrorNeeded);
    if (required == 0 && (maximum == 0 || !any)) return 1;
    if ((sym > 0 ? sym : neg) < required) return refuse(kAlertRoleTooFew, required, n.sym(side));
    if (sym > 0 && (neg > 0 || pos > 0)) return refuse(kAlertRoleErrorMixed);
    if (sym < y) {
        if (neg == 0 && pos == 0) return refuse(kAlertRolePairing, Names::y(side), n.sym(side));
        if (r.asymAllowed == 0) return refuse(kAlertRoleErrorAsym);
        if (neg > pos) return refuse(kAlertRolePairing, n.neg(side), n.pos(side));
        if (neg < pos) return refuse(kAlertRolePairing, n.pos(side), n.neg(side));
        if (neg > y) return refuse(kAlertRolePairing, n.neg(side), Names::y(side));
        if (neg < y) return refuse(kAlertRolePairing, Names::y(side), n.neg(side));
        if (neg > maximum) return refuse(kAlertRoleTooMany, maximum, n.neg(side));
        return 1;
    }
    if (sym > maximum) return refuse(kAlertRoleTooMany, maximum, n.sym(side));
    if (sym > y) return refuse(kAlertRolePairing, n.sym(side), Names::y(side));
    return 1;
}

int16_t errorChecks(const RoleRequirements &r, const RoleCounts &c, const Names &n) {
    if (r.errBoth && c.errorSets > r.maxErrorSets) {
        const bool right = c.symRight + c.negRight + c.posRight > 0;
        return refuse(kAlertRoleTooMany, r.maxErrorSets, n.whole(right ? 'R' : 'L'));
    }
    if ((r.errLeft || r.errBoth) &&
        !sideCheck(r, r.errRequiredLeft, r.maxSymLeft, c.symLeft, c.negLeft, c.posLeft, c.yLeft, 'L', n))
        return 0;
    if ((r.errRight || r.errBoth) &&
        !sideCheck(r, r.errRequiredRight, r.maxSymRight, c.symRight, c.negRight, c.posRight, c.yRight, 'R', n))
        return 0;
    return 1;
}

}  // namespace

// "@" followed by the letter (either case) somewhere in the text.
bool markedWith(const std::string &text, char letter) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '@' && (text[i + 1] == letter || text[i + 1] == letter + ('a' - 'A'))) return true;
    return false;
}

// The text before its "@" when at least two characters precede it, else the fallback.
std::string titleBefore(const std::string &text, const char *fallback) {
    const size_t at = text.find('@');
    if (at != std::string::npos && at >= 2) return text.substr(0, at);
    return fallback;
}

void roleRequirements(const ChartDef *chart, RoleRequirements *out) {
    *out = RoleRequirements();
    for (const Row &row : kTable) {
        if (row.kind != chart->kind) continue;
        bool match = row.subkinds.size() == 0;
        for (int16_t s : row.subkinds) match = match || s == chart->subkind;
        if (!match) continue;
        RoleRequirements &r = *out;
        r.minYLeft = row.minYL;
        r.minYRight = row.minYR;
        r.minY = row.minY;
        r.minXLeft = row.minXL;
        r.minXRight = row.minXR;
        r.minZLeft = row.minZL;
        r.maxYLeft = row.maxYL;
        r.maxYRight = row.maxYR;
        r.maxXLeft = row.maxXL;
        r.maxXRight = row.maxXR;
        r.maxZLeft = row.maxZL;
        r.maxZRight = row.maxZR;
        r.bothY = row.bothY;
        r.bothX = row.bothX;
        r.pairLeftX = row.pairL;
        r.pairRightX = row.pairR;
        r.pairLeftZ = row.pairZ;
        r.maxSymLeft = row.maxSymL;
        r.maxSymRight = row.maxSymR;
        r.errLeft = row.errL;
        r.errRight = row.errR;
        r.errBoth = row.errS;
        r.errRequiredLeft = row.reqL;
        r.asymAllowed = row.asym;
        r.maxErrorSets = row.maxSets;
        r.groupSize = row.group;
        r.maxLines = row.maxLines;
        return;
    }
}

void roleCounts(const ChartDef *chart, RoleCounts *out) {
    RoleCounts c;
    const ChartData &d = chart->data;
    for (int32_t col = 1; !d.empty() && col <= d.columnCount; ++col) {
        switch (d.role(col)) {
            case kRoleY: ++c.yLeft; break;
            case kRoleY2: ++c.yRight; break;
            case kRoleX: ++c.xLeft; break;
            case kRoleX2: ++c.xRight; break;
            case kRoleDev: ++c.symLeft; break;
            case kRoleDevMinus: ++c.negLeft; break;
            case kRoleDevPlus: ++c.posLeft; break;
            case kRoleDev2: ++c.symRight; break;
            case kRoleDevMinus2: ++c.negRight; break;
            case kRoleDevPlus2: ++c.posRight; break;
            case kRoleZ: ++c.zLeft; break;
            case kRoleZ2: ++c.zRight; break;
            default: break;
        }
    }
    c.yTotal = c.yLeft + c.yRight;
    c.yBothSides = c.yLeft > 0 && c.yRight > 0;
    c.xTotal = c.xLeft + c.xRight;
    c.xBothSides = c.xLeft > 0 && c.xRight > 0;
    c.errorSets = c.symLeft + c.symRight + (c.negLeft + c.posLeft + c.negRight + c.posRight) / 2;
    *out = c;
}

int16_t gridTitles(ChartDef *chart, int32_t xColumn, int16_t zLinePresent) {
    const ChartData &d = chart->data;
    try {
        chart->grid.x = xColumn > 0 ? titleBefore(d.columnNames[static_cast<size_t>(xColumn)], "X") : "X";
        const int32_t y = findYColumn(chart);
        const std::string yName = y > 0 ? d.columnNames[static_cast<size_t>(y)] : std::string();
        chart->grid.y = yName.empty() ? std::string("Y") : yName;
        chart->grid.extra = zLinePresent ? titleBefore(d.rowLabels[static_cast<size_t>(d.rowCount)], "Z") : "Z";
    } catch (const std::bad_alloc &) {
        return 0;
    }
    return 1;
}

int16_t makeIsoMatrix(ChartDef *chart, int32_t xColumn, int16_t zLinePresent) {
    const ChartData &d = chart->data;
    ChartGrid &g = chart->grid;
    int32_t yColumns = 0;
    for (int32_t c = 1; c <= d.columnCount; ++c) yColumns += d.role(c) == kRoleY;
    const int32_t rows = d.rowCount + (zLinePresent ? 0 : 1);
    const int32_t columns = yColumns + 1;
    auto fail = [&] {
        g.clear();
        return static_cast<int16_t>(0);
    };
    if (static_cast<int64_t>(rows) * columns > 30000) {
        vyrAlertBeep(kAlertRoleGridTooLarge);
        return 0;
    }
    try {
        g.clear();
        g.rows = rows;
        g.columns = columns;
        g.values.assign((static_cast<size_t>(rows) + 1) * (static_cast<size_t>(columns) + 1), 0.0);
    } catch (const std::bad_alloc &) {
        return fail();
    }
    if (!gridTitles(chart, xColumn, zLinePresent)) return fail();
    g.at(0, 0) = 0.0;
    for (int32_t k = 1; k < columns; ++k) g.at(0, k) = kRoleY;
    g.at(0, columns) = kRoleX;
    const int32_t lastData = xColumn > 0 && zLinePresent ? d.rowCount - 1 : d.rowCount;
    for (int32_t i = 1; i <= lastData; ++i) {
        double x = i;
        if (xColumn > 0) {
            x = d.at(i, xColumn);
            if (!(x < kChartMissing)) {
                vyrAlertBeep(kAlertRoleGridMissing);
                return fail();
            }
        }
        g.at(i, columns) = x;
        g.at(i, 0) = 0.0;
    }
    g.at(rows, 0) = 0.0;
    g.at(rows, columns) = kChartMissing;
    int32_t k = 0;
    for (int32_t c = 1; c <= d.columnCount && k < columns - 1; ++c) {
        if (d.role(c) != kRoleY) continue;
        ++k;
        for (int32_t i = 1; i <= d.rowCount; ++i) {
            const double v = d.at(i, c);
            if (!(v < kChartMissing)) {
                vyrAlertBeep(kAlertRoleGridMissing);
                return fail();
            }
            g.at(i, k) = v;
        }
        if (!zLinePresent) g.at(rows, k) = k;
    }
    return 1;
}

int16_t matrixLayout(ChartDef *chart, int16_t kind, const RoleCounts &counts) {
    if (chart->grid.present()) return 1;
    if (counts.yTotal == 0) return 0;
    if (counts.yTotal == 1) return counts.xTotal == 1 && counts.zLeft + counts.zRight == 1 ? 1 : 0;
    if (counts.yTotal < 3 || counts.xTotal > 1) return 0;
    ChartData &d = chart->data;
    int32_t x = findXColumn(chart);
    if (x == 0)
        for (int32_t c = 1; c <= d.columnCount; ++c)
            if (markedWith(d.columnNames[static_cast<size_t>(c)], 'X')) {
                d.rows[0][c] = kRoleX;
                x = c;
            }
    const int16_t zLine = d.rowCount > 0 && markedWith(d.rowLabels[static_cast<size_t>(d.rowCount)], 'Z') ? 1 : 0;
    if (kind == kKindIsoLines) return makeIsoMatrix(chart, x, zLine);
    return 1;
}

int16_t validateChartColumns(ChartDef *chart) {
    if (chart->kind == kKindTable) return 1;
    RoleRequirements r;
    RoleCounts c;
    roleRequirements(chart, &r);
    roleCounts(chart, &c);
    if (chart->data.rowCount > r.maxLines) {
        vyrAlert(kAlertRoleTooManyLines, 1, static_cast<int>(r.maxLines));
        return 0;
    }
    if (isMatrixKind(chart->kind, chart->subkind)) {
        if (matrixLayout(chart, chart->kind, c)) return 1;
        vyrAlert(kAlertRoleNoMatrix, 1, 1);
        return 0;
    }
    const Names n = roleNames();
    return countChecks(r, c) && allowedChecks(r, c, n) && pairingChecks(r, c) && errorChecks(r, c, n) ? 1 : 0;
}
