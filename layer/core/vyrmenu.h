#pragma once
// Menu bars and accelerators built from library menu trees, menu states asked
// of the window, the window menu, and popup menus.
#include <cstdint>
#include <string>

struct VyrWindow;
struct PfPopup;

int vyrWinLoadMenu(VyrWindow *window, const char *resourceName, int16_t tree, int16_t mask);
int vyrWinShowMenu(VyrWindow *window, int16_t show);
void vyrWinFreeMenu(VyrWindow *window);
void vyrWinUpdateMenu(VyrWindow *window);
int vyrWinCommandState(VyrWindow *window, int16_t id);
int vyrWinOwnItemState(VyrWindow *window, int16_t id);
void vyrWinCommand(VyrWindow *window, int16_t id);

struct VyrPopup {
    PfPopup *menu;
};
VyrPopup *vyrPopupCreate();
int vyrPopupAddItem(VyrPopup *popup, const char *text, int16_t id, int16_t enabled);
int16_t vyrPopupTrack(VyrPopup *popup, int16_t x, int16_t y);
void vyrPopupDelete(VyrPopup *popup);

// An item text in the library's notation, made ready for the menu.
struct VyrMenuText {
    std::string display;  // label, tab, key text; "~" before the mnemonic
    bool separator = false;
    bool hasAccel = false;
    int modifiers = 0;    // PfModifier bits
    int key = 0;          // PfKey as int, or 0 with a character
    char character = 0;
};
VyrMenuText vyrMenuParseText(const char *text, bool isTitle);

// Called by the window procedures.
void vyrMenuClientCommand(VyrWindow *window, int16_t id);
void vyrMenuDeskCommand(int16_t id);
void vyrMenuRebuildWindowMenus();
