#pragma once
// The 3D view dialog of a chart drawing: the view angles, the projection and
// the depth of the chart. A stand-in until the dialog is built: the command
// says it is not available yet.
struct VyrWindow;

// 1 when the view was changed; 0.
int view3dDialog(VyrWindow *window);
