#pragma once
// Stand-ins for the drawing module, which is not in the program yet. Each
// keeps the name and the contract the drawing module will give it and does
// the least start-up and the desk need: drawings open as empty windows and
// open no file. The drawing module's own files replace this one and its .cpp.
#include <cstdint>

struct VyrWindow;

// Start and end of the drawing module; 1.
int init_graf();
int exitGraf();
// The drawing objects' clipboard, freed at the end.
void destroyObjectClipboard();
// The colour palette ("ZELK.PAL"), read at start-up.
void loadPalette();
// A drawing window: an empty one when no file is named, null for a file.
VyrWindow *openDrawing(const char *fileName, int16_t importFlag, int16_t newFlag, int16_t showFlag);
// 1 when the drawing file opened in a window.
int openDrawingFile(const char *path);
