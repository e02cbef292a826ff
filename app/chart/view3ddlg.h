#pragma once
// The 3D view dialog of a chart drawing: the two view angles, the
// projection, the eye, the light and the strength of the shading, with a
// shaded preview of the chart's box in which the light (red) and the eye
// (blue) are dragged. The preview is a model of its own, turned, projected
// and shaded on the GUI thread with the chart's rotation, facing test and
// light; it never touches the scene a chart thread may be filling.
#include <cstdint>
#include <vector>

#include "app/plot/chartscene.h"
#include "app/plot/scenepass.h"

struct VyrWindow;
struct ChartDef;

// 1 when the dialog ran (confirmed or not), 0 when it could not or was
// refused: while the window's own chart is being drawn.
int view3dDialog(VyrWindow *window);

// The chart kinds whose box has depth walls.
int16_t previewHasDepth(int16_t kind, int16_t subkind);

// What the dialog edits and shows while it is open.
struct PreviewState {
    int16_t area[4] = {};  // x, y, width, height of the preview in the object
    int16_t grabX = 0, grabY = 0;
    int16_t lightDragging = 0, eyeDragging = 0;
    int16_t lightHandle[4] = {}, eyeHandle[4] = {};  // x, y, w, h
    int16_t strength = 0, azimuth = 0, elevation = 0;
    int16_t thirdAngle = 0;
    int16_t hasDepth = 0, pie = 0;
    int16_t projection = 0;
    int16_t prevAzimuth = 0, prevElevation = 0;
    double limitY = 0.0, scale = 1.0;  // half the drawing's height, its larger side (cm)
    double halfWidth = 0.0;            // half the drawing's width in whole centimetres
    double light[3] = {};
    double eye[3] = {}, prevEye[3] = {};  // x, y, distance (cm)
    int16_t extents[6] = {};              // of the last drawing, as the chart keeps them
    std::vector<ScenePrimitive> model;    // the preview model, projected and shaded
};

enum PreviewReason : int16_t { kPreviewAngles = 0, kPreviewEye = 1, kPreviewLight = 2, kPreviewStrength = 3 };

// The state of a chart as the dialog opens on it.
void previewStateFromChart(const ChartDef *chart, PreviewState *s);
// Writes what the dialog edits into the chart.
void previewStateToChart(const PreviewState &s, ChartDef *chart);
// The view the model is projected and shaded in.
SceneView previewView(const PreviewState &s);
// Builds, turns, projects and shades the model. 0 when a wall of the model
// would be seen from behind: the eye or the angles (by the reason) are then
// back at their previous values and the model is built from them.
int16_t previewTransform(PreviewState *s, int16_t reason);
// A new projection chosen from the list: the eye and angles it starts from.
void previewChooseProjection(PreviewState *s, int16_t projection);
// The handles' places from the light and the eye, and the reverse.
void placePreviewHandles(PreviewState *s);
void lightFromHandle(PreviewState *s);
void eyeFromHandle(PreviewState *s);
// The state of the dialog on the screen, null when none is open (for tests
// that watch the preview follow the fields).
const PreviewState *shownPreview();
// The grey of a shaded wall (255 white .. 0 black) as the preview paints it.
int16_t previewGrey(const ScenePrimitive &p);
