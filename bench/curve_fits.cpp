// bench-libs: bench_support app_render2d
// The curve fits as the chart runs them: the simplex fit of a two-parameter
// formula (sums of squares per second over 10^2 to 10^5 points), and a
// degree-10 regression over 10^6 points against numpy's polyfit on the same
// data, timed by numpy itself in the same run (numpy_polyfit_ms; 0 when
// numpy is missing). numpy_over_ours above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/render2d/fiteval.h"
#include "app/render2d/regress.h"
#include "app/render2d/simplex.h"
#include "app/worksheet/formula.h"
#include "bench/support/session.h"

namespace {

// The data come from 0.77 * t^3.86 with small noise and a fixed seed, so every run fits the same
// numbers for a given n.
void simplexFit(benchmark::State &state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    // Element 0 is a filler: the points occupy indices 1 to n, and the fit gets the whole arrays.
    std::vector<double> x{0}, y{0};
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    for (int32_t i = 1; i <= n; ++i) {
        // t runs from just above 1 to 3: with n = 100, the first point is 1.02 and the last 3.0.
        const double t = 1.0 + 2.0 * i / n;
        x.push_back(t);
        y.push_back(0.77 * std::pow(t, 3.86) + noise(rng));
    }
    FormulaCode code{};
    int16_t error = 0;
    compileFormula("a*x^b", code, &error, 1);
    int64_t sums = 0;
    for (auto _ : state) {
        // Settings and result are built anew in each iteration, so no fit starts from what the one
        // before it left.
        FitSettings s;
        s.iterationLimit = 200;
        s.parameterCount = 2;
        for (int j = 1; j <= 2; ++j) {
            s.start[j] = 1.0;
            s.step[j] = 0.3;
            s.tolerance[j] = 0.0;
        }
        SimplexResult r;
        runSimplex(code, &s, n, x.data(), y.data(), &r, [](void *, int32_t, double) { return 1; }, nullptr);
        sums += r.evaluations;
        benchmark::DoNotOptimize(r.params[1]);
    }
    state.counters["sums_per_s"] = benchmark::Counter(static_cast<double>(sums), benchmark::Counter::kIsRate);
    // A sum of squares counts as n points, so 400 sums over 1000 points give 400,000 points.
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(sums) * n, benchmark::Counter::kIsRate);
}
BENCHMARK(simplexFit)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// numpy's best time for polyfit(x, y, 10) on the file's doubles, or 0.
double numpyPolyfitSeconds(const std::filesystem::path &data) {
    // The script splits the file into x at the even places and y at the odd ones, and prints the
    // smallest of five times in seconds.
    return benchsupport::pythonNumber(
        benchsupport::pythonWith("numpy"),
        "import time, numpy\n"
        "d=numpy.fromfile('" + data.string() + "'); x=d[0::2]; y=d[1::2]; best=1e9\n"
        "for _ in range(5):\n t=time.perf_counter(); numpy.polyfit(x,y,10); best=min(best,time.perf_counter()-t)\n"
        "print(best)\n");
}

void regressionDegree10(benchmark::State &state) {
    constexpr int32_t n = 1000000;
    constexpr int degree = 10;
    std::vector<double> x{0}, y{0};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int32_t i = 1; i <= n; ++i) {
        const double t = u(rng);
        x.push_back(t);
        y.push_back(std::cos(3 * t) + 0.01 * u(rng));
    }
    // The random number in the name keeps runs at the same time from sharing a file.
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("zelk_bench_polyfit_" + std::to_string(std::random_device{}()) + ".bin");
    {
        // The inner block closes the stream, so the data are fully written before Python reads
        // them.
        std::ofstream f(data, std::ios::binary);
        // Writing starts at 1 to leave out the filler, which would otherwise count as a data point
        // for numpy.
        for (int32_t i = 1; i <= n; ++i) {
            f.write(reinterpret_cast<const char *>(&x[i]), sizeof(double));
            f.write(reinterpret_cast<const char *>(&y[i]), sizeof(double));
        }
    }
    const double numpy = numpyPolyfitSeconds(data);
    // With an error code, a failed removal does not throw and end the benchmark.
    std::error_code ignored;
    std::filesystem::remove(data, ignored);
    // The work arrays are allocated once, outside the timed part.
    std::vector<double> M(polyWorkSize(degree)), c(degree + 1), alpha(degree + 2), beta(degree + 2), P(degree + 1);
    double best = 1e9;
    for (auto _ : state) {
        // The loop keeps its own clock because the library reports a mean, while numpy's figure is
        // a minimum.
        const auto start = std::chrono::steady_clock::now();
        fitPolynomialQuiet(degree, M.data(), n, x.data(), y.data(), c.data(), alpha.data(), beta.data(), P.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(P[0]);
    }
    state.counters["ours_best_ms"] = best * 1000;
    state.counters["numpy_polyfit_ms"] = numpy * 1000;
    // With numpy at 0.4 s and ours at 0.1 s this gives 4; a missing numpy time gives 0.
    state.counters["numpy_over_ours"] = numpy > 0 ? numpy / best : 0.0;
}
// Five iterations match the five runs in numpy's script, so both minima come from equally many
// tries.
BENCHMARK(regressionDegree10)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
