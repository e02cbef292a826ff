#pragma once
// The fifteen marker symbols, drawn through the context's polygon, polyline,
// pie and arc operations (world units, centred on the point).
#include <cstdint>

#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrvgc.h"

constexpr int16_t kVyrMarkerCount = 15;

// One symbol of the given type (1-15) and size; size 0 draws nothing.
void vyrDrawMarker(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size);
// The context's symbol drawn as vyrDrawMarker draws it, centred on a device
// point: as it comes out at any point of positive world coordinates that
// the mapping meets exactly, so that a device may draw it once and set it
// down at many points. 0, drawing nothing, for a mapping whose steps leave
// no such point in range.
int vyrDrawMarkerAt(VyrVgc *vgc, int16_t x, int16_t y);
// The same symbol as outlines only, changing no attribute (ghost outlines).
void vyrDrawMarkerOutline(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size);

// A filled symbol as a device draws it about its centre: one or two closed
// shapes whose points are device offsets from the centre (landscape and
// flip applied), with path flags (a circle is Bezier segments).
struct VyrMarkerShapes {
    int16_t count;
    int16_t points[2];
    VyrPoint at[2][13];
    uint8_t flags[2][13];
};
// 1 with the shapes of a filled symbol (types 3, 5, 7, 9, 12, 13, 14 and 15)
// of a size in world units on the context's device; 0 for the other types
// and for size 0.
int vyrMarkerFilledShapes(const VyrVgc *vgc, int16_t type, int16_t size, VyrMarkerShapes *out);
// 1 for the types drawn as filled shapes (those above), 0 for the others.
int vyrMarkerFilledKind(int16_t type);
// Whether a driver's marker slot may draw the context's symbol from its
// filled shapes: not in outlines only, not in a fill the device emulates,
// and not a circle of a pel's size, which is drawn as the dot it becomes.
int vyrMarkerDrawnFilled(const VyrVgc *vgc);
// For a driver's marker slot that does not draw the kind it is handed: the
// symbol vyrVgcMarker is drawing, drawn as a device without the slot gets it.
void vyrMarkerEmulate(VyrVgc *vgc);
// For a driver's marker slot that set the symbol vyrVgcMarker is handing it
// down whole as a stamp: pels that its look and device point alone decide.
void vyrMarkerSetAsStamp(VyrVgc *vgc);
// For a device releasing the space it sets stamps down on: the symbol last
// set down is forgotten, so that no context made later is taken for it.
void vyrMarkerForgetStamp();
// 1 when the last symbol handed to the context's marker slot was set down as
// a stamp.
int vyrMarkerStamped(const VyrVgc *vgc);
// 1 when the last symbol handed to the context's marker slot was set down as
// a stamp and a symbol of the type and size at the world point would be the
// same stamp at the same device point: on pels nothing has touched since, it
// would change none. Changes nothing on the context.
int vyrMarkerRepeatsStamp(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size);

// What the context's symbol looks like on its device: its kind and size, the
// mapping's scale and turn, and every attribute its drawing takes. Two
// symbols of equal looks (compared as bytes: no padding) differ only in place.
struct VyrMarkerLook {
    int16_t type, size, numX, numY, denX, denY, landscape, flipY, outlineOnly, mix, deviceLineWidth;
    VyrFillAttr fill;
    VyrLineAttr line;
};
VyrMarkerLook vyrMarkerLookOf(const VyrVgc *vgc);
