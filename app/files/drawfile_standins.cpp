/*
 * Bodies that do nothing: the picture import returns 0 without an alert, the others just return.
 */
#include "app/files/drawfile_services.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

int importPicture(VyrWindow *, const char *, FileType, int16_t) { return 0; }
void insertPictureCmd(DrawingDoc *) {}
void pasteFromSystemClipboard(DrawingDoc *) {}
void renderClipboardObjects() {}
