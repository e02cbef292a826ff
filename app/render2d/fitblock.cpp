// The statistics block's lines: model, coefficients, variance, Eta, df, p.
#include "app/render2d/fitblock.h"

#include <cstdio>

#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

namespace {

// fmt must take one string and then one double. The text is cut at 199 characters, which a very
// long library label could reach.
std::string format(const char *fmt, const std::string &label, double value) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, fmt, label.c_str(), value);
    return buffer;
}

// Coefficients are named by letter from k = 0, so k = 2 gives a line starting with "c = ", with up
// to 11 significant digits.
std::string letterLine(int k, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%c = %.11g", static_cast<char>('a' + k), value);
    return buffer;
}

void add(std::vector<FitBlockLine> &lines, double drop, std::string text) {
    FitBlockLine line;
    line.drop = drop;
    line.parts.push_back({std::move(text), 0});
    lines.push_back(std::move(line));
}

// The closing lines of both kinds of block. A negative df adds none of them, and undefined
// statistics give just df and the explaining text. With fewer than two points the block ends after
// p, so no Eta line appears.
void commonLines(std::vector<FitBlockLine> &lines, const FitBlockTexts &t, const FitStatistics &s, double h) {
    if (s.undefined && s.df >= 0) {
        add(lines, h, "df = " + std::to_string(s.df));
        add(lines, h, t.undefined);
        return;
    }
    if (s.n > 1 && s.df >= 0) add(lines, h, format("%s = %.11g", t.eta, s.r));
    if (s.df < 0) return;
    add(lines, h, "df = " + std::to_string(s.df));
    char p[64];
    // A very small p is written as a bound and not as a number.
    if (!s.pAtMost)
        std::snprintf(p, sizeof p, "p = %-5.3lf %%", s.pPercent);
    else
        std::snprintf(p, sizeof p, "p <= 0.001 %%");
    add(lines, h, p);
    if (s.n < 2) return;
    char value[64];
    std::snprintf(value, sizeof value, " = %.11g", s.eta2);
    // Split into parts so that the 2 can be raised; the equals sign and value follow as plain
    // text.
    lines.push_back({h, {{t.eta, 0}, {"2", 1}, {value, 0}}});
    // With df = 0 the adjusted Eta^2 has no value: its line is left out.
    if (!s.adjustedKnown) return;
    std::snprintf(value, sizeof value, " = %.11g", s.eta2Adjusted);
    lines.push_back({h, {{t.eta, 0}, {"2", 1}, {"adj.", 2}, {value, 0}}});
}

}  // namespace

std::string FitBlockLine::plain() const {
    std::string s;
    for (const FitBlockPart &p : parts) s += p.text;
    return s;
}

FitBlockTexts fitBlockTextsFromLibrary() {
    FitBlockTexts t;
    auto get = [](StringId id, std::string *out) {
        // An absent or empty library text leaves the built-in default in place.
        if (const char *s = vyrGetString(id); s && *s) *out = s;
    };
    get(kStrFitEta, &t.eta);
    get(kStrFitVariance, &t.variance);
    get(kStrFitDeviation, &t.deviation);
    get(kStrFitRegression, &t.regression);
    get(kStrFitParameters, &t.parameters);
    get(kStrFitNonlinear, &t.nonlinear);
    get(kStrFitUndefined, &t.undefined);
    return t;
}

// The degree is checked before P is read, since P must hold degree + 1 coefficients. A refused
// degree gives an empty list, not an error. Degree 2 prints the three lines a, b and c.
std::vector<FitBlockLine> regressionBlockLines(const FitBlockTexts &t, const FitStatistics &s, int degree,
                                               const double *P) {
    std::vector<FitBlockLine> lines;
    if (degree > kMaxRegressionDegree || degree < 0) return lines;
    add(lines, 3.0, t.regression + " (N = " + std::to_string(s.n) + ")");
    // A fixed heading showing the general form, whatever the degree.
    lines.push_back({2.0, {{"y = a + bx + cx", 0}, {"2", 1}, {"+ dx", 0}, {"3", 1}, {"...", 0}}});
    for (int k = 0; k <= degree; ++k) add(lines, 1.5, letterLine(k, P[k]));
    const double h = 1.5;
    add(lines, h, format("%s  = %.11g", t.variance, s.s2));
    add(lines, h, format("%s = %.11g", t.deviation, std::sqrt(s.s2)));
    commonLines(lines, t, s, h);
    return lines;
}

// params counts from 1 while the letters count from 0, so params[1] is printed as a. With a count
// of 0 the variance line follows the parameter heading directly.
std::vector<FitBlockLine> nonlinearBlockLines(const FitBlockTexts &t, const FitStatistics &s, const char *formula,
                                              int count, const double *params) {
    std::vector<FitBlockLine> lines;
    const double h = 1.5;
    add(lines, 2.0 * h, t.nonlinear + " (N = " + std::to_string(s.n) + ")");
    add(lines, h, formula);
    add(lines, 1.5 * h, t.parameters);
    double drop = h;
    for (int k = 1; k <= count; ++k) {
        add(lines, drop, letterLine(k - 1, params[k]));
        drop = h;
    }
    // The deviation is derived from the variance here, so the two lines always agree: a variance
    // of 4 gives a deviation of 2.
    add(lines, count >= 1 ? h : drop, format("%s = %.11g", t.variance, s.s2));
    add(lines, h, format("%s = %.11g", t.deviation, std::sqrt(s.s2)));
    commonLines(lines, t, s, h);
    return lines;
}
