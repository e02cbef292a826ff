// bench-libs: app_render3d
// The gridding of a surface chart's scattered points as the chart thread
// runs it once the grid is chosen: 10^4 points onto 50 x 50 to 200 x 200
// nodes, two neighbours a quarter, exponent 2. Beside it gdal_grid's
// inverse-distance method on the same points and nodes (radius 0.5 of a
// 16-unit square, about 30 points a node), timed as the program it is in
// the same run: gdal_ms (0 when gdal_grid is missing) and gdal_over_ours
// above 1 when ours is faster. ns_per_node stays flat when the work grows
// linearly with the nodes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/chart/chartdef.h"
#include "app/render3d/gridding.h"

namespace {

constexpr int32_t kPoints = 10000;

void fillPoints(ChartDef *chart) {
    chart->data.allocate(kPoints, 3);
    chart->data.rows[0][1] = kRoleX;
    chart->data.rows[0][2] = kRoleY;
    chart->data.rows[0][3] = kRoleZ;
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(0.0, 16.0);
    for (int32_t r = 1; r <= kPoints; ++r) {
        const double x = r == 1 ? 0.0 : r == 2 ? 16.0 : u(rng), z = r == 1 ? 0.0 : r == 2 ? 16.0 : u(rng);
        chart->data.rows[static_cast<size_t>(r)][1] = x;
        chart->data.rows[static_cast<size_t>(r)][2] = std::sin(x / 3) * std::cos(z / 4) + x / 10;
        chart->data.rows[static_cast<size_t>(r)][3] = z;
    }
}

// gdal_grid on the same points, its wall time in milliseconds.
double gdalMilliseconds(const ChartData &data, int32_t nodes) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zelk_bench_grid_" + std::to_string(stamp));
    std::filesystem::create_directories(dir);
    {
        std::ofstream csv(dir / "p.csv");
        csv.precision(17);
        csv << "x,y,z\n";
        for (int32_t r = 1; r <= kPoints; ++r)
            csv << data.at(r, 1) << ',' << data.at(r, 3) << ',' << data.at(r, 2) << '\n';
        std::ofstream vrt(dir / "p.vrt");
        vrt << "<OGRVRTDataSource><OGRVRTLayer name=\"p\"><SrcDataSource>" << (dir / "p.csv").string()
            << "</SrcDataSource><GeometryType>wkbPoint</GeometryType><GeometryField encoding=\"PointFromColumns\" "
               "x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>\n";
    }
    // Node centres at the grid's nodes: the cells reach half a step beyond.
    const double half = 16.0 / (nodes - 1) / 2;
    const std::string command = "gdal_grid -q -a invdist:power=2:smoothing=0:radius1=0.5:radius2=0.5 -txe " +
                                std::to_string(-half) + " " + std::to_string(16 + half) + " -tye " +
                                std::to_string(-half) + " " + std::to_string(16 + half) + " -outsize " +
                                std::to_string(nodes) + " " + std::to_string(nodes) + " -ot Float64 -of GTiff -l p " +
                                (dir / "p.vrt").string() + " " + (dir / "g.tif").string() + " > /dev/null 2>&1";
    double best = 0.0;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return 0.0;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (best == 0.0 || ms < best) best = ms;
    }
    std::filesystem::remove_all(dir);
    return best;
}

void griddingScatteredPoints(benchmark::State &state) {
    const auto nodes = static_cast<int32_t>(state.range(0));
    ChartDef chart;
    initChartDef(&chart);
    fillPoints(&chart);
    const ChartData original = chart.data;
    double seconds = 0.0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chart.data = original;
        GridSearch s;
        prepareGridSearch(&chart, &s);
        s.params.xStep = s.params.zStep = 16.0 / (nodes - 1);
        s.params.neighbours = 2;
        s.params.exponent = 2.0;
        s.params.nx = s.params.nz = nodes;
        ChartGrid grid;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(computeGrid(&chart, &s, &grid));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    const double ours = seconds / static_cast<double>(runs) * 1000.0;
    const double gdal = gdalMilliseconds(original, nodes);
    state.counters["nodes"] = static_cast<double>(nodes) * nodes;
    state.counters["ns_per_node"] = ours * 1e6 / (static_cast<double>(nodes) * nodes);
    state.counters["ours_ms"] = ours;
    state.counters["gdal_ms"] = gdal;
    state.counters["gdal_over_ours"] = gdal > 0.0 ? gdal / ours : 0.0;
}
BENCHMARK(griddingScatteredPoints)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
