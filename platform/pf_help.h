#pragma once
// The help window: panels of one help file, by id, with an index and contents.
#include <cstdint>
#include <string>

#include "platform/pf_window.h"

// Opens the help file; false when it is missing or damaged.
bool pfHelpOpen(const char *title, const char *fileName);
void pfHelpClose();
bool pfHelpIsOpen();
// Shows a panel; false when the file has no panel of that id.
bool pfHelpShow(int panel);
void pfHelpShowIndex();
void pfHelpShowContents();
// Back to what the help window showed before (Alt+Left); false when there is nothing before.
bool pfHelpBack();
// The help window's title: the panel's, or the help file's for the index and contents.
std::string pfHelpWindowTitle();
// A key pressed in the help window (tests): Escape, or else Alt+Left.
void pfHelpSimulateKey(bool escape);
// What the help window shows now (tests): its panel id, -1 for the index, -2 the contents, 0 nothing.
int pfHelpShownPanel();
std::string pfHelpShownText();
// The help window put where a window manager might place it (tests).
void pfHelpSimulatePlacement(int x, int y);
// Where the help window lies on the screen, its frame included (tests); empty when not shown.
PfRect pfHelpFrameRect();
// The window help windows belong to.
void pfHelpSetOwner(struct PfWindow *frame);

// F1 on a highlighted menu item: the hook gets the item's id and answers
// true when it showed help for it.
using PfMenuHelpHook = bool (*)(int itemId);
void pfMenuSetHelpHook(PfMenuHelpHook hook);
// Simulates F1 on a menu item of a frame (tests).
bool pfMenuHelpKey(struct PfWindow *frame, int itemId);
