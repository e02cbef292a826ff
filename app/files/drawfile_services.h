#pragma once
// What the drawing window asks of the drawing files, the drawing clipboard
// and the picture import; the drawing reaches them through its hook table
// (app/drawing/drawhooks.h), which fileHooksForDrawings fills. Reading and
// saving are drawfile.cpp's, export and printing exportdlg.cpp's and
// exportdrv.cpp's. Picture insertion (insertpicture.cpp) and the system
// clipboard (drawclip.cpp) are stand-ins that keep their contract and say
// that they are not available yet.
#include <cstdint>

#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrrect.h"

struct VyrWindow;
struct DrawingDoc;
struct DrawingFileHooks;

int saveDrawingCmd(DrawingDoc *drawing, const char *fileName, int16_t askForName, int16_t styleSheet);
// pdfFile, when given, is where the page goes instead of a printer.
int printDrawingCmd(DrawingDoc *drawing, int16_t withoutDialog, const char *pdfFile = nullptr);
// Reads a drawing file (or a GEM picture) into the document; 1 read, 0 after its alert.
int readDrawingFile(DrawingDoc *doc, const char *path);
int importPicture(VyrWindow *window, const char *path, FileType type, int16_t flags);
void insertPictureCmd(DrawingDoc *doc);
void exportDrawingCmd(DrawingDoc *doc);
void pasteFromSystemClipboard(DrawingDoc *doc);
void renderClipboardObjects();
// The functions above as the drawing window reaches them, through the table
// the composition root installs (setDrawingFileHooks).
DrawingFileHooks fileHooksForDrawings();
