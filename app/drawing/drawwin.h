#pragma once
// The drawing window's procedure: painting, mouse and keys, menu commands
// and their states, the close question, dropped files, the chart thread's
// messages, and the render callback of the object clipboard.
#include <cstdint>

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct VyrWindow;
struct VyrMouseEvent;
struct VyrKeyEvent;

constexpr int32_t kObjectClipboardAskAbove = 500;

// Events of the application's own that drawing windows answer.
enum : int32_t {
    evToolChosen = 256,
    evRedispatchButton = 257,
    evChartDone = 275,  // the chart thread's; 277 to 281 are its other messages
    evChartFirstOther = 277,
    evChartLast = 281,
};

// Gesture codes of a press.
enum : int16_t { kGesturePlain = 0, kGestureShift = 2, kGestureDouble = 4, kGestureAlt = 8, kGestureRight = 16 };

// Menu state bits.
enum : int32_t { kMenuEnabled = 1, kMenuChecked = 2, kMenuUnchecked = 4, kMenuAskDesk = 8 };

int32_t drawingWindowProc(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
int drawingCommand(VyrWindow *window, int16_t command);
int32_t drawingMenuState(VyrWindow *window, int16_t command);
int drawingCloseQuery(VyrWindow *window);
void drawingButton(VyrWindow *window, const VyrMouseEvent *mouse);
void drawingKey(VyrWindow *window, const VyrKeyEvent *key);
int16_t gestureOf(const VyrMouseEvent *mouse);
void objectClipboardRender(int16_t operation, const char *formatName);

// The shell's macro run, reached through the worksheet's hook
// (app/worksheet/tablecmd.h, whose command numbers would clash with the
// drawing's).
int runCommandFileCmd(VyrWindow *window);
