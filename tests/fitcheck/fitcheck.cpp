// fitcheck FILE: fits a reference data set through the chart's regression
// or nonlinear fit and scores every result against its certified value by
// its number of correct digits (log relative error). Exits 1 when a linear
// result has fewer than 7 digits or the nonlinear fit from the second start
// fewer than 4, 2 when the file cannot be read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/render2d/fiteval.h"
#include "app/render2d/regress.h"
#include "app/render2d/simplex.h"
#include "app/worksheet/formula.h"

namespace {

// Index 0 of x and y is a filler, so the number of points is size() - 1 and data() can go straight
// to the 1-based fit routines.
struct RefSet {
    std::map<std::string, double> certified;
    std::string formula;
    std::vector<double> start1, start2;
    std::vector<double> x{0.0}, y{0.0};  // 1-based
};

// Example: c = 2.002 against t = 2 has relative error 0.001 and scores 3 digits. A certified zero
// uses the absolute error, since nothing can be divided by it. An exact match returns 15 before
// the logarithm of zero is taken, and a result that is not finite scores 0.
double lre(double c, double t) {
    if (!std::isfinite(c)) return 0.0;
    const double err = t == 0.0 ? std::fabs(c) : std::fabs(c - t) / std::fabs(t);
    if (err == 0.0) return 15.0;
    const double v = -std::log10(err);
    return v < 0.0 ? 0.0 : v > 15.0 ? 15.0 : v;
}

// Stops at the first word that is not a number and returns what came before it.
std::vector<double> numbers(std::istringstream &in) {
    std::vector<double> v;
    double d;
    while (in >> d) v.push_back(d);
    return v;
}

// Reads keyed header lines until DATA, then takes each line as a point. A file that opens but
// yields no point also returns false.
bool readSet(const char *path, RefSet *set) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    bool data = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        // Keeps the decimal point a '.' whatever the global locale is.
        in.imbue(std::locale::classic());
        if (data) {
            double yv, xv;
            // Rows hold y before x. Both must parse before either is stored, which keeps the two
            // vectors the same length.
            if (in >> yv >> xv) {
                set->y.push_back(yv);
                set->x.push_back(xv);
            }
            continue;
        }
        std::string key;
        in >> key;
        if (key == "DATA") {
            data = true;
        } else if (key == "FORMULA") {
            std::getline(in >> std::ws, set->formula);
        } else if (key == "START1") {
            set->start1 = numbers(in);
        } else if (key == "START2") {
            set->start2 = numbers(in);
        } else {
            // Any other key followed by a number becomes a certified value, and a repeated key
            // keeps the last one; a line without a number is passed over.
            double v;
            if (in >> v) set->certified[key] = v;
        }
    }
    return set->x.size() > 1;
}

// Starts at 15, the most lre returns, and can only fall as results are added.
struct Score {
    double worst = 15.0;
    void line(const char *name, double ours, double certified) {
        const double digits = lre(ours, certified);
        std::printf("  %-4s %24.15e  certified %24.15e  digits %5.2f\n", name, ours, certified, digits);
        if (digits < worst) worst = digits;
    }
};

int linear(const RefSet &set) {
    // The degree is the length of the unbroken run B1, B2 and so on: certified B0, B1 and B2 give
    // degree 2. B0 itself is not checked here, and at() below throws if it is absent.
    int degree = 0;
    while (set.certified.count("B" + std::to_string(degree + 1))) ++degree;
    const int32_t count = static_cast<int32_t>(set.x.size()) - 1;
    std::vector<double> M(polyWorkSize(degree)), c(degree + 1), alpha(degree + 2), beta(degree + 2), P(degree + 1);
    if (!fitPolynomialQuiet(degree, M.data(), count, set.x.data(), set.y.data(), c.data(), alpha.data(),
                            beta.data(), P.data())) {
        std::printf("  the regression failed\n");
        return 1;
    }
    std::printf("degree %d, %d points\n", degree, count);
    Score score;
    for (int k = 0; k <= degree; ++k) {
        const std::string name = "B" + std::to_string(k);
        score.line(name.c_str(), P[k], set.certified.at(name));
    }
    // The statistics block's own sums: r^2 is the block's Eta^2; the
    // certified RSD divides by n - p where the block's s^2 divides by n - 1.
    const FitStatistics st = fitStatistics(count, set.x.data(), set.y.data(), -HUGE_VAL, HUGE_VAL, degree + 1, 0.0,
                                           [&](double xv) { return orthoPolyValue(degree, xv, alpha.data(), beta.data(), c.data()); });
    // Example: a residual sum of 32 over 10 points at degree 1 gives sqrt(32 / 8) = 2.
    const double rsd = std::sqrt(st.ssResidual / (count - (degree + 1)));
    if (set.certified.count("RSD")) score.line("RSD", rsd, set.certified.at("RSD"));
    if (set.certified.count("R2")) score.line("R2", st.eta2, set.certified.at("R2"));
    std::printf("  block: s^2 = %.11g (n - 1), df = %d, p %s %.3f%%\n", st.s2, st.df, st.pAtMost ? "<=" : "=",
                st.pAtMost ? 0.001 : st.pPercent);
    std::printf("fewest digits %.2f (needed 7)\n", score.worst);
    return score.worst >= 7.0 ? 0 : 1;
}

int nonlinear(const RefSet &set) {
    FormulaCode code{};
    int16_t error = 0;
    if (!compileFormula(set.formula.c_str(), code, &error, 1)) {
        std::printf("  the formula does not compile: error %d at %d\n", error, code.position);
        return 1;
    }
    const int32_t count = static_cast<int32_t>(set.x.size()) - 1;
    double mean = 0.0;
    for (int32_t i = 1; i <= count; ++i) mean += set.y[i];
    code.mean = mean / count;
    const int n = code.parameterCount;
    std::printf("formula %s, %d parameters, %d points\n", set.formula.c_str(), n, count);
    // Stays 0, a failing score, until the second start has been scored.
    double fromSecond = 0.0;
    for (int startNo = 1; startNo <= 2; ++startNo) {
        const std::vector<double> &start = startNo == 1 ? set.start1 : set.start2;
        // Surplus start values are ignored. Too few end the run with status 2, even when the first
        // start has already been fitted.
        if (static_cast<int>(start.size()) < n) {
            std::printf("  START%d has too few values\n", startNo);
            return 2;
        }
        // The most thorough settings the fit dialog takes: the largest
        // iteration limit, tolerances 0 (the simplex runs until it has
        // collapsed or the limit is reached), the default steps.
        FitSettings fs;
        fs.iterationLimit = kFitDialogMaxIterations;
        fs.parameterCount = static_cast<int16_t>(n);
        for (int j = 1; j <= n; ++j) {
            // The start values read from the file count from 0, the settings arrays from 1.
            fs.start[j] = start[j - 1];
            fs.step[j] = 0.3;
            fs.tolerance[j] = 0.0;
        }
        SimplexResult r;
        const int16_t outcome = runSimplex(code, &fs, count, set.x.data(), set.y.data(), &r, nullptr, nullptr);
        std::printf(" from START%d: %s after %d iterations, %d sums\n", startNo,
                    outcome == kSimplexDone ? "done" : "failed", r.iterations, r.evaluations);
        clearFitErrorIndicator();
        // A failure from the first start is only printed and the second still runs; a failure from
        // the second decides the exit status.
        if (outcome != kSimplexDone) {
            if (startNo == 2) return 1;
            continue;
        }
        Score score;
        for (int j = 1; j <= n; ++j) {
            const std::string name = "B" + std::to_string(j);
            if (set.certified.count(name)) score.line(name.c_str(), r.params[j], set.certified.at(name));
        }
        if (set.certified.count("RSS")) score.line("RSS", r.ssr, set.certified.at("RSS"));
        // Needs more points than parameters, or the divisor would be zero or negative.
        if (set.certified.count("RSD") && count > n)
            score.line("RSD", std::sqrt(r.ssr / (count - n)), set.certified.at("RSD"));
        std::printf("  fewest digits %.2f\n", score.worst);
        if (startNo == 2) fromSecond = score.worst;
    }
    std::printf("fewest digits from START2 %.2f (needed 4)\n", fromSecond);
    return fromSecond >= 4.0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fitcheck FILE\n");
        return 2;
    }
    RefSet set;
    if (!readSet(argv[1], &set)) {
        std::fprintf(stderr, "fitcheck: cannot read %s\n", argv[1]);
        return 2;
    }
    std::printf("%s\n", argv[1]);
    // A FORMULA line in the file selects the nonlinear fit; without one the data goes through the
    // polynomial regression.
    return set.formula.empty() ? linear(set) : nonlinear(set);
}
