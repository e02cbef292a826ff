// Drawing windows: opening, titles, the page, the view and the window's events.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/drawing/drawcoord.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/drawview.h"
#include "app/drawing/pageformat.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrmenu.h"
#include "tests/app/drawing/drawwin_fixture.h"

using namespace drawwintest;
namespace fs = std::filesystem;

// Drives a drawing window by menu commands, window events and direct calls, and checks the
// document, the menu states and the painted pixels. The fixture supplies window_ and its document
// doc_, which starts as an untitled drawing. Message boxes are scripted: answers() holds the
// replies to come and boxes() keeps the texts that were shown, so a test queues its reply before
// the call that asks. Pixel tests repaint first and find their probe points by mapping page units
// through screenVgc, so these follow the current zoom and scroll position.
TEST_F(DrawingWindow, OpensAnUntitledA4LandscapePageAtFullSize) {
    EXPECT_STREQ(doc_->fileName, "Drawing 1");
    EXPECT_EQ(doc_->untitledNumber, 1);
    EXPECT_EQ(doc_->hasFileName, 0);
    EXPECT_EQ(doc_->orientation, 0);
    EXPECT_EQ(doc_->paperSystem, 0);
    EXPECT_EQ(doc_->paperIndex, 1);
    EXPECT_EQ(doc_->marginIndex, 0);
    // At 600 units to the centimetre, 297 mm is 29.7 * 600 = 17820 and 210 mm is 12600. The origin
    // lies in the middle of the page, so its left edge is -17820 / 2 = -8910.
    EXPECT_EQ(doc_->page.w, 17820);
    EXPECT_EQ(doc_->page.h, 12600);
    EXPECT_EQ(doc_->page.x, -8910);
    EXPECT_EQ(doc_->page.y, -6300);
    EXPECT_DOUBLE_EQ(doc_->zoom, 1.0);
    // The area is cut to whole steps of 24 pixels, the unit in which scrollX counts.
    EXPECT_EQ(window_->workArea.w % 24, 0);
    EXPECT_EQ(window_->workArea.h % 24, 0);
    EXPECT_GT(window_->workArea.x, 0) << "the tool palette stands left of the drawing area";
    EXPECT_TRUE(boxes().empty());
}

TEST_F(DrawingWindow, UntitledNumbersAreReusedLowestFirst) {
    VyrWindow *second = openDrawing("", 0, 1, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(drawingOf(second)->fileName, "Drawing 2");
    // Closing the first window frees number 1 while 2 stays in use, so the next drawing becomes 1
    // and not 3.
    ASSERT_EQ(vyrWinDelete(window_), 1);
    VyrWindow *third = openDrawing("", 0, 1, 1);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(drawingOf(third)->fileName, "Drawing 1");
    // The window that window_ pointed to is gone; the third takes its place so that the pointer is
    // valid again.
    window_ = third;
}

TEST_F(DrawingWindow, AnOpenFileIsBroughtToTheFrontAndAMissingOneAsked) {
    const std::string missing = testpaths::scratchDir() + "/missing.zgf";
    // A file left by an earlier run would open normally and the question would not come up.
    fs::remove(missing);
    // The third argument decides whether the user may be asked: with 0 a missing file just gives
    // null, with 1 a box offers to create it.
    EXPECT_EQ(openDrawing(missing.c_str(), 0, 0, 1), nullptr) << "non-interactive: silent";
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(openDrawingFile(missing.c_str()), 0);
    answers().push_back(0);  // do not create it
    EXPECT_EQ(openDrawing(missing.c_str(), 0, 1, 1), nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("missing.zgf"), std::string::npos);
    answers().push_back(1);  // create it
    VyrWindow *made = openDrawing(missing.c_str(), 0, 1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(drawingOf(made)->fileName, missing.c_str());
    EXPECT_EQ(drawingOf(made)->hasFileName, 1);
    EXPECT_EQ(drawingOf(made)->untitledNumber, 0);
    // Counted after the window was made: opening the same name again must return that window and
    // leave the count alone.
    const int16_t before = vyrWinCount(1, kDrawingWindowClass, 0);
    EXPECT_EQ(openDrawing(missing.c_str(), 0, 1, 1), made);
    EXPECT_EQ(vyrWinCount(1, kDrawingWindowClass, 0), before);
    EXPECT_EQ(findDrawingWindow(missing.c_str()), made);
}

TEST_F(DrawingWindow, AnEmptyDrawingFileOpensAsANewNamedDrawing) {
    const std::string empty = testpaths::scratchDir() + "/empty.zgf";
    // A file of no bytes is not treated as damaged: it opens without a box even though asking is
    // turned off.
    testpaths::writeFile(empty, "");
    VyrWindow *w = openDrawing(empty.c_str(), 0, 0, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(drawingOf(w)->fileName, empty.c_str());
    EXPECT_EQ(drawingOf(w)->hasFileName, 1);
    EXPECT_EQ(drawingOf(w)->untitledNumber, 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(DrawingWindow, MenuStatesFollowTheDocument) {
    EXPECT_EQ(state(28), 0) << "Save of an untitled drawing";
    EXPECT_EQ(state(29), kMenuEnabled);
    EXPECT_EQ(state(87), kMenuEnabled | kMenuUnchecked);
    EXPECT_EQ(state(43), 0) << "Cut without a selection";
    EXPECT_EQ(state(33), 0) << "Export of an empty drawing";
    EXPECT_EQ(state(121), 0) << "Redraw chart of a plain drawing";
    EXPECT_EQ(state(23), kMenuAskDesk) << "New is the desk's";
    // The states are worked out from selectionCount and currentTool, so setting these is enough
    // and no object has to exist.
    doc_->selectionCount = 1;
    EXPECT_EQ(state(43), kMenuEnabled);
    EXPECT_EQ(state(93), 0) << "Group needs two";
    EXPECT_EQ(state(114), 0);
    EXPECT_EQ(state(105), kMenuEnabled);
    doc_->currentTool = kToolRectangle;
    EXPECT_EQ(state(105), 0) << "Mirror only with the selection tool";
    EXPECT_EQ(state(100), 0);
    doc_->currentTool = kToolSelect;
    doc_->selectionCount = 2;
    EXPECT_EQ(state(93), kMenuEnabled);
    // This command needs exactly two selected objects: it is off with one, on with two and off
    // again with three.
    EXPECT_EQ(state(114), kMenuEnabled);
    doc_->selectionCount = 3;
    EXPECT_EQ(state(114), 0);
    ASSERT_EQ(command(87), 1);
    EXPECT_EQ(state(87), kMenuEnabled | kMenuChecked);
    doc_->hasFileName = 1;
    EXPECT_EQ(state(28), kMenuEnabled);
}

TEST_F(DrawingWindow, WhileBusyCommandsKeysDropsAndClosingAreRefused) {
    // Switching painting off is what marks the window as busy for every check up to the matching
    // call with 0.
    vyrWinSetNoPaint(window_, 1);
    for (int16_t id : {27, 29, 61, 79, 81, 87}) EXPECT_EQ(state(id) & kMenuEnabled, 0) << id;
    EXPECT_EQ(state(23), kMenuAskDesk);
    const double zoom = doc_->zoom;
    // The result 1 means handled, which keeps the command from travelling on to the desk; the
    // unchanged zoom shows that it was not carried out.
    EXPECT_EQ(command(83), 1) << "refused, not passed to the desk";
    EXPECT_DOUBLE_EQ(doc_->zoom, zoom);
    EXPECT_EQ(command(87), 1);
    EXPECT_EQ(doc_->rulersShown, 0);
    doc_->selectionCount = 1;
    VyrKeyEvent key{6, 2, 4, 0};
    EXPECT_EQ(vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&key), 0), 1);
    const std::string picture = testpaths::scratchDir() + "/dropped.gem";
    EXPECT_EQ(vyrWinSendEvent(window_, evDragOver, kFileTypeGem, 0), 0);
    EXPECT_EQ(vyrWinSendEvent(window_, evDrop, reinterpret_cast<intptr_t>(picture.c_str()), kFileTypeGem), 0);
    // A modified drawing would normally bring up the save question, so the 0 with no box shows
    // that the busy check comes before it.
    doc_->modified = 1;
    EXPECT_EQ(vyrWinSendEvent(window_, evQueryClose, 0, 0), 0);
    EXPECT_TRUE(boxes().empty()) << "the close question is not even asked";
    vyrWinSetNoPaint(window_, 0);
    // Once painting is on again the same events work, so the refusals above came from the busy
    // state alone. The other file type is still turned away because a drawing does not take it.
    EXPECT_EQ(vyrWinSendEvent(window_, evDragOver, kFileTypeGem, 0), 1);
    EXPECT_EQ(vyrWinSendEvent(window_, evDragOver, kFileTypeZtf, 0), 0);
    EXPECT_EQ(command(83), 1);
    EXPECT_DOUBLE_EQ(doc_->zoom, 2.0);
}

// A dropped picture that cannot be read says so and leaves the drawing as it was.
TEST_F(DrawingWindow, ADroppedDamagedPictureIsReportedAndAddsNothing) {
    const std::string picture = testpaths::scratchDir() + "/dropped.gem";
    // The length is given because the data ends in a zero byte, which a plain C string would drop.
    // One file serves all the cases: the type sent with the event chooses the reader, not the
    // file's extension.
    testpaths::writeFile(picture, std::string("\xFF\xFF\x0F\x00", 4));
    const struct {
        FileType type;
        const char *says;
    } cases[] = {{kFileTypeGem, "cannot be read"},
                 {kFileTypeZgf, "is not a drawing file"},
                 {kFileTypeWmf, "cannot be read"},
                 {kFileTypeMet, "cannot be read"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Cleared for each case so that the size check counts only the box of this drop.
        boxes().clear();
        // Dragging over is judged by type alone and accepted; the contents matter only at the
        // drop, which then returns 0.
        EXPECT_EQ(vyrWinSendEvent(window_, evDragOver, c.type, 0), 1);
        EXPECT_EQ(vyrWinSendEvent(window_, evDrop, reinterpret_cast<intptr_t>(picture.c_str()), c.type), 0);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].find(c.says), std::string::npos) << boxes()[0];
        EXPECT_EQ(objListCount(doc_->objects, 1), 0);
        EXPECT_EQ(doc_->modified, 0);
    }
}

TEST_F(DrawingWindow, TheCloseQuestionIsAskedOnlyForAModifiedDrawing) {
    EXPECT_EQ(vyrWinSendEvent(window_, evQueryClose, 0, 0), 1);
    EXPECT_TRUE(boxes().empty());
    doc_->modified = 1;
    answers().push_back(2);  // cancel
    EXPECT_EQ(vyrWinSendEvent(window_, evQueryClose, 0, 0), 0);
    answers().push_back(1);  // discard
    EXPECT_EQ(vyrWinSendEvent(window_, evQueryClose, 0, 0), 1);
    doc_->openedByMacro = 1;
    // The boxes of the two questions above would otherwise spoil the check that no new one came
    // up.
    testsupport::clearBoxes();
    EXPECT_EQ(vyrWinSendEvent(window_, evQueryClose, 0, 0), 1);
    EXPECT_TRUE(boxes().empty());
    // The end of the macro takes the mark off the document.
    EXPECT_EQ(vyrWinSendEvent(window_, evMacroEnd, 0, 0), 1);
    EXPECT_EQ(doc_->openedByMacro, 0);
}

TEST_F(DrawingWindow, AFailedSaveOnClosingKeepsTheWindowAndAsksOnce) {
    // Every box answers its default, Save; the save cannot succeed.
    doc_->modified = 1;
    doc_->hasFileName = 1;
    // The folder does not exist, so writing the file is bound to fail while the drawing still
    // counts as named.
    std::snprintf(doc_->fileName, sizeof doc_->fileName, "%s/no/such/folder/kept.ZDR",
                  testpaths::scratchDir().c_str());
    testsupport::clearBoxes();
    EXPECT_EQ(vyrWinDelete(window_), 0);
    // Stops the test if the window was deleted, since doc_ is read right after this.
    ASSERT_EQ(drawingOf(window_), doc_) << "the window stays open";
    EXPECT_EQ(doc_->modified, 1);
    int questions = 0;
    // Only boxes with the question's words are counted, because the failed save may put up a box
    // of its own.
    for (const std::string &b : boxes()) questions += b.find("not saved") != std::string::npos;
    EXPECT_EQ(questions, 1);
}

TEST_F(DrawingWindow, SavingAnUntitledDrawingWritesNothingIntoTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // The untitled name has no folder, so a save would land in the current one. The test moves to
    // the scratch folder for this and returns afterwards.
    fs::current_path(testpaths::scratchDir());
    fs::remove("Drawing 1");
    command(28);
    EXPECT_FALSE(fs::exists("Drawing 1"));
    fs::current_path(before);
}

TEST_F(DrawingWindow, ZoomCommandsAndThePreviousView) {
    command(83);
    EXPECT_DOUBLE_EQ(doc_->zoom, 2.0);
    EXPECT_DOUBLE_EQ(doc_->previousZoom, 1.0);
    // The scroll position at 200 %, which the previous view has to bring back along with the zoom.
    const int32_t sx = window_->scrollX, sy = window_->scrollY;
    command(82);
    EXPECT_DOUBLE_EQ(doc_->zoom, 1.0);
    command(84);
    EXPECT_DOUBLE_EQ(doc_->zoom, 2.0);
    EXPECT_EQ(window_->scrollX, sx);
    EXPECT_EQ(window_->scrollY, sy);
    // Going back twice ends at 100 % again: the command exchanges the current and the previous
    // view instead of working down a history.
    command(84);
    EXPECT_DOUBLE_EQ(doc_->zoom, 1.0);
    command(81);
    int32_t pw = 0, ph = 0;
    pagePixels(window_, &pw, &ph);
    const double fit = std::min(double(window_->workArea.w) / pw, double(window_->workArea.h) / ph);
    EXPECT_DOUBLE_EQ(doc_->zoom, std::clamp(fit, kZoomMin, kZoomMax));
    EXPECT_EQ(window_->scrollX, 0);
    EXPECT_EQ(window_->scrollY, 0);
}

TEST_F(DrawingWindow, ZoomKeepsTheCentreAndStaysWithinItsLimits) {
    command(82);
    // Say the area is 480 pixels wide: the centre is 240 + 10 * 24 = 480, which becomes 960 at 200
    // %, so scrollX should be (960 - 240) / 24 = 30. Scrolling in whole steps can miss by up to 24
    // pixels.
    window_->scrollX = 10;
    window_->scrollY = 5;
    command(83);
    // The view's centre at 100 % lands at the view's centre at 200 %, within a scroll unit.
    const int64_t cx1 = window_->workArea.w / 2 + 24 * 10, cx2 = window_->workArea.w / 2 + 24 * int64_t{window_->scrollX};
    EXPECT_NEAR(double(cx2), 2.0 * cx1, 24.0);
    doc_->zoom = 100.0;
    // With kZoomAsSet the zoom is taken from the document and written back clamped, so a caller
    // may store a value out of range first.
    setViewZoom(window_, kZoomAsSet, 0);
    EXPECT_DOUBLE_EQ(doc_->zoom, kZoomMax);
    // At the largest zoom the page still maps to its full size on the device.
    int32_t pw = 0, ph = 0;
    pagePixels(window_, &pw, &ph);
    VyrRect device;
    vyrVgcMapRect(doc_->screenVgc, 2, &doc_->page, &device);
    EXPECT_NEAR(device.w, pw * kZoomMax, pw * kZoomMax * 0.01);
    EXPECT_GE(window_->scrollX, 0);
    EXPECT_LE(window_->scrollX, window_->extentX);
    doc_->zoom = 0.01;
    setViewZoom(window_, kZoomAsSet, 0);
    EXPECT_DOUBLE_EQ(doc_->zoom, kZoomMin);
    // At the smallest zoom no scroll offset may remain from the enlarged view.
    EXPECT_EQ(window_->scrollX, 0);
}

TEST_F(DrawingWindow, RulersMoveTheDrawingArea) {
    const VyrRect before = window_->workArea;
    command(87);
    // The rulers take 24 pixels at the left and top. The origin moves by as much as the width
    // shrinks, so the right edge stays put and the width remains a multiple of 24.
    EXPECT_EQ(window_->workArea.x, before.x + 24);
    EXPECT_EQ(window_->workArea.y, before.y + 24);
    EXPECT_EQ(window_->workArea.w, before.w - 24);
    command(87);
    EXPECT_EQ(window_->workArea.x, before.x);
    EXPECT_EQ(window_->workArea.h, before.h);
}

TEST_F(DrawingWindow, WindowPageSizeRefusesMoreThan3200) {
    const VyrRect page = doc_->page;
    // A refused size returns 0 and leaves the page as it was.
    EXPECT_EQ(setWindowPageSize(window_, 3201, 1700), 0);
    EXPECT_EQ(doc_->page.w, page.w);
    // Taller than wide, so the page turns to portrait: orientation 1 and a width of 12600 units.
    EXPECT_EQ(setWindowPageSize(window_, 1700, 2570), 1);
    EXPECT_EQ(doc_->orientation, 1);
    EXPECT_EQ(doc_->marginIndex, 1);
    EXPECT_EQ(doc_->page.w, 12600);
}

TEST_F(DrawingWindow, PaintsThePageWhiteAndItsSurroundGrey) {
    command(81);  // the whole page, with grey beside it
    repaint();
    VyrRect page;
    vyrVgcMapRect(doc_->screenVgc, 2, &doc_->page, &page);
    const VyrRect &work = window_->workArea;
    EXPECT_EQ(pixel(page.x + 3, page.y + 3), 0xFFFFFFu);
    const int rightOfPage = page.x + page.w + 2, belowPage = page.y + page.h + 2;
    // Which side shows the grey strip depends on the window's proportions. One of them must, or
    // both checks below would be skipped.
    ASSERT_TRUE(rightOfPage < work.x + work.w || belowPage < work.y + work.h) << "the whole page leaves a strip";
    if (rightOfPage < work.x + work.w) {
        EXPECT_EQ(pixel(rightOfPage, page.y + 5), 0xDEDEDEu);
    }
    if (belowPage < work.y + work.h) {
        EXPECT_EQ(pixel(page.x + 5, belowPage), 0xDEDEDEu);
    }
    // The printable frame is dotted 1 cm inside the page.
    int16_t fx = 0, fy = 0;
    vyrVgcMap(doc_->screenVgc, 2, static_cast<int16_t>(doc_->page.x + 600), 0, &fx, &fy);
    // Only the middle half of the page's height is scanned, page.h / 2 pixels in all. A solid line
    // would darken each of them, so a count between 0 and that number means dots.
    int dark = 0;
    for (int y = page.y + page.h / 4; y < page.y + page.h * 3 / 4; ++y) dark += pixel(fx, y) != 0xFFFFFFu;
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, page.h / 2) << "dotted, not solid";
}

TEST_F(DrawingWindow, TheGridIsALatticeOfDotsEveryStep) {
    doc_->gridVisible = 1;
    doc_->gridStep = 1.0;
    command(82);
    repaint();
    VyrRect page;
    vyrVgcMapRect(doc_->screenVgc, 2, &doc_->page, &page);
    // Dots at world (2 cm, 2 cm) and (3 cm, 2 cm), none half-way.
    auto at = [&](double xcm, double ycm) {
        int16_t x = 0, y = 0, dx = 0, dy = 0;
        // Two steps: centimetres become page units here, and the next call turns those into the
        // pixel to read.
        worldToDevice(doc_->screenVgc, xcm, ycm, &x, &y);
        vyrVgcMap(doc_->screenVgc, 2, x, y, &dx, &dy);
        return pixel(dx, dy);
    };
    EXPECT_NE(at(2, 2), 0xFFFFFFu);
    EXPECT_NE(at(3, 2), 0xFFFFFFu);
    EXPECT_NE(at(2, 4), 0xFFFFFFu) << "copied rows keep the dots";
    EXPECT_EQ(at(2.5, 2.5), 0xFFFFFFu);
}

TEST_F(DrawingWindow, RulersAreDrawnInTheDialogColourWithTicks) {
    command(87);
    repaint();
    const VyrRect &work = window_->workArea;
    // Half-way up the 24 pixel strip above the drawing area.
    const uint32_t background = pixel(work.x + 3, work.y - 12);
    EXPECT_NE(background, 0xFFFFFFu);
    int ticks = 0;
    // Counts the black pixels in the row 3 pixels above the drawing area, across its whole width,
    // where the ticks cross it.
    for (int x = work.x; x < work.x + work.w; ++x) ticks += pixel(x, work.y - 3) == 0u;
    EXPECT_GT(ticks, 5);
}

TEST_F(DrawingWindow, ASettingsChangeReturnsTheViewTo100Percent) {
    command(83);
    // The view was at 200 %, so the 1.0 below can only come from this event.
    EXPECT_EQ(vyrWinSendEvent(window_, evSettingsChanged, 80, 0), 1);
    EXPECT_DOUBLE_EQ(doc_->zoom, 1.0);
}

// The right button gives its own gesture, and a second click makes a double only without
// modifiers: with modifier value 3 it falls back to plain. Value 3 on a single click is shift and
// 8 is alt, while 4 changes nothing.
TEST_F(DrawingWindow, GesturesOfPresses) {
    struct Case {
        VyrMouseEvent m;
        int16_t gesture;
    } cases[] = {
        {{2, 1, 1, 0, 0, 0}, kGestureRight},  {{1, 1, 2, 0, 0, 0}, kGestureDouble},
        {{1, 1, 1, 0, 0, 3}, kGestureShift},  {{1, 1, 1, 0, 0, 8}, kGestureAlt},
        {{1, 1, 1, 0, 0, 4}, kGesturePlain},  {{1, 1, 2, 0, 0, 3}, kGesturePlain},
    };
    for (const Case &c : cases) EXPECT_EQ(gestureOf(&c.m), c.gesture);
}

TEST_F(DrawingWindow, ARedispatchedPressIsFreedAlsoWhenRefused) {
    vyrWinSetNoPaint(window_, 1);
    // Allocated on the heap because the window takes the copy over and frees it, so the test must
    // not free it as well.
    auto *copy = static_cast<VyrMouseEvent *>(vyrMalloc(sizeof(VyrMouseEvent)));
    copy->button = 1;
    copy->pressed = 1;
    EXPECT_EQ(vyrWinSendEvent(window_, evRedispatchButton, reinterpret_cast<intptr_t>(copy), 0), 1);
    vyrWinSetNoPaint(window_, 0);
}

TEST_F(DrawingWindow, TheLargestZoomKeepsItsScaleAtEveryScreenResolution) {
    for (int16_t dpi : {60, 100, 120}) {
        vyrVgcSetParam(doc_->screenVgc, 1, dpi);
        doc_->zoom = kZoomMax;
        // Run again after each change of resolution so that the mapping is rebuilt for the new
        // value.
        setViewZoom(window_, kZoomAsSet, 0);
        // Pixels for one page unit: dpi / 2.54 for a centimetre, divided by its 600 units, times
        // the zoom. At 100 dpi and 100 % that is about 0.0656.
        const double perUnit = dpi / 2.54 / 600.0 * kZoomMax;
        EXPECT_NEAR(vyrVgcMapX(doc_->screenVgc, 2, 10000), 10000 * perUnit, 2.0) << dpi << " dpi";
        // Direction 1 maps pixels back to page units, so it divides by the same scale.
        EXPECT_NEAR(vyrVgcMapX(doc_->screenVgc, 1, 1000), 1000 / perUnit, 2.0) << dpi << " dpi";
    }
    // Puts the screen's resolution back to 80.
    vyrVgcSetParam(doc_->screenVgc, 1, 80);
}

namespace {
// Recognisable values: finding them in drawingDefaults shows that the module asked this source.
void prefsWithText(DrawingPreferences *p) {
    p->textFont = 3;
    p->textSize = 17;
}
}  // namespace

TEST_F(DrawingWindow, TheModuleStartsWithItsClassesDefaultsClipboardAndFormat) {
    // Set before init_graf, which reads the preferences while it starts, and taken away again
    // afterwards so that later starts do not call this function.
    setDrawingPreferencesSource(prefsWithText);
    ASSERT_EQ(init_graf(), 1);
    setDrawingPreferencesSource(nullptr);
    EXPECT_NE(graphicClass(kObjRect)->draw, nullptr);
    EXPECT_NE(graphicClass(kObjPath)->hitTest, nullptr);
    EXPECT_EQ(drawingDefaults.textFont, 3);
    EXPECT_EQ(drawingDefaults.textSize, 17);
    EXPECT_NE(objectClipboard, nullptr);
    EXPECT_NE(vyrClipFormatId(kGraphicClipboardFormat), 0u);
    EXPECT_EQ(exitGraf(), 1);
    // The clipboard and the defaults are shared by the whole program, so both are put back for the
    // tests that follow.
    destroyObjectClipboard();
    initGraphicDefaults();
}
