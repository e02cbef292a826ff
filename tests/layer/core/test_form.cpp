// Forms built from object trees on the offscreen platform: the controls each
// object becomes, the modal loop driven by simulated input, the callback
// protocol and the form stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_help.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/layer/core/test_form_support.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

using testsupport::boxTexts;

// The test library, compiled once from its source.
const std::string &libraryPath() {
    // The static is filled on the first call, so the resource source is compiled once per test
    // process; later calls hand back a reference to the same string, which stays valid until the
    // process ends.
    static const std::string path = coretest::compileLibrary("FORMS.LIB", {coretest::testSource("forms/forms.rsc")});
    return path;
}

// Object numbers of the form with every type (tree 0).
enum : int16_t {
    // These numbers serve twice: as indexes into form.tree and as the numbers of the controls in
    // the client window. They must follow the order of the objects in tree 0 of forms.rsc, so an
    // object inserted there shifts the values behind it here.
    kTitle = 1, kName = 2, kEdit = 3, kNumber = 4, kCentred = 5, kGroup = 6, kBold = 7, kTri = 8, kRadioBox = 9,
    kRed = 10, kGreen = 11, kBlue = 12, kTouch = 13, kList = 14, kDrop = 15, kSpin = 16, kUserDraw = 17,
    kMultiLine = 18, kNotebook = 19, kDisabledText = 20, kDisabledEdit = 21, kImage = 22, kFramed = 23,
    kPainted = 24, kDots = 25, kInfoBar = 26, kHidden = 27, kPlaceholder = 28, kIcon = 29, kTitleType = 30,
    kBox = 31, kBoxChar = 32, kBoxText = 33, kHelp = 34, kSmall = 35, kNoExit = 36, kCancel = 37, kOk = 38,
};

using coretest::agreeing;
using coretest::g_answers;
using coretest::g_heard;
using coretest::hearing;

// Fixture that gives each test the compiled library and one form. Tests fill the form through
// load() and read results from three places that have to agree: the accessors, the object records
// in form.tree, and the controls in the client window.
class FormTest : public coretest::FormLayer {
protected:
    std::string library() const override { return libraryPath(); }
    // Zeroed from the start because some tests use their own forms and leave this one unloaded;
    // TearDown still passes it to vyrFormFree, which then finds nothing to free.
    VyrForm form{};

    void SetUp() override {
        coretest::forgetHearing();
        // A fatal failure inside the base set-up would otherwise return from that function alone;
        // the macro makes this one stop too.
        ASSERT_NO_FATAL_FAILURE(FormLayer::SetUp());
    }
    void TearDown() override {
        // The form goes before the layer it was built on, so its windows are released while the
        // base fixture still stands.
        vyrFormFree(&form);
        FormLayer::TearDown();
    }

    // The assertion leaves this helper and not the calling test, so a failed load is reported here
    // while the test body runs on. Tests that look at g_heard must pass hearing; the default is a
    // form without a callback.
    void load(int16_t tree = 0, VyrFormCallback cb = nullptr) {
        ASSERT_EQ(vyrFormLoad(&form, "TESTFORM", tree, cb), 1);
    }
    // Controls are looked up in the client window, while title, visibility and enabling are read
    // from the frame window. It reads the form afresh on each call, so it follows a reload.
    PfWindow *client() const { return form.clientWindow; }
    // Reads through the accessor with room for 255 characters; a longer text would come back cut
    // off.
    std::string text(int16_t n) {
        char buf[256];
        vyrObjGetText(&form, n, buf, sizeof buf);
        return buf;
    }
};

TEST_F(FormTest, EveryObjectTypeGetsItsControl) {
    load();
    EXPECT_EQ(form.loaded, 1);
    EXPECT_EQ(form.treeIndex, 0);
    EXPECT_STREQ(form.blockName, "TESTFORM");
    EXPECT_EQ(form.highestObject, kOk);
    EXPECT_EQ(form.defaultObject, kOk);  // the last default flag in the tree wins
    EXPECT_EQ(form.helpObject, kHelp);
    EXPECT_EQ(form.exitObject, -1);
    EXPECT_EQ(pfWindowTitle(form.frameWindow), "All objects");
    EXPECT_FALSE(pfWindowVisible(form.frameWindow));

    struct Expect {
        int16_t n;
        bool control;
        // Compared just for rows whose control is true; the empty braces in the other rows are
        // fillers and carry no expectation.
        PfControlKind kind;
    } table[] = {
        {kTitle, false, {}},
        {kName, true, PfControlKind::Static},
        {kEdit, true, PfControlKind::Edit},
        {kNumber, true, PfControlKind::Edit},
        {kCentred, true, PfControlKind::Static},
        {kGroup, true, PfControlKind::GroupBox},
        {kBold, true, PfControlKind::CheckBox},
        {kTri, true, PfControlKind::TriStateBox},
        {kRadioBox, false, {}},
        {kRed, true, PfControlKind::Radio},
        {kTouch, true, PfControlKind::CheckBox},
        {kList, true, PfControlKind::ListBox},
        {kDrop, true, PfControlKind::DropDown},
        {kSpin, true, PfControlKind::Spin},
        {kUserDraw, true, PfControlKind::Plain},
        {kMultiLine, true, PfControlKind::MultiLine},
        {kNotebook, true, PfControlKind::Notebook},
        {kImage, true, PfControlKind::Plain},
        {kFramed, true, PfControlKind::Plain},
        {kPainted, true, PfControlKind::Plain},
        {kDots, true, PfControlKind::Plain},
        {kInfoBar, true, PfControlKind::Plain},
        {kHidden, true, PfControlKind::Static},
        {kPlaceholder, false, {}},
        {kIcon, false, {}},
        {kTitleType, false, {}},
        {kBox, false, {}},
        {kBoxChar, false, {}},
        {kBoxText, false, {}},
        {kHelp, true, PfControlKind::PushButton},
        {kCancel, true, PfControlKind::PushButton},
        {kOk, true, PfControlKind::PushButton},
    };
    for (const Expect &e : table) {
        EXPECT_EQ(pfCtlExists(client(), e.n), e.control) << "object " << e.n;
        // The second check keeps a missing control to one failure, reported by the line above,
        // instead of asking for the kind of something that does not exist.
        if (e.control && pfCtlExists(client(), e.n)) {
            EXPECT_EQ(pfCtlKind(client(), e.n), e.kind) << "object " << e.n;
        }
    }

    // Texts as the mapping leaves them, in the tree too.
    EXPECT_EQ(text(kName), "Name:");
    EXPECT_STREQ(form.tree[kName].spec.text, "Name:");
    // A doubled bracket survives the mapping, whereas a single one is dropped; TreesBuiltInMemory
    // shows both.
    EXPECT_EQ(text(kHidden), "[[Hidden");
    EXPECT_EQ(text(kBold), "~Bold");
    EXPECT_STREQ(form.tree[kOk].spec.text, "~OK");
    EXPECT_EQ(text(kEdit), "Zelk");
    EXPECT_EQ(text(kGroup), "Options");
    EXPECT_EQ(text(kPainted), "Apply");
    EXPECT_EQ(text(kDots), "..");
    EXPECT_EQ(pfCtlTextLimit(client(), kEdit), 21);  // the edit buffer's size

    EXPECT_FALSE(pfCtlVisible(client(), kHidden));
    EXPECT_TRUE(pfCtlVisible(client(), kEdit));
    // The record's initial state and flags must have reached the controls by the time loading is
    // done, without the form having been opened.
    EXPECT_FALSE(pfCtlEnabled(client(), kDisabledEdit));
    EXPECT_FALSE(pfCtlEnabled(client(), kDisabledText));
    EXPECT_TRUE(pfCtlEnabled(client(), kEdit));
    EXPECT_TRUE(pfCtlSmallFont(client(), kSmall));
    EXPECT_FALSE(pfCtlSmallFont(client(), kHelp));
    EXPECT_EQ(pfCtlCheck(client(), kGreen), 1);
    EXPECT_EQ(pfCtlCheck(client(), kRed), 0);
}

// Positions in pixels: cells of 8 x 16, less the title row (16); the window
// manager's title bar and border lie outside the client.
TEST_F(FormTest, GeometryFollowsTheBoxes) {
    load();
    // Centred on the screen; the client is the root less its title row.
    PfRect screen = pfScreenRect();
    // The root is 60 cells wide and 24 high: 60 * 8 = 480 and 24 * 16 = 384.
    EXPECT_EQ(form.tree[0].w, 480);
    EXPECT_EQ(form.tree[0].h, 384);
    EXPECT_EQ(form.tree[0].x, (screen.w - 480) / 2);
    EXPECT_EQ(form.tree[0].y, (screen.h - 384) / 2);
    EXPECT_EQ(pfClientWidth(client()), 480);
    // The title row is part of the root's box but not of the client, so 384 - 16 leaves 368. The
    // same 16 is taken from the y of each object in the table below.
    EXPECT_EQ(pfClientHeight(client()), 384 - 16);

    // The rectangles are written as sums to keep each adjustment visible. For kOk the object's y
    // is 352 - 8 = 344 in the tree, and taking off the title row gives 328 in the client; its
    // width and height stay 80 and 24.
    struct Box {
        int16_t n;
        PfRect rect;
    } boxes[] = {
        {kName, {16, 48 - 4 - 16, 64, 16}},               // strings rise by 4
        {kEdit, {90 - 2, 48 - 4 - 16, 156 + 4, 16}},      // x + 2, w - 4, one row high, the margin at the sides
        {kBold, {24, 96 - 8 - 16 + 4, 88, 16}},           // check boxes: the row at the middle of their box
        {kRed, {120 + 0, 96 - 8 - 16 + 4, 80, 16}},       // inside the invisible box at (15, 6)
        {kGroup, {16, 80 - 16 - 4, 208, 96}},             // its bottom rises by 4
        {kSpin, {368, 112 - 4 - 16, 64, 24}},
        {kDrop, {368 - 1, 80 - 6 - 16, 96 + 1, 22}},      // only the field: the list drops below it
        {kPainted, {296, 256 - 16, 64 + 5, 18}},          // h + 1 half-cell, w + 5
        {kDots, {376 - 1, 256 - 16, 16 + 2, 18}},
        {kSmall, {96, 352 - 4 - 16 + 2, 64, 22}},         // small buttons lose 2 from the top
        {kOk, {384, 352 - 8 - 16, 80, 24}},               // an exit button stays a push button
    };
    // The four sides are compared one by one so that a failure names both the object and the side
    // that is off.
    for (const Box &b : boxes) {
        PfRect r = pfCtlRect(client(), b.n);
        EXPECT_EQ(r.x, b.rect.x) << "object " << b.n;
        EXPECT_EQ(r.y, b.rect.y) << "object " << b.n;
        EXPECT_EQ(r.w, b.rect.w) << "object " << b.n;
        EXPECT_EQ(r.h, b.rect.h) << "object " << b.n;
    }
    int16_t x = 0, y = 0;
    vyrObjClientPos(&form, kOk, &x, &y);
    EXPECT_EQ(x, 384);
    // The y is the distance from the root's lower edge to the button's lower edge: 384 - 344 - 24
    // = 16. The title row is not taken off here, unlike in pfCtlRect.
    EXPECT_EQ(y, 384 - (352 - 8) - 24);  // bottom-up
}

TEST_F(FormTest, TextsAndNumbersThroughTheAccessors) {
    load();
    vyrObjSetText(&form, kEdit, "Hello");
    EXPECT_EQ(text(kEdit), "Hello");
    char small[4];
    // The result counts characters without the terminator: four bytes hold \"Hel\" and the closing
    // zero.
    EXPECT_EQ(vyrObjGetText(&form, kEdit, small, sizeof small), 3);
    EXPECT_STREQ(small, "Hel");
    std::string longText(120, 'x');
    vyrObjSetText(&form, kMultiLine, longText.c_str());
    char buf[200];
    EXPECT_EQ(vyrObjGetText(&form, kMultiLine, buf, -1), 79);  // a negative max means 80
    EXPECT_EQ(vyrObjGetText(&form, kMultiLine, buf, sizeof buf), 120);
    // The buffer still holds 120 letters from the call above, so the empty string checked next
    // proves that the accessor clears it even when there is no control to read.
    EXPECT_EQ(vyrObjGetText(&form, kIcon, buf, sizeof buf), 0);  // no control
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(vyrObjGetText(&form, 999, buf, sizeof buf), 0);

    // The title object has no control of its own; its text goes to the title of the frame window.
    vyrObjSetText(&form, kTitle, "New title");
    EXPECT_EQ(pfWindowTitle(form.frameWindow), "New title");
    vyrObjSetText(&form, kCancel, "~Stop");
    EXPECT_EQ(text(kCancel), "~Stop");
    vyrObjSetText(&form, kName, "A & B");
    EXPECT_EQ(text(kName), "A & B");

    // The field holds a decimal comma, which must read as a decimal point; a conversion that
    // stopped at the comma would give 1.0.
    EXPECT_DOUBLE_EQ(vyrObjGetReal(&form, kNumber), 1.5);  // "1,5"
    vyrObjSetRealf(&form, kNumber, "%.2f", 2.5);
    EXPECT_EQ(text(kNumber), "2.50");
    // Unbounded, this would be 152 characters: one digit, the point and 150 decimals. The bound
    // leaves 99 and the terminator.
    vyrObjSetRealf(&form, kMultiLine, "%.150f", 1.0);  // bounded to 100 bytes
    EXPECT_EQ(text(kMultiLine).size(), 99u);
    vyrObjSetText(&form, kNumber, "abc");
    EXPECT_EQ(vyrObjGetReal(&form, kNumber), 0.0);

    // The cases cover leading blanks, trailing letters, an explicit sign and a text without
    // digits. 99999999999 does not fit into 32 bits and must stop at 2147483647 instead of
    // wrapping round.
    struct IntCase {
        const char *text;
        int32_t value;
    } ints[] = {{"  -42xyz", -42}, {"abc", 0}, {"+17", 17}, {"99999999999", INT32_MAX}, {"", 0}};
    for (const IntCase &c : ints) {
        vyrObjSetText(&form, kEdit, c.text);
        EXPECT_EQ(vyrObjGetInt(&form, kEdit), c.value) << c.text;
    }
    vyrObjSetInt(&form, kEdit, -123);
    EXPECT_EQ(text(kEdit), "-123");

    vyrObjSetTextLimit(&form, kEdit, 5);
    EXPECT_EQ(pfCtlTextLimit(client(), kEdit), 5);
    // The new limit also applies to texts set by the program, not just to typing: eight characters
    // go in and five remain.
    vyrObjSetText(&form, kEdit, "abcdefgh");
    EXPECT_EQ(text(kEdit), "abcde");

    EXPECT_EQ(vyrObjSelectAll(&form, kMultiLine), 1);
    // Selecting everything is offered for multi-line texts; a single-line edit field answers 0.
    EXPECT_EQ(vyrObjSelectAll(&form, kEdit), 0);
    int s = 0, e = 0;
    ASSERT_TRUE(pfCtlSelection(client(), kMultiLine, &s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 99);  // the text the formatting left there
    // A cursor is an empty selection, so start and end are both 2. The call also moves the focus
    // to the field, as the last check shows.
    vyrObjSetCursor(&form, kEdit, 2);
    ASSERT_TRUE(pfCtlSelection(client(), kEdit, &s, &e));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(pfCtlFocused(client()), kEdit);
}

TEST_F(FormTest, SpinButtonsClampToTheirLimits) {
    load();
    // The record belongs to the tree and is shared with the accessors, so changes they make show
    // up through this pointer.
    VyrSpinRecord *spin = form.tree[kSpin].spec.spin;
    ASSERT_NE(spin, nullptr);
    vyrObjSetLimits(&form, kSpin, 0, 200);
    vyrObjSetInt(&form, kSpin, 150);
    EXPECT_EQ(vyrObjGetInt(&form, kSpin), 150);
    // Limits reach the control only with the next vyrObjSetInt: the control still holds 150.
    vyrObjSetLimits(&form, kSpin, 0, 100);
    EXPECT_EQ(pfSpinValue(client(), kSpin), 150);
    // Reading is what brings the value back into range: 150 lies above the new limit of 100, so
    // the call returns 100 and writes it to the control and the record as well. The order of these
    // checks matters, because the read changes what the later ones see.
    EXPECT_EQ(vyrObjGetInt(&form, kSpin), 100);
    EXPECT_EQ(pfSpinValue(client(), kSpin), 100);
    EXPECT_EQ(spin->value, 100);
    vyrObjSetLimits(&form, kSpin, -50, 50);
    vyrObjSetInt(&form, kSpin, -80);  // the control clamps what it is given
    EXPECT_EQ(pfSpinValue(client(), kSpin), -50);
    vyrObjSetLimits(&form, kSpin, 10, 50);
    // The same at the lower end: the control was left at -50, and the new minimum lifts it to 10
    // on reading.
    EXPECT_EQ(vyrObjGetInt(&form, kSpin), 10);
    EXPECT_EQ(spin->value, 10);
    EXPECT_EQ(text(kSpin), "10");
}

TEST_F(FormTest, StatesOfChecksRadiosAndVisibility) {
    load();
    vyrObjSelect(&form, kBold, 1);
    EXPECT_EQ(vyrObjIsSelected(&form, kBold), 1);
    EXPECT_EQ(pfCtlCheck(client(), kBold), 1);
    vyrObjSelect(&form, kBold, 0);
    EXPECT_EQ(pfCtlCheck(client(), kBold), 0);

    // Each row gives the value set, the value read back, the control's check state and the bits in
    // the record. The two bits exclude each other: going from -1 to 1 must clear the third-state
    // bit while setting the selected one. The last row starts from 0, so -1 is reached both from a
    // fresh form and from a cleared one.
    struct Tri {
        int16_t v;
        int16_t get;
        int check;
        uint16_t bits;
    } tri[] = {{-1, -1, 2, kObjStateThird}, {1, 1, 1, kObjStateSelected}, {0, 0, 0, 0}, {-1, -1, 2, kObjStateThird}};
    for (const Tri &t : tri) {
        vyrObjSetTriState(&form, kTri, t.v);
        EXPECT_EQ(vyrObjGetTriState(&form, kTri), t.get);
        EXPECT_EQ(pfCtlCheck(client(), kTri), t.check);
        EXPECT_EQ(form.tree[kTri].state & (kObjStateSelected | kObjStateThird), t.bits);
    }
    vyrObjSetTriState(&form, kTri, 5);  // no such state: nothing changes
    EXPECT_EQ(vyrObjGetTriState(&form, kTri), -1);

    // Radio siblings: only those under the same parent, only those with the radio flag.
    vyrObjSelect(&form, kBold, 1);
    // Green starts out selected, so choosing blue must clear it in the record and in the control.
    vyrObjSelect(&form, kBlue, 1);
    EXPECT_EQ(vyrObjIsSelected(&form, kBlue), 1);
    EXPECT_EQ(vyrObjIsSelected(&form, kGreen), 0);
    EXPECT_EQ(vyrObjIsSelected(&form, kRed), 0);
    EXPECT_EQ(pfCtlCheck(client(), kGreen), 0);
    EXPECT_EQ(vyrObjIsSelected(&form, kBold), 1);
    vyrObjSelect(&form, kRed, 1);  // wraps from the last child to the first
    EXPECT_EQ(vyrObjIsSelected(&form, kBlue), 0);
    EXPECT_EQ(pfCtlCheck(client(), kBlue), 0);
    EXPECT_EQ(pfCtlCheck(client(), kRed), 1);

    // Showing and hiding change the hidden flag in the record together with the control; both are
    // checked, since either could lag behind.
    vyrObjShow(&form, kHidden, 1);
    EXPECT_TRUE(pfCtlVisible(client(), kHidden));
    EXPECT_EQ(form.tree[kHidden].flags & kObjFlagHidden, 0);
    vyrObjShow(&form, kEdit, 0);
    EXPECT_FALSE(pfCtlVisible(client(), kEdit));
    EXPECT_NE(form.tree[kEdit].flags & kObjFlagHidden, 0);

    EXPECT_EQ(vyrObjIsFixedScale(&form, kEdit), 0);
    // Numbers outside the tree change nothing.
    vyrObjSelect(&form, 999, 1);
    vyrObjEnable(&form, -1, 0);
    // 39 is the first number past the end, as kOk is 38 and the highest object.
    vyrObjShow(&form, 39, 0);
    EXPECT_EQ(vyrObjIsSelected(&form, 999), 0);
}

TEST_F(FormTest, EnablingEditFieldsAndMultiLineTexts) {
    load();
    // This field starts out disabled yet still carries the editable flag. Disabling it again
    // removes the flag, and enabling restores the flag and clears the disabled bit.
    ASSERT_NE(form.tree[kDisabledEdit].flags & kObjFlagEditable, 0);
    vyrObjEnable(&form, kDisabledEdit, 0);
    EXPECT_EQ(form.tree[kDisabledEdit].flags & kObjFlagEditable, 0);
    vyrObjEnable(&form, kDisabledEdit, 1);
    EXPECT_NE(form.tree[kDisabledEdit].flags & kObjFlagEditable, 0);
    EXPECT_EQ(form.tree[kDisabledEdit].state & kObjStateDisabled, 0);
    EXPECT_TRUE(pfCtlEnabled(client(), kDisabledEdit));

    // Multi-line texts differ from edit fields here: their flags have to come through disabling
    // unchanged.
    uint16_t flags = form.tree[kMultiLine].flags;
    vyrObjEnable(&form, kMultiLine, 0);
    EXPECT_EQ(form.tree[kMultiLine].flags, flags);  // only the disabled bit
    EXPECT_NE(form.tree[kMultiLine].state & kObjStateDisabled, 0);
    EXPECT_FALSE(pfCtlEnabled(client(), kMultiLine));

    // -1 ends the list, so the three objects before it are disabled and kOk behind it is not
    // reached.
    const int16_t list[] = {kEdit, kBold, kList, -1, kOk};
    vyrObjEnableList(&form, list, 0);
    EXPECT_FALSE(pfCtlEnabled(client(), kEdit));
    EXPECT_FALSE(pfCtlEnabled(client(), kBold));
    EXPECT_FALSE(pfCtlEnabled(client(), kList));
    EXPECT_TRUE(pfCtlEnabled(client(), kOk));  // behind the end mark
}

// While the form is open, setting an unchanged state leaves the control alone.
TEST_F(FormTest, OpenFormsSendOnlyChanges) {
    load();
    ASSERT_EQ(vyrFormOpen(&form), 1);
    // This goes past the layer: the record still says selected while the control now shows 0. The
    // select that follows finds its value already in the record and sends nothing, which is why
    // the control stays at 0.
    pfCtlSetCheck(client(), kGreen, 0);  // the control out of step with the record
    vyrObjSelect(&form, kGreen, 1);
    EXPECT_EQ(pfCtlCheck(client(), kGreen), 0);
    // The same trick for enabling: the record says enabled, so vyrObjEnable sees no change and the
    // control stays disabled.
    pfCtlEnable(client(), kEdit, false);
    vyrObjEnable(&form, kEdit, 1);
    EXPECT_FALSE(pfCtlEnabled(client(), kEdit));
    vyrFormClose(&form);
    vyrObjSelect(&form, kGreen, 1);  // closed: straight to the control
    EXPECT_EQ(pfCtlCheck(client(), kGreen), 1);
}

TEST_F(FormTest, ImagesUserDrawingAndNotebooks) {
    load();
    VyrImageRecord *image = form.tree[kImage].spec.image;
    ASSERT_NE(image, nullptr);
    // Colours are three bytes in the order red, green, blue, so index 0 is checked for red and
    // index 2 for blue.
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    vyrObjSetImage(&form, kImage, red, blue);
    EXPECT_EQ(image->foreground[0], 255);
    EXPECT_EQ(image->background[2], 255);
    EXPECT_EQ(image->transparent, 0);
    // A null background makes the image transparent; the call before, with two colours, had set
    // the mark to 0.
    vyrObjSetImage(&form, kImage, blue, nullptr);
    EXPECT_EQ(image->foreground[2], 255);
    EXPECT_EQ(image->transparent, 1);
    vyrObjSetImage(&form, kEdit, red, blue);  // not an image: left alone

    int marker = 0;
    // A lambda without captures converts to the plain function pointer the record stores. It does
    // nothing, because the test looks at the stored pointers and not at drawing.
    auto draw = [](VyrVgc *, VyrObject *, int16_t, int16_t, void *, const VyrRect *) {};
    vyrObjSetUserDraw(&form, kUserDraw, draw, nullptr, &marker);
    EXPECT_EQ(form.tree[kUserDraw].spec.userDraw->userData, &marker);
    EXPECT_NE(form.tree[kUserDraw].spec.userDraw->draw, nullptr);

    // A notebook without pages reports 0, and turning it to 0 or to -1 must leave that as it is.
    EXPECT_EQ(vyrObjGetListSel(&form, kNotebook), 0);
    vyrObjNotebookTurn(&form, kNotebook, 0);  // no pages: nothing to turn to
    vyrObjNotebookTurn(&form, kNotebook, -1);
    EXPECT_EQ(vyrObjGetListSel(&form, kNotebook), 0);
}

TEST_F(FormTest, ModalFormReturnsTheButtonClicked) {
    load();
    // Input is queued before the form starts, because vyrFormDo does not return until the form
    // ends. The loop inside it then picks the click up.
    pfTestPostClick(client(), kOk);
    EXPECT_EQ(vyrFormDo(&form, 0), kOk);
    EXPECT_EQ(form.open, 0);
    EXPECT_FALSE(pfWindowVisible(form.frameWindow));
    EXPECT_EQ(vyrFormStackCount(), 0);
    // The same loaded form runs a second time: ending the modal loop closes the form but keeps its
    // tree and windows.
    pfTestPostClick(client(), kCancel);
    EXPECT_EQ(vyrFormDo(&form, 0), kCancel);
}

TEST_F(FormTest, EscapeEndsWithMinusOneAndEnterPressesTheDefault) {
    load();
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, kEdit), -1);
    pfTestPostKey(client(), PfKey::NewLine);  // in the edit field
    EXPECT_EQ(vyrFormDo(&form, kEdit), kOk);
    // The focus is on kCancel, yet the result is kOk: Enter goes to the default object and not to
    // the button that has the focus.
    pfTestPostKey(client(), PfKey::Enter);  // on a push button that is not the default
    EXPECT_EQ(vyrFormDo(&form, kCancel), kOk);
    pfTestPostClick(client(), kNoExit);  // no exit flag: the form stays open
    // Should the click on kNoExit end the form after all, the result would be that object's number
    // instead of -1.
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, 0), -1);
}

TEST_F(FormTest, CallbackDecidesWhetherAButtonEndsTheForm) {
    load(0, hearing);
    // Answers are used up in turn, one per call. -1 refuses the first click and keeps the form
    // open; kCancel on the second ends it with a result other than the button clicked.
    g_answers = {-1, kCancel};
    pfTestPostClick(client(), kOk);
    pfTestPostClick(client(), kOk);
    EXPECT_EQ(vyrFormDo(&form, 0), kCancel);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kOk, kOk}));

    // An object without the exit flag keeps the form open; so does the help button.
    g_heard.clear();
    // One answer for two clicks on kOk: the first is turned into kNoExit and the form stays open,
    // and once the answers have run out the second click ends the form with its own number.
    g_answers = {kNoExit};
    pfTestPostClick(client(), kOk);
    pfTestPostClick(client(), kHelp);
    pfTestPostClick(client(), kOk);
    EXPECT_EQ(vyrFormDo(&form, 0), kOk);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kOk, kOk}));

    // Enter asks the callback with the default object; an answer of -1 clicks nothing.
    g_heard.clear();
    g_answers = {-1};
    pfTestPostKey(client(), PfKey::NewLine);
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, kEdit), -1);
    // A single kOk means that the refused Enter did not go on to press the button, which would
    // have asked the callback again.
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kOk}));
}

// The help button shows the form's panel; the form stays open and its callback hears nothing.
TEST_F(FormTest, TheHelpButtonShowsTheFormsPanel) {
    std::string help = coretest::compileHelp("FORMHELP.HLP", coretest::testSource("help/small.hlp"));
    ASSERT_FALSE(help.empty());
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    ASSERT_EQ(vyrHelpInit(desk, "Zelk", help.c_str()), 1);
    load(0, hearing);
    form.helpPanel = 11504;
    // Another panel is shown first, so 11504 can be read at the end only if the button really
    // changed it.
    vyrHelpShow(10001);
    pfTestPostClick(client(), kHelp);
    pfTestPostKey(client(), PfKey::Escape);
    // The result -1 comes from the Escape queued behind the click, which shows that the help
    // button left the form open.
    EXPECT_EQ(vyrFormDo(&form, 0), -1);
    EXPECT_EQ(pfHelpShownPanel(), 11504);
    EXPECT_TRUE(g_heard.empty());
    vyrHelpExit(desk);
}

TEST_F(FormTest, ClicksOnChecksAndRadiosFollowTheControl) {
    load(0, hearing);
    // On the box itself, left of the label.
    pfTestPostClick(client(), kRed, 6, 12);
    pfTestPostClick(client(), kRed, 6, 12);  // a second click leaves a radio button selected
    pfTestPostClick(client(), kBold, 6, 12);
    pfTestPostClick(client(), kTri, 6, 12);
    // A tri-state box moves one step per click, so two clicks take it from off through on to the
    // third state. A plain check box would be back at off.
    pfTestPostClick(client(), kTri, 6, 12);
    pfTestPostClick(client(), kTouch, 6, 12);
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, 0), -1);
    EXPECT_EQ(vyrObjIsSelected(&form, kRed), 1);
    EXPECT_EQ(vyrObjIsSelected(&form, kGreen), 0);
    EXPECT_EQ(pfCtlCheck(client(), kGreen), 0);
    EXPECT_EQ(vyrObjIsSelected(&form, kBold), 1);
    EXPECT_EQ(vyrObjGetTriState(&form, kTri), -1);  // off, on, third state
    EXPECT_EQ(vyrObjIsSelected(&form, kTouch), 1);
    // Only the touch-exit box is told to the callback.
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kTouch}));
}

TEST_F(FormTest, InputChangesReachTheCallback) {
    load(0, hearing);
    // Opened without a modal loop: the setters below must reach the callback while they run, since
    // no posted events are processed before g_heard is checked.
    ASSERT_EQ(vyrFormOpen(&form), 1);
    vyrObjSetText(&form, kEdit, "changed");
    vyrObjSetInt(&form, kSpin, 42);
    pfListInsert(client(), kDrop, 0, "one");
    pfListInsert(client(), kDrop, 1, "two");
    EXPECT_TRUE(g_heard == (std::vector<int16_t>{kEdit, kSpin})) << "filling a list selects nothing";
    pfListSelect(client(), kDrop, 1, true);
    EXPECT_EQ(text(kDrop), "two");
    // Multi-line texts stay silent when set, so the list checked next ends with kDrop.
    vyrObjSetText(&form, kMultiLine, "no notification");
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kEdit, kSpin, kDrop}));
    vyrFormClose(&form);
}

TEST_F(FormTest, EnterInAListAsksTheListThenTheDefault) {
    load(0, hearing);
    EXPECT_EQ(pfListInsert(client(), kList, 0, "alpha"), 0);
    EXPECT_EQ(pfListInsert(client(), kList, 1, "beta"), 1);
    // The result is the index where the entry landed. With two entries present, 9 is cut back to
    // 2.
    EXPECT_EQ(pfListInsert(client(), kList, 9, "gamma"), 2);  // beyond the end: lands at the end
    pfListSelect(client(), kList, 1, true);
    // Drops whatever the selection above may have reported, so that the list holds just what Enter
    // causes.
    g_heard.clear();
    pfTestPostKey(client(), PfKey::NewLine);
    EXPECT_EQ(vyrFormDo(&form, kList), kOk);
    // The list, the default object, then the default button as a push button.
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kList, kOk, kOk}));
    EXPECT_EQ(text(kList), "beta");

    g_heard.clear();
    // The point lies in the first row, so the double click also moves the selection from entry 1
    // to entry 0. The callback hears kList twice here, against once for Enter; the two kOk that
    // follow are the same.
    pfTestPostClick(client(), kList, 10, 5, true);  // a double click on the first entry
    EXPECT_EQ(vyrFormDo(&form, kList), kOk);
    EXPECT_EQ(pfListSelection(client(), kList), 0);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kList, kList, kOk, kOk}));
}

// Travels through the queue as a bare pointer, so it has to outlive the loop that runs the posted
// calls. Here it lives on the test's stack for the whole test.
struct FocusProbe {
    VyrForm *form;
    std::vector<int> seen;
};

// Runs as a posted call inside the modal loop, because the focus given by vyrFormDo has to be read
// while the form is still open.
void noteFocus(void *p) {
    auto *probe = static_cast<FocusProbe *>(p);
    probe->seen.push_back(pfCtlFocused(probe->form->clientWindow));
}

TEST_F(FormTest, FocusStartsWhereAskedAndFollowsTheTree) {
    load();
    FocusProbe probe{&form, {}};
    // Each row holds the object asked for and the one that should get the focus. 0, a negative
    // number and a disabled field all fall back to the default button.
    struct Start {
        int16_t asked;
        int focused;
    } starts[] = {{kEdit, kEdit}, {0, kOk}, {-3, kOk}, {kDisabledEdit, kOk}, {kList, kList}};
    for (const Start &s : starts) {
        probe.seen.clear();
        // The probe is queued ahead of Escape, so the focus is noted before the form closes.
        pfTestPostCall(noteFocus, &probe);
        pfTestPostKey(client(), PfKey::Escape);
        vyrFormDo(&form, s.asked);
        // Fatal on purpose: the next line reads the first element, which would not exist if the
        // probe had not run.
        ASSERT_EQ(probe.seen.size(), 1u);
        EXPECT_EQ(probe.seen[0], s.focused) << "asked for " << s.asked;
    }

    // Tab and Shift+Tab walk the tree, skip what is disabled or hidden, and wrap.
    probe.seen.clear();
    PfKey keys[] = {PfKey::Tab, PfKey::Tab, PfKey::BackTab, PfKey::BackTab, PfKey::BackTab};
    for (PfKey k : keys) {
        // Each key is followed by its own probe, so seen gets one entry per step and a wrong step
        // can be told apart from a wrong end point.
        pfTestPostKey(client(), k, k == PfKey::BackTab ? pfShift : 0);
        pfTestPostCall(noteFocus, &probe);
    }
    pfTestPostKey(client(), PfKey::Escape);
    vyrFormDo(&form, kSpin);
    // Starting on kSpin (16), Tab goes to 18 and then 24, passing over the objects between them;
    // three steps back lead to 18, 16 and 15.
    EXPECT_EQ(probe.seen, (std::vector<int>{kMultiLine, kPainted, kMultiLine, kSpin, kDrop}));

    probe.seen.clear();
    pfTestPostKey(client(), PfKey::Tab);
    pfTestPostCall(noteFocus, &probe);
    pfTestPostKey(client(), PfKey::BackTab, pfShift);
    pfTestPostCall(noteFocus, &probe);
    pfTestPostKey(client(), PfKey::Escape);
    // kOk is the last object, so Tab wraps to kEdit, the first that takes the focus, and Shift+Tab
    // wraps back again.
    vyrFormDo(&form, kOk);
    EXPECT_EQ(probe.seen, (std::vector<int>{kEdit, kOk}));
}

// Runs inside the loop of the lower form and starts a second modal loop on top of it. It returns
// once the upper form has ended, and the lower loop then goes on with what is still queued.
void openSecond(void *p) {
    auto *forms = static_cast<VyrForm *>(p);  // [0] the lower form, [1] the upper
    EXPECT_EQ(vyrFormStackCount(), 1);
    // Queued instead of called, because two forms are on the stack only while the inner vyrFormDo
    // below is running. Index 0 is the top of the stack, so the upper form comes first.
    pfTestPostCall(
        [](void *q) {
            auto *f = static_cast<VyrForm *>(q);
            EXPECT_EQ(vyrFormStackCount(), 2);
            EXPECT_EQ(vyrFormStackAt(0), &f[1]);
            EXPECT_EQ(vyrFormStackAt(1), &f[0]);
            EXPECT_FALSE(pfFormWindowEnabled(f[0].frameWindow));
            EXPECT_TRUE(pfFormWindowEnabled(f[1].frameWindow));
        },
        forms);
    pfTestPostClick(forms[1].clientWindow, 3);
    EXPECT_EQ(vyrFormDo(&forms[1], 0), 3);
    EXPECT_EQ(vyrFormStackCount(), 1);
    EXPECT_TRUE(pfFormWindowEnabled(forms[0].frameWindow));
    // Posted last, when the lower form is enabled again; this key is what ends the outer loop with
    // -1.
    pfTestPostKey(forms[0].clientWindow, PfKey::Escape);
}

TEST_F(FormTest, NestedModalFormsDisableTheOneBelow) {
    // An array, so that one pointer handed to the posted call reaches both forms.
    VyrForm forms[2] = {};
    ASSERT_EQ(vyrFormLoad(&forms[0], "TESTFORM", 0, nullptr), 1);
    ASSERT_EQ(vyrFormLoad(&forms[1], "TESTFORM", 1, nullptr), 1);
    pfTestPostCall(openSecond, forms);
    EXPECT_EQ(vyrFormDo(&forms[0], 0), -1);
    EXPECT_EQ(vyrFormStackCount(), 0);
    vyrFormFree(&forms[1]);
    vyrFormFree(&forms[0]);
}

TEST_F(FormTest, ClosingOutOfOrderLeavesTheStackRight) {
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    ASSERT_NE(desk, nullptr);
    // An ordinary open window beneath the forms, to show that they lock it as well and that it is
    // released when the last form leaves.
    VyrWindow *doc = vyrWinCreate(desk, 0x1f, 1, 1, "doc", agreeing);
    ASSERT_NE(doc, nullptr);
    vyrWinOpen(doc, nullptr);
    VyrForm a{}, b{}, c{};
    ASSERT_EQ(vyrFormLoad(&a, "TESTFORM", 0, nullptr), 1);
    ASSERT_EQ(vyrFormLoad(&b, "TESTFORM", 1, nullptr), 1);
    ASSERT_EQ(vyrFormLoad(&c, "TESTFORM", 2, nullptr), 1);
    ASSERT_EQ(vyrFormOpen(&a), 1);
    ASSERT_EQ(vyrFormOpen(&b), 1);
    ASSERT_EQ(vyrFormOpen(&c), 1);
    EXPECT_FALSE(pfFormWindowEnabled(doc->frameWindow));
    EXPECT_FALSE(pfFormWindowEnabled(a.frameWindow));
    EXPECT_FALSE(pfFormWindowEnabled(b.frameWindow));

    // Taking out the middle form must close the gap without touching the order of the others: c
    // stays on top and a moves up to index 1.
    vyrFormClose(&b);  // from the middle
    ASSERT_EQ(vyrFormStackCount(), 2);
    EXPECT_EQ(vyrFormStackAt(0), &c);
    EXPECT_EQ(vyrFormStackAt(1), &a);
    EXPECT_TRUE(pfWindowVisible(c.frameWindow));
    EXPECT_FALSE(pfFormWindowEnabled(a.frameWindow));  // c is still above it
    vyrFormClose(&b);  // twice: nothing more leaves
    EXPECT_EQ(vyrFormStackCount(), 2);

    vyrFormClose(&c);
    ASSERT_EQ(vyrFormStackCount(), 1);
    EXPECT_EQ(vyrFormStackAt(0), &a);
    // With c gone, a is the topmost form and takes input again, while the document window has to
    // wait for a to leave too.
    EXPECT_TRUE(pfFormWindowEnabled(a.frameWindow));
    EXPECT_FALSE(pfFormWindowEnabled(doc->frameWindow));  // a is still open

    // Freeing an open form takes it off the stack.
    vyrFormFree(&a);
    EXPECT_EQ(vyrFormStackCount(), 0);
    EXPECT_TRUE(pfFormWindowEnabled(doc->frameWindow));
    vyrFormFree(&b);
    vyrFormFree(&c);
}

TEST_F(FormTest, AQuitInsideAModalFormEndsEveryLoop) {
    load();
    // Static because the lambda below must stay free of captures to convert to a function pointer.
    // The assignments after the declarations reset the flag, since statics keep their value when
    // the test is repeated in one process.
    static bool s_returned = false;
    static int16_t s_exit = 0;
    s_returned = false;
    pfTestPostCall(
        [](void *f) {
            // Posted from inside the outer loop, just before the modal one starts, so the quit is
            // handled by the inner loop and has to be passed on from there.
            pfTestPostCall([](void *) { pfPostQuit(); }, nullptr);
            s_exit = vyrFormDo(static_cast<VyrForm *>(f), 0);
            s_returned = true;
        },
        &form);
    pfRunLoop();  // returns only because the quit reached it too
    EXPECT_TRUE(s_returned);
    // A quit ends the form with the same result as Escape.
    EXPECT_EQ(s_exit, -1);
    EXPECT_EQ(vyrFormStackCount(), 0);
}

TEST_F(FormTest, FailuresToLoadAndOpen) {
    VyrForm missing{};
    EXPECT_EQ(vyrFormLoad(&missing, "NOSUCH", 0, nullptr), 0);
    // -1 sets a failed load apart from tree 0, which is what the zeroed form would otherwise seem
    // to hold.
    EXPECT_EQ(missing.treeIndex, -1);
    EXPECT_EQ(missing.loaded, 0);
    vyrFormFree(&missing);  // nothing to free

    load();
    boxTexts().clear();
    // Makes the next allocation fail. Opening must then report it in one message box, return 0 and
    // leave nothing on the stack.
    vyrMemFailNext();
    EXPECT_EQ(vyrFormOpen(&form), 0);
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(vyrFormStackCount(), 0);
    vyrMemFailNext();
    // 0 means that the form could not be opened, as distinct from the -1 of a form that ran and
    // was ended by Escape.
    EXPECT_EQ(vyrFormDo(&form, 0), 0);
    EXPECT_FALSE(pfWindowVisible(form.frameWindow));
}

// Trees built in memory: texts with brackets, a root larger than the screen.
TEST_F(FormTest, TreesBuiltInMemory) {
    // Writable arrays instead of string literals, because the mapping changes texts in the tree
    // itself.
    char single[] = "a[b[c";
    char twice[] = "a[[b";
    VyrObject tree[3] = {};
    // The first three numbers are the links: the root's children run from 1 to 2, object 1 leads
    // on to 2, and object 2 leads back to its parent 0.
    tree[0] = VyrObject{-1, 1, 2, kObjTypeBox, 0, 0, {}, 0, 0, 4000, 3000};
    tree[1] = VyrObject{2, -1, -1, kObjTypeString, 0, 0, {}, 10, 40, 80, 16};
    tree[1].spec.text = single;
    tree[2] = VyrObject{0, -1, -1, kObjTypeString, 0, 0, {}, 10, 60, 80, 16};
    tree[2].spec.text = twice;
    VyrForm f{};
    ASSERT_EQ(vyrFormInit(&f, tree, nullptr, nullptr), 1);
    // Centring a root that is too large gives negative positions: on a screen 1000 wide, (1000 -
    // 4000) / 2 = -1500. The position is not held at the edge.
    EXPECT_LT(tree[0].x, 0);
    EXPECT_LT(tree[0].y, 0);
    // Just the first single bracket is removed and the second stays as text; in the other string
    // the doubled bracket is left whole.
    EXPECT_EQ(pfCtlText(f.clientWindow, 1), "ab[c");
    EXPECT_EQ(pfCtlText(f.clientWindow, 2), "a[[b");
    EXPECT_EQ(f.highestObject, 2);
    // No object carries the default flag, and 0, the root's number, stands for that.
    EXPECT_EQ(f.defaultObject, 0);
    // The counterpart of vyrFormInit for a tree the caller owns; here the tree lives on the test's
    // stack.
    vyrFormDestroy(&f);
    EXPECT_EQ(f.frameWindow, nullptr);
    vyrFormDestroy(&f);  // twice is harmless
}

TEST_F(FormTest, EmbeddedFormsStayOffTheStack) {
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", agreeing);
    VyrWindow *doc = vyrWinCreate(desk, 0x1f, 1, 1, "doc", agreeing);
    ASSERT_NE(doc, nullptr);
    VyrObject *tree = vyrRsrcTree("TESTFORM", 1);
    ASSERT_NE(tree, nullptr);
    // A position centring would not produce, so that finding it unchanged later proves the tree
    // was left where it was put.
    tree[0].x = 5;
    tree[0].y = 6;
    VyrForm f{};
    ASSERT_EQ(vyrFormInit(&f, tree, nullptr, doc), 1);
    EXPECT_EQ(tree[0].x, 5);  // kept, not centred
    // An embedded form has no title row to give up, so the client is as large as the whole root,
    // unlike the 16 pixels lost in GeometryFollowsTheBoxes.
    EXPECT_EQ(pfClientWidth(f.clientWindow), tree[0].w);
    EXPECT_EQ(pfClientHeight(f.clientWindow), tree[0].h);
    PfRect ok = pfCtlRect(f.clientWindow, 3);
    // Column 18 at 8 pixels per cell gives 144, with nothing added or taken off.
    EXPECT_EQ(ok.x, 18 * 16 / 2);  // no border, no title
    ASSERT_EQ(vyrFormOpen(&f), 1);
    EXPECT_EQ(f.open, 1);
    // An open embedded form is not modal: it does not count on the stack, and the window that
    // holds it stays enabled.
    EXPECT_EQ(vyrFormStackCount(), 0);
    EXPECT_TRUE(pfFormWindowEnabled(doc->frameWindow));
    vyrFormClose(&f);
    vyrFormDestroy(&f);
    // The form is destroyed first because it works on this tree; the release then gives back what
    // vyrRsrcTree handed out.
    vyrRsrcRelease("TESTFORM");
}

// A picture of the test form for a person to look at: ZELK_FORM_SCREENSHOT=file.png.
TEST_F(FormTest, Screenshot) {
    const char *path = std::getenv("ZELK_FORM_SCREENSHOT");
    // Skipping returns from the test, so without the variable no form is loaded and no file is
    // written.
    if (!path) GTEST_SKIP() << "set ZELK_FORM_SCREENSHOT to a PNG path";
    load();
    pfListInsert(client(), kList, 0, "First entry");
    pfListInsert(client(), kList, 1, "Second entry");
    pfListInsert(client(), kDrop, 0, "Choice");
    pfListSelect(client(), kDrop, 0, true);
    vyrObjSetText(&form, kMultiLine, "Several lines of text that wrap at the edge of the field.");
    vyrObjSetInt(&form, kSpin, 42);
    vyrObjSetTriState(&form, kTri, -1);
    vyrObjSelect(&form, kBold, 1);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    // Several rounds, since handling events such as show and layout can queue further ones that
    // must be done before the window is grabbed.
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    EXPECT_TRUE(pfFormGrab(form.frameWindow, path));
    vyrFormClose(&form);
}

}  // namespace

// With no one to answer a form is answered at once, as Enter would answer it:
// by the default button when the callback lets it end the form, else as Escape.
TEST_F(FormTest, WithNoOneToAnswerAFormEndsAtOnceByItsDefaultOrAsEscape) {
    // One round of the loop below: what the callback answers, whether the default button is taken
    // away, and how the form has to end.
    struct Case {
        const char *what;
        std::vector<int16_t> answers;  // the callback's answers, in turn
        bool noDefault;
        int16_t expected;
    };
    const Case cases[] = {
        {"the default ends the form", {}, false, kOk},
        {"the callback turns the default into another exit", {kCancel}, false, kCancel},
        {"the callback refuses the default", {-1}, false, -1},
        {"an answer without the exit flag keeps nothing open", {kNoExit}, false, -1},
        {"no default button", {}, true, -1},
    };
    // Both conditions are set up before the loop: no hook that could answer, and messages sent to
    // stderr.
    pfSetMessageBoxHook(nullptr);  // a recorder counts as someone to answer
    setenv("ZELK_MESSAGES", "stderr", 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(0, hearing);
        // Cleared after loading, which had set it from the tree. With 0 there is no object to ask
        // about, so the callback must hear nothing.
        if (c.noDefault) form.defaultObject = 0;
        g_heard.clear();
        g_answers = c.answers;
        // Nothing is posted: a form that waited for input would never end.
        EXPECT_EQ(vyrFormDo(&form, kEdit), c.expected);
        EXPECT_EQ(form.open, 0);
        EXPECT_EQ(vyrFormStackCount(), 0);
        // The callback is asked once about the default, whatever it answers. Even kNoExit, which
        // would keep a form open when someone can answer, leads straight to -1.
        EXPECT_EQ(g_heard, c.noDefault ? std::vector<int16_t>{} : std::vector<int16_t>{kOk});
        vyrFormFree(&form);
        // Each round loads into a zeroed form, and after the last one TearDown finds nothing left
        // to free.
        form = VyrForm{};
    }
    // The environment belongs to the whole process, so the variable has to go before other tests
    // run.
    unsetenv("ZELK_MESSAGES");
}
