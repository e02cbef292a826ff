#pragma once
// Least-squares polynomials in a basis orthogonal over the series' x values
// (Forsythe's three-term recurrence), their ordinary coefficients, and the
// statistics written beside a fitted series.
//
// Point arrays are 1-based (x[1..count]); alpha[1..n], beta[2..n], c[0..n]
// and P[0..n] for degree n; M holds polyWorkSize(n) doubles.
#include <cmath>
#include <cstdint>
#include <limits>

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

constexpr int kMaxRegressionDegree = 26;
constexpr double kFitMissing = std::numeric_limits<double>::infinity();

constexpr int polyWorkSize(int n) { return (n + 1) * (n + 4) / 2; }

double orthoPolyBasis(int k, double x, const double *alpha, const double *beta);
// kind 1: sum of p_k^2, filling row entries of M as a side effect; kind 2:
// sum of y p_k; kind 3: sum of x p_k^2.
double orthoSum(int n, double *M, int k, int32_t count, int kind, const double *x, const double *y,
                const double *alpha, const double *beta);
double monomialFactor(int m, int k, const double *M, int T);
void toMonomialCoefficients(int n, double *P, const double *c, double *M);
// 1 fitted; 0 after alert kAlertChartFpe when the sums were not finite (fewer
// distinct x values than the degree needs, or an overflow).
int16_t fitPolynomial(int n, double *M, int32_t count, const double *x, const double *y, double *c, double *alpha,
                      double *beta, double *P);
// The same without the alert, for callers off the chart (tests, checks).
int16_t fitPolynomialQuiet(int n, double *M, int32_t count, const double *x, const double *y, double *c,
                           double *alpha, double *beta, double *P);
// Clenshaw's recurrence in the orthogonal basis.
double orthoPolyValue(int n, double x, const double *alpha, const double *beta, const double *c);

// The upper tail of the F distribution with df1 and df2 degrees of freedom
// above F, in percent (100 for F <= 0 or degrees of freedom not above 0).
double fTestPercent(double F, double df1, double df2);
// The two-sided p value of t with df degrees of freedom, in percent.
double pValuePercent(int32_t df, double t);

// The numbers of the statistics block. `fitted` answers the fitted value at
// x (+infinity when missing). Points are 1-based; x or y +infinity are
// skipped, and so are x outside [rangeA, rangeB] (either order).
struct FitStatistics {
    int32_t n = 0;
    int32_t df = 0;
    double ssResidual = 0.0;
    double s2 = 0.0;       // residual variance SSres / (n - 1), 0 while n < 2
    double r = 0.0;        // correlation ratio Eta
    int16_t rKnown = 0;    // r was computed (n > 1 and df >= 0)
    double pPercent = 0.0; // meaningful when rKnown and df >= 0
    int16_t pAtMost = 0;   // the p line reads "p <= 0.001 "
    double eta2 = 0.0, eta2Adjusted = 0.0;
    int16_t adjustedKnown = 0;  // df > 0
    // The Y values do not vary: Eta, p and Eta2 have no value (r keeps its
    // last one, rKnown 0).
    int16_t undefined = 0;
};
// The p value and Eta lines from n, df and r.
void finishFitStatistics(FitStatistics *s);

template <class F>
FitStatistics fitStatistics(int32_t count, const double *x, const double *y, double rangeA, double rangeB,
                            int32_t parameterCount, double previousR, F &&fitted) {
    FitStatistics s;
    const double lo = rangeA < rangeB ? rangeA : rangeB, hi = rangeA < rangeB ? rangeB : rangeA;
    double sy = 0.0, syy = 0.0, sf = 0.0, sff = 0.0, yLow = 0.0, yHigh = 0.0;
    for (int32_t i = 1; i <= count; ++i) {
        if (!(x[i] >= lo && x[i] <= hi) || y[i] == kFitMissing) continue;
        if (s.n == 0 || y[i] < yLow) yLow = y[i];
        if (s.n == 0 || y[i] > yHigh) yHigh = y[i];
        ++s.n;
        sy += y[i];
        syy += y[i] * y[i];
        const double f = fitted(x[i]);
        s.ssResidual += (y[i] - f) * (y[i] - f);
        if (f != kFitMissing) {
            sf += f;
            sff += f * f;
        }
    }
    s.df = s.n - parameterCount;
    s.r = previousR;
    if (s.n > 1) {
        s.s2 = s.ssResidual / (s.n - 1);
        if (s.df >= 0) {
            const double vy = (syy - sy * sy / s.n) / (s.n - 1), vf = (sff - sf * sf / s.n) / (s.n - 1);
            if (yLow == yHigh || !(vy > 0.0)) {
                s.undefined = 1;
            } else {
                s.r = vf < vy ? std::sqrt(vf / vy) : std::sqrt(vy / vf);
                s.rKnown = 1;
            }
        }
    }
    finishFitStatistics(&s);
    return s;
}
