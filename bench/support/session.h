#pragma once
// What the benchmarks share: the program started as the user starts it (on
// the offscreen platform), or a bare drawing window on the window system
// alone; the windows a command opens; the timing of a peer program's runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"

namespace benchsupport {

// The program's window system, resources, hooks and desk, with messages on
// stderr (none waits for an answer), no settings file read, and a folder of
// the run's own for its files ("zelk-bench-<tag>-N" in the temporary folder;
// kept, and named on stderr, when ZELK_BENCH_KEEP is set). Once a run.
void startProgram(const char *tag);
const std::filesystem::path &workFolder();
VyrWindow *programDesk();
// Ends what was started: the program (every window closed unasked, the
// window system ended, the folder removed) or the bare window.
// runBenchmarks does it after the benchmarks.
void endProgram();

// A drawing window with its screen context on the window system alone, no
// resources or hooks: made on the first call.
struct BareWindow {
    VyrWindow *window = nullptr;
    VyrVgc *vgc = nullptr;
};
BareWindow &bareWindow(const char *title);

// A drawing of its own on the bare window (titled so, when this makes it)
// while it lives.
class BareDrawing {
public:
    explicit BareDrawing(const char *title);
    ~BareDrawing();
    BareDrawing(const BareDrawing &) = delete;
    BareDrawing &operator=(const BareDrawing &) = delete;
    DrawingDoc doc{};
    VyrWindow *window() const { return window_; }

private:
    VyrWindow *window_;
};

// The windows open now, and the drawing window opened since.
std::vector<VyrWindow *> openWindows();
VyrWindow *newestDrawing(const std::vector<VyrWindow *> &before);
// Until the chart thread has left objects in the drawing; false when it
// had not within the limit.
bool waitForChart(DrawingDoc *doc, std::chrono::seconds limit);
// Until the chart thread is done, then three rounds of events for what it
// posted; false when it was not done within the limit.
bool waitForChartThread(std::chrono::seconds limit);
void processEvents(int times);
// The Y columns the drawing's chart was drawn from: its series.
int32_t chartSeries(const DrawingDoc *doc);
// One paint of the whole client area, as the window system asks for it.
void paintWhole(VyrWindow *w);
// Closed without asking to save.
void closeWindow(VyrWindow *w);

// Whether the shell finds a program of that name.
bool haveCommand(const char *name);
// The seconds a shell command takes, its output dropped; -1 when it fails.
double secondsOf(const std::string &command);
double median(std::vector<double> v);

// The python of the peers: the system's interpreter, else the one on the
// path, whichever imports every module of the list ("numpy",
// "contourpy, numpy"); empty when neither does.
std::string pythonWith(const std::string &modules);
// The first number a python script prints, the script run from a file of
// its own that is removed afterwards; 0 without an interpreter or when the
// script prints none.
double pythonNumber(const std::string &python, const std::string &script);

// Runs the benchmarks chosen on the command line (through display when
// given), then ends what was started while the window system's statics
// still live.
int runBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *display = nullptr);

}  // namespace benchsupport
