// Axis scaling, tick label texts and the axes drawn into the chart scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/plot/axisdraw.h"
#include "app/plot/axisscale.h"
#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenepass.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"
#include "tests/support/test_paths.h"

namespace {

// Checks how axis ranges and tick steps are calculated, how tick values become label text, and
// which lines and texts a drawn axis leaves in the chart scene. The tests fill an axis inside the
// fixture's chart, run a scaling, label or drawing call on it, then read results from the axis
// fields, the output buffer or the recorded primitives. Message boxes are diverted into this
// shared list, which the fixture empties before a test, so a test can count the alerts it caused.
// Drawing tests must reset the scene and switch recording on again before a second drawing, or
// counts from both would mix.
std::vector<std::string> &alerts() {
    static std::vector<std::string> a;
    return a;
}
// Stands in for the message box: it keeps the text for the test and returns the default answer at
// once, so a run never waits for a user.
int answer(const std::string &, const std::string &text, const std::vector<std::string> &, int def) {
    alerts().push_back(text);
    return def;
}

// The application and its resource library are opened once per suite, while the chart is set up
// anew for each test. A derived fixture inherits the suite functions, so its own suite opens and
// closes both again.
class Axes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The hook goes in first, so that a message raised while the application or library opens
        // is recorded instead of shown.
        pfSetMessageBoxHook(answer);
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
    }
    static void TearDownTestSuite() {
        // Undone in the reverse order of the set-up; the hook goes last and still catches messages
        // raised while closing.
        vyrRsrcClose();
        vyrAppExit();
        pfSetMessageBoxHook(nullptr);
    }
    void SetUp() override {
        alerts().clear();
        initChartDef(&chart);
        // These flags are globals outside the chart, so initChartDef is not relied on to clear
        // what an earlier test left in them.
        chartOutOfMemory = chartCoordOverflow = 0;
    }
    // Axis ids count from 1 and the array from 0. The result refers to the axis inside the chart,
    // so a second call with the same id overwrites the first. Set logarithmic or exponentLabels
    // after this call, since it clears both; tickStep, scaled and scaleCount keep their former
    // values.
    ChartAxis &axis(int16_t id, double lo, double hi, int16_t mode, double length = 10.0) {
        ChartAxis &a = chart.axes[id - 1];
        a.minimum = lo;
        a.maximum = hi;
        a.scaleMode = mode;
        a.length = length;
        a.labelFont = 0;
        a.labelFontSize = 10;
        a.logarithmic = 0;
        a.exponentLabels = 0;
        return a;
    }
    ChartDef chart;
};

// Splits the step into a power of ten and a mantissa: 250 gives p = 100 and m = 2.5, which is
// nice. The step must be positive for the logarithm.
bool isNiceStep(double step) {
    const double p = std::pow(10.0, std::floor(std::log10(step)));
    const double m = step / p;
    // 10 is listed beside 1 because rounding in log10 can put an exact power of ten one decade too
    // low, which makes the mantissa 10.
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - nice) < 1e-9) return true;
    return false;
}
// Measures how far the quotient is from a whole number: 0.3 / 0.1 gives 2.9999999999999996 and
// still passes. The tolerance grows with the quotient because the rounding error of the division
// does too. The step must not be zero.
bool onStep(double v, double step) {
    const double q = v / step;
    return std::fabs(q - std::round(q)) < 1e-9 * std::max(1.0, std::fabs(q));
}

TEST(AxisStep, NiceMantissas) {
    // The limits are inclusive and rounding goes upward: 20.0 stays at 20, while 20.01 already
    // needs 25. The pairs sit on and just above each limit.
    struct Case {
        double r;
        int16_t m;
    } cases[] = {{10.5, 20}, {20.0, 20}, {20.01, 25}, {25.0, 25}, {25.5, 50}, {50.0, 50}, {50.1, 100}, {100.0, 100}};
    for (const Case &c : cases) EXPECT_EQ(niceMantissa(c.r), c.m) << c.r;
}

TEST(AxisStep, WholeQuotientsToleratePrintedSteps) {
    EXPECT_TRUE(isWholeQuotient(1.1 / 0.1));  // 11.000000000000002
    // This quotient falls just below 3, so cutting off the decimals would leave a fraction close
    // to 1 rather than 0.
    EXPECT_TRUE(isWholeQuotient(0.3 / 0.1));
    EXPECT_TRUE(isWholeQuotient(-4.0));
    EXPECT_FALSE(isWholeQuotient(7.3 / 2.0));
    // A double still holds the half exactly at this size. A purely relative tolerance of 1e-9
    // would allow an error of 1000 here and accept it.
    EXPECT_FALSE(isWholeQuotient(1e12 + 0.5));
}

// Every renderer scales its axes through this: a range no value can be
// placed on gives no scale rather than an infinite or undefined one.
TEST(AxisScale, CentimetresPerUnitOfTheAxisOwnScale) {
    // A logarithmic span is the difference of the logarithms: 1 to 1000 in base 10 is 3 decades,
    // so 6 cm give 2 cm per decade, and 1 to 8 in base 2 is also 3. A minimum of 0 has the
    // logarithm minus infinity, which makes the span infinite; a negative one makes it NaN. Both
    // must give scale 0, as equal ends do. A reversed range keeps its negative sign.
    struct Case {
        int16_t logarithmic, logKind;
        double minimum, maximum, length, scale, span;
    } cases[] = {
        {0, 0, 0.0, 10.0, 5.0, 0.5, 10.0},
        {0, 0, 10.0, 0.0, 5.0, -0.5, -10.0},
        {1, kLogBase10, 1.0, 1000.0, 6.0, 2.0, 3.0},
        {1, kLogBase2, 1.0, 8.0, 6.0, 2.0, 3.0},
        {0, 0, 3.0, 3.0, 5.0, 0.0, 0.0},
        {1, kLogBase10, 0.0, 100.0, 5.0, 0.0, HUGE_VAL},
        {1, kLogBase10, -1.0, 100.0, 5.0, 0.0, NAN},
    };
    for (const Case &c : cases) {
        ChartAxis a{};
        a.logarithmic = c.logarithmic;
        a.logKind = c.logKind;
        a.minimum = c.minimum;
        a.maximum = c.maximum;
        a.length = c.length;
        EXPECT_NEAR(axisScaleOf(&a), c.scale, 1e-12) << c.minimum << " " << c.maximum;
        // NaN is not equal even to itself and infinity needs no tolerance, so both are checked
        // apart from the ordinary spans.
        if (std::isnan(c.span))
            EXPECT_TRUE(std::isnan(axisSpan(a)));
        else if (std::isinf(c.span))
            EXPECT_EQ(axisSpan(a), c.span);
        else
            EXPECT_NEAR(axisSpan(a), c.span, 1e-12) << c.minimum << " " << c.maximum;
    }
}

// The scaled range holds the data, its ends lie on the step (or at zero),
// and no end is more than one step beyond the data.
TEST_F(Axes, ScalingTable) {
    // The data limits repeat lo and hi except for "5 and 5", where equal ends must open up to hold
    // 5 to 10. The zero flags name the end that has to be exactly 0: with the Y mode, -97 to -3 is
    // extended up to 0, with the X mode it is not.
    struct Case {
        const char *what;
        double lo, hi;
        int16_t mode;
        double dataLo, dataHi;  // what must stay inside
        bool zeroLow, zeroHigh;
    } cases[] = {
        {"0 to 7.3 on X", 0, 7.3, kAxisX, 0, 7.3, true, false},
        {"3 to 97 on Y", 3, 97, kAxisY, 3, 97, true, false},
        {"-97 to -3 on Y", -97, -3, kAxisY, -97, -3, false, true},
        {"-97 to -3 on X", -97, -3, kAxisX, -97, -3, false, false},
        {"5 and 5", 5, 5, kAxisX, 5, 10, false, false},
        {"0 to 1.1", 0, 1.1, kAxisX, 0, 1.1, true, false},
        {"tiny range", 1.0, 1.0 + 1e-12, kAxisX, 1.0, 1.0 + 1e-12, false, false},
        {"huge values", 0, 3e14, kAxisY, 0, 3e14, true, false},
        {"huge range", -1e200, 1e200, kAxisX, -1e200, 1e200, false, false},
    };
    for (const Case &c : cases) {
        for (double length : {2.0, 3.5, 7.0, 10.0, 16.0, 25.0}) {
            SCOPED_TRACE(std::string(c.what) + " length " + std::to_string(length));
            // The axis is the X one in every row; only the scale mode passed on tells the X rows
            // from the Y rows.
            ChartAxis &a = axis(kAxisX, c.lo, c.hi, c.mode, length);
            autoScaleAxis(&chart, &a);
            const double s = a.tickStep;
            // Fatal on purpose: a step of zero would reach the logarithm in isNiceStep and the
            // division in onStep.
            ASSERT_GT(s, 0.0);
            SCOPED_TRACE("step " + std::to_string(s) + " range " + std::to_string(a.minimum) + " " + std::to_string(a.maximum));
            EXPECT_TRUE(isNiceStep(s)) << s;
            EXPECT_LE(a.minimum, c.dataLo);
            EXPECT_GE(a.maximum, c.dataHi);
            EXPECT_TRUE(a.minimum == 0.0 || onStep(a.minimum, s)) << a.minimum;
            EXPECT_TRUE(a.maximum == 0.0 || onStep(a.maximum, s)) << a.maximum;
            if (c.zeroLow) {
                EXPECT_EQ(a.minimum, 0.0);
            }
            if (c.zeroHigh) {
                EXPECT_EQ(a.maximum, 0.0);
            }
            // One step above the lower end must already pass the data. With a step of 20, -97 may
            // go down to -100 but not to -120, because -120 + 20 is still below -97. The small
            // factor allows for an end exactly one step away.
            if (!c.zeroLow && c.dataLo != 0.0) {
                EXPECT_GT(a.minimum + s * (1 + 1e-9), c.dataLo);
            }
            // The same limit for the upper end. An end pulled to zero is left out, since it may
            // lie further than a step from the data.
            if (!c.zeroHigh) {
                EXPECT_LT(a.maximum - s * (1 + 1e-9), c.dataHi);
            }
        }
    }
}

// On a reversed axis minimum is the greater end, so widening must raise minimum and lower maximum.
TEST_F(Axes, AReversedAxisWidensOutward) {
    ChartAxis &a = axis(kAxisX, 97, 3, kAxisX);
    autoScaleAxis(&chart, &a);
    EXPECT_GE(a.minimum, 97.0);
    EXPECT_LE(a.maximum, 3.0);
    EXPECT_TRUE(onStep(a.minimum, a.tickStep));
    EXPECT_TRUE(a.maximum == 0.0 || onStep(a.maximum, a.tickStep));
    // With the Y mode the end nearer to zero is pulled to it; reversed, that is minimum, which
    // goes from -3 to 0.
    ChartAxis &y = axis(kAxisY, -3, -97, kAxisY);
    autoScaleAxis(&chart, &y);
    EXPECT_EQ(y.minimum, 0.0);  // the greater end pulled to zero
    EXPECT_LE(y.maximum, -97.0);
}

// Equal ends at zero are not widened, unlike 5 and 5 in the scaling table, and a logarithmic axis
// keeps its ends although 3 and 50 are no round limits.
TEST_F(Axes, DegenerateAndLogarithmicAxesStayAsSet) {
    ChartAxis &a = axis(kAxisX, 0, 0, kAxisX);
    // 7 is not a step the scaling would choose, so any recalculation would show.
    a.tickStep = 7.0;
    autoScaleAxis(&chart, &a);
    EXPECT_EQ(a.minimum, 0.0);
    EXPECT_EQ(a.maximum, 0.0);
    EXPECT_EQ(a.tickStep, 7.0);
    ChartAxis &l = axis(kAxisY, 3, 50, kAxisY);
    l.logarithmic = 1;
    autoScaleAxis(&chart, &l);
    EXPECT_EQ(l.minimum, 3.0);
    EXPECT_EQ(l.maximum, 50.0);
}

// A range up to 2e11 turns exponent labels on, and a later small range does not turn them off
// again.
TEST_F(Axes, HugeValuesSwitchToExponentLabelsAndTypedStepsSurvive) {
    ChartAxis &a = axis(kAxisX, 0, 2e11, kAxisX);
    autoScaleAxis(&chart, &a);
    EXPECT_EQ(a.exponentLabels, 1);
    a.minimum = 0;
    a.maximum = 5;
    calcTickStep(&chart, &a);
    EXPECT_EQ(a.exponentLabels, 1);  // never cleared here
    // With scaled at 0 the step counts as typed in and must survive. 0.7 is no nice step, so a
    // recalculated one would differ, and three calls would reveal a value that drifts from call to
    // call.
    a.scaled = 0;
    a.tickStep = 0.7;
    a.scaleCount = 3;
    for (int i = 0; i < 3; ++i) calcTickStep(&chart, &a);
    EXPECT_EQ(a.tickStep, 0.7);
    EXPECT_EQ(a.scaleCount, 3);
}

TEST_F(Axes, ANonPositiveValueOnALogAxisIsReportedAndDropped) {
    ASSERT_TRUE(chart.data.allocate(8, 2));
    // Row 0 holds the role of each column; the values start at row 1 and column 1.
    chart.data.rows[0][1] = kRoleY;
    chart.data.rows[0][2] = kRoleX;
    for (int r = 1; r <= 8; ++r) chart.data.rows[r][1] = chart.data.rows[r][2] = r;
    // Two values of the Y column have no logarithm, a zero and a negative one. The -1 goes into
    // the X column, whose axis is linear, and must stay.
    chart.data.rows[3][1] = 0.0;
    chart.data.rows[8][1] = -2.0;
    chart.data.rows[5][2] = -1.0;
    chart.axes[kAxisY - 1].logarithmic = 1;
    EXPECT_EQ(checkLogAxisData(&chart, kRoleY), 1);
    EXPECT_EQ(checkLogAxisData(&chart, kRoleX), 1);  // linear X: untouched
    // Noted for the one report of the drawing, not an alert each.
    EXPECT_TRUE(alerts().empty());
    // Both dropped values are counted, but the row kept is the first one, 3.
    EXPECT_EQ(chart.data.hiddenLogCount, 2);
    EXPECT_EQ(chart.data.hiddenLogRow, 3);
    // Passed to both calls, so that the second report about the same data adds no further alert.
    ChartData kept;
    reportHiddenLogValues(chart.data, &kept);
    reportHiddenLogValues(chart.data, &kept);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("2 values"), std::string::npos) << alerts()[0];
    EXPECT_NE(alerts()[0].find("column 1, line 3"), std::string::npos) << alerts()[0];
    // A dropped value is overwritten in the table itself with the missing mark; its positive
    // neighbours stay as they were.
    EXPECT_EQ(chart.data.rows[3][1], kChartMissing);
    EXPECT_EQ(chart.data.rows[8][1], kChartMissing);
    EXPECT_EQ(chart.data.rows[4][1], 4.0);
    EXPECT_EQ(chart.data.rows[5][2], -1.0);
}

TEST_F(Axes, LinearTickLabelTexts) {
    // The decimals are an upper limit, not a fixed width: 2.5 with 3 decimals stays "2.5" and 0
    // prints as "0". A point flag of 0 writes a comma. In exponent form the limit applies to the
    // mantissa, so 12500 with 2 decimals becomes 1.25E+04.
    struct Case {
        double v;
        int16_t decimals, point, exponent;
        const char *text;
    } cases[] = {
        {2.5, 1, 1, 0, "2.5"},   {2.5, 1, 0, 0, "2,5"},     {2.5, 3, 1, 0, "2.5"},   {1000, 0, 1, 0, "1000"},
        {-0.25, 2, 1, 0, "-0.25"}, {0, 2, 1, 0, "0"},       {12500, 2, 1, 1, "1.25E+04"},
        {3e-7, 1, 0, 1, "3E-07"},
    };
    for (const Case &c : cases) {
        ChartAxis &a = axis(kAxisX, 0, 1, kAxisX);
        a.decimalPoint = c.point;
        // Set after axis(), which clears it on every pass.
        a.exponentLabels = c.exponent;
        char text[kChartNumberSize];
        axisTickLabelText(&a, c.v, c.decimals, text);
        EXPECT_STREQ(text, c.text) << c.v;
    }
}

TEST_F(Axes, LogarithmicLabelTexts) {
    ChartAxis &a = axis(kAxisY, 1, 1000, kAxisY);
    a.logarithmic = 1;
    a.scaled = 1;
    char text[kChartNumberSize];
    // A start value no label could need, so the check after the exponent calls shows whether one
    // of them wrote to it.
    int16_t d = -1;
    a.exponentLabels = 1;
    a.logKind = 2;
    logLabelText(&a, 1000, 1000, "10", text, &d, 0);
    EXPECT_STREQ(text, "10^3");
    // Each character of the exponent carries its own caret, the minus sign included, so -12
    // becomes ^-^1^2.
    logLabelText(&a, 1e-12, 1e-12, "10", text, &d, 0);
    EXPECT_STREQ(text, "10^-^1^2");
    // The value is written as a multiple of its decade: 4000 / 1000 gives the 4 in front.
    logLabelText(&a, 1000, 4000, "10", text, &d, 1);
    EXPECT_STREQ(text, "4*10^3");
    a.logKind = 1;
    logLabelText(&a, 8, 8, "2", text, &d, 0);
    EXPECT_STREQ(text, "2^3");
    logLabelText(&a, 0.25, 0.25, "2", text, &d, 0);
    EXPECT_STREQ(text, "2^-^2");
    EXPECT_EQ(d, -1);  // exponent form leaves the decimals alone
    // Without exponents the function only finds the decimals and leaves the text empty: 0.001
    // needs 3 and 100 none. For a multiple the decade decides, so 40 gets 0 and 0.4 gets 1.
    a.exponentLabels = 0;
    a.logKind = 2;
    logLabelText(&a, 0.001, 0.001, "10", text, &d, 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(d, 3);
    logLabelText(&a, 100, 100, "10", text, &d, 0);
    EXPECT_EQ(d, 0);
    logLabelText(&a, 10, 40, "10", text, &d, 1);
    EXPECT_EQ(d, 0);
    logLabelText(&a, 0.1, 0.4, "10", text, &d, 1);
    EXPECT_EQ(d, 1);
    a.logKind = 0;
    logLabelText(&a, 20.0, 20.0, "e", text, &d, 0);
    EXPECT_GE(d, 2);
    a.logKind = 1;
    logLabelText(&a, 0.25, 0.25, "2", text, &d, 0);
    EXPECT_EQ(d, 2);
    // With scaled at 0 the decimals come from scaleCount, even though 100 would need none.
    a.scaled = 0;
    a.scaleCount = 4;
    logLabelText(&a, 100, 100, "10", text, &d, 0);
    EXPECT_EQ(d, 4);
}

// An axis drawn into a recording scene.
class AxisScene : public Axes {
protected:
    // The base set-up comes first because it renews the chart. Drawing state and view are globals
    // and are replaced by fresh ones, so a check such as linkId being 0 does not depend on an
    // earlier test.
    void SetUp() override {
        Axes::SetUp();
        ASSERT_EQ(sceneReset(), 1);
        enableSceneRecording();
        sceneState = SceneDrawState();
        sceneView = SceneView();
    }
    void TearDown() override { sceneFree(); }
    // Places a 10 cm axis at x = 2, y = 1, with the opposite edges at 12 and 11. Step,
    // subdivisions, scaleCount and title are left alone, so the caller sets those it needs.
    // Options cleared here, such as scaled and gridLines, have to be set after the call.
    ChartAxis &vertical(double lo, double hi) {
        ChartAxis &a = axis(kAxisY, lo, hi, kAxisY, 10.0);
        a.placement[0] = 2.0;
        a.placement[1] = 1.0;
        a.scaleExtra[0] = 12.0;
        a.scaleExtra[1] = 11.0;
        a.lineStyleA = {12, 1, {}};
        a.lineStyleB = {6, 1, {}};
        a.tickLength = 0.2;
        a.labelDistance = 0.1;
        a.labelSide = 0;
        a.ticksPositive = 0;
        a.scaled = 0;
        a.gridLines = 0;
        a.farSideCopy = 0;
        // The missing mark leaves out the reference and value lines, which would otherwise disturb
        // the line counts.
        a.refLine1 = a.refLine2 = a.valueLine = kChartMissing;
        return a;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const ScenePrimitive &p : chartScene.list)
            if (p.kind == kPrimText) t.push_back(p.text);
        return t;
    }
    // Positions are in centimetres from the start of the axis, rounded to a thousandth so that
    // whole lists can be compared exactly.
    std::vector<double> ticks(const ChartAxis &a) const {
        std::vector<double> v;
        for (double p : a.tickPositions) v.push_back(std::round(p * 1000) / 1000);
        return v;
    }
};

TEST_F(AxisScene, AVerticalAxisWithMinorTicks) {
    ChartAxis &a = vertical(0, 10);
    a.tickStep = 2;
    // Four minor ticks in each of the five intervals give the 20 expected below; they are half as
    // long as the major ones.
    a.subdivisions = 4;
    a.scaleCount = 0;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_EQ(ticks(a), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
    int majors = 0, minors = 0;
    for (const ScenePrimitive &p : chartScene.list) {
        // Ticks are horizontal here, so this passes over the vertical axis line and the texts.
        if (p.kind != kPrimLine || p.points[0].y != p.points[1].y) continue;
        const int len = std::abs(p.points[0].x - p.points[1].x);
        // Ticks point outward, to the left of the axis line at x = 2 cm.
        EXPECT_LE(std::max(p.points[0].x, p.points[1].x), toPlotUnits(2.0));
        majors += len == toPlotUnits(0.2);
        minors += len == toPlotUnits(0.1);
    }
    EXPECT_EQ(majors, 6);
    EXPECT_EQ(minors, 20);
    // Labels end left of the tick ends.
    for (const ScenePrimitive &p : chartScene.list) {
        // 0.3 is the tick length of 0.2 plus the label distance of 0.1.
        if (p.kind == kPrimText) {
            EXPECT_LT(p.points[0].x, toPlotUnits(2.0 - 0.3));
        }
    }
    // With the grid on, one line across the plot at each major tick.
    sceneReset();
    enableSceneRecording();
    a.gridLines = 1;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    int grid = 0;
    // Grid lines are told from the ticks, which are horizontal too, by their element id.
    for (const ScenePrimitive &p : chartScene.list)
        grid += p.kind == kPrimLine && p.elementId == kElementPartBase + kAxisY;
    EXPECT_EQ(grid, 6);
}

// Huge values with a small spread: every tick's label differs from its
// neighbours' and reads back as its tick's value.
TEST_F(AxisScene, NeighbouringExponentLabelsDiffer) {
    // The step is tiny beside the values: at 1e12 a step of 1000 changes only the ninth decimal of
    // the mantissa, so a label with fewer decimals would repeat its neighbour.
    const struct {
        double lo, hi;
    } ranges[] = {{1e12, 1e12 + 5000}, {1e12, 1.002e12}, {-1e12 - 700, -1e12}, {2e11, 2e11 + 3}, {0, 3e12}};
    for (const auto &r : ranges) {
        sceneReset();
        enableSceneRecording();
        ChartAxis &a = vertical(r.lo, r.hi);
        a.scaled = 1;
        autoScaleAxis(&chart, &a);
        drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
        const std::vector<std::string> t = texts();
        ASSERT_GE(t.size(), 2u) << r.lo;
        for (size_t i = 1; i < t.size(); ++i) EXPECT_NE(t[i], t[i - 1]) << r.lo;
        const double first = a.minimum;
        // Label i is taken for tick i, which holds only while no label is skipped for lack of
        // space.
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(vyrAtof(t[i].c_str()), first + static_cast<double>(i) * a.tickStep, a.tickStep / 100)
                << t[i];
    }
}

// Neither 0 nor 1 lies inside the range. A minor tick at 0.6 would, but without a major tick none
// is drawn.
TEST_F(AxisScene, NoMajorTickInsideDrawsOnlyTheLine) {
    ChartAxis &a = vertical(0.5, 0.7);
    a.tickStep = 1;
    a.subdivisions = 4;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_TRUE(a.tickPositions.empty());
    EXPECT_TRUE(texts().empty());
    ASSERT_EQ(chartScene.count(), 1);
    EXPECT_EQ(chartScene.list[0].kind, kPrimLine);
}

TEST_F(AxisScene, AZeroOrTinyStepEndsTheWalk) {
    // None of these steps can carry a walk from 0 to 10: zero stands still, 1e-300 is lost when
    // added to a larger number, and -3 leads away from the end.
    for (double step : {0.0, 1e-300, -3.0, kChartMissing}) {
        sceneReset();
        enableSceneRecording();
        ChartAxis &a = vertical(0, 10);
        a.tickStep = step;
        a.subdivisions = 3;
        drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
        EXPECT_LE(a.tickCount(), 1) << step;
    }
}

// Equal ends give a scale of 0, so not even the axis line is drawn and the drawing state stays
// untouched.
TEST_F(AxisScene, ADegenerateRangeDrawsNothing) {
    ChartAxis &a = vertical(4, 4);
    a.tickStep = 1;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_EQ(chartScene.count(), 0);
    EXPECT_EQ(sceneState.linkId, 0);
}

// 101 ticks on 1 cm stand 0.01 cm apart, far closer than a line of text is high. The ticks are all
// kept; only labels are left out, beginning after the first.
TEST_F(AxisScene, OverlappingLabelsAreSkipped) {
    ChartAxis &a = vertical(0, 100);
    a.length = 1.0;
    a.tickStep = 1;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_EQ(a.tickCount(), 101);
    const auto t = texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "0");
    EXPECT_LT(t.size(), 20u);
}

TEST_F(AxisScene, LogarithmicDecades) {
    // Four subdivisions stand at 2, 4, 6 and 8 times a decade, and tickPositions counts them too.
    // From 1 to 1000 that is 4 decades and 3 gaps of 4. From 3 to 50 only the decade 10 lies
    // inside, with 4, 6, 8, 20 and 40 around it, and these get labels as well.
    struct Case {
        double lo, hi;
        std::vector<std::string> labels;
        int ticks;
    } cases[] = {
        {1, 1000, {"1", "10", "100", "1000"}, 4 + 3 * 4},
        {3, 50, {"4", "6", "8", "10", "20", "40"}, 1 + 5},
    };
    for (const Case &c : cases) {
        sceneReset();
        enableSceneRecording();
        ChartAxis &a = vertical(c.lo, c.hi);
        a.logarithmic = 1;
        a.logKind = 2;
        a.subdivisions = 4;
        a.scaled = 1;
        a.length = 20.0;
        drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
        EXPECT_EQ(texts(), c.labels) << c.lo;
        EXPECT_EQ(a.tickCount(), c.ticks) << c.lo;
        for (double p : a.tickPositions) {
            EXPECT_GE(p, -0.002);
            EXPECT_LE(p, a.length + 0.002);
        }
    }
    // 1 to 1000: the decades sit a third of the axis apart.
    sceneReset();
    enableSceneRecording();
    ChartAxis &a = vertical(1, 1000);
    a.logarithmic = 1;
    a.logKind = 2;
    a.subdivisions = 0;
    a.scaled = 1;
    a.length = 9.0;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_EQ(ticks(a), (std::vector<double>{0, 3, 6, 9}));
    // Changed on the same axis without calling vertical() again, so range, length and subdivisions
    // still hold.
    a.exponentLabels = 1;
    sceneReset();
    enableSceneRecording();
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"10^0", "10^1", "10^2", "10^3"}));
}

TEST_F(AxisScene, TitlesAndFarSideCopy) {
    ChartAxis &a = vertical(0, 10);
    a.tickStep = 5;
    a.titleText = "Height";
    a.titleFontSize = 12;
    a.farSideCopy = 1;
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    const auto t = texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), "Height"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "5"), 1);  // the copy has no labels
    // Counts lines with both ends at x = 12, the far edge. Ticks of the copy are horizontal and
    // cannot match.
    int atFar = 0;
    for (const ScenePrimitive &p : chartScene.list)
        if (p.kind == kPrimLine && p.points[0].x == toPlotUnits(12.0) && p.points[1].x == toPlotUnits(12.0)) ++atFar;
    EXPECT_EQ(atFar, 1);
    // Drawing the copy must leave the axis settings as they were, or the next drawing would come
    // out differently.
    EXPECT_EQ(a.farSideCopy, 1);
    EXPECT_EQ(a.labelSide, 0);
    // A label side of -1 suppresses the title along with the tick labels, although titleText is
    // still set.
    a.labelSide = -1;
    sceneReset();
    enableSceneRecording();
    drawAxis(kWallPlain, &a, kAxisY, &chart, 0);
    EXPECT_TRUE(texts().empty());
}

}  // namespace
