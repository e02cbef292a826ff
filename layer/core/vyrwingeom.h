#pragma once
// Geometry of document windows: areas, scrolling in units, scroll bars,
// resizing that snaps to whole units, and docked forms.
#include <cstdint>

struct VyrWindow;
struct VyrRect;

void vyrWinScroll(VyrWindow *window, int32_t dx, int32_t dy);
// which: 1 vertical bar, 2 horizontal bar; what: 1 value, 2 thumb size.
void vyrWinUpdateScrollBars(VyrWindow *window, int16_t which, int16_t what);
void vyrWinCalcFrameRect(VyrWindow *window, const VyrRect *in, VyrRect *out, int16_t toClient);
void vyrWinSetRect(VyrWindow *window, const VyrRect *clientRect);
void vyrWinGetSize(VyrWindow *window, int16_t *width, int16_t *height);
int32_t vyrWinMaxScroll(int32_t unit, int32_t extent, int32_t workSize);

// Graphics contexts of a window follow its client height; the graphics layer
// installs what that means for its contexts.
using VyrWinHeightHook = void (*)(VyrWindow *window, int16_t clientHeight);
void vyrWinSetHeightHook(VyrWinHeightHook hook);
// Places the embedded forms of a window by their docking modes.
void vyrWinDockChildren(VyrWindow *window);

// Called by the window procedure.
void vyrWinMoved(VyrWindow *window);
void vyrWinSized(VyrWindow *window, int16_t width, int16_t height);
void vyrWinScrollRequest(VyrWindow *window, int vertical, int command, int position);
void vyrWinMinimized(VyrWindow *window, int minimized);
