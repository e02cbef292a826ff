// The axis dialog: a notebook of three pages over one axis of the chart.
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "app/plot/chartids.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartedit.h"
#include "app/plot/charttext.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrformkeys.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

// Holds the notebook page between runs: axisDialog turns to it on opening and stores the current
// page on closing, after cancel as well as after OK. A negative page number from the notebook
// leaves it as it was.
int16_t axisDialogPage = 0;

namespace {
// The constants are object numbers within one form, so the same number names different objects on
// different pages: 5 is kMin on the scale page, kWallBox on the lines page and kLabelFont on the
// text page.
constexpr int16_t kFrameNotebook = 2, kFrameOk = 3;
// Scale page.
constexpr int16_t kMin = 5, kMax = 6, kLength = 8, kSwap = 9, kLengthUnit = 10, kAutoTicks = 12, kScaleType = 14,
                  kOrigin = 16, kStep = 18, kMinor = 20, kDecimals = 22;
// Objects the automatic tick switch turns off, ended by -1. kMinor is not among them, so the
// switch leaves that field as it is.
constexpr int16_t kManualTicks[] = {18, 17, 22, 21, 15, 16, -1};
// Lines page.
constexpr int16_t kGrid = 3, kGridStyle = 4, kWallBox = 5, kWallThickness = 7, kWallUnit = 8, kTicksPositive = 10,
                  kAxisStyle = 11, kFarSide = 12, kTickLength = 14, kTickUnit = 15;
constexpr int16_t kWallObjects[] = {7, 6, -1};
// Text page.
constexpr int16_t kDecimalPoint = 3, kExponent = 4, kLabelFont = 5, kLabelDistance = 7, kDistanceUnit = 8,
                  kTitleText = 11, kTitleFont = 18;
// Parallel to kTitleOptions: the radio button at an index stands for the stored title option at
// the same index, so 13 goes with 1, 14 with 0 and 17 with 11. Both arrays must be changed
// together.
constexpr int16_t kTitleRadios[5] = {13, 14, 15, 16, 17};
constexpr int16_t kTitleOptions[5] = {1, 0, 2, 10, 11};
constexpr int16_t kHelpPages[3] = {26301, 26302, 26303};
// A title of at most 79 characters.
constexpr int16_t kAxisTitleBuffer = 80;

// A line style the pages can edit without touching the axis. The unit of width depends on the
// line: lineA carries the stored number, lineB a converted one.
struct AxisLineCopy {
    int16_t width, type;
    VyrRgb colour;
};

// The style dialogs write only here. takeStyles copies the values into the axis after OK, so a
// cancelled dialog drops them with this record.
struct Work {
    VyrWindow *window;
    int16_t labelFont, labelSize;
    VyrRgb labelColour;
    int16_t titleFont, titleSize;
    VyrRgb titleColour;
    AxisLineCopy lineA, lineB;  // lineB's width in page units while the dialog runs
    int16_t unit;
    // 1 for axis ids 4 to 19, else 0.
    int16_t yAxis;
};

// The pages' form records: the callbacks find the working record through the page's user data.
struct Dialog {
    // The frame's user data is this whole record, because dialogCheck has to read the scale page
    // and its list; the three pages carry the Work record instead.
    VyrForm frame{}, scale{}, lines{}, text{};
    VyrList list{};
};

// Reduces the state to exactly 0 or 1, so that it can be compared with stored switches and passed
// on as an enable argument.
int16_t selected(VyrForm *f, int16_t n) { return vyrObjIsSelected(f, n) ? 1 : 0; }

int16_t scalePageEvent(VyrForm *form, int16_t object) {
    if (object == kAutoTicks) vyrObjEnableList(form, kManualTicks, selected(form, kAutoTicks) ? 0 : 1);
    if (object == kSwap) {
        // The swap exchanges the texts and not parsed numbers, so no digits change. Both are read
        // before either is written, and takeScalePage later recognises the exchange by comparing
        // texts.
        char a[64], b[64];
        vyrObjGetText(form, kMin, a, sizeof a);
        vyrObjGetText(form, kMax, b, sizeof b);
        vyrObjSetText(form, kMin, b);
        vyrObjSetText(form, kMax, a);
    }
    return object;
}

void editLine(Work *w, AxisLineCopy *line) {
    LineStyleRecord r{{line->colour.red, line->colour.green, line->colour.blue, 0}, line->type, line->width, -1, -1,
                      0, 0};
    int16_t colourFlag = 1;
    // The line style dialog works on the record r, so a refused dialog leaves the working copy as
    // it was.
    if (!chartEditDialogs.lineStyle(w->unit, &r, &colourFlag)) return;
    line->colour = VyrRgb{r.colour.red, r.colour.green, r.colour.blue};
    line->type = r.lineType;
    line->width = r.lineWidth;
}

int16_t linesPageEvent(VyrForm *form, int16_t object) {
    auto *w = static_cast<Work *>(form->userData);
    if (object == kGrid) vyrObjEnable(form, kGridStyle, selected(form, kGrid));
    if (object == kWallBox) vyrObjEnableList(form, kWallObjects, selected(form, kWallBox));
    // The two buttons settle what the copies mean: lineA is the pen of the axis itself, lineB the
    // pen of its grid lines.
    if (object == kAxisStyle) editLine(w, &w->lineA);
    if (object == kGridStyle) editLine(w, &w->lineB);
    return object;
}

void editStyle(int16_t *font, int16_t *size, VyrRgb *colour) {
    // Locals go to the dialog and are copied back only when it is accepted. The style and the
    // changed flag are passed because the call takes them; their results are dropped.
    int16_t f = *font, s = *size, style = -2, changed = 0;
    VyrRgb c = *colour;
    if (!chartEditDialogs.textAttributes(&f, &s, &style, &c, &changed)) return;
    *font = f;
    *size = s;
    *colour = c;
}

int16_t textPageEvent(VyrForm *form, int16_t object) {
    auto *w = static_cast<Work *>(form->userData);
    if (object == kLabelFont) editStyle(&w->labelFont, &w->labelSize, &w->labelColour);
    if (object == kTitleFont) editStyle(&w->titleFont, &w->titleSize, &w->titleColour);
    return object;
}

// The scale type of the list: 0 linear, 1 base 10, 2 natural, 3 base 2.
int16_t scaleEntry(const ChartAxis &a) {
    // logKind counts only while logarithmic is set, and a kind that is neither natural nor base 2
    // shows as base 10. The numbers must match the order in which showScalePage fills the list.
    if (!a.logarithmic) return 0;
    return a.logKind == kLogNatural ? 2 : a.logKind == kLogBase2 ? 3 : 1;
}

int16_t dialogCheck(VyrForm *form, int16_t object) {
    // Only OK is checked; other objects pass straight through. Both tests run, so bounds of 0 and
    // 0 with a logarithmic type raise two alerts and give -1 once.
    if (object != kFrameOk) return object;
    auto *d = static_cast<Dialog *>(form->userData);
    const double lo = vyrObjGetReal(&d->scale, kMin), hi = vyrObjGetReal(&d->scale, kMax);
    const int16_t type = vyrListGetSel(&d->list);
    int16_t result = object;
    // The absolute difference lets a minimum above the maximum through, so 10 to 0 is accepted as
    // a range. Only bounds that are practically equal are refused.
    if (std::fabs(hi - lo) <= 4 * 1e-300) {
        vyrAlertBeep(kAlertAxisEmptyRange);
        result = -1;
    }
    // List entries 1 to 3 are the logarithmic types, and a logarithm needs values above zero: 0 to
    // 100 is refused, 0.1 to 100 passes.
    if (type >= 1 && type <= 3 && (lo <= 0 || hi <= 0)) {
        vyrAlertBeep(kAlertAxisLogBounds);
        result = -1;
    }
    return result;
}

bool depthAxisChart(const ChartDef *c) { return hasDepth(c->kind, c->subkind); }

// Works in centimetres, after the conversion from the document's unit: 0.5 becomes 1 and 60
// becomes 46.
double clampLength(double v) { return v < 1.0 ? 1.0 : v > 46.0 ? 46.0 : v; }

// Also called when loading stopped part of the way, so some of the forms may still be in the empty
// state Dialog gave them.
void freeForms(Dialog &d) {
    vyrFormFree(&d.text);
    vyrFormFree(&d.lines);
    vyrFormFree(&d.scale);
    vyrFormFree(&d.frame);
}

int16_t partnerOf(int16_t a) {
    // Pairs the two axes of one direction. 0 means no partner; axis ids start at 1, so takeStyles
    // can use the result as a condition.
    switch (a) {
        case kAxisX: return kAxisX2;
        case kAxisX2: return kAxisX;
        case kAxisY: return kAxisY2;
        case kAxisY2: return kAxisY;
        case kAxisZ: return kAxisZ2;
        case kAxisZ2: return kAxisZ;
        default: return 0;
    }
}
}  // namespace

namespace {

// One run of the dialog over axis a: its forms, the working copies the
// pages' callbacks edit, and the numbers each page was given.
struct AxisDialogRun {
    // The id must be valid here, since axis is bound to the chart's own record at once. The
    // ShownNumbers get the addresses of forms inside this object, so a run must not be copied or
    // moved.
    AxisDialogRun(VyrWindow *win, ChartDef *c, int16_t id)
        : window(win), chart(c), a(id), axis(c->axis(id)), scale(&d.scale), lines(&d.lines), text(&d.text) {}
    VyrWindow *window;
    ChartDef *chart;
    int16_t a;
    ChartAxis &axis;
    Dialog d;
    Work w{};
    // Each remembers what a page's number fields were given, so that the take functions can tell
    // an edited field from an untouched one. Without this, rounding for display would creep into
    // the stored values at every OK.
    ShownNumbers scale, lines, text;
    // U is set for charts with depth. R is the enable argument for the range fields and the axis
    // pen; it starts at 1 and can be turned to 0 in two places.
    bool labelsInverted = false, U = false;
    // What the scale type list and the tick switch were given; the stored words are rewritten only
    // when the user moved away from these.
    int16_t R = 1, entryShown = 0, ticksShown = 0;
    char unit[kUnitNameMax] = {};
};

bool loadAxisForms(AxisDialogRun &r) {
    Dialog &d = r.d;
    // The first form that fails stops the loading. The forms are freed here, so the caller just
    // returns after a false result.
    if (!vyrFormLoad(&d.frame, "RSCAXIS", 0, dialogCheck) || !vyrFormLoad(&d.scale, "RSCAXIS", 1, scalePageEvent) ||
        !vyrFormLoad(&d.lines, "RSCAXIS", 2, linesPageEvent) || !vyrFormLoad(&d.text, "RSCAXIS", 3, textPageEvent)) {
        freeForms(d);
        return false;
    }
    const ChartAxis &axis = r.axis;
    Work &w = r.w;
    w.window = r.window;
    w.labelFont = axis.labelFont;
    w.labelSize = axis.labelFontSize;
    w.labelColour = axis.labelColour;
    w.titleFont = axis.titleFont;
    w.titleSize = axis.titleFontSize;
    w.titleColour = axis.titleColour;
    w.lineA = {axis.lineStyleA.width, axis.lineStyleA.type, axis.lineStyleA.colour};
    // The stored width of lineB is divided by 100 and turned into page units for the dialog;
    // takeStyles reverses this with a factor of 100.
    w.lineB = {worldToUnits(axis.lineStyleB.width / 100.0), axis.lineStyleB.type, axis.lineStyleB.colour};
    // A window without a drawing falls back to centimetres.
    w.unit = drawingOf(r.window) ? drawingOf(r.window)->unit : kUnitCm;
    w.yAxis = r.a >= 4 && r.a <= 19;
    d.frame.userData = &d;
    d.scale.userData = d.lines.userData = d.text.userData = &w;
    d.scale.helpPanel = kHelpPages[0];
    d.lines.helpPanel = kHelpPages[1];
    d.text.helpPanel = kHelpPages[2];

    const int16_t a = r.a;
    char word[64], caption[96];
    vyrGetStringCopy(kStrAxisWord, word, sizeof word);
    // Ids run through all three directions, while the caption counts within one: id 5 shows as 2
    // of the y axes and id 20 as 1 of the z axes.
    const int16_t shown = a <= 3 ? a : a <= 19 ? static_cast<int16_t>(a - 3) : static_cast<int16_t>(a - 19);
    // The caption string serves as the printf format, so each of the three resource strings must
    // take a text first and an integer second.
    std::snprintf(caption, sizeof caption, vyrGetString(a <= 3 ? kStrAxisCaptionX : a <= 19 ? kStrAxisCaptionY
                                                                                              : kStrAxisCaptionZ),
                  word, shown);
    vyrObjSetText(&d.frame, 1, caption);
    r.labelsInverted = axis.labelSide == 1;
    r.U = depthAxisChart(r.chart);
    r.R = a <= 3 && axis.polarWords[3] > 0 ? 0 : 1;
    docUnitName(r.window, r.unit);
    return true;
}

bool showScalePage(AxisDialogRun &r) {
    Dialog &d = r.d;
    const ChartAxis &axis = r.axis;
    ShownNumbers &scale = r.scale;
    const int16_t k = r.chart->kind, s = r.chart->subkind;
    vyrObjSelect(&d.scale, kAutoTicks, axis.scaled ? 1 : 0);
    vyrObjEnableList(&d.scale, kManualTicks, axis.scaled ? 0 : 1);
    // R decides for the whole range first. The triangle rules below only turn fields off, so they
    // have to come after this call, which could turn them on again.
    const int16_t rangeObjects[] = {kMin, kMax, kLength, kLengthUnit, -1};
    vyrObjEnableList(&d.scale, rangeObjects, r.R);
    if (isSpecial(k, s, kSpecialTriangle)) {
        vyrObjEnable(&d.scale, kMin, 0);
        vyrObjEnable(&d.scale, kMax, 0);
        if (r.w.yAxis) {
            vyrObjEnable(&d.scale, kLength, 0);
            vyrObjEnable(&d.scale, kLengthUnit, 0);
        }
    }
    // Three significant digits in the document's unit: the shown text is often less exact than the
    // stored centimetres.
    scale.show(kLength, "%-.3g", cmToDocUnit(r.window, axis.length));
    scale.showAuto(kMin, axis.minimum, axis.exponentLabels);
    scale.showAuto(kMax, axis.maximum, axis.exponentLabels);
    scale.showAuto(kOrigin, axis.originValue, axis.exponentLabels);
    scale.showAuto(kStep, axis.tickStep, axis.exponentLabels);
    vyrObjSetText(&d.scale, kLengthUnit, r.unit);
    vyrObjSetInt(&d.scale, kDecimals, axis.scaleCount);
    // The field shows one more than is stored, so 4 subdivisions appear as 5; takeScalePage takes
    // the 1 off again.
    vyrObjSetInt(&d.scale, kMinor, axis.subdivisions + 1);
    d.list.form = &d.scale;
    if (!vyrListAttach(&d.list, &d.scale, kScaleType)) return false;
    // The four names are fetched by counting up from kStrScaleLinear, so their string ids must
    // stay consecutive and in the order linear, base 10, natural, base 2.
    for (int16_t i = 0; i < 4; ++i)
        if (!vyrListInsert(&d.list, i, vyrGetString(kStrScaleLinear + static_cast<StringId>(i)))) return false;
    r.entryShown = scaleEntry(axis);
    vyrListSelect(&d.list, r.entryShown, 1);
    return true;
}

void showLinesPage(AxisDialogRun &r) {
    Dialog &d = r.d;
    const ChartAxis &axis = r.axis;
    const int16_t a = r.a;
    vyrObjSelect(&d.lines, kGrid, axis.gridLines ? 1 : 0);
    // With inverted labels the switch shows the opposite of the stored word: ticksPositive 1
    // appears as off. takeLinesPage turns it back.
    r.ticksShown = r.labelsInverted ? (axis.ticksPositive ? 0 : 1) : (axis.ticksPositive ? 1 : 0);
    vyrObjSelect(&d.lines, kTicksPositive, r.ticksShown);
    vyrObjSelect(&d.lines, kFarSide, axis.farSideCopy ? 1 : 0);
    vyrObjSelect(&d.lines, kWallBox, axis.wallBox ? 1 : 0);
    vyrObjEnable(&d.lines, kGridStyle, axis.gridLines ? 1 : 0);
    // Without depth the whole wall group is off, including the box switch and the unit, which the
    // shorter list kWallObjects does not cover.
    const int16_t wallObjects[] = {5, 7, 6, 8, -1};
    vyrObjEnableList(&d.lines, wallObjects, r.U ? 1 : 0);
    vyrObjEnable(&d.lines, kFarSide, r.U && (a == 1 || a == 5) ? 0 : 1);
    if (r.chart->kind == kKindPolar && r.w.yAxis) {
        // Set only now, after showScalePage has used R: the y axis of a polar chart loses its pen
        // button but keeps its range fields. Showing the lines page first would turn those off
        // too.
        r.R = 0;
        vyrObjEnable(&d.lines, kFarSide, 0);
    }
    vyrObjEnable(&d.lines, kAxisStyle, r.R);
    vyrObjSetText(&d.lines, kTickUnit, r.unit);
    vyrObjSetText(&d.lines, kWallUnit, r.unit);
    r.lines.show(kWallThickness, "%-.2g", cmToDocUnit(r.window, axis.wallThickness));
    r.lines.show(kTickLength, "%-.2g", cmToDocUnit(r.window, axis.tickLength));
}

void showTextPage(AxisDialogRun &r) {
    Dialog &d = r.d;
    const ChartAxis &axis = r.axis;
    vyrObjSetText(&d.text, kDistanceUnit, r.unit);
    vyrObjSelect(&d.text, kExponent, axis.exponentLabels ? 1 : 0);
    vyrObjSelect(&d.text, kDecimalPoint, axis.decimalPoint ? 1 : 0);
    r.text.show(kLabelDistance, "%-.2g", cmToDocUnit(r.window, axis.labelDistance));
    for (int i = 0; i < 5; ++i)
        if (axis.titleOption == kTitleOptions[i]) vyrObjSelect(&d.text, kTitleRadios[i], 1);
    // One less than the buffer axisDialog reads the title into, which leaves room for the
    // terminating zero.
    vyrObjSetTextLimit(&d.text, kTitleText, kAxisTitleBuffer - 1);
    vyrObjSetText(&d.text, kTitleText, axis.titleText ? axis.titleText->c_str() : "");
}

// Switches that still show what they were given keep the stored word.
int16_t flag(VyrForm *f, int16_t n, int16_t stored) {
    // A stored 2 counts as on: it stays 2 while the switch is on and becomes 0 when it is turned
    // off. A stored 0 that is turned on becomes 1.
    const int16_t on = selected(f, n);
    return on == (stored ? 1 : 0) ? stored : on;
}

void takeScalePage(AxisDialogRun &r) {
    Dialog &d = r.d;
    ChartAxis &axis = r.axis;
    VyrWindow *window = r.window;
    ShownNumbers &scale = r.scale;
    // Runs before takeStyles, which passes the length set here on to the partner axis.
    axis.scaled = flag(&d.scale, kAutoTicks, axis.scaled);
    // The limits apply to an edited length only; a stored one outside 1 to 46 survives an
    // untouched field.
    if (!scale.unchanged(kLength)) axis.length = clampLength(docUnitToCm(window, vyrObjGetReal(&d.scale, kLength)));
    // Minimum and maximum may have been exchanged: each keeps its own stored value only while it shows it.
    const double oldMin = axis.minimum, oldMax = axis.maximum;
    // No converter is passed, as scale values are plain numbers without a length unit.
    axis.minimum = scale.keep(kMin, oldMin, nullptr, window);
    axis.maximum = scale.keep(kMax, oldMax, nullptr, window);
    char minText[64], maxText[64], oldMinText[64], oldMaxText[64];
    vyrObjGetText(&d.scale, kMin, minText, sizeof minText);
    vyrObjGetText(&d.scale, kMax, maxText, sizeof maxText);
    vyrRealToStrAuto(oldMinText, sizeof oldMinText, oldMin, 0, axis.exponentLabels);
    vyrRealToStrAuto(oldMaxText, sizeof oldMaxText, oldMax, 0, axis.exponentLabels);
    // After a swap of 0 and 10 each field shows the other's old text. The stored numbers are then
    // exchanged exactly, in place of what was parsed from the shortened texts.
    if (std::string(minText) == oldMaxText && std::string(maxText) == oldMinText) {
        axis.minimum = oldMax;
        axis.maximum = oldMin;
    }
    const int32_t decimals = vyrObjGetInt(&d.scale, kDecimals);
    // The count becomes a printf precision of the tick labels.
    if (decimals != axis.scaleCount)
        axis.scaleCount = static_cast<int16_t>(decimals < 0 ? 0 : decimals > kChartMaxDecimals ? kChartMaxDecimals
                                                                                             : decimals);
    // An untouched scale keeps its step as stored; an edited one gets a step of at most 100 intervals.
    if (!scale.unchanged(kStep) || !scale.unchanged(kMin) || !scale.unchanged(kMax)) {
        // A negative step counts by its size, since the direction of the axis comes from its
        // bounds.
        axis.tickStep = std::fabs(scale.keep(kStep, axis.tickStep, nullptr, window));
        const double range = std::fabs(axis.maximum - axis.minimum);
        // From 0 to 1000 a step of 5 would make 200 intervals, so it becomes 1000 / 5 = 200; from
        // 0 to 100 a step of 1 makes exactly 100 and stays. Testing for a vanishing step first
        // keeps the division away from zero.
        if (axis.tickStep <= 1e-300 || range / axis.tickStep > 100) axis.tickStep = range / 5;
    }
    axis.originValue = scale.keep(kOrigin, axis.originValue, nullptr, window);
    const int32_t minor = vyrObjGetInt(&d.scale, kMinor) - 1;
    // An entry of 0 gives -1 here and is stored as 0.
    if (minor != axis.subdivisions) axis.subdivisions = static_cast<int16_t>(minor < 0 ? 0 : minor);
}

void takeLinesPage(AxisDialogRun &r) {
    Dialog &d = r.d;
    ChartAxis &axis = r.axis;
    axis.gridLines = flag(&d.lines, kGrid, axis.gridLines);
    const int16_t ticks = selected(&d.lines, kTicksPositive);
    // Undoes the inversion of showLinesPage, and only when the switch was moved.
    if (ticks != r.ticksShown) axis.ticksPositive = r.labelsInverted ? (ticks ? 0 : 1) : ticks;
    axis.farSideCopy = flag(&d.lines, kFarSide, axis.farSideCopy);
    axis.wallBox = flag(&d.lines, kWallBox, axis.wallBox);
}

void takeTitlePosition(AxisDialogRun &r) {
    Dialog &d = r.d;
    ChartAxis &axis = r.axis;
    // 1 is the option of the first button. The loop therefore stops before index 0, and that
    // button needs no test.
    int16_t option = 1;
    for (int i = 4; i >= 1; --i)
        if (selected(&d.text, kTitleRadios[i])) {
            option = kTitleOptions[i];
            break;
        }
    bool optionShown = false;
    for (int i = 0; i < 5; ++i) optionShown |= axis.titleOption == kTitleOptions[i];
    // A stored position no radio button shows stays while none is chosen.
    bool anyChosen = false;
    for (int16_t radio : kTitleRadios) anyChosen |= selected(&d.text, radio) != 0;
    // A stored 7, for example, matches no button: it stays when none is chosen and is replaced
    // once one is.
    if (optionShown || anyChosen) axis.titleOption = option;
}

// Tick length, wall thickness, fonts, pens and the scale type.
void takeStyles(AxisDialogRun &r) {
    Dialog &d = r.d;
    ChartAxis &axis = r.axis;
    VyrWindow *window = r.window;
    const Work &w = r.w;
    if (!r.lines.unchanged(kTickLength)) {
        axis.tickLength = docUnitToCm(window, vyrObjGetReal(&d.lines, kTickLength));
        // Charts with depth take the size of the tick length only; the others keep a negative
        // sign.
        if (r.U) axis.tickLength = std::fabs(axis.tickLength);
    }
    if (!r.lines.unchanged(kWallThickness)) {
        axis.wallThickness = std::fabs(docUnitToCm(window, vyrObjGetReal(&d.lines, kWallThickness)));
        // An edited thickness of 0 becomes 0.001 cm, so a wall never gets a thickness of zero from
        // this field.
        if (axis.wallThickness < 0.001) axis.wallThickness = 0.001;
    }
    axis.labelFont = w.labelFont;
    axis.labelFontSize = w.labelSize;
    axis.labelColour = w.labelColour;
    axis.titleFont = w.titleFont;
    axis.titleFontSize = w.titleSize;
    axis.titleColour = w.titleColour;
    // Compared in page units, the form the dialog used. Converting an untouched width there and
    // back could change it by rounding.
    if (w.lineB.width != worldToUnits(axis.lineStyleB.width / 100.0))
        axis.lineStyleB.width = static_cast<int16_t>(vyrRound(unitsToWorld(w.lineB.width) * 100));
    axis.lineStyleB.type = w.lineB.type;
    axis.lineStyleB.colour = w.lineB.colour;
    axis.lineStyleA = {w.lineA.width, w.lineA.type, w.lineA.colour};
    axis.scaleMode = r.a;
    const int16_t entry = vyrListGetSel(&d.list);
    // An unmoved list leaves logarithmic and logKind alone. A change to linear clears only
    // logarithmic, and the last logKind stays stored.
    if (entry != r.entryShown) {
        axis.logarithmic = 1;
        if (entry == 0) axis.logarithmic = 0;
        if (entry == 1) axis.logKind = kLogBase10;
        if (entry == 2) axis.logKind = kLogNatural;
        if (entry == 3) axis.logKind = kLogBase2;
    }
    // Both axes of a direction share one length, except in a profile chart, where each keeps its
    // own.
    if (r.chart->kind != kKindProfile)
        if (const int16_t p = partnerOf(r.a)) r.chart->axis(p).length = axis.length;
}

}  // namespace

// Shows the axis in the three pages and writes to it only after the dialog ended with OK. Returns
// 1 when the values were stored, and 0 for a missing chart, an id out of range, a form that could
// not be set up, a cancel or a lack of memory.
int16_t axisDialog(VyrWindow *window, int16_t a) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart || a < 1 || a > kChartAxisCount) return 0;
    AxisDialogRun r(window, chart, a);
    Dialog &d = r.d;
    ChartAxis &axis = r.axis;
    if (!loadAxisForms(r)) return 0;
    if (!showScalePage(r)) {
        freeForms(d);
        return 0;
    }
    showLinesPage(r);
    showTextPage(r);
    if (!vyrFormAddPage(&d.frame, kFrameNotebook, &d.scale) || !vyrFormAddPage(&d.frame, kFrameNotebook, &d.lines) ||
        !vyrFormAddPage(&d.frame, kFrameNotebook, &d.text)) {
        freeForms(d);
        return 0;
    }
    vyrObjNotebookTurn(&d.frame, kFrameNotebook, axisDialogPage);
    const int16_t exit = vyrFormDo(&d.frame, 0);
    // Read while the frame still exists; every path below frees the forms.
    const int16_t page = vyrObjGetListSel(&d.frame, kFrameNotebook);
    if (page >= 0) axisDialogPage = page;
    if (exit != kFrameOk) {
        freeForms(d);
        return 0;
    }

    axis.exponentLabels = flag(&d.text, kExponent, axis.exponentLabels);
    axis.decimalPoint = flag(&d.text, kDecimalPoint, axis.decimalPoint);
    // An edited distance is converted to centimetres; an untouched one keeps its stored value.
    axis.labelDistance = r.text.keep(kLabelDistance, axis.labelDistance, docUnitToCm, window);
    char title[kAxisTitleBuffer];
    vyrObjGetText(&d.text, kTitleText, title, kAxisTitleBuffer);
    takeScalePage(r);
    takeLinesPage(r);
    takeTitlePosition(r);
    takeStyles(r);

    bool stored = true;
    try {
        // A missing title and an empty field count as the same, so no empty string is created for
        // an axis that had no title.
        const bool same = axis.titleText ? *axis.titleText == title : !*title;
        if (!same) axis.titleText = std::string(title);
    } catch (const std::bad_alloc &) {
        stored = false;
    }
    freeForms(d);
    if (!stored) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    redrawChartIfAuto(window);
    return 1;
}
