// The chart's per-kind settings forms, trees 0 to 8 of "RSCSPEC".
#include <cmath>
#include <new>
#include <string>

#include "app/plot/chartids.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartedit.h"
#include "app/plot/plothelp.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrnum.h"
#include "resources/zelk_ids.h"

namespace {
// All forms here come from this one block; the tree number given to SpecForm picks the form.
constexpr const char *kSpecBlock = "RSCSPEC";

int16_t selected(VyrForm *f, int16_t n) { return vyrObjIsSelected(f, n) ? 1 : 0; }

// A switch that still shows what it was given keeps the stored word.
int16_t flagOf(VyrForm *f, int16_t n, int16_t stored) {
    // Compares truth values, not words: a stored 5 shown as ticked stays 5, unticking gives 0, and
    // ticking a stored 0 gives 1.
    const int16_t on = selected(f, n);
    return on == (stored ? 1 : 0) ? stored : on;
}

// An integer field: the stored value while the field shows it.
int32_t intOf(VyrForm *f, int16_t n, int32_t stored) {
    const int32_t v = vyrObjGetInt(f, n);
    return v == stored ? stored : v;
}

void unitLabels(VyrForm *f, VyrWindow *window, std::initializer_list<int16_t> objects) {
    // The name is fetched once and written to each label, so all lengths of a form name the same
    // unit.
    char unit[kUnitNameMax];
    docUnitName(window, unit);
    for (int16_t n : objects) vyrObjSetText(f, n, unit);
}

// A form of the block with its help panel and user data; frees itself.
struct SpecForm {
    VyrForm form{};
    bool loaded = false;
    // The callbacks are plain functions and find their working state through userData. A
    // constructor cannot answer failure, so the caller must test loaded before using the form.
    SpecForm(int16_t tree, int16_t help, VyrFormCallback callback, void *user) {
        loaded = vyrFormLoad(&form, kSpecBlock, tree, callback) != 0;
        form.helpPanel = help;
        form.userData = user;
    }
    ~SpecForm() { release(); }
    // Called early where a redraw or another dialog follows. Resetting the flag turns the
    // destructor's later call into nothing.
    void release() {
        if (loaded) vyrFormFree(&form);
        loaded = false;
    }
    // A copy would own the same form and free it twice.
    SpecForm(const SpecForm &) = delete;
    SpecForm &operator=(const SpecForm &) = delete;
};

// ---- the XY form

constexpr int16_t kXySymbols = 3, kXyMoreSymbols = 4, kXyJoin = 5, kXyFrame = 6, kXyFilled = 7, kXyDrop = 8,
                  kXySmooth = 10, kXySmoothCount = 12, kXySpline = 13, kXyLinear = 14, kXyPolynomial = 15,
                  kXyOrder = 17, kXyNonlinear = 18, kXyFitFrom = 20, kXyFitTo = 22, kXySize = 24, kXyCount = 27,
                  kXyWidth = 30, kXyOk = 32, kXyOkFit = 33;

// What the chart's kind and subkind permit, worked out once by xySpecForm and then only read by
// xyCurveEvent. fitWasOn keeps the fit switch as it was on entry, to tell a newly chosen fit from
// an old one.
struct XyWork {
    int16_t fitWasOn, curvesAllowed, sizeAllowed, countAllowedA, countAllowedB, widthAllowed;
    bool shown;  // after the set-up, when the person acts
};

// Keeps spline, polynomial and nonlinear fit exclusive: turning one on clears the others. Linear
// is no fourth curve but the polynomial of order 1, and smoothing is independent of them all. It
// also runs during set-up, when shown is still false.
int16_t xyCurveEvent(VyrForm *f, int16_t object) {
    auto *w = static_cast<XyWork *>(f->userData);
    const int16_t curves = w->curvesAllowed;
    auto clear = [f](int16_t n) { vyrObjSelect(f, n, 0); };
    auto polynomial = [&]() {
        // Without the polynomial its order means nothing, and linear, being order 1 of it, cannot
        // stay ticked.
        if (!selected(f, kXyPolynomial)) {
            vyrObjEnable(f, kXyOrder, 0);
            vyrObjEnable(f, 16, 0);
            clear(kXyLinear);
            return;
        }
        vyrObjEnable(f, kXyOrder, curves);
        vyrObjEnable(f, 16, curves);
        clear(kXySpline);
        clear(kXyNonlinear);
        // A person choosing a curve replaces the joining line, but during set-up a stored chart
        // may have both, and its join switch must survive.
        if (w->shown) clear(kXyJoin);
        // Linear follows the order: 1 ticks it, 3 clears it.
        vyrObjSelect(f, kXyLinear, vyrObjGetInt(f, kXyOrder) == 1 ? 1 : 0);
        // The exit that goes on to the nonlinear fit is closed, as that switch has just been
        // cleared.
        vyrObjEnable(f, kXyOkFit, 0);
    };
    switch (object) {
        case kXySmooth: {
            // The count can be edited only with smoothing on and a subkind that allows curves.
            const int16_t on = selected(f, kXySmooth) && curves;
            vyrObjEnable(f, kXySmoothCount, on);
            vyrObjEnable(f, 11, on);
            break;
        }
        case kXySpline:
            if (selected(f, kXySpline)) {
                clear(kXyLinear);
                clear(kXyPolynomial);
                if (w->shown) clear(kXyJoin);
                clear(kXyNonlinear);
                vyrObjEnable(f, kXyOkFit, 0);
            }
            break;
        case kXyLinear:
            if (selected(f, kXyLinear)) {
                // Order 1 and the polynomial switch are set before polynomial() runs, which then
                // finds order 1 and keeps linear ticked. Set afterwards, an old order 3 would
                // clear it again.
                vyrObjSetInt(f, kXyOrder, 1);
                vyrObjSelect(f, kXyPolynomial, 1);
            } else if (w->shown) {
                // Unticking linear drops the whole polynomial, and the call below then disables
                // the order field.
                clear(kXyPolynomial);
            }
            polynomial();
            break;
        case kXyPolynomial: polynomial(); break;
        case kXyNonlinear:
            if (selected(f, kXyNonlinear)) {
                clear(kXySpline);
                clear(kXyPolynomial);
                if (w->shown) clear(kXyJoin);
                clear(kXyLinear);
                // Only a selected nonlinear fit opens the second OK button, which leads to the fit
                // dialog even if the fit was on already.
                vyrObjEnable(f, kXyOkFit, curves);
            } else {
                vyrObjEnable(f, kXyOkFit, 0);
            }
            break;
        default: break;
    }
    // Worked out after the switch statement, because the cases above may have cleared several
    // switches. The fit range is open as soon as one curve is on.
    const int16_t anyCurve = curves && (selected(f, kXySpline) || selected(f, kXyLinear) ||
                                        selected(f, kXyPolynomial) || selected(f, kXyNonlinear));
    // Object lists for vyrObjEnableList end with -1.
    const int16_t range[] = {20, 22, 19, 21, -1};
    vyrObjEnableList(f, range, anyCurve);
    // The count applies to symbols, so one of the two symbol switches must be on as well as both
    // permissions.
    const int16_t count = (selected(f, kXySymbols) || selected(f, kXyMoreSymbols)) && w->countAllowedA &&
                          w->countAllowedB;
    const int16_t counts[] = {27, 26, 28, -1};
    vyrObjEnableList(f, counts, count);
    return object;
}

// Gives the conversion the form that ShownNumbers::keep takes as its converter.
double toCm(VyrWindow *window, double v) { return docUnitToCm(window, v); }

// ---- the iso-line form

constexpr int16_t kIsoAuto = 3, kIsoMin = 4, kIsoMax = 5, kIsoStep = 6, kIsoLabels = 11, kIsoLabelFont = 12,
                  kIsoLabelSpacing = 14, kIsoLabelText = 17, kIsoLengths = 19, kIsoTickSpacing = 20,
                  kIsoTickLength = 22, kIsoGridPoints = 27, kIsoFrame = 26, kIsoCurve = 28, kIsoOk = 29;

// A working copy of the levels, label font and switches. Events and nested dialogs change only
// this, and isoSpecForm copies it into the chart after OK, so cancelling leaves the chart alone.
struct IsoWork {
    double levelMin, levelMax, levelStep;
    int16_t labelFont, labelSize;
    int16_t lengthsOn, labelsOn, autoLevels, curveSwitch;
    int16_t subkind;
    // Borrowed from isoSpecForm, which sets it before it sends the first event.
    ShownNumbers *numbers;
};

void isoLabelEnable(VyrForm *f, int16_t on) {
    auto *w = static_cast<IsoWork *>(f->userData);
    const int16_t objects[] = {14, 13, 15, 12, 17, -1};
    vyrObjEnableList(f, objects, on);
    // Where labels are not available the state counts as off, even if the box is still ticked.
    w->labelsOn = on ? selected(f, kIsoLabels) : 0;
}

void isoLengthsEnable(VyrForm *f, int16_t on) {
    auto *w = static_cast<IsoWork *>(f->userData);
    // Unlike the label list, this one holds the switch itself, kIsoLengths, so the whole group
    // greys out together.
    const int16_t objects[] = {24, 20, 25, 22, 21, 23, 19, -1};
    vyrObjEnableList(f, objects, on);
    w->lengthsOn = on ? selected(f, kIsoLengths) : 0;
}

// Curve and lengths exclude each other: while one is on, the other is disabled. The OK case alone
// goes on to check the levels, and may answer -1 to keep the form open.
int16_t isoSpecEvent(VyrForm *f, int16_t object) {
    auto *w = static_cast<IsoWork *>(f->userData);
    const int16_t s = w->subkind;
    switch (object) {
        case kIsoLabels: isoLabelEnable(f, s > kIsoBoxed2); return object;
        case kIsoCurve:
            // The lengths state is looked at first. With lengths off, ticking the curve sets
            // curveSwitch to 1, which disables the lengths group and sets lengthsOn to 0.
            vyrObjEnable(f, kIsoCurve, w->lengthsOn == 0);
            if (w->lengthsOn == 0) w->curveSwitch = selected(f, kIsoCurve);
            isoLengthsEnable(f, s > kIsoFlat && w->curveSwitch == 0);
            return -1;
        case kIsoLengths:
            // The mirror image: the curve is read first, the lengths are renewed from it, and only
            // then can the curve box be opened or closed by the new lengthsOn.
            w->curveSwitch = selected(f, kIsoCurve);
            isoLengthsEnable(f, s > kIsoFlat && w->curveSwitch == 0);
            vyrObjEnable(f, kIsoCurve, w->lengthsOn == 0);
            return -1;
        case kIsoAuto:
            w->autoLevels = selected(f, kIsoAuto);
            // Only the step is automatic; minimum and maximum stay open for editing.
            vyrObjEnable(f, kIsoStep, w->autoLevels == 0);
            return object;
        case kIsoLabelFont: {
            int16_t style = -2;
            // Font and size change in the working copy and reach the chart only after OK with
            // labels on. The style is local and is dropped.
            chartEditDialogs.textAttributes(&w->labelFont, &w->labelSize, &style, nullptr, nullptr);
            return -1;
        }
        case kIsoOk: break;
        default: return object;
    }
    ShownNumbers &nums = *w->numbers;
    // The three fields are read before any check. A field left as shown gives back the working
    // value, so digits lost in display are not lost in the chart.
    w->levelStep = nums.keep(kIsoStep, w->levelStep, nullptr, nullptr);
    w->levelMax = nums.keep(kIsoMax, w->levelMax, nullptr, nullptr);
    w->levelMin = nums.keep(kIsoMin, w->levelMin, nullptr, nullptr);
    int16_t result = object;
    const double range = w->levelMax - w->levelMin;
    // Rejects an empty or reversed range: 5 to 5 and 7 to 3 raise the alert, 0 to 10 passes. The
    // tiny bound takes care of values that are equal but for rounding.
    if (std::fabs(range) < 1e-300 || w->levelMin > w->levelMax) {
        vyrAlert(kAlertIsoLevelRange, 1, 1);
        // Both limits are shown again and enabled, so the person can correct them in the open
        // form.
        nums.showAuto(kIsoMin, w->levelMin, 0);
        nums.showAuto(kIsoMax, w->levelMax, 0);
        vyrObjEnable(f, kIsoMin, 1);
        vyrObjEnable(f, kIsoMax, 1);
        result = -1;
    }
    // With automatic levels the step is not used, so it is not checked.
    if (w->autoLevels) return result;
    // Keeps the division below from meeting zero or a negative step; the next test then rejects
    // this replacement value.
    if (w->levelStep <= 0) w->levelStep = 1e-300;
    // At most 31 steps fit the range: 0 to 100 by 4 gives 25 and passes, by 2 gives 50 and is
    // refused.
    if (w->levelStep <= 1e-300 || std::fabs(range) / w->levelStep > 31) {
        vyrAlert(kAlertIsoLevelCount, 1, 31);
        // Proposes a step that passes the next check, as 30 steps are under the limit: a range of
        // 100 gives about 3.33.
        w->levelStep = std::fabs(range) / 30;
        nums.showAuto(kIsoStep, w->levelStep, 0);
        vyrObjEnable(f, kIsoStep, 1);
        result = -1;
    }
    return result;
}

// ---- the seven simpler forms

double clampTo(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// An angle shown in degrees and stored in tenths.
int16_t angleOf(const ShownNumbers &nums, int16_t n, int16_t stored, VyrForm *f) {
    // An untouched field must not go through the display text and back. A typed 12.5 is stored as
    // 125, and 12.39 as 123, since digits past the tenths are cut off.
    if (nums.unchanged(n)) return stored;
    return static_cast<int16_t>(std::trunc(vyrObjGetReal(f, n) * 10));
}

// A ticked box means -1. Callers write the result only when the sense has changed, so other stored
// values survive.
int16_t directionOf(VyrForm *f, int16_t n) { return selected(f, n) ? int16_t{-1} : int16_t{1}; }

int16_t bubbleSpecEvent(VyrForm *f, int16_t object) {
    // Object 7 governs the two reference values and their companions; the other objects need no
    // upkeep.
    if (object == 7) {
        const int16_t objects[] = {8, 9, 15, 16, -1};
        vyrObjEnableList(f, objects, selected(f, 7));
    }
    return object;
}
}  // namespace

int16_t xySpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    const int16_t k = chart->kind, s = chart->subkind, P = chart->pointsOnly, V = chart->xyVariant;
    // A kind named in none of the branches below keeps these zeros: no curves, size, count or
    // width, and filling only if P is set.
    XyWork w{};
    // Must be noted before the form can change the switch; the end of the function compares
    // against it.
    w.fitWasOn = chart->nonlinearFit;
    int16_t filledAllowed = P;
    // The line and 3D-line subkinds share their numbers.
    if (k == kKindLine || k == kKindLine3d) {
        filledAllowed = s == kLineBand || P != 0;
        w.curvesAllowed = s == kLineLines || s == kLineBand;
        // The symbol size needs both a suitable subkind and variant 1.
        w.sizeAllowed = (w.curvesAllowed || s == kLineFilled) && V == 1;
        w.countAllowedA = 1;
        w.countAllowedB = P == 0;
        w.widthAllowed = k == kKindLine3d;
    } else if (k == kKindProfile) {
        w.curvesAllowed = s == kProfileLines;
        w.sizeAllowed = (s == kProfileLines || s == kProfileFilled) && V == 1;
        w.countAllowedA = 1;
        w.countAllowedB = P == 0;
        w.widthAllowed = 1;
    } else if (k == kKindPolar) {
        // Polar charts fill their curves whenever asked.
        filledAllowed = 1;
        w.curvesAllowed = 1;
        w.sizeAllowed = V == 1;
        w.countAllowedA = w.countAllowedB = s != kPolarNeedles;
    }
    SpecForm sf(1, 26030, xyCurveEvent, &w);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    // Remembers what each number field was given to show, which lets the code after OK tell typed
    // values from untouched ones.
    ShownNumbers nums(f);
    const int16_t curves = w.curvesAllowed;
    vyrObjSelect(f, kXySymbols, chart->optionBitsA & 1);
    vyrObjEnable(f, kXySymbols, w.countAllowedB);
    vyrObjSelect(f, kXyJoin, chart->optionBitsB & 1);
    vyrObjEnable(f, kXyJoin, P == 0);
    vyrObjSelect(f, kXyDrop, (chart->optionBitsB >> 1) & 1);
    vyrObjEnable(f, kXyDrop, P == 0);
    // Bit 0 of this word is the first symbol switch; a value above 1 ticks the second, so 3 ticks
    // both and 4 only the second.
    vyrObjSelect(f, kXyMoreSymbols, chart->optionBitsA > 1);
    vyrObjEnable(f, kXyMoreSymbols, P == 0);
    vyrObjSelect(f, kXyFrame, chart->displaySwitches[5] ? 1 : 0);
    vyrObjEnable(f, kXyFrame, k != kKindLine3d);
    vyrObjSelect(f, kXyFilled, chart->filled ? 1 : 0);
    vyrObjEnable(f, kXyFilled, filledAllowed);
    const int16_t width[] = {30, 29, 31, -1};
    vyrObjEnableList(f, width, w.widthAllowed);
    nums.show(kXyWidth, "%.3g", cmToDocUnit(window, chart->widthOption));
    unitLabels(f, window, {25, 31});
    vyrObjSetInt(f, kXyCount, chart->xyCount);
    // A stored 0 means smoothing is off. The field then shows 1, so that ticking the box starts
    // from a usable count.
    vyrObjSetInt(f, kXySmoothCount, chart->curveCount > 0 ? chart->curveCount : 1);
    vyrObjSetInt(f, kXyOrder, chart->curveOrder > 0 ? chart->curveOrder : 1);
    vyrObjSelect(f, kXySmooth, chart->curveCount > 0 && curves);
    vyrObjSelect(f, kXySpline, chart->curveOption != 0 && curves);
    // Linear is not set here: the polynomial event sent below ticks it when the order shown is 1.
    vyrObjSelect(f, kXyPolynomial, chart->curveOrder >= 1 && curves);
    vyrObjSelect(f, kXyNonlinear, chart->nonlinearFit != 0 && curves);
    const int16_t size[] = {24, 23, 25, -1};
    vyrObjEnableList(f, size, w.sizeAllowed);
    // A size that does not apply is left blank, and the code after OK must then not read it.
    if (w.sizeAllowed)
        nums.show(kXySize, "%.1g", cmToDocUnit(window, chart->symbolSize));
    else
        vyrObjSetText(f, kXySize, "");
    const int16_t exponent = chart->axis(kAxisX).exponentLabels;
    // The fields stand for the left and right end of the range. On an axis running from 10 down to
    // 0, a fit from 2 to 8 shows 8 on the left and 2 on the right.
    const bool rising = chart->axis(kAxisX).minimum < chart->axis(kAxisX).maximum;
    nums.showAuto(kXyFitFrom, rising ? chart->fitFrom : chart->fitTo, exponent);
    nums.showAuto(kXyFitTo, rising ? chart->fitTo : chart->fitFrom, exponent);
    // Sends the events a person would cause, to settle enabling and exclusions. If the chart holds
    // several curves, the earliest in this list wins, as its event clears the later ones.
    for (int16_t n : {kXySymbols, kXySmooth, kXySpline, kXyPolynomial, kXyNonlinear}) xyCurveEvent(f, n);
    // Comes after the events and greys the curve switches themselves for subkinds that allow none.
    const int16_t curveObjects[] = {10, 13, 14, 15, 18, -1};
    vyrObjEnableList(f, curveObjects, curves);
    // From here on a chosen curve also clears the join switch.
    w.shown = true;
    const int16_t exit = vyrFormDo(f, 0);
    // Both OK buttons store the settings; any other exit leaves the chart as it was.
    if (exit != kXyOk && exit != kXyOkFit) return 0;

    // The words of two switches each keep what they were while both still show it.
    const int16_t bitsA = static_cast<int16_t>((selected(f, kXySymbols) ? 1 : 0) + (selected(f, kXyMoreSymbols) ? 2 : 0));
    // Rebuilds what the boxes showed at first: a stored 4 showed as 2, so with the boxes untouched
    // the word stays 4.
    const int16_t shownA = static_cast<int16_t>((chart->optionBitsA & 1) + (chart->optionBitsA > 1 ? 2 : 0));
    if (bitsA != shownA) chart->optionBitsA = bitsA;
    const int16_t bitsB = static_cast<int16_t>(selected(f, kXyJoin) | (selected(f, kXyDrop) << 1));
    // Only the low two bits have boxes. A stored 7 showed as 3 and stays 7 until one of the two is
    // changed.
    if (bitsB != (chart->optionBitsB & 3)) chart->optionBitsB = bitsB;
    // The count doubles as the switch, so an unticked box is stored as 0 and a ticked one as at
    // least 1. The upper bound is what an int16_t holds.
    if (!selected(f, kXySmooth)) {
        chart->curveCount = 0;
    } else {
        const int32_t n = intOf(f, kXySmoothCount, chart->curveCount);
        chart->curveCount = static_cast<int16_t>(n < 1 ? 1 : n > 32767 ? 32767 : n);
    }
    const int32_t count = intOf(f, kXyCount, chart->xyCount);
    // Unlike the smoothing count, 0 is allowed here.
    chart->xyCount = static_cast<int16_t>(count < 0 ? 0 : count > 32767 ? 32767 : count);
    // Each field is compared with the end it was filled from, then the pair is swapped back for a
    // falling axis.
    const double left = nums.keep(kXyFitFrom, rising ? chart->fitFrom : chart->fitTo, nullptr, window);
    const double right = nums.keep(kXyFitTo, rising ? chart->fitTo : chart->fitFrom, nullptr, window);
    chart->fitFrom = rising ? left : right;
    chart->fitTo = rising ? right : left;
    if (!selected(f, kXyPolynomial)) {
        // Order 0 is how the chart says it has no polynomial; linear needs no word of its own,
        // being order 1.
        chart->curveOrder = 0;
    } else {
        int32_t order = intOf(f, kXyOrder, chart->curveOrder);
        if (order < 1) order = 1;
        // A higher order is cut to 99 with an alert, and the form still closes.
        if (order > 99) {
            order = 99;
            vyrAlert(kAlertCurveOrderTooHigh, 1, 99);
        }
        chart->curveOrder = static_cast<int16_t>(order);
    }
    chart->curveOption = flagOf(f, kXySpline, chart->curveOption);
    // Where no size is allowed the field was blanked, so the stored size is left out of it.
    if (w.sizeAllowed) chart->symbolSize = nums.keep(kXySize, chart->symbolSize, toCm, window);
    chart->widthOption = nums.keep(kXyWidth, chart->widthOption, toCm, window);
    chart->filled = flagOf(f, kXyFilled, chart->filled);
    chart->displaySwitches[5] = flagOf(f, kXyFrame, chart->displaySwitches[5]);
    chart->nonlinearFit = flagOf(f, kXyNonlinear, chart->nonlinearFit);
    // The form is freed before the fit dialog or a redraw follows; its fields have all been read
    // by now.
    sf.release();
    // The fit dialog opens when the fit has just been switched on, or when the second OK button
    // asks for it.
    if ((chart->nonlinearFit && !w.fitWasOn) || exit == kXyOkFit) {
        if (chartEditDialogs.nonlinearFit(window, chart)) {
            chart->nonlinearFit = 1;
        } else if (!w.fitWasOn) {
            // A new fit that was not completed is taken back, and the joining line returns because
            // choosing the fit had cleared it. A fit that was on before stays on.
            chart->nonlinearFit = 0;
            chart->optionBitsB |= 1;
        }
    }
    redrawChartIfAuto(window);
    return 1;
}

int16_t isoSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    ChartSurfaceSettings &ss = chart->surfaceSettings;
    // The iso-line levels live in the Y axis: its limits are the level range and its title is the
    // label text.
    ChartAxis &levels = chart->axis(kAxisY);
    const int16_t s = chart->subkind;
    IsoWork w{};
    w.levelMin = levels.minimum;
    w.levelMax = levels.maximum;
    w.levelStep = ss.value2;
    w.labelFont = ss.font;
    w.labelSize = ss.word2;
    w.labelsOn = ss.word1;
    w.curveSwitch = chart->curveOption > 0;
    w.subkind = s;
    SpecForm sf(6, 26110, isoSpecEvent, &w);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    // The OK event reads the level fields through this pointer, so it must be set before the form
    // runs.
    w.numbers = &nums;
    unitLabels(f, window, {15, 21, 23});
    // A label text of at most 79 characters.
    constexpr int16_t kLabelBuffer = 80;
    vyrObjSetTextLimit(f, kIsoLabelText, kLabelBuffer - 1);
    vyrObjSetText(f, kIsoLabelText, levels.titleText ? levels.titleText->c_str() : "");
    vyrObjSelect(f, kIsoCurve, w.curveSwitch);
    // If a chart holds both switches, the curve wins and lengths start unticked.
    vyrObjSelect(f, kIsoLengths, ss.word3 != 0 && !w.curveSwitch);
    nums.show(kIsoTickSpacing, "%.5g", cmToDocUnit(window, ss.value3));
    nums.show(kIsoTickLength, "%.5g", cmToDocUnit(window, ss.value4));
    vyrObjSelect(f, kIsoLabels, ss.word1 ? 1 : 0);
    vyrObjEnable(f, kIsoLabels, s > kIsoBoxed2);
    nums.show(kIsoLabelSpacing, "%.5g", cmToDocUnit(window, ss.value1));
    // The stored word says manual, the box says automatic, so zero ticks it.
    vyrObjSelect(f, kIsoAuto, ss.words[2] == 0);
    w.autoLevels = ss.words[2] == 0;
    nums.showAuto(kIsoMin, w.levelMin, 0);
    nums.showAuto(kIsoStep, w.levelStep, 0);
    nums.showAuto(kIsoMax, w.levelMax, 0);
    vyrObjSelect(f, kIsoGridPoints, ss.words[0] ? 1 : 0);
    vyrObjEnable(f, kIsoGridPoints, findZColumn(chart) && s > kIsoBoxed2);
    vyrObjSelect(f, kIsoFrame, ss.words[1] ? 1 : 0);
    // Settles the enabling and the states in w. The curve goes before the lengths: lengthsOn is
    // still 0, so the curve is read first, and the lengths event then disables it where needed.
    for (int16_t n : {kIsoLabels, kIsoAuto, kIsoCurve, kIsoLengths}) isoSpecEvent(f, n);
    // An OK exit means isoSpecEvent has accepted the levels now held in w.
    if (vyrFormDo(f, kIsoMin) != kIsoOk) return 0;

    ss.word3 = flagOf(f, kIsoLengths, ss.word3);
    if (ss.word3) {
        // Tick values are stored only with lengths on, and have lower bounds in centimetres: a
        // typed spacing of 0.004 cm becomes 0.01. An untouched field is not raised.
        if (!nums.unchanged(kIsoTickSpacing))
            ss.value3 = std::fmax(0.01, docUnitToCm(window, vyrObjGetReal(f, kIsoTickSpacing)));
        if (!nums.unchanged(kIsoTickLength))
            ss.value4 = std::fmax(0.1, docUnitToCm(window, vyrObjGetReal(f, kIsoTickLength)));
    }
    ss.word1 = flagOf(f, kIsoLabels, ss.word1);
    if (ss.word1) {
        // Fonts changed in the nested dialog are kept only if labels are on.
        ss.font = w.labelFont;
        ss.word2 = w.labelSize;
        if (!nums.unchanged(kIsoLabelSpacing))
            ss.value1 = std::fmax(0.1, docUnitToCm(window, vyrObjGetReal(f, kIsoLabelSpacing)));
        char text[kLabelBuffer];
        vyrObjGetText(f, kIsoLabelText, text, kLabelBuffer);
        try {
            // A missing title counts as equal to an empty field, so leaving the field empty
            // creates no title.
            const bool same = levels.titleText ? *levels.titleText == text : !*text;
            if (!same) levels.titleText = std::string(text);
        } catch (const std::bad_alloc &) {
            vyrAlertBeep(kAlertNoMemory);
            return 0;
        }
    }
    const int16_t manual = selected(f, kIsoAuto) ? 0 : 1;
    // Writes only when the sense changes, so another non-zero word for manual is kept.
    if (manual != (ss.words[2] ? 1 : 0)) ss.words[2] = manual;
    chart->curveOption = flagOf(f, kIsoCurve, chart->curveOption);
    levels.minimum = w.levelMin;
    levels.maximum = w.levelMax;
    // The step matters for manual levels only; under automatic ones the stored step stays for
    // later.
    if (ss.words[2]) ss.value2 = w.levelStep;
    if (chart->grid.present()) ss.words[0] = flagOf(f, kIsoGridPoints, ss.words[0]);
    ss.words[1] = flagOf(f, kIsoFrame, ss.words[1]);
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

namespace {
// A length shown in the drawing's unit: the stored centimetres while unchanged.
double lengthOf(const ShownNumbers &nums, int16_t n, double stored, VyrWindow *window) {
    // Keeps display rounding out of the chart: 1.234567 cm shows as 1.2346 and is stored unchanged
    // unless the field is edited.
    return nums.keep(n, stored, toCm, window);
}
}  // namespace

int16_t barSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(0, 26040, nullptr, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    const int16_t k = chart->kind, s = chart->subkind;
    unitLabels(f, window, {11, 14});
    nums.show(4, "%-.3g", chart->barProportion1);
    nums.show(13, "%-.5g", cmToDocUnit(window, chart->widthOption));
    nums.show(7, "%-.3g", chart->barProportion2);
    nums.show(17, "%-.5g", chart->barValue);
    nums.show(10, "%-.5g", cmToDocUnit(window, chart->symbolSize));
    vyrObjSelect(f, 18, chart->filled ? 1 : 0);
    vyrObjSelect(f, 16, chart->displaySwitches[5] ? 1 : 0);
    // Bar charts and the box plots of the special kind share this form.
    const bool prisms = s >= kBarPrisms && s <= kBarDepthColumns;
    // A covers the prism range for all but the special kind; B covers it for bar charts and adds
    // kBarFloatingPrisms. Either one opens the depth proportion.
    const bool A = k != kKindSpecial && prisms, B = (k == kKindBar && prisms) || s == kBarFloatingPrisms;
    vyrObjEnable(f, 18, A || k == kKindBar);
    const int16_t depth[] = {7, 8, 6, -1}, inner[] = {13, 14, 12, -1}, size[] = {10, 11, 9, -1}, base[] = {17, 15, -1};
    vyrObjEnableList(f, depth, A || B);
    // The inner width belongs to column shape 2 alone.
    vyrObjEnableList(f, inner, prisms && chart->columnShape == 2);
    // The kind is tested first because the same subkind number means different things for bar and
    // special charts.
    vyrObjEnableList(f, size, k == kKindSpecial ? s == kSpecialMeanDeviation : s == kBarFlatAlike);
    vyrObjEnableList(f, base, k != kKindSpecial && (s == kBarFlatFromBase || s == kBarPrismsFromBase));
    if (k == kKindBar) {
        vyrObjEnable(f, 16, !B);
        // The frame is unticked as well as disabled, so OK stores it as off.
        if (B) vyrObjSelect(f, 16, 0);
    }
    if (vyrFormDo(f, 0) != 19) return 0;
    // Typed proportions are held to 5 to 100: 3 becomes 5 and 140 becomes 100. An untouched value
    // stays even if it lies outside.
    if (!nums.unchanged(4)) chart->barProportion1 = clampTo(vyrObjGetReal(f, 4), 5.0, 100.0);
    if (!nums.unchanged(7)) chart->barProportion2 = clampTo(vyrObjGetReal(f, 7), 5.0, 100.0);
    chart->widthOption = lengthOf(nums, 13, chart->widthOption, window);
    chart->displaySwitches[5] = flagOf(f, 16, chart->displaySwitches[5]);
    chart->barValue = nums.keep(17, chart->barValue, nullptr, window);
    chart->symbolSize = lengthOf(nums, 10, chart->symbolSize, window);
    chart->filled = flagOf(f, 18, chart->filled);
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

int16_t pieSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(3, 26050, nullptr, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    const int16_t s = chart->subkind, mode = chart->flagWord2;
    unitLabels(f, window, {5, 8, 11});
    // Kept for comparison after OK: a stored 1.256 shows as 125 and stays 1.256 unless another
    // number is typed.
    const int32_t factor = static_cast<int32_t>(std::trunc(chart->symbolSize * 100));
    vyrObjSetInt(f, 23, factor);
    // The field shows ten times the stored width; a typed value is divided by 10 and not allowed
    // below 0.
    nums.show(13, "%-.5g", chart->widthOption * 10);
    nums.show(16, "%-.5g", chart->startAngle / 10.0);
    nums.show(7, "%-.5g", cmToDocUnit(window, chart->axis(kAxisX).length));
    nums.show(10, "%-.5g", cmToDocUnit(window, chart->proportionOption));
    nums.show(4, "%-.5g", cmToDocUnit(window, chart->ribbonValue2));
    vyrObjSelect(f, 30, chart->filled ? 1 : 0);
    // The mode holds a choice of three in steps of two, and an extra switch in bit 0: mode 3
    // selects object 20 and ticks 25.
    vyrObjSelect(f, mode < 2 ? 19 : mode <= 3 ? 20 : 21, 1);
    vyrObjSelect(f, 25, mode & 1);
    vyrObjSelect(f, 29, chart->direction == -1);
    vyrObjEnable(f, 23, mode > 0);
    vyrObjEnable(f, 13, s > kPieColumns);
    vyrObjEnable(f, 4, s == kPieColumns || s == kPieColumnsOffset);
    if (vyrFormDo(f, 4) != 26) return 0;
    chart->axis(kAxisX).length = lengthOf(nums, 7, chart->axis(kAxisX).length, window);
    if (!nums.unchanged(4)) chart->ribbonValue2 = std::fmin(50.0, docUnitToCm(window, vyrObjGetReal(f, 4)));
    chart->filled = flagOf(f, 30, chart->filled);
    // The base comes from the old mode in case no button is selected; a selected one replaces it.
    // Going from mode 3 to object 21 gives 4 + 1 = 5.
    int16_t m = static_cast<int16_t>(mode & ~1);
    if (selected(f, 19)) m = 0;
    if (selected(f, 20)) m = 2;
    if (selected(f, 21)) m = 4;
    m = static_cast<int16_t>(m + selected(f, 25));
    // The label mode as shown: a stored mode the buttons show the same way stays.
    const int16_t shownMode = static_cast<int16_t>((mode < 2 ? 0 : mode <= 3 ? 2 : 4) + (mode & 1));
    if (m != shownMode) chart->flagWord2 = m;
    const int16_t direction = directionOf(f, 29);
    if ((direction == -1) != (chart->direction == -1)) chart->direction = direction;
    const int32_t typedFactor = vyrObjGetInt(f, 23);
    // A changed percentage is held between 1.1 and 5.0 times: 90 becomes 1.1 and 600 becomes 5.0.
    if (typedFactor != factor) chart->symbolSize = clampTo(typedFactor / 100.0, 1.1, 5.0);
    chart->startAngle = angleOf(nums, 16, chart->startAngle, f);
    if (!nums.unchanged(13)) chart->widthOption = std::fmax(0.0, vyrObjGetReal(f, 13) / 10);
    chart->proportionOption = lengthOf(nums, 10, chart->proportionOption, window);
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

int16_t lineVariantSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(2, 26031, nullptr, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    const int16_t s = chart->subkind;
    unitLabels(f, window, {5, 8, 11});
    nums.show(10, "%-.5g", cmToDocUnit(window, chart->widthOption));
    nums.show(4, "%-.5g", cmToDocUnit(window, chart->ribbonValue1));
    nums.show(7, "%-.5g", cmToDocUnit(window, chart->ribbonValue2));
    vyrObjSelect(f, 12, chart->displaySwitches[5] ? 1 : 0);
    vyrObjSelect(f, 13, chart->filled ? 1 : 0);
    // The ribbon and area subkinds open different fields; for other subkinds these fields keep the
    // enabling they were loaded with.
    if (s == kLineRibbons || s == kLineThinRibbons) {
        vyrObjEnable(f, 12, 0);
        const int16_t on[] = {10, 4, 5, 11, -1}, gap[] = {7, 8, -1};
        vyrObjEnableList(f, on, 1);
        vyrObjEnableList(f, gap, s == kLineRibbons);
    } else if (s == kLineFlatAreas || s == kLineStackedAreas) {
        vyrObjEnable(f, 12, s != kLineStackedAreas);
        const int16_t off[] = {10, 7, 11, 8, -1}, depth[] = {4, 5, -1};
        vyrObjEnableList(f, off, 0);
        vyrObjEnableList(f, depth, s == kLineStackedAreas);
    }
    vyrObjEnable(f, 13, 1);
    if (vyrFormDo(f, 10) != 14) return 0;
    // Disabled fields can be read as well, because an untouched one gives back its stored length.
    chart->widthOption = lengthOf(nums, 10, chart->widthOption, window);
    chart->ribbonValue1 = lengthOf(nums, 4, chart->ribbonValue1, window);
    chart->ribbonValue2 = lengthOf(nums, 7, chart->ribbonValue2, window);
    chart->displaySwitches[5] = flagOf(f, 12, chart->displaySwitches[5]);
    chart->filled = flagOf(f, 13, chart->filled);
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

int16_t bubbleSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(4, 26032, bubbleSpecEvent, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    // A reference, so the assignment after OK writes into the chart. The slot holds hundredths of
    // a centimetre: 250 shows as 2.5 cm.
    int16_t &largest = chart->seriesLineStyle[1][0];
    unitLabels(f, window, {4});
    nums.show(3, "%.4g", cmToDocUnit(window, largest / 100.0));
    nums.show(5, "%.4g", chart->axis(kAxisZ).maximum);
    nums.show(8, "%.4g", chart->axis(kAxisX).valueLine);
    nums.show(9, "%.4g", chart->axis(kAxisY).valueLine);
    vyrObjSelect(f, chart->surfaceOption ? 11 : 12, 1);
    vyrObjSelect(f, 22, chart->displaySwitches[5] ? 1 : 0);
    vyrObjSelect(f, 7, chart->xyVariant > 0);
    vyrObjSelect(f, 6, chart->pointsOnly ? 1 : 0);
    vyrObjSelect(f, 21, chart->filled ? 1 : 0);
    // Only the values 0 to 2 have a button, objects 18 to 20 in order; the test keeps others from
    // selecting an unrelated object.
    if (chart->elementOption >= 0 && chart->elementOption <= 2) vyrObjSelect(f, 18 + chart->elementOption, 1);
    const int16_t reference[] = {8, 9, 15, 16, -1};
    // Set by hand, since no event for object 7 has run yet; bubbleSpecEvent applies the same list
    // on later clicks.
    vyrObjEnableList(f, reference, chart->xyVariant > 0);
    if (vyrFormDo(f, 3) != 23) return 0;
    const int16_t variant = selected(f, 7);
    if (variant != (chart->xyVariant > 0 ? 1 : 0)) chart->xyVariant = variant;
    // The reference values are stored only while their switch is on, so turning it off keeps the
    // old ones.
    if (chart->xyVariant > 0) {
        chart->axis(kAxisX).valueLine = nums.keep(8, chart->axis(kAxisX).valueLine, nullptr, window);
        chart->axis(kAxisY).valueLine = nums.keep(9, chart->axis(kAxisY).valueLine, nullptr, window);
    }
    chart->filled = flagOf(f, 21, chart->filled);
    chart->axis(kAxisZ).maximum = nums.keep(5, chart->axis(kAxisZ).maximum, nullptr, window);
    if (!nums.unchanged(3))
        largest = static_cast<int16_t>(std::trunc(docUnitToCm(window, vyrObjGetReal(f, 3)) * 100));
    chart->displaySwitches[5] = flagOf(f, 22, chart->displaySwitches[5]);
    chart->pointsOnly = flagOf(f, 6, chart->pointsOnly);
    const int16_t element = selected(f, 18) ? 0 : selected(f, 19) ? 1 : 2;
    const bool elementShown = chart->elementOption >= 0 && chart->elementOption <= 2;
    if (elementShown || !selected(f, 20)) chart->elementOption = element;
    chart->surfaceOption = flagOf(f, 11, chart->surfaceOption);
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

int16_t vectorSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(7, 26125, nullptr, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    ChartAxis &z = chart->axis(kAxisZ);
    unitLabels(f, window, {4});
    nums.show(3, "%.2g", cmToDocUnit(window, chart->surfaceSettings.value3));
    nums.show(5, "%.2g", z.maximum);
    nums.show(14, "%.1g", chart->startAngle / 10.0);
    vyrObjSelect(f, 8, chart->displaySwitches[5] ? 1 : 0);
    const int16_t unitWord = z.polarWords[3];
    // Units 1, 3 and 4 map to objects 11, 12 and 13. Another value selects no button here.
    if (unitWord == 1 || unitWord == 3 || unitWord == 4) vyrObjSelect(f, unitWord == 1 ? 11 : unitWord == 3 ? 12 : 13, 1);
    vyrObjSelect(f, 15, chart->direction == -1);
    if (vyrFormDo(f, 14) != 18) return 0;
    z.maximum = nums.keep(5, z.maximum, nullptr, window);
    chart->surfaceSettings.value3 = lengthOf(nums, 3, chart->surfaceSettings.value3, window);
    chart->displaySwitches[5] = flagOf(f, 8, chart->displaySwitches[5]);
    chart->startAngle = angleOf(nums, 14, chart->startAngle, f);
    const int16_t direction = directionOf(f, 15);
    if ((direction == -1) != (chart->direction == -1)) chart->direction = direction;
    // Separate tests without a fallback: if no button is selected, the stored unit stays.
    if (selected(f, 11)) z.polarWords[3] = 1;
    if (selected(f, 12)) z.polarWords[3] = 3;
    if (selected(f, 13)) z.polarWords[3] = 4;
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

int16_t roseSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(8, 26128, nullptr, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    const int16_t unitWord = chart->angleUnit;
    if (unitWord == 1 || unitWord == 3 || unitWord == 4) vyrObjSelect(f, unitWord == 1 ? 3 : unitWord == 3 ? 4 : 5, 1);
    vyrObjSelect(f, 14, chart->pointsOnly == 1);
    vyrObjSelect(f, 10, chart->filled == 1);
    vyrObjSetInt(f, 15, chart->roseSettings[1]);
    vyrObjSelect(f, 11, chart->surfaceOption == 1);
    vyrObjSelect(f, 12, chart->roseSettings[0] == 1);
    vyrObjSelect(f, 7, chart->direction == -1);
    nums.show(6, "%.1g", chart->startAngle / 10.0);
    if (vyrFormDo(f, 15) != 16) return 0;
    // These switches show only the value 1 as set.
    auto exact = [f](int16_t n, int16_t stored) {
        // Differs from flagOf for words other than 0 and 1: a stored 2 shows as unticked here and
        // stays 2 unless the box is ticked.
        const int16_t on = selected(f, n);
        return on == (stored == 1 ? 1 : 0) ? stored : on;
    };
    chart->startAngle = angleOf(nums, 6, chart->startAngle, f);
    chart->pointsOnly = exact(14, chart->pointsOnly);
    chart->surfaceOption = exact(11, chart->surfaceOption);
    chart->filled = exact(10, chart->filled);
    const int32_t sectors = intOf(f, 15, chart->roseSettings[1]);
    // The range 1 to 32767 applies to a changed count only: 0 becomes 1, and an untouched value is
    // left alone.
    if (sectors != chart->roseSettings[1]) chart->roseSettings[1] = static_cast<int16_t>(sectors < 1 ? 1 : sectors > 32767 ? 32767 : sectors);
    chart->roseSettings[0] = exact(12, chart->roseSettings[0]);
    const int16_t direction = directionOf(f, 7);
    if ((direction == -1) != (chart->direction == -1)) chart->direction = direction;
    if (selected(f, 3)) chart->angleUnit = 1;
    if (selected(f, 4)) chart->angleUnit = 3;
    if (selected(f, 5)) chart->angleUnit = 4;
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}

int16_t radarSpecForm(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    SpecForm sf(5, 26121, nullptr, nullptr);
    if (!sf.loaded) return 0;
    VyrForm *f = &sf.form;
    ShownNumbers nums(f);
    ChartAxis &radius = chart->axis(kAxisY), &labels = chart->axis(kAxisX2);
    unitLabels(f, window, {6, 3});
    // The field shows the diameter while the axis stores the radius, so a length of 4 cm shows as
    // 8 cm.
    nums.show(5, "%-.5g", cmToDocUnit(window, 2 * radius.length));
    nums.show(7, "%-.5g", cmToDocUnit(window, labels.length));
    nums.show(16, "%-.5g", chart->startAngle / 10.0);
    vyrObjSelect(f, 12, chart->filled ? 1 : 0);
    vyrObjSelect(f, 13, chart->showSymbols ? 1 : 0);
    vyrObjSelect(f, 11, chart->displaySwitches[5] ? 1 : 0);
    vyrObjSelect(f, 9, chart->direction == -1);
    vyrObjSelect(f, 10, chart->percentValues ? 1 : 0);
    vyrObjSelect(f, 14, chart->displaySwitches[1] ? 1 : 0);
    if (vyrFormDo(f, 0) != 18) return 0;
    // Halves the typed diameter again. The untouched case is tested here because lengthOf would
    // store the full diameter as the radius.
    if (!nums.unchanged(5)) radius.length = docUnitToCm(window, vyrObjGetReal(f, 5)) / 2;
    labels.length = lengthOf(nums, 7, labels.length, window);
    chart->startAngle = angleOf(nums, 16, chart->startAngle, f);
    const int16_t direction = directionOf(f, 9);
    if ((direction == -1) != (chart->direction == -1)) chart->direction = direction;
    chart->showSymbols = flagOf(f, 13, chart->showSymbols);
    chart->displaySwitches[5] = flagOf(f, 11, chart->displaySwitches[5]);
    chart->filled = flagOf(f, 12, chart->filled);
    chart->percentValues = flagOf(f, 10, chart->percentValues);
    chart->displaySwitches[1] = flagOf(f, 14, chart->displaySwitches[1]);
    sf.release();
    redrawChartIfAuto(window);
    return 1;
}
