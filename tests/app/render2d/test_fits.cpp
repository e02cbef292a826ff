// The fit formula evaluator, the polynomial regression with its statistics
// and p value, and the simplex fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/render2d/fitblock.h"
#include "app/render2d/fiteval.h"
#include "app/render2d/regress.h"
#include "app/render2d/simplex.h"
#include "app/worksheet/formula.h"
#include "resources/zelk_ids.h"

namespace {

// A failed compile is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller then goes on with the code as it was left, so its later checks may
// fail as well.
FormulaCode compiled(const char *text) {
    FormulaCode code{};
    int16_t error = 0;
    EXPECT_EQ(compileFormula(text, code, &error, 1), 1) << text << " error " << error;
    return code;
}

// One formula with its inputs and one of two outcomes. The test reads errorId to choose: 0 means
// that value is compared, anything else means that the evaluation must fail with that id.
struct EvalCase {
    const char *formula;
    double a, b, x;
    double value;      // when errorId is 0
    StringId errorId;  // a domain error
};

// The error indicator is shared by all evaluations and sticks once set. It is cleared on both
// sides of each case so that a case expecting a domain error cannot make the next one fail.
class FitEval : public ::testing::TestWithParam<EvalCase> {
protected:
    void SetUp() override { clearFitErrorIndicator(); }
    void TearDown() override { clearFitErrorIndicator(); }
};

TEST_P(FitEval, ValueOrDomainError) {
    const EvalCase &c = GetParam();
    FormulaCode code = compiled(c.formula);
    // The mean is not a parameter but a field of the compiled code, filled in after compiling. The
    // MEAN case reads it: with a = 3 the result is -3 * 2 = -6.
    code.mean = 2.0;
    // Parameters count from 1, so a sits at index 1 and b at index 2. Index 0 is a placeholder,
    // and the entries not named here are zero.
    const double params[8] = {0, c.a, c.b};
    // A value that no case produces, so that a write to the result on failure would show.
    double result = -12345.0;
    StringId errorId = 0;
    const int16_t ok = evalFitFormula(code, params, c.x, &result, &errorId);
    if (c.errorId) {
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(errorId, c.errorId);
        EXPECT_EQ(result, -12345.0) << "the result is left unwritten";
    } else {
        ASSERT_EQ(ok, 1);
        EXPECT_DOUBLE_EQ(result, c.value);
    }
}

// The edge cases fix the domain rules. LN(0) is an error while SQRT(0) is 0. FAC drops the
// fraction, so 4.7 gives 4! = 24, and an argument of 0 or below gives 1. In the DEG and RAD case,
// 180 + pi - pi leaves 180.
INSTANTIATE_TEST_SUITE_P(Cases, FitEval, ::testing::Values(
    EvalCase{"a*x+b", 2, 1, 3, 7, 0},
    EvalCase{"a/x", 1, 0, 0, 0, kAlertFormulaDivideByZero},
    EvalCase{"LN(x)", 0, 0, 0, 0, kAlertFormulaLogDomain},
    EvalCase{"LOG(x)", 0, 0, -1, 0, kAlertFormulaLogDomain},
    EvalCase{"SQRT(x)", 0, 0, -0.5, 0, kAlertFormulaSqrtDomain},
    EvalCase{"SQRT(x)", 0, 0, 0, 0, 0},
    EvalCase{"x-a", 1, 0, 5, 4, 0},
    EvalCase{"x^a", 2, 0, 3, 9, 0},
    EvalCase{"FAC(x)", 0, 0, 4.7, 24, 0},
    EvalCase{"FAC(x)", 0, 0, 1, 1, 0},
    EvalCase{"FAC(x)", 0, 0, 0, 1, 0},
    EvalCase{"FAC(x)", 0, 0, -3, 1, 0},
    EvalCase{"DEG(PI)+RAD(180)-PI", 0, 0, 0, 180, 0},
    EvalCase{"-a*MEAN", 3, 0, 0, -6, 0}));

// Checks that the indicator works as a latch: the first failure also blocks a formula that has
// nothing wrong with it.
TEST(FitEvalIndicator, OneFailureMakesLaterEvaluationsFailUntilCleared) {
    clearFitErrorIndicator();
    const FormulaCode bad = compiled("a/x"), good = compiled("a*x");
    const double params[8] = {0, 2};
    // A failed fitFormulaValue returns 0.0, which could also be a true result. Only the indicator
    // tells the two apart, hence the check that follows.
    EXPECT_EQ(fitFormulaValue(bad, params, 0.0), 0.0);
    EXPECT_EQ(fitErrorIndicator(), kFitErrorDomain);
    double result = 0;
    StringId id = 0;
    // The formula a*x has a value at 3, yet it fails here because the division by zero above is
    // still recorded. After the clear, the same call gives 2 * 3 = 6.
    EXPECT_EQ(evalFitFormula(good, params, 3.0, &result, &id), 0);
    EXPECT_EQ(fitFormulaValue(good, params, 3.0), 0.0);
    clearFitErrorIndicator();
    EXPECT_EQ(fitFormulaValue(good, params, 3.0), 6.0);
    EXPECT_EQ(fitErrorIndicator(), kFitErrorNone);
}

// Results that leave the range of a double are reported as a fault, which is a different indicator
// value from a domain error.
TEST(FitEvalIndicator, FactorialOfHugeOrNaNAndOverflowAreFaults) {
    const double params[8] = {};
    for (double x : {171.0, 1e300, std::nan("")}) {
        // Cleared for every x. Otherwise the second and third values would fail merely because the
        // first one did.
        clearFitErrorIndicator();
        double result = -1;
        StringId id = 0;
        EXPECT_EQ(evalFitFormula(compiled("FAC(x)"), params, x, &result, &id), 0) << x;
        EXPECT_EQ(fitErrorIndicator(), kFitErrorFault) << x;
        EXPECT_EQ(result, -1);
    }
    clearFitErrorIndicator();
    // 170! is the largest factorial a double can hold, about 7.3e306. The ratio to tgamma(171),
    // which equals 170!, is compared with 1, since an absolute tolerance would mean nothing at
    // that size.
    EXPECT_NEAR(fitFormulaValue(compiled("FAC(x)"), params, 170.0) / std::tgamma(171.0), 1.0, 1e-12);
    // EXP(1000) is beyond the largest double. The infinity is not passed on: the caller gets 0.0
    // and the indicator is set.
    EXPECT_EQ(fitFormulaValue(compiled("EXP(x)"), params, 1000.0), 0.0);
    EXPECT_EQ(fitErrorIndicator(), kFitErrorFault);
    clearFitErrorIndicator();
}

// A full program of pushes needs more than the 50-entry stack: whether the
// compiler takes it or code is built by hand, the evaluation fails instead
// of writing past the stack.
TEST(FitEvalStack, HundredInstructionsCannotOverflowTheStack) {
    // The text becomes x+(x+(x+... with 50 x in all. Nesting to the right puts off every addition
    // until the last x has been pushed, so all 50 values are on the stack at once.
    std::string text = "x";
    for (int i = 0; i < 49; ++i) text += "+(x";
    text += std::string(49, ')');
    FormulaCode code{};
    int16_t error = 0;
    const double params[8] = {};
    double result = 0;
    StringId id = 0;
    // 50 pushes and 49 additions: the deepest compiled code, exactly the stack.
    ASSERT_EQ(compileFormula(text.c_str(), code, &error, 1), 1) << error;
    {
        EXPECT_EQ(evalFitFormula(code, params, 1.0, &result, &id), 1);
        // With x = 1 the sum of the 50 pushed values is 50, so none was lost at the full depth.
        EXPECT_EQ(result, 50.0);
    }
    // Built by hand to get round the compiler: number pushes only, with no operator to take
    // anything off the stack.
    FormulaCode pushes{};
    pushes.count = kFormulaMaxInstructions;
    for (int i = 0; i < kFormulaMaxInstructions; ++i) pushes.instructions[i] = {1.0, opNumber, 0};
    clearFitErrorIndicator();
    EXPECT_EQ(evalFitFormula(pushes, params, 1.0, &result, &id), 0);
    // The opposite case: operators that need one or two operands, run with nothing on the stack.
    FormulaCode pops{};
    pops.count = 3;
    pops.instructions[0] = {0, opAdd, 0};
    pops.instructions[1] = {0, opNegate, 0};
    pops.instructions[2] = {0, opFunction, fnSin};
    EXPECT_EQ(evalFitFormula(pops, params, 1.0, &result, &id), 0);
    // Variable indices on both sides of the parameter array: 9 is past its eight entries and -1
    // lies before it.
    FormulaCode wild{};
    wild.count = 2;
    wild.instructions[0] = {0, opVariable, 9};
    wild.instructions[1] = {0, opVariable, -1};
    EXPECT_EQ(evalFitFormula(wild, params, 1.0, &result, &id), 0);
    // Malformed code fails through the return value alone and leaves the indicator as it was. This
    // also shows that the second and third programs were refused for their own sake and not
    // because an earlier failure had been latched.
    EXPECT_EQ(fitErrorIndicator(), kFitErrorNone);
}

// Holds the buffers that a polynomial fit writes. P receives the ordinary coefficients, lowest
// power first. The values c, alpha and beta describe the same polynomial in the orthogonal basis,
// and value() reads those, so fit() has to succeed before value() is called.
struct Poly {
    int n;
    std::vector<double> M, c, alpha, beta, P;
    explicit Poly(int degree)
        : n(degree), M(polyWorkSize(degree)), c(degree + 1), alpha(degree + 2), beta(degree + 2), P(degree + 1) {}
    // The data vectors count from 1 and carry a placeholder at index 0, so the number of points is
    // one less than their size.
    int16_t fit(const std::vector<double> &x, const std::vector<double> &y) {
        return fitPolynomialQuiet(n, M.data(), static_cast<int32_t>(x.size()) - 1, x.data(), y.data(), c.data(),
                                  alpha.data(), beta.data(), P.data());
    }
    double value(double x) const { return orthoPolyValue(n, x, alpha.data(), beta.data(), c.data()); }
};

TEST(Regression, ParabolaThroughFourPointsIsExactWithPAtMostAThousandth) {
    // The points are (1, 1), (2, 4), (3, 9) and (4, 16). The leading zeros are the unused slot.
    const std::vector<double> x{0, 1, 2, 3, 4}, y{0, 1, 4, 9, 16};
    Poly p(2);
    ASSERT_EQ(p.fit(x, y), 1);
    EXPECT_NEAR(p.P[0], 0.0, 1e-12);
    EXPECT_NEAR(p.P[1], 0.0, 1e-12);
    EXPECT_NEAR(p.P[2], 1.0, 1e-12);
    // The limits 1 and 4 take in every x, and 3 is the number of coefficients, which gives df = 4
    // - 3 = 1.
    const FitStatistics s = fitStatistics(4, x.data(), y.data(), 1, 4, 3, 0.0, [&](double v) { return p.value(v); });
    EXPECT_EQ(s.n, 4);
    EXPECT_EQ(s.df, 1);
    EXPECT_NEAR(s.s2, 0.0, 1e-20);
    EXPECT_DOUBLE_EQ(s.r, 1.0);
    EXPECT_EQ(s.pAtMost, 1);
}

TEST(Regression, LineGivesInterceptAndSlopeAndEvaluatesInTheBasis) {
    // The unused slot (0, 0) is not on this line, which has y = 5.5 at x = 0. A fit that read it
    // by mistake would miss the expected coefficients.
    const std::vector<double> x{0, -1, 0.5, 2, 7, 11}, y{0, 2.5, 7, 11.5, 26.5, 38.5};  // y = 3x + 5.5
    Poly p(1);
    ASSERT_EQ(p.fit(x, y), 1);
    EXPECT_NEAR(p.P[0], 5.5, 1e-12);
    EXPECT_NEAR(p.P[1], 3.0, 1e-12);
    EXPECT_NEAR(p.value(4.0), 17.5, 1e-12);
}

TEST(Regression, HighDegreeAgreesWithTheMonomialForm) {
    std::vector<double> x{0}, y{0};
    for (int i = 0; i < 40; ++i) {
        // The 40 samples run from -1 to 0.95 in steps of 0.05.
        const double t = -1.0 + i / 20.0;
        x.push_back(t);
        y.push_back(std::cos(3 * t) + 0.1 * t * t * t);
    }
    Poly p(8);
    ASSERT_EQ(p.fit(x, y), 1);
    // Of these, 0.33 falls between two samples, so the fit is also checked where it had no data.
    for (double t : {-0.9, -0.2, 0.33, 0.8}) {
        double horner = 0;
        // Evaluates P by Horner's scheme from the highest power down. The two forms of the
        // polynomial have to agree closely with each other, while the agreement with the fitted
        // function is limited by the degree.
        for (int k = p.n; k >= 0; --k) horner = horner * t + p.P[k];
        EXPECT_NEAR(horner, p.value(t), 1e-9) << t;
        EXPECT_NEAR(p.value(t), std::cos(3 * t) + 0.1 * t * t * t, 1e-4) << t;
    }
}

TEST(Regression, AllXEqualOrTooFewPointsFails) {
    Poly p(1);
    // Three points at the same x give no spread, so a slope cannot be determined.
    EXPECT_EQ(p.fit({0, 2, 2, 2}, {0, 1, 2, 3}), 0);
    Poly q(3);
    // A cubic has four coefficients and only three points are given.
    EXPECT_EQ(q.fit({0, 1, 2, 3}, {0, 1, 2, 3}), 0);
    Poly big(kMaxRegressionDegree);
    std::vector<double> x{0}, y{0};
    for (int i = 1; i <= 30; ++i) {
        x.push_back(i / 30.0);
        y.push_back(i % 3);
    }
    // The highest degree allowed has to be accepted. Only success is checked, because the values
    // in y follow no polynomial.
    EXPECT_EQ(big.fit(x, y), 1);
}

// The degrees of freedom and t go in. The tolerance is kept per case because the expected
// percentages differ by orders of magnitude. Cases with df of 0 or less, or with t = 0, must give
// exactly 100.
struct PCase {
    int32_t df;
    double t, percent, within;
};
class PValue : public ::testing::TestWithParam<PCase> {};
TEST_P(PValue, MatchesTheWorkedExamples) {
    EXPECT_NEAR(pValuePercent(GetParam().df, GetParam().t), GetParam().percent, GetParam().within);
}
// The two-sided tail of Student's t (scipy.stats.t.sf times 2), in percent.
INSTANTIATE_TEST_SUITE_P(Examples, PValue, ::testing::Values(
    PCase{10, 0.894, 39.2329979623791, 1e-9}, PCase{10, 0.8, 44.2300419141541, 1e-9},
    PCase{10, 0.5, 62.7893605742973, 1e-9}, PCase{10, 2.228, 5.00117718171113, 1e-10},
    PCase{1, 3.0, 20.4832764699133, 1e-9}, PCase{3, 12.5, 0.110363133109606, 1e-11},
    PCase{0, 3.0, 100.0, 0.0}, PCase{-2, 3.0, 100.0, 0.0}, PCase{30, 0.0, 100.0, 0.0}));

// The upper tail of the F distribution against scipy.stats.f.sf(F, df1,
// df2) * 100, computed once.
TEST(FTest, UpperTailsOfTheFDistribution) {
    const struct {
        double F, df1, df2, percent;
    } table[] = {
        {0.5, 1, 10, 49.564750438311968},   {1.0, 1, 10, 34.089313230205967},
        {4.96, 1, 10, 5.00876505664682},    {10.0, 1, 10, 1.0119559735433716},
        {0.8, 1, 3, 43.699762088840075},    {100.0, 1, 2, 0.98524570233256936},
        {2.0, 3, 20, 14.64388030866216},    {5.0, 5, 50, 0.086313092892680007},
        {30.0, 1, 30, 0.00060551763840959133}, {0.01, 1, 100, 92.054453109584472},
        {1.5, 2, 7, 28.697438910118777},    {50.0, 1, 12, 0.0012988840130430132},
        {7.0, 4, 1, 27.534136350390447},    {0.2, 10, 10, 99.104993839861805},
    };
    // The tolerance is relative, because the table reaches from about 99 down to 0.0006 percent
    // and a fixed one would let the small tails pass unchecked.
    for (const auto &c : table)
        EXPECT_NEAR(fTestPercent(c.F, c.df1, c.df2), c.percent, c.percent * 1e-9) << c.F << " " << c.df1 << " " << c.df2;
    // At F = 0 the whole distribution lies above. Zero degrees of freedom and a NaN give the same
    // 100, so input that cannot be tested never looks significant.
    EXPECT_EQ(fTestPercent(0.0, 1, 10), 100.0);
    EXPECT_EQ(fTestPercent(3.0, 0, 10), 100.0);
    EXPECT_EQ(fTestPercent(std::nan(""), 1, 10), 100.0);
}


TEST(FitStatisticsBlock, SkipsMissingAndOutOfRangeAndNeedsTwoPoints) {
    // After the unused slot, the point at 2 has no y and the one at 99 is outside the limits. That
    // leaves (1, 2) and (3, 6), both on y = 2x.
    const std::vector<double> x{0, 1, 2, 3, 99}, y{0, 2, kFitMissing, 6, 1};
    auto line = [](double v) { return 2 * v; };
    // The limits are passed with the larger one first, and the points between them still count.
    const FitStatistics s = fitStatistics(4, x.data(), y.data(), 3, 0, 2, 0.5, line);
    EXPECT_EQ(s.n, 2);
    // Two points less two parameters leave no degree of freedom, so the adjusted value is marked
    // as unknown, although r itself can be computed.
    EXPECT_EQ(s.df, 0);
    EXPECT_EQ(s.adjustedKnown, 0);
    EXPECT_DOUBLE_EQ(s.r, 1.0);
    // Only the point (1, 2) is read. The 0.25 is the earlier r, which has to come back when no new
    // one can be computed.
    const FitStatistics one = fitStatistics(1, x.data(), y.data(), 0, 5, 2, 0.25, line);
    EXPECT_EQ(one.n, 1);
    EXPECT_EQ(one.s2, 0.0) << "no variance from one point";
    EXPECT_EQ(one.rKnown, 0);
    EXPECT_EQ(one.r, 0.25) << "r keeps its last value";
}

TEST(SimplexStart, OffsetsOfTwoParametersForStepPointThree) {
    double p = 0, q = 0;
    // The start vertices are (0, 0), (p, q) and (q, p), moved to the start point. The offsets make
    // all three sides as long as the step: p squared plus q squared is 0.0840 + 0.0060 = 0.09, the
    // square of 0.3.
    simplexStartOffsets(2, 0.3, &p, &q);
    EXPECT_NEAR(p, 0.289778, 5e-7);
    EXPECT_NEAR(q, 0.0776457, 5e-8);
}

// Settings for a and b, which count from 1 like the parameters. Every other field keeps its
// default, and tests adjust the copy they receive.
FitSettings lineSettings(int32_t limit) {
    FitSettings s;
    s.iterationLimit = limit;
    s.parameterCount = 2;
    for (int j = 1; j <= 2; ++j) {
        s.start[j] = 1.0;
        s.step[j] = 0.3;
        s.tolerance[j] = 1e-5;
    }
    return s;
}

// Index 0 is the unused slot again. The six points are (0, 3) to (5, 13), which is why the calls
// pass 6.
const std::vector<double> kLineX{0, 0, 1, 2, 3, 4, 5}, kLineY{0, 3, 5, 7, 9, 11, 13};  // y = 2x + 3

TEST(Simplex, FindsTheLineFromOneOne) {
    const FormulaCode code = compiled("a*x+b");
    FitSettings s = lineSettings(1000);
    SimplexResult r;
    ASSERT_EQ(runSimplex(code, &s, 6, kLineX.data(), kLineY.data(), &r, nullptr, nullptr), kSimplexDone);
    EXPECT_NEAR(r.params[1], 2.0, 1e-3);
    EXPECT_NEAR(r.params[2], 3.0, 1e-3);
    EXPECT_LT(r.ssr, 1e-5);
    // The settings made above leave these three factors alone, so the values checked here are the
    // ones in force when the caller chooses none.
    EXPECT_EQ(s.reflection, 1.0);
    EXPECT_EQ(s.contraction, 0.5);
    EXPECT_EQ(s.expansion, 2.0);
}

TEST(Simplex, OneIterationGivesTheCentroidAfterOneStep) {
    const FormulaCode code = compiled("a*x+b");
    FitSettings s = lineSettings(1);
    SimplexResult r;
    ASSERT_EQ(runSimplex(code, &s, 6, kLineX.data(), kLineY.data(), &r, nullptr, nullptr), kSimplexDone);
    EXPECT_EQ(r.iterations, 1);
    // Start (1, 1), (1.289778, 1.0776457), (1.0776457, 1.289778); the worst
    // is the start, reflected to (1.3674237, 1.3674237), which beats the best,
    // and its expansion (1.5511, 1.5511) beats it too.
    double p = 0, q = 0;
    simplexStartOffsets(2, 0.3, &p, &q);
    // The two vertices that stay are mirror images, so both coordinates of their centre are g =
    // 1.18371. Reflecting the start gives 2g - 1 = 1.36742, and going out twice as far from g
    // gives e = 1.55114.
    const double g = 1 + (p + q) / 2, e = 2 * (2 * g - 1) - g;
    // The result is the mean of the three vertices and not the best vertex. Here both parameters
    // come to (1.28978 + 1.07765 + 1.55114) / 3 = 1.30619.
    EXPECT_NEAR(r.params[1], (1 + p + 1 + q + e) / 3, 1e-12);
    EXPECT_NEAR(r.params[2], (1 + q + 1 + p + e) / 3, 1e-12);
}

TEST(Simplex, NegativeParametersConvergeOnTheirSpread) {
    // y = -2x - 3: with ratios of negative values the old test stopped at once.
    const std::vector<double> y{0, -3, -5, -7, -9, -11, -13};
    const FormulaCode code = compiled("a*x+b");
    FitSettings s = lineSettings(5000);
    // Starting at negative values keeps the search on that side of zero from the beginning.
    s.start[1] = s.start[2] = -1.0;
    SimplexResult r;
    ASSERT_EQ(runSimplex(code, &s, 6, kLineX.data(), y.data(), &r, nullptr, nullptr), kSimplexDone);
    EXPECT_NEAR(r.params[1], -2.0, 1e-3);
    EXPECT_NEAR(r.params[2], -3.0, 1e-3);
}

TEST(Simplex, DomainErrorFailsTheFit) {
    // The first point has x = 0, so this formula divides by zero there whatever the value of a.
    const FormulaCode code = compiled("a/x");
    FitSettings s = lineSettings(100);
    s.parameterCount = 1;
    SimplexResult r;
    EXPECT_EQ(runSimplex(code, &s, 6, kLineX.data(), kLineY.data(), &r, nullptr, nullptr), kSimplexFailed);
    EXPECT_EQ(fitErrorIndicator(), kFitErrorDomain);
    // The failed fit leaves the indicator set, and it would make the evaluations of later tests
    // fail.
    clearFitErrorIndicator();
}

TEST(Simplex, FailedFinalEvaluationIsNoSuccess) {
    // Every vertex keeps a > 0, but the centroid of a simplex around 0 can
    // fall where SQRT(a) fails: start at 0 with a step that straddles it.
    const FormulaCode code = compiled("SQRT(a)*x");
    FitSettings s = lineSettings(0);
    s.parameterCount = 1;
    s.start[1] = -0.01;
    s.step[1] = 0.02;
    SimplexResult r;
    EXPECT_EQ(runSimplex(code, &s, 6, kLineX.data(), kLineY.data(), &r, nullptr, nullptr), kSimplexFailed);
    clearFitErrorIndicator();
}

// What the callback records. The default of -1 matches no iteration number, so a log left as it is
// never cancels.
struct ProgressLog {
    std::vector<int32_t> iterations;
    int32_t cancelAt = -1;
};
// The context pointer has to be a ProgressLog. Returning 0 asks the fit to stop and 1 lets it go
// on.
int logProgress(void *context, int32_t iteration, double) {
    auto *log = static_cast<ProgressLog *>(context);
    log->iterations.push_back(iteration);
    return iteration == log->cancelAt ? 0 : 1;
}

TEST(Simplex, ReportsEveryIntervalAndStopsOnCancelWithTheCentroid) {
    const FormulaCode code = compiled("a*x+b");
    FitSettings s = lineSettings(1000);
    // A tolerance of zero keeps convergence from ending the fit before the iteration at which it
    // is to be cancelled.
    for (int j = 1; j <= 2; ++j) s.tolerance[j] = 0.0;
    ProgressLog log;
    log.cancelAt = 27;
    SimplexResult r;
    // A cancelled fit still counts as done and delivers its parameters. Only the cancelled field
    // tells it from one that ran to its end.
    ASSERT_EQ(runSimplex(code, &s, 6, kLineX.data(), kLineY.data(), &r, logProgress, &log), kSimplexDone);
    EXPECT_EQ(fitProgressInterval(6), 9);
    EXPECT_EQ(log.iterations, (std::vector<int32_t>{9, 18, 27}));
    EXPECT_EQ(r.cancelled, 1);
    EXPECT_EQ(r.iterations, 27);
    // The interval shrinks as the series grows: every 9th iteration for 6 points, every one for
    // 100.
    EXPECT_EQ(fitProgressInterval(100), 1);
}

}  // namespace

namespace {

std::vector<std::string> plainLines(const std::vector<FitBlockLine> &lines) {
    std::vector<std::string> v;
    for (const FitBlockLine &l : lines) v.push_back(l.plain());
    return v;
}

// Constant Y: no total variance, so Eta and p have no value and the block
// says so instead of Eta = 1 and p <= 0.001 %.
TEST(FitStatisticsBlock, ConstantYLeavesEtaAndPUndefined) {
    const std::vector<double> x{0, 1, 2, 3, 4, 5}, y{0, 7, 7, 7, 7, 7};
    Poly p(1);
    ASSERT_EQ(p.fit(x, y), 1);
    // The fitted line meets the constant exactly, but r would compare it with a total variance of
    // zero. The earlier r of 0.25 is passed in to show that it is kept.
    const FitStatistics s = fitStatistics(5, x.data(), y.data(), 1, 5, 2, 0.25, [&](double v) { return p.value(v); });
    EXPECT_EQ(s.n, 5);
    EXPECT_EQ(s.undefined, 1);
    EXPECT_EQ(s.rKnown, 0);
    EXPECT_EQ(s.r, 0.25) << "r keeps its last value";
    EXPECT_EQ(s.pAtMost, 0);
    const auto text = plainLines(regressionBlockLines(FitBlockTexts(), s, 1, p.P.data()));
    EXPECT_EQ(text.back(), FitBlockTexts().undefined);
    // The message replaces what would follow the degrees of freedom, so df = 5 - 2 = 3 is the last
    // number shown.
    EXPECT_EQ(text[text.size() - 2], "df = 3");
    for (const std::string &line : text) {
        EXPECT_NE(line.substr(0, 5), "Eta =") << line;
        EXPECT_NE(line.substr(0, 2), "p ") << line;
    }
}

TEST(FitBlock, ExactParabolaReadsPAtMostAThousandthPercent) {
    const std::vector<double> x{0, 1, 2, 3, 4}, y{0, 1, 4, 9, 16};
    Poly p(2);
    ASSERT_EQ(p.fit(x, y), 1);
    const FitStatistics s = fitStatistics(4, x.data(), y.data(), 1, 4, 3, 0.0, [&](double v) { return p.value(v); });
    const auto lines = regressionBlockLines(FitBlockTexts(), s, 2, p.P.data());
    const auto text = plainLines(lines);
    // Guards the fixed indices up to 9 used below, which would otherwise read past the end of a
    // shorter block.
    ASSERT_GE(text.size(), 10u);
    EXPECT_EQ(text[0], "Regression (N = 4)");
    EXPECT_EQ(lines[0].drop, 3.0);
    EXPECT_EQ(text[1], "y = a + bx + cx2+ dx3...");
    // The flattened text shows the exponent as a plain 2, so its marking has to be checked on the
    // part itself.
    EXPECT_EQ(lines[1].parts[1].kind, 1);
    // Two lines precede the coefficients, so coefficient k stands at index 2 + k and c is at 4.
    EXPECT_EQ(text[4].substr(0, 4), "c = ");
    EXPECT_EQ(text[7], "Eta = 1");
    EXPECT_EQ(text[8], "df = 1");
    EXPECT_EQ(text[9], "p <= 0.001 %");
    EXPECT_EQ(text.back().substr(0, 11), "Eta2adj. = ");
}

TEST(FitBlock, DegreeTwentySixListsTwentySevenLettersAndTooFewPointsEndEarly) {
    std::vector<double> P(27, 0.5);
    FitStatistics s;
    s.n = 30;
    s.df = 3;
    s.r = 0.5;
    // Fills in the values that follow from n, df and r, which are set by hand here in place of a
    // real fit.
    finishFitStatistics(&s);
    const auto text = plainLines(regressionBlockLines(FitBlockTexts(), s, 26, P.data()));
    EXPECT_EQ(text[2].substr(0, 1), "a");
    EXPECT_EQ(text[27].substr(0, 1), "z");
    // Letters are counted on from a, so the 27th coefficient gets the character that follows z in
    // ASCII.
    EXPECT_EQ(text[28].substr(0, 1), "{");
    // One degree more is refused with an empty block. It would need a 28th coefficient, and P
    // holds 27.
    EXPECT_TRUE(regressionBlockLines(FitBlockTexts(), s, 27, P.data()).empty());
    FitStatistics under;
    under.n = 2;
    // Two points less three parameters.
    under.df = -1;
    const auto shortBlock = plainLines(nonlinearBlockLines(FitBlockTexts(), under, "a*x+b+c", 3, P.data()));
    EXPECT_EQ(shortBlock.back().substr(0, 4), "s = ") << "the block ends before Eta when df < 0";
    EXPECT_EQ(shortBlock[1], "a*x+b+c");
}

TEST(FitBlock, PValueLineOfAWeakFit) {
    FitStatistics s;
    s.n = 12;
    s.df = 10;
    s.r = 0.272;  // t = sqrt(10) 0.272 / sqrt(1 - 0.272^2) = 0.894
    finishFitStatistics(&s);
    // The temporary vector lives until the end of this full expression, so the pointer into it
    // stays valid during the call.
    const auto text = plainLines(regressionBlockLines(FitBlockTexts(), s, 1, std::vector<double>{1, 2}.data()));
    bool found = false;
    // A match at position 0 means that the line begins with this text. With t near 0.894 and df =
    // 10 the percentage is about 39.2.
    for (const std::string &l : text) found = found || l.rfind("p = 39.", 0) == 0;
    EXPECT_TRUE(found);
}

}  // namespace
