#pragma once
// The nonlinear fit's settings dialog with its two formula libraries, the
// progress form the fit shows from the chart thread, and the fit of one
// series as the curve painter asks for it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/render2d/curves.h"
#include "app/render2d/simplex.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrform.h"

struct VyrWindow;

constexpr const char *kFormulaSystemLibrary = "ZFORMSYS.TXT";
constexpr const char *kFormulaUserLibrary = "ZFORMUSR.TXT";
// A fit formula's characters, without the terminator.
constexpr int kFitFormulaMax = 160;
// The formula field shows longer texts cut to 62 characters and "...".
constexpr int kFitFormulaShown = 65;

enum : int32_t { evFitProgress = 277, evFitProgressEnd = 278 };

// The chart's fit record: the settings with the results per data column.
using NonlinearFit = FitRecord;

// The chart fields the dialog and the fit read and set.
struct NonlinearFitTarget {
    char *formula = nullptr;         // kFitFormulaMax + 1 bytes at least
    int16_t *nonlinearFit = nullptr; // the chart's nonlinear-fit switch
    int16_t *joinSwitch = nullptr;   // bit 0 set by a cancelled first dialog
    std::unique_ptr<NonlinearFit> *record = nullptr;
    int32_t columnCount = 0;
};

// Reads one library into the list of heap strings: blank and listed lines
// are skipped, a line longer than a formula gives further entries. A
// missing file leaves the list as it is. 0 when memory ran out (reported).
int readFormulaLibrary(VyrArray *list, const char *path);
// Through a temporary file renamed over the old one; 0 after alert
// kAlertCannotWriteFile with the path.
int writeFormulaLibrary(VyrArray *list, const char *path);
void freeFormulaList(VyrArray *list);
std::string formulaSystemLibraryPath();
std::string formulaUserLibraryPath();

void showFormulaText(VyrForm *form, const char *text);
// 1 when the chart is to be fitted: OK, or Cancel while a fit was set up.
int16_t editNonlinearFit(const NonlinearFitTarget &target);

// The progress of one fit: made by the chart thread, shown and freed by the
// GUI thread. The two threads share only the atomics.
struct FitProgress {
    VyrForm form;  // first: the form callback finds the record from its form
    int16_t formOpen = 0;
    int16_t formTried = 0;  // the GUI thread tried to open the form
    int32_t column = 0;
    std::atomic<int32_t> iteration{0};
    std::atomic<double> value{0.0};
    std::atomic<int16_t> cancel{0};
    // An evFitProgress is on its way; updates meanwhile only store their values.
    std::atomic<int16_t> posted{0};
};
// Chart thread. Open posts evFitProgress with the record; null after the
// out-of-memory alert. Update posts again unless an event is still on its
// way (the GUI shows the values as they are when it handles it; a fast fit
// would otherwise bury the window under its events), and answers 0 once the
// user cancelled. Close posts evFitProgressEnd; the record is the GUI
// thread's from then on.
FitProgress *fitProgressOpen(VyrWindow *window, int32_t column);
int fitProgressUpdate(VyrWindow *window, FitProgress *progress, int32_t iteration, double value);
void fitProgressClose(VyrWindow *window, FitProgress *progress);
// GUI thread: the drawing window's handler of events 277 and 278; p1 is the
// record the event belongs to.
int32_t nonlinFitWindowMessage(VyrWindow *window, int32_t event, intptr_t p1);

// A fit formula that does not compile: the formula error box on the GUI
// thread, the cross-thread alert kAlertFitFormulaError on the chart thread.
void reportFitFormulaError(const char *formula, const FormulaCode &code, int16_t error);

// Fits column `column` (1-based) of the chart over the series' points and
// draws the fitted curve, or draws the stored result at once. On a failed
// fit the alert is shown and the switch cleared; nothing is drawn.
// Returns 1 when a curve was drawn.
int16_t fitNonlinear(const NonlinearFitTarget &target, VyrWindow *window, CurveSink &sink, const CurveFrame &frame,
                     int32_t column, double columnMean, const double *x, const double *y, int32_t count, double z,
                     int16_t *outOfMemory);
