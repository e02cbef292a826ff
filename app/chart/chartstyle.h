#pragma once
// Charts made from style sheets: a saved chart drawing opened as a new,
// untitled drawing whose settings and layout are kept and whose data are
// replaced by the worksheet's selection.
#include <cstdint>

#include "app/shell/filerequest.h"

struct VyrWindow;

// The new chart window, or null when nothing was made (the user has been told).
VyrWindow *chartFromStyleSheet(VyrWindow *sheet, const char *path, int16_t rescale, int16_t zoomToPage);
// The dialog the menu command asks, and the remembered folder it starts in
// and keeps (a buffer of directorySize bytes).
void bindStyleSheetDialog(FileDialogFn dialog, char *directory, int32_t directorySize);
// Menu command: asks for the style sheet, then as chartFromStyleSheet.
int chartFromStyleSheetCmd(VyrWindow *window);
