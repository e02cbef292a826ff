// The zoom and page format dialogs of a drawing window, and the object
// clipboard's render callback.
#include <cstring>
#include <string>

#include "app/drawing/drawview.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/drawing/pageformat.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrform.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/drawwin_fixture.h"

// Last: Qt's keywords would clash with the project's names.
#include <QFont>
#include <QFontMetrics>

using namespace drawwintest;

namespace {
// Answers modal dialogs from inside: a test queues a callback with pfTestPostCall and then sends
// the menu command, so the callback runs while the form is on top of the stack. The callback
// copies what the form shows into a global visit struct and posts the clicks that close it, and
// the test checks the struct once the command has returned. The same struct carries the test's
// instructions in, so it is reset before the callback is queued. The remaining tests need no form
// and call the page format and clipboard functions directly.
struct ZoomVisit {
    int32_t shownPercent = -1;
    bool preset100 = false, presetDisabled = false;
    int32_t afterPreset = -1;
    int32_t type = -1;  // the percent typed, -1 to cancel
};
ZoomVisit g_zoom;

void answerZoom(void *) {
    // With no form open the visit keeps its defaults, such as shownPercent -1, and the test fails
    // on its expectations rather than on a null pointer.
    VyrForm *form = vyrFormStackAt(0);
    if (!form) return;
    g_zoom.shownPercent = vyrObjGetInt(form, 8);
    g_zoom.preset100 = vyrObjIsSelected(form, 4);
    g_zoom.presetDisabled = form->tree[10].state & kObjStateDisabled;
    if (g_zoom.type < 0) {
        pfTestPostClick(form->clientWindow, 12);
        return;
    }
    vyrObjSetInt(form, 8, g_zoom.type);
    pfTestPostClick(form->clientWindow, 11);
}

void pickPreset(void *) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form) return;
    pfTestPostClick(form->clientWindow, 6);  // 400 %
    // The preset click is only posted, so the percent field still holds the old value here. A
    // second call queued behind the click reads it afterwards.
    pfTestPostCall(
        [](void *) {
            VyrForm *f = vyrFormStackAt(0);
            if (!f) return;
            g_zoom.afterPreset = vyrObjGetInt(f, 8);
            pfTestPostClick(f->clientWindow, 11);
        },
        nullptr);
}

struct FormatVisit {
    // Copies of the form's texts, since the test compares them after the form has closed.
    std::string width, height, unit;
    bool portraitChosen = false, widthEnabled = true;
    // Object clicked last: 14 is OK, 15 cancels.
    int16_t press = 14;
    bool choosePortrait = false;
};
FormatVisit g_format;

void answerFormat(void *) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form) return;
    char text[64];
    vyrObjGetText(form, 5, text, sizeof text);
    g_format.width = text;
    vyrObjGetText(form, 7, text, sizeof text);
    g_format.height = text;
    vyrObjGetText(form, 8, text, sizeof text);
    g_format.unit = text;
    g_format.portraitChosen = vyrObjIsSelected(form, 12);
    g_format.widthEnabled = !(form->tree[5].state & kObjStateDisabled);
    // On its round mark: the choice's box is wider than its text.
    if (g_format.choosePortrait) pfTestPostClick(form->clientWindow, 12, 6, 6);
    // Posted after the orientation click so that the choice is handled before the form closes.
    pfTestPostClick(form->clientWindow, g_format.press);
}
}  // namespace

TEST_F(DrawingWindow, TheZoomDialogShowsThePercentAndClampsWhatIsTyped) {
    // 150 typed gives 150 / 100 = 1.5; 10 and 3 both rise to the lower limit 0.2, and 5000 falls
    // to 17.0.
    struct Case {
        int32_t typed;
        double zoom;
    } cases[] = {{150, 1.5}, {10, 0.2}, {3, 0.2}, {5000, 17.0}};
    for (const Case &c : cases) {
        // Back to 100 % in every round, or the second case would open the dialog on 150 and leave
        // 1.5 as the previous zoom.
        command(82);
        g_zoom = ZoomVisit{};
        g_zoom.type = c.typed;
        pfTestPostCall(answerZoom, nullptr);
        command(85);
        EXPECT_EQ(g_zoom.shownPercent, 100);
        EXPECT_TRUE(g_zoom.preset100);
        EXPECT_TRUE(g_zoom.presetDisabled);
        EXPECT_DOUBLE_EQ(doc_->zoom, c.zoom) << c.typed;
        EXPECT_DOUBLE_EQ(doc_->previousZoom, 1.0);
    }
    // A fresh visit has type -1, which makes answerZoom cancel; 17.0 is what the last case left.
    g_zoom = ZoomVisit{};
    pfTestPostCall(answerZoom, nullptr);
    command(85);
    EXPECT_DOUBLE_EQ(doc_->zoom, 17.0) << "cancel changes nothing";
    command(82);
    g_zoom = ZoomVisit{};
    pfTestPostCall(pickPreset, nullptr);
    command(85);
    EXPECT_EQ(g_zoom.afterPreset, 400);
    EXPECT_DOUBLE_EQ(doc_->zoom, 4.0);
}

// The three visits build on each other: the second turns the paper to portrait, which is why the
// cancelled third one shows 210.00 as the width.
TEST_F(DrawingWindow, ThePageFormatDialogShowsTheWholePaperAndAppliesItsChoice) {
    g_format = FormatVisit{};
    pfTestPostCall(answerFormat, nullptr);
    command(79);
    EXPECT_EQ(g_format.width, " 297.00");
    EXPECT_EQ(g_format.height, " 210.00");
    EXPECT_EQ(g_format.unit, "Millimetres");
    EXPECT_FALSE(g_format.portraitChosen);
    EXPECT_FALSE(g_format.widthEnabled);
    EXPECT_EQ(doc_->modified, 1) << "OK without a change still counts as a change";
    EXPECT_DOUBLE_EQ(doc_->zoom, 1.0) << "same paper, same orientation: the zoom stays";
    doc_->modified = 0;
    g_format = FormatVisit{};
    g_format.choosePortrait = true;
    pfTestPostCall(answerFormat, nullptr);
    command(79);
    EXPECT_EQ(doc_->orientation, 1);
    // The page has 600 units to the centimetre, so a width of 210 mm is 21 * 600 = 12600.
    EXPECT_EQ(doc_->page.w, 12600);
    int32_t pw = 0, ph = 0;
    pagePixels(window_, &pw, &ph);
    // pagePixels gives the page at 100 %; the smaller of the two ratios is the largest zoom at
    // which both sides fit.
    const double fit = std::min(double(window_->workArea.w) / pw, double(window_->workArea.h) / ph);
    EXPECT_DOUBLE_EQ(doc_->zoom, std::clamp(fit, kZoomMin, kZoomMax)) << "a new orientation shows the whole page";
    doc_->modified = 0;
    g_format = FormatVisit{};
    g_format.press = 15;
    pfTestPostCall(answerFormat, nullptr);
    command(79);
    EXPECT_EQ(doc_->modified, 0) << "cancelled";
    EXPECT_EQ(g_format.width, " 210.00");
}

namespace {
struct UnitLabel {
    std::string text;
    PfRect label{}, client{};
};
UnitLabel g_unitLabel;

void measureUnitLabel(void *) {
    VyrForm *form = vyrFormStackAt(0);
    if (!form) return;
    char text[64];
    vyrObjGetText(form, 8, text, sizeof text);
    g_unitLabel.text = text;
    g_unitLabel.label = pfCtlRect(form->clientWindow, 8);
    g_unitLabel.client = PfRect{0, 0, pfClientWidth(form->clientWindow), 0};
    // Cancels, so that measuring applies nothing to the document.
    pfTestPostClick(form->clientWindow, 15);
}
}  // namespace

TEST_F(DrawingWindow, ThePageFormatDialogShowsEveryUnitsNameWhole) {
    // The dialogs' font, as the controls are given it.
    QFont font(QStringLiteral("Sans"));
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    for (int16_t unit = 0; unit < 5; ++unit) {
        doc_->unit = unit;
        g_unitLabel = UnitLabel{};
        pfTestPostCall(measureUnitLabel, nullptr);
        command(79);
        // An empty name has no width and would pass the comparison below without proving anything.
        ASSERT_FALSE(g_unitLabel.text.empty()) << unit;
        const PfRect &r = g_unitLabel.label;
        EXPECT_GE(r.w, metrics.horizontalAdvance(QString::fromLatin1(g_unitLabel.text.c_str())))
            << g_unitLabel.text;
        EXPECT_LE(r.x + r.w, g_unitLabel.client.w) << g_unitLabel.text << " runs past the dialog's edge";
    }
}

TEST_F(DrawingWindow, UnitOnlyChangesRedrawButKeepTheZoom) {
    command(83);
    // Paper and orientation are the document's own, so only the unit differs and the 200 % set by
    // the command survives.
    applyPageFormat(doc_, combinedPaper(doc_), 1, doc_->orientation);
    EXPECT_EQ(doc_->unit, 1);
    EXPECT_DOUBLE_EQ(doc_->zoom, 2.0);
    // Paper 4 moves the document to paper system 1, which counts as new paper and gives up the old
    // zoom.
    applyPageFormat(doc_, 4, 1, doc_->orientation);
    EXPECT_EQ(doc_->paperSystem, 1);
    EXPECT_NE(doc_->zoom, 2.0);
}

TEST_F(DrawingWindow, QuittingAsksAboutAnObjectClipboardOfMoreThan500Records) {
    ASSERT_EQ(createObjectClipboard(), 1);
    // Exactly 500 is still within the limit. The render call leaves these records in place, so one
    // more append makes the 501 that brings up the question.
    for (int i = 0; i < 500; ++i) ASSERT_NE(objListAppend(objectClipboard, kObjHeaderSize), nullptr);
    objectClipboardRender(4, nullptr);
    EXPECT_TRUE(boxes().empty()) << "500 records: no question";
    ASSERT_NE(objListAppend(objectClipboard, kObjHeaderSize), nullptr);
    answers().push_back(0);  // keep
    objectClipboardRender(4, nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    // The drawing's own question, not the worksheet's about cells.
    EXPECT_NE(boxes()[0].find("drawing objects"), std::string::npos) << boxes()[0];
    EXPECT_EQ(boxes()[0].find("cells"), std::string::npos) << boxes()[0];
    EXPECT_EQ(objListCount(objectClipboard, 1), 501);
    answers().push_back(1);  // discard
    objectClipboardRender(4, nullptr);
    EXPECT_EQ(objListCount(objectClipboard, 1), 0);
    ASSERT_NE(objListAppend(objectClipboard, kObjHeaderSize), nullptr);
    // Called with 1 instead of 4, the callback empties the list.
    objectClipboardRender(1, nullptr);
    EXPECT_EQ(objListCount(objectClipboard, 1), 0) << "emptied by another owner";
    destroyObjectClipboard();
}
