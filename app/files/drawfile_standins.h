#pragma once
// What the drawing window calls of the drawing files, the drawing clipboard
// and the picture import before they are in the program. Each keeps its
// contract and fails where it has a result, so nothing counts as done that
// was not; the drawing-file module takes its function out of here.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct VyrWindow;
struct DrawingDoc;

// Reads a drawing file (or a GEM picture) into the document; 1 read, 0 after its alert.
int readDrawingFile(DrawingDoc *doc, const char *path);
int importPicture(VyrWindow *window, const char *path, FileType type, int16_t flags);
void insertPictureCmd(DrawingDoc *doc);
void exportDrawingCmd(DrawingDoc *doc);
void pasteFromSystemClipboard(DrawingDoc *doc);
void renderClipboardObjects();
