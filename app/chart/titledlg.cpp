// The chart title dialog and the lettering dialog.
#include <cstring>

#include "app/chart/chartdef.h"
#include "app/chart/chartedit.h"
#include "app/plot/chartids.h"
#include "app/plot/charttext.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"

namespace {
// Objects of the title form.
constexpr int16_t kAlignAbove[3] = {4, 5, 6};
constexpr int16_t kAlignBelow[3] = {14, 15, 16};
constexpr int16_t kTitleText[3] = {7, 8, 17};
constexpr int16_t kTitleFont[3] = {9, 10, 18};
constexpr int16_t kTitleOk = 21;
constexpr int16_t kTitleHelp = 21613;

// Holds the fonts and sizes while the title form is open, so Cancel can drop them; the texts and
// alignments stay in the form's own objects until OK.
struct TitleWork {
    int16_t font[3], size[3];
};

// The style goes into a local and is lost on return, so only the font and the size reach the
// caller.
void editFont(int16_t *font, int16_t *size) {
    int16_t style = -2;
    chartEditDialogs.textAttributes(font, size, &style, nullptr, nullptr);
}

int16_t titleFontEvent(VyrForm *form, int16_t object) {
    auto *w = static_cast<TitleWork *>(form->userData);
    for (int i = 0; i < 3; ++i)
        if (object == kTitleFont[i]) editFont(&w->font[i], &w->size[i]);
    return object;
}

// The first selected of three radio buttons, or the value kept.
int16_t radioChoice(VyrForm *form, const int16_t (&objects)[3], int16_t kept) {
    // With no button selected the kept value comes back. A stored alignment outside 0 to 2, which
    // selectAlign shows as no button at all, therefore survives an OK.
    for (int16_t i = 0; i < 3; ++i)
        if (vyrObjIsSelected(form, objects[i])) return i;
    return kept;
}

void selectAlign(VyrForm *form, const int16_t (&objects)[3], int16_t align) {
    if (align >= 0 && align <= 2) vyrObjSelect(form, objects[align], 1);
}

// Lettering form.
constexpr int16_t kLetterOn = 2, kLetterLines = 4, kLetterMode = 6, kLetterFormat = 8, kLetterDecimals = 10;
constexpr int16_t kLetterFont = 11, kLetterOk = 3, kLetterHelp = 21614;
constexpr int16_t kLetterFollowing[] = {6, 10, 9, 8, 4, -1};

struct LetterWork {
    int16_t font, size;
};

int16_t letteringEvent(VyrForm *form, int16_t object) {
    auto *w = static_cast<LetterWork *>(form->userData);
    // The dependent fields follow the main switch at each click. The event does not set their
    // first state; letteringDialog does that itself before the form runs.
    if (object == kLetterOn) vyrObjEnableList(form, kLetterFollowing, vyrObjIsSelected(form, kLetterOn) ? 1 : 0);
    if (object == kLetterFont) editFont(&w->font, &w->size);
    return object;
}
}  // namespace

// Changes the three titles only on OK and then returns 1; Cancel or a failed load returns 0 with
// all of them untouched. The first two titles share one alignment, read from and written to t1, so
// t2's align is never written here.
int16_t titleDialog(TitleEdit *t1, TitleEdit *t2, TitleEdit *t3, int16_t elementId) {
    TitleEdit *titles[3] = {t1, t2, t3};
    TitleWork work{};
    for (int i = 0; i < 3; ++i) {
        work.font[i] = titles[i]->font;
        work.size[i] = titles[i]->size;
    }
    int16_t above = t1->align, below = t3->align;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCTITLE", 0, titleFontEvent)) return 0;
    form.helpPanel = kTitleHelp;
    // titleFontEvent uses userData without a null check, so it has to be set before vyrFormDo
    // runs.
    form.userData = &work;
    for (int i = 0; i < 3; ++i) {
        vyrObjSetTextLimit(&form, kTitleText[i], kTitleTextMax);
        vyrObjSetText(&form, kTitleText[i], titles[i]->text);
    }
    selectAlign(&form, kAlignAbove, above);
    selectAlign(&form, kAlignBelow, below);
    // Opened from a title element, the form starts in that title's text field; for any other
    // element it starts in the third one.
    const int16_t focus = isTitleElement(elementId) ? kTitleText[titleIndexOf(elementId)] : kTitleText[2];
    const int16_t exit = vyrFormDo(&form, focus);
    if (exit == kTitleOk) {
        for (int i = 0; i < 3; ++i) {
            // The size passed is one more than the text limit, to leave room for the closing zero.
            vyrObjGetText(&form, kTitleText[i], titles[i]->text, kTitleTextMax + 1);
            titles[i]->font = work.font[i];
            titles[i]->size = work.size[i];
        }
        t1->align = radioChoice(&form, kAlignAbove, above);
        t3->align = radioChoice(&form, kAlignBelow, below);
    }
    vyrFormFree(&form);
    return exit == kTitleOk ? 1 : 0;
}

// Works on copies of the chart's titles and stores them after OK. Returns 1 only when the dialog
// was confirmed, even if nothing in it was changed.
int editChartTitles(VyrWindow *window, int16_t elementId) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    TitleEdit t[3]{};
    for (int i = 0; i < 3; ++i) {
        if (chart->titles[i]) {
            std::strncpy(t[i].text, chart->titles[i]->c_str(), kTitleTextMax);
            // strncpy writes no closing zero when the title fills or exceeds the limit, so it is
            // set by hand.
            t[i].text[kTitleTextMax] = 0;
        }
        t[i].font = chart->titleStyle[i].font;
        t[i].size = chart->titleStyle[i].size;
    }
    t[0].align = chart->titleAlignAbove;
    t[1].align = chart->titleAlignAbove;
    t[2].align = chart->titleAlignBelow;
    if (!titleDialog(&t[0], &t[1], &t[2], elementId)) return 0;
    // The old alignments are saved before the chart is overwritten; the comparison below needs
    // them to tell whether the moved marks must be cleared.
    const uint8_t above = chart->titleAlignAbove, below = chart->titleAlignBelow;
    for (int i = 0; i < 3; ++i) {
        // An empty title stays absent when it was: confirming unchanged texts changes nothing.
        if (t[i].text[0] || chart->titles[i]) chart->titles[i] = std::string(t[i].text);
        chart->titleStyle[i].font = t[i].font;
        chart->titleStyle[i].size = t[i].size;
    }
    chart->titleAlignAbove = static_cast<uint8_t>(t[0].align);
    chart->titleAlignBelow = static_cast<uint8_t>(t[2].align);
    if (chart->titleAlignAbove != above || chart->titleAlignBelow != below)
        for (ChartPlacedEntry &p : chart->titlePositions) p.moved = 0;
    redrawChartIfAuto(window);
    return 1;
}

void letteringDialog(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return;
    // The fonts are edited in this copy and reach the chart only on OK.
    LetterWork work{chart->chartFont, chart->chartFontSize};
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCLETT", 0, letteringEvent)) return;
    form.helpPanel = kLetterHelp;
    form.userData = &work;
    vyrObjSelect(&form, kLetterMode, chart->valueLabelMode ? 1 : 0);
    vyrObjSelect(&form, kLetterFormat, chart->labelFormat ? 1 : 0);
    // One stored style feeds two switches: 0 is off, 1 is on without lines and 2 is on with lines.
    vyrObjSelect(&form, kLetterLines, chart->valueLabelStyle == 2 ? 1 : 0);
    vyrObjSelect(&form, kLetterOn, chart->valueLabelStyle > 0 ? 1 : 0);
    vyrObjSetInt(&form, kLetterDecimals, chart->valueDecimals);
    vyrObjEnableList(&form, kLetterFollowing, chart->valueLabelStyle > 0 ? 1 : 0);
    if (vyrFormDo(&form, kLetterDecimals) == kLetterOk) {
        chart->chartFont = work.font;
        chart->chartFontSize = work.size;
        // The switches keep a stored value other than 0 and 1 while they still show it.
        const int16_t mode = vyrObjIsSelected(&form, kLetterMode) ? 1 : 0;
        // A stored 3 shows as on. Left on, mode is 1 on both sides and the 3 stays; switched off,
        // 0 is stored.
        if (mode != (chart->valueLabelMode ? 1 : 0)) chart->valueLabelMode = mode;
        const int16_t format = vyrObjIsSelected(&form, kLetterFormat) ? 1 : 0;
        if (format != (chart->labelFormat ? 1 : 0)) chart->labelFormat = format;
        const int32_t decimals = vyrObjGetInt(&form, kLetterDecimals);
        // The count becomes a printf precision: kept to what the labels can show.
        if (decimals != chart->valueDecimals)
            chart->valueDecimals = static_cast<int16_t>(decimals < 0 ? 0 : decimals > kChartMaxDecimals ? kChartMaxDecimals : decimals);
        // The main switch wins: with it off the style is 0, whatever the disabled lines switch
        // still shows.
        const int16_t style = !vyrObjIsSelected(&form, kLetterOn) ? 0 : vyrObjIsSelected(&form, kLetterLines) ? 2 : 1;
        chart->valueLabelStyle = style;
        // The form is freed only after its last field has been read, and before the chart is drawn
        // again.
        vyrFormFree(&form);
        redrawChartIfAuto(window);
        return;
    }
    vyrFormFree(&form);
}
