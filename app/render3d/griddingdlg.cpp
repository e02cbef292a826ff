// The gridding's parameter dialog and progress box, on the GUI thread.
#include <cstdio>

#include "app/render3d/gridding.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

// Serves three window messages that carry a GridSearch pointer: one runs the parameter form, one
// shows or updates the progress box, one closes it. The parameter form works on its own copy of
// the parameters, which gridParamsCheck replaces only after a successful check and runGridDialog
// hands back only when the form ends with OK. The progress box stays open between messages, with
// its open flag telling the first message from later ones. Its cancel flag is an atomic in the
// GridProgress that the caller supplies.
constexpr const char *kBlock = "RSCXYZ";
constexpr int16_t kHelpPanel = 26080;
enum : int16_t {
    kObjQuarters = 3,
    kObjEighths = 4,
    kObjNeighbours = 7,
    kObjExponent = 8,
    kObjZFrom = 13,
    kObjZStep = 14,
    kObjZTo = 15,
    kObjXFrom = 19,
    kObjXStep = 20,
    kObjXTo = 21,
    kObjOk = 22,
};
enum : int16_t { kProgressCancel = 2, kProgressPercent = 3 };

struct GridDialog {
    VyrForm form;  // first, so that the callback finds the dialog from its form
    GridParams params;
};

void setRange(VyrForm *form, int16_t from, int16_t to, double a, double b) {
    char text[64];
    vyrRealToStrAuto(text, sizeof text, a, 0, 0);
    vyrObjSetText(form, from, text);
    vyrRealToStrAuto(text, sizeof text, b, 0, 0);
    vyrObjSetText(form, to, text);
}

}  // namespace

void setGridXRangeFields(VyrForm *form, double from, double to) { setRange(form, kObjXFrom, kObjXTo, from, to); }
void setGridZRangeFields(VyrForm *form, double from, double to) { setRange(form, kObjZFrom, kObjZTo, from, to); }

// Lets other objects through unchanged. A failed check returns -1 instead of kObjOk, so rejected
// input never counts as accepted and d->params keeps its old values.
int16_t gridParamsCheck(VyrForm *form, int16_t object) {
    if (object != kObjOk) return object;
    auto *d = reinterpret_cast<GridDialog *>(form);
    GridParams p = d->params;
    p.xFrom = vyrObjGetReal(form, kObjXFrom);
    p.xTo = vyrObjGetReal(form, kObjXTo);
    p.xStep = vyrObjGetReal(form, kObjXStep);
    p.zFrom = vyrObjGetReal(form, kObjZFrom);
    p.zTo = vyrObjGetReal(form, kObjZTo);
    p.zStep = vyrObjGetReal(form, kObjZStep);
    p.exponent = vyrObjGetReal(form, kObjExponent);
    const int32_t n = vyrObjGetInt(form, kObjNeighbours);
    // Limits the count before narrowing it to 16 bits, so 70000 becomes kGridMaxNeighbours and
    // does not wrap to 4464; 0 or -3 becomes 1.
    p.neighbours = static_cast<int16_t>(n >= 2 ? (n > kGridMaxNeighbours ? kGridMaxNeighbours : n) : 1);
    p.mode = vyrObjIsSelected(form, kObjQuarters) ? kGridQuarters : kGridEighths;
    uint32_t alert = 0;
    if (!checkGridParams(&p, &alert)) {
        if (alert == kAlertIsoLevelRange) {
            // The negated comparison also catches a NaN, besides an equal or reversed range. Only
            // the faulty axis is refilled; the other keeps what was typed.
            if (!(p.xTo > p.xFrom)) setGridXRangeFields(form, p.xMinimum, p.xMaximum);
            if (!(p.zTo > p.zFrom)) setGridZRangeFields(form, p.zMinimum, p.zMaximum);
            vyrAlert(alert, 1);
        } else if (alert == kAlertGridTooFewNodes) {
            vyrAlert(alert, 1, p.nx < 3 ? "X" : "Z");
        } else {
            vyrAlertBeep(alert);
        }
        return -1;
    }
    // The fields show what will be used.
    setGridXRangeFields(form, p.xFrom, p.xTo);
    setGridZRangeFields(form, p.zFrom, p.zTo);
    // Stored last, so the dialog holds only parameters that passed checkGridParams.
    d->params = p;
    return object;
}

int16_t runGridDialog(GridSearch *s) {
    GridDialog d;
    // The whole structure is copied because gridParamsCheck also needs members without a field of
    // their own, such as xMinimum and zMaximum.
    d.params = s->params;
    if (!vyrFormLoad(&d.form, kBlock, 1, gridParamsCheck)) return 0;
    d.form.helpPanel = kHelpPanel;
    VyrForm *f = &d.form;
    const GridParams &p = s->params;
    // A mode other than kGridEighths shows as quarters, so exactly one of the two is selected.
    vyrObjSelect(f, kObjQuarters, p.mode == kGridEighths ? 0 : 1);
    vyrObjSelect(f, kObjEighths, p.mode == kGridEighths ? 1 : 0);
    vyrObjSetInt(f, kObjNeighbours, p.neighbours);
    vyrObjSetRealf(f, kObjExponent, "%g", p.exponent);
    setGridXRangeFields(f, p.xFrom, p.xTo);
    setGridZRangeFields(f, p.zFrom, p.zTo);
    vyrObjSetRealf(f, kObjXStep, "%g", p.xStep);
    vyrObjSetRealf(f, kObjZStep, "%g", p.zStep);
    const int16_t exit = vyrFormDo(f, kObjXStep);
    vyrFormFree(f);
    if (exit != kObjOk) return 0;
    // d.params lies outside the form and is still valid after vyrFormFree.
    s->params = d.params;
    return 1;
}

namespace {
int16_t gridProgressCheck(VyrForm *form, int16_t object) {
    // This cast needs form to be the first member of GridProgress.
    if (object == kProgressCancel) reinterpret_cast<GridProgress *>(form)->cancel.store(1);
    return -1;
}
}  // namespace

int16_t showGridProgress(GridProgress *progress) {
    if (!progress) return 0;
    if (progress->open) {
        char text[32];
        // One decimal in a width of five: 12.34 gives " 12.3 %".
        std::snprintf(text, sizeof text, "%5.1f %%", progress->percent.load());
        vyrObjSetText(&progress->form, kProgressPercent, text);
        vyrObjFlushPaint(&progress->form, kProgressPercent);
        return 1;
    }
    if (!vyrFormLoad(&progress->form, kBlock, 0, gridProgressCheck)) return 0;
    progress->form.helpPanel = 0;
    vyrObjSetText(&progress->form, kProgressPercent, "0");
    // Cleared before the form opens; clearing it afterwards could lose an early Cancel.
    progress->cancel.store(0);
    if (!vyrFormOpen(&progress->form)) {
        // open is still 0 here, so the next progress message tries again from the start.
        vyrFormFree(&progress->form);
        return 0;
    }
    progress->open = 1;
    return 1;
}

void closeGridProgress(GridProgress *progress) {
    if (!progress || !progress->open) return;
    vyrFormClose(&progress->form);
    vyrFormFree(&progress->form);
    // Makes a second close harmless and lets a later progress message load the form anew.
    progress->open = 0;
}

int16_t griddingWindowMessage(VyrWindow *, int32_t event, intptr_t p1, intptr_t) {
    auto *s = reinterpret_cast<GridSearch *>(p1);
    if (!s) return 0;
    switch (event) {
        case evGridParams: return runGridDialog(s);
        case evGridProgress: return showGridProgress(s->progress);
        case evGridProgressEnd: closeGridProgress(s->progress); return 1;
        default: return 0;
    }
}
