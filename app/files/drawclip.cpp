// The drawing clipboard's side on the system clipboard: the objects copied
// passed to other programs, and pictures of other programs pasted. Stand-ins
// until it is built; copying and pasting between the program's own
// drawings goes through the object clipboard and works.
#include "app/files/drawfile_services.h"

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

void pasteFromSystemClipboard(DrawingDoc *) { vyrAlert(kAlertSystemPasteNotAvailable, 0); }

// Asked for by another program, or at the end of the run for the clipboard
// to keep: said once, since every later request would only repeat it.
void renderClipboardObjects() {
    static bool said = false;
    if (said) return;
    said = true;
    vyrAlert(kAlertSystemCopyNotAvailable, 0);
}
