#pragma once
// Insert picture: the file dialog's filter of the picture kinds and the
// clean-up after a picture import that did not finish.
#include <cstdint>

#include "app/files/drawfile_services.h"

// 1 when the file is listed under the filter: 0 every picture kind, 1
// drawings, 2 OS/2 metafiles, 3 Windows metafiles, 4 GEM pictures.
int16_t filterPicture(const char *fileName, int16_t filterIndex);
// The objects a drawing holds, the deleted ones gone.
int32_t drawingObjectCount(DrawingDoc *doc);
// Deletes the objects of groups still being built and the group records
// that gather none; returns the number of records looked at.
int32_t removeUnfinishedGroups(DrawingDoc *doc);
// What a picture reader's result leaves: for a reading error the alert
// naming the file, for a picture not read to its end (cancelled, or no
// memory) none of its objects; the drawing's own attributes come back after
// either. 1 when the picture was read whole and the import goes on.
int settlePictureImport(DrawingDoc *doc, int32_t result, const char *fileName);
