#pragma once
// The fifteen marker symbols, drawn through the context's polygon, polyline,
// pie and arc operations (world units, centred on the point).
#include <cstdint>

struct VyrVgc;

constexpr int16_t kVyrMarkerCount = 15;

// One symbol of the given type (1-15) and size; size 0 draws nothing.
void vyrDrawMarker(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size);
// The same symbol as outlines only, changing no attribute (ghost outlines).
void vyrDrawMarkerOutline(VyrVgc *vgc, int16_t x, int16_t y, int16_t type, int16_t size);
