#pragma once
// The scene pass: fit the recorded scene to the page, rotate it by the view
// angles in 14-bit fixed point, project it, hide faces turned away, shade the
// rest, move elements by their offsets, place the titles and hand every
// primitive to the drawing, in list order or for two pie subkinds in depth
// order. Coordinates are clamped to +-32700 with chartCoordOverflow set,
// never wrapped.
#include <cstdint>

#include "app/chart/chartdef.h"
#include "app/plot/chartscene.h"

class ChartDrawingTarget;

struct SceneView {
    int16_t extents[6] = {-32767, 32767, -32767, 32767, -32767, 32767};  // x max, x min, y max, y min, z max, z min
    int16_t cx = 0, cy = 0, cz = 0;
    double angles[3] = {};  // radians
    int16_t m[9] = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
    int16_t projection = 0;
    double eyeX = 0.0, eyeY = 0.0, distance = 0.0;  // plot units
    double f3x = 0.0, f3y = 0.0, f2x = 0.0, f2y = 0.0;
    double lightX = 0.0, lightY = 0.0, lightZ = 0.0, intensity = 0.0;
    int16_t shading = 1;
    int16_t lighting = 1;
};
extern SceneView sceneView;

// The view of a new drawing, from the chart definition: eye and light in
// plot units, projection mode, angles in radians, empty extents.
void setupSceneView(const ChartDef *chart);

// What the draw leaves of the scene: its records as they were drawn
// (projected, shaded, marked deleted), or nothing, each block of records
// given back as soon as it is drawn so that the objects made next can take
// its memory.
enum class SceneDrawn : uint8_t { Kept, Consumed };

void renderScene(ChartDef *chart, ChartDrawingTarget &target, SceneDrawn drawn = SceneDrawn::Kept);
int32_t fitScene(ChartDef *chart);
void rotateScene(const ChartDef *chart, int32_t first, int32_t last);
void translateScene(double dx, double dy, double dz, int32_t first, int32_t last);
void drawScene(ChartDef *chart, ChartDrawingTarget &target, SceneDrawn drawn = SceneDrawn::Kept);
// drawScene without the pick table's group objects.
void drawSceneObjects(ChartDef *chart, ChartDrawingTarget &target, SceneDrawn drawn = SceneDrawn::Kept);

void rotatePoint(ScenePoint *point);
void projectPoint(ScenePoint *point);
void extendExtents(const ScenePoint &point);
// The facing test and the tint of a face after projection.
void shadeFace(ScenePrimitive *p);
// The same in a view of its own (reads nothing of the chart thread's).
void shadeFaceIn(const SceneView &view, ScenePrimitive *p);
