// The simplex fit: a regular start simplex (Spendley, Hext and Himsworth)
// scaled per parameter, then reflection, expansion, contraction and shrink.
#include "app/render2d/simplex.h"

#include <cmath>
#include <new>

#include "app/render2d/fiteval.h"

// Points 1 to count are summed, so x[0] and y[0] are not read. A result of 0.0 is ambiguous, since
// an exact fit gives it too; the caller has to test the fit error indicator before comparing or
// storing the sum.
double sumSquares(const FormulaCode &code, const double *params, int32_t count, const double *x, const double *y) {
    double s = 0.0;
    for (int32_t i = 1; i <= count; ++i) {
        const double d = fitFormulaValue(code, params, x[i]) - y[i];
        if (fitErrorIndicator() != kFitErrorNone) return 0.0;
        s += d * d;
    }
    // An overflowing square or a NaN would make the comparisons between vertices meaningless, so a
    // sum that is not finite becomes a fault.
    if (!std::isfinite(s)) {
        setFitErrorIndicator(kFitErrorFault);
        return 0.0;
    }
    return s;
}

// low[j] and high[j] are read as starting rows, so they must hold valid row numbers on entry;
// runSimplex fills them with 1 and later passes the previous result back in. Column m holds the
// SSR, so low[m] and high[m] name the best and worst vertices, while the other columns give the
// extremes for the convergence test.
void findBestWorst(const Simplex &simplex, int16_t *low, int16_t *high, int m) {
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i) {
            if (simplex.at(i, j) < simplex.at(low[j], j)) low[j] = static_cast<int16_t>(i);
            if (simplex.at(i, j) > simplex.at(high[j], j)) high[j] = static_cast<int16_t>(i);
        }
}

// The SSR is copied along with the parameters. high stays as it is, so a second call before
// findBestWorst overwrites the same row.
void replaceWorst(Simplex &simplex, const double *vector, const int16_t *high, int m) {
    for (int j = 1; j <= m; ++j) simplex.at(high[m], j) = vector[j];
}

// A vertex moves one parameter by p and the others by q, which makes the edges step long when the
// steps are equal. For n = 2 and step 1, p is 0.966 and q is 0.259, whose squares add up to 1.
void simplexStartOffsets(int n, double step, double *p, double *q) {
    const double root = std::sqrt(static_cast<double>(n) + 1.0);
    *p = (n + root - 1.0) * step / (n * std::sqrt(2.0));
    *q = (root - 1.0) * step / (n * std::sqrt(2.0));
}

namespace {

// The relative spread of one parameter over the vertices, taken on absolute
// values so that negative parameters converge by the same rule.
bool spreadAbove(double smallest, double largest, double tolerance) {
    double scale = std::fmax(std::fabs(smallest), std::fabs(largest));
    // When both extremes are zero the tiny scale avoids 0/0, and the spread comes out as 0, which
    // counts as converged.
    if (scale == 0.0) scale = 1e-300;
    return (largest - smallest) / scale > tolerance;
}

}  // namespace

int16_t runSimplex(const FormulaCode &code, FitSettings *settings, int32_t count, const double *x, const double *y,
                   SimplexResult *result, FitProgressFn progress, void *context) {
    const int n = settings->parameterCount;
    if (n < 1 || n > kFitMaxParameters || count < 1) return kSimplexFailed;
    settings->reflection = 1.0;
    settings->contraction = 0.5;
    settings->expansion = 2.0;
    const double alpha = settings->reflection, beta = settings->contraction, gamma = settings->expansion;
    clearFitErrorIndicator();
    *result = SimplexResult();

    Simplex s;
    s.n = n;
    std::vector<double> p, q, trial, centroid, mean;
    std::vector<int16_t> low, high;
    try {
        s.cells.assign(static_cast<size_t>(n + 3) * (n + 2), 0.0);
        p.assign(n + 2, 0.0);
        q.assign(n + 2, 0.0);
        trial.assign(n + 2, 0.0);
        centroid.assign(n + 2, 0.0);
        mean.assign(n + 2, 0.0);
        low.assign(n + 2, 1);
        high.assign(n + 2, 1);
    } catch (const std::bad_alloc &) {
        return kSimplexOutOfMemory;
    }
    const int m = n + 1;
    int32_t evaluations = 0;
    auto ssr = [&](const double *v) {
        ++evaluations;
        return sumSquares(code, v, count, x, y);
    };
    auto failed = [&] { return fitErrorIndicator() != kFitErrorNone; };
    auto finish = [&](int16_t outcome) {
        result->evaluations = evaluations;
        return outcome;
    };

    for (int j = 1; j <= n; ++j) s.at(1, j) = settings->start[j];
    // A row serves directly as a 1-based parameter vector, because its column 0 is spare and the
    // parameters follow it in memory.
    s.at(1, m) = ssr(&s.at(1, 0));
    if (failed()) return finish(kSimplexFailed);
    for (int j = 1; j <= n; ++j) simplexStartOffsets(n, settings->step[j], &p[j], &q[j]);
    for (int i = 2; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) s.at(i, j) = s.at(1, j) + (j == i - 1 ? p[j] : q[j]);
        s.at(i, m) = ssr(&s.at(i, 0));
        if (failed()) return finish(kSimplexFailed);
    }
    findBestWorst(s, low.data(), high.data(), m);

    const int32_t interval = fitProgressInterval(count);
    int32_t counter = 0;
    bool goOn = true;
    while (goOn && counter < settings->iterationLimit) {
        ++counter;
        const int worst = high[m], best = low[m];
        for (int j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int i = 1; i <= m; ++i)
                if (i != worst) sum += s.at(i, j);
            centroid[j] = sum / n;
        }
        // With a centroid of 3 and a worst value of 5, reflection gives 1, expansion from there
        // gives -1, and contraction gives 4, halfway back to the worst vertex.
        for (int j = 1; j <= n; ++j) trial[j] = (1.0 + alpha) * centroid[j] - alpha * s.at(worst, j);
        trial[m] = ssr(trial.data());
        if (failed()) return finish(kSimplexFailed);
        if (trial[m] <= s.at(best, m)) {
            replaceWorst(s, trial.data(), high.data(), m);
            std::vector<double> &e = mean;
            for (int j = 1; j <= n; ++j) e[j] = gamma * trial[j] + (1.0 - gamma) * centroid[j];
            e[m] = ssr(e.data());
            if (failed()) return finish(kSimplexFailed);
            // The reflected point already sits in the worst row, so an expansion that does not
            // reach the old best is simply dropped.
            if (e[m] <= s.at(best, m)) replaceWorst(s, e.data(), high.data(), m);
        } else if (trial[m] <= s.at(worst, m)) {
            replaceWorst(s, trial.data(), high.data(), m);
        } else {
            for (int j = 1; j <= n; ++j) trial[j] = beta * s.at(worst, j) + (1.0 - beta) * centroid[j];
            trial[m] = ssr(trial.data());
            if (failed()) return finish(kSimplexFailed);
            if (trial[m] <= s.at(worst, m)) {
                replaceWorst(s, trial.data(), high.data(), m);
            } else {
                // The other vertices move halfway to the best one; beta serves as the half, so
                // this is a midpoint only while it is 0.5.
                for (int i = 1; i <= m; ++i) {
                    if (i != best)
                        for (int j = 1; j <= n; ++j) s.at(i, j) = (s.at(i, j) + s.at(best, j)) * beta;
                    s.at(i, m) = ssr(&s.at(i, 0));
                    if (failed()) return finish(kSimplexFailed);
                }
            }
        }
        findBestWorst(s, low.data(), high.data(), m);
        // One parameter still spread beyond its tolerance is enough to continue; the SSR column is
        // not tested.
        goOn = false;
        for (int j = 1; j <= n && !goOn; ++j)
            goOn = spreadAbove(s.at(low[j], j), s.at(high[j], j), settings->tolerance[j]);
        if (progress && counter % interval == 0) {
            // A single point leaves no divisor, so 0.0 is reported for it.
            const double value = count > 1 ? std::sqrt(s.at(low[m], m) / (count - 1)) : 0.0;
            if (!progress(context, counter, value)) {
                result->cancelled = 1;
                goOn = false;
            }
        }
    }
    // Reached on convergence, cancellation or the iteration limit alike. A limit of 0 skips the
    // loop and yields the centroid of the start simplex.
    result->iterations = counter;
    for (int j = 1; j <= m; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= m; ++i) sum += s.at(i, j);
        mean[j] = sum / m;
    }
    for (int j = 1; j <= n; ++j) result->params[j] = mean[j];
    // The result is the centroid; its own sum is computed over every point,
    // and a failure there is a failed fit, not a result.
    result->ssr = ssr(result->params);
    if (failed()) return finish(kSimplexFailed);
    return finish(kSimplexDone);
}
