/*
 * Finds the dialog that belongs to a picked chart element or to the chart's kind and writes
 * confirmed answers into the ChartDef of the window's document. editChartObject sorts a pick by
 * element id and action; a series pick goes on through seriesDialogFor and editSeries, which open
 * dialogs through the chartEditDialogs table. A confirmed series or wall edit ends in
 * redrawChartIfAuto, while a cancelled one returns 0 before it. ShownNumbers stands apart: it lets
 * a form tell numbers the user typed from those left alone.
 */
#include "app/chart/chartedit.h"

#include <initializer_list>

#include "app/plot/chartids.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrnum.h"

namespace {
// Points at a setting owned elsewhere, which must outlive its use here. It is read at each query,
// so a changed preference takes effect at once; null counts as 1.
const int16_t *g_autoRedraw = nullptr;

// The answer 0 stands for a chart without fit settings.
int16_t noFitDialog(VyrWindow *, ChartDef *) { return 0; }
}  // namespace

void setChartAutoRedrawSetting(const int16_t *setting) { g_autoRedraw = setting; }
int16_t chartAutoRedraw() { return g_autoRedraw ? *g_autoRedraw : 1; }

void redrawChartIfAuto(VyrWindow *window) {
    if (!chartAutoRedraw()) return;
    // The chart was edited, so a note from an earlier Redraw must go before the thread starts;
    // otherwise finishObjects could match it and clear the document's modified mark.
    dropRedrawNote();
    startChartThread(window);
}

ChartDef *chartBeingEdited(VyrWindow *window) {
    DrawingDoc *doc = drawingOf(window);
    return doc ? doc->chart : nullptr;
}

// The drawing's own dialogs until a test puts its own in; the nonlinear fit's
// dialog is the renderers', which the composition root installs.
ChartEditDialogs chartEditDialogs{colorDialog,     patternDialog,        markerDialog,
                                  lineStyleDialog, textAttributesDialog, noFitDialog};

// Repeats the initial list above. A dialog added only there would be null after a reset.
void resetChartEditDialogs() {
    chartEditDialogs = ChartEditDialogs{colorDialog,     patternDialog,        markerDialog,
                                        lineStyleDialog, textAttributesDialog, noFitDialog};
}

namespace {

int16_t unitOfWindow(VyrWindow *window) {
    DrawingDoc *doc = drawingOf(window);
    return doc ? doc->unit : 1;
}

// What each choice edits: Marker the symbol, its size and the line; LineStyle the line alone;
// Pattern the fill colour and style; Colour the fill colour alone.
enum class SeriesDialog { Marker, LineStyle, Pattern, Colour };

bool among(int16_t v, std::initializer_list<int16_t> list) {
    for (int16_t x : list)
        if (x == v) return true;
    return false;
}

// Takes the chart's kind k, its subkind s and the series n. The choice follows what the subkind
// draws, and subkinds not listed fall to the last alternative of their case. The series number
// matters only for iso lines.
SeriesDialog seriesDialogFor(int16_t k, int16_t s, int16_t n) {
    using D = SeriesDialog;
    switch (k) {
        case kKindLine:
            return among(s, {kLineLines, kLineSteps, kLineBand})                   ? D::Marker
                   : among(s, {kLineFilled, kLineFlatAreas, kLineFilledSteps}) ? D::Pattern
                                                                                  : D::Colour;
        case kKindBar:
            return among(s, {kBarFlat, kBarFlatFromBase, kBarStacked, kBarFlatAlike, kBarFloating}) ? D::Pattern
                                                                                                   : D::Colour;
        case kKindPie:
            return among(s, {kPieFlat, kPieTilted, kPieFlatOffset, kPieTiltedOffset}) ? D::Pattern : D::Colour;
        case kKindSurface: return s > kSurfaceLastMatrix ? D::Marker : D::Colour;
        case kKindSpecial:
            return among(s, {kSpecialRadarLines, kSpecialNotchedBoxPlot, kSpecialMeanDeviation, kSpecialVectorLines,
                             kSpecialTriangle})
                       ? D::Marker
                   : s == kSpecialBubble  ? D::Pattern
                   : s == kSpecialVectorArrows ? D::LineStyle
                                          : D::Colour;
        case kKindProfile: return among(s, {kProfileLines, kProfileSteps}) ? D::Marker : D::Pattern;
        case kKindLine3d:
            return among(s, {kLine3dLines, kLine3dSteps})    ? D::Marker
                   : among(s, {kLine3dFilled, kLine3dFilledSteps}) ? D::Pattern
                                                                   : D::Colour;
        case kKindIsoLines:
            // For subkinds above kIsoBoxed2 the last series opens the marker dialog instead of a
            // line or colour one. This test has to come first, since the next line looks at the
            // subkind alone.
            if (s > kIsoBoxed2 && n == kChartSeriesCount) return D::Marker;
            return among(s, {kIsoBoxed2, kIsoFlat2}) ? D::LineStyle : D::Colour;
        case kKindPolar: return s == kPolarNeedles ? D::LineStyle : D::Marker;
        default: return D::Colour;
    }
}

VyrRgb4 toRgb4(VyrRgb c) { return VyrRgb4{c.red, c.green, c.blue, 0}; }
VyrRgb toRgb(VyrRgb4 c) { return VyrRgb{c.red, c.green, c.blue}; }

// The rows of seriesLineStyle are symbol, size, line type and line width, indexed by the series
// number from 1. Symbol and size are handed over as pointers into the definition, so a dialog that
// answers 0 must have left them alone; the line travels as a copy.
int16_t editSeriesMarker(VyrWindow *window, ChartDef *chart, int16_t n) {
    LineStyleRecord line{{0, 0, 0, 0}, 1, -1, 0, 0, 1, -1};
    line.colour = toRgb4(chart->seriesLineColour[n]);
    line.lineType = chart->seriesLineStyle[2][n];
    line.lineWidth = chart->seriesLineStyle[3][n];
    if (!chartEditDialogs.marker(unitOfWindow(window), &chart->seriesLineStyle[0][n], &chart->seriesLineStyle[1][n],
                                 &line))
        return 0;
    // Only a confirmed dialog gets here, so a cancelled one leaves the stored line as it was.
    chart->seriesLineColour[n] = toRgb(line.colour);
    chart->seriesLineStyle[2][n] = line.lineType;
    chart->seriesLineStyle[3][n] = line.lineWidth;
    return 1;
}

int16_t editSeriesLine(VyrWindow *window, ChartDef *chart, int16_t n) {
    // The -1 in both end kinds marks them as differing, because a series stores none; only colour,
    // type and width are copied back.
    LineStyleRecord line{toRgb4(chart->seriesLineColour[n]), chart->seriesLineStyle[2][n],
                         chart->seriesLineStyle[3][n], -1, -1, 0, 0};
    int16_t colourFlag = 1;
    if (!chartEditDialogs.lineStyle(unitOfWindow(window), &line, &colourFlag)) return 0;
    chart->seriesLineColour[n] = toRgb(line.colour);
    chart->seriesLineStyle[2][n] = line.lineType;
    chart->seriesLineStyle[3][n] = line.lineWidth;
    return 1;
}

// A negative stored style means interior 1 and has no pattern number; zero or more is a style of
// interior 3. So 5 becomes interior 3 with style 5 and returns as 5, and -1 becomes interior 1
// with style 0 and returns as -1.
int16_t editSeriesFill(ChartDef *chart, int16_t n) {
    VyrFillAttr fill{};
    const int16_t style = chart->seriesFillStyle[n];
    fill.interior = style < 0 ? 1 : 3;
    fill.style = style < 0 ? 0 : style;
    fill.perimeter = 1;
    fill.rgb = toRgb4(chart->seriesFillColour[n]);
    // The arguments offer patterns but neither an empty fill nor a gradient.
    if (!chartEditDialogs.pattern(&fill, 0, 1, 0)) return 0;
    chart->seriesFillColour[n] = toRgb(fill.rgb);
    chart->seriesFillStyle[n] = fill.interior == 1 ? -1 : fill.style;
    return 1;
}

// Gives 0 when the dialog was cancelled, which the caller takes as nothing to redraw.
int16_t editSeries(VyrWindow *window, ChartDef *chart, int16_t n, SeriesDialog dialog) {
    switch (dialog) {
        case SeriesDialog::Marker: return editSeriesMarker(window, chart, n);
        case SeriesDialog::LineStyle: return editSeriesLine(window, chart, n);
        case SeriesDialog::Pattern: return editSeriesFill(chart, n);
        // Works directly on the stored colour, without a copy to write back.
        case SeriesDialog::Colour: return chartEditDialogs.colour(&chart->seriesFillColour[n]);
    }
    return 0;
}

// Wraps numbers past the last series round to the first: with 32 series 33 gives 1 and 64 gives
// 32. Zero and negative numbers pass unchanged.
int16_t reduceSeries(int32_t n) {
    while (n > kChartSeriesCount) n -= kChartSeriesCount;
    return static_cast<int16_t>(n);
}
}  // namespace

int16_t seriesOfElement(int16_t id) {
    if (isSurfacePartElement(id)) return 1;
    if (id < kElementSeriesPartFirst) return 0;
    // Counts from 1: a part owned by element kElementSeriesFirst gives 1.
    return reduceSeries(partOwnerOf(id) - (kElementSeriesFirst - 1));
}

// Actions 2 and 3 open the dialog that suits the element, 4 an axis or wall dialog, 5 a series'
// line style and 6 its fill pattern. Branches that open a whole settings dialog return 1 at once,
// whatever its outcome, and so do not reach the redraw at the end.
int16_t editChartObject(VyrWindow *window, int16_t id, int16_t action) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    const int16_t k = chart->kind, s = chart->subkind;
    // Tested before the chart kind, so that titles stay editable in a table chart, where any other
    // pick opens the chart's settings.
    if (isTitleElement(id)) {
        editChartTitles(window, id);
        return 1;
    }
    if (k == kKindTable) {
        chartSpecDialog(window);
        return 1;
    }
    const bool pickElement = action == 2 || action == 3;
    if (id < kElementSeriesLast) {
        if (pickElement) {
            chartSpecDialog(window);
            return 1;
        }
        if (action == 4) {
            // An element that is no axis has nothing to edit here, yet the pick still counts as
            // handled.
            if (isAxisElement(id)) axisDialog(window, id);
            return 1;
        }
    } else if (isAxisTitleElement(id)) {
        // Every axis title is editable, the last axis's too.
        if (action == 4) {
            axisDialog(window, static_cast<int16_t>(axisOfAxisTitle(id)));
            return 1;
        }
    } else if (id >= kElementPartBase) {
        if (pickElement || action == 5 || action == 6) {
            // The surface parts stand for series 1 only when the element itself is picked.
            const int16_t n = pickElement ? seriesOfElement(id)
                                          : (id < kElementSeriesPartFirst ? int16_t{0}
                                                                          : reduceSeries(partOwnerOf(id) - (kElementSeriesFirst - 1)));
            // Frame parts carry no series: nothing to edit and nothing to redraw.
            if (n < 1) return 0;
            // Only a plain pick looks at kind and subkind; actions 5 and 6 name their dialog
            // themselves.
            const SeriesDialog dialog = pickElement ? seriesDialogFor(k, s, n)
                                        : action == 5 ? SeriesDialog::LineStyle
                                                      : SeriesDialog::Pattern;
            if (!editSeries(window, chart, n, dialog)) return 0;
        } else if (action == 4) {
            // Frame parts of the X axes share one wall colour and those of the Y axes the other.
            // Any other part has no wall, which is answered with 1 and no redraw.
            VyrRgb *wall = id >= kElementFrameFirst && id <= frameElementOf(kElementXAxisLast) ? &chart->wallColour2
                           : id >= frameElementOf(kElementYAxisFirst) && id <= frameElementOf(kElementYAxisLast)
                               ? &chart->wallColour1
                               : nullptr;
            if (!wall) return 1;
            if (!chartEditDialogs.colour(wall)) return 0;
        }
    }
    redrawChartIfAuto(window);
    return 1;
}

// Gives 0 without a chart or when the kind and subkind have no form; otherwise the result is that
// of the form or command opened.
int chartSpecDialog(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    const int16_t k = chart->kind, s = chart->subkind;
    switch (k) {
        case kKindLine:
            return among(s, {kLineFlatAreas, kLineStackedAreas, kLineRibbons, kLineThinRibbons})
                       ? lineVariantSpecForm(window)
                       : xySpecForm(window);
        case kKindProfile:
        case kKindLine3d:
        case kKindPolar: return xySpecForm(window);
        case kKindBar: return barSpecForm(window);
        case kKindPie: return pieSpecForm(window);
        // Surface and table charts have no separate form here, so the command that makes such a
        // chart serves as their settings dialog.
        case kKindSurface: return surfaceChartCmd(window);
        case kKindTable: return tableChartCmd(window);
        case kKindSpecial:
            if (isRadar(k, s)) return radarSpecForm(window);
            if (s == kSpecialBubble) return bubbleSpecForm(window);
            // Box plots are a special kind but share the bar form.
            if (isBoxPlotKind(k, s)) return barSpecForm(window);
            if (isVectorPlot(k, s)) return vectorSpecForm(window);
            if (s == kSpecialRose) return roseSpecForm(window);
            if (s == kSpecialTriangle || s > kSpecialRose) return specialChartCmd(window);
            return 0;
        case kKindIsoLines: return isoSpecForm(window);
        default: return 0;
    }
}

// ---- numbers shown in forms

void ShownNumbers::remember(int16_t object, double value) {
    char text[128];
    // Reads the text back from the field instead of keeping the formatted string, so that
    // unchanged() later compares with what the field really holds, even if the form altered it.
    vyrObjGetText(form_, object, text, sizeof text);
    Entry *e = const_cast<Entry *>(find(object));
    if (!e) {
        // With the table full a further field is not remembered. It then counts as changed, and
        // its value comes from the text on the form.
        if (count_ >= static_cast<int>(sizeof entries_ / sizeof entries_[0])) return;
        e = &entries_[count_++];
    }
    e->object = object;
    e->value = value;
    e->text = text;
}

void ShownNumbers::show(int16_t object, const char *format, double value) {
    // The text must be in the field before remember() reads it back.
    vyrObjSetRealf(form_, object, format, value);
    remember(object, value);
}

void ShownNumbers::showAuto(int16_t object, double value, int16_t exponent) {
    char text[64];
    vyrRealToStrAuto(text, sizeof text, value, 0, exponent);
    vyrObjSetText(form_, object, text);
    remember(object, value);
}

const ShownNumbers::Entry *ShownNumbers::find(int16_t object) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].object == object) return &entries_[i];
    return nullptr;
}

// Compares text, not numbers: retyping the same characters counts as unchanged, while 2.0 in place
// of 2.00 does not. A field that was never shown counts as changed.
bool ShownNumbers::unchanged(int16_t object) const {
    const Entry *e = find(object);
    if (!e) return false;
    char text[128];
    vyrObjGetText(form_, object, text, sizeof text);
    return e->text == text;
}

// Saves the digits the format cut off: 3.14159 shown as 3.14 and left alone comes back as 3.14159.
double ShownNumbers::read(int16_t object) const {
    if (unchanged(object)) return find(object)->value;
    return vyrObjGetReal(form_, object);
}

// For a field that shows a converted number, returns stored itself when untouched, as converting
// back would lose precision: 1234 page units shown as 2.06 cm would return as 1236. A null convert
// takes the typed number as it is.
double ShownNumbers::keep(int16_t object, double stored, double (*convert)(VyrWindow *, double),
                          VyrWindow *window) const {
    if (unchanged(object)) return stored;
    const double typed = vyrObjGetReal(form_, object);
    return convert ? convert(window, typed) : typed;
}
