/*
 * Shows the application settings in a notebook of nine pages and stores them again on OK.
 * preferencesCmd loads the pages, fillPages puts the settings into them, the form runs, and
 * applyPages reads them back. In between, the page callbacks open further dialogs through the
 * replaceable table prefsSubDialogs. What those edit goes partly into working copies in Session,
 * which wait for OK, and partly straight into appSettings. A changed screen setting is announced
 * to the open document windows after the notebook is gone. The style buttons paint directly from
 * the series settings.
 */
#include "app/shell/prefs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/chart/chartedit.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/fillcolour.h"
#include "app/drawing/markerline.h"
#include "app/drawing/pageformat.h"
#include "app/drawing/textattr.h"
#include "app/drawing/units.h"
#include "app/shell/desktop.h"
#include "app/shell/filedlg.h"
#include "app/shell/startup.h"
#include "app/shell/stylefile.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrformkeys.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrpath.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

// ---- The drawing module's attribute dialogs and the chart's title dialog
// in the pages' terms.
namespace {
// The last two arguments exist only to fit the table's signature; the dialog is given null for
// both.
int16_t textAttributesForPages(int16_t *font, int16_t *size, int16_t *style, uint8_t *, int16_t *) {
    return textAttributesDialog(font, size, style, nullptr, nullptr);
}
// The pages pass blue first, the dialog wants red first: {0x33, 0x22, 0x11} opens as red 0x11,
// green 0x22, blue 0x33. The bytes are written back only when the dialog is accepted.
int16_t colourForPages(uint8_t *bgr) {
    VyrRgb c{bgr[2], bgr[1], bgr[0]};
    if (!colorDialog(&c)) return 0;
    bgr[0] = c.blue;
    bgr[1] = c.green;
    bgr[2] = c.red;
    return 1;
}
// 0x112233 becomes red 0x11, green 0x22, blue 0x33; packColour is the reverse and drops the fourth
// member.
VyrRgb4 unpackColour(uint32_t v) {
    return VyrRgb4{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 0};
}
uint32_t packColour(VyrRgb4 c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }
// The line goes through a local record and is stored on acceptance only. symbol and size are
// handed to the dialog directly, so a caller that must survive a cancel passes copies, as
// lineStylesPage does.
int16_t markerForPages(int16_t unit, int16_t *symbol, int16_t *size, MarkerLineAttr *line) {
    LineStyleRecord r{unpackColour(line->colour), line->type, line->width, -1, -1, 0, 0};
    if (!markerDialog(unit, symbol, size, &r)) return 0;
    line->colour = packColour(r.colour);
    line->width = r.lineWidth;
    line->type = r.lineType;
    return 1;
}
int16_t patternForPages(PatternFillAttr *fill, int16_t allowNone, int16_t allowPattern, int16_t allowGradient) {
    // Starting from the default gives the members that PatternFillAttr does not carry a defined
    // value.
    VyrFillAttr f = vyrFillDefault;
    f.interior = fill->kind;
    f.style = fill->pattern;
    f.rgb = unpackColour(fill->colour);
    if (!patternDialog(&f, allowNone, allowPattern, allowGradient)) return 0;
    fill->kind = f.interior;
    fill->pattern = f.style;
    fill->colour = packColour(f.rgb);
    return 1;
}
// All three titles are edited in copies, so refusing the dialog leaves every one as it was. The
// copies are bounded both ways by the size of the buffer written to.
int16_t titlesForPages(ChartTitleSetting *t1, ChartTitleSetting *t2, ChartTitleSetting *t3, int16_t mode) {
    ChartTitleSetting *settings[3] = {t1, t2, t3};
    TitleEdit edit[3]{};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(edit[i].text, sizeof edit[i].text, "%s", settings[i]->text);
        edit[i].font = settings[i]->font;
        edit[i].size = settings[i]->size;
        edit[i].align = settings[i]->alignment;
    }
    if (!titleDialog(&edit[0], &edit[1], &edit[2], mode)) return 0;
    for (int i = 0; i < 3; ++i) {
        std::snprintf(settings[i]->text, sizeof settings[i]->text, "%s", edit[i].text);
        settings[i]->font = edit[i].font;
        settings[i]->size = edit[i].size;
        settings[i]->alignment = edit[i].align;
    }
    return 1;
}
}  // namespace
// ---- end of the sub-dialogs.

// The drawing's and the chart core's dialogs until a test puts its own in.
PrefsSubDialogs prefsSubDialogs{textAttributesForPages, pageFormatDialog, colourForPages,
                                markerForPages,         patternForPages,  titlesForPages};

// Undoes a replacement of the table's entries. The list has to stay the same, in the same order,
// as in the definition above.
void resetPrefsSubDialogs() {
    prefsSubDialogs = PrefsSubDialogs{textAttributesForPages, pageFormatDialog, colourForPages,
                                      markerForPages,         patternForPages,  titlesForPages};
}

namespace {

// Centimetres for the width, dots per inch for the clipboard; the clamp functions below apply
// them.
constexpr double kScreenWidthMin = 10, kScreenWidthMax = 100;
constexpr int16_t kClipResolutionMin = 70, kClipResolutionMax = 5000;

// tree is the page's tree number in "RSCPREF", which follows a different order from the notebook.
struct PageSpec {
    int16_t tree;
    int16_t helpPanel;
};
// In notebook order.
constexpr PageSpec kPages[kPrefsPageCount] = {{1, 22110}, {2, 22111}, {5, 22112}, {4, 22113}, {3, 22114},
                                              {9, 22118}, {6, 22115}, {7, 22116}, {8, 22117}};
// The order in which they are loaded.
constexpr PrefsPage kLoadOrder[kPrefsPageCount] = {kPageDrawing,   kPageDirectories, kPageStartup,
                                                   kPageClipboard, kPageScreen,      kPageWorksheet,
                                                   kPageChart,     kPageLineStyles,  kPageFillStyles};

// One run of the notebook, on preferencesCmd's stack. Each page's userData points here, so it must
// outlive the forms.
struct Session {
    VyrForm book{};
    VyrForm pages[kPrefsPageCount]{};
    // Working copies of what the sub-dialogs edit until OK.
    int16_t drawingFont = 0, drawingSize = 0;
    int16_t orientation = 0, unit = 0, paper = 0;
    int16_t chartFont = 0, chartSize = 0;
    int16_t sheetFont = 0, sheetSize = 0;
    // The unit in which the chart page shows its lengths. unit may change on the drawing page
    // meanwhile, so reading those lengths back with it would scale them wrongly.
    int16_t unitAtOpen = 0;
    // Screen width in pels, from which width in centimetres and resolution are converted into each
    // other.
    int32_t screenPels = 0;
    // While the pages are filled, what they report is the program's own doing.
    bool filling = false;
};

// Null while the pages are being filled or before userData is set; a page callback that gets null
// has to do nothing.
Session *sessionOf(VyrForm *form) {
    Session *s = form ? static_cast<Session *>(form->userData) : nullptr;
    return s && !s->filling ? s : nullptr;
}

// Turns the answer into exactly 0 or 1, the form in which the settings are kept.
int16_t selected(VyrForm *form, int16_t n) { return vyrObjIsSelected(form, n) ? 1 : 0; }

// A font or size the dialog left unset keeps its value.
void editTextAttributes(int16_t *font, int16_t *size) {
    int16_t f = *font, s = *size, style = -2;
    // The dialog's result is not looked at, only the values: font 0 is accepted, size 0 is not.
    // The style is dropped.
    prefsSubDialogs.textAttributes(&f, &s, &style, nullptr, nullptr);
    if (f >= 0) *font = f;
    if (s > 0) *size = s;
}

// The settings hold red first, the sub-dialog takes blue first, so the bytes are swapped on the
// way in and out. A refused dialog leaves rgb unchanged.
void editColour(uint8_t *rgb) {
    uint8_t bgr[3] = {rgb[2], rgb[1], rgb[0]};
    if (!prefsSubDialogs.colour(bgr)) return;
    rgb[0] = bgr[2];
    rgb[1] = bgr[1];
    rgb[2] = bgr[0];
}

// Red lands in the high byte: {1, 2, 3} gives 0x010203, which unpackRgb takes apart again.
uint32_t packRgb(const uint8_t *rgb) { return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2]; }
void unpackRgb(uint32_t v, uint8_t *rgb) {
    rgb[0] = static_cast<uint8_t>(v >> 16);
    rgb[1] = static_cast<uint8_t>(v >> 8);
    rgb[2] = static_cast<uint8_t>(v);
}

// ---- pages

int16_t drawingPage(VyrForm *form, int16_t object) {
    Session *s = sessionOf(form);
    if (!s) return -1;
    if (object == kDrawTextButton) editTextAttributes(&s->drawingFont, &s->drawingSize);
    if (object == kDrawPageButton) {
        // Copies, so that the session changes only when the dialog is accepted, and then in all
        // three values together.
        int16_t o = s->orientation, u = s->unit, p = s->paper;
        if (prefsSubDialogs.pageFormat(&o, &u, &p)) {
            s->orientation = o;
            s->unit = u;
            s->paper = p;
        }
    }
    return -1;
}

int16_t directoriesPage(VyrForm *form, int16_t object) {
    if (!sessionOf(form)) return -1;
    // Buttons, settings and fields run in step: k picks one of each. The order of the four
    // directories must therefore match the one in fillPages and applyPages.
    const int k = object - kDirFirstButton;
    if (k < 0 || k > 3) return -1;
    char *settings[4] = {appSettings.documentsDirectory, appSettings.styleSheetDirectory, appSettings.tableDirectory,
                         appSettings.commandFileDirectory};
    const char *filterNames[1] = {vyrGetString(kStrFilterDirectories)};
    FileRequest request;
    initFileRequest(&request);
    // Lets OK end the dialog without a file name; only the directory is used afterwards.
    request.directoryMode = 1;
    request.title = vyrGetString(kStrChooseFolderTitle);
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = filterNames;
    request.filterCallback = directoryChooserFilter;
    char directory[kFileDialogPathMax];
    char name[kFileDialogPathMax] = "";
    std::snprintf(directory, sizeof directory, "%s", settings[k]);
    if (!askDesktopFile(&request, directory, name)) return -1;
    // A folder too long for the setting is not cut into another one's name.
    if (std::strlen(directory) >= static_cast<size_t>(kSettingDirMax)) return -1;
    // Setting and field are both updated, because applyPages later copies the field over the
    // setting.
    std::memcpy(settings[k], directory, std::strlen(directory) + 1);
    vyrObjSetText(form, static_cast<int16_t>(kDirFirstField + k), settings[k]);
    return -1;
}

// Colours and titles are edited in appSettings itself and stay changed even if the notebook is
// left without OK. The font and size wait in the session.
int16_t chartPage(VyrForm *form, int16_t object) {
    Session *s = sessionOf(form);
    if (!s) return -1;
    switch (object) {
    case kChartColour2: editColour(appSettings.chartColour2); break;
    case kChartColour1: editColour(appSettings.chartColour1); break;
    case kChartText: editTextAttributes(&s->chartFont, &s->chartSize); break;
    case kChartTitles:
        prefsSubDialogs.titles(&appSettings.chartTitles[0], &appSettings.chartTitles[1], &appSettings.chartTitles[2],
                               kDefaultTitlesMode);
        break;
    default: break;
    }
    return -1;
}

int16_t worksheetPage(VyrForm *form, int16_t object) {
    Session *s = sessionOf(form);
    if (!s) return -1;
    // Keeps the text field and its label enabled only while the switch is on, as fillPages sets
    // them up at the start.
    if (object == kSheetSwitch) {
        const int16_t on = selected(form, kSheetSwitch);
        vyrObjEnable(form, kSheetText, on);
        vyrObjEnable(form, kSheetTextLabel, on);
    }
    if (object == kSheetTextButton) editTextAttributes(&s->sheetFont, &s->sheetSize);
    return -1;
}

// Works one way: a new width recalculates the resolution, while a resolution typed in leaves the
// width alone.
int16_t screenPage(VyrForm *form, int16_t object) {
    Session *s = sessionOf(form);
    if (!s || object != kScreenWidth) return -1;
    const double width = clampScreenWidth(vyrObjGetReal(form, kScreenWidth));
    vyrObjSetInt(form, kScreenResolution, resolutionForScreenWidth(s->screenPels, width));
    return -1;
}

// Nothing on this page reacts at once; its values are read by applyPages.
int16_t clipboardPage(VyrForm *, int16_t) { return -1; }

// The buttons are drawn from appSettings, so they show a reset or a loaded file only once
// repainted.
void repaintStyleButtons(VyrForm *form) {
    for (int16_t n = kStyleFirstButton; n <= kStyleLastButton; ++n) vyrObjRedraw(form, n);
}

// The style-file dialog always starts in the start directory; true with the path.
bool chooseStyleFile(std::string &path, int open, int line) {
    char directory[kFileDialogPathMax];
    char start[kStartDirectoryMax];
    getStartDirectory(start);
    std::snprintf(directory, sizeof directory, "%s", start);
    char name[kFileDialogPathMax] = "";
    const char *filterNames[1] = {vyrGetString(line ? kStrFilterLineStyles : kStrFilterFillStyles)};
    FileRequest request;
    initFileRequest(&request);
    request.title = vyrGetString(open ? kStrLoadStylesTitle : kStrSaveStylesTitle);
    // Neither loading nor saving styles has any use for the check box.
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = filterNames;
    request.filterCallback = line ? filterLineStyleFile : filterFillStyleFile;
    if (!askDesktopFile(&request, directory, name)) return false;
    path = vyrPathChosen(std::string(directory), std::string(name));
    return true;
}

// A nonzero line means line styles, zero means fills; the same two buttons serve both pages.
// Cancelling the file dialog changes nothing.
void styleFileCommand(VyrForm *form, int16_t object, int line) {
    std::string path;
    if (!chooseStyleFile(path, object == kStyleLoad, line)) return;
    const char *extension = line ? "ZLO" : "ZFO";
    if (object == kStyleSave) {
        // Saving sets the extension whatever was typed, so "my" is written as "my.ZLO" for line
        // styles.
        path = vyrPathSetExt(path, extension);
        line ? writeLineStyleFile(path.c_str()) : writeFillStyleFile(path.c_str());
        return;
    }
    // Loading takes the name as given if such a file exists, and only otherwise tries it with the
    // extension.
    if (!vyrFileExists(path.c_str())) path = vyrPathSetExt(path, extension);
    line ? readLineStyleFile(path.c_str()) : readFillStyleFile(path.c_str());
    repaintStyleButtons(form);
}

// Only the series go back to their defaults; every other setting stays.
void resetSeries(bool lines) {
    for (int i = 0; i < kSeriesCount; ++i) {
        if (lines) appSettings.seriesStyles[i] = defaultSeriesStyle(i);
        else appSettings.seriesFills[i] = defaultSeriesFill(i);
    }
}

int16_t lineStylesPage(VyrForm *form, int16_t object) {
    if (!sessionOf(form)) return -1;
    if (object >= kStyleFirstButton && object <= kStyleLastButton) {
        // The button's distance from the first one is the series number. st refers to the live
        // setting, so the dialog works on the copies below and a cancel leaves the series alone.
        SeriesStyle &st = appSettings.seriesStyles[object - kStyleFirstButton];
        int16_t symbol = st.markerSymbol, size = st.markerSize;
        MarkerLineAttr line{packRgb(st.lineColour), st.lineWidth, st.lineType};
        // Uses the unit in force, not one just picked on the drawing page, which counts only after
        // OK.
        if (prefsSubDialogs.marker(appSettings.measurementUnit, &symbol, &size, &line)) {
            st.markerSymbol = symbol;
            st.markerSize = size;
            st.lineWidth = line.width;
            st.lineType = line.type;
            unpackRgb(line.colour, st.lineColour);
            vyrObjRedraw(form, object);
        }
    } else if (object == kStyleReset) {
        resetSeries(true);
        repaintStyleButtons(form);
    } else if (object == kStyleSave || object == kStyleLoad) {
        styleFileCommand(form, object, 1);
    }
    return -1;
}

int16_t fillStylesPage(VyrForm *form, int16_t object) {
    if (!sessionOf(form)) return -1;
    if (object >= kStyleFirstButton && object <= kStyleLastButton) {
        SeriesFill &f = appSettings.seriesFills[object - kStyleFirstButton];
        PatternFillAttr fill{static_cast<int16_t>(f.pattern < 0 ? 1 : 3), static_cast<int16_t>(f.pattern < 0 ? 0 : f.pattern),
                             packRgb(f.colour)};
        if (prefsSubDialogs.pattern(&fill, 0, 1, 0)) {
            // Kind 1 is stored as pattern -1, the mark of a fill without a pattern; any other kind
            // keeps its pattern number.
            f.pattern = fill.kind == 1 ? -1 : fill.pattern;
            unpackRgb(fill.colour, f.colour);
            vyrObjRedraw(form, object);
        }
    } else if (object == kStyleReset) {
        resetSeries(false);
        repaintStyleButtons(form);
    } else if (object == kStyleSave || object == kStyleLoad) {
        styleFileCommand(form, object, 0);
    }
    return -1;
}

// Indexed by page, so it must follow the notebook order of kPages. The start-up page has no
// callback, since its choice is only read on OK.
constexpr VyrFormCallback kCallbacks[kPrefsPageCount] = {drawingPage,  directoriesPage, nullptr,
                                                         chartPage,    worksheetPage,   screenPage,
                                                         clipboardPage, lineStylesPage, fillStylesPage};

// ---- filling and applying

void fillPages(Session &s) {
    // The caller sets filling around this, because selecting and enabling objects can call the
    // page callbacks, which would take it for the user's doing.
    AppSettings &a = appSettings;
    VyrForm *p = s.pages;
    s.drawingFont = a.drawingTextFont;
    s.drawingSize = a.drawingTextSize;
    s.orientation = a.pageOrientation;
    s.unit = a.measurementUnit;
    s.paper = a.paperFormat;
    s.chartFont = a.chartTextFont;
    s.chartSize = a.chartTextSize;
    s.sheetFont = worksheetFontId;
    s.sheetSize = worksheetFontSize;
    s.unitAtOpen = a.measurementUnit;
    s.screenPels = vyrDevQuery(0, 2);

    // The check box says the opposite of the setting: it is on when toolReturn is 0. applyPages
    // turns it round again.
    vyrObjSelect(&p[kPageDrawing], kDrawKeepTool, a.toolReturn == 0);
    vyrObjSelect(&p[kPageDrawing], kDrawAskQuestion, a.editQuestion != 0);

    const char *dirs[4] = {a.documentsDirectory, a.styleSheetDirectory, a.tableDirectory, a.commandFileDirectory};
    for (int k = 0; k < 4; ++k) vyrObjSetText(&p[kPageDirectories], static_cast<int16_t>(kDirFirstField + k), dirs[k]);

    vyrObjSelect(&p[kPageStartup], a.startupDocument ? kStartWorksheet : kStartDrawing, 1);

    VyrForm *c = &p[kPageChart];
    vyrObjSelect(c, kChartRedraw, a.autoChartRedraw != 0);
    char unit[16];
    unitName(s.unitAtOpen, unit);
    for (int k = 0; k < 4; ++k) {
        // Lengths are stored in centimetres and converted only for display, with the unit's name
        // beside each field.
        vyrObjSetRealf(c, kChartGeometryField[k], "%.4g", cmToUnit(s.unitAtOpen, a.chartGeometry[k]));
        vyrObjSetText(c, kChartGeometryUnit[k], unit);
    }

    VyrForm *w = &p[kPageWorksheet];
    vyrObjSelect(w, kSheetAutoTitles, autoTitlesSetting != 0);
    vyrObjSelect(w, kSheetSwitch, a.worksheetSwitch != 0);
    // The setting may come from a file without its terminator.
    char text[sizeof a.worksheetText];
    std::memcpy(text, a.worksheetText, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    vyrObjSetText(w, kSheetText, text);
    vyrObjEnable(w, kSheetText, a.worksheetSwitch != 0);
    vyrObjEnable(w, kSheetTextLabel, a.worksheetSwitch != 0);

    VyrForm *sc = &p[kPageScreen];
    const int16_t mode = a.screenRenderMode;
    // A mode other than 0 or 2 selects the middle button, so one of the three is on whatever the
    // setting holds.
    vyrObjSelect(sc, mode == 2 ? kScreenMode2 : mode == 0 ? kScreenMode0 : kScreenMode1, 1);
    vyrObjSetInt(sc, kScreenResolution, a.screenResolution);
    // Guards the division. 1920 pels at 96 dots per inch show as 1920 * 2.54 / 96 = 50.8 cm.
    if (a.screenResolution > 0) {
        char width[64];
        vyrRealToStrAuto(width, sizeof width, s.screenPels * 2.54 / a.screenResolution, 0, 0);
        vyrObjSetText(sc, kScreenWidth, width);
    }

    VyrForm *cl = &p[kPageClipboard];
    const int32_t caps = vyrDevQuery(0, 0);
    const int16_t depthObject[4] = {kClipDepth0, kClipDepth1, kClipDepth2, kClipDepth4};
    const int32_t depthCap[4] = {0x01, 0x02, 0x04, 0x10};
    const int16_t depthCode[4] = {0, 1, 2, 4};
    for (int k = 0; k < 4; ++k) {
        // The number of the tested bit equals the depth code, so code 4 looks at 0x10. Depths the
        // screen does not report are greyed out.
        vyrObjEnable(cl, depthObject[k], (caps & depthCap[k]) != 0);
        if (a.clipboardColourDepth == depthCode[k]) vyrObjSelect(cl, depthObject[k], 1);
    }
    vyrObjSelect(cl, kClipMetafile, a.clipboardMetafileOffer != 0);
    vyrObjSelect(cl, kClipBitmap, a.clipboardBitmapOffer != 0);
    vyrObjSetInt(cl, kClipResolution, a.clipboardResolution);

    // Each button is given the address of its live series entry and paints from it at every
    // redraw. That holds because the entries sit in the global settings and do not move.
    for (int16_t n = kStyleFirstButton; n <= kStyleLastButton; ++n) {
        vyrObjSetUserDraw(&p[kPageLineStyles], n, drawLineStyleButton, nullptr,
                          &a.seriesStyles[n - kStyleFirstButton]);
        vyrObjSetUserDraw(&p[kPageFillStyles], n, drawFillStyleButton, nullptr, &a.seriesFills[n - kStyleFirstButton]);
    }
}

// True when the screen settings changed.
bool applyPages(Session &s) {
    // Runs only on OK and while the pages are still loaded, as it reads their objects.
    AppSettings &a = appSettings;
    VyrForm *p = s.pages;

    VyrForm *d = &p[kPageDrawing];
    a.toolReturn = selected(d, kDrawKeepTool) ? 0 : 1;
    a.editQuestion = selected(d, kDrawAskQuestion);
    a.drawingTextFont = s.drawingFont;
    a.drawingTextSize = s.drawingSize;
    a.pageOrientation = s.orientation;
    a.paperFormat = s.paper;

    char *dirs[4] = {a.documentsDirectory, a.styleSheetDirectory, a.tableDirectory, a.commandFileDirectory};
    for (int k = 0; k < 4; ++k) vyrObjGetText(&p[kPageDirectories], static_cast<int16_t>(kDirFirstField + k), dirs[k], kSettingDirMax);
    applyRememberedDirectories();

    a.startupDocument = selected(&p[kPageStartup], kStartWorksheet);

    VyrForm *c = &p[kPageChart];
    a.autoChartRedraw = selected(c, kChartRedraw);
    a.chartTextFont = s.chartFont;
    a.chartTextSize = s.chartSize;
    for (int k = 0; k < 4; ++k) {
        // Converts with the unit the fields were filled in, the reverse of fillPages.
        const double v = unitToCm(s.unitAtOpen, vyrObjGetReal(c, kChartGeometryField[k]));
        // An entry that gives no finite number keeps the old length.
        if (std::isfinite(v)) a.chartGeometry[k] = v;
    }

    VyrForm *w = &p[kPageWorksheet];
    autoTitlesSetting = selected(w, kSheetAutoTitles);
    a.worksheetSwitch = selected(w, kSheetSwitch);
    vyrObjGetText(w, kSheetText, a.worksheetText, sizeof a.worksheetText);
    worksheetFontId = s.sheetFont;
    worksheetFontSize = s.sheetSize;

    VyrForm *sc = &p[kPageScreen];
    // With no button on, the old mode stays.
    const int16_t mode = selected(sc, kScreenMode2) ? 2 : selected(sc, kScreenMode1) ? 1 : selected(sc, kScreenMode0) ? 0 : a.screenRenderMode;
    const int32_t dpi = vyrObjGetInt(sc, kScreenResolution);
    // Zero, negative values and those above 32767 do not fit the setting, and the old resolution
    // is kept.
    const int16_t resolution = dpi > 0 && dpi <= INT16_MAX ? static_cast<int16_t>(dpi) : a.screenResolution;
    // Has to be worked out before the two assignments below, after which nothing would differ.
    const bool screenChanged = mode != a.screenRenderMode || resolution != a.screenResolution;
    a.screenRenderMode = mode;
    a.screenResolution = resolution;

    VyrForm *cl = &p[kPageClipboard];
    // 4 is also what remains when none of the other three buttons is on.
    a.clipboardColourDepth = selected(cl, kClipDepth0) ? 0 : selected(cl, kClipDepth1) ? 1 : selected(cl, kClipDepth2) ? 2 : 4;
    a.clipboardMetafileOffer = selected(cl, kClipMetafile);
    a.clipboardBitmapOffer = selected(cl, kClipBitmap);
    a.clipboardResolution = clampClipboardResolution(vyrObjGetInt(cl, kClipResolution));

    // Last, once the chart page has read its values in the unit it showed.
    a.measurementUnit = s.unit;
    return screenChanged;
}

void announceScreenSettings() {
    const int16_t resolution = appSettings.screenResolution;
    // Set before the windows are told, so that the new resolution is in force when they react and
    // redraw.
    vyrDevSetParam(0, 1, resolution);
    // A window may go away while it hears of the change.
    std::vector<VyrWindow *> windows;
    VyrArray *list = vyrDocumentList();
    for (int32_t i = 0; i < list->count; ++i) windows.push_back(static_cast<VyrWindow *>(vyrArrayPtr(list, i)));
    for (VyrWindow *w : windows) {
        bool alive = false;
        // The pointer is only compared until it is found in the current list; a window that has
        // closed since the copy was made is never dereferenced.
        for (int32_t i = 0; i < list->count && !alive; ++i) alive = vyrArrayPtr(list, i) == w;
        if (!alive || !w->isOpen) continue;
        // The event goes first, so the window has taken in the new resolution before it is
        // redrawn.
        vyrWinSendEvent(w, evSettingsChanged, resolution, 0);
        vyrWinRedraw(w, nullptr);
    }
}

}  // namespace

// 50 becomes 70 and 6000 becomes 5000; anything between passes unchanged, and the result fits 16
// bits.
int16_t clampClipboardResolution(int32_t dpi) {
    return static_cast<int16_t>(dpi < kClipResolutionMin ? kClipResolutionMin : dpi > kClipResolutionMax ? kClipResolutionMax : dpi);
}

// The result lies between 10 and 100, so callers can divide by it.
double clampScreenWidth(double cm) {
    if (!(cm >= kScreenWidthMin)) return kScreenWidthMin;  // NaN too
    return cm > kScreenWidthMax ? kScreenWidthMax : cm;
}

// The fraction is cut off: 1024 pels on 30 cm give 86.7, hence 86. A negative pel count gives 0,
// and values beyond 16 bits stop at 32767.
int16_t resolutionForScreenWidth(int32_t widthPels, double cm) {
    const double dpi = widthPels * 2.54 / clampScreenWidth(cm);
    if (!(dpi >= 0)) return 0;
    return static_cast<int16_t>(dpi > INT16_MAX ? INT16_MAX : dpi);
}

// Has three early ends, for a missing notebook, a missing page and a page that cannot be added; in
// none of them is a setting changed.
void preferencesCmd() {
    Session s;
    if (!vyrFormLoad(&s.book, "RSCPREF", 0, nullptr)) return;
    // Counts the pages loaded so far, in load order, and thereby tells freeAll which ones to
    // release.
    int loaded = 0;
    for (; loaded < kPrefsPageCount; ++loaded) {
        const PrefsPage page = kLoadOrder[loaded];
        VyrForm *f = &s.pages[page];
        if (!vyrFormLoad(f, "RSCPREF", kPages[page].tree, kCallbacks[page])) break;
        f->helpPanel = kPages[page].helpPanel;
        // Set after loading, so until then sessionOf finds no session and the callbacks stay idle.
        f->userData = &s;
    }
    // Takes loaded by reference and so sees its final value. The pages are released here even
    // after they were added to the notebook, and before the book itself.
    auto freeAll = [&]() {
        for (int i = 0; i < loaded; ++i) vyrFormFree(&s.pages[kLoadOrder[i]]);
        vyrFormFree(&s.book);
    };
    if (loaded < kPrefsPageCount) {
        freeAll();
        return;
    }
    s.filling = true;
    fillPages(s);
    s.filling = false;
    // Added in notebook order, not load order, so that a tab's position equals its page number and
    // lastNotebookPage can be used as either.
    for (int i = 0; i < kPrefsPageCount; ++i) {
        if (!vyrFormAddPage(&s.book, kNotebookObject, &s.pages[i])) {
            freeAll();
            return;
        }
    }
    const int16_t last = appSettings.lastNotebookPage;
    // A stored page outside the notebook opens the first one.
    vyrObjNotebookTurn(&s.book, kNotebookObject, last >= 0 && last < kPrefsPageCount ? last : 0);
    const int16_t exit = vyrFormDo(&s.book, 0);
    const int16_t open = vyrObjGetListSel(&s.book, kNotebookObject);
    // The open page is remembered after a cancel too.
    if (open >= 0) appSettings.lastNotebookPage = open;
    // applyPages is reached only on OK, and has to come before freeAll takes the objects away.
    const bool screenChanged = exit == kNotebookOk && applyPages(s);
    // New drawings start from the text font and size just set.
    if (exit == kNotebookOk) applyDrawingTextDefaults();
    freeAll();
    // Comes after freeAll, so the windows redraw with the notebook already released.
    if (screenChanged) announceScreenSettings();
}

// ---- the style buttons

namespace {
void setRgb(VyrRgb4 &out, const uint8_t *rgb) { out = VyrRgb4{rgb[0], rgb[1], rgb[2], 0}; }
}  // namespace

// Shows one series as a line across the middle with its marker on top. Values out of range are
// replaced or limited here for the drawing only; the setting is left as it is.
void drawLineStyleButton(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *series, const VyrRect *) {
    const auto *st = static_cast<const SeriesStyle *>(series);
    if (!vgc || !object || !st) return;
    const int16_t w = object->w, h = object->h;
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillWhite;
    vgc->fill.perimeter = 0;
    // The corners are inclusive: a width of 60 at x 10 ends at 69.
    VyrBox all{x, y, static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1)};
    vyrVgcBar(vgc, &all);
    // Widths and sizes are scaled so that the default marker fills half the height.
    const double k = h / 40.0;
    vgc->line = vyrLineSolid;
    setRgb(vgc->line.rgb, st->lineColour);
    vgc->line.type = st->lineType >= 1 && st->lineType <= 7 ? st->lineType : 1;
    // At a height of 20 the scale is 0.5, so a line width of 24 gives 24 * 0.5 / 6 = 2. The result
    // is held between 1, to stay visible, and a third of the height.
    const double width = std::lround(st->lineWidth * k / 6.0);
    vgc->line.width = static_cast<int16_t>(width < 1 ? 1 : width > h / 3 ? h / 3 : width);
    const int16_t mid = static_cast<int16_t>(y + h / 2);
    const VyrPoint points[2] = {{static_cast<int16_t>(x + 2), mid}, {static_cast<int16_t>(x + w - 3), mid}};
    vyrVgcPolyline(vgc, 2, points);
    const double size = st->markerSize * k;
    vgc->markerType = st->markerSymbol >= 1 && st->markerSymbol <= 15 ? st->markerSymbol : 1;
    // At the same height a marker size of 20 gives 10, and 100 would give 50 but stops at 20. The
    // lower limit is 2.
    vgc->markerSize = static_cast<int16_t>(size < 2 ? 2 : size > h ? h : size);
    // The series' own symbol, solid and in the line's colour whatever the line's type.
    vgc->line.type = 1;
    vgc->fill = vyrFillDefault;
    setRgb(vgc->fill.rgb, st->lineColour);
    vyrVgcMarker(vgc, static_cast<int16_t>(x + w / 2), mid);
}

void drawFillStyleButton(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *series, const VyrRect *) {
    const auto *f = static_cast<const SeriesFill *>(series);
    if (!vgc || !object || !f) return;
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillDefault;
    // A negative pattern is drawn as interior 1 with style 0, so the -1 of a series without a
    // pattern never reaches the style.
    vgc->fill.interior = f->pattern < 0 ? 1 : 2;
    vgc->fill.style = f->pattern < 0 ? 0 : f->pattern;
    // The outline marks the button's edge even when the fill is as light as the page around it.
    vgc->fill.perimeter = 1;
    setRgb(vgc->fill.rgb, f->colour);
    vgc->line = vyrLineSolid;
    VyrBox all{x, y, static_cast<int16_t>(x + object->w - 1), static_cast<int16_t>(y + object->h - 1)};
    vyrVgcBar(vgc, &all);
}
