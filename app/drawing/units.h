#pragma once
// The measurement units dialogs and read-outs show lengths in.
#include <cstdint>

struct VyrWindow;

constexpr int16_t kUnitMm = 0, kUnitCm = 1, kUnitInch = 2, kUnitPoint = 3, kUnitDidot = 4;
constexpr int kUnitCount = 5;
constexpr int kUnitNameMax = 16;

// A unit outside 0..4 is taken as centimetres.
void unitName(int16_t unit, char *buffer);
double unitFactor(int16_t unit);
double unitToCm(int16_t unit, double value);
double cmToUnit(int16_t unit, double value);
void docUnitName(VyrWindow *window, char *buffer);
double docUnitToCm(VyrWindow *window, double value);
double cmToDocUnit(VyrWindow *window, double value);
void gridPresets(VyrWindow *window, double presets[6]);
double unitsToUnitValue(int16_t unit, int32_t pageUnits, char *buffer);
