#pragma once
// Menu bars, accelerators and popup menus of frames. Texts are in the layer's
// character set; "~" marks a mnemonic and a tab starts the key text.
#include <string>
#include <vector>

#include "platform/pf_window.h"

struct PfMenuEntry {
    int id = 0;                    // command id; titles carry their own id
    std::string text;
    bool separator = false;
    std::vector<PfMenuEntry> items;  // a title's drop-down
};

// A chosen item or accelerator reaches the frame's client as pmCommand with its id.
bool pfMenuBarSet(PfWindow *frame, const std::vector<PfMenuEntry> &titles);
void pfMenuBarRemove(PfWindow *frame);
bool pfMenuBarShown(PfWindow *frame);
// check: -1 leaves the check mark, 0 removes it, 1 shows it.
void pfMenuItemSetState(PfWindow *frame, int id, bool enabled, int check);
bool pfMenuItemEnabled(PfWindow *frame, int id);
bool pfMenuItemChecked(PfWindow *frame, int id);
bool pfMenuItemExists(PfWindow *frame, int id);
std::string pfMenuItemText(PfWindow *frame, int id);
void pfMenuItemSetText(PfWindow *frame, int id, const std::string &text);
void pfMenuItemRemove(PfWindow *frame, int id);
// Appends to the drop-down of the title with that id.
void pfMenuItemAppend(PfWindow *frame, int titleId, const PfMenuEntry &item);
// Simulates choosing an item (tests).
void pfMenuItemTrigger(PfWindow *frame, int id);

struct PfAccel {
    int modifiers;  // PfModifier bits
    PfKey key;      // a virtual key, or None with a character
    char character; // upper-case letter or digit
    int id;
};
void pfAccelSet(PfWindow *frame, const std::vector<PfAccel> &accels);
// Simulates the key of an accelerator (tests): true when one was bound to it.
bool pfAccelPress(PfWindow *frame, int modifiers, PfKey key, char character);

struct PfPopup;
PfPopup *pfPopupCreate();
bool pfPopupAdd(PfPopup *popup, const PfMenuEntry &item, bool enabled);
// Shows the menu at a screen point (top-left origin) and returns the chosen id, or -1.
int pfPopupTrack(PfPopup *popup, int x, int y);
void pfPopupDelete(PfPopup *popup);
// Tests answer popups without a person: the hook returns the id to choose.
using PfPopupHook = int (*)(const std::vector<PfMenuEntry> &items);
void pfSetPopupHook(PfPopupHook hook);

void pfFrameSetScreenRect(PfWindow *frame, const PfRect &rect);
