#pragma once
// The chart element editor and the chart property dialogs of a chart
// drawing window: each edits the window's chart definition in place and,
// when confirmed with automatic redrawing on, draws the chart again.
#include <cstdint>
#include <string>

#include "app/drawing/fillcolour.h"
#include "app/drawing/markerline.h"
#include "app/drawing/textattr.h"

struct VyrWindow;
struct VyrForm;
struct ChartDef;

// The preference that redraws a chart after each confirmed property dialog;
// the shell points it at its setting (1 until then).
void setChartAutoRedrawSetting(const int16_t *setting);
int16_t chartAutoRedraw();
// Starts the chart thread again when automatic redrawing is on.
void redrawChartIfAuto(VyrWindow *window);
// The chart of a drawing window, or null.
ChartDef *chartBeingEdited(VyrWindow *window);

// The dialogs the editor and the property dialogs open; tests put their own in.
struct ChartEditDialogs {
    int16_t (*colour)(VyrRgb *colour);
    int16_t (*pattern)(VyrFillAttr *fill, int16_t allowNone, int16_t allowPattern, int16_t allowGradient);
    int16_t (*marker)(int16_t unit, int16_t *symbol, int16_t *size, LineStyleRecord *line);
    int16_t (*lineStyle)(int16_t unit, LineStyleRecord *record, int16_t *colourFlag);
    int16_t (*textAttributes)(int16_t *font, int16_t *size, int16_t *style, VyrRgb *colour, int16_t *colourChanged);
    // The nonlinear fit's settings: 1 when the chart has fit settings after it.
    int16_t (*nonlinearFit)(VyrWindow *window, ChartDef *chart);
};
extern ChartEditDialogs chartEditDialogs;
void resetChartEditDialogs();

// Element ids and pick kinds as the chart groups carry them; 0 without a
// chart definition or after a cancelled attribute dialog, else 1.
int16_t editChartObject(VyrWindow *window, int16_t elementId, int16_t action);
// The settings form (or kind command) of the chart's kind and subkind.
int chartSpecDialog(VyrWindow *window);
// The series a pick id names, 1..32, or 0 for an id naming none.
int16_t seriesOfElement(int16_t elementId);

// Titles and lettering.
constexpr int kTitleTextMax = 128;
struct TitleEdit {
    char text[kTitleTextMax + 1];
    int16_t font;
    int16_t size;
    int16_t align;  // 0 left, 1 centre, 2 right
};
int16_t titleDialog(TitleEdit *title1, TitleEdit *title2, TitleEdit *title3, int16_t elementId);
int editChartTitles(VyrWindow *window, int16_t elementId);
void letteringDialog(VyrWindow *window);

// One axis (1..21) of the chart.
int16_t axisDialog(VyrWindow *window, int16_t axisId);
// The notebook page the axis dialog shows first, the one left last time.
extern int16_t axisDialogPage;

// The per-kind chart settings forms; 1 when confirmed.
int16_t barSpecForm(VyrWindow *window);
int16_t xySpecForm(VyrWindow *window);
int16_t lineVariantSpecForm(VyrWindow *window);
int16_t pieSpecForm(VyrWindow *window);
int16_t bubbleSpecForm(VyrWindow *window);
int16_t radarSpecForm(VyrWindow *window);
int16_t isoSpecForm(VyrWindow *window);
int16_t vectorSpecForm(VyrWindow *window);
int16_t roseSpecForm(VyrWindow *window);

// Numbers a form shows: a field the user left as it was gives back the
// stored value itself, not the shown text read again, so that confirming
// an unchanged form leaves every value exactly as it was.
class ShownNumbers {
public:
    explicit ShownNumbers(VyrForm *form) : form_(form) {}
    // printf format, the value as shown.
    void show(int16_t object, const char *format, double value);
    // The automatic format of tick labels.
    void showAuto(int16_t object, double value, int16_t exponent);
    // The typed value, or the shown value when the text is unchanged.
    double read(int16_t object) const;
    // Whether the field still holds the text it was given.
    bool unchanged(int16_t object) const;
    // The stored value when the field is unchanged, else convert(typed).
    double keep(int16_t object, double stored, double (*convert)(VyrWindow *, double), VyrWindow *window) const;

private:
    struct Entry {
        int16_t object;
        double value;
        std::string text;
    };
    const Entry *find(int16_t object) const;
    void remember(int16_t object, double value);
    VyrForm *form_;
    Entry entries_[32]{};
    int count_ = 0;
};
