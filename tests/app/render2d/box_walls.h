#pragma once
// What the chart scene holds of a 3D chart's box: its left wall (a thin slab
// along the depth at the left end), its back wall (a thin slab across the
// back), and its grid lines, each of which must lie on one wall, never run
// across the box from the front of one wall to the back of the other.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"

namespace boxwalls {

struct BoxWalls {
    bool leftWall = false, backWall = false;
    int32_t gridLines = 0, across = 0;
    bool referenceOnBack = false;  // a line at referenceY across the back wall
};

// left and right are the box's ends in plot units, back its depth (below 0);
// axes the upright axes whose walls and grids are looked at, referenceY the
// height of a reference line looked for.
inline BoxWalls boxWallsOf(int16_t left, int16_t right, int16_t back, std::initializer_list<int16_t> axes,
                           int16_t referenceY = -32767) {
    constexpr int16_t kThin = 600;  // a wall is thinner than a centimetre
    BoxWalls w;
    for (const ScenePrimitive &p : chartScene.list) {
        bool ours = false;
        for (int16_t a : axes) ours = ours || p.elementId == frameElementOf(a);
        if (!ours || p.points.size() < 2) continue;
        if (p.kind == kPrimQuad) {
            int16_t x0 = 32767, x1 = -32767, z0 = 32767, z1 = -32767;
            for (const ScenePoint &q : p.points) {
                x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
                z0 = std::min(z0, q.z), z1 = std::max(z1, q.z);
            }
            if (x1 <= left + 1 && x1 - x0 < kThin && z1 >= -1 && z0 <= back + 1) w.leftWall = true;
            if (x0 <= left + 1 && x1 >= right - 1 && z1 - z0 < kThin && z1 <= back + 1) w.backWall = true;
        } else if (p.kind == kPrimLine) {
            const ScenePoint &a = p.points[0], &b = p.points[1];
            if (a.y == referenceY && b.y == referenceY && a.z == back && b.z == back &&
                std::min(a.x, b.x) <= left + 1 && std::max(a.x, b.x) >= right - 1)
                w.referenceOnBack = true;
            if (a.y != b.y) continue;  // a wall's upright edge
            ++w.gridLines;
            if (a.x != b.x && a.z != b.z) ++w.across;
        }
    }
    return w;
}

}  // namespace boxwalls
