// Insert picture and the import of a picture dropped on a drawing window.
// Stand-ins until the metafile readers and the command are built: both say
// that pictures cannot be inserted yet (a drawing file and a GEM picture
// still open as drawings of their own).
#include "app/files/drawfile_services.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

int importPicture(VyrWindow *, const char *, FileType, int16_t) {
    vyrAlert(kAlertInsertPictureNotAvailable, 0);
    return 0;
}

void insertPictureCmd(DrawingDoc *) { vyrAlert(kAlertInsertPictureNotAvailable, 0); }
