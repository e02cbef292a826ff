#include "app/files/drawfile_services.h"

#include "app/drawing/drawhooks.h"

DrawingFileHooks fileHooksForDrawings() {
    DrawingFileHooks h;
    h.save = saveDrawingCmd;
    h.print = printDrawingCmd;
    h.read = readDrawingFile;
    h.importPicture = importPicture;
    h.insertPicture = insertPictureCmd;
    h.exportPicture = exportDrawingCmd;
    h.pasteFromSystem = pasteFromSystemClipboard;
    h.renderClipboard = renderClipboardObjects;
    return h;
}
