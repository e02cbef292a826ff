// Windows, events and the quit protocol on the offscreen platform.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"

namespace {
// One callback call as the window saw it. For key, mouse and paint events p1 is a pointer, so
// recordingCallback copies what it points at; tests can then read the payload after the dispatch
// has returned. Only the member that fits the event is filled, the others stay zero.
struct Recorded {
    VyrWindow *window;
    int32_t event;
    intptr_t p1;
    VyrKeyEvent key;
    VyrMouseEvent mouse;
    VyrRect rect;
};

// Shared by every window that uses recordingCallback, the desk included. Most tests clear it right
// before the step they check, so that events from creating and opening do not count. The window
// pointers stay here after a delete and may then only be compared, not followed.
std::vector<Recorded> g_events;
// Only its address serves as the mark; the value is never read.
int g_refuseClose = 0;  // windows whose userData is &g_refuseClose refuse
std::vector<int16_t> g_clipCodes;

// The return value is the window's answer: 0 to evQueryClose refuses to close, 1 agrees. Event 300
// gets a number no other event returns, so the worker test can tell that its own answer came back.
int32_t recordingCallback(VyrWindow *w, int32_t event, intptr_t p1, intptr_t) {
    Recorded r{w, event, p1, {}, {}, {}};
    if (event == evKey) r.key = *reinterpret_cast<VyrKeyEvent *>(p1);
    if (event == evButton || event == evMouseMove) r.mouse = *reinterpret_cast<VyrMouseEvent *>(p1);
    if (event == evPaint || event == evPrePaint) r.rect = *reinterpret_cast<VyrRect *>(p1);
    // Recorded before answering, so a refused evQueryClose is counted too.
    g_events.push_back(r);
    if (event == evQueryClose) return w->userData == &g_refuseClose ? 0 : 1;
    if (event == 300) return 0x1234;
    return 1;
}

// Keeps the codes in the order asked. Since the layer asks at the end of the program, an empty
// g_clipCodes is how tests show that a quit did not go through.
void clipRender(int16_t code, const char *) { g_clipCodes.push_back(code); }

int countEvents(VyrWindow *w, int32_t event) {
    int n = 0;
    for (auto &r : g_events)
        if (r.window == w && r.event == event) ++n;
    return n;
}

class WindowTest : public ::testing::Test {
protected:
    // Creating the desk already goes through recordingCallback, so g_events need not be empty when
    // a test body starts. If an ASSERT fails here the body is skipped, but TearDown still runs.
    void SetUp() override {
        g_events.clear();
        g_clipCodes.clear();
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", recordingCallback);
        ASSERT_NE(desk, nullptr);
        vyrClipSetOwner(clipRender, 0);
    }
    // Documents go first, then the desk, then the queue is drained while the application is still
    // initialised. The clipboard owner is removed before all that, so ending the program no longer
    // calls clipRender.
    void TearDown() override {
        vyrClipSetOwner(nullptr, 0);
        while (VyrWindow *w = firstDocument()) {
            // A window still marked with g_refuseClose would refuse the delete, firstDocument
            // would find it again and this loop would never end.
            w->userData = nullptr;
            vyrWinDelete(w);
        }
        // Asks the layer instead of using the desk member, which keeps its old address even when a
        // quit has already deleted the desk.
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        vyrAppExit();
    }
    // Starts again from index 0 on each call, because every delete shifts the list. Kind 1 passes
    // over the desk, and null from vyrWinGet marks the end of the list.
    static VyrWindow *firstDocument() {
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (w->kind == 1) return w;
        return nullptr;
    }
    // The default flags give both scroll bars and a sizeable frame. The caller need not delete the
    // window, since TearDown removes whatever is left.
    VyrWindow *openDocument(int16_t flags = 0x1f) {
        VyrWindow *w = vyrWinCreate(desk, flags, 1, 2, "doc", recordingCallback);
        EXPECT_NE(w, nullptr);
        vyrWinOpen(w, nullptr);
        return w;
    }
    // Runs the message loop; a watchdog ends it if the program under test does not.
    static bool runLoopWithin(int ms) {
        // done lets the watchdog stop early, fired tells that it had to step in. It sleeps in
        // steps of 10 ms, so 5000 allows 500 steps, yet a loop that ends quickly waits for about
        // one step only.
        std::atomic<bool> done{false}, fired{false};
        std::thread watchdog([&] {
            for (int i = 0; i < ms / 10 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                fired = true;
                pfPostQuit();
            }
        });
        vyrAppRun();
        done = true;
        // The thread uses both flags by reference, so it must have finished before fired is read
        // and before they go out of scope.
        watchdog.join();
        return !fired;
    }
    VyrWindow *desk = nullptr;
    testsupport::BoxRecorder boxRecorder_;
};
}  // namespace

TEST(AppFrame, CopyTrimmedCutsLongTextsWithEllipsis) {
    // n limits the length without the terminator, and the dots count towards it: 25 letters with n
    // = 20 become 17 letters and "...". A text of exactly 20 stays whole.
    struct Case {
        const char *src;
        int n;
        const char *want;
    } cases[] = {
        {"Zelk", 20, "Zelk"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", 20, "ABCDEFGHIJKLMNOPQ..."},
        {"exactly twenty chars", 20, "exactly twenty chars"},
        {"", 20, ""},
    };
    for (const auto &c : cases) {
        char out[64];
        // Filled with a letter rather than zeros, so a missing terminator shows up as a wrong
        // text.
        std::memset(out, 'x', sizeof out);
        vyrCopyTrimmed(out, c.src, c.n);
        EXPECT_STREQ(out, c.want) << c.src;
        EXPECT_LE(std::strlen(out), static_cast<size_t>(c.n));
    }
}

TEST_F(WindowTest, InitRecordsNameAndMakesProgramDirectoryCurrent) {
    EXPECT_STREQ(vyrAppName(), "Zelk");
    char cwd[256];
    vyrDirGet(cwd);
    EXPECT_EQ(std::string(cwd), pfProgramDir());
    vyrAppExit();
    // The name has 25 characters, so its first 17 and three dots remain, the same limit of 20 as
    // above. TearDown's vyrAppExit then pairs with this second init.
    ASSERT_EQ(vyrAppInit("A name of twenty-five chr"), 1);
    EXPECT_STREQ(vyrAppName(), "A name of twenty-...");
}

TEST_F(WindowTest, FlagsChooseScrollBarsAndFrame) {
    VyrWindow *full = vyrWinCreate(desk, 0x1f, 1, 2, "a", recordingCallback);
    VyrWindow *thin = vyrWinCreate(desk, 0, 1, 2, "b", recordingCallback);
    EXPECT_TRUE(pfWindowHasHScroll(full->frameWindow));
    EXPECT_TRUE(pfWindowHasVScroll(full->frameWindow));
    EXPECT_TRUE(pfWindowSizeable(full->frameWindow));
    EXPECT_FALSE(pfWindowHasHScroll(thin->frameWindow));
    EXPECT_FALSE(pfWindowHasVScroll(thin->frameWindow));
    EXPECT_FALSE(pfWindowSizeable(thin->frameWindow));
    // No events are processed in this test, so evCreate must have arrived by the time vyrWinCreate
    // returned.
    EXPECT_EQ(countEvents(full, evCreate), 1);
    vyrWinDelete(full);
    vyrWinDelete(thin);
}

TEST_F(WindowTest, OpeningTheDeskShowsNothing) {
    EXPECT_EQ(vyrWinOpen(desk, nullptr), 1);
    EXPECT_FALSE(pfWindowVisible(desk->frameWindow));
    // As used in these tests, the first argument picks the kind (0 for the desk, 1 for documents),
    // the second a type with -1 for any, and a last argument of 1 counts open windows only.
    EXPECT_EQ(vyrWinCount(1, -1, 1), 0);
    EXPECT_EQ(vyrWinCount(0, -1, 0), 1);
}

TEST_F(WindowTest, OpenShowsListsAndSendsOpened) {
    VyrWindow *w = openDocument();
    EXPECT_TRUE(pfWindowVisible(w->frameWindow));
    EXPECT_EQ(w->isOpen, 1);
    EXPECT_EQ(countEvents(w, evOpened), 1);
    EXPECT_EQ(vyrWinCount(1, 2, 1), 1);
    EXPECT_EQ(vyrDocumentList()->count, 1);
}

// A refused close must change nothing: the callback answers 0, vyrWinClose passes that on, and the
// window stays visible and in both lists.
TEST_F(WindowTest, RefusedCloseLeavesWindowShownAndListed) {
    VyrWindow *w = openDocument();
    w->userData = &g_refuseClose;
    EXPECT_EQ(vyrWinClose(w), 0);
    EXPECT_TRUE(pfWindowVisible(w->frameWindow));
    EXPECT_EQ(vyrWinCount(1, -1, 1), 1);
    EXPECT_EQ(vyrDocumentList()->count, 1);
}

TEST_F(WindowTest, HiddenWindowIsAskedBeforeItIsDeleted) {
    VyrWindow *w = openDocument();
    VyrWindow *other = openDocument();  // keeps the program from quitting
    (void)other;
    // Closing hides the window but does not free it, so w can still be used below.
    ASSERT_EQ(vyrWinClose(w), 1);
    EXPECT_EQ(w->isOpen, 0);
    w->userData = &g_refuseClose;
    g_events.clear();
    EXPECT_EQ(vyrWinDelete(w), 0);
    // The window already agreed once, to vyrWinClose. Deleting asks again even though it is
    // hidden, and a refusal must come before evDestroy is sent.
    EXPECT_EQ(countEvents(w, evQueryClose), 1);
    EXPECT_EQ(countEvents(w, evDestroy), 0);
    w->userData = nullptr;
    EXPECT_EQ(vyrWinDelete(w), 1);
}

TEST_F(WindowTest, DeletingTheLastWindowRequestsTheQuit) {
    VyrWindow *w = openDocument();
    g_events.clear();
    ASSERT_EQ(vyrWinDelete(w), 1);
    // The desk records into the same list, so exactly two events also shows that the desk has not
    // been asked yet: the quit is requested here but carried out by the loop.
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].event, evQueryClose);
    EXPECT_EQ(g_events[1].event, evDestroy);
    EXPECT_EQ(vyrWinActive(), nullptr);
    // The desk's close request ends the loop, and only then says goodbye to the clipboard.
    // An owner that keeps its offer is asked to render it while it still can.
    EXPECT_TRUE(runLoopWithin(5000));
    EXPECT_EQ(g_clipCodes, (std::vector<int16_t>{4, 2}));
}

// The next file opened before the loop runs (a macro's, or one whose reading
// polls a progress form) is not closed under its opener by that quit.
TEST_F(WindowTest, AWindowMadeAfterTheLastWasDeletedOutlivesItsQuit) {
    // Leaves a quit request waiting in the queue. The next window is made before pfProcessEvents
    // delivers that request; this order is the whole point of the test.
    ASSERT_EQ(vyrWinDelete(openDocument()), 1);
    VyrWindow *next = vyrWinCreate(desk, 0x1f, 1, 2, "doc", recordingCallback);
    ASSERT_NE(next, nullptr);
    g_events.clear();
    pfProcessEvents();
    EXPECT_EQ(countEvents(next, evDestroy), 0);
    // The last argument is 0 because next has not been opened yet and would not count as open.
    ASSERT_EQ(vyrWinCount(1, -1, 0), 1);
    EXPECT_TRUE(g_clipCodes.empty()) << "the end did not come";
    // Shown and closed in its turn, it ends the program as the first did.
    vyrWinOpen(next, nullptr);
    ASSERT_EQ(vyrWinDelete(next), 1);
    EXPECT_TRUE(runLoopWithin(5000));
}

TEST_F(WindowTest, QuitWithNoDocumentEndsAtOnce) {
    vyrAppQuit();
    EXPECT_TRUE(runLoopWithin(5000));
    EXPECT_EQ(g_clipCodes, (std::vector<int16_t>{4, 2}));
}

TEST_F(WindowTest, QuitDeletesWindowsInListOrder) {
    openDocument();
    openDocument();
    // Delivers pending activations first. Activation moves a window to the end of the list, so one
    // arriving later would spoil the order collected below.
    pfProcessEvents();
    std::vector<VyrWindow *> listed;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
        if (w->kind == 1) listed.push_back(w);
    g_events.clear();
    vyrAppQuit();
    EXPECT_TRUE(runLoopWithin(5000));
    std::vector<VyrWindow *> destroyed;
    for (auto &r : g_events)
        if (r.event == evDestroy) destroyed.push_back(r.window);
    // The events are not filtered by window, so equality also means that no evDestroy was recorded
    // for the desk. The pointers are compared as addresses only, as the windows are gone.
    EXPECT_EQ(destroyed, listed);
    EXPECT_EQ(vyrWinCount(1, -1, 0), 0);
}

// The quit deletes windows one at a time and asks each in its turn. So a is already gone when b
// refuses, and giving up the quit does not bring it back.
TEST_F(WindowTest, RefusingSecondWindowAbandonsTheQuit) {
    VyrWindow *a = openDocument();
    VyrWindow *b = openDocument();
    // Make the window list order certain: a first, then b.
    VyrArray *list = vyrWindowList();
    // The desk and the two documents.
    ASSERT_EQ(list->count, 3);
    b->userData = &g_refuseClose;
    int ia = -1, ib = -1;
    for (int i = 0; i < list->count; ++i) {
        if (vyrArrayPtr(list, i) == a) ia = i;
        if (vyrArrayPtr(list, i) == b) ib = i;
    }
    // With the list as desk, b, a, this moves b from index 1 to index 2 and leaves a in front of
    // it.
    if (ib < ia) vyrArrayMove(list, ib, list->count - 1);
    vyrAppQuit();
    // Not runLoopWithin: a refused quit does not end the loop, which would then run until the
    // watchdog fires.
    pfProcessEvents();
    EXPECT_EQ(vyrWinCount(1, -1, 0), 1);
    EXPECT_EQ(vyrWinGet(0) == b || vyrWinGet(1) == b, true);
    EXPECT_TRUE(pfWindowVisible(b->frameWindow));
    EXPECT_TRUE(g_clipCodes.empty()) << "the clipboard must not hear of an end that did not come";
}

TEST_F(WindowTest, KeysTranslateToCodes) {
    VyrWindow *w = openDocument();
    VyrWindow *keep = openDocument();
    (void)keep;
    // Kind 1 is a character with its own code, 2 a named key with a code of the layer, 3 a
    // function key with its number. Shift is 3, control 4 and alt 8. Enter and NewLine carry '\r'
    // but still become named keys, while the space stays a character.
    struct Case {
        PfKeyInfo key;
        int16_t kind, code, shift;
    } cases[] = {
        {{PfKey::Enter, true, '\r', false, 0}, 2, 1, 0},
        {{PfKey::NewLine, true, '\r', false, 0}, 2, 1, 0},
        {{PfKey::Space, true, ' ', false, 0}, 1, 32, 0},
        {{PfKey::None, true, 'a', false, pfAlt}, 1, 'a', 8},
        {{PfKey::F3, false, 0, false, pfShift}, 3, 3, 3},
        {{PfKey::F12, false, 0, false, pfControl}, 3, 12, 4},
        {{PfKey::Backspace, false, 0, false, 0}, 2, 11, 0},
        {{PfKey::BackTab, false, 0, false, pfShift}, 2, 7, 3},
        {{PfKey::PageDown, false, 0, false, 0}, 2, 15, 0},
    };
    for (const auto &c : cases) {
        g_events.clear();
        pfSend(w->clientWindow, pmChar, 0, 0, &c.key);
        // Stops the test if nothing came, since back() on an empty list is undefined.
        ASSERT_EQ(countEvents(w, evKey), 1);
        EXPECT_EQ(g_events.back().key.kind, c.kind);
        EXPECT_EQ(g_events.back().key.code, c.code);
        EXPECT_EQ(g_events.back().key.shift, c.shift);
    }
    g_events.clear();
    // The fourth member marks a key being released. Neither a release nor an unknown key may reach
    // the callback, and pfSend gives 0 for both.
    PfKeyInfo release{PfKey::None, true, 'a', true, 0};
    PfKeyInfo other{PfKey::Other, false, 0, false, 0};
    EXPECT_EQ(pfSend(w->clientWindow, pmChar, 0, 0, &release), 0);
    EXPECT_EQ(pfSend(w->clientWindow, pmChar, 0, 0, &other), 0);
    EXPECT_EQ(countEvents(w, evKey), 0);
}

// Plain F3 is used up by the layer and deletes the window without an evKey; with shift held it
// arrives as an ordinary function key, as in the table above. The second document keeps this from
// being the last delete.
TEST_F(WindowTest, F3AloneDeletesTheWindow) {
    VyrWindow *w = openDocument();
    VyrWindow *keep = openDocument();
    PfKeyInfo f3{PfKey::F3, false, 0, false, 0};
    g_events.clear();
    pfSend(w->clientWindow, pmChar, 0, 0, &f3);
    EXPECT_EQ(vyrWinCount(1, -1, 0), 1);
    // Index 0 is the desk. From here on w points at a deleted window.
    EXPECT_EQ(vyrWinGet(1), keep);
    for (auto &r : g_events) EXPECT_NE(r.event, evKey);
}

TEST_F(WindowTest, MouseCoordinatesCountFromTheTop) {
    VyrWindow *w = openDocument();
    int h = pfClientHeight(w->clientWindow);
    ASSERT_GT(h, 0);
    // The platform counts y upwards from the bottom, the layer downwards from the top, as height
    // minus y. So y = 0 becomes h and y = h - 1 becomes 1.
    PfMouseInfo bottomLeft{1, PfMouseAction::Down, 0, 0, 0};
    PfMouseInfo topLeft{1, PfMouseAction::Up, 0, h - 1, pfControl};
    PfMouseInfo rightDouble{2, PfMouseAction::DoubleClick, 5, 7, 0};
    g_events.clear();
    pfSend(w->clientWindow, pmButton, 0, 0, &bottomLeft);
    pfSend(w->clientWindow, pmButton, 0, 0, &topLeft);
    pfSend(w->clientWindow, pmButton, 0, 0, &rightDouble);
    ASSERT_EQ(countEvents(w, evButton), 3);
    // References into g_events hold only until the next event is recorded, so nothing may be sent
    // while they are in use.
    auto &a = g_events[g_events.size() - 3].mouse;
    auto &b = g_events[g_events.size() - 2].mouse;
    auto &c = g_events[g_events.size() - 1].mouse;
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, h);
    EXPECT_EQ(a.pressed, 1);
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(b.pressed, 0);
    EXPECT_EQ(b.shift, 4);
    EXPECT_EQ(c.button, 2);
    // A double click arrives as one event that counts as a press.
    EXPECT_EQ(c.pressed, 1);
    EXPECT_EQ(c.clicks, 2);
}

TEST_F(WindowTest, PaintSendsAtMost25RectanglePairs) {
    VyrWindow *w = openDocument();
    int dummy;
    w->paintSpace = &dummy;
    PfPaintInfo info;
    // Five rectangles more than the limit; those get no event of their own.
    for (int i = 0; i < 30; ++i) info.rects.push_back(PfRect{i * 3, 0, 2, 2});
    g_events.clear();
    pfSend(w->clientWindow, pmPaint, 0, 0, &info);
    EXPECT_EQ(countEvents(w, evPrePaint), 25);
    EXPECT_EQ(countEvents(w, evPaint), 25);
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].event, evPrePaint);
    EXPECT_EQ(g_events[1].event, evPaint);
    EXPECT_EQ(g_events[1].rect.x, 0);
    EXPECT_EQ(g_events[1].rect.w, 2);
    // dummy is a local, and the window lives on until TearDown, so the pointer is taken back
    // first.
    w->paintSpace = nullptr;
}

TEST_F(WindowTest, NoPaintFillsWhiteAndSendsNothing) {
    VyrWindow *w = openDocument();
    int dummy;
    w->paintSpace = &dummy;
    PfRect r{0, 0, 4, 4};
    // A colour other than white, so the white found later must come from the paint message.
    pfFillRect(w->clientWindow, r, 0x123456);
    ASSERT_EQ(pfPixel(w->clientWindow, 1, 1), 0x123456u);
    vyrWinSetNoPaint(w, 1);
    PfPaintInfo info;
    info.rects.push_back(r);
    g_events.clear();
    pfSend(w->clientWindow, pmPaint, 0, 0, &info);
    EXPECT_EQ(countEvents(w, evPaint), 0);
    EXPECT_EQ(countEvents(w, evPrePaint), 0);
    EXPECT_EQ(pfPixel(w->clientWindow, 1, 1), 0xFFFFFFu);
    w->paintSpace = nullptr;
}

TEST_F(WindowTest, TitleJoinsApplicationNameAndCutFileName) {
    VyrWindow *w = openDocument();
    vyrWinSetTitle(w, "/data/results.ztf");
    EXPECT_STREQ(w->fileName, "/data/results.ztf");
    EXPECT_EQ(pfWindowTitle(w->frameWindow), "Zelk - /data/results.ztf");
    // 130 characters in all. The title keeps 124 of them and three dots, 127 together, behind the
    // seven characters of "Zelk - ".
    std::string longName(127, 'n');
    longName += "XYZ";
    vyrWinSetTitle(w, longName.c_str());
    EXPECT_EQ(std::string(w->fileName), longName) << "the document keeps its whole name";
    std::string title = pfWindowTitle(w->frameWindow);
    EXPECT_EQ(title.substr(title.size() - 3), "...");
    EXPECT_EQ(title.size(), std::string("Zelk - ").size() + 127);
}

TEST_F(WindowTest, ActivationMovesWindowToTheEndOfTheList) {
    VyrWindow *a = openDocument();
    VyrWindow *b = openDocument();
    pfSend(a->clientWindow, pmActivate, 1, 0);
    EXPECT_EQ(vyrWinActive(), a);
    VyrArray *list = vyrWindowList();
    EXPECT_EQ(vyrArrayPtr(list, list->count - 1), a);
    pfSend(b->clientWindow, pmActivate, 1, 0);
    EXPECT_EQ(vyrArrayPtr(list, list->count - 1), b);
    EXPECT_EQ(vyrWinActive(), b);
    vyrWinDelete(b);
    // Deleting the active window does not make the remaining one active; that takes an activation
    // message.
    EXPECT_EQ(vyrWinActive(), nullptr);
}

TEST_F(WindowTest, EventsSentFromAWorkerWaitForTheirAnswer) {
    VyrWindow *w = openDocument();
    std::atomic<int32_t> answer{-1};
    std::thread worker([&] {
        // Blocks the worker until the callback has run in the main thread's loop, so the quit is
        // posted only once the answer is there.
        answer = vyrWinSendEvent(w, 300, 7, 8);
        pfPostQuit();
    });
    // The loop must run before the join: joining first would leave each thread waiting for the
    // other.
    EXPECT_TRUE(runLoopWithin(5000));
    worker.join();
    EXPECT_EQ(answer.load(), 0x1234);
    EXPECT_EQ(countEvents(w, 300), 1);
}

TEST_F(WindowTest, RedrawRequestsFromAWorkerArrive) {
    VyrWindow *w = openDocument();
    std::thread worker([&] {
        vyrWinPostEvent(w, 301, 1, 2);
        VyrRect r{1, 2, 3, 4};
        vyrWinPostRedraw(w, &r);
        // Posted last by the same thread, so that the event before it is handled before the loop
        // ends.
        pfPostQuit();
    });
    EXPECT_TRUE(runLoopWithin(5000));
    worker.join();
    EXPECT_EQ(countEvents(w, 301), 1);
}

TEST_F(WindowTest, DraggedFilesAskTheWindowByType) {
    VyrWindow *w = openDocument();
    PfDropInfo two{{"/data/a.ztf", "/data/b.zgf"}, 0};
    g_events.clear();
    // The recording callback accepts everything: both types are asked.
    EXPECT_EQ(pfSimulateDrag(w->clientWindow, two, false), 1);
    std::vector<intptr_t> types;
    for (auto &r : g_events)
        if (r.event == evDragOver) types.push_back(r.p1);
    // One question per file, in the order of the files: 5 for .ztf, 1 for .zgf.
    EXPECT_EQ(types, (std::vector<intptr_t>{5, 1}));
    // With a key held the window is not asked at all.
    g_events.clear();
    PfDropInfo copy{{"/data/a.ztf"}, pfControl};
    EXPECT_EQ(pfSimulateDrag(w->clientWindow, copy, false), 0);
    EXPECT_EQ(countEvents(w, evDragOver), 0);
}

namespace {
std::vector<std::string> g_dropped;
// Accepts type 5 only while dragging. On a drop it takes the path from p1 and answers 1 for the
// first file and 0 for the second, which must keep the third from being sent.
int32_t dropTwoOnly(VyrWindow *, int32_t event, intptr_t p1, intptr_t) {
    if (event == evDragOver) return p1 == 5 ? 1 : 0;
    if (event == evDrop) {
        g_dropped.emplace_back(reinterpret_cast<const char *>(p1));
        return g_dropped.size() < 2 ? 1 : 0;
    }
    return 1;
}
}

TEST_F(WindowTest, DropStopsWhenTheWindowSaysSo) {
    VyrWindow *w = vyrWinCreate(desk, 0x1f, 1, 2, "doc", dropTwoOnly);
    vyrWinOpen(w, nullptr);
    PfDropInfo mixed{{"/data/a.ztf", "/data/b.zgf"}, 0};
    EXPECT_EQ(pfSimulateDrag(w->clientWindow, mixed, false), 0) << "one refused type refuses the drag";
    g_dropped.clear();
    PfDropInfo three{{"/d/1.ztf", "/d/2.ztf", "/d/3.ztf"}, 0};
    pfSimulateDrag(w->clientWindow, three, true);
    EXPECT_EQ(g_dropped, (std::vector<std::string>{"/d/1.ztf", "/d/2.ztf"}));
    w->callback = recordingCallback;
}

TEST_F(WindowTest, TimerTicksUntilStopped) {
    VyrWindow *w = openDocument();
    vyrWinSetTimer(w, 5);
    // Ticks arrive only while events are processed, so each round sleeps and then processes. The
    // limit of 100 rounds keeps a dead timer from hanging the test.
    for (int i = 0; i < 100 && countEvents(w, evTimer) < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pfProcessEvents();
    }
    EXPECT_GE(countEvents(w, evTimer), 3);
    vyrWinSetTimer(w, 0);
    // Lets ticks that were already waiting arrive before the count is taken; otherwise they would
    // look like ticks after the stop.
    pfProcessEvents();
    int ticks = countEvents(w, evTimer);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pfProcessEvents();
    EXPECT_EQ(countEvents(w, evTimer), ticks);
}
