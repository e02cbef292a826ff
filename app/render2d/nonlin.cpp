// The nonlinear fit: its formula libraries, settings dialog, progress form
// and the fit of one series.
#include "app/render2d/nonlin.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/render2d/fiteval.h"
#include "app/render2d/regress.h"
#include "app/worksheet/coltype.h"
#include "app/worksheet/formula.h"
#include "app/drawing/drawdoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

constexpr const char *kBlock = "RSCNONL";
constexpr int16_t kHelpPanel = 26033;
// Parameters are numbered from 1, and each run of seven fields starts at its parameter 1, so
// parameter k has object base + k - 1. The step of parameter 3 is 23 + 3 - 1 = 25.
enum : int16_t {
    kObjList = 3,
    kObjFormula = 5,
    kObjStart = 15,      // 15..21
    kObjStep = 23,       // 23..29
    kObjTolerance = 30,  // 30..36
    kObjIterations = 39,
    kObjOk = 40,
    kObjAdd = 43,
    kObjDelete = 44,
};
enum : int16_t { kProgressIterations = 3, kProgressCancel = 4, kProgressValue = 6, kProgressColumn = 8 };
constexpr const char *kNumberFormat = "%-.7g";

// An empty folder gives the bare name, thus a path relative to the current directory. A folder
// that already ends in a slash gets no second one.
std::string inFolder(const std::string &folder, const char *name) {
    if (folder.empty()) return name;
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

struct FitDialog {
    VyrForm form;  // first, so that the callback finds the dialog from its form
    // Row i of the list box stands for formulas[i]. Adding and deleting must change both at the
    // same index, because a selected row number is used directly as an array index.
    VyrBoundList list;
    VyrArray formulas{nullptr, sizeof(char *), 0};
    bool changed = false;
    const NonlinearFitTarget *target = nullptr;
    // The settings are edited here and moved into the target's record after OK, so leaving the
    // dialog another way keeps the record's settings.
    NonlinearFit copy;
};

const char *entryAt(FitDialog *d, int32_t i) { return static_cast<const char *>(vyrArrayPtr(&d->formulas, i)); }

std::string fieldText(VyrForm *form) {
    char text[kFitFormulaMax + 1] = "";
    vyrObjGetText(form, kObjFormula, text, sizeof text);
    return text;
}

// Appends the field's text to the array and then to the list box. Blank text and a formula already
// listed are passed over without a message.
void addFormula(FitDialog *d) {
    const std::string text = fieldText(&d->form);
    if (isBlankLine(text.c_str()) || findStringInList(&d->formulas, text.c_str())) return;
    // The count before the append is the index of the new entry, needed for its row and for taking
    // it back.
    const int32_t at = d->formulas.count;
    if (!addColumnTypeDefinition(&d->formulas, text.c_str())) return;  // reported
    if (!vyrBoundListInsert(&d->list, static_cast<int16_t>(at), text.c_str())) {
        // Without a row the entry must go again, or rows and array would no longer match. The
        // string is freed first because its pointer is read from the slot being removed.
        vyrFree(vyrArrayPtr(&d->formulas, at));
        vyrArrayRemove(&d->formulas, at);
        vyrAlertBeep(kAlertNoMemory);
        return;
    }
    vyrBoundListSelect(&d->list, static_cast<int16_t>(at), 1);
    d->changed = true;
}

void deleteFormula(FitDialog *d) {
    const int16_t sel = vyrBoundListGetSel(&d->list);
    if (sel < 0 || sel >= d->formulas.count) return;
    // Any answer but 0 keeps the formula.
    if (vyrAlert(kAlertDeleteFormula, 0) != 0) return;
    vyrFree(vyrArrayPtr(&d->formulas, sel));
    vyrArrayRemove(&d->formulas, sel);
    vyrBoundListDelete(&d->list, sel);
    d->changed = true;
}

// Takes over the formula if it compiles. The result kObjOk ends the dialog as accepted; -1 after
// the error box withholds that exit.
int16_t confirm(FitDialog *d) {
    const NonlinearFitTarget &t = *d->target;
    // Stored parameters belong to the old formula, which is about to be overwritten. They are
    // dropped before the compile check, so after a rejected formula too the next fitNonlinear has
    // to run the simplex again.
    if (t.record && *t.record) (*t.record)->results.clear();
    d->copy.results.clear();
    std::string text = fieldText(&d->form);
    // Three dots mark a text shortened by showFormulaText, which is no complete formula. The full
    // text then comes from the selected row, or is empty when no row is selected.
    if (text.find("...") != std::string::npos) {
        const int16_t sel = vyrBoundListGetSel(&d->list);
        text = sel >= 0 && sel < d->formulas.count ? entryAt(d, sel) : "";
    }
    // The target's buffer must hold kFitFormulaMax + 1 bytes, the terminating null included.
    std::snprintf(t.formula, kFitFormulaMax + 1, "%s", text.c_str());
    // Compiled here to check the formula and count its parameters. The code itself is not kept;
    // fitNonlinear compiles the text again.
    FormulaCode code{};
    int16_t error = 0;
    if (!compileFormula(t.formula, code, &error, 1)) {
        formulaErrorBox(t.formula, code.position, error);
        return -1;
    }
    // readSettings leaves this count alone, so it reaches the record together with the fields read
    // after OK.
    d->copy.settings.parameterCount = code.parameterCount;
    return kObjOk;
}

// Objects handled here return -1. Others return their own number, which editNonlinearFit then sees
// as an exit different from kObjOk.
int16_t dialogCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<FitDialog *>(form);
    switch (object) {
    case kObjList: {
        const int16_t sel = vyrBoundListGetSel(&d->list);
        // The entry goes in at full length, not through showFormulaText, so it can be edited and
        // compiled as it stands.
        if (sel >= 0 && sel < d->formulas.count) vyrObjSetText(form, kObjFormula, entryAt(d, sel));
        return -1;
    }
    case kObjAdd: addFormula(d); return -1;
    case kObjDelete: deleteFormula(d); return -1;
    case kObjOk: return confirm(d);
    default: return object;
    }
}

void showSettings(VyrForm *form, const FitSettings &s) {
    vyrObjSetInt(form, kObjIterations, s.iterationLimit);
    for (int16_t k = 1; k <= kFitMaxParameters; ++k) {
        vyrObjSetRealf(form, static_cast<int16_t>(kObjStart + k - 1), kNumberFormat, s.start[k]);
        vyrObjSetRealf(form, static_cast<int16_t>(kObjStep + k - 1), kNumberFormat, s.step[k]);
        vyrObjSetRealf(form, static_cast<int16_t>(kObjTolerance + k - 1), kNumberFormat, s.tolerance[k]);
    }
}

void readSettings(VyrForm *form, FitSettings *s) {
    for (int16_t k = 1; k <= kFitMaxParameters; ++k) {
        s->start[k] = vyrObjGetReal(form, static_cast<int16_t>(kObjStart + k - 1));
        s->step[k] = vyrObjGetReal(form, static_cast<int16_t>(kObjStep + k - 1));
        s->tolerance[k] = vyrObjGetReal(form, static_cast<int16_t>(kObjTolerance + k - 1));
    }
    int32_t limit = vyrObjGetInt(form, kObjIterations);
    // Entries outside the range are pulled to its nearest end without a message: 0 or -5 becomes
    // 1.
    s->iterationLimit = limit < 1 ? 1 : limit > kFitDialogMaxIterations ? kFitDialogMaxIterations : limit;
}

FitSettings defaultSettings() {
    FitSettings s;
    s.iterationLimit = 100;
    for (int k = 1; k <= kFitMaxParameters; ++k) {
        s.start[k] = 1.0;
        s.step[k] = 0.3;
        s.tolerance[k] = 1e-5;
    }
    return s;
}

int16_t progressCallback(VyrForm *form, int16_t object) {
    // The cast needs the form to be the first member of FitProgress. The click just sets a flag;
    // the fit learns of it from fitProgressUpdate at its next report.
    if (object == kProgressCancel) reinterpret_cast<FitProgress *>(form)->cancel.store(1);
    return -1;
}

}  // namespace

// Adds to the list what the file holds. A null path or a file that can't be opened counts as
// success, since a library may be absent; 0 means that an entry could not be added.
int readFormulaLibrary(VyrArray *list, const char *path) {
    VyrFile f{};
    if (!path || !vyrFileOpen(&f, path, 'r')) return 1;
    // A whole formula fits (its line end then comes as a blank piece); a
    // longer line gives more entries.
    char line[kFitFormulaMax + 1];
    int ok = 1;
    while (ok && vyrFileGets(&f, line, sizeof line)) {
        line[std::strcspn(line, "\r")] = '\0';
        line[std::strcspn(line, "\n")] = '\0';
        // The user's library is written from the merged list and so repeats the system formulas.
        // Skipping known lines keeps them from appearing twice at the next reading.
        if (isBlankLine(line) || findStringInList(list, line)) continue;
        ok = addColumnTypeDefinition(list, line);
    }
    vyrFileClose(&f);
    return ok;
}

int writeFormulaLibrary(VyrArray *list, const char *path) { return writeColumnTypeFile(list, path); }

void freeFormulaList(VyrArray *list) { freeColumnTypeList(list); }

std::string formulaSystemLibraryPath() { return inFolder(vyrProgramDir(), kFormulaSystemLibrary); }

std::string formulaUserLibraryPath() {
    const std::string folder = vyrUserConfigDir();
    // Without a user folder the library is kept beside the program.
    return inFolder(folder.empty() ? vyrProgramDir() : folder, kFormulaUserLibrary);
}

// A long formula is cut to 62 characters plus three dots, 65 in all. The dots are what confirm
// looks for, so both must change together.
void showFormulaText(VyrForm *form, const char *text) {
    if (std::strlen(text) > static_cast<size_t>(kFitFormulaShown)) {
        char cut[kFitFormulaShown + 1];
        std::snprintf(cut, sizeof cut, "%.62s...", text);
        vyrObjSetText(form, kObjFormula, cut);
    } else {
        vyrObjSetText(form, kObjFormula, text);
    }
}

// Runs the dialog and returns 1 when the chart is to be fitted: after OK, or on another exit when
// a fit was already on and has its record. Otherwise the fit is switched off and bit 0 of
// joinSwitch is set.
int16_t editNonlinearFit(const NonlinearFitTarget &target) {
    FitDialog d;
    d.target = &target;
    {
        VyrWaitPointer wait;
        readFormulaLibrary(&d.formulas, formulaSystemLibraryPath().c_str());
        readFormulaLibrary(&d.formulas, formulaUserLibraryPath().c_str());
    }
    if (!vyrFormLoad(&d.form, kBlock, 0, dialogCallback)) {
        freeFormulaList(&d.formulas);
        return 0;
    }
    d.form.helpPanel = kHelpPanel;
    vyrObjSetTextLimit(&d.form, kObjFormula, kFitFormulaMax);
    int16_t result = 0;
    bool filled = vyrBoundListAttach(&d.list, &d.form, kObjList) != 0;
    // Stops at the first row that fails. The dialog is not run with a partial list, as rows and
    // formulas must correspond.
    for (int32_t i = 0; filled && i < d.formulas.count; ++i)
        filled = vyrBoundListInsert(&d.list, static_cast<int16_t>(i), entryAt(&d, i)) != 0;
    if (!filled) {
        vyrAlertBeep(kAlertNoMemory);
    } else {
        const bool had = target.record && *target.record;
        d.copy.settings = had ? (*target.record)->settings : defaultSettings();
        showSettings(&d.form, d.copy.settings);
        showFormulaText(&d.form, target.formula);
        const int16_t exit = vyrFormDo(&d.form, kObjFormula);
        // The user's library changes only when the list did.
        if (d.changed) {
            VyrWaitPointer wait;
            writeFormulaLibrary(&d.formulas, formulaUserLibraryPath().c_str());
        }
        if (exit == kObjOk) {
            // The fields must be read before vyrFormFree below releases the form.
            readSettings(&d.form, &d.copy.settings);
            if (!*target.record) {
                try {
                    *target.record = std::make_unique<NonlinearFit>();
                } catch (const std::bad_alloc &) {
                    vyrAlertBeep(kAlertNoMemory);
                }
            }
            if (*target.record) {
                // fitNonlinear redraws from stored results when it finds some, so they must be
                // empty for the new settings to take effect.
                d.copy.results.clear();
                **target.record = std::move(d.copy);
                *target.nonlinearFit = 1;
                result = 1;
            }
        } else if (*target.nonlinearFit && *target.record) {
            result = 1;
        } else {
            *target.nonlinearFit = 0;
            *target.joinSwitch |= 1;
        }
    }
    freeFormulaList(&d.formulas);
    vyrBoundListClear(&d.list);
    vyrFormFree(&d.form);
    return result;
}

FitProgress *fitProgressOpen(VyrWindow *window, int32_t column) {
    std::unique_ptr<FitProgress> p;
    try {
        p = std::make_unique<FitProgress>();
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return nullptr;
    }
    p->column = column;
    // The event posted below counts as outstanding, so updates arriving before it is handled store
    // their values without posting another.
    p->posted.store(1);
    // From here the record travels as a bare pointer. It is deleted by the window's handler at
    // evFitProgressEnd, or by fitProgressClose when there is no window.
    FitProgress *raw = p.release();
    if (window) vyrWinPostEvent(window, evFitProgress, reinterpret_cast<intptr_t>(raw), 0);
    return raw;
}

// Stores the latest state and returns 0 once Cancel was pressed, else 1. At most one progress
// event is under way: if iterations 1, 2 and 3 are reported before the handler runs, it runs once
// and shows 3.
int fitProgressUpdate(VyrWindow *window, FitProgress *progress, int32_t iteration, double value) {
    // Both values are stored before the flag is tested. The handler clears the flag before
    // reading, so an update either is seen by that reading or posts a new event.
    progress->value.store(value);
    progress->iteration.store(iteration);
    if (window && !progress->posted.exchange(1))
        vyrWinPostEvent(window, evFitProgress, reinterpret_cast<intptr_t>(progress), 0);
    return progress->cancel.load() ? 0 : 1;
}

void fitProgressClose(VyrWindow *window, FitProgress *progress) {
    // Without a window no one else holds the record.
    if (!window) {
        std::unique_ptr<FitProgress> owned(progress);
        return;
    }
    // The handler deletes the record, so the caller must not touch it after this post.
    vyrWinPostEvent(window, evFitProgressEnd, reinterpret_cast<intptr_t>(progress), 0);
}

int32_t nonlinFitWindowMessage(VyrWindow *window, int32_t event, intptr_t p1) {
    auto *p = reinterpret_cast<FitProgress *>(p1);
    if (!p) return 0;
    DrawingDoc *doc = drawingDocOf(window);
    if (event == evFitProgressEnd) {
        // Deletes the record on return, after the form inside it has been closed and freed.
        std::unique_ptr<FitProgress> owned(p);
        if (p->formOpen) {
            vyrFormClose(&p->form);
            vyrFormFree(&p->form);
        }
        // The document may already point to the record of a later fit, which must stay.
        if (doc && doc->fitProgress == p) doc->fitProgress = nullptr;
        return 1;
    }
    if (event != evFitProgress) return 0;
    if (doc) doc->fitProgress = p;
    // Cleared before the values are read: an update stored after this posts anew.
    p->posted.store(0);
    const int32_t iteration = p->iteration.load();
    // The form opens with the first event handled, which may come after
    // the fit has iterated on: the record tells the count as it is now.
    if (!p->formTried) {
        // Set before loading, so a form that fails to load or open is not tried again at each
        // event.
        p->formTried = 1;
        if (!vyrFormLoad(&p->form, kBlock, 1, progressCallback)) return 1;
        char text[16];
        std::snprintf(text, sizeof text, "%d", p->column);
        vyrObjSetText(&p->form, kProgressColumn, text);
        vyrObjSetText(&p->form, kProgressIterations, "");
        vyrObjSetText(&p->form, kProgressValue, "");
        if (vyrFormOpen(&p->form))
            p->formOpen = 1;
        else
            vyrFormFree(&p->form);
    }
    // Before the first reported iteration there is nothing to show, and the fields stay blank.
    if (!p->formOpen || iteration < 1) return 1;
    char text[40];
    std::snprintf(text, sizeof text, "%d", iteration);
    vyrObjSetText(&p->form, kProgressIterations, text);
    vyrObjFlushPaint(&p->form, kProgressIterations);
    std::snprintf(text, sizeof text, "%-.6g", p->value.load());
    vyrObjSetText(&p->form, kProgressValue, text);
    vyrObjFlushPaint(&p->form, kProgressValue);
    return 1;
}

void reportFitFormulaError(const char *formula, const FormulaCode &code, int16_t error) {
    // No modal form on the chart thread: the layer's alert crosses over.
    if (vyrIsGuiThread())
        formulaErrorBox(formula, code.position, error);
    else
        vyrAlert(kAlertFitFormulaError, 1, formula, vyrGetString(formulaErrorMessage(error)));
}

namespace {

struct ProgressLink {
    VyrWindow *window;
    FitProgress *progress;
};

// Carries the simplex's reports to the progress record; the returned 0 passes a cancel back to
// runSimplex.
int reportProgress(void *context, int32_t iteration, double value) {
    auto *link = static_cast<ProgressLink *>(context);
    return fitProgressUpdate(link->window, link->progress, iteration, value);
}

}  // namespace

// Draws the fitted curve of one series, from stored parameters if the column has some, otherwise
// after running the simplex and storing its result. Returns 1 when the curve was drawn.
// outOfMemory is set to 1 but not reset here, so the caller must initialise it.
int16_t fitNonlinear(const NonlinearFitTarget &target, VyrWindow *window, CurveSink &sink, const CurveFrame &frame,
                     int32_t column, double columnMean, const double *x, const double *y, int32_t count, double z,
                     int16_t *outOfMemory) {
    if (!*target.record) return 0;
    NonlinearFit &record = **target.record;
    // The simplex works on a copy, which replaces the record's settings after success; a failed
    // fit leaves them as they were.
    FitSettings copy = record.settings;
    FormulaCode code{};
    int16_t error = 0;
    if (!compileFormula(target.formula, code, &error, 1)) {
        reportFitFormulaError(target.formula, code, error);
        return 0;
    }
    copy.parameterCount = code.parameterCount;
    // Must be set before code is used, by the redraw from stored parameters as well as by the fit.
    code.mean = columnMean;
    if (column < 1) return 0;
    try {
        // Columns count from 1. With a columnCount of 4, column 2 gives 4 slots, and column 6
        // extends them to 6.
        if (record.results.size() < static_cast<size_t>(target.columnCount)) record.results.resize(target.columnCount);
        if (record.results.size() < static_cast<size_t>(column)) record.results.resize(column);
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    // Taken after the resizing, which may move the elements and would leave an earlier reference
    // dangling.
    std::vector<double> &stored = record.results[column - 1];
    FittedCurve curve;
    curve.code = &code;
    if (!stored.empty()) {
        curve.params = stored.data();
        drawFittedCurve(sink, frame, curve, z);
        return 1;
    }
    FitProgress *progress = fitProgressOpen(window, column);
    if (!progress) return 0;
    ProgressLink link{window, progress};
    SimplexResult result;
    const int16_t outcome = runSimplex(code, &copy, count, x, y, &result, reportProgress, &link);
    // Closed before the outcome is examined, so the record is released on every path below.
    fitProgressClose(window, progress);
    if (outcome == kSimplexOutOfMemory) {
        *outOfMemory = 1;
        return 0;
    }
    if (outcome != kSimplexDone) {
        // The indicator chooses the message and so is read before it is cleared. Left set, it
        // would make later evaluations on this thread fail.
        vyrAlert(fitErrorIndicator() == kFitErrorFault ? kAlertChartFpe : kAlertFitEvaluation, 1);
        clearFitErrorIndicator();
        *target.nonlinearFit = 0;
        return 0;
    }
    try {
        // Parameters keep their 1-based index, slot 9 takes the ssr, and the rest stay 0. A fit
        // with three parameters fills slots 1 to 3 and 9.
        stored.assign(10, 0.0);
    } catch (const std::bad_alloc &) {
        *outOfMemory = 1;
        return 0;
    }
    for (int j = 1; j <= copy.parameterCount; ++j) stored[j] = result.params[j];
    stored[9] = result.ssr;
    record.settings = copy;
    curve.params = stored.data();
    drawFittedCurve(sink, frame, curve, z);
    // Evaluations for the curve can set the indicator too, and it would outlast this series and
    // fail the next one's fit.
    clearFitErrorIndicator();
    return 1;
}
