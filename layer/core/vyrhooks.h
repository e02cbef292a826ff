#pragma once
// Services that windows call in other parts of the layer: menus, help,
// geometry and scrolling, and the clipboard owner. Each is small here and
// grows where its own part of the layer is built.
#include <cstdint>

struct VyrWindow;
struct VyrRect;

// Menus: rebuild every window menu from the document list; refresh one
// window's menu states; route a command (to the window, else the desk).
void vyrMenuRebuildWindowMenus();
void vyrMenuRefreshState(VyrWindow *window);
void vyrMenuCommand(VyrWindow *window, int16_t commandId);
// The desk's window-menu items: help, next window, tile, cascade, documents.
void vyrMenuDeskCommand(int16_t id);

// Help: the window the help manager treats as active.
void vyrHelpSetActive(VyrWindow *window);


// Clipboard: the render callback of the current owner, if any.
using VyrClipRenderCallback = void (*)(int16_t code, const char *formatName);
int vyrClipSetOwner(VyrClipRenderCallback callback, int16_t formatFlags);
void vyrClipNotify(int16_t code);
