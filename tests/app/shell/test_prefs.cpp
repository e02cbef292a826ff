// The preferences notebook driven as a person would: what OK applies, what
// Cancel keeps and drops, clamped entries, the screen width, the units.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/desktop.h"
#include "app/shell/filedlg.h"
#include "app/shell/prefs.h"
#include "app/shell/settings.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrbitmap.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// Each table has values below, at, between and above the limits: 70 to 5000 for the clipboard, 10
// to 100 cm for the screen. A negative entry gives the lower limit, not an error.
TEST(PrefsValues, EntriesOutOfRangeAreClamped) {
    struct Case {
        int32_t typed;
        int16_t stored;
    } dpi[] = {{20, 70}, {69, 70}, {70, 70}, {150, 150}, {5000, 5000}, {9000, 5000}, {-3, 70}};
    for (const auto &c : dpi) EXPECT_EQ(clampClipboardResolution(c.typed), c.stored) << c.typed;
    struct Width {
        double typed, used;
    } widths[] = {{5, 10}, {10, 10}, {32.5, 32.5}, {100, 100}, {250, 100}, {-1, 10}};
    for (const auto &c : widths) EXPECT_DOUBLE_EQ(clampScreenWidth(c.typed), c.used) << c.typed;
    // Pels times 2.54 divided by the width in cm, cut to a whole number: 1024 * 2.54 / 32.512 =
    // 80. The width is clamped before the division.
    EXPECT_EQ(resolutionForScreenWidth(1024, 32.512), 80);
    EXPECT_EQ(resolutionForScreenWidth(1024, 5), 260);  // as if 10 cm
    EXPECT_EQ(resolutionForScreenWidth(1000, 33), 76);  // 76.97 cut
}

// The pels of a line-style button of 96 × 16 pels painted for a series.
std::vector<uint32_t> paintedLineStyle(const SeriesStyle &style) {
    // Stays empty when the context or its bitmap cannot be opened, so callers check the size
    // before they index into it.
    std::vector<uint32_t> pels;
    VyrVgc *v = vyrVgcOpen(kVyrDevBitmap, 0, nullptr, 0);
    if (!v) return pels;
    const int16_t w = 96, h = 16;
    v->deviceHeight = h;
    const VyrRect rect{0, 0, w, h};
    if (vyrBmpOpen(v, &rect, 4, 96)) {
        VyrObject button{};
        button.w = w;
        button.h = h;
        // A copy that can be handed over by a plain pointer; the caller's style is const.
        SeriesStyle series = style;
        drawLineStyleButton(v, &button, 0, 0, &series, nullptr);
        // Row by row from y = 0, so the pel at (x, y) is element y * 96 + x.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pels.push_back(pfGfxPixel(v->ps, x, y));
    }
    // Reached whether or not the bitmap opened, so the context is closed in both cases.
    vyrVgcClose(v);
    return pels;
}

TEST(PrefsStyleButtons, EachSeriesShowsItsOwnMarkerInItsColour) {
    // This test has no fixture, so it starts the layer itself and ends it on its last line.
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    // The two styles differ in the marker symbol alone; a difference between the pictures can come
    // from nothing else.
    SeriesStyle a = defaultSeriesStyle(0);
    a.markerSymbol = 4;
    SeriesStyle b = a;
    b.markerSymbol = 9;
    const std::vector<uint32_t> first = paintedLineStyle(a), second = paintedLineStyle(b);
    // Fatal, because the loop below indexes the pels and an empty picture has none.
    ASSERT_EQ(first.size(), 96u * 16u);
    EXPECT_NE(first, second) << "two symbols, one picture";
    // The marker stands out of the line in the series' colour.
    const uint32_t colour = (uint32_t{a.lineColour[0]} << 16) | (uint32_t{a.lineColour[1]} << 8) | a.lineColour[2];
    // Counts the series' colour in the top five of the 16 rows, above where the line runs. The
    // colour is packed with its first byte highest: 0x12, 0x34, 0x56 would be 0x123456.
    int above = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 96; ++x) above += first[static_cast<size_t>(y * 96 + x)] == colour;
    EXPECT_GT(above, 0);
    vyrAppExit();
}

// --- the notebook, driven ----------------------------------------------------

using testsupport::boxTexts;

using Script = testsupport::FormScript;

// The page's number is also its index in the notebook's page array. Each page is a form of its
// own, with its own control numbers.
VyrForm *page(VyrForm *book, PrefsPage p) {
    VyrNotebookRecord *nb = book->tree[kNotebookObject].spec.notebook;
    return static_cast<VyrNotebookPage *>(vyrArrayAt(&nb->pages, p))->form;
}
// These three take any form: a page for its fields, or the notebook itself for the buttons that
// end it.
void click(VyrForm *f, int16_t n) { pfCtlClick(f->clientWindow, n); }
void type(VyrForm *f, int16_t n, const char *text) { pfCtlSetText(f->clientWindow, n, text); }
std::string text(VyrForm *f, int16_t n) { return pfCtlText(f->clientWindow, n); }

// Sub-dialogs that confirm with fixed answers.
int16_t fakeText(int16_t *font, int16_t *size, int16_t *style, uint8_t *, int16_t *) {
    // Serves the text buttons of both the Chart and the Worksheet page; the tests look for font 7
    // and size 33 in the settings of either.
    EXPECT_EQ(*style, -2);
    *font = 7;
    *size = 33;
    return 1;
}
// Unit 2 is inches, unlike the cm the notebook opens with, so the OK test can tell in which unit
// the geometry fields are read back.
int16_t fakePage(int16_t *orientation, int16_t *unit, int16_t *paper) {
    *orientation = 1;
    *unit = 2;
    *paper = 4;
    return 1;
}
// Three different bytes in the order blue, green, red. The setting keeps red first, so the tests
// find 3, 2, 1 there.
int16_t fakeColour(uint8_t *bgr) {
    bgr[0] = 1;  // blue
    bgr[1] = 2;
    bgr[2] = 3;
    return 1;
}
// Changes the first title only and checks that the dialog was asked for the default titles.
int16_t fakeTitles(ChartTitleSetting *t1, ChartTitleSetting *, ChartTitleSetting *, int16_t mode) {
    EXPECT_EQ(mode, kDefaultTitlesMode);
    std::snprintf(t1->text, sizeof t1->text, "Kept");
    return 1;
}
// The colour's highest byte, 0x12, is what the tests look for in the first byte of the series'
// line colour.
int16_t fakeMarker(int16_t, int16_t *symbol, int16_t *, MarkerLineAttr *line) {
    *symbol = 9;
    line->colour = 0x123456;
    return 1;
}
int16_t fakePattern(PatternFillAttr *fill, int16_t, int16_t, int16_t) {
    fill->kind = 3;
    fill->pattern = 5;
    return 1;
}
// The fake dialogs are plain functions without state of their own, so the folder to answer with is
// kept here; SetUp fills it.
std::string g_folder;
int fakeFolder(FileRequest *r, char *directory, char *) {
    EXPECT_EQ(r->directoryMode, 1);
    std::snprintf(directory, kFileDialogPathMax, "%s", g_folder.c_str());
    return 1;
}

// What the document window heard last: how often the settings changed, and the resolution that
// came with it. A test sets the count to 0 before it relies on it.
int g_settingsEvents = 0;
intptr_t g_resolutionHeard = 0;
// The callback of the bare windows the tests create. It records settings events and answers 1 only
// to evQueryClose.
int32_t documentCallback(VyrWindow *, int32_t event, intptr_t p1, intptr_t) {
    if (event == evSettingsChanged) {
        ++g_settingsEvents;
        g_resolutionHeard = p1;
    }
    return event == evQueryClose ? 1 : 0;
}

// Preferences live in globals, so every test starts from the defaults and the previous values come
// back afterwards. The sub-dialogs and the folder dialog are replaced by the fakes above, which
// confirm at once and open no window.
class Notebook : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        // Copied before the defaults are set. The three worksheet values are globals outside
        // appSettings and have to be kept separately.
        saved_ = appSettings;
        savedSheet_[0] = autoTitlesSetting;
        savedSheet_[1] = worksheetFontId;
        savedSheet_[2] = worksheetFontSize;
        setDefaultSettings();
        // The order is that of the struct's members: text, page, colour, marker, pattern, titles.
        prefsSubDialogs = PrefsSubDialogs{fakeText, fakePage, fakeColour, fakeMarker, fakePattern, fakeTitles};
        g_folder = testpaths::scratchDir();
        setDesktopFileDialog(fakeFolder);
    }
    void TearDown() override {
        // Puts the real dialogs back, so later tests do not get the fixed answers.
        resetPrefsSubDialogs();
        setDesktopFileDialog(nullptr);
        appSettings = saved_;
        autoTitlesSetting = savedSheet_[0];
        worksheetFontId = savedSheet_[1];
        worksheetFontSize = savedSheet_[2];
        LayerTest::TearDown();
    }
    // The script has to be started first, since the command returns only after the notebook has
    // ended; its steps run while the notebook is open. The count shows whether every step had its
    // turn.
    void run(Script &s) {
        s.start();
        preferencesCmd();
        EXPECT_EQ(s.next, s.steps.size()) << "the notebook ended before its script did";
    }
    // Changes of every kind, then the button that ends the notebook.
    Script changesThen(int16_t ending) {
        // The ending is a step of its own: the clicks posted at the end of the first step have to
        // be handled while the notebook is still open.
        return Script{{
            [](VyrForm *b) {
                click(page(b, kPageChart), kChartColour1);
                click(page(b, kPageChart), kChartText);
                click(page(b, kPageChart), kChartTitles);
                click(page(b, kPageDrawing), kDrawKeepTool);
                click(page(b, kPageDrawing), kDrawPageButton);
                // The button fills the first directory, the documents, through the folder dialog;
                // the text typed next goes into the second, the style sheets. One is kept on
                // Cancel and the other is not.
                click(page(b, kPageDirectories), kDirFirstButton);
                type(page(b, kPageDirectories), kDirFirstField + 1, "/edited");
                // The style buttons hear the mouse.
                pfTestPostClick(page(b, kPageLineStyles)->clientWindow, kStyleFirstButton);
                pfTestPostClick(page(b, kPageFillStyles)->clientWindow, kStyleFirstButton + 1);
            },
            [ending](VyrForm *b) { click(b, ending); },
        }};
    }
    AppSettings saved_{};
    int16_t savedSheet_[3] = {};
};

TEST_F(Notebook, CancelKeepsWhatTheSubDialogsStoredAndDropsTheRest) {
    // A copy of the defaults, to compare with what Cancel must leave alone.
    const AppSettings before = appSettings;
    Script s = changesThen(4);  // Cancel
    run(s);
    const AppSettings &a = appSettings;
    // Kept: the chosen folder, the colour, the titles, the series.
    EXPECT_EQ(std::string(a.documentsDirectory), g_folder);
    EXPECT_EQ(a.chartColour1[0], 3);
    EXPECT_EQ(a.chartColour1[1], 2);
    EXPECT_EQ(a.chartColour1[2], 1);
    EXPECT_STREQ(a.chartTitles[0].text, "Kept");
    EXPECT_EQ(a.seriesStyles[0].markerSymbol, 9);
    EXPECT_EQ(a.seriesStyles[0].lineColour[0], 0x12);
    EXPECT_EQ(a.seriesFills[1].pattern, 5);
    // Dropped: the font, the page format, the check box, the typed folder.
    EXPECT_EQ(a.chartTextFont, before.chartTextFont);
    EXPECT_EQ(a.chartTextSize, before.chartTextSize);
    EXPECT_EQ(a.pageOrientation, before.pageOrientation);
    EXPECT_EQ(a.measurementUnit, before.measurementUnit);
    EXPECT_EQ(a.toolReturn, before.toolReturn);
    EXPECT_STREQ(a.styleSheetDirectory, before.styleSheetDirectory);
    EXPECT_STREQ(commandDirectories.open, before.documentsDirectory) << "the working copies follow only on OK";
}

TEST_F(Notebook, OkAppliesEveryPageAndTheUnitLast) {
    // The same changes as in the Cancel test, so the two differ only in the button that ends the
    // notebook.
    Script s = changesThen(kNotebookOk);
    run(s);
    const AppSettings &a = appSettings;
    EXPECT_EQ(a.chartTextFont, 7);
    EXPECT_EQ(a.chartTextSize, 33);
    EXPECT_EQ(a.toolReturn, 1) << "the box cleared: back to the selection tool";
    EXPECT_EQ(a.pageOrientation, 1);
    EXPECT_EQ(a.paperFormat, 4);
    EXPECT_EQ(a.measurementUnit, 2);
    EXPECT_STREQ(a.styleSheetDirectory, "/edited");
    EXPECT_STREQ(commandDirectories.chartFromStyleSheet, "/edited");
    EXPECT_EQ(std::string(commandDirectories.open), g_folder);
    // Read back in the unit the page showed (cm), not the new one.
    EXPECT_NEAR(a.chartGeometry[0], 4.5, 1e-9);
    // Taken as inches, the 9 in the field would have been stored as 22.86 cm.
    EXPECT_NEAR(a.chartGeometry[2], 9.0, 1e-9);
}

// The Chart page's titles button opens the chart's title dialog on the
// default titles and keeps what was confirmed there.
TEST_F(Notebook, TheTitlesButtonEditsTheDefaultTitlesInTheTitleDialog) {
    // Undoes the fakes of SetUp, so the call below opens the real title dialog.
    resetPrefsSubDialogs();
    ChartTitleSetting t[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Every title gets its own text, size and alignment, so a mix-up between the three would
        // show.
        std::snprintf(t[i].text, sizeof t[i].text, "Title %d", i + 1);
        t[i].font = 3;
        t[i].size = static_cast<int16_t>(10 + i);
        t[i].alignment = static_cast<int16_t>(i);
    }
    std::string shown;
    Script s{{[&shown](VyrForm *f) {
        shown = f->blockName;
        EXPECT_EQ(text(f, 7), "Title 1");
        type(f, 7, "Typed");
        click(f, 21);  // OK
    }}};
    // Started before the call, which comes back only once the dialog has been confirmed.
    s.start();
    EXPECT_EQ(prefsSubDialogs.titles(&t[0], &t[1], &t[2], kDefaultTitlesMode), 1);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(shown, "RSCTITLE");
    EXPECT_STREQ(t[0].text, "Typed");
    // The titles that were not touched come back as they went in.
    EXPECT_STREQ(t[1].text, "Title 2");
    EXPECT_EQ(t[1].size, 11);
    EXPECT_EQ(t[2].alignment, 2);
}

TEST_F(Notebook, TheClipboardResolutionIsClampedOnOk) {
    struct Case {
        const char *typed;
        int16_t stored;
    } cases[] = {{"20", 70}, {"9000", 5000}, {"300", 300}};
    // One entry below the range, one above it and one inside, each through a whole run of the
    // notebook.
    for (const auto &c : cases) {
        Script s{{
            [&](VyrForm *b) { type(page(b, kPageClipboard), kClipResolution, c.typed); },
            [](VyrForm *b) { click(b, kNotebookOk); },
        }};
        run(s);
        EXPECT_EQ(appSettings.clipboardResolution, c.stored) << c.typed;
    }
}

TEST_F(Notebook, TheScreenWidthSetsTheResolutionAndOkTellsEveryDocumentWindowOnce) {
    // The screen's width in pels, asked of the device because it depends on the machine; the
    // expected values below are worked out from it.
    const int32_t pels = vyrDevQuery(0, 2);
    ASSERT_GT(pels, 0);
    // A window whose callback counts the settings events, standing in for an open document.
    VyrWindow *w = vyrWinCreate(vyrWinDesk(), 0, 1, 2, "doc", documentCallback);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(vyrWinOpen(w, nullptr), 1);
    g_settingsEvents = 0;
    std::string shownWidth, narrow, wide;
    // A width typed in one step is read back in the next, once the page has had its turn to work
    // out the resolution.
    Script s{{
        [&](VyrForm *b) {
            VyrForm *sc = page(b, kPageScreen);
            shownWidth = text(sc, kScreenWidth);
            type(sc, kScreenWidth, "5");
        },
        [&](VyrForm *b) {
            VyrForm *sc = page(b, kPageScreen);
            narrow = text(sc, kScreenResolution);
            type(sc, kScreenWidth, "30");
        },
        [&](VyrForm *b) {
            wide = text(page(b, kPageScreen), kScreenResolution);
            click(b, kNotebookOk);
        },
    }};
    run(s);
    char expected[64];
    // The default resolution is 80, so a screen of 1024 pels would show 1024 * 2.54 / 80 = 32.512
    // cm.
    vyrRealToStrAuto(expected, sizeof expected, pels * 2.54 / 80, 0, 0);
    EXPECT_EQ(shownWidth, expected);
    EXPECT_EQ(narrow, std::to_string(static_cast<int>(pels * 2.54 / 10))) << "5 cm counts as 10";
    // With 1024 pels this would be 86.69, cut to 86.
    const int resolution = static_cast<int>(pels * 2.54 / 30);
    EXPECT_EQ(wide, std::to_string(resolution));
    EXPECT_EQ(appSettings.screenResolution, resolution);
    EXPECT_EQ(g_settingsEvents, 1);
    EXPECT_EQ(g_resolutionHeard, resolution);

    // Nothing changed on the screen page: no window hears of it.
    g_settingsEvents = 0;
    // A second OK with no entry changed; the resolution is the same as before.
    Script again{{[](VyrForm *b) { click(b, kNotebookOk); }}};
    run(again);
    EXPECT_EQ(g_settingsEvents, 0);
    vyrWinDelete(w);
}

TEST_F(Notebook, GeometryShowsInTheUnitAndTheLastPageOpensAgain) {
    appSettings.measurementUnit = 2;
    std::vector<std::string> shown, units;
    Script s{{
        [&](VyrForm *b) {
            // Only the text is converted: the settings stay in cm, and each of the four fields has
            // its unit beside it.
            for (int k = 0; k < 4; ++k) {
                shown.push_back(text(page(b, kPageChart), kChartGeometryField[k]));
                units.push_back(text(page(b, kPageChart), kChartGeometryUnit[k]));
            }
            // Turned to just before Cancel, for the second script below to find again.
            vyrObjNotebookTurn(b, kNotebookObject, kPageClipboard);
        },
        [](VyrForm *b) { click(b, 4); },
    }};
    run(s);
    // The expected text of a length in cm: inches with four significant digits, so 4.5 / 2.54
    // gives 1.772.
    auto g = [](double cm) {
        char t[32];
        std::snprintf(t, sizeof t, "%.4g", cm / 2.54);
        return std::string(t);
    };
    EXPECT_EQ(shown, (std::vector<std::string>{g(4.5), g(5.5), g(9), g(6)}));
    // A fixed text besides the computed ones, so the test does not rest on its own formula alone.
    EXPECT_EQ(shown[0], "1.772");
    EXPECT_EQ(units[0], "Zoll");
    int16_t opened = -1;
    // The first notebook was cancelled, so the page is remembered whichever way it ends.
    Script next{{
        [&](VyrForm *b) { opened = vyrObjGetListSel(b, kNotebookObject); },
        [](VyrForm *b) { click(b, 4); },
    }};
    run(next);
    EXPECT_EQ(opened, kPageClipboard);
}

TEST_F(Notebook, TheWorksheetTextIsEnabledWithItsSwitchAndKeptToItsLength) {
    // The switch starts off, so one click turns it on and the text field has to follow while the
    // notebook is still open.
    appSettings.worksheetSwitch = 0;
    bool before = true, after = false;
    Script s{{
        [&](VyrForm *b) {
            VyrForm *w = page(b, kPageWorksheet);
            before = pfCtlEnabled(w->clientWindow, kSheetText);
            click(w, kSheetSwitch);
        },
        [&](VyrForm *b) {
            VyrForm *w = page(b, kPageWorksheet);
            after = pfCtlEnabled(w->clientWindow, kSheetText);
            // Of the 40 characters typed 29 are stored; the final check depends on that length.
            type(w, kSheetText, std::string(40, 'w').c_str());
            click(b, kNotebookOk);
        },
    }};
    run(s);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(appSettings.worksheetSwitch, 1);
    EXPECT_EQ(std::string(appSettings.worksheetText), std::string(29, 'w'));
}

TEST_F(Notebook, WorksheetChoicesReachTheNextNewWorksheetOnlyOnOk) {
    struct Case {
        // The same clicks are ended once with OK and once with Cancel (4). After Cancel the new
        // worksheet has to show the defaults: size 12 and automatic titles.
        int16_t ending;
        int16_t font, size, autoTitles;
        const char *title;  // of line 2 once cell (2, 3) is stored
    };
    // -1: the default font, whose index depends on the font list.
    const Case cases[] = {{kNotebookOk, 7, 33, 0, ""}, {4, -1, 12, 1, "2"}};
    // Closing the last document window would end the program's loop.
    VyrWindow *keeper = vyrWinCreate(vyrWinDesk(), 0, 1, 2, "doc", documentCallback);
    ASSERT_NE(keeper, nullptr);
    ASSERT_EQ(vyrWinOpen(keeper, nullptr), 1);
    for (const Case &c : cases) {
        // The first case stores its choices with OK, so the defaults are set again for the second.
        // The default font is read after that, not before.
        setDefaultSettings();
        const int16_t font = c.font < 0 ? worksheetFontId : c.font;
        Script s{{
            [](VyrForm *b) {
                // Automatic titles are on by default, so this click turns them off.
                click(page(b, kPageWorksheet), kSheetAutoTitles);
                click(page(b, kPageWorksheet), kSheetTextButton);
            },
            [&c](VyrForm *b) { click(b, c.ending); },
        }};
        run(s);
        // The worksheet takes its font and size from the settings when it is created, so it is
        // made after the notebook has ended.
        VyrWindow *w = newTableDocument(0, 10, 10);
        ASSERT_NE(w, nullptr);
        const TableDoc *doc = tableDocOf(w);
        EXPECT_EQ(doc->fontId, font) << c.ending;
        EXPECT_EQ(doc->fontSize, c.size) << c.ending;
        ASSERT_EQ(setCell(w, 2, 3, "1.5", 0), 1);
        EXPECT_EQ(autoTitlesSetting, c.autoTitles);
        const std::string title = getCell(w, 2, 0);
        EXPECT_EQ(title.empty(), *c.title == '\0') << c.ending << " " << title;
        if (*c.title) {
            // The title has to contain the line's number; the text around it is left open.
            EXPECT_NE(title.find(c.title), std::string::npos) << title;
        }
        vyrWinDelete(w);
    }
    // Last, after the worksheets, so a document window stayed open throughout the loop.
    vyrWinDelete(keeper);
}

TEST_F(Notebook, ResettingTheSeriesLeavesEveryOtherSettingAlone) {
    // Values put in beforehand all over the settings, so a reset that reached too far would show
    // in one of them.
    autoTitlesSetting = 0;
    worksheetFontSize = 30;
    appSettings.chartTextSize = 19;
    appSettings.seriesStyles[3].markerSymbol = 13;
    appSettings.seriesFills[3].pattern = 6;
    const SeriesStyle lineDefault = defaultSeriesStyle(3);
    // Reset takes effect at once: the notebook ends with Cancel and the line styles are still back
    // at their defaults.
    Script s{{
        [](VyrForm *b) { click(page(b, kPageLineStyles), kStyleReset); },
        [](VyrForm *b) { click(b, 4); },
    }};
    run(s);
    EXPECT_EQ(appSettings.seriesStyles[3].markerSymbol, lineDefault.markerSymbol);
    EXPECT_EQ(appSettings.seriesFills[3].pattern, 6) << "only the line styles were reset";
    EXPECT_EQ(autoTitlesSetting, 0);
    EXPECT_EQ(worksheetFontSize, 30);
    EXPECT_EQ(appSettings.chartTextSize, 19);
}

}  // namespace
