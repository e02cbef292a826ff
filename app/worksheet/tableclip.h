#pragma once
// Cut, Copy and Paste of worksheet cells. Copied cells go into a hidden
// worksheet, the clipboard table, which stays the source of pastes inside the
// program; other programs get the cells from the system clipboard as CSV,
// rendered only when they ask. Text pasted from other programs goes through
// the worksheet import.
#include <cstdint>

#include "layer/core/vyralert.h"

struct VyrWindow;

// A clipboard of more cells than this asks before the program ends.
constexpr int64_t kClipboardAskCells = 500;

// Start-up and shut-down; both 1.
int initTableClipboard();
int termTableClipboard();

// Menu commands 43, 44 and 45 of a worksheet window.
void tableCutCmd(VyrWindow *window);
void tableCopyCmd(VyrWindow *window);
void tablePasteCmd(VyrWindow *window);

// The desk's render callback: 1 another program took the clipboard, 2 render
// the offered formats now, 4 the program is about to end.
void tableClipboardRender(int16_t event, const char *format);

// The range selected in the window into the clipboard table; 1, or 0 with the
// clipboard table left empty. Nothing happens (0) without a range.
int copyToClipboardTable(VyrWindow *window);
// The clipboard table into the window from its caret cell on; 1, or 0 after
// an alert with the cells pasted so far kept.
int pasteFromClipboardTable(VyrWindow *window);
// Frees the clipboard table's cells: no lines, no columns.
void clearClipboardTable();

// The window record through which the clipboard table is reached (it has no
// window on screen), and whether it holds what the system clipboard offers.
VyrWindow *clipboardTableWindow();
int16_t internalClipboardFlag();
