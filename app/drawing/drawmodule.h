#pragma once
// Start and end of the drawing module: the class table of graphic objects,
// the drawing defaults, the object clipboard and its clipboard format.
#include <cstdint>

constexpr const char *kGraphicClipboardFormat = "Zelk_Graphic_Format";

// 1; the defaults and the clipboard are set up even when the font list fails.
int init_graf();
// Removes the clipboard format; 1.
int exitGraf();
// The text font and size of new objects follow the preferences again (after
// the configuration is read).
void applyDrawingTextDefaults();
