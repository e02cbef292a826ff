#pragma once
// Services that windows call in other parts of the layer: menus, help,
// geometry and scrolling, and the clipboard owner. Each is small here and
// grows where its own part of the layer is built.
#include <cstdint>

struct VyrWindow;
struct VyrRect;

// Help: the window the help manager treats as active, its index and contents.
void vyrHelpSetActive(VyrWindow *window);
void vyrHelpIndex();
void vyrHelpContents();

