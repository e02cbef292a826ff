// The drawing's attribute dialogs where the shell opens them: the
// preferences' drawing text and fill style buttons, and the worksheet
// options' Font button, driven as a person would.
#include <gtest/gtest.h>

#include <string>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/shell/hooks.h"
#include "app/shell/prefs.h"
#include "app/shell/settings.h"
#include "app/worksheet/tablecmds.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrform.h"
#include "platform/pf_form.h"
#include "tests/app/worksheet/test_tablewin_fixture.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"

namespace {

using Script = testsupport::FormScript;

// Objects of the text attributes dialog and of the fill dialog.
constexpr int16_t kTextSize = 8, kTextOk = 10, kFillGrid = 10, kFillOk = 13;
constexpr int16_t kOptionsFont = 12, kOptionsOk = 10;

VyrForm *page(VyrForm *book, PrefsPage p) {
    VyrNotebookRecord *nb = book->tree[kNotebookObject].spec.notebook;
    return static_cast<VyrNotebookPage *>(vyrArrayAt(&nb->pages, p))->form;
}
void pressButton(VyrForm *f, int16_t n) { pfCtlClick(f->clientWindow, n); }
// A click that opens a dialog of its own: made from the loop, so that the
// next step runs in that dialog.
struct PendingClick {
    VyrForm *form;
    int16_t object;
};
PendingClick g_pending{};
void clickToOpen(VyrForm *f, int16_t n) {
    g_pending = PendingClick{f, n};
    pfTestPostCall([](void *) { pfCtlClick(g_pending.form->clientWindow, g_pending.object); }, nullptr);
}
// Presses a button of the form of that block once it is on top again: a
// dialog it opened closes only after the step that confirmed it.
struct PendingPress {
    const char *block;
    int16_t object;
};
PendingPress g_press{};
void pressWhenBack(void *) {
    VyrForm *top = vyrFormStackAt(0);
    if (top && std::string(top->blockName) == g_press.block) pfCtlClick(top->clientWindow, g_press.object);
    else pfTestPostCall(pressWhenBack, nullptr);
}
void pressOnceBack(const char *block, int16_t object) {
    g_press = PendingPress{block, object};
    pfTestPostCall(pressWhenBack, nullptr);
}
void typeInto(VyrForm *f, int16_t n, const char *text) { pfCtlSetText(f->clientWindow, n, text); }

// What the program's start-up hands the drawings of the settings, as far as text goes.
void textFromSettings(DrawingPreferences *out) {
    *out = DrawingPreferences{};
    out->textFont = appSettings.drawingTextFont;
    out->textSize = appSettings.drawingTextSize;
}

class PrefsDialogs : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        saved_ = appSettings;
        setDefaultSettings();
        resetPrefsSubDialogs();
        initGraphicClasses();
        initGraphicDefaults();
        savedDefaults_ = drawingDefaults;
        setDrawingPreferencesSource(textFromSettings);
    }
    void TearDown() override {
        setDrawingPreferencesSource(nullptr);
        appSettings = saved_;
        drawingDefaults = savedDefaults_;
        LayerTest::TearDown();
    }
    AppSettings saved_{};
    DrawAttr savedDefaults_{};
};

TEST_F(PrefsDialogs, TheDrawingTextButtonSetsTheSizeOfNewDrawings) {
    Script s{{[](VyrForm *b) { clickToOpen(page(b, kPageDrawing), kDrawTextButton); },
              [](VyrForm *f) { typeInto(f, kTextSize, "20"); },
              [](VyrForm *f) { pressButton(f, kTextOk); },
              [](VyrForm *) { pressOnceBack("RSCPREF", kNotebookOk); }}};
    s.start();
    preferencesCmd();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(appSettings.drawingTextSize, 20);
    EXPECT_EQ(drawingDefaults.textSize, 20);
    DrawingDoc doc{};
    loadPageDefaults(&doc);
    EXPECT_EQ(doc.attrs.textSize, 20) << "a new drawing starts from it";
}

TEST_F(PrefsDialogs, AFillStyleButtonTakesThePatternChosen) {
    // The style buttons hear the mouse.
    Script s{{[](VyrForm *b) { pfTestPostClick(page(b, kPageFillStyles)->clientWindow, kStyleFirstButton + 2); },
              [](VyrForm *f) {
                  const VyrObject &g = f->tree[kFillGrid];
                  pfTestPostClick(f->clientWindow, kFillGrid, g.w / 8, g.h / 3 + g.h / 6);  // column 0, row 1
              },
              [](VyrForm *f) { pressButton(f, kFillOk); },
              [](VyrForm *) { pressOnceBack("RSCPREF", kNotebookOk); }}};
    s.start();
    preferencesCmd();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(appSettings.seriesFills[2].pattern, 4);
}

class WorksheetFont : public wintest::TableWindow {
protected:
    void TearDown() override {
        setTableFontDialog(nullptr);
        wintest::TableWindow::TearDown();
    }
};

TEST_F(WorksheetFont, TheOptionsFontButtonOpensTheTextAttributes) {
    installApplicationHooks();
    Script s{{[](VyrForm *f) { clickToOpen(f, kOptionsFont); },
              [](VyrForm *f) { typeInto(f, kTextSize, "16"); },
              [](VyrForm *f) { pressButton(f, kTextOk); },
              [](VyrForm *) { pressOnceBack("RSCTABLE", kOptionsOk); }}};
    s.start();
    tableOptionsCmd(window_);
    EXPECT_TRUE(s.done());
    EXPECT_EQ(doc_->fontSize, 16);
}

}  // namespace
