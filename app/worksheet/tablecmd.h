#pragma once
// The event callback of worksheet windows, their menu commands and the
// states of those commands.
#include <cstdint>

struct VyrWindow;

int32_t tableEventCallback(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
// 1 when the command is the worksheet's own (whatever it achieved), else 0
// so that the desk receives it.
int32_t tableCommand(VyrWindow *window, int16_t command);
// Menu state bits: 1 enabled, 0 disabled, 8 for commands the desk decides.
int32_t tableMenuState(VyrWindow *window, int16_t command);
