/*
 * Converts lengths between centimetres and the unit a drawing is set to, with every factor, name
 * and grid step taken from one table through a range-checked lookup.
 */
#include "app/drawing/units.h"

#include <cstdio>

#include "app/drawing/drawdoc.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

struct Unit {
    StringId name;
    double cmPerUnit;
    // Steps in the unit itself, not in centimetres: 0.5 in the inch row is 1.27 cm.
    double grid[6];
};

// Indexed by the kUnit constants, so the rows must stay in their order.
constexpr Unit kUnits[kUnitCount] = {
    {kStrUnitMillimetres, 0.1, {1, 2, 3, 5, 10, 20}},
    {kStrUnitCentimetres, 1.0, {0.1, 0.2, 0.3, 0.5, 1, 2}},
    {kStrUnitInches, 2.54, {0.03125, 0.0625, 0.125, 0.25, 0.5, 1}},
    {kStrUnitPoints, 0.0351, {3, 5, 10, 25, 50, 100}},
    {kStrUnitPicas, 0.0376, {3, 5, 10, 25, 50, 100}},
};

const Unit &unitOf(int16_t unit) { return kUnits[unit >= 0 && unit < kUnitCount ? unit : kUnitCm]; }
// A window without a drawing falls back to centimetres.
int16_t docUnit(VyrWindow *window) {
    const DrawingDoc *doc = drawingDocOf(window);
    return doc ? doc->unit : kUnitCm;
}

}  // namespace

void unitName(int16_t unit, char *buffer) { vyrGetStringCopy(unitOf(unit).name, buffer, kUnitNameMax); }
double unitFactor(int16_t unit) { return unitOf(unit).cmPerUnit; }
double unitToCm(int16_t unit, double value) { return value * unitFactor(unit); }
double cmToUnit(int16_t unit, double value) { return value / unitFactor(unit); }
void docUnitName(VyrWindow *window, char *buffer) { unitName(docUnit(window), buffer); }
double docUnitToCm(VyrWindow *window, double value) { return unitToCm(docUnit(window), value); }
double cmToDocUnit(VyrWindow *window, double value) { return cmToUnit(docUnit(window), value); }

void gridPresets(VyrWindow *window, double presets[6]) {
    const Unit &u = unitOf(docUnit(window));
    for (int i = 0; i < 6; ++i) presets[i] = u.grid[i];
}

// 600 page units make one centimetre: 1524 are 2.54 cm, so 1 in inches. A null buffer skips the
// name.
double unitsToUnitValue(int16_t unit, int32_t pageUnits, char *buffer) {
    if (buffer) unitName(unit, buffer);
    return pageUnits / 600.0 / unitFactor(unit);
}
