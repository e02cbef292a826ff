#pragma once
// The shape-changing operations of the object classes (rotate, distort,
// mirror, convert to path) and the Mirror and Convert to paths commands.
// Rectangles, rounded rectangles and arcs that their own fields cannot
// hold after the change (turns that are not quarter turns, every distortion)
// become paths first, so a slot may resize and move the record: callers
// fetch it again by its index afterwards.
#include <cstdint>

#include "layer/graphics/vyrvgc.h"

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;

// Centre and angle (tenths of a degree), set up with vyrRotInit.
struct ObjRotation : VyrRotation {};

// The distort mode's record. Sizes are page units and must both be nonzero.
// In perspective mode the two shears switch the horizontal and the vertical
// pass on; the working values carry over from one point to the next.
struct ObjDistortion {
    int16_t referenceX, referenceY;
    int16_t width, height;
    int16_t shearX, shearY;
    int16_t currentX, currentY;
    int16_t farX, farY;
    int16_t farDx, farDy;
    double slope, baseSlope, intercept, verticalFactor, horizontalFactor;
    int16_t perspective;
};

void initTransformSlots(GraphicClass *classes);

// The record's payload replaced by count absolute points (and for a path
// their flags) of a point type; bounds recomputed. The record may move: *object
// follows it. 0 when memory runs out (nothing changed).
int16_t becomePoints(DrawingDoc *doc, GraphicObject **object, uint8_t type, const VyrPoint *points,
                     uint8_t *flags, int32_t count);

// Moves one point as the distortion says (the record's working values change).
void distortPoint(ObjDistortion *d, int16_t *x, int16_t *y);
// Corner radius of a rounded rectangle's path: 0.4 cm, at most half of each side.
int16_t roundBoxRadius(int16_t width, int16_t height);

// The selection mirrored about the centre of its bounds; leftRight 1 mirrors
// left-right, 0 top-bottom.
void mirrorSelection(DrawingDoc *doc, int16_t leftRight);
// Every selected line, rectangle, rounded rectangle and arc becomes a path;
// says so when none is selected or memory runs out.
void convertSelectionToPaths(DrawingDoc *doc);
