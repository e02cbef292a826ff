/*
 * Sets up the class table, the defaults and the object clipboard, then registers the clipboard
 * format; exitGraf undoes only that last step. The preferences must follow initGraphicDefaults,
 * whose values they overwrite.
 */
#include "app/drawing/drawmodule.h"

#include "app/drawing/docwindow.h"
#include "app/drawing/graphic.h"
#include "layer/core/vyrclip.h"

int init_graf() {
    initGraphicClasses();
    initGraphicDefaults();
    applyDrawingTextDefaults();
    createObjectClipboard();
    vyrClipRegisterFormat(kGraphicClipboardFormat);
    return 1;
}

int exitGraf() {
    vyrClipUnregisterFormat(kGraphicClipboardFormat);
    return 1;
}

void applyDrawingTextDefaults() {
    const DrawingPreferences p = drawingPreferences();
    // A negative font or a size of zero or less counts as unset and leaves the default alone.
    if (p.textFont >= 0) drawingDefaults.textFont = p.textFont;
    if (p.textSize > 0) drawingDefaults.textSize = p.textSize;
}
