/*
 * Runs modal option dialogs for the chart kinds: the caller's values go into a form's buttons and
 * fields, the form runs, and the settings are read back only when its OK object ended it. Tables
 * of object and value pairs translate between radio buttons and stored subkinds in both
 * directions. KindForm joins a form to an optional handler that the form's callback reaches by a
 * cast, and its destructor frees the form on every way out. Where options depend on the subkind,
 * the renewing function runs once by hand after the values are set and then again on each object
 * event. A chosen grid file path is stored at once, so its separate flag, not the path, tells
 * whether it counts.
 */
#include "app/chart/kinddialogs.h"

#include <algorithm>
#include <cmath>

#include "app/plot/chartids.h"
#include "app/chart/griddata.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"

namespace {

// One row ties a radio button's object number to the value stored for it; the order of rows
// matters, because the first match wins in both directions.
struct RadioValue {
    int16_t object, value;
};

// Walks the table in order and answers the value of the first selected button, so with object 4
// selected kPieKinds gives 3. With no button selected the answer is none, which each caller sets
// to a storable value.
template <size_t N>
int16_t radioValue(VyrForm *f, const RadioValue (&table)[N], int16_t none) {
    for (const RadioValue &r : table)
        if (vyrObjIsSelected(f, r.object)) return r.value;
    return none;
}

// Selects the button of the first row holding the value and clears no other button itself. A value
// missing from the table selects nothing, so the form stays as it was loaded.
template <size_t N>
void showRadio(VyrForm *f, const RadioValue (&table)[N], int16_t value) {
    for (const RadioValue &r : table) {
        if (r.value != value) continue;
        vyrObjSelect(f, r.object, 1);
        return;
    }
}

// Narrows the form's answer to exactly 1 or 0, which surfaceDialog relies on when it adds two
// switches up as bits.
int16_t selected(VyrForm *f, int16_t n) { return vyrObjIsSelected(f, n) ? 1 : 0; }

// A disabled check box is cleared as well.
void enableCheck(VyrForm *f, int16_t n, bool on) {
    vyrObjEnable(f, n, on ? 1 : 0);
    // Clearing makes OK store 0 for an option the subkind cannot have. The old tick is not
    // remembered, so enabling the box again shows it empty.
    if (!on) vyrObjSelect(f, n, 0);
}

// A check box that is always on while disabled.
void enableOrForce(VyrForm *f, int16_t n, bool on) {
    vyrObjEnable(f, n, on ? 1 : 0);
    // The forced tick is also what OK reads back, and it stays when the box is enabled again.
    if (!on) vyrObjSelect(f, n, 1);
}

// The form and the dialog's own state; the callback finds it through the form.
struct KindForm {
    // Must stay the first member: callback gets a VyrForm pointer and casts it to KindForm, which
    // holds only while both share one address.
    VyrForm form{};  // first
    // Gets the object number and gives the callback's answer; null leaves the object number as the
    // answer.
    int16_t (*renew)(KindForm *k, int16_t object) = nullptr;
    // Borrowed, never freed here; the surface and iso-line dialogs point it at a local that lives
    // while the form runs.
    void *state = nullptr;
    bool loaded = false;

    KindForm() = default;
    // A copy would free the same loaded form a second time.
    KindForm(const KindForm &) = delete;
    KindForm &operator=(const KindForm &) = delete;
    ~KindForm() {
        // After a failed load there is nothing to free, so the flag guards the call.
        if (loaded) vyrFormFree(&form);
    }
    bool load(const char *block, int16_t helpPanel, int16_t (*r)(KindForm *, int16_t), void *s) {
        // The handler and its state are set before the load, so they are in place whenever the
        // form first calls back.
        renew = r;
        state = s;
        loaded = vyrFormLoad(&form, block, 0, callback) != 0;
        if (loaded) form.helpPanel = helpPanel;
        return loaded;
    }
    static int16_t callback(VyrForm *form, int16_t object) {
        auto *k = reinterpret_cast<KindForm *>(form);
        return k->renew ? k->renew(k, object) : object;
    }
};

// ---- pie ----
constexpr RadioValue kPieKinds[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};

// The choice of points alone (the line dialog's fifth subkind): stored as
// lines whose points are not joined.
constexpr int16_t kPointsChoice = kLineUnused;
// storeLineKind writes kLineLines for both dialogs, so the build must stop if the 3D numbering
// ever differs.
static_assert(kLineLines == kLine3dLines, "both dialogs store points alone as lines");

// The radio value shown for a stored subkind, and the subkind and join
// switch a chosen value stores.
int16_t shownLineKind(int16_t subkind, int16_t joined) {
    // Only unjoined lines turn into the Points choice; another subkind keeps its own button even
    // when joined is 0.
    return subkind == kLineLines && !joined ? kPointsChoice : subkind;
}
// The inverse of shownLineKind: Points stores kLineLines with joined 0, while choosing kLineFilled
// stores kLineFilled and switches joining on again.
void storeLineKind(int16_t chosen, int16_t *subkind, int16_t *joined) {
    *subkind = chosen == kPointsChoice ? kLineLines : chosen;
    *joined = chosen == kPointsChoice ? 0 : 1;
}

// ---- line ----
// In the order that decides the current subkind when several are selected.
constexpr RadioValue kLineKinds[] = {{3, kLineLines},      {4, kLineFilled},         {5, kLineFlatAreas},
                                     {15, kLineStackedAreas}, {13, kLineRibbons},       {14, kLineThinRibbons},
                                     {6, kLineSteps},        {16, kLineFilledSteps},   {7, kPointsChoice},
                                     {17, kLineBand}};
constexpr int16_t kLineSymbols = 23, kLinePercent = 24;

void renewLine(VyrForm *f) {
    // The subkind is read from the buttons, not from the event, so the same function serves the
    // first set-up and each later click.
    const int16_t t = radioValue(f, kLineKinds, 1);
    enableCheck(f, kLinePercent, t == kLineFlatAreas || t == kLineStackedAreas);
    // Points alone are nothing without their symbols.
    enableOrForce(f, kLineSymbols, t != kPointsChoice);
}

// ---- table ----
constexpr RadioValue kTableLayouts[] = {{3, 0}, {4, 1}, {5, 2}, {6, 3}};
constexpr int16_t kTableOption = 7, kTableOption2 = 8, kTableFrame = 9, kTableScale = 11;

// ---- 3D lines ----
constexpr RadioValue kLine3dKinds[] = {
    {3, kLine3dLines}, {4, kLine3dFilled}, {6, kLine3dSteps}, {7, kLine3dFilledSteps}, {5, kPointsChoice}};
constexpr int16_t kLine3dSymbols = 16;

// Here symbols are a free choice for plain lines alone; the filled and step subkinds force them
// on, as Points does.
void renewLine3d(VyrForm *f) { enableOrForce(f, kLine3dSymbols, radioValue(f, kLine3dKinds, 1) == kLine3dLines); }

// ---- profile ----
constexpr RadioValue kProfileKinds[] = {{3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}};
constexpr RadioValue kProfileOption[] = {{13, 0}, {14, 1}};
constexpr int16_t kProfileSymbols = 15;

void renewProfile(VyrForm *f) {
    // The same rule as for 3D lines: outside kProfileLines the symbols are forced on and stored
    // so.
    enableOrForce(f, kProfileSymbols, radioValue(f, kProfileKinds, 1) == kProfileLines);
}

// ---- special types ----
constexpr RadioValue kSpecialKinds[] = {{3, 1},  {4, 2}, {5, 3},  {13, 4}, {14, 5},
                                        {15, 6}, {6, 7}, {16, 8}, {7, 9},  {17, 10}};
constexpr RadioValue kSpecialOption[] = {{26, 0}, {27, 1}};

void renewSpecial(VyrForm *f) {
    const int16_t t = radioValue(f, kSpecialKinds, 1);
    const bool across = isBoxPlotKind(kKindSpecial, t);
    vyrObjEnable(f, 27, across ? 1 : 0);
    // Object 26 comes first in kSpecialOption, so selecting it makes the option read back as 0
    // when the box plot choice is not available.
    if (!across) vyrObjSelect(f, 26, 1);
}

// ---- bar ----
constexpr RadioValue kBarKinds[] = {{3, 1},  {4, 2},  {5, 3},  {6, 4}, {13, 5},
                                    {14, 6}, {15, 7}, {16, 8}, {7, 9}, {17, 10}};
constexpr RadioValue kBarOption[] = {{23, 0}, {24, 1}};
constexpr RadioValue kBarShapes[] = {{26, 0}, {27, 1}, {28, 2}};
constexpr int16_t kBarSides = 30, kBarColumnOption = 32, kBarPercent = 33;
// The bounds are used three times: for the field's limits, for the value shown and for the value
// read back.
constexpr int16_t kMinSides = 3, kMaxSides = 64;

void renewBar(VyrForm *f) {
    const int16_t t = radioValue(f, kBarKinds, 1);
    // Depth columns cannot have option 1. The selection moves to object 23 before 24 is disabled,
    // so that OK stores 0 and not a choice that is greyed out.
    if (t == kBarDepthColumns) {
        vyrObjSelect(f, 24, 0);
        vyrObjSelect(f, 23, 1);
    }
    vyrObjEnable(f, 24, t == kBarDepthColumns ? 0 : 1);
    enableCheck(f, kBarPercent, t == kBarStacked || t == kBarStackedPrisms);
    // Depends on the numbering of the subkinds: those above kBarFlatAlike get the sides, shape and
    // column options.
    const bool threeD = t > kBarFlatAlike;
    vyrObjEnable(f, kBarSides, threeD);
    // Only the enabling of 26 and 28 changes, so a stored shape 2 survives a visit to a flat
    // subkind; shape 1 is dropped below unless the subkind allows it.
    vyrObjEnable(f, 26, threeD);
    vyrObjEnable(f, 28, threeD);
    enableCheck(f, kBarColumnOption, threeD);
    const bool pyramid = t == kBarPrisms || t == kBarDepthColumns || t == kBarFloating || t == kBarFloatingPrisms;
    vyrObjEnable(f, 27, pyramid);
    // A shape that cannot be had gives way to the first one.
    if (!pyramid && vyrObjIsSelected(f, 27)) vyrObjSelect(f, 26, 1);
}

// ---- polar ----
constexpr RadioValue kPolarKinds[] = {{3, 1}, {4, 2}, {5, 3}};
// The stored units are 1, 3 and 4. A value such as 2 has no button, so showRadio leaves the
// selection alone.
constexpr RadioValue kPolarUnits[] = {{10, 1}, {11, 3}, {12, 4}};
constexpr int16_t kPolarStart = 14, kPolarClockwise = 15, kPolarSymbols = 18;

// ---- surface ----
constexpr RadioValue kSurfaceKinds[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}};
constexpr int16_t kSurfPointsSymbols = 13, kSurfPointsSurface = 14, kSurfPointsLabel = 15;
constexpr int16_t kSurfGroup = 16, kSurfSmooth = 18, kSurfFaceted = 19;
constexpr int16_t kSurfSize = 21, kSurfUnit = 22;
constexpr int16_t kSurfFilled = 27, kSurfNoWalls = 28, kSurfLines = 29, kSurfBit0 = 30, kSurfBit1 = 31,
                  kSurfSymbols = 32;

// What the handler needs besides the form. The point mode is worked on here, so leaving without OK
// does not touch the caller's value.
struct SurfaceState {
    SurfaceDialogValues *values;
    int16_t pointMode;
};

void renewSurface(KindForm *k) {
    VyrForm *f = &k->form;
    auto *s = static_cast<SurfaceState *>(k->state);
    const int16_t a = radioValue(f, kSurfaceKinds, 1);
    // Both are comparisons of subkind numbers, so renumbering the surface kinds would change which
    // options open.
    const bool surface = a <= kSurfaceLastMatrix, grid = a >= kSurfacePointsErrors;
    enableCheck(f, kSurfSymbols, surface);
    enableCheck(f, kSurfNoWalls, surface);
    enableCheck(f, kSurfFilled, surface);
    for (int16_t n : {kSurfPointsSymbols, kSurfPointsSurface, kSurfPointsLabel}) vyrObjEnable(f, n, grid);
    // Comes before the two loops below, which depend on it. Outside the grid subkinds it is 0
    // whatever button is selected, and OK stores that.
    s->pointMode = grid && vyrObjIsSelected(f, kSurfPointsSymbols) ? 1 : 0;
    for (int16_t n : {kSurfSmooth, kSurfFaceted, kSurfGroup}) vyrObjEnable(f, n, grid && s->pointMode == 0);
    for (int16_t n : {kSurfSize, kSurfUnit}) vyrObjEnable(f, n, grid && s->pointMode == 1);
    enableCheck(f, kSurfBit0, a > kSurfaceLastMatrix);
    enableCheck(f, kSurfLines, a > kSurfaceLastMatrix);
    enableCheck(f, kSurfBit1, a == kSurfacePoints || a == kSurfacePointsErrors);
    // Saving the grid needs both a subkind drawn from the matrix and a chart that has one.
    vyrObjEnable(f, kSurfaceGridButton, surface && s->values->gridPresent);
}

int16_t surfaceObject(KindForm *k, int16_t object) {
    // The grid button is dealt with here and answers -1 in place of its number; it changes no
    // subkind, so nothing needs renewing.
    if (object == kSurfaceGridButton) {
        auto *s = static_cast<SurfaceState *>(k->state);
        std::string path;
        // Leaving the file chooser without a choice keeps an earlier path and flag.
        if (chooseGridDataFile(&path)) {
            s->values->gridFile = path;
            s->values->gridChosen = 1;
        }
        return -1;
    }
    renewSurface(k);
    return object;
}

// ---- iso-lines ----
constexpr RadioValue kIsoKinds[] = {{3, 1}, {4, 2}, {5, 3}, {6, 4}};
constexpr int16_t kIsoFilled = 7;

// The flag waits here until OK, while file points at the caller's string, which is written as soon
// as a file is chosen.
struct IsoState {
    int16_t chosen = 0;
    std::string *file;
};

int16_t isoObject(KindForm *k, int16_t object) {
    if (object != kIsoLineGridButton) return object;
    auto *s = static_cast<IsoState *>(k->state);
    std::string path;
    if (chooseGridDataFile(&path)) {
        *s->file = path;
        s->chosen = 1;
    }
    return -1;
}

// The dialogs whose enabling follows every object.
template <void (*Renew)(VyrForm *)>
int16_t renewing(KindForm *k, int16_t object) {
    // Taking the function as a template argument gives each simple renewing function a handler of
    // the type KindForm wants, with no state needed.
    Renew(&k->form);
    return object;
}

}  // namespace

int16_t pieDialog(int16_t *subkind, int16_t *percent) {
    KindForm k;
    if (!k.load("RSCTORT", 21605, nullptr, nullptr)) return 0;
    // Subkinds above the count show the button of their base subkind: with a count of 6, a stored
    // 8 shows as 2. OK then stores the button's plain value.
    showRadio(&k.form, kPieKinds, *subkind > kPieSubkindCount ? static_cast<int16_t>(*subkind - kPieSubkindCount) : *subkind);
    vyrObjSelect(&k.form, 9, *percent ? 1 : 0);
    if (vyrFormDo(&k.form, 0) != kPieOk) return 0;
    *subkind = radioValue(&k.form, kPieKinds, 1);
    *percent = selected(&k.form, 9);
    return 1;
}

int16_t lineDialog(int16_t *subkind, int16_t *symbols, int16_t *percent, int16_t *joined) {
    KindForm k;
    if (!k.load("RSCLINE", 21603, renewing<renewLine>, nullptr)) return 0;
    showRadio(&k.form, kLineKinds, shownLineKind(*subkind, *joined));
    vyrObjSelect(&k.form, kLineSymbols, *symbols ? 1 : 0);
    vyrObjSelect(&k.form, kLinePercent, *percent ? 1 : 0);
    // Brings enabling and forced ticks in line with the stored subkind before the form is seen; no
    // event has done so yet.
    renewLine(&k.form);
    if (vyrFormDo(&k.form, 0) != kLineOk) return 0;
    storeLineKind(radioValue(&k.form, kLineKinds, 1), subkind, joined);
    *symbols = selected(&k.form, kLineSymbols);
    *percent = selected(&k.form, kLinePercent);
    return 1;
}

int16_t tableDialog(int16_t *index, int16_t *option, int16_t *option2, int16_t *frame, double *scale) {
    KindForm k;
    if (!k.load("RSCTAB", 21606, nullptr, nullptr)) return 0;
    vyrObjSetRealf(&k.form, kTableScale, "%.2g", *scale);
    vyrObjSelect(&k.form, kTableOption, *option ? 1 : 0);
    vyrObjSelect(&k.form, kTableOption2, *option2 ? 1 : 0);
    vyrObjSelect(&k.form, kTableFrame, *frame ? 1 : 0);
    showRadio(&k.form, kTableLayouts, *index);
    if (vyrFormDo(&k.form, kTableScale) != kTableOk) return 0;
    double v = vyrObjGetReal(&k.form, kTableScale);
    // The negated test is also true for NaN, which compares false with everything. With the upper
    // bound below, 0.4 is stored as 1.0 and 7 as 5.0.
    if (!(v >= 1.0)) v = 1.0;  // a text that is no number as well
    *scale = std::min(v, 5.0);
    *option = selected(&k.form, kTableOption);
    *option2 = selected(&k.form, kTableOption2);
    *frame = selected(&k.form, kTableFrame);
    *index = radioValue(&k.form, kTableLayouts, 0);
    return 1;
}

int16_t line3dDialog(int16_t *subkind, int16_t *symbols, int16_t *joined) {
    KindForm k;
    if (!k.load("RSC3DLIN", 21607, renewing<renewLine3d>, nullptr)) return 0;
    showRadio(&k.form, kLine3dKinds, shownLineKind(*subkind, *joined));
    vyrObjSelect(&k.form, kLine3dSymbols, *symbols ? 1 : 0);
    renewLine3d(&k.form);
    if (vyrFormDo(&k.form, 0) != kLine3dOk) return 0;
    storeLineKind(radioValue(&k.form, kLine3dKinds, 1), subkind, joined);
    *symbols = selected(&k.form, kLine3dSymbols);
    return 1;
}

int16_t profileDialog(int16_t *subkind, int16_t *symbols, int16_t *kindOption) {
    KindForm k;
    if (!k.load("RSCPROF", 21609, renewing<renewProfile>, nullptr)) return 0;
    showRadio(&k.form, kProfileKinds, *subkind);
    showRadio(&k.form, kProfileOption, *kindOption ? 1 : 0);
    vyrObjSelect(&k.form, kProfileSymbols, *symbols ? 1 : 0);
    renewProfile(&k.form);
    if (vyrFormDo(&k.form, 0) != kProfileOk) return 0;
    // The unused subkind is not stored: chosen, it becomes kProfileLines, with the symbols already
    // forced on by renewProfile.
    const int16_t t = radioValue(&k.form, kProfileKinds, 1);
    *subkind = t == kProfileUnused ? kProfileLines : t;
    *symbols = selected(&k.form, kProfileSymbols);
    *kindOption = radioValue(&k.form, kProfileOption, 0);
    return 1;
}

int16_t specialDialog(int16_t *subkind, int16_t *kindOption) {
    KindForm k;
    if (!k.load("RSCSPTYP", 21612, renewing<renewSpecial>, nullptr)) return 0;
    showRadio(&k.form, kSpecialKinds, *subkind);
    showRadio(&k.form, kSpecialOption, *kindOption ? 1 : 0);
    renewSpecial(&k.form);
    if (vyrFormDo(&k.form, 0) != kSpecialOk) return 0;
    *subkind = radioValue(&k.form, kSpecialKinds, 1);
    *kindOption = radioValue(&k.form, kSpecialOption, 0);
    return 1;
}

int16_t barDialog(int16_t *subkind, int16_t *kindOption, int16_t *percent, int16_t *polygonSides,
                  int16_t *columnShape, int16_t *columnOption) {
    KindForm k;
    if (!k.load("RSCBALK", 21604, renewing<renewBar>, nullptr)) return 0;
    VyrForm *f = &k.form;
    showRadio(f, kBarKinds, *subkind);
    showRadio(f, kBarOption, *kindOption ? 1 : 0);
    // The clamp makes sure a shape button is found: a stored 5 shows as shape 2.
    showRadio(f, kBarShapes, std::clamp<int16_t>(*columnShape, 0, 2));
    vyrObjSelect(f, kBarColumnOption, *columnOption ? 1 : 0);
    vyrObjSelect(f, kBarPercent, *percent ? 1 : 0);
    vyrObjSetLimits(f, kBarSides, kMinSides, kMaxSides);
    vyrObjSetInt(f, kBarSides, std::clamp(*polygonSides, kMinSides, kMaxSides));
    renewBar(f);
    if (vyrFormDo(f, kBarSides) != kBarOk) return 0;
    *subkind = radioValue(f, kBarKinds, 1);
    *kindOption = radioValue(f, kBarOption, 0);
    *columnOption = selected(f, kBarColumnOption);
    *percent = selected(f, kBarPercent);
    *columnShape = vyrObjIsSelected(f, 28) ? 2 : vyrObjIsSelected(f, 27) ? 1 : 0;
    *polygonSides = static_cast<int16_t>(std::clamp<int32_t>(vyrObjGetInt(f, kBarSides), kMinSides, kMaxSides));
    return 1;
}

int16_t polarDialog(int16_t *subkind, int16_t *angleUnit, int16_t *startAngle, int16_t *direction,
                    int16_t *symbols) {
    KindForm k;
    if (!k.load("RSCPOLAR", 21610, nullptr, nullptr)) return 0;
    VyrForm *f = &k.form;
    showRadio(f, kPolarKinds, *subkind);
    showRadio(f, kPolarUnits, *angleUnit);
    vyrObjSetLimits(f, kPolarStart, -360, 360);
    // The field holds whole degrees and the chart tenths, so 450 shows as 45 and is multiplied by
    // 10 again on OK.
    vyrObjSetInt(f, kPolarStart, *startAngle / 10);
    vyrObjSelect(f, kPolarClockwise, *direction == -1 ? 1 : 0);
    vyrObjSelect(f, kPolarSymbols, *symbols ? 1 : 0);
    if (vyrFormDo(f, kPolarStart) != kPolarOk) return 0;
    *subkind = radioValue(f, kPolarKinds, 1);
    *angleUnit = radioValue(f, kPolarUnits, 1);
    *startAngle = static_cast<int16_t>(std::clamp<int32_t>(vyrObjGetInt(f, kPolarStart), -360, 360) * 10);
    *direction = selected(f, kPolarClockwise) ? -1 : 1;
    *symbols = selected(f, kPolarSymbols);
    return 1;
}

int16_t surfaceDialog(SurfaceDialogValues *v) {
    KindForm k;
    SurfaceState state{v, v->pointMode};
    // Cleared before the load, so a form that fails to load reports no file either.
    v->gridChosen = 0;
    if (!k.load("RSCFLAEC", 21608, surfaceObject, &state)) return 0;
    VyrForm *f = &k.form;
    showRadio(f, kSurfaceKinds, v->subkind);
    vyrObjSelect(f, kSurfFilled, v->filled ? 1 : 0);
    vyrObjSelect(f, kSurfSymbols, v->symbols ? 1 : 0);
    // The box says the opposite of the stored switch, so it is inverted here and again on the way
    // back.
    vyrObjSelect(f, kSurfNoWalls, v->fifthSwitch ? 0 : 1);
    vyrObjSetText(f, kSurfUnit, v->unitName.c_str());
    vyrObjSetRealf(f, kSurfSize, "%5.2f", v->symbolSize);
    vyrObjSelect(f, v->pointMode ? kSurfPointsSymbols : kSurfPointsSurface, 1);
    if (!v->pointMode) vyrObjSelect(f, v->surfaceOption ? kSurfSmooth : kSurfFaceted, 1);
    // Each bit has its own box: a stored 2 ticks only kSurfBit1, and both ticked give 1 + 2 = 3.
    vyrObjSelect(f, kSurfBit0, v->optionBitsA & 1 ? 1 : 0);
    vyrObjSelect(f, kSurfBit1, v->optionBitsA & 2 ? 1 : 0);
    vyrObjSelect(f, kSurfLines, v->optionBitsB ? 1 : 0);
    renewSurface(&k);
    if (vyrFormDo(f, 0) != kSurfaceOk) {
        // The file button may have set the flag before the dialog was cancelled; the path itself
        // stays but no longer counts.
        v->gridChosen = 0;
        return 0;
    }
    v->subkind = radioValue(f, kSurfaceKinds, 1);
    v->pointMode = state.pointMode;
    v->optionBitsA = static_cast<int16_t>(selected(f, kSurfBit0) + 2 * selected(f, kSurfBit1));
    v->optionBitsB = selected(f, kSurfLines);
    v->filled = selected(f, kSurfFilled);
    v->surfaceOption = selected(f, kSurfSmooth);
    v->fifthSwitch = selected(f, kSurfNoWalls) ? 0 : 1;
    // For the other subkinds renewSurface has cleared the box, so storing it would lose the
    // chart's setting. The test needs the new subkind, stored above.
    if (v->subkind <= kSurfaceLastMatrix) v->symbols = selected(f, kSurfSymbols);
    const double size = vyrObjGetReal(f, kSurfSize);
    // An unreadable, zero or negative size leaves the old one in force.
    if (std::isfinite(size) && size > 0.0) v->symbolSize = size;
    return 1;
}

int16_t isoLineDialog(int16_t *subkind, int16_t *filled, int16_t gridPresent, int16_t *gridChosen,
                      std::string *gridFile) {
    KindForm k;
    IsoState state{0, gridFile};
    *gridChosen = 0;
    if (!k.load("RSCISO", 21611, isoObject, &state)) return 0;
    showRadio(&k.form, kIsoKinds, *subkind);
    vyrObjSelect(&k.form, kIsoFilled, *filled ? 1 : 0);
    vyrObjEnable(&k.form, kIsoLineGridButton, gridPresent ? 1 : 0);
    // Leaving without OK returns with gridChosen still 0, even if a path was stored meanwhile.
    if (vyrFormDo(&k.form, 0) != kIsoLineOk) return 0;
    *subkind = radioValue(&k.form, kIsoKinds, 1);
    *filled = selected(&k.form, kIsoFilled);
    *gridChosen = state.chosen;
    return 1;
}
