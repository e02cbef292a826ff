#pragma once
// Windows of the layer and the events their callbacks receive.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrrect.h"

struct PfWindow;
struct VyrWindow;
struct VyrSemaphore;

// p1 and p2 carry numbers or, for some events, pointers to records that live
// for the call: on this 64-bit system they are pointer-sized.
using VyrEventCallback = int32_t (*)(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
using VyrHelpIdCallback = int16_t (*)(int16_t commandId);

enum VyrEvent : int32_t {
    evCommand = 1,
    evPaint = 2,
    evButton = 3,
    evKey = 4,
    evSize = 5,
    evActivate = 6,
    evScroll = 7,
    evQueryClose = 9,
    evQueryMenuState = 10,
    evHelp = 11,
    evHelp2 = 12,
    evMouseMove = 13,
    evDestroy = 15,
    evCreate = 16,
    evTimer = 17,
    evWindowMenuBase = 18,
    evOpened = 20,
    evDragOver = 21,
    evDrop = 22,
    evMacroStart = 23,
    evMacroEnd = 24,
    evPrePaint = 26,
    // The application's own from here on.
    evSettingsChanged = 27,  // the screen settings changed; p1 the resolution
};

// Creation flags.
enum : int16_t {
    kWinHScroll = 1,
    kWinVScroll = 2,
    kWinSizeable = 0x10,
    kWinSystemPlaced = 0x20,
};

struct VyrMouseEvent {
    int16_t button;   // 1 left, 2 right
    int16_t pressed;  // 1 down, 0 up
    int16_t clicks;   // 1, or 2 for a double click
    int16_t x;
    int16_t y;        // client coordinates, origin top left
    int16_t shift;    // 3 shift, 4 control, 8 alternate, OR-ed
};

struct VyrKeyEvent {
    int16_t code;
    int16_t kind;  // 1 character, 2 control key, 3 function key
    int16_t shift;
    int16_t reserved;
};

// Paths keep their full length here; titles show them cut.
constexpr int kVyrFileNameMax = 1024;

struct VyrWindow {
    void *clientRecord;
    void *userData;
    int16_t classId;
    int16_t kind;  // 0 desk, 1 document window
    int16_t createFlags;
    int16_t isOpen;
    VyrRect hScrollArea;
    VyrRect vScrollArea;
    VyrRect workArea;
    VyrRect clientArea;
    int16_t minClientWidth, minClientHeight;
    int32_t scrollX, scrollY;
    int32_t extentX, extentY;
    int16_t unitWidth, unitHeight;
    char fileName[kVyrFileNameMax];
    VyrArray graphicsContexts;
    VyrEventCallback callback;
    VyrEventCallback overrideCallback;
    VyrHelpIdCallback helpIdCallback;
    int16_t helpPanel;
    int16_t captured;
    VyrArray children;
    VyrArray menuItemIds;
    int16_t noPaint;
    int32_t eventResult;
    VyrSemaphore *replySemaphore;
    PfWindow *frameWindow;
    PfWindow *menuBar;
    int16_t windowMenuTitle, windowMenuBase;
    void *menuTemplate;
    void *accelEntries;
    int16_t accelCount;
    void *accelTable;
    PfWindow *clientWindow;
    void *paintSpace;
};

VyrWindow *vyrWinCreate(VyrWindow *owner, int16_t flags, int16_t kind, int16_t classId, const char *title,
                        VyrEventCallback callback);
int vyrWinOpen(VyrWindow *window, const VyrRect *clientRect);
int vyrWinClose(VyrWindow *window);
int vyrWinDelete(VyrWindow *window);
void vyrWinSetTitle(VyrWindow *window, const char *fileName);
void vyrWinRedraw(VyrWindow *window, const VyrRect *rect);
VyrWindow *vyrWinFind(int (*predicate)(VyrWindow *window, void *argument), void *argument);
VyrWindow *vyrWinGet(int16_t index);
int16_t vyrWinCount(int16_t kind, int16_t classId, int16_t openOnly);
VyrWindow *vyrWinDesk();
VyrWindow *vyrWinActive();
void vyrWinTop(VyrWindow *window);
void vyrWinSetHandler(VyrWindow *window, VyrEventCallback callback);
void vyrWinCapture(VyrWindow *window, int16_t on);
struct VyrForm;
int vyrWinAddChild(VyrWindow *window, VyrForm *form, int16_t dockingMode);
void vyrWinRemoveChild(VyrWindow *window, VyrForm *form);

// Event delivery, on the GUI thread or from any other thread.
int32_t vyrWinSendEvent(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
void vyrWinPostEvent(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
void vyrWinPostRedraw(VyrWindow *window, const VyrRect *rect);
void vyrWinSetNoPaint(VyrWindow *window, int16_t flag);
// The window's one timer (id 35): a period above 0 starts or restarts it, 0 or less stops it.
void vyrWinSetTimer(VyrWindow *window, int32_t periodMs);
int16_t vyrWinGetNoPaint(VyrWindow *window);

// Window messages of the layer's own.
constexpr int kMsgEventBase = 5096;   // + event code 0..512
constexpr int kMsgRedraw = 4097;
constexpr int kMsgAlert = 4098;
constexpr int kMsgPopupEnd = 4100;

// The system procedures of the two window classes, for the frame and tests.
intptr_t vyrDocProc(PfWindow *client, const struct PfMessage &message);
intptr_t vyrDeskProc(PfWindow *client, const struct PfMessage &message);
