/*
 * Runs the application inside a benchmark process, in one of two ways: startProgram brings up the
 * whole program with a scratch folder and its own settings, while bareWindow makes a single
 * drawing window with its screen context. Both keep their state in globals of this file and are
 * made once, then shared by later benchmarks. runBenchmarks ends with endProgram, which takes down
 * what was started. Between the two, helpers pump events while a chart thread works, find, paint
 * and close windows, and run outside commands to time a peer or read a number from it.
 */
#include "bench/support/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "app/chart/chartdef.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/shell/hooks.h"
#include "app/shell/startup.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrps.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"

namespace benchsupport {

namespace fs = std::filesystem;

namespace {

int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

// State of a full program run. The started flag guards both ends, so repeated calls to
// startProgram or endProgram do nothing more.
struct Program {
    bool started = false;
    VyrWindow *desk = nullptr;
    VyrVgc *deskVgc = nullptr;
    fs::path folder;
};
Program g_program;

bool g_bareMade = false;
BareWindow g_bare;

void endBareWindow() {
    if (g_bare.vgc) vyrVgcClose(g_bare.vgc);
    if (g_bare.window) vyrWinDelete(g_bare.window);
    vyrAppExit();
}

}  // namespace

// Without a full program only the bare window, if made, is taken down. Otherwise the document
// windows go first, while the program they belong to is still set up, and the desk, program,
// resources and application follow.
void endProgram() {
    if (!g_program.started) {
        if (g_bareMade) endBareWindow();
        g_bareMade = false;
        return;
    }
    g_program.started = false;
    // The index moves on only past a window that stays. After a deletion the same index is read
    // again, as the next window is expected to have moved into it: with A, B, C, deleting A leaves
    // B at 0.
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
        if (w->kind != 1) {
            ++i;
            continue;
        }
        // Clearing the modified marks leaves no unsaved changes for the deletion to ask about.
        if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
        if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
        // A window that refuses deletion must be stepped over, or the loop would never end.
        if (!vyrWinDelete(w)) ++i;
    }
    if (g_program.deskVgc) vyrVgcClose(g_program.deskVgc);
    g_program.deskVgc = nullptr;
    if (g_program.desk) vyrWinDelete(g_program.desk);
    tearDownProgram();
    vyrPsSetStartDirectory(nullptr);
    vyrRsrcClose();
    vyrAppExit();
    std::error_code ec;
    // Any value of ZELK_BENCH_KEEP, even an empty one, keeps the folder. Errors of the removal go
    // to ec instead of being thrown.
    if (!g_program.folder.empty() && !std::getenv("ZELK_BENCH_KEEP")) fs::remove_all(g_program.folder, ec);
}

void startProgram(const char *tag) {
    if (g_program.started) return;
    g_program.started = true;
    // The final 0 lets a value already in the environment win. Qt reads its platform when the
    // application is created, so this must come before vyrAppInit.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELK_MESSAGES", "stderr", 0);
    // The random number keeps the folders of runs with the same tag apart.
    g_program.folder =
        fs::temp_directory_path() / ("zelk-bench-" + std::string(tag) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(g_program.folder / "config");
    // The program's start reads settings of the user's: here the run's own.
    setenv("XDG_CONFIG_HOME", (g_program.folder / "config").string().c_str(), 1);
    if (std::getenv("ZELK_BENCH_KEEP")) std::fprintf(stderr, "files in %s\n", g_program.folder.string().c_str());
    vyrAppInit("Zelk");
    // Resources are found from the benchmark's own place, not the current directory: an executable
    // in build/bench looks in build/bench/../bin.
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path() / ".." / "bin";
    vyrRsrcOpen((bin / "ZELK.LIB").string().c_str());
    vyrPsSetStartDirectory(bin.string().c_str());
    installApplicationHooks();
    g_program.desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
    // The desk's context binds the screen's fonts, as the program's start does.
    g_program.deskVgc = vyrVgcOpen(0, 5, g_program.desk, 0);
    setUpProgram();
}

// Empty until startProgram has run.
const fs::path &workFolder() { return g_program.folder; }

VyrWindow *programDesk() { return g_program.desk; }

// Boxes of a bare window's run answered as their default, at once: the
// run counts as watched, so its windows paint as a person's do (a run with
// no one to answer leaves their pixels out), and still none waits.
static int answerDefault(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

// Only the first call makes the window; later calls return the same one and ignore their title.
BareWindow &bareWindow(const char *title) {
    if (!g_bareMade) {
        g_bareMade = true;
        vyrAppInit("Zelk");
        pfSetMessageBoxHook(answerDefault);
        vyrDevInit();
        initGraphicClasses();
        initGraphicDefaults();
        g_bare.window = vyrWinCreate(nullptr, kWinSizeable, 1, kDrawingWindowClass, title, nullptr);
        VyrRect client{20, 20, 400, 300};
        vyrWinOpen(g_bare.window, &client);
        g_bare.vgc = vyrVgcOpen(kVyrDevScreen, kVyrOpenScaleFromResolution, g_bare.window, 0);
    }
    return g_bare;
}

// Initialising window_ calls bareWindow, so g_bare.vgc is already set when the body reads it. The
// window then points at this object's doc, so only one BareDrawing should live at a time.
BareDrawing::BareDrawing(const char *title) : window_(bareWindow(title).window) {
    doc.objects = objListCreate();
    doc.screenVgc = g_bare.vgc;
    loadPageDefaults(&doc);
    window_->clientRecord = &doc;
}

BareDrawing::~BareDrawing() {
    // The shared window outlives the drawing; it must let go of doc before the objects are
    // destroyed.
    window_->clientRecord = nullptr;
    objListDestroy(doc.objects);
}

std::vector<VyrWindow *> openWindows() {
    std::vector<VyrWindow *> all;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) all.push_back(w);
    return all;
}

// Takes a list from openWindows made beforehand. If several drawings are new, the last in window
// order wins; with none the result is null.
VyrWindow *newestDrawing(const std::vector<VyrWindow *> &before) {
    VyrWindow *made = nullptr;
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
        if (drawingOf(w) && std::find(before.begin(), before.end(), w) == before.end()) made = w;
    return made;
}

// Needs both an idle thread and at least one object, so an idle thread with an empty drawing is
// still waited for. Events are processed here because the caller's thread is held in this loop.
// The result tests the state again, so a chart finished right at the limit still counts.
bool waitForChart(DrawingDoc *doc, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while ((chartThreadBusy || objListCount(doc->objects, 0) == 0) && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return !chartThreadBusy && objListCount(doc->objects, 0) > 0;
}

bool waitForChartThread(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (chartThreadBusy && std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Lets events still queued when the thread ended be handled before the caller looks at the
    // drawing.
    processEvents(3);
    return !chartThreadBusy;
}

void processEvents(int times) {
    for (int i = 0; i < times; ++i) pfProcessEvents();
}

int32_t chartSeries(const DrawingDoc *doc) {
    int32_t n = 0;
    // Columns count from 1, and each comparison adds 0 or 1: roles X, Y, Y give 2. Without a
    // document or chart the result is 0.
    if (doc && doc->chart)
        for (int32_t c = 1; c <= doc->chart->data.columnCount; ++c) n += doc->chart->data.role(c) == kRoleY;
    return n;
}

// Sends the paint message itself with the whole client area as its rectangle, so the repaint does
// not depend on what the window system thinks is out of date.
void paintWhole(VyrWindow *w) {
    PfPaintInfo info;
    info.rects.push_back({0, 0, pfClientWidth(w->clientWindow), pfClientHeight(w->clientWindow)});
    pfSend(w->clientWindow, pmPaint, 0, 0, &info);
}

void closeWindow(VyrWindow *w) {
    // Callers pass on the window of a failed command, which may never have been made.
    if (!w) return;
    if (TableDoc *d = w->classId == kTableWindowClass ? tableDocOf(w) : nullptr) d->modified = 0;
    if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
    vyrWinDelete(w);
}

bool haveCommand(const char *name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The time includes starting the shell. A command that fails gives -1, so a negative value is not
// a time.
double secondsOf(const std::string &command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. 4, 1, 3, 2 gives 2.5, the mean of the middle
// two; an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The text goes straight after import, so a comma-separated list asks for several modules at once.
// An empty result means no python has them, which pythonNumber turns into 0.
std::string pythonWith(const std::string &modules) {
    for (const char *p : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(p) + " -c 'import " + modules + "' >/dev/null 2>&1").c_str()) == 0) return p;
    return {};
}

double pythonNumber(const std::string &python, const std::string &script) {
    if (python.empty()) return 0.0;
    const fs::path file = fs::temp_directory_path() / ("zelk-bench-peer-" + std::to_string(std::random_device{}()) + ".py");
    {
        // The inner scope closes the file, and so writes out its buffer, before python opens it.
        std::ofstream out(file);
        out << script;
        if (!out) return 0.0;
    }
    double number = 0.0;
    if (FILE *p = popen((python + " '" + file.string() + "'").c_str(), "r")) {
        // Only the first number printed is read; output that does not start with one counts as 0.
        if (std::fscanf(p, "%lf", &number) != 1) number = 0.0;
        pclose(p);
    }
    std::error_code ec;
    fs::remove(file, ec);
    return number;
}

int runBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *display) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(display);
    benchmark::Shutdown();
    // Runs once after all benchmarks, since they share one program or bare window.
    endProgram();
    return 0;
}

}  // namespace benchsupport
