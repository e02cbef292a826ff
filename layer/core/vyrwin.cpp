/*
 * Ties platform frames to window records and carries events to each record's callback.
 * vyrWinCreate lists a record and attaches it to its frame; from then on vyrDocProc or vyrDeskProc
 * turns platform messages into events that deliver hands to the callback. A worker thread posts a
 * numbered message instead, and vyrWinSendEvent sleeps on a semaphore until layerMessage has
 * answered. Closing only hides a window, while vyrWinDelete frees the record, so code that has run
 * a callback looks the record up in the window list before writing to it.
 */
#include "layer/core/vyrwin.h"

#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/pf_window.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwingeom.h"
#include "layer/core/vyrfiletype.h"

namespace {
// One cross-thread send: the reply travels with its message, so an answer can
// only wake the sender it belongs to; posted events carry none. A message
// that its window drops on going answers 0.
struct SendSlot {
    // Created unposted by the sender, posted once by answered, and closed by the sender after its
    // wait.
    VyrSemaphore *semaphore;
    int32_t result;
};

// The result is stored before the semaphore is posted: the slot lies on the sender's stack and may
// be gone as soon as the sender wakes.
void answered(void *context, intptr_t answer) {
    auto *slot = static_cast<SendSlot *>(context);
    slot->result = static_cast<int32_t>(answer);
    vyrSemSet(slot->semaphore, 1);
}

// The windows a worker is sending to: a second sender to the same window
// waits until the first has its answer. Only the address is kept, never
// read through: the window may be gone by the time the turn comes.
std::mutex g_turnLock;
// One condition serves the waiters of all windows, so each rechecks its own window on waking.
std::condition_variable g_turnFree;
std::set<const VyrWindow *> g_turns;

// Holds a window's turn for the life of the object, so every return path of the sender gives it
// up.
class ReplyTurn {
public:
    explicit ReplyTurn(const VyrWindow *w) : w_(w) {
        std::unique_lock<std::mutex> lock(g_turnLock);
        g_turnFree.wait(lock, [w] { return g_turns.count(w) == 0; });
        g_turns.insert(w);
    }
    ~ReplyTurn() {
        std::lock_guard<std::mutex> lock(g_turnLock);
        g_turns.erase(w_);
        // Waking a single waiter could pick one that wants another window and leave the right one
        // asleep.
        g_turnFree.notify_all();
    }
    // A copy would give up the same turn twice and let a second sender in early.
    ReplyTurn(const ReplyTurn &) = delete;
    ReplyTurn &operator=(const ReplyTurn &) = delete;

private:
    const VyrWindow *w_;
};

// A full queue would be worth retrying; here a post fails only when the
// window or the session is gone, which no retry mends. The window is named
// by its record, which a worker never reads: it may be freed meanwhile.
bool postMessage(const VyrWindow *w, int code, intptr_t p1, intptr_t p2, SendSlot *slot = nullptr) {
    // Without a slot there is no answer function either, so a posted event leaves nothing behind
    // to wake.
    return pfPostToOwner(w, code, p1, p2, slot ? answered : nullptr, slot);
}

// Set when a window of kind 0 is created and cleared when that window is deleted.
VyrWindow *g_desk = nullptr;
// The window last activated; losing the activation does not clear it, only deleting the window
// does.
VyrWindow *g_active = nullptr;

// Null until vyrWinCreate attaches the record; both window procedures then ignore the message.
VyrWindow *recordOf(PfWindow *client) { return static_cast<VyrWindow *>(pfWindowData(client)); }

// The override replaces the normal callback and is not chained to it. With neither set the answer
// is 0, which evQueryClose takes as a refusal.
int32_t deliver(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    VyrEventCallback cb = w->overrideCallback ? w->overrideCallback : w->callback;
    return cb ? cb(w, event, p1, p2) : 0;
}

// Compares addresses only, so it can be asked about a record that has already been freed.
int indexIn(VyrArray *list, VyrWindow *w) {
    for (int32_t i = 0; i < list->count; ++i)
        if (vyrArrayPtr(list, i) == w) return i;
    return -1;
}

// A window not in the list is no error: vyrWinDelete calls this for the document list even after
// vyrWinClose has taken the window out.
void removeFrom(VyrArray *list, VyrWindow *w) {
    int i = indexIn(list, w);
    if (i >= 0) vyrArrayRemove(list, i);
}

// Shift sets both low bits, Control adds 4 and Alt adds 8, so Control with Shift gives 7.
int16_t shiftState(int modifiers) {
    int16_t s = 0;
    if (modifiers & pfAlt) s |= 8;
    if (modifiers & pfShift) s |= 3;
    if (modifiers & pfControl) s |= 4;
    return s;
}

// Gaining the activation updates the shared state before the callback hears of it; losing it only
// delivers the event.
void activation(VyrWindow *w, bool on) {
    if (on) {
        g_active = w;
        VyrArray *list = vyrWindowList();
        int i = indexIn(list, w);
        // The newest activation goes to the end of the list, so positions used by vyrWinGet shift
        // whenever another window is activated.
        if (i >= 0) vyrArrayMove(list, i, list->count - 1);
        vyrWinUpdateMenu(w);
        if (w->kind == 1) vyrHelpSetActive(w);
    }
    deliver(w, evActivate, on ? 1 : 0, 0);
}

// The key table of document windows; false when the key yields no code.
bool translateKey(const PfKeyInfo &k, VyrKeyEvent *out) {
    int16_t kind = 0, code = 0;
    switch (k.key) {
    case PfKey::NewLine:
    case PfKey::Enter: kind = 2; code = 1; break;
    case PfKey::F1: kind = 2; code = 2; break;
    case PfKey::Up: kind = 2; code = 3; break;
    case PfKey::Down: kind = 2; code = 4; break;
    case PfKey::Left: kind = 2; code = 5; break;
    case PfKey::Right: kind = 2; code = 6; break;
    case PfKey::Tab:
    case PfKey::BackTab: kind = 2; code = 7; break;
    case PfKey::Escape: kind = 2; code = 8; break;
    case PfKey::Insert: kind = 2; code = 9; break;
    case PfKey::Delete: kind = 2; code = 10; break;
    case PfKey::Backspace: kind = 2; code = 11; break;
    case PfKey::Home: kind = 2; code = 12; break;
    case PfKey::End: kind = 2; code = 13; break;
    case PfKey::PageUp: kind = 2; code = 14; break;
    case PfKey::PageDown: kind = 2; code = 15; break;
    case PfKey::F2: case PfKey::F3: case PfKey::F4: case PfKey::F5: case PfKey::F6:
    case PfKey::F7: case PfKey::F8: case PfKey::F9: case PfKey::F10: case PfKey::F11: case PfKey::F12:
        kind = 3;
        // Relies on F2 to F12 being consecutive in PfKey: F2 gives 2 and F12 gives 12. F1 is not
        // in this range; it has kind 2 above.
        code = static_cast<int16_t>(static_cast<int>(k.key) - static_cast<int>(PfKey::F2) + 2);
        break;
    default:
        // Reached only by keys not named above, so Enter or Tab keeps its kind 2 code even if it
        // carries a character.
        if (!k.hasCharacter) return false;
        kind = 1;
        code = k.character;
        break;
    }
    out->code = code;
    out->kind = kind;
    out->shift = shiftState(k.modifiers);
    out->reserved = 0;
    return true;
}

void paint(VyrWindow *w, PfWindow *client, const PfPaintInfo &info) {
    // The callback is left out while painting is switched off; the exposed parts are just filled
    // white.
    if (w->noPaint) {
        for (const PfRect &r : info.rects) pfFillRect(client, r, 0xFFFFFF);
        return;
    }
    if (!w->paintSpace) return;
    int n = 0;
    for (const PfRect &r : info.rects) {
        // Counted before the size test, so skipped rectangles use up the limit of 25 as well.
        if (n++ == 25) break;
        if (r.w < 0 || r.h < 0) continue;
        // The callback gets a pointer to this local, valid only during the two calls below.
        VyrRect vr{static_cast<int16_t>(r.x), static_cast<int16_t>(r.y), static_cast<int16_t>(r.w),
                   static_cast<int16_t>(r.h)};
        deliver(w, evPrePaint, reinterpret_cast<intptr_t>(&vr), 0);
        deliver(w, evPaint, reinterpret_cast<intptr_t>(&vr), 0);
    }
}

void mouse(VyrWindow *w, PfWindow *client, const PfMouseInfo &m, bool move) {
    VyrMouseEvent e{};
    if (!move) {
        // Other buttons are dropped before the focus is touched.
        if (m.button != 1 && m.button != 2) return;
        if (!pfHasFocus(client)) pfSetFocus(client);
        e.button = static_cast<int16_t>(m.button);
        e.pressed = m.action == PfMouseAction::Up ? 0 : 1;
        e.clicks = m.action == PfMouseAction::DoubleClick ? 2 : 1;
    }
    e.x = static_cast<int16_t>(m.x);
    // Turns the platform's distance from the top into one from the bottom: in a client 400 high, y
    // 30 becomes 370.
    e.y = static_cast<int16_t>(pfClientHeight(client) - m.y);
    e.shift = shiftState(m.modifiers);
    deliver(w, move ? evMouseMove : evButton, reinterpret_cast<intptr_t>(&e), 0);
}

// Cross-thread events, redraw requests and alert requests arrive as numbered messages.
bool layerMessage(VyrWindow *w, const PfMessage &m, intptr_t *result) {
    // The bounds match the 0 to 512 check in vyrWinSendEvent and vyrWinPostEvent; an event outside
    // them could be taken for another message.
    if (m.code >= kMsgEventBase && m.code <= kMsgEventBase + 512) {
        // Only the low 16 bits survive, with their sign: 0xFFFF becomes -1 and 0x12345 becomes
        // 0x2345. A direct call on the GUI thread returns the full value.
        auto r = static_cast<int32_t>(static_cast<int16_t>(deliver(w, m.code - kMsgEventBase, m.p1, m.p2) & 0xFFFF));
        // The answer goes back with the message itself, to its sender only. A
        // callback may have deleted its own window: a record that went is not written.
        if (indexIn(vyrWindowList(), w) >= 0) w->eventResult = r;
        *result = r;
        return true;
    }
    if (m.code == kMsgRedraw) {
        // Undoes the packing of vyrWinPostRedraw: x and w in the low halves, y and h in the high
        // ones. A size of 0 by 0 stands for the whole window.
        VyrRect r{static_cast<int16_t>(m.p1 & 0xFFFF), static_cast<int16_t>((m.p1 >> 16) & 0xFFFF),
                  static_cast<int16_t>(m.p2 & 0xFFFF), static_cast<int16_t>((m.p2 >> 16) & 0xFFFF)};
        vyrWinRedraw(w, (r.w > 0 || r.h > 0) ? &r : nullptr);
        *result = 1;
        return true;
    }
    if (m.code == kMsgAlert) {
        // The record comes as the second parameter and as the message's data: a
        // stray 4098 without both is no alert.
        auto *record = reinterpret_cast<VyrAlertRecord *>(m.p2);
        if (!record || m.data != record) {
            *result = 0;
            return true;
        }
        int32_t r = vyrAlertShowRecord(record);
        if (indexIn(vyrWindowList(), w) >= 0) w->eventResult = r;
        record->result = r;
        // Posted after the result is in the record, since the waiting side may read it at once.
        vyrSemSet(record->reply, 1);
        *result = r;
        return true;
    }
    return false;
}
}  // namespace

// Returns null after an alert if the record, the frame or the list entry can't be made, undoing
// the steps already taken. The first parameter is not used.
VyrWindow *vyrWinCreate(VyrWindow *, int16_t flags, int16_t kind, int16_t classId, const char *title,
                        VyrEventCallback callback) {
    auto *w = static_cast<VyrWindow *>(vyrMalloc(sizeof(VyrWindow)));
    if (!w) {
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    w->kind = kind;
    w->classId = classId;
    w->createFlags = flags;
    vyrArrayInit(&w->graphicsContexts, sizeof(void *));
    vyrArrayInit(&w->children, sizeof(void *));
    vyrArrayInit(&w->menuItemIds, sizeof(int16_t));

    PfFrameSpec spec;
    spec.title = title ? title : "";
    // The window of kind 0 takes none of the scroll, size or placement flags.
    if (kind == 0) {
        spec.controls = false;
        spec.sizeable = false;
    } else {
        spec.hScroll = (flags & kWinHScroll) != 0;
        spec.vScroll = (flags & kWinVScroll) != 0;
        spec.sizeable = (flags & kWinSizeable) != 0;
        spec.systemPlaced = (flags & kWinSystemPlaced) != 0;
    }
    // The record is attached only after the list entry exists: pmCreate finds none.
    PfWindow *client = nullptr;
    PfWindow *frame = pfFrameCreate(spec, kind == 0 ? vyrDeskProc : vyrDocProc, nullptr, &client);
    if (!frame) {
        vyrAlertBeep(kAlertNoWindow);
        vyrFree(w);
        return nullptr;
    }
    if (kind == 0) g_desk = w;
    w->frameWindow = frame;
    w->clientWindow = client;
    w->callback = callback;
    // The list holds the pointer itself, hence the address of w.
    if (!vyrArrayInsert(vyrWindowList(), vyrWindowList()->count, &w)) {
        vyrAlertBeep(kAlertOutOfMemory);
        // The record is not attached yet, so messages from this destruction find none and the
        // callback gets no evDestroy for a window it never saw created.
        pfFrameDestroy(frame);
        if (g_desk == w) g_desk = nullptr;
        vyrFree(w);
        return nullptr;
    }
    // From here on messages reach the callback, which was set above.
    pfWindowSetData(frame, w);
    pfWindowSetData(client, w);
    PfRect cr = pfClientScreenRect(client);
    w->clientArea = VyrRect{static_cast<int16_t>(cr.x), static_cast<int16_t>(cr.y), static_cast<int16_t>(cr.w),
                            static_cast<int16_t>(cr.h)};
    // The answer is not looked at, so a callback can't stop the creation here.
    vyrWinSendEvent(w, evCreate, 0, 0);
    return w;
}

// Null and the window of kind 0 are left alone, yet the call still returns 1.
int vyrWinOpen(VyrWindow *w, const VyrRect *rect) {
    if (!w || w->kind == 0) return 1;
    if (rect) {
        vyrWinSetRect(w, rect);
        w->clientArea = *rect;
    }
    // Bit 1 is the vertical bar and bit 2 the horizontal one, so a window with both passes 3.
    int16_t bars = static_cast<int16_t>(((w->createFlags & kWinVScroll) ? 1 : 0) | ((w->createFlags & kWinHScroll) ? 2 : 0));
    if (bars) vyrWinUpdateScrollBars(w, bars, 3);
    // Sent while the window is still hidden and isOpen is unset, so the callback can fill it
    // before the user sees it.
    vyrWinSendEvent(w, evOpened, 0, 0);
    w->isOpen = 1;
    pfWindowShow(w->frameWindow, true);
    pfWindowActivate(w->frameWindow);
    // Done before the menus are rebuilt, so that the rebuild finds the new window in the list. A
    // failure only raises the alert; the window stays open.
    if (!vyrArrayInsert(vyrDocumentList(), vyrDocumentList()->count, &w)) vyrAlertBeep(kAlertOutOfMemory);
    vyrMenuRebuildWindowMenus();
    return 1;
}

// Hides the window but keeps its record and frame. An evQueryClose answer whose low 16 bits are 0
// refuses, so 0x10000 refuses too.
int vyrWinClose(VyrWindow *w) {
    if (!w) return 0;
    if ((vyrWinSendEvent(w, evQueryClose, 0, 0) & 0xFFFF) == 0) return 0;
    if (w->kind == 1) {
        pfWindowShow(w->frameWindow, false);
        w->isOpen = 0;
        // Taken out before the rebuild, which would otherwise still find the window in the list.
        removeFrom(vyrDocumentList(), w);
        vyrMenuRebuildWindowMenus();
        vyrWinUpdateMenu(w);
    }
    return 1;
}

// Returns 0 with everything intact if the callback refuses, and 1 once the record is freed; the
// caller's pointer is then dead.
int vyrWinDelete(VyrWindow *w) {
    if (!w) return 0;
    // Only a window the user saw ends the program as the last one: one that
    // fails while it is being made and filled leaves the others' session alone.
    const bool wasShown = w->isOpen != 0;
    // A hidden window still holds a document: it is asked too.
    if (w->isOpen) {
        // vyrWinClose asks evQueryClose itself and clears isOpen, so the callback is asked just
        // once.
        if (!vyrWinClose(w)) return 0;
    } else if (w->kind == 1 && (vyrWinSendEvent(w, evQueryClose, 0, 0) & 0xFFFF) == 0) {
        return 0;
    }
    // Copied because the last test below runs after the record is freed.
    int16_t kind = w->kind;
    // Goes first, while record and callback are whole, so that a pmDestroy arriving now can still
    // be delivered.
    pfFrameDestroy(w->frameWindow);
    w->menuBar = nullptr;
    w->accelTable = nullptr;
    vyrWinFreeMenu(w);
    vyrArrayFree(&w->graphicsContexts);
    vyrArrayFree(&w->children);
    vyrArrayFree(&w->menuItemIds);
    removeFrom(vyrWindowList(), w);
    removeFrom(vyrDocumentList(), w);
    vyrRexxForgetWindow(w);
    if (g_active == w) g_active = nullptr;
    if (g_desk == w) g_desk = nullptr;
    vyrFree(w);
    // Counts open windows of kind 1 in any class; this window has already left the list.
    if (kind == 1 && wasShown && vyrWinCount(1, -1, 1) == 0) vyrAppQuitIfNoDocuments();
    return 1;
}

void vyrWinSetTitle(VyrWindow *w, const char *name) {
    if (!w) return;
    // The record keeps the name as far as it fits its buffer; the shorter cut below is only for
    // the title bar.
    std::snprintf(w->fileName, sizeof w->fileName, "%s", name ? name : "");
    char cut[128];
    vyrCopyTrimmed(cut, w->fileName, 127);
    char title[200];
    std::snprintf(title, sizeof title, "%s - %s", vyrAppName(), cut);
    pfWindowSetTitle(w->frameWindow, title);
    // A window that is not open needs no rebuild now; vyrWinOpen does one.
    if (w->isOpen) vyrMenuRebuildWindowMenus();
}

void vyrWinRedraw(VyrWindow *w, const VyrRect *r) {
    if (!w) return;
    if (r) {
        PfRect pr{r->x, r->y, r->w, r->h};
        pfInvalidate(w->clientWindow, &pr);
    } else {
        pfInvalidate(w->clientWindow, nullptr);
    }
}

// Returns the first match in list order, or null. The predicate should not add, move or delete
// windows, as the loop walks the live list.
VyrWindow *vyrWinFind(int (*predicate)(VyrWindow *, void *), void *argument) {
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i) {
        auto *w = static_cast<VyrWindow *>(vyrArrayPtr(list, i));
        if (predicate(w, argument)) return w;
    }
    return nullptr;
}

VyrWindow *vyrWinGet(int16_t index) {
    VyrArray *list = vyrWindowList();
    if (index < 0 || index >= list->count) return nullptr;
    return static_cast<VyrWindow *>(vyrArrayPtr(list, index));
}

// -1 for kind or class matches any, so (1, -1, 1) counts all open windows of kind 1.
int16_t vyrWinCount(int16_t kind, int16_t classId, int16_t openOnly) {
    VyrArray *list = vyrWindowList();
    int16_t n = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        auto *w = static_cast<VyrWindow *>(vyrArrayPtr(list, i));
        if (kind != -1 && w->kind != kind) continue;
        if (classId != -1 && w->classId != classId) continue;
        if (openOnly && !w->isOpen) continue;
        ++n;
    }
    return n;
}

VyrWindow *vyrWinDesk() { return g_desk; }
VyrWindow *vyrWinActive() { return g_active; }

void vyrWinTop(VyrWindow *w) {
    if (w) pfWindowActivate(w->frameWindow);
}

// A null callback brings back the one given at creation.
void vyrWinSetHandler(VyrWindow *w, VyrEventCallback cb) {
    if (w) w->overrideCallback = cb;
}

void vyrWinCapture(VyrWindow *w, int16_t on) {
    if (!w) return;
    pfCapture(w->clientWindow, on != 0);
    w->captured = on ? 1 : 0;
}

int vyrWinAddChild(VyrWindow *w, VyrForm *form, int16_t dockingMode) {
    if (!w || !vyrArrayInsert(&w->children, w->children.count, &form)) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    // Set only after the insertion has worked, so a failure leaves the form as it was.
    if (form) form->dockingMode = dockingMode;
    return 1;
}

// Drops the first entry for the form and leaves the form itself alone.
void vyrWinRemoveChild(VyrWindow *w, VyrForm *form) {
    if (!w) return;
    for (int32_t i = 0; i < w->children.count; ++i)
        if (vyrArrayPtr(&w->children, i) == form) {
            vyrArrayRemove(&w->children, i);
            return;
        }
}

int32_t vyrWinSendEvent(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    if (!w) return 0;
    if (vyrIsGuiThread()) return deliver(w, event, p1, p2);
    // Needed only on the worker's path, where the event becomes a message code; a direct call
    // takes any event number.
    if (event < 0 || event > 512) return 0;
    // From here on the record is not read: the GUI thread may delete the
    // window at any moment, and then the send answers 0.
    ReplyTurn turn(w);
    SendSlot slot{vyrSemCreate(0), 0};
    if (!slot.semaphore) return 0;
    // If the post fails no answer will come, so the wait is skipped and the result stays 0.
    if (postMessage(w, kMsgEventBase + event, p1, p2, &slot)) vyrSemWait(slot.semaphore);
    vyrSemClose(slot.semaphore);
    return slot.result;
}

// Returns before the event is handled, so anything p1 or p2 points to must live on until then.
void vyrWinPostEvent(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    if (!w || event < 0 || event > 512) return;
    postMessage(w, kMsgEventBase + event, p1, p2);
}

void vyrWinPostRedraw(VyrWindow *w, const VyrRect *r) {
    if (!w) return;
    intptr_t p1 = 0, p2 = 0;
    if (r && r->w > 0 && r->h > 0) {
        // The casts to 16 unsigned bits keep a negative x from spilling its sign into y. For x 10
        // and y 20, p1 is 0x14000A.
        p1 = (static_cast<uint16_t>(r->x)) | (static_cast<intptr_t>(static_cast<uint16_t>(r->y)) << 16);
        p2 = (static_cast<uint16_t>(r->w)) | (static_cast<intptr_t>(static_cast<uint16_t>(r->h)) << 16);
    }
    postMessage(w, kMsgRedraw, p1, p2);
}

void vyrWinSetNoPaint(VyrWindow *w, int16_t flag) {
    if (w) w->noPaint = flag;
}

int16_t vyrWinGetNoPaint(VyrWindow *w) { return w ? w->noPaint : 0; }

void vyrWinSetTimer(VyrWindow *w, int32_t periodMs) {
    // 35 is the timer number that vyrDocProc passes on as evTimer; a negative period is handed
    // over as 0.
    if (w && w->kind == 1) pfTimerSet(w->clientWindow, 35, periodMs > 0 ? periodMs : 0);
}

intptr_t vyrDocProc(PfWindow *client, const PfMessage &m) {
    VyrWindow *w = recordOf(client);
    if (!w) return 0;
    intptr_t result = 0;
    // Layer messages come first, so the switch sees only the platform's own.
    if (layerMessage(w, m, &result)) return result;
    switch (m.code) {
    case pmActivate:
        activation(w, m.p1 != 0);
        return 0;
    case pmTimer:
        if (m.p1 == 35) deliver(w, evTimer, 0, 0);
        return 0;
    case pmHelp:
        deliver(w, evHelp, 0, 0);
        return 1;
    case pmChar: {
        const auto *k = static_cast<const PfKeyInfo *>(m.data);
        if (!k || k->release) return 0;
        VyrKeyEvent e;
        if (!translateKey(*k, &e)) return 0;
        // F3 without modifiers deletes the window and never reaches the callback. The record may
        // be freed by then, so nothing follows but the return.
        if (e.kind == 3 && e.code == 3 && e.shift == 0) {
            vyrWinDelete(w);
            return 1;
        }
        deliver(w, evKey, reinterpret_cast<intptr_t>(&e), 0);
        return 1;
    }
    case pmButton:
        mouse(w, client, *static_cast<const PfMouseInfo *>(m.data), false);
        return 1;
    case pmMouseMove:
        mouse(w, client, *static_cast<const PfMouseInfo *>(m.data), true);
        return 1;
    case pmMove:
        vyrWinMoved(w);
        return 0;
    case pmSize:
        vyrWinSized(w, static_cast<int16_t>(m.p1), static_cast<int16_t>(m.p2));
        return 0;
    case pmDragOver: {
        // Only the default operation: a held key asks for copy, move or link.
        const auto *d = static_cast<const PfDropInfo *>(m.data);
        if (!d || d->modifiers) return 0;
        // One refused path refuses the whole drop.
        for (const std::string &path : d->paths)
            if ((deliver(w, evDragOver, vyrFileType(path.c_str()), 0) & 0xFFFF) == 0) return 0;
        return 1;
    }
    case pmDrop: {
        const auto *d = static_cast<const PfDropInfo *>(m.data);
        if (!d) return 0;
        for (const std::string &path : d->paths) {
            char full[kVyrFileNameMax];
            std::snprintf(full, sizeof full, "%s", path.c_str());
            // The path is a local buffer, valid only during the call. An answer of 0 leaves the
            // remaining files undelivered.
            if ((deliver(w, evDrop, reinterpret_cast<intptr_t>(full), vyrFileType(full)) & 0xFFFF) == 0) break;
        }
        return 1;
    }
    case pmMinimize:
        vyrWinMinimized(w, static_cast<int>(m.p1));
        return 0;
    case pmHScroll:
    case pmVScroll:
        vyrWinScrollRequest(w, m.code == pmVScroll, static_cast<int>(m.p1), static_cast<int>(m.p2));
        return 1;
    case pmCommand:
        vyrMenuClientCommand(w, static_cast<int16_t>(m.p1));
        return 1;
    case pmClose:
        // The callback may refuse, and then the window stays; the return value is 1 either way.
        vyrWinDelete(w);
        return 1;
    case pmDestroy:
        deliver(w, evDestroy, 0, 0);
        return 1;
    case pmPaint:
        paint(w, client, *static_cast<const PfPaintInfo *>(m.data));
        return 1;
    default:
        return 0;
    }
}

intptr_t vyrDeskProc(PfWindow *client, const PfMessage &m) {
    VyrWindow *w = recordOf(client);
    if (!w) return 0;
    intptr_t result = 0;
    if (layerMessage(w, m, &result)) return result;
    switch (m.code) {
    case pmDestroy:
        deliver(w, evDestroy, 0, 0);
        return 1;
    case pmClose:
        // Unlike a document window, this one is not deleted here: the application code gets the
        // request.
        vyrAppClosePosted(m.p1);
        return 1;
    case pmHelp:
        deliver(w, evHelp, 0, 0);
        return 1;
    case pmCommand:
        vyrMenuDeskCommand(static_cast<int16_t>(m.p1));
        return 1;
    case pmPaint:
        // The callback gets no paint events for this window; its background is filled directly.
        for (const PfRect &r : static_cast<const PfPaintInfo *>(m.data)->rects) pfFillRect(client, r, 0xCCCCCC);
        return 1;
    default:
        return 0;
    }
}
