#pragma once
// The path node editor, the edit slot of freehand lines, polylines and
// paths (a double click, or a click with the reshape tool): the nodes and
// control points get handles to drag, and a popup menu on a node inserts,
// deletes, straightens, curves, breaks, joins and smooths. The editor works
// on a copy of the points and writes it back after every change; changing
// the structure, or any command on a freehand line or polyline, makes the
// object a path.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;
struct VyrWindow;

// 1 when the editor opened; 0 for another type, a path of fewer than two
// points, an editor already open, or no memory (said).
int16_t openNodeEditor(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y);
int nodeEditorOpen(const VyrWindow *window);
// The object being edited (it moves when its record is resized), or null.
GraphicObject *nodeEditorObject(const VyrWindow *window);
// The editor's current node, or -1 when none is open.
int32_t nodeEditorCurrent(const VyrWindow *window);

// The popup menu's commands, also the ids the menu gives.
enum NodeCommand : int16_t {
    kNodeInsert = 1,
    kNodeDelete,
    kNodeStraight,
    kNodeCurve,
    kNodeBreak,
    kNodeJoin,
    kNodeSmooth,
};
// Whether the popup would offer the command on the current node now.
int16_t nodeCommandEnabled(const VyrWindow *window, int16_t command);

// The point to move put on the far side of the node from the other point,
// at its own distance from the node; unchanged when the other is the node.
VyrPoint pathPointAlign(VyrPoint move, VyrPoint node, VyrPoint other);

void initNodeEditSlots(GraphicClass *classes);
