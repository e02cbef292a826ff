#pragma once
// The chart core's commands of a worksheet window, by menu command: the
// worksheet passes them on through the hook start-up installs.
#include <cstdint>

struct VyrWindow;

// Statistics, histogram and the charts; 0 for a command that is not the
// chart core's, else the command's result (not used by the worksheet).
int chartCommand(VyrWindow *window, int16_t command);
