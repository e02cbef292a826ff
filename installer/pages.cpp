/*
 * Shows the installer window, leads the user from the choice page to the options page and starts
 * the install script on a worker thread. createInstaller reads the script and ties an
 * InstallContext to the window; choicePageEvent searches for or removes an existing installation
 * on request, then opens the options page, whose Start button leads to startInstallation. Window
 * and worker share a reference-counted InstallerSession: the report functions post events from the
 * worker, and installerWindowEvent handles them on the GUI thread. The script has to be read
 * before the window is made, because the choice page shows texts from it.
 */
#include "installer/pages.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "installer/inslog.h"
#include "installer/inspath.h"
#include "platform/pf_form.h"
#include "platform/pf_fs.h"
#include "installer/search.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrthread.h"
#include "layer/graphics/vyrvgc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrwingeom.h"
#include "layer/core/vyrpath.h"
#include "resources/install_ids.h"

namespace {

constexpr int16_t kInstallerClass = 514;
constexpr int16_t kChoiceHelpPanel = 10000;
constexpr int16_t kOptionsHelpPanel = 20000;
constexpr intptr_t kTextAcknowledge = 0x10000;  // p1 flag of evInstallText: a worker waits for it

// The window's context and what the worker shares with it. The context lives
// until both the window and every worker started on it have let go of it, so
// a window destroyed during a run never frees what the worker still uses.
struct InstallerSession {
    // Has to start zero-filled, because freeContextResources may run before a form or the VGC has
    // been set up.
    InstallContext context{};
    InstallReport report{};
    std::mutex lock;
    std::condition_variable changed;
    bool windowGone = false;      // after evDestroy: nothing is sent or posted any more
    uint64_t textsPosted = 0;     // texts a worker waits for, and those shown
    uint64_t textsShown = 0;
    int references = 1;           // the window's, and one per worker
    bool running = false;         // GUI thread only: a run was started and has not ended
};

// Guards g_workers, which counts the workers of all sessions. It lies outside the session because
// a worker still needs it after letting its session go.
std::mutex g_workerLock;
int g_workers = 0;
char g_helpCopy[kVyrPathMax] = "";

// The report's user word is the session that holds the context.
InstallerSession *sessionOf(const InstallContext *context) {
    // Valid only once createInstaller has set the report and its user word.
    return static_cast<InstallerSession *>(context->report->user);
}

void release(InstallerSession *s) {
    // The count is judged under the lock but acted on after the lock is given up: the mutex is a
    // member of the session and must not be destroyed while held.
    bool last;
    {
        std::lock_guard<std::mutex> g(s->lock);
        last = --s->references == 0;
    }
    if (!last) return;
    // No worker is left: what a run leaves behind (the lines after a stop) goes with the context.
    std::unique_ptr<InstallerSession> owned(s);
    vyrArrayFree(&s->context.lines);
    vyrArrayFree(&s->context.oldLog);
    if (s->context.log.open) vyrFileClose(&s->context.log);
}

void reportPoll(void *user) {
    // Messages belong to the GUI thread; from the worker there is nothing to deliver.
    auto *s = static_cast<InstallerSession *>(user);
    if (vyrIsGuiThread()) vyrFormPoll(&s->context.optionsForm);
}

void reportText(void *user, int16_t object, const char *text, int16_t wait) {
    auto *s = static_cast<InstallerSession *>(user);
    // On the GUI thread the text is set directly. Posting and waiting here would hang, since this
    // same thread has to handle the event.
    if (vyrIsGuiThread()) {
        vyrObjSetText(&s->context.optionsForm, object, text);
        vyrObjFlushPaint(&s->context.optionsForm, object);
        return;
    }
    std::unique_lock<std::mutex> g(s->lock);
    // The test and the post happen under one lock, so evDestroy cannot mark the window as gone
    // between them. reportEnd relies on the same rule.
    if (s->windowGone) return;
    // The low 16 bits carry the object and bit 16 the acknowledge flag: object 4 with wait gives
    // 0x10004. The cast to uint16_t keeps a negative number from spilling into the flag.
    const intptr_t p1 = static_cast<uint16_t>(object) | (wait ? kTextAcknowledge : 0);
    vyrWinPostEvent(s->context.window, evInstallText, p1, reinterpret_cast<intptr_t>(text));
    if (!wait) return;
    // Tickets count up, so the second waiting text gets 2 and returns once textsShown reaches 2.
    // The handler cannot count it too early, because it needs the lock that is held here until the
    // wait.
    const uint64_t ticket = ++s->textsPosted;
    // The text lives on the worker's stack: wait until it is shown or the window has gone.
    s->changed.wait(g, [&] { return s->windowGone || s->textsShown >= ticket; });
}

void reportEnd(void *user, int32_t event) {
    auto *s = static_cast<InstallerSession *>(user);
    std::lock_guard<std::mutex> g(s->lock);
    if (!s->windowGone) vyrWinPostEvent(s->context.window, event, 0, 0);
}

void reportStatus(void *user, const char *text) {
    // Takes no lock and posts nothing, because the removal runs inside an event of the choice page
    // and so already is on the GUI thread.
    auto *s = static_cast<InstallerSession *>(user);
    vyrObjSetText(&s->context.choiceForm, kChoiceStatus, text);
    vyrObjFlushPaint(&s->context.choiceForm, kChoiceStatus);
}

void workerEntry(void *argument) {
    auto *s = static_cast<InstallerSession *>(argument);
    installThread(&s->context);
    // The session is let go before the count drops, so a count of zero also means that no worker
    // still holds a session.
    release(s);
    std::lock_guard<std::mutex> g(g_workerLock);
    --g_workers;
}

void setOptionsText(InstallContext *c, int16_t object, const char *text) {
    vyrObjSetText(&c->optionsForm, object, text);
    vyrObjFlushPaint(&c->optionsForm, object);
}

// After a start that failed: the target can be changed and Start pressed again.
void reopenOptions(InstallContext *c) {
    vyrObjEnable(&c->optionsForm, kOptStart, 1);
    vyrObjEnable(&c->optionsForm, kOptTarget, 1);
    setOptionsText(c, kOptExit, vyrGetString(kInsTextExit));
}

void setStatus(InstallContext *c, const char *text) {
    vyrObjSetText(&c->choiceForm, kChoiceStatus, text);
    vyrObjFlushPaint(&c->choiceForm, kChoiceStatus);
}

// Null becomes an empty text, and a text too long for the buffer is cut but still terminated.
void copyText(char *out, size_t size, const char *text) { std::snprintf(out, size, "%s", text ? text : ""); }

int isDirectory(const std::string &path) {
    PfFileStatus st;
    return pfFileStatus(path.c_str(), &st) && st.isDirectory;
}

// Frees only what belongs to the pages. The lines and the log are left alone, because a worker may
// still be using them; release takes care of those with the last reference.
void freeContextResources(InstallContext *c) {
    vyrFormDestroy(&c->choiceForm);
    vyrFormDestroy(&c->optionsForm);
    vyrRsrcFreeCopy(&c->pages);
    if (c->vgc) vyrVgcClose(c->vgc);
    c->vgc = nullptr;
    vyrFree(c->text);
    c->text = nullptr;
}

}  // namespace

// Builds the path from HOME. When HOME is unset or not absolute the result is empty, which
// checkTargetPath later refuses, so the user has to type a target.
void defaultTarget(char *buffer, int32_t size) {
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') std::snprintf(buffer, static_cast<size_t>(size), "%s/.local/opt/zelk", home);
    else std::snprintf(buffer, static_cast<size_t>(size), "%s", "");
    // "/home/user/" gives no doubled separator.
    std::string t = buffer;
    // Each pass removes one "/" and searches again from the start, so longer runs shrink to a
    // single one as well.
    for (size_t p; (p = t.find("//")) != std::string::npos;) t.erase(p, 1);
    copyText(buffer, static_cast<size_t>(size), t.c_str());
}

InstallContext *installerContext(VyrWindow *window) {
    return window ? static_cast<InstallContext *>(window->userData) : nullptr;
}

// Reads the flag without a lock, so call it on the GUI thread only. A null context counts as not
// running.
int installerRunning(const InstallContext *context) { return context && sessionOf(context)->running ? 1 : 0; }

// Polls every 10 ms until the count is zero. The lock is given up before messages are delivered,
// because a finishing worker needs it to count itself out.
void installerWaitForWorkers() {
    for (;;) {
        {
            std::lock_guard<std::mutex> g(g_workerLock);
            if (g_workers == 0) return;
        }
        // A worker may wait for an alert or a text that only the GUI thread shows.
        pfFormPoll(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

const char *installerHelpCopy() { return g_helpCopy; }

// Emptying the name makes a second call do nothing.
void installerDropHelpCopy() {
    if (g_helpCopy[0]) vyrFileDelete(g_helpCopy);
    g_helpCopy[0] = '\0';
}

VyrWindow *openInstaller() {
    VyrWindow *w = createInstaller(0);
    if (!w) return nullptr;
    // createInstallerWindow has already put the centred rectangle into clientArea; a copy of it is
    // passed on for opening.
    VyrRect r = w->clientArea;
    if (!vyrWinOpen(w, &r)) {
        vyrWinDelete(w);
        return nullptr;
    }
    return w;
}

// Until the window exists, the unique_ptr owns the session and each early return frees it.
// Afterwards the session belongs to the window and goes in evDestroy, so a caller must delete the
// window and not the context.
VyrWindow *createInstaller(int16_t flags) {
    std::unique_ptr<InstallerSession> s;
    try {
        s = std::make_unique<InstallerSession>();
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kInsAlertNoMemory);
        return nullptr;
    }
    InstallContext *c = &s->context;
    s->report = InstallReport{s.get(), reportPoll, reportText, reportEnd, reportStatus};
    // sessionOf goes through this pointer, so it must be set before the first event that finds a
    // context on the window.
    c->report = &s->report;
    vyrArrayInit(&c->lines, kInsLineSize);
    vyrArrayInit(&c->oldLog, kInsLineSize);
    char cwd[kVyrPathMax];
    if (!vyrDirGet(cwd, sizeof cwd)) cwd[0] = '\0';
    const char *scriptName = vyrGetString(kInsScriptName);
    const std::string scriptPath = insJoin(cwd, scriptName);
    // A refused script leaves no array behind, since readScriptLines frees it itself; the later
    // failure below has to free the lines by hand.
    if (!readScriptLines(&c->lines, scriptPath.c_str())) {
        vyrAlert(kInsAlertCannotRead, 1, scriptName);
        return nullptr;
    }
    // The folder that was current at start-up becomes the source for the whole run, so the script
    // and the files to install are expected side by side.
    copyText(c->source, sizeof c->source, cwd);
    defaultTarget(c->target, sizeof c->target);
    VyrWindow *w = createInstallerWindow(c, flags);
    if (!w) {
        vyrArrayFree(&c->lines);
        return nullptr;
    }
    // The window owns the session from here on.
    s.release();
    w->scrollX = w->scrollY = 0;
    w->extentX = w->extentY = 16;
    w->unitWidth = w->unitHeight = 16;
    w->minClientWidth = w->minClientHeight = 80;
    c->window = w;
    vyrWinSetTitle(w, vyrGetString(kInsTextWindowTitle));
    return w;
}

VyrWindow *createInstallerWindow(InstallContext *c, int16_t flags) {
    VyrWindow *w = vyrWinCreate(vyrWinDesk(), static_cast<int16_t>(flags | 12), 1, kInstallerClass, "",
                                installerWindowEvent);
    if (!w) {
        vyrAlertBeep(kInsAlertNoWindow);
        return nullptr;
    }
    w->userData = c;
    c->vgc = vyrVgcOpen(0, 0, w, 0);
    // Undoes a half-built window at whatever step it failed. Clearing userData first matters:
    // evDestroy then finds no context and returns early, instead of releasing a session that
    // createInstaller still owns.
    auto fail = [&]() -> VyrWindow * {
        // The context is the caller's to free: the window lets go of it first.
        w->userData = nullptr;
        freeContextResources(c);
        vyrWinDelete(w);
        return nullptr;
    };
    if (!vyrRsrcLoadCopy(&c->pages, "RSCMAIN")) return fail();
    VyrObject *choice = vyrRsrcCopyTree(&c->pages, 0);
    VyrObject *options = vyrRsrcCopyTree(&c->pages, 1);
    // The options page is looked up here as well, so resources without it fail now and not after
    // the user has made a choice.
    if (!choice || !options) return fail();
    choice->x = choice->y = 0;
    options->x = options->y = 0;
    c->text = nullptr;
    c->abortRequested = 0;
    if (!vyrFormInit(&c->choiceForm, choice, choicePageEvent, w)) return fail();
    VyrForm *f = &c->choiceForm;
    vyrObjSetUserDraw(f, kChoiceLogo, drawChoiceLogo, nullptr, c);
    vyrObjShow(f, kChoiceImage1, 0);
    vyrObjShow(f, kChoiceImage2, 0);
    vyrObjSetText(f, kChoiceText, vyrGetString(kInsTextWelcome));
    char name[kInsLineSize], version[kInsLineSize];
    // Needs the script lines that createInstaller has read. A script without these entries leaves
    // both texts empty.
    readProductTexts(c, name, version);
    vyrObjSetText(f, kChoiceName, name);
    vyrObjSetText(f, kChoiceVersion, version);
    vyrObjSetText(f, kChoiceStatus, "");
    vyrObjFocus(f, kChoiceNew);
    f->helpPanel = kChoiceHelpPanel;
    if (!vyrWinAddChild(w, f, 3) || !vyrFormOpen(f)) return fail();
    int16_t screenWidth = 0, screenHeight = 0;
    vyrWinGetSize(vyrWinDesk(), &screenWidth, &screenHeight);
    const int16_t width = choice->w, height = choice->h;
    // Centres the page on the desktop: a page 640 wide on a screen 1920 wide starts at (1920 -
    // 640) / 2 = 640.
    w->clientArea = VyrRect{static_cast<int16_t>((screenWidth - width) / 2),
                            static_cast<int16_t>((screenHeight - height) / 2), width, height};
    return w;
}

int32_t installerWindowEvent(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    InstallContext *c = installerContext(w);
    switch (event) {
    case evCreate:
        w->helpIdCallback = nullptr;
        w->helpPanel = 0;
        return 1;
    case evDestroy: {
        // Without a context there is nothing to release: either creation failed or the window has
        // already let go.
        if (!c) return 1;
        InstallerSession *s = sessionOf(c);
        {
            std::lock_guard<std::mutex> g(s->lock);
            // Set before the worker is woken, so that a worker waiting in reportText sees the
            // flag, returns and can reach its abort test.
            s->windowGone = true;
        }
        s->changed.notify_all();
        // A run still going is told to stop; its worker frees what is left.
        installRequestAbort(c);
        w->userData = nullptr;
        freeContextResources(c);
        // May delete the session and with it the context, so neither may be used after this call.
        release(s);
        return 1;
    }
    case evQueryClose: {
        if (!c || !installerRunning(c)) return 1;
        // The worker still uses the target and the log: the window stays until it has ended.
        if (vyrAlertBeep(kInsAlertAbort) == 0) installRequestAbort(c);
        return 0;
    }
    case evInstallDone:
        if (!c) return 0;
        // Cleared on the GUI thread, which also sets it, so the flag needs no lock.
        sessionOf(c)->running = false;
        setOptionsText(c, kOptExit, vyrGetString(kInsTextExit));
        vyrAppQuit();
        return 0;
    case evInstallText: {
        if (!c) return 0;
        // The text is shown before it is counted. Once textsShown rises, the worker may return and
        // the memory behind p2 may no longer be valid.
        setOptionsText(c, static_cast<int16_t>(p1 & 0xFFFF), reinterpret_cast<const char *>(p2));
        if (p1 & kTextAcknowledge) {
            InstallerSession *s = sessionOf(c);
            {
                std::lock_guard<std::mutex> g(s->lock);
                ++s->textsShown;
            }
            s->changed.notify_all();
        }
        return 0;
    }
    case evInstallStopped:
        if (!c) return 0;
        // The script lines are still there after a stop, so the next press of Start can run them
        // again, against another target if the user changes it.
        sessionOf(c)->running = false;
        reopenOptions(c);
        return 0;
    default: return 0;
    }
}

int16_t choicePageEvent(VyrForm *form, int16_t object) {
    VyrWindow *w = form->parentWindow;
    InstallContext *c = installerContext(w);
    if (!c) return object;
    // Reset on every event of the page, so an update chosen earlier does not carry over into a new
    // installation.
    c->update = 0;
    switch (object) {
    case kChoiceNew:
        // The result -1 tells the form that the options page could not be opened; in the other
        // cases the object itself is returned.
        if (!openOptionsPage(w, c)) return -1;
        vyrObjSetText(&c->optionsForm, kOptTitle, vyrGetString(kInsTextNewTitle));
        return object;
    case kChoiceUpdate:
        c->update = 1;
        if (!findInstallation(c)) {
            if (vyrAlert(kInsAlertNotFound, 1, c->target) == 0) {
                vyrAppQuit();
                return object;
            }
            // The search used the target as its own buffer, so after a failed search it has to be
            // filled with the default again.
            defaultTarget(c->target, sizeof c->target);
            c->update = 0;
        }
        if (!openOptionsPage(w, c)) return -1;
        // openOptionsPage writes the default target into the field, so the folder that was found
        // can only be set after it.
        vyrObjSetText(&c->optionsForm, kOptTarget, c->target);
        vyrObjSetText(&c->optionsForm, kOptTitle, vyrGetString(kInsTextUpdateTitle));
        return object;
    case kChoiceRemove: {
        int16_t agreed = 0;
        // A result of 0 means that no installation was found. A found one that the user kept, or
        // whose log could not be read, gives 1 with agreed still 0.
        if (!removeInstallation(c, &agreed)) {
            c->update = 0;
            if (vyrAlert(kInsAlertNotFound, 1, c->target) == 0) {
                vyrAppQuit();
                return object;
            }
            defaultTarget(c->target, sizeof c->target);
            if (!openOptionsPage(w, c)) return -1;
            vyrObjSetText(&c->optionsForm, kOptTarget, c->target);
            vyrObjSetText(&c->optionsForm, kOptTitle, vyrGetString(kInsTextUpdateTitle));
            return object;
        }
        // What happened: kept, gone, or partly left where files could not go.
        const int answer = !agreed ? vyrAlert(kInsAlertKept, 0, c->target)
                           : insEntryOf(c->target) == InsEntry::Missing ? vyrAlertId(kInsAlertRemoved)
                                                                         : vyrAlert(kInsAlertRemovedInPart, 0, c->target);
        // Answer 0 ends the program; any other goes on to a new installation, for which
        // openOptionsPage offers the default target.
        if (answer == 0) {
            vyrAppQuit();
            return object;
        }
        if (!openOptionsPage(w, c)) return -1;
        vyrObjSetText(&c->optionsForm, kOptTitle, vyrGetString(kInsTextNewTitle));
        return object;
    }
    case kChoiceHelp: vyrHelpShow(kChoiceHelpPanel); return object;
    default: return object;
    }
}

// Swaps the choice page for the options page in the same window. Each field gets its starting
// value here, so callers set their title and any other target afterwards.
int openOptionsPage(VyrWindow *w, InstallContext *c) {
    vyrFormClose(&c->choiceForm);
    VyrObject *options = c->pages.trees ? vyrRsrcCopyTree(&c->pages, 1) : nullptr;
    if (!options || !vyrFormInit(&c->optionsForm, options, optionsPageEvent, w)) return 0;
    VyrForm *f = &c->optionsForm;
    // The result is ignored on purpose of the flow below: a failed read has shown its alert and
    // left c->text null, and the page then opens with an empty text.
    readTextFile(c);
    vyrObjSetText(f, kOptText, c->text ? c->text : "");
    vyrObjSetText(f, kInsObjCopyFromLabel, "");
    vyrObjSetText(f, kInsObjCopyToLabel, "");
    vyrObjSetText(f, kInsObjCopyFrom, "");
    vyrObjSetText(f, kInsObjCopyTo, "");
    vyrObjSetText(f, kOptExit, vyrGetString(kInsTextExit));
    char target[kVyrPathMax];
    defaultTarget(target, sizeof target);
    vyrObjSetText(f, kOptTarget, target);
    vyrObjFocus(f, kOptStart);
    f->helpPanel = kOptionsHelpPanel;
    if (!vyrWinAddChild(w, f, 1) || !vyrFormOpen(f)) return 0;
    vyrWinRemoveChild(w, &c->choiceForm);
    VyrRect r = w->clientArea;
    // Only the size changes to that of the new page; the window keeps its position.
    r.w = options->w;
    r.h = options->h;
    vyrWinSetRect(w, &r);
    vyrMouseShape(kPointerArrow);
    return 1;
}

// Draws two one-colour images over each other at the logo's position, in the order of the table.
// Both objects are hidden in createInstallerWindow and serve here only as holders of the image
// data.
void drawChoiceLogo(VyrVgc *vgc, VyrObject *, int16_t x, int16_t y, void *userData, const VyrRect *) {
    auto *c = static_cast<InstallContext *>(userData);
    if (!c || !vgc || !c->choiceForm.tree) return;
    const struct {
        int16_t object;
        int16_t mode;
        VyrRgb color;
    } layers[] = {{kChoiceImage1, 1, {28, 26, 82}}, {kChoiceImage2, 2, {0, 150, 122}}};
    for (const auto &l : layers) {
        if (!vyrFormHasObject(&c->choiceForm, l.object)) continue;
        const VyrObject &o = c->choiceForm.tree[l.object];
        if (vyrObjType(o.type) != kObjTypeImage || !o.spec.image || !o.spec.image->data) continue;
        const VyrImageRecord &im = *o.spec.image;
        if (im.widthBytes <= 0 || im.height <= 0) continue;
        const int16_t b = im.widthBytes, h = im.height;
        // Rows are whole 16-bit words.
        const int16_t rowBytes = static_cast<int16_t>((b + 1) / 2 * 2);
        // Only even row widths are drawn: 4 bytes round to 4 and pass, while 5 round to 6 and the
        // image is skipped.
        if (rowBytes != b) continue;
        VyrMonoImage image{im.data, rowBytes, h};
        // The first box is the place on the page, the second the part of the image. With b = 4 and
        // h = 10 they run to (x + 19, y + 9) and (19, 9), since 8 * 4 - 13 = 19.
        VyrBox boxes[2] = {{x, y, static_cast<int16_t>(x + 8 * b - 13), static_cast<int16_t>(y + h - 1)},
                           {0, 0, static_cast<int16_t>(8 * b - 13), static_cast<int16_t>(h - 1)}};
        vyrVgcImage(vgc, boxes, l.mode, &image, 0, l.color, VyrRgb{255, 255, 255});
    }
}

// Drops the old text first, so that after any failure c->text is null and not a stale or freed
// pointer. The new text is stored only once it has been read completely and terminated.
int readTextFile(InstallContext *c) {
    const std::string path = insJoin(c->source, vyrGetString(kInsTextFileName));
    vyrFree(c->text);
    c->text = nullptr;
    uint32_t size = 0;
    VyrFile file{};
    if (insEntryOf(path) != InsEntry::File || !vyrFileSize(path.c_str(), &size) ||
        !vyrFileOpen(&file, path.c_str(), 'r')) {
        vyrAlert(kInsAlertCannotOpenFile, 1, path.c_str());
        return 0;
    }
    // A text of the page, not a document: anything larger is not shown.
    constexpr uint32_t kTextMax = 1u << 20;
    // Checked before allocating, which also keeps size + 1 within int32_t. A file of exactly
    // 1048576 bytes is still accepted.
    if (size > kTextMax) {
        vyrFileClose(&file);
        vyrAlert(kInsAlertCannotReadFile, 1, path.c_str());
        return 0;
    }
    char *text = static_cast<char *>(vyrMalloc(static_cast<int32_t>(size + 1)));
    if (!text) {
        vyrFileClose(&file);
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    // An empty file skips the read and gives an empty text, which counts as success.
    if (size > 0 && !vyrFileRead(&file, text, static_cast<int32_t>(size))) {
        vyrFree(text);
        vyrFileClose(&file);
        vyrAlert(kInsAlertCannotReadFile, 1, path.c_str());
        return 0;
    }
    text[size] = '\0';
    vyrFileClose(&file);
    c->text = text;
    return 1;
}

// Goes through all lines, so the last "vn" and the last "vv" win. The value is everything behind
// the first blank, with later blanks kept: "vn My Program" gives "My Program".
void readProductTexts(InstallContext *c, char *name, char *version) {
    name[0] = version[0] = '\0';
    char scratch[kInsLineSize];
    for (int32_t i = 0; i < c->lines.count; ++i) {
        const char *line = static_cast<const char *>(vyrArrayAt(&c->lines, i));
        const std::string w = scriptWord(scratch, line, 1);
        if (w == "vn") copyText(name, kInsLineSize, scriptRest(line, 2));
        else if (w == "vv") copyText(version, kInsLineSize, scriptRest(line, 2));
    }
}

// Returns 1 only when the target exists as a folder, creating it if needed. The form of the path
// is tested before anything is created, and missing parents are made only after the user was
// asked.
int checkTargetPath(InstallContext *c) {
    const std::string target = c->target;
    if (target.empty() || target[0] != '/') {
        vyrAlertBeep(kInsAlertNotAbsolute);
        return 0;
    }
    if (!insFolderSafe(target)) {
        vyrAlert(kInsAlertBadTarget, 1, target.c_str());
        return 0;
    }
    const std::string parent = insFolderOf(target);
    if (!parent.empty() && parent != "/" && !isDirectory(parent)) {
        if (vyrAlert(kInsAlertCreateParent, 1, parent.c_str()) == 0) return 0;
        // Each missing folder from the root down; one that stands in the way as a file ends it.
        for (size_t p = target.find('/', 1); p != std::string::npos && p < target.size(); p = target.find('/', p + 1)) {
            // For "/a/b/c" this tries "/a" and then "/a/b"; the target itself has no "/" behind it
            // and is created after the loop.
            const std::string part = target.substr(0, p);
            if (isDirectory(part)) continue;
            if (!vyrDirCreate(part.c_str())) {
                vyrAlert(kInsAlertBadTarget, 1, target.c_str());
                return 0;
            }
        }
    }
    if (isDirectory(target)) return 1;
    if (vyrDirCreate(target.c_str())) return 1;
    vyrAlert(kInsAlertBadTarget, 1, target.c_str());
    return 0;
}

// Prepares everything on the GUI thread, then hands over to the worker; 1 means that the worker
// was started. Start and the target field are disabled first, so the target cannot change under
// the run, and every failure goes through reopenOptions.
int startInstallation(InstallContext *c) {
    VyrForm *f = &c->optionsForm;
    vyrObjEnable(f, kOptStart, 0);
    vyrObjEnable(f, kOptTarget, 0);
    char typed[kVyrPathMax];
    vyrObjGetText(f, kOptTarget, typed, static_cast<int16_t>(sizeof typed));
    // Trailing separators are cut because the context keeps its target without them: "/opt/x//"
    // becomes "/opt/x", while "/" alone stays.
    std::string target = typed;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    copyText(c->target, sizeof c->target, target.c_str());
    if (!checkTargetPath(c)) {
        reopenOptions(c);
        return 0;
    }
    // Every failure from here on is shown, and the page can be used again.
    auto failed = [&]() {
        installLogClose(c);
        vyrAlertBeep(kInsAlertFailed);
        reopenOptions(c);
        return 0;
    };
    // From here on a failure must close the log as well, which is why the path check above returns
    // without using failed.
    if (!installLogOpen(c)) return failed();
    for (StringId id : {kInsTextFileName, kInsHelpName}) {
        const std::string from = insJoin(c->source, vyrGetString(id));
        const std::string to = insJoin(c->target, vyrGetString(id));
        VyrFindData info{};
        if (!vyrFileInfo(from.c_str(), &info) || !installCopyFile(from.c_str(), to.c_str())) {
            vyrAlert(kInsAlertCannotCopy, 1, from.c_str());
            return failed();
        }
    }
    installerDropHelpCopy();
    copyText(g_helpCopy, sizeof g_helpCopy, insJoin(c->target, vyrGetString(kInsHelpName)).c_str());
    vyrHelpExit(c->window);
    // Missing help does not stop the installation; it is only noted in the debug output.
    if (!vyrHelpInit(c->window, vyrGetString(kInsTextWindowTitle), g_helpCopy)) vyrDebug("no help available");
    // An update or a removal finds the installation by this record.
    if (!recordInstallation(c->target)) vyrDebug("cannot record the installation");
    InstallerSession *s = sessionOf(c);
    {
        std::lock_guard<std::mutex> g(s->lock);
        // Counted before the thread starts, because a short run could otherwise end and release
        // the session before its reference was added. If the start fails, both counts are taken
        // back.
        ++s->references;
    }
    {
        std::lock_guard<std::mutex> g(g_workerLock);
        ++g_workers;
    }
    // An abort asked for during an earlier run must not end this one.
    c->abortRequested = 0;
    if (!vyrThreadStart(workerEntry, 30000, s)) {
        {
            std::lock_guard<std::mutex> g(g_workerLock);
            --g_workers;
        }
        release(s);
        vyrDebug("cannot create thread");
        return failed();
    }
    // Setting this after the start is early enough: the end of the run arrives as a posted event,
    // which this thread handles only after returning from here.
    s->running = true;
    return 1;
}

int16_t optionsPageEvent(VyrForm *form, int16_t object) {
    InstallContext *c = installerContext(form->parentWindow);
    if (!c) return object;
    switch (object) {
    case kOptExit: {
        // The same button leaves the program when idle and asks about an abort during a run.
        // Agreeing only sets the request; the program goes on until the worker has reported its
        // end.
        if (installerRunning(c)) {
            if (vyrAlertBeep(kInsAlertAbort) == 0) installRequestAbort(c);
        } else {
            vyrAppQuit();
        }
        return object;
    }
    case kOptStart:
        if (installerRunning(c)) return object;
        // The label changes before the start is tried; if that fails, reopenOptions puts the exit
        // text back.
        setOptionsText(c, kOptExit, vyrGetString(kInsTextAbort));
        startInstallation(c);
        return object;
    case kOptHelp: vyrHelpShow(kOptionsHelpPanel); return object;
    default: return object;
    }
}

void enableChoiceButtons(InstallContext *c, int16_t on) {
    // The list ends at -1, so a new button has to go before it.
    static const int16_t buttons[] = {kChoiceHelp, kChoiceRemove, kChoiceUpdate, kChoiceNew, -1};
    vyrObjEnableList(&c->choiceForm, buttons, on);
}

// Takes the first "sf" line, unlike readProductTexts, where the last entry wins. Without one, out
// stays empty and the search still runs with an empty name.
void findMarkerName(InstallContext *c, char *out) {
    out[0] = '\0';
    char scratch[kInsLineSize];
    for (int32_t i = 0; i < c->lines.count; ++i) {
        const char *line = static_cast<const char *>(vyrArrayAt(&c->lines, i));
        if (std::strcmp(scriptWord(scratch, line, 1), "sf") == 0) {
            copyText(out, kInsLineSize, scriptRest(line, 2));
            return;
        }
    }
    vyrDebug("Defective INS-File: no significant file specified");
}

namespace {
// Shared by update and removal. The choice buttons are disabled and the wait pointer is shown for
// the length of the search, and both are put back whatever its result.
int searchForInstallation(InstallContext *c) {
    enableChoiceButtons(c, 0);
    setStatus(c, vyrGetString(kInsTextSearching));
    // The target goes into the search holding the name of the log file; after a find, the callers
    // read the installation's folder from the same buffer.
    copyText(c->target, sizeof c->target, vyrGetString(kInsLogName));
    vyrMouseShape(kPointerWait);
    char marker[kInsLineSize];
    findMarkerName(c, marker);
    const int r = searchDrives(c->target, sizeof c->target, marker);
    vyrMouseShape(kPointerArrow);
    setStatus(c, "");
    enableChoiceButtons(c, 1);
    // Any result other than 1 counts as not found.
    return r == 1 ? 1 : 0;
}
}  // namespace

int findInstallation(InstallContext *c) { return searchForInstallation(c); }

// Finds the installation, reads its log and asks before removing. An unreadable log still returns
// 1, because an installation was found, but agreed stays 0 and nothing is deleted.
int removeInstallation(InstallContext *c, int16_t *agreed) {
    if (agreed) *agreed = 0;
    if (!searchForInstallation(c)) return 0;
    const std::string logPath = installLogPath(c);
    if (!readLogLines(&c->oldLog, logPath.c_str())) return 1;
    // Only a chosen button removes: an alert that could not be shown keeps everything.
    if (vyrAlert(kInsAlertRemoveAsk, 1, c->target) > 0) {
        if (agreed) *agreed = 1;
        // Works from the lines in oldLog, so they are freed only afterwards. If files remain and
        // the folder still exists, the record is kept and a later search can use it.
        uninstallFromLog(c);
        // Once the folder is gone there is nothing left to find.
        if (insEntryOf(c->target) == InsEntry::Missing) forgetInstallation(c->target);
    }
    vyrArrayFree(&c->oldLog);
    return 1;
}
