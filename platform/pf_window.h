#pragma once
// System windows for the layer: a frame with its client, window procedures,
// numbered messages posted and sent, and the message loop. No Qt type shows here.
#include <cstdint>
#include <string>
#include <vector>

struct PfWindow;  // a frame or a client window

struct PfRect {
    int x, y, w, h;  // top-left origin
};

// System messages a window procedure receives. Numbers from pmFirstUser up are
// the layer's own, posted or sent with pfPost / pfSend.
enum PfMsgCode : int {
    pmCreate = 1,
    pmDestroy,
    pmClose,       // the user asked to close the frame
    pmPaint,       // data: const PfPaintInfo *
    pmChar,        // data: const PfKeyInfo *
    pmButton,      // data: const PfMouseInfo *
    pmMouseMove,   // data: const PfMouseInfo *
    pmMove,        // the frame moved
    pmSize,        // p1, p2: new client width and height
    pmActivate,    // p1: 1 activated, 0 deactivated
    pmTimer,       // p1: timer id
    pmHelp,        // F1
    pmCommand,     // p1: command id
    pmHScroll,     // p1: PfScrollCmd, p2: track position
    pmVScroll,
    pmMinimize,    // p1: 1 the frame was minimised, 0 restored
    pmDragOver,    // data: const PfDropInfo *; answer 1 accepts
    pmDrop,        // data: const PfDropInfo *
    pmFirstUser = 4096
};

// Scroll requests; positions travel on a fixed scale of 0 to 1000.
enum PfScrollCmd : int { scLineUp = 1, scLineDown, scPageUp, scPageDown, scTrack, scSliderReleased, scEndScroll };

// Virtual keys the layer translates; everything else arrives as a character.
enum class PfKey : int {
    None = 0, Enter, NewLine, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right, Tab, BackTab, Escape, Insert, Delete, Backspace,
    Home, End, PageUp, PageDown, Space, Other
};
enum PfModifier : int { pfShift = 1, pfControl = 2, pfAlt = 4 };

struct PfKeyInfo {
    PfKey key;          // the virtual key, None for a plain character
    bool hasCharacter;  // a character came with the key
    uint8_t character;  // in the layer's character set
    bool release;
    int modifiers;      // PfModifier bits
};

enum class PfMouseAction : int { Down, Up, DoubleClick, Move };
struct PfMouseInfo {
    int button;  // 1 left, 2 right, 3 middle; 0 for moves
    PfMouseAction action;
    int x, y;    // bottom-up: the lowest pixel row of the client is y = 0
    int modifiers;
};

struct PfPaintInfo {
    std::vector<PfRect> rects;  // the update region, top to bottom, left to right
};
// A paint never has more rectangles than this: a region of more comes as its bounding rectangle.
constexpr int kPfPaintRectsMax = 16;

// Files dragged over or dropped on a client.
struct PfDropInfo {
    std::vector<std::string> paths;  // absolute, in the layer's character set
    int modifiers;                   // keys held: any of them asks for another operation than the default
};

struct PfMessage {
    int code;
    intptr_t p1;
    intptr_t p2;
    const void *data;
};

using PfWinProc = intptr_t (*)(PfWindow *window, const PfMessage &message);

struct PfFrameSpec {
    bool controls = true;      // title bar, system menu, border; false for an invisible frame
    bool sizeable = true;
    bool hScroll = false;
    bool vScroll = false;
    bool systemPlaced = true;  // let the window system choose position and size
    std::string title;         // layer character set
};

// Creates a hidden frame and its client. The client's procedure receives
// pmCreate before this returns. Returns the frame; *client gets the client.
PfWindow *pfFrameCreate(const PfFrameSpec &spec, PfWinProc clientProc, void *clientData, PfWindow **client);
// Destroys a frame and its client: the client's procedure receives pmDestroy first.
void pfFrameDestroy(PfWindow *frame);

void pfWindowSetData(PfWindow *window, void *data);
void *pfWindowData(PfWindow *window);
PfWindow *pfFrameOf(PfWindow *client);
PfWindow *pfClientOf(PfWindow *frame);

void pfWindowSetTitle(PfWindow *frame, const char *title);
std::string pfWindowTitle(PfWindow *frame);
void pfWindowShow(PfWindow *frame, bool visible);
bool pfWindowVisible(PfWindow *frame);
void pfWindowActivate(PfWindow *frame);
bool pfWindowIsActive(PfWindow *frame);
bool pfWindowHasHScroll(PfWindow *frame);
bool pfWindowHasVScroll(PfWindow *frame);
bool pfWindowSizeable(PfWindow *frame);

// Geometry: the client's rectangle in screen coordinates (top-left origin).
PfRect pfClientScreenRect(PfWindow *client);
void pfClientSetScreenRect(PfWindow *client, const PfRect &rect);
int pfClientWidth(PfWindow *client);
int pfClientHeight(PfWindow *client);

// A frame's scroll bar shows value 0..1000 with a thumb covering `thumb` of 1000.
void pfScrollBarSet(PfWindow *frame, bool vertical, int value, int thumb);
void pfScrollBarGet(PfWindow *frame, bool vertical, int *value, int *thumb);
// Moves the contents of a client rectangle by dx, dy pixels (positive: right, down)
// and marks the uncovered part for repainting.
void pfScrollPixels(PfWindow *client, const PfRect &area, int dx, int dy);
// The size the client of a frame takes when the frame gets a given size, and back.
// The frame counts as what the user sees: the window manager's title bar and
// border are part of it.
int pfFrameExtraWidth(PfWindow *frame);
int pfFrameExtraHeight(PfWindow *frame);
// Where the client starts inside that frame: the left border, and title bar with menu bar.
int pfFrameClientLeft(PfWindow *frame);
int pfFrameClientTop(PfWindow *frame);
// The window manager's decorations around a top-level window, as it reported
// them for the windows shown so far (an estimate before the first).
struct PfMargins {
    int left, top, right, bottom;
};
PfMargins pfFrameMargins();
// Resizes the frame so that its client gets this size (the frame's position stays).
void pfClientResize(PfWindow *client, int width, int height);
bool pfWindowMinimized(PfWindow *frame);
void pfWindowMinimize(PfWindow *frame, bool minimized);
bool pfWindowMaximized(PfWindow *frame);
// The screen as windows may use it: the area the window manager leaves free
// of panels. Frames the program places are kept inside it, title bar and all.
PfRect pfScreenRect();
// The window system's own id of a frame (an X window id), 0 when it has none yet; for tests that ask the X server.
uint64_t pfWindowSystemId(PfWindow *frame);
// The name of the window system in use ("xcb", "offscreen", ...).
std::string pfWindowSystemName();
// Requests the program has sent to its X display so far (those that ask
// for this count left out), -1 without an X display; for tests that count
// what reaches the display.
int64_t pfDisplayRequests();

// Marks part of a client (client coordinates, top-left) for repainting; null rect = all.
void pfInvalidate(PfWindow *client, const PfRect *rect);
// Fills a rectangle of the client's backing image with a colour (0xRRGGBB) and shows it.
void pfFillRect(PfWindow *client, const PfRect &rect, uint32_t rgb);
// The colour of one pixel of the client's backing image (tests, screenshots).
uint32_t pfPixel(PfWindow *client, int x, int y);

void pfSetFocus(PfWindow *client);
bool pfHasFocus(PfWindow *client);
void pfCapture(PfWindow *client, bool on);

// Simulates the mouse wheel over a client (tests): steps in eighths of a
// degree as the system reports them, 120 a notch; modifiers as PfModifier.
void pfSimulateWheel(PfWindow *client, int horizontal, int vertical, int modifiers);

// Simulates files dragged over and dropped on a client (tests): the answer of pmDragOver, or of pmDrop.
intptr_t pfSimulateDrag(PfWindow *client, const PfDropInfo &info, bool drop);

// The client's timer of an id: a period above 0 starts (or restarts) it, 0 stops it.
// Each tick arrives as pmTimer with the id.
void pfTimerSet(PfWindow *client, int id, int periodMs);

// Messages on the GUI thread. pfPost only queues; pfSend delivers at once.
bool pfPost(PfWindow *window, int code, intptr_t p1, intptr_t p2);
intptr_t pfSend(PfWindow *window, int code, intptr_t p1, intptr_t p2, const void *data = nullptr);

// Messages from any thread, to the client that carries `owner` as its data
// (pfWindowSetData). The owner is only a name: it may be a record that is
// already freed, for finding the client and posting to it are one step under
// a lock that destroying the window takes too. False, and nothing queued,
// when no client carries the owner any more.
//
// With `done`, a thread waits for the answer: done(context, answer) is called
// exactly once, on the GUI thread, with what the client's procedure answered,
// or with 0 when the message is dropped unhandled because its window went or
// the session ended. Without `done`, the message is only posted.
using PfReplyFunc = void (*)(void *context, intptr_t answer);
bool pfPostToOwner(const void *owner, int code, intptr_t p1, intptr_t p2, PfReplyFunc done = nullptr,
                   void *context = nullptr);
// Messages posted with `done` whose answer is still to come (tests).
int pfAwaitedCount();

// The message loop: runs until pfPostQuit's quit is taken. Nested loops for
// modal work run on the same queue; a quit ends them all.
int pfRunLoop();
void pfPostQuit();
// Delivers what is queued now, then returns (tests and long work).
void pfProcessEvents();
