#pragma once
// Forms: a dialog window whose client holds controls addressed by id, the
// modal loop that runs it, and what the controls tell their form. No Qt type
// shows here; a form's frame and client are ordinary platform windows.
#include <cstdint>
#include <string>

#include "platform/pf_form_poll.h"
#include "platform/pf_window.h"

// Messages the form client's procedure receives beyond the window's own.
// Push buttons arrive as pmCommand (p1 the button's id, p2 0; p2 1 for a
// command that an accelerator asks for).
enum PfFormMsgCode : int {
    pmControl = 200,  // p1: control id, p2: PfNotify, data: const PfControlEvent *
};

enum PfNotify : int {
    nfClicked = 1,   // a check box or radio button was clicked
    nfChanged,       // an edit field's text or a spin button's value changed
    nfSelChanged,    // a list's or drop-down list's selection changed
    nfListEnter,     // Enter or a double click in a list box
    nfPageSelected,  // a notebook turned to a page: value is the page id
    nfPageDeleted,   // a notebook page was removed: value is its page id
    nfMouseDown,     // in a control the layer paints: x, y from its top-left corner
    nfMouseUp,
    nfDoubleClick,
    nfMouseMove,
};

struct PfControlEvent {
    int id;
    PfNotify what;
    int value;
    int x, y;
};

enum class PfControlKind {
    Static,      // a line of text
    GroupBox,    // a frame with a title
    Edit,        // one line of input
    MultiLine,   // several lines, word-wrapped, with a vertical scroll bar
    PushButton,
    CheckBox,
    TriStateBox,
    Radio,       // never checks itself: the layer groups radio buttons
    ListBox,
    DropDown,    // a list to choose from, no typing
    Spin,        // an integer with up and down arrows
    Notebook,    // tabbed pages on the right
    Plain,       // a client area the layer paints; mouse input arrives as notifications
};

struct PfControlSpec {
    PfControlKind kind = PfControlKind::Static;
    int id = 0;
    PfRect box{0, 0, 0, 0};  // client coordinates, top-left origin
    std::string text;        // layer character set; "~" marks the mnemonic of buttons
    bool visible = true;
    bool disabled = false;
    bool smallFont = false;
    bool centred = false;         // static texts
    bool defaultButton = false;   // push buttons
    bool noFocusOnClick = false;  // push buttons and plain areas acting as one
    bool readOnly = false;        // multi-line texts
    bool commandOnClick = false;  // plain areas that act as push buttons
    int textLimit = 0;            // edit fields, 0 for none
    int lower = 0, upper = 100, value = 0;  // spin buttons
};

struct PfFormSpec {
    std::string title;
    PfWindow *parentClient = nullptr;  // an embedded form lives inside this client
    int x = 0, y = 0;                  // top-left corner: on the screen, or in the parent's client
    int clientWidth = 0, clientHeight = 0;
};

// Creates a hidden form window: the frame has a title bar and a dialog border,
// or none when embedded. The client's procedure receives pmCreate before this
// returns. Returns the frame; *client gets the client.
PfWindow *pfFormCreate(const PfFormSpec &spec, PfWinProc clientProc, void *clientData, PfWindow **client);
// Destroys the form window with its controls; ends its modal loop if one runs.
void pfFormDestroy(PfWindow *frame);
bool pfFormAddControl(PfWindow *client, const PfControlSpec &spec);

// The window whose frame shows above `owner` (null: none).
void pfFormSetOwner(PfWindow *frame, PfWindow *owner);
// Moves and sizes a form window, its client filling it (an embedded form: in the parent's client).
void pfFormSetRect(PfWindow *frame, const PfRect &rect);
// Enables or disables a frame and everything in it (any platform window).
void pfFormEnableWindow(PfWindow *frame, bool enabled);
bool pfFormWindowEnabled(PfWindow *frame);

// Runs a nested loop on the message queue until pfFormEndModal for this client
// (result 1) or until the program is told to quit (result 0; the quit still
// ends every outer loop).
int pfFormRunModal(PfWindow *client);
void pfFormEndModal(PfWindow *client);
bool pfFormInModal(PfWindow *client);
// Delivers what is pending now, without waiting. A loop that polls at every
// step calls pfFormPollOften (platform/pf_form_poll.h) instead.
void pfFormPoll(PfWindow *client);

// Controls, by their form's client and their id. Calls for an id without a
// control do nothing and give 0, false or an empty text.
bool pfCtlExists(PfWindow *client, int id);
void pfCtlSetText(PfWindow *client, int id, const char *text);
std::string pfCtlText(PfWindow *client, int id);
void pfCtlSetTextLimit(PfWindow *client, int id, int limit);
int pfCtlTextLimit(PfWindow *client, int id);
void pfCtlEnable(PfWindow *client, int id, bool enabled);
bool pfCtlEnabled(PfWindow *client, int id);
void pfCtlShow(PfWindow *client, int id, bool visible);
bool pfCtlVisible(PfWindow *client, int id);  // shown when its form is shown
// Check state: 0 off, 1 on, 2 the third state. A control the layer paints
// keeps no state of its own: setting one repaints it.
void pfCtlSetCheck(PfWindow *client, int id, int state);
int pfCtlCheck(PfWindow *client, int id);
bool pfCtlSelectAll(PfWindow *client, int id);
bool pfCtlSetCursor(PfWindow *client, int id, int position);
// Selection of an edit field or multi-line text as character positions.
bool pfCtlSelection(PfWindow *client, int id, int *start, int *end);
bool pfCtlFocus(PfWindow *client, int id);
// Shows a push button as the one Enter answers (or not).
void pfCtlSetDefault(PfWindow *client, int id, bool isDefault);
// The id of the control holding the focus in this form, -1 for none.
int pfCtlFocused(PfWindow *client);
// Presses a push button (or a plain area acting as one) as a click would.
void pfCtlClick(PfWindow *client, int id);
// Repainting: later (null rect: all of the control), or at once; or at once
// only when paint is owed (the control was invalidated, or its text, check,
// enabling or showing set, since it last painted).
void pfCtlInvalidate(PfWindow *client, int id, const PfRect *rect);
void pfCtlRepaintNow(PfWindow *client, int id);
void pfCtlFlushPaint(PfWindow *client, int id);
// Whether any control of the form owes paint (pfFormPaintOwings tells when
// to ask).
bool pfFormOwesPaint(PfWindow *client);
PfRect pfCtlRect(PfWindow *client, int id);  // client coordinates
// Moves a control to a place given as pfCtlRect gives it.
void pfCtlMove(PfWindow *client, int id, int x, int y);
bool pfCtlSmallFont(PfWindow *client, int id);
PfControlKind pfCtlKind(PfWindow *client, int id);

// Lists and drop-down lists.
void pfListClear(PfWindow *client, int id);
// Inserts at position (beyond the end: at the end); the index it landed at, -1 on failure.
int pfListInsert(PfWindow *client, int id, int position, const char *text);
void pfListDelete(PfWindow *client, int id, int index);
int pfListCount(PfWindow *client, int id);
std::string pfListText(PfWindow *client, int id, int index);
void pfListSelect(PfWindow *client, int id, int index, bool on);
int pfListSelection(PfWindow *client, int id);  // the first selected entry, -1 for none
void pfListLock(PfWindow *client, int id, bool locked);

// Spin buttons.
void pfSpinSetLimits(PfWindow *client, int id, int lower, int upper);
void pfSpinSetValue(PfWindow *client, int id, int value);
// Takes what the user typed; the control's value.
int pfSpinValue(PfWindow *client, int id);

// Notebooks: pages show another form's client. Page ids are above 0.
int pfNotebookAddPage(PfWindow *client, int id, PfWindow *pageClient, const char *tabText);
void pfNotebookTurnTo(PfWindow *client, int id, int pageId);
void pfNotebookDeleteAll(PfWindow *client, int id);
int pfNotebookPageCount(PfWindow *client, int id);

// Tests drive forms as a person would: these queue input that the form gets
// once the loop runs. A key goes to the control that has the focus then.
void pfTestPostKey(PfWindow *client, PfKey key, int modifiers = 0);
// A click of the left button at a point of a control (-1, -1: its centre).
void pfTestPostClick(PfWindow *client, int id, int x = -1, int y = -1, bool doubleClick = false);
// Where entry `index` of a list box shows, in the list's own coordinates as
// pfTestPostClick takes them; empty when it is not in view.
PfRect pfTestListEntryRect(PfWindow *client, int id, int index);
// Calls fn(argument) from the loop, after what is queued before it.
void pfTestPostCall(void (*fn)(void *), void *argument);
// How many times a control has painted since it was made.
int pfTestControlPaints(PfWindow *client, int id);
// Writes a picture of the form window to a PNG file.
bool pfFormGrab(PfWindow *frame, const char *path);
