// Polynomial regression by orthogonal polynomials and the p value of its fit.
#include "app/render2d/regress.h"

#include <cmath>
#include <stdexcept>

#include <boost/math/distributions/fisher_f.hpp>

#include "layer/core/vyrmem.h"

// Each step needs only the two polynomials before it: p_k = (x - alpha[k]) p_(k-1) - beta[k]
// p_(k-2). With alpha[1] = alpha[2] = 2, beta[2] = 2/3 and x = 3 this gives 1 * 1 - 2/3 = 1/3.
double orthoPolyBasis(int k, double x, const double *alpha, const double *beta) {
    if (k == 0) return 1.0;
    if (k == 1) return x - alpha[1];
    double d = x - alpha[1], e = 1.0, v = d;
    for (int j = 2; j <= k; ++j) {
        v = (x - alpha[j]) * d - beta[j] * e;
        e = d;
        d = v;
    }
    return v;
}

double orthoSum(int n, double *M, int k, int32_t count, int kind, const double *x, const double *y,
                const double *alpha, const double *beta) {
    double s = 0.0;
    // M starts with a packed lower triangle, entry (m, k) at m(m+1)/2 + k, followed at T by n + 1
    // scratch cells. For n = 2 the triangle takes 6 cells and the scratch 3.
    const int T = (n + 1) * (n + 2) / 2;
    if (kind == 1)
        for (int m = k; m <= n; ++m) M[T + m] = 0.0;
    for (int32_t i = 1; i <= count; ++i) {
        const double p = orthoPolyBasis(k, x[i], alpha, beta);
        switch (kind) {
        case 1: {
            s += p * p;
            double xm = k == 0 ? 1.0 : vyrPow(x[i], k);
            for (int m = k; m <= n; ++m) {
                M[T + m] += p * xm;
                xm *= x[i];
            }
            break;
        }
        case 2: s += y[i] * p; break;
        default: s += x[i] * p * p; break;
        }
    }
    // Stores the negated share of p_k in x^m, which is what must be added to x^m to make it
    // orthogonal to p_k. For x = 1, 2, 3 entry (1, 0) is -6/3 = -2, matching p_1 = x - 2.
    if (kind == 1)
        for (int m = k; m <= n; ++m) M[m * (m + 1) / 2 + k] = -M[T + m] / s;
    return s;
}

// Gives the coefficient of x^k in p_m. It reads the factors for k to m - 1 from the scratch cells,
// so the caller must fill those in rising m for the same k.
double monomialFactor(int m, int k, const double *M, int T) {
    if (m == k) return 1.0;
    double q = 0.0;
    for (int j = k; j < m; ++j) q += M[m * (m + 1) / 2 + j] * M[T + j];
    return q;
}

void toMonomialCoefficients(int n, double *P, const double *c, double *M) {
    const int T = (n + 1) * (n + 2) / 2;
    // P[k] gathers the x^k parts of all the basis polynomials from degree k up. The scratch cells
    // left by orthoSum are overwritten.
    for (int k = n; k >= 0; --k) {
        double sum = 0.0;
        for (int m = k; m <= n; ++m) {
            M[T + m] = monomialFactor(m, k, M, T);
            sum += c[m] * M[T + m];
        }
        P[k] = sum;
    }
}

namespace {

bool allFinite(const double *v, int from, int to) {
    // An empty range passes, which lets degree 0 through although it has no alpha or beta.
    for (int i = from; i <= to; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

}  // namespace

int16_t fitPolynomialQuiet(int n, double *M, int32_t count, const double *x, const double *y, double *c,
                           double *alpha, double *beta, double *P) {
    if (n < 0 || n > kMaxRegressionDegree || count < 1) return 0;
    // A zero sum divides into infinities; every result is tested at the end.
    double mean = 0.0;
    for (int32_t i = 1; i <= count; ++i) mean += x[i];
    if (n >= 1) alpha[1] = mean / count;
    double gamma[kMaxRegressionDegree + 1];
    gamma[0] = orthoSum(n, M, 0, count, 1, x, y, alpha, beta);
    c[0] = orthoSum(n, M, 0, count, 2, x, y, alpha, beta) / gamma[0];
    if (n >= 1) {
        gamma[1] = orthoSum(n, M, 1, count, 1, x, y, alpha, beta);
        c[1] = orthoSum(n, M, 1, count, 2, x, y, alpha, beta) / gamma[1];
    }
    // The order matters: alpha[k] and beta[k] come from the sums of lower degrees and must be set
    // before p_k is evaluated for gamma[k] and c[k].
    for (int k = 2; k <= n; ++k) {
        alpha[k] = orthoSum(n, M, k - 1, count, 3, x, y, alpha, beta) / gamma[k - 1];
        beta[k] = gamma[k - 1] / gamma[k - 2];
        gamma[k] = orthoSum(n, M, k, count, 1, x, y, alpha, beta);
        c[k] = orthoSum(n, M, k, count, 2, x, y, alpha, beta) / gamma[k];
    }
    // With x = 1, 2 and degree 2, p_2 is zero at both points, so gamma[2] is 0 and c[2] is 0/0;
    // the NaN is caught here.
    if (!allFinite(gamma, 0, n) || !allFinite(c, 0, n) || !allFinite(alpha, 1, n) || !allFinite(beta, 2, n))
        return 0;
    for (int k = 0; k <= n; ++k)
        if (!(gamma[k] > 0.0)) return 0;
    toMonomialCoefficients(n, P, c, M);
    return allFinite(P, 0, n) ? 1 : 0;
}

int16_t fitPolynomial(int n, double *M, int32_t count, const double *x, const double *y, double *c, double *alpha,
                      double *beta, double *P) {
    if (fitPolynomialQuiet(n, M, count, x, y, c, alpha, beta, P)) return 1;
    vyrAlert(kAlertChartFpe, 1);
    return 0;
}

double orthoPolyValue(int n, double x, const double *alpha, const double *beta, const double *c) {
    if (n == 0) return c[0];
    if (n == 1) return (x - alpha[1]) * c[1] + c[0];
    // b1 and b2 carry the two levels above k, so the value is found without the ordinary
    // coefficients in P.
    double b2 = c[n], b1 = (x - alpha[n]) * c[n] + c[n - 1], b = b1;
    for (int k = n - 2; k >= 0; --k) {
        b = (x - alpha[k + 1]) * b1 + c[k] - beta[k + 2] * b2;
        b2 = b1;
        b1 = b;
    }
    return b;
}

double fTestPercent(double F, double df1, double df2) {
    if (!(df1 > 0.0) || !(df2 > 0.0) || std::isnan(F)) return 100.0;
    if (!(F > 0.0)) return 100.0;
    if (std::isinf(F)) return 0.0;
    try {
        return 100.0 * boost::math::cdf(boost::math::complement(boost::math::fisher_f(df1, df2), F));
    } catch (const std::exception &) {
        return 100.0;  // arguments outside the distribution's domain
    }
}

double pValuePercent(int32_t df, double t) {
    if (df <= 0) return 100.0;
    // The two-sided tail of t with df degrees of freedom is the upper tail of
    // F = t^2 with 1 and df.
    return fTestPercent(t * t, 1.0, df);
}

void finishFitStatistics(FitStatistics *s) {
    s->pAtMost = 0;
    s->adjustedKnown = 0;
    if (s->df < 0 || s->undefined) return;
    const double r = s->r;
    // Near r = 1 the divisor below approaches zero, so p is reported as at most the limit without
    // computing t. With df = 8 and r = 0.6, t is about 2.121.
    if (r < 0.99999) {
        const double t = std::sqrt(static_cast<double>(s->df)) * r / std::sqrt(1.0 - r * r);
        s->pPercent = pValuePercent(s->df, t);
        s->pAtMost = s->pPercent > 0.001 ? 0 : 1;
    } else {
        s->pAtMost = 1;
    }
    s->eta2 = r * r;
    if (s->df > 0) {
        // For n = 10, df = 8 and r = 0.6 this is 1 - 9 * 0.64 / 8 = 0.28.
        s->eta2Adjusted = 1.0 - (s->n - 1) * (1.0 - r * r) / s->df;
        s->adjustedKnown = 1;
    }
}
