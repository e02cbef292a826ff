#pragma once
// The Edit menu's commands on a drawing's selection: duplicate, cut, copy,
// paste, paste into boxes, and the precise resize of the selection to a box
// that they and the handle drag share.
#include <cstdint>
#include <vector>

#include "layer/core/vyrrect.h"

struct DrawingDoc;

int16_t duplicateSelection(DrawingDoc *doc);
int16_t copySelection(DrawingDoc *doc, int16_t cut);
// Appends copies of every record of the object clipboard, selected; 0 when memory ran out.
int16_t pasteObjectClipboard(DrawingDoc *doc);
void pasteCmd(DrawingDoc *doc);
// Moves and scales the selection so that the from box becomes the to box;
// 0 when the scaling of chart groups is refused. The to box grows by the
// selection's new bounds.
int16_t resizeSelection(DrawingDoc *doc, const VyrRect *from, VyrRect *to);
// Fit modes: 0 by the box's height, 1 by its width, 2 stretched, 3 centred at its own size.
int16_t fitSelectionIntoBox(DrawingDoc *doc, const VyrRect *box, int16_t mode);
// The options asked, then every directly selected box is replaced by a
// copy of the object clipboard fitted into it; 0 when nothing changed.
int16_t pasteIntoBoxes(DrawingDoc *doc);

struct PasteIntoBoxesSettings {
    int16_t fitMode;   // 0..3 as fitSelectionIntoBox, 4 series
    int16_t vertical;  // series direction
    int16_t noRemainder;
    int16_t percent;   // series spacing, 1..100
};
// What the dialog last chose, kept for the program's run.
PasteIntoBoxesSettings &pasteIntoBoxesSettings();
// Runs paste into boxes with the given settings, without the dialog.
int16_t pasteIntoBoxesWith(DrawingDoc *doc, const PasteIntoBoxesSettings &settings);

// The series cells of the boxes for the proportions of the clipboard's
// union u; false when memory ran out.
bool seriesCells(const std::vector<VyrRect> &boxes, const VyrRect &u, const PasteIntoBoxesSettings &settings,
                 std::vector<VyrRect> *cells);

int32_t objectClipboardCount();
void clearObjectClipboard();
// The printable frame of the drawing the clipboard's objects came from.
const VyrRect &clipboardSourceFrame();
