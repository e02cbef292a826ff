#pragma once
// What the drawing window asks of the drawing files, the drawing clipboard
// and the picture import; the drawing reaches them through its hook table
// (app/drawing/drawhooks.h), which fileHooksForDrawings fills. Reading and
// saving are drawfile.cpp's, export and printing exportdlg.cpp's and
// exportdrv.cpp's, picture insertion insertpicture.cpp's and the drawing
// clipboard on the system clipboard drawclip.cpp's.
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
// Reads a GEM, Windows or OS/2 metafile, or the pictures of a drawing file,
// into the window's drawing as one group: 1 read (a type without a reader
// reads nothing), 0 failed or cancelled after its alert.
int importPicture(VyrWindow *window, const char *path, FileType type, int16_t flags);
// Asks for a picture file and inserts it: 1 inserted, 0 not.
int insertPictureCmd(DrawingDoc *doc);
void exportDrawingCmd(DrawingDoc *doc);
// Pastes a drawing or picture another program (or another run) put on the
// system clipboard: 1 something was fetched, 0 nothing there to paste.
int pasteFromSystemClipboard(DrawingDoc *doc);
// Puts the objects of the object clipboard on the system clipboard in every
// format offered for them: 1 done, 0 after the alert.
int renderClipboardObjects();
// The functions above as the drawing window reaches them, through the table
// the composition root installs (setDrawingFileHooks).
DrawingFileHooks fileHooksForDrawings();
