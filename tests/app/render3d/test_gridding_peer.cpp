// The gridding beside gdal_grid's inverse-distance method on the same
// scattered points and nodes. With more neighbours wanted than any sector
// holds and a search radius beyond the data, both weight every point by
// 1 / d^p. They differ only where two points lie at one distance from a node
// in one sector: the gridding counts those as one entry, their mean. Skipped
// when gdal_grid is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/render3d/gridding.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// Positions are held as whole thousandths so that sharedDistance can compare squared distances
// exactly; the chart and the CSV file both receive them divided by 1000.
struct Point {
    int x, z;  // thousandths over 0 .. 16000
    double y;
};

bool haveGdal() { return std::system("gdal_grid --version > /dev/null 2>&1") == 0; }

// The two fixed corners pin the data range to 0 .. 16 on both axes whatever the seed, and the
// drawn points stay strictly inside it.
std::vector<Point> scattered(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> u(1, 15999);
    std::vector<Point> p{{0, 0, 2.0}, {16000, 16000, -1.0}};
    while (static_cast<int>(p.size()) < n) {
        const int x = u(rng), z = u(rng);
        p.push_back({x, z, 5 * std::sin(x / 2500.0) + std::cos(z / 3000.0) * x / 4000.0});
    }
    return p;
}

// Each offset falls in exactly one quarter because every half-axis belongs to one side: (0, 5)
// gives 0, (5, 0) gives 1, (-5, 0) gives 2 and (0, -5) gives 3. A zero offset also ends in 3.
int quarter(int64_t dx, int64_t dz) {
    if (dx >= 0 && dz >= 1) return 0;
    if (dx >= 1 && dz <= 0) return 1;
    if (dx <= -1 && dz >= 0) return 2;
    return 3;
}

// Two points at one squared distance in one quarter of the node.
bool sharedDistance(const std::vector<Point> &p, int nx, int nz) {
    // Keyed by quarter and squared distance. For the node (250, 250), the points (550, 650) and
    // (650, 550) have offsets (300, 400) and (400, 300): both give quarter 0 and 250000, so the
    // second one returns true.
    std::map<std::pair<int, int64_t>, int> seen;
    for (const Point &q : p) {
        const int64_t dx = q.x - nx, dz = q.z - nz;
        if (++seen[{quarter(dx, dz), dx * dx + dz * dz}] > 1) return true;
    }
    return false;
}

class GriddingPeer : public testsupport::LayerTest {};

TEST_F(GriddingPeer, SameValuesAsGdalGridInverseDistance) {
    if (!haveGdal()) GTEST_SKIP() << "gdal_grid is not installed";
    const std::vector<Point> pts = scattered(200, 23);
    const std::string dir = testpaths::scratchDir();
    {
        // Both streams close at the end of this block, so the files are complete on disk before
        // gdal_grid reads them.
        std::ofstream csv(dir + "/points.csv");
        // 17 significant digits bring a double back unchanged, so both programs grid the same
        // values.
        csv.precision(17);
        csv << "x,y,z\n";
        // The chart's Z becomes the file's y, and the gridded value goes last as z.
        for (const Point &q : pts) csv << q.x / 1000.0 << ',' << q.z / 1000.0 << ',' << q.y << '\n';
        std::ofstream vrt(dir + "/points.vrt");
        vrt << "<OGRVRTDataSource><OGRVRTLayer name=\"points\"><SrcDataSource>" << dir
            << "/points.csv</SrcDataSource><GeometryType>wkbPoint</GeometryType>"
               "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>\n";
    }
    for (double power : {2.0, 3.0}) {
        for (int16_t mode : {kGridQuarters, kGridEighths}) {
            SCOPED_TRACE(testing::Message() << "power " << power << ", mode " << mode);
            ChartDef chart;
            initChartDef(&chart);
            ASSERT_TRUE(chart.data.allocate(static_cast<int32_t>(pts.size()), 3));
            chart.data.rows[0][1] = kRoleX;
            chart.data.rows[0][2] = kRoleY;
            chart.data.rows[0][3] = kRoleZ;
            for (size_t i = 0; i < pts.size(); ++i) {
                chart.data.rows[i + 1][1] = pts[i].x / 1000.0;
                chart.data.rows[i + 1][2] = pts[i].y;
                chart.data.rows[i + 1][3] = pts[i].z / 1000.0;
            }
            GridSearch s;
            // Has to come before the settings below, which overwrite the grid it proposes.
            ASSERT_EQ(prepareGridSearch(&chart, &s), 1);
            // 32 by 32 nodes at the centres of gdal's half-unit cells.
            GridParams &p = s.params;
            // 16 units over 32 cells gives cells of 0.5 with centres 0.25, 0.75 .. 15.75, hence
            // 15.5 / 0.5 + 1 = 32 nodes.
            p.xFrom = p.zFrom = 0.25;
            p.xTo = p.zTo = 15.75;
            p.xStep = p.zStep = 0.5;
            p.neighbours = kGridMaxNeighbours;
            p.exponent = power;
            p.mode = mode;
            uint32_t alert = 0;
            ASSERT_EQ(checkGridParams(&p, &alert), 1);
            ASSERT_EQ(p.nx, 32);
            ChartGrid g;
            ASSERT_EQ(computeGrid(&chart, &s, &g), 1);

            char command[1024];
            // The radius of 100 exceeds the diagonal of the area, about 22.6, so no point is left
            // out. The && chain makes a failure of any step the status of the whole command.
            std::snprintf(command, sizeof command,
                          "cd '%s' && gdal_grid -q -a invdist:power=%g:smoothing=0:radius1=100:radius2=100 "
                          "-txe 0 16 -tye 0 16 -outsize 32 32 -ot Float64 -of GTiff -l points points.vrt peer.tif && "
                          "gdal_translate -q -of XYZ peer.tif peer.xyz",
                          dir.c_str(), power);
            ASSERT_EQ(std::system(command), 0) << command;
            std::ifstream in(dir + "/peer.xyz");
            double x = 0, z = 0, v = 0;
            int compared = 0, agreed = 0, explained = 0;
            while (in >> x >> z >> v) {
                // Node indices come from the coordinates, so the order of the lines in the file
                // does not matter: 15.75 gives 31 + 1 = 32.
                const int i = static_cast<int>(std::lround((x - 0.25) / 0.5)) + 1;
                const int j = static_cast<int>(std::lround((z - 0.25) / 0.5)) + 1;
                ASSERT_TRUE(i >= 1 && i <= 32 && j >= 1 && j <= 32) << x << " " << z;
                const double ours = g.at(i, j);
                ++compared;
                // Relative tolerance, with a floor that keeps it at 5e-9 for values near zero.
                if (std::fabs(ours - v) <= 5e-6 * std::max(std::fabs(v), 1e-3)) {
                    ++agreed;
                    continue;
                }
                // The one way they part: points sharing a distance in a sector.
                const int nx = static_cast<int>(std::lround(x * 1000)), nz = static_cast<int>(std::lround(z * 1000));
                EXPECT_TRUE(sharedDistance(pts, nx, nz)) << "node " << x << " " << z << ": " << ours << " against " << v;
                ++explained;
            }
            // An empty or truncated output file would otherwise end the loop early without any
            // failure.
            EXPECT_EQ(compared, 32 * 32);
            // Even explained differences are limited to 10 of the 1024 nodes.
            EXPECT_GE(agreed, 32 * 32 - 10);
            RecordProperty("explained_p" + std::to_string(static_cast<int>(power)) + "_mode" + std::to_string(mode), explained);
        }
    }
}

}  // namespace
