// The attribute dialogs opened from a drawing window's commands and driven as
// a person would: OK applies to the selected objects (or to the defaults when
// nothing suitable is selected), Cancel and Escape change nothing, and OK with
// nothing changed leaves every object byte for byte as it was.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/drawing/fillcolour.h"
#include "app/drawing/graphic.h"
#include "app/drawing/markerline.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/palettefile.h"
#include "app/drawing/selection.h"
#include "app/drawing/textattr.h"
#include "app/drawing/units.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/graphics/vyrfont.h"
#include "platform/pf_form.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/form_script.h"
#include "tests/support/test_paths.h"

// After the project's headers: Qt's keywords would clash with their names.
#include <QImage>

using namespace drawwintest;
using testsupport::FormScript;

namespace {

// Command ids of the drawing window and the objects of the dialogs they open.
constexpr int16_t kCmdText = 108, kCmdLine = 109, kCmdFill = 110, kCmdMarker = 111;
// Object numbers are positions in one dialog's tree and must follow the resource. They mean
// nothing across dialogs: 10 is OK in the text dialog and the pattern grid in the fill dialog.
constexpr int16_t kTextOk = 10, kTextCancel = 11, kTextSize = 8, kTextFamilies = 5, kTextSelect = 14,
                  kTextStyle = 15, kTextUseFont = 3, kTextNote = 16;
constexpr int16_t kLineOk = 31, kLineCancel = 32, kLineWidth = 24, kLineNoOutline = 30, kLineSelect = 33;
constexpr int16_t kFillOk = 13, kFillCancel = 14, kFillNone = 3, kFillPatternChoice = 5, kFillGrid = 10;
constexpr int16_t kMarkOk = 7, kMarkCancel = 8, kMarkSize = 5, kMarkGrid = 3;
// The channel fields are consecutive, red, green and blue from 6 to 8; the palette test counts on
// that when it loops over them.
constexpr int16_t kColGrid = 3, kColRed = 6, kColGreen = 7, kColOk = 15, kColCancel = 16;

// Buttons, check boxes and choices as the control's own click.
void click(VyrForm *f, int16_t n) { pfCtlClick(f->clientWindow, n); }
void type(VyrForm *f, int16_t n, const char *text) { pfCtlSetText(f->clientWindow, n, text); }
std::string shownText(VyrForm *f, int16_t n) { return pfCtlText(f->clientWindow, n); }
// A click at a point of a user-drawn object, in its own top-left coordinates.
void clickAt(VyrForm *f, int16_t n, int x, int y) { pfTestPostClick(f->clientWindow, n, x, y); }

// The index of the font with exactly this face name, or -1. vyrFontGet returns 0 while the index
// exists, which ends the loop at the end of the list. \"Helvetica\" does not match \"Helvetica
// Bold\", so a bold face has to be asked for by its full name.
int16_t fontIndex(const char *face) {
    VyrFontEntry e{};
    for (int16_t i = 0; vyrFontGet(i, &e) == 0; ++i)
        if (std::strcmp(e.faceName, face) == 0) return i;
    return -1;
}

// Fixture with makers for the kinds of object the dialogs act on. A maker returns null when
// nothing was created, so tests assert the pointers before using them, and the objects are passed
// to select() explicitly.
class AttrDialogs : public DrawingWindow {
protected:
    GraphicObject *text(int16_t x, int16_t y, int16_t font, int16_t size) {
        GraphicObject *o = createTextObject(window_, x, y, "Abc");
        if (o) {
            // Font and size are written over what creation gave the object: value4 is the font
            // index and value3 the size. The bounds are not recomputed here.
            o->value4 = font;
            o->value3 = size;
        }
        return o;
    }
    GraphicObject *rect(int16_t x, int16_t y) {
        const VyrBox b{x, y, static_cast<int16_t>(x + 1200), static_cast<int16_t>(y + 900)};
        GraphicObject *o = nullptr;
        createBoxObject(window_, kObjRect, &o, &b);
        return o;
    }
    // The list counts from 1, so the index of the newest record equals the count.
    GraphicObject *last() { return static_cast<GraphicObject *>(objListGet(doc_->objects, doc_->objects->count)); }
    GraphicObject *marker(int16_t x, int16_t y) { return createMarkerObject(window_, x, y, 1) ? last() : nullptr; }
    GraphicObject *line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        // The first call sets the start point, the second makes the line from there. The order
        // matters, and success is judged by the second call.
        createLineObjectTo(window_, x1, y1, kLineOpMoveTo);
        return createLineObjectTo(window_, x2, y2, kLineOpLineTo) ? last() : nullptr;
    }
    void select(GraphicObject *o) { selectObject(doc_, o, 1); }
    // Every record of the drawing, byte for byte.
    std::vector<std::string> records() const {
        // One string for each record, so a failed comparison shows which one differs. The length
        // is given explicitly, because the bytes contain zeros that would end a C string.
        std::vector<std::string> out;
        // Runs from 1 up to and including the count; deleted entries still occupy an index and are
        // skipped.
        for (int32_t i = 1; i <= doc_->objects->count; ++i) {
            const auto *o = static_cast<const char *>(objListGet(doc_->objects, i));
            if (o && !objListIsDeleted(o)) out.emplace_back(o, static_cast<size_t>(objListDataSize(o)));
        }
        return out;
    }
    // The script is started first because the command does not return until its dialog has ended.
    // The final check catches a dialog that closed before the last step, which would make the
    // test's other checks meaningless.
    void run(FormScript &script, int16_t id) {
        script.start();
        command(id);
        EXPECT_TRUE(script.done()) << "the dialog of command " << id << " ended before its script";
    }
};

// A drawing of each kind of object, all selected, with values the dialogs
// show rounded: a width of 125 page units is "0.21" mm, a marker of 125 page
// units 20 hundredths of a centimetre.
TEST_F(AttrDialogs, ConfirmingWithNothingChangedLeavesEveryObjectAsItWas) {
    GraphicObject *t = text(0, 0, 1, 13);
    GraphicObject *r = rect(-3000, -3000);
    GraphicObject *m = marker(2000, 2000);
    ASSERT_TRUE(t && r && m);
    // 125 is chosen because the dialogs cannot show it exactly. A marker shown as 20 hundredths of
    // a centimetre would come back as 120 page units if OK wrote the field's value, so an
    // untouched field must not be written.
    r->lineWidth = 125;
    setObjFillKind(r, 3);
    r->fillPattern = 7;
    m->value1 = 4;
    m->value2 = 125;
    m->lineWidth = 125;
    // The fill command gives every selected object the first one's fill.
    setObjFillKind(m, 3);
    m->fillPattern = 7;
    // Widths and sizes were set by hand above. Bringing the bounds up to date now means a
    // recomputation by a dialog finds nothing to change.
    for (GraphicObject *o : {t, r, m}) updateObjectBounds(doc_, o);
    for (GraphicObject *o : {t, r, m}) select(o);
    const struct Case {
        int16_t command, ok;
    } cases[] = {{kCmdText, kTextOk}, {kCmdLine, kLineOk}, {kCmdFill, kFillOk}, {kCmdMarker, kMarkOk}};
    for (const Case &c : cases) {
        // Taken anew for each command, so that a failure is charged to the dialog that caused it.
        const auto before = records();
        FormScript s{{[c](VyrForm *f) { click(f, c.ok); }}};
        run(s, c.command);
        EXPECT_EQ(records(), before) << "command " << c.command;
    }
}

TEST_F(AttrDialogs, CancelAndEscapeChangeNothing) {
    GraphicObject *t = text(0, 0, 1, 13);
    GraphicObject *r = rect(-3000, -3000);
    GraphicObject *m = marker(2000, 2000);
    ASSERT_TRUE(t && r && m);
    for (GraphicObject *o : {t, r, m}) select(o);
    doc_->modified = 0;
    // The defaults are global and the dialogs can write them too, so they are compared as a whole
    // at the end, besides the records.
    const DrawAttr defaults = drawingDefaults;
    // Each dialog gets a change before it is left, which must not survive.
    const struct Case {
        // The object changed before leaving; where typed is null it is clicked instead, as for the
        // fill dialog's choice of no fill.
        int16_t command, field, cancel;
        const char *typed;
    } cases[] = {{kCmdText, kTextSize, kTextCancel, "40"},
                 {kCmdLine, kLineWidth, kLineCancel, "3"},
                 {kCmdFill, kFillNone, kFillCancel, nullptr},
                 {kCmdMarker, kMarkSize, kMarkCancel, "7"}};
    for (const Case &c : cases)
        for (bool escape : {false, true}) {
            const auto before = records();
            // Two steps: the first makes the change, the second leaves by Escape or by the Cancel
            // button. Leaving without a change first would prove nothing.
            FormScript s{{[c](VyrForm *f) {
                              if (c.typed) type(f, c.field, c.typed);
                              else click(f, c.field);
                          },
                          [c, escape](VyrForm *f) {
                              if (escape) pfTestPostKey(f->clientWindow, PfKey::Escape);
                              else click(f, c.cancel);
                          }}};
            run(s, c.command);
            EXPECT_EQ(records(), before) << "command " << c.command << (escape ? " escaped" : " cancelled");
            EXPECT_EQ(doc_->modified, 0);
        }
    EXPECT_EQ(std::memcmp(&defaults, &drawingDefaults, sizeof defaults), 0);
}

TEST_F(AttrDialogs, TheTextCommandSetsSizeAndStyleAndKeepsFontsThatDiffer) {
    const int16_t helvetica = fontIndex("Helvetica"), times = fontIndex("Times New Roman");
    ASSERT_GE(helvetica, 0);
    ASSERT_GE(times, 0);
    const struct Case {
        const char *typed;
        int16_t size;
    } cases[] = {{"20", 20}, {"2", 3}, {"1200", 999}};
    for (const Case &c : cases) {
        clearDrawing(doc_, 0);
        GraphicObject *a = text(0, 0, helvetica, 12), *b = text(0, 2000, times, 12);
        ASSERT_TRUE(a && b);
        select(a);
        select(b);
        // Starts as true, so that the false expected below can only come from the dialog.
        bool fontTicked = true;
        std::string shown;
        FormScript s{{[&](VyrForm *f) {
                          // The tick and the size are read before anything is typed, to see what
                          // the dialog made of two texts with one size and two fonts.
                          fontTicked = vyrObjIsSelected(f, kTextUseFont);
                          shown = shownText(f, kTextSize);
                          type(f, kTextSize, c.typed);
                          click(f, kTextStyle);
                      },
                      [](VyrForm *f) { click(f, kTextOk); }}};
        run(s, kCmdText);
        EXPECT_FALSE(fontTicked) << "the fonts differ";
        EXPECT_EQ(shown, "12");
        for (GraphicObject *o : {a, b}) {
            EXPECT_EQ(textSize(o), c.size) << c.typed;
            // A text object keeps its style bits in the green byte of its fill colour.
            EXPECT_TRUE(o->fillRgb.green & kVyrTextUnderline);
        }
        // With the font box left unticked, OK applies size and style and must leave both fonts
        // alone.
        EXPECT_EQ(textFont(a), helvetica);
        EXPECT_EQ(textFont(b), times);
    }
}

TEST_F(AttrDialogs, TheTextPreviewShowsDescendersWhole) {
    const int16_t helvetica = fontIndex("Helvetica");
    ASSERT_GE(helvetica, 0);
    const std::string shot = testpaths::scratchDir() + "/preview.png";
    for (const char *size : {"12", "18", "24"}) {
        SCOPED_TRACE(size);
        clearDrawing(doc_, 0);
        GraphicObject *t = text(0, 0, helvetica, 12);
        ASSERT_TRUE(t);
        select(t);
        // Filled in while the dialog is open, since its controls can no longer be asked once the
        // command has returned.
        PfRect box{};
        FormScript s{{[&](VyrForm *f) { type(f, kTextSize, size); },
                      [&](VyrForm *f) {
                          // Pending painting is finished before the picture is taken, so that it
                          // shows the size typed in the step before.
                          vyrObjFlushPaint(f, 2);
                          box = pfCtlRect(f->clientWindow, 2);
                          EXPECT_TRUE(pfFormGrab(f->frameWindow, shot.c_str()));
                          click(f, kTextCancel);
                      }}};
        run(s, kCmdText);
        QImage image(QString::fromStdString(shot));
        ASSERT_FALSE(image.isNull());
        ASSERT_GT(box.w, 4);
        // The frame is the box's outermost pixels; inside it the text, which
        // must end above the bottom line's neighbour row.
        auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        int inked = 0, onBottom = 0;
        // The loops stay one pixel inside the box on all four sides, so the frame is not counted
        // as ink.
        for (int y = box.y + 1; y < box.y + box.h - 1; ++y)
            for (int x = box.x + 1; x < box.x + box.w - 1; ++x) inked += dark(x, y);
        // The last row inside the frame: with the box at y 10 and 30 high, the frame's bottom line
        // is row 39 and this is row 38.
        for (int x = box.x + 1; x < box.x + box.w - 1; ++x) onBottom += dark(x, box.y + box.h - 2);
        // Guards the next check, which an empty preview would pass as well.
        EXPECT_GT(inked, 50) << "the preview shows its text";
        EXPECT_EQ(onBottom, 0) << "the text runs into the bottom of the preview";
    }
}

TEST_F(AttrDialogs, WithNoTextSelectedOnlyTheDefaultsForNewTextChange) {
    // The text exists but is not selected, so the command finds nothing to apply to and sets the
    // defaults instead.
    GraphicObject *t = text(0, 0, 1, 12);
    ASSERT_TRUE(t);
    const auto before = records();
    FormScript s{{[](VyrForm *f) { type(f, kTextSize, "30"); }, [](VyrForm *f) { click(f, kTextOk); }}};
    run(s, kCmdText);
    EXPECT_EQ(records(), before);
    // Both the program's defaults and the drawing's own attributes must take the size.
    EXPECT_EQ(drawingDefaults.textSize, 30);
    EXPECT_EQ(doc_->attrs.textSize, 30);
    // Made by the plain call and not by the fixture's text(), which would overwrite the size under
    // test.
    GraphicObject *made = createTextObject(window_, 0, 3000, "New");
    ASSERT_TRUE(made);
    EXPECT_EQ(textSize(made), 30) << "new text takes the new size";
}

TEST_F(AttrDialogs, AnotherFamilyKeepsTheStyleItHas) {
    const int16_t helveticaBold = fontIndex("Helvetica Bold"), timesBold = fontIndex("Times New Roman Bold");
    ASSERT_GE(helveticaBold, 0);
    ASSERT_GE(timesBold, 0);
    int16_t font = helveticaBold, size = 12, style = 0;
    int row = -1;
    FormScript s{{[&](VyrForm *f) {
                      // The family is looked up by its shown name, as its row depends on the fonts
                      // present. If it is missing, row stays -1 and the assertion after the dialog
                      // says so.
                      for (int i = 0; i < pfListCount(f->clientWindow, kTextFamilies); ++i)
                          if (pfListText(f->clientWindow, kTextFamilies, i) == "Times New Roman") row = i;
                      if (row >= 0) pfListSelect(f->clientWindow, kTextFamilies, row, true);
                  },
                  [](VyrForm *f) { click(f, kTextOk); }}};
    s.start();
    // Called directly, so font, size and style come back through the pointers with no object
    // involved.
    EXPECT_EQ(textAttributesDialog(&font, &size, &style, nullptr, nullptr), 1);
    ASSERT_GE(row, 0);
    // A family alone was chosen, and the bold of the old font carries over: Helvetica Bold becomes
    // Times New Roman Bold.
    EXPECT_EQ(font, timesBold);
}

TEST_F(AttrDialogs, AFontThatIsNotInTheListIsShownAsTheFirstAndNamed) {
    // 999 stands for an index outside the font list, and -2 for a style the dialog has no choice
    // for.
    int16_t font = 999, size = 12, style = -2;
    std::string note;
    FormScript s{{[&](VyrForm *f) {
                      note = shownText(f, kTextNote);
                      click(f, kTextOk);
                  }}};
    s.start();
    EXPECT_EQ(textAttributesDialog(&font, &size, &style, nullptr, nullptr), 1);
    char face[kVyrFontNameMax] = "";
    vyrFontName(0, face);
    // Font 0 is the replacement; the note has to contain its name, and OK stores index 0.
    EXPECT_NE(note.find(face), std::string::npos) << note;
    EXPECT_EQ(font, 0);
    EXPECT_EQ(style, -2) << "a style not offered stays as it was";
}

TEST_F(AttrDialogs, SelectMatchingSelectsTheTextsAlike) {
    GraphicObject *a = text(0, 0, 1, 12), *b = text(0, 2000, 1, 12), *c = text(0, 4000, 1, 20);
    ASSERT_TRUE(a && b && c);
    select(a);
    // The button ends the dialog by itself, so the script needs no step for OK.
    FormScript s{{[](VyrForm *f) { click(f, kTextSelect); }}};
    run(s, kCmdText);
    // b shares font and size with a, while c differs in size alone.
    EXPECT_TRUE(b->flags & kObjSelected);
    EXPECT_FALSE(c->flags & kObjSelected);
    EXPECT_EQ(textSize(a), 12) << "selecting changes nothing";
}

TEST_F(AttrDialogs, TheFillDialogAppliesTheChosenPatternToFillableObjects) {
    GraphicObject *r = rect(0, 0);
    GraphicObject *l = line(-4000, -4000, -2000, -2000);
    ASSERT_TRUE(r && l);
    select(r);
    select(l);
    // The line is selected too but has no interior, so its header must come out unchanged.
    const auto lineBefore = std::string(reinterpret_cast<const char *>(l), kObjHeaderSize);
    bool patternChosen = false;
    FormScript s{{[](VyrForm *f) {
                      const VyrObject &g = f->tree[kFillGrid];
                      // The grid has four columns and three rows, and the point is the middle of a
                      // cell. Counting from 0, row 1 and column 2 give 1 * 4 + 2, the pattern 6
                      // expected below. The click is queued, hence the check in the next step.
                      clickAt(f, kFillGrid, 2 * g.w / 4 + g.w / 8, g.h / 3 + g.h / 6);  // column 2, row 1
                  },
                  [&](VyrForm *f) {
                      // Clicking in the grid must also switch the choice to pattern, without a
                      // click on its button.
                      patternChosen = vyrObjIsSelected(f, kFillPatternChoice);
                      click(f, kFillOk);
                  }}};
    run(s, kCmdFill);
    EXPECT_TRUE(patternChosen);
    EXPECT_EQ(objFillKind(r), 3);
    EXPECT_EQ(r->fillPattern, 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(l), kObjHeaderSize), lineBefore);
    EXPECT_EQ(doc_->modified, 1);
}

TEST_F(AttrDialogs, AGradientsAngleSetInItsDialogIsKeptAndShownAgain) {
    constexpr int16_t kFillGradientChoice = 6, kFillColour = 11, kGradAngle = 4, kGradOk = 13;
    GraphicObject *r = rect(0, 0);
    ASSERT_TRUE(r);
    select(r);
    FormScript s{{[](VyrForm *f) {
                      click(f, kFillGradientChoice);
                      // Opens a second dialog on top of the fill dialog. The next step receives
                      // that one, where object numbers have other meanings.
                      clickAt(f, kFillColour, 2, 2);  // the gradient dialog, over this one
                  },
                  [](VyrForm *f) {
                      type(f, kGradAngle, "45");
                      click(f, kGradOk);
                  },
                  [](VyrForm *) {},  // the gradient dialog closes
                  [](VyrForm *f) { click(f, kFillOk); }}};
    run(s, kCmdFill);
    EXPECT_EQ(objFillKind(r), 4);
    // The field has two uses: with fill kind 4 it holds the gradient's angle, with kind 3 the
    // pattern number.
    EXPECT_EQ(r->fillPattern, 45) << "the object's gradient angle";
    // Opened again on the object's fill, the dialog shows the angle kept.
    VyrFillAttr fill{};
    // Starts from what the object stores and not from the first dialog's data, so the angle has to
    // survive the way through the record.
    objectFillToRecord(&fill, r);
    std::string shown;
    FormScript again{{[&](VyrForm *f) {
        shown = shownText(f, kGradAngle);
        click(f, kGradOk);
    }}};
    again.start();
    EXPECT_EQ(gradientDialog(&fill), 1);
    EXPECT_EQ(shown, "45");
    EXPECT_EQ(fill.gradientAngle, 45) << "OK with the angle as shown keeps it";
}

TEST_F(AttrDialogs, TheFillCommandWithNothingFillableChangesOnlyTheDefaults) {
    // A line is selected but cannot be filled, which the command must treat like an empty
    // selection.
    GraphicObject *l = line(-4000, -4000, -2000, -2000);
    ASSERT_TRUE(l);
    select(l);
    const auto before = records();
    FormScript s{{[](VyrForm *f) { click(f, kFillNone); }, [](VyrForm *f) { click(f, kFillOk); }}};
    run(s, kCmdFill);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(drawingDefaults.fill.interior, 0);
    EXPECT_EQ(doc_->attrs.fill.interior, 0);
}

TEST_F(AttrDialogs, TheMarkerCommandAppliesSymbolAndSizeToTheSelectedMarkers) {
    GraphicObject *m = marker(0, 0);
    GraphicObject *other = marker(3000, 0);
    ASSERT_TRUE(m && other);
    // Values unlike those of the first marker, so that a change spilling over to an unselected
    // marker would show.
    other->value1 = 2;
    other->value2 = 300;
    std::string shown;
    FormScript s{{[&](VyrForm *f) {
                      shown = shownText(f, kMarkSize);
                      const VyrObject &g = f->tree[kMarkGrid];
                      // Five columns and three rows, aimed at cell middles: 3/10 of the width is
                      // column 1, 3/6 of the height row 1. Symbols count from 1, so the cell is 1
                      // * 5 + 1 + 1 = 7.
                      clickAt(f, kMarkGrid, 3 * g.w / 10, 3 * g.h / 6);  // column 1, row 1: symbol 7
                      type(f, kMarkSize, "3");                          // mm
                  },
                  [](VyrForm *f) { click(f, kMarkOk); }}};
    // Nothing selected first: the dialog opens with 0.2 cm and sets the drawing's values.
    run(s, kCmdMarker);
    EXPECT_EQ(shown, "2");
    EXPECT_EQ(doc_->attrs.markerSymbol, 7);
    // 3 mm at 60 page units to the millimetre.
    EXPECT_EQ(doc_->attrs.markerSize, 180);
    // Selected only now, so the first run acted on the drawing's values and the second acts on
    // this marker.
    select(m);
    FormScript again{{[](VyrForm *f) {
                           const VyrObject &g = f->tree[kMarkGrid];
                           clickAt(f, kMarkGrid, 3 * g.w / 10, 5 * g.h / 6);  // column 1, row 2: symbol 12
                           type(f, kMarkSize, "25");
                       },
                       [](VyrForm *f) { click(f, kMarkOk); }}};
    run(again, kCmdMarker);
    // 25 mm is above the limit and becomes 190 hundredths of a centimetre, which is 1140 page
    // units.
    EXPECT_EQ(m->value2, 1140) << "2.5 cm is kept as 1.9 cm";
    EXPECT_EQ(m->value1, 12);
    EXPECT_EQ(other->value1, 2) << "unselected markers stay";
    EXPECT_EQ(other->value2, 300);
}

TEST(MarkerSizes, AFieldIsKeptWithinZeroAndOnePointNineCentimetres) {
    const struct Case {
        int16_t unit;
        double typed;
        int16_t hundredths;
    } cases[] = {{1, 2.5, 190}, {1, -1, 0}, {1, 0, 0}, {1, 0.35, 35}, {0, 5, 50}, {1, 2.0, 190}, {1, 1.99, 199}};
    for (const Case &c : cases) EXPECT_EQ(markerSizeFromField(c.unit, c.typed), c.hundredths) << c.typed;
}

TEST_F(AttrDialogs, ALineStyleReachesMarkersOnlyAsAWidthAndKeepsAChartSurfacesOutline) {
    GraphicObject *r = rect(0, 0), *surface = rect(-4000, 0), *m = marker(3000, 3000);
    ASSERT_TRUE(r && surface && m);
    // Outline mode 2 marks the surface and line type 1 the marker; both must outlast a command
    // that sets another outline and line type on the plain rectangle.
    setObjOutlineMode(surface, 2);
    setObjLineType(m, 1);
    for (GraphicObject *o : {r, surface, m}) select(o);
    std::string shown;
    FormScript s{{[](VyrForm *f) {
                      click(f, 28);  // the 0.03 cm preset
                      click(f, 8);   // dots
                  },
                  [&](VyrForm *f) {
                      // The width is read in a step of its own, after the preset has filled the
                      // field and before the outline is switched off.
                      shown = shownText(f, kLineWidth);
                      click(f, kLineNoOutline);
                  },
                  [](VyrForm *f) { click(f, kLineOk); }}};
    run(s, kCmdLine);
    EXPECT_EQ(shown, "0.3");  // in millimetres
    // 0.3 mm at 60 page units to the millimetre; the width reaches the three objects alike.
    for (GraphicObject *o : {r, surface, m}) EXPECT_EQ(o->lineWidth, 18);
    EXPECT_EQ(objLineType(r), 3);
    EXPECT_EQ(objOutlineMode(r), 0);
    EXPECT_EQ(objOutlineMode(surface), 2);
    EXPECT_EQ(objLineType(m), 1) << "a marker takes only the width";
}

TEST_F(AttrDialogs, TheLineStyleDialogListsStartAndEndKindsInOneOrder) {
    // Start kinds 2, 1, 0 are objects 15 to 17, end kinds 0, 2, 1 objects 20 to 22.
    auto row = [](VyrForm *f, std::initializer_list<int16_t> objects) {
        std::vector<std::pair<int16_t, std::string>> shown;
        // Pairs the position with the label, so that sorting puts the labels in order from left to
        // right whatever their object numbers are.
        for (int16_t n : objects) shown.emplace_back(f->tree[n].x, shownText(f, n));
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> labels;
        for (const auto &[x, label] : shown) labels.push_back(label);
        return labels;
    };
    std::vector<std::string> starts, ends;
    FormScript s{{[&](VyrForm *f) {
        starts = row(f, {15, 16, 17});
        ends = row(f, {20, 21, 22});
        click(f, kLineCancel);
    }}};
    run(s, kCmdLine);
    // Without this, two empty rows would compare as equal.
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts, ends) << "left to right, the start and end rows differ";
}

TEST_F(AttrDialogs, SelectMatchingLinesComparesTheWidthOfOutlinedObjects) {
    GraphicObject *a = rect(0, 0), *b = rect(-4000, 0), *c = rect(-4000, -4000), *d = rect(3000, 3000);
    ASSERT_TRUE(a && b && c && d);
    // Three share the width of 30, and c then loses its outline, so it differs from a in nothing
    // but that.
    a->lineWidth = b->lineWidth = c->lineWidth = 30;
    setObjOutlineMode(c, 0);
    d->lineWidth = 60;
    select(a);
    FormScript s{{[](VyrForm *f) { click(f, kLineSelect); }}};
    run(s, kCmdLine);
    EXPECT_TRUE(b->flags & kObjSelected);
    EXPECT_FALSE(c->flags & kObjSelected) << "no outline";
    EXPECT_FALSE(d->flags & kObjSelected) << "another width";
}

TEST_F(AttrDialogs, ALineStyleRecordConfirmedAsShownComesBackWhole) {
    // As the chart editor passes one: no select request, kinds that differ.
    LineStyleRecord r{VyrRgb4{10, 20, 30, 9}, 4, 125, -1, -1, 0, 1};
    // The whole record is compared afterwards, with the colour's fourth byte and the width of 125
    // that the dialog shows rounded.
    const LineStyleRecord before = r;
    int16_t colourFlag = 0;
    // Both start as true, so the false expected later has to come from the dialog's controls.
    bool selectOffered = true, outlineOffered = true;
    FormScript s{{[&](VyrForm *f) {
        selectOffered = pfCtlEnabled(f->clientWindow, kLineSelect);
        outlineOffered = pfCtlEnabled(f->clientWindow, kLineNoOutline);
        click(f, kLineOk);
    }}};
    s.start();
    EXPECT_EQ(lineStyleDialog(kUnitMm, &r, &colourFlag), 1);
    EXPECT_FALSE(selectOffered);
    EXPECT_FALSE(outlineOffered);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(colourFlag, 0);
}

TEST(ColourChannels, PercentsBecomeChannelsAndBack) {
    const struct Case {
        int16_t percent, channel;
    } cases[] = {{100, 255}, {50, 128}, {0, 0}, {1, 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(percentToChannel(c.percent), c.channel) << c.percent;
        EXPECT_EQ(channelToPercent(c.channel), c.percent) << c.channel;
    }
    const VyrRgb colour{200, 30, 90};
    for (int16_t model : {kColourRgb, kColourCmy}) {
        int16_t ch[3];
        // Channels run from 0 to 255 and not in percents, which is why the colour must return
        // exactly in both models; 30 would not survive a whole percent.
        colourToChannels(colour, model, ch);
        const VyrRgb back = channelsToColour(ch, model);
        EXPECT_EQ(back.red, 200);
        EXPECT_EQ(back.green, 30);
        EXPECT_EQ(back.blue, 90);
    }
    int16_t cmy[3];
    colourToChannels(colour, kColourCmy, cmy);
    // Cyan is the complement of red, 255 - 200.
    EXPECT_EQ(cmy[0], 55);
}

// Editing the palette saves it to the user's configuration, so this fixture points that directory
// at a scratch folder and puts the old setting back afterwards. Palette and colour model are
// globals and are reset, so that one test does not see the edits of another.
class ColourDialog : public AttrDialogs {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AttrDialogs::SetUp());
        const char *old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because setenv below may invalidate the pointer. hadConfig_ keeps an
        // unset variable apart from an empty one, which TearDown has to restore differently.
        savedConfig_ = old ? old : "";
        hadConfig_ = old != nullptr;
        config_ = testpaths::scratchDir() + "/config";
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        buildDefaultPalette();
        // The typed fields are red, green and blue only in this model.
        colourDialogModel = kColourRgb;
    }
    void TearDown() override {
        if (hadConfig_) setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        buildDefaultPalette();
        AttrDialogs::TearDown();
    }
    std::string config_, savedConfig_;
    bool hadConfig_ = false;
};

TEST_F(ColourDialog, TypedPercentsBecomeTheColour) {
    const struct Case {
        const char *typed;
        uint8_t red;
    } cases[] = {{"100", 255}, {"50", 128}, {"0", 0}};
    for (const Case &c : cases) {
        VyrRgb colour{10, 20, 30};
        FormScript s{{[c](VyrForm *f) { type(f, kColRed, c.typed); }, [](VyrForm *f) { click(f, kColOk); }}};
        s.start();
        EXPECT_EQ(colorDialog(&colour), 1);
        EXPECT_EQ(colour.red, c.red) << c.typed;
        // Untouched channels must not be rebuilt from the percents shown: 30 is shown as 12
        // percent, and 12 percent would come back as 31.
        EXPECT_EQ(colour.green, 20);
        EXPECT_EQ(colour.blue, 30);
    }
}

TEST_F(ColourDialog, ChangingAChannelOfAChosenCellEditsThePaletteAndKeepsIt) {
    VyrRgb colour{0, 0, 0};
    std::vector<std::string> shown;
    FormScript s{{[](VyrForm *f) {
                      // Entry 72 lies in column 4, row 8 of the grid.
                      const VyrObject &g = f->tree[kColGrid];
                      // Sixteen cells each way with a line of one pixel between them, so cw and ch
                      // are the inner sizes and cw + 1 the distance from cell to cell.
                      const int cw = (g.w - 1) / 16 - 1, ch = (g.h - 1) / 16 - 1;
                      // What the division by 16 leaves over becomes the margin, split at the left
                      // and taken at the top. Entries run down the columns: 4 * 16 + 8 is 72.
                      const int left = ((g.w - 1) % 16 + 1) / 2, top = std::max(0, (g.h - 1) % 16 - 2);
                      clickAt(f, kColGrid, left + 4 * (cw + 1) + cw / 2, top + 8 * (ch + 1) + ch / 2);
                  },
                  [&](VyrForm *f) {
                      for (int16_t n = kColRed; n < kColRed + 3; ++n) shown.push_back(shownText(f, n));
                      type(f, kColGreen, "50");
                  },
                  [](VyrForm *f) { click(f, kColCancel); }}};
    s.start();
    EXPECT_EQ(colorDialog(&colour), 0);
    // The click loaded the entry's colour into the fields, in percents: pure red.
    EXPECT_EQ(shown, (std::vector<std::string>{"100", "0", "0"}));
    EXPECT_EQ(colourPalette[72].red, 255);
    EXPECT_EQ(colourPalette[72].green, 128) << "the palette is edited in place, whatever the exit";
    EXPECT_EQ(colour.red, 0) << "cancelled: the caller's colour stays";
    // The changed palette is the user's from now on.
    buildDefaultPalette();
    ASSERT_EQ(loadPaletteFile((config_ + "/zelk/ZELK.PAL").c_str()), 1);
    EXPECT_EQ(colourPalette[72].green, 128);
}

}  // namespace

namespace {

// Each dialog shown and photographed from the screen, frame and all, where
// ZELK_ATTR_SCREENSHOT names a path prefix (under an X display with a window manager).
void photograph(VyrForm *f, const std::string &name) {
    // Half a second in ten turns, handling events in between, so that the window manager can place
    // and draw the window before the picture is taken.
    for (int i = 0; i < 10; ++i) {
        pfProcessEvents();
        usleep(50000);
    }
    const std::string path = std::string(std::getenv("ZELK_ATTR_SCREENSHOT")) + "-" + name + ".png";
    EXPECT_TRUE(pfFormGrab(f->frameWindow, path.c_str()));
    const std::string command = "import -window root '" + path + ".screen.png' 2>/dev/null";
    // The picture of the whole screen depends on an outside tool; if that fails, whatever it left
    // is removed and the test goes on with the grab above.
    if (std::system(command.c_str()) != 0) std::remove((path + ".screen.png").c_str());
    // Leaves the dialog without applying it, which also lets the waiting command return.
    pfTestPostKey(f->clientWindow, PfKey::Escape);
}

TEST_F(AttrDialogs, Screenshot) {
    // Skipping here also protects photograph(), which builds a string from the variable and needs
    // it to be set.
    if (!std::getenv("ZELK_ATTR_SCREENSHOT")) GTEST_SKIP() << "set ZELK_ATTR_SCREENSHOT to a path prefix";
    GraphicObject *t = text(0, 0, 1, 12);
    ASSERT_TRUE(t);
    select(t);
    for (const auto &[id, name] : std::vector<std::pair<int16_t, std::string>>{
             {kCmdText, "text"}, {kCmdLine, "line"}, {kCmdFill, "fill"}, {kCmdMarker, "marker"}}) {
        // The name is copied into the lambda under its own name, as a structured binding cannot be
        // captured directly before C++20.
        FormScript s{{[name = name](VyrForm *f) { photograph(f, name); }}};
        run(s, id);
    }
    VyrRgb colour{200, 40, 40};
    FormScript c{{[](VyrForm *f) { photograph(f, "colour"); }}};
    c.start();
    colorDialog(&colour);
    // A copy, so that the dialog works on this record and not on the global defaults.
    VyrFillAttr fill = drawingDefaults.fill;
    FormScript g{{[](VyrForm *f) { photograph(f, "gradient"); }}};
    g.start();
    gradientDialog(&fill);
}

}  // namespace
