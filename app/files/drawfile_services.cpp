/*
 * Fills a hook table with the drawing-file commands, so that the drawing window reaches them
 * through pointers; the lambdas drop the int results of their commands.
 */
#include "app/files/drawfile_services.h"

#include "app/drawing/drawhooks.h"

DrawingFileHooks fileHooksForDrawings() {
    DrawingFileHooks h;
    h.save = saveDrawingCmd;
    h.print = printDrawingCmd;
    h.read = readDrawingFile;
    h.importPicture = importPicture;
    h.insertPicture = [](DrawingDoc *doc) { insertPictureCmd(doc); };
    h.exportPicture = exportDrawingCmd;
    h.pasteFromSystem = [](DrawingDoc *doc) { pasteFromSystemClipboard(doc); };
    h.renderClipboard = [] { renderClipboardObjects(); };
    return h;
}
