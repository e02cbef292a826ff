// The layer's own controls: list wrappers, user-drawn and image buttons,
// painted push buttons and the 3-D frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "pf_control.h"
#include "pf_form.h"
#include "pf_gfx.h"
#include "pf_system.h"
#include "test_form_support.h"
#include "test_paths.h"

namespace {

enum : int16_t {
    kList = 2, kDrop = 3, kDrawn = 4, kBareDrawn = 5, kRound = 7, kSquare = 8, kPlainImage = 9, kApply = 10,
    kDots = 11, kInfo = 12, kCancel = 13, kOk = 14,
};

int silentBox(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

const std::string &libraryPath() {
    static const std::string path = coretest::controlsLibrary("CONTROLS2.LIB", false);
    return path;
}

using coretest::g_heard;
using coretest::hearing;

struct Drawn {
    int calls = 0;
    int16_t x = -1, y = -1, deviceHeight = 0, objectHeight = 0;
    VyrRect update{};
    uint32_t topLeft = 0, bottomLeft = 0;
};

void drawRedCorner(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *userData, const VyrRect *update) {
    auto *d = static_cast<Drawn *>(userData);
    ++d->calls;
    d->x = x;
    d->y = y;
    d->deviceHeight = vgc->deviceHeight;
    d->objectHeight = object->h;
    if (update) d->update = *update;
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillDefault;
    vgc->fill.interior = 1;
    vgc->fill.perimeter = 0;
    vgc->fill.rgb = VyrRgb4{255, 0, 0, 0};
    VyrBox box{0, 0, 3, 3};  // the top-left corner: y grows downwards
    vyrVgcBar(vgc, &box);
    d->topLeft = pfGfxPixel(vgc->ps, 1, pfGfxHeight(vgc->ps) - 2);
    d->bottomLeft = pfGfxPixel(vgc->ps, 1, 1);
}

struct Mouse {
    int16_t pressed, kind, x, y;
};
std::vector<Mouse> g_mouse;
int16_t recordMouse(VyrObject *, int16_t pressed, int16_t kind, int16_t x, int16_t y, void *) {
    g_mouse.push_back(Mouse{pressed, kind, x, y});
    return 0;
}

class Controls : public ::testing::Test {
protected:
    VyrForm form{};

    void SetUp() override {
        pfSetMessageBoxHook(silentBox);
        coretest::forgetHearing();
        g_mouse.clear();
        ASSERT_NO_FATAL_FAILURE(coretest::startLayer(libraryPath()));
    }
    void TearDown() override {
        vyrFormFree(&form);
        coretest::endLayer();
    }
    void load(VyrFormCallback cb = hearing) { ASSERT_EQ(vyrFormLoad(&form, "TESTCTL", 0, cb), 1); }
    PfWindow *client() const { return form.clientWindow; }
    static void settle() {
        for (int i = 0; i < 4; ++i) pfProcessEvents();
    }
};

TEST_F(Controls, ListsAreFilledAtThePositionsAsked) {
    load();
    VyrList list{};
    list.form = &form;
    EXPECT_EQ(vyrListAttach(&list, &form, 1), 0);  // the title has no control
    ASSERT_EQ(vyrListAttach(&list, &form, kList), 1);
    EXPECT_EQ(list.form, &form);
    EXPECT_EQ(vyrListInsert(&list, 0, "first"), 1);
    EXPECT_EQ(vyrListInsert(&list, 1, "second"), 1);
    EXPECT_EQ(vyrListInsert(&list, 0, nullptr), 1);
    EXPECT_EQ(vyrListInsert(&list, 9, "far"), 0);  // lands at the end instead
    EXPECT_EQ(vyrListInsert(&list, -1, "end"), 0);
    ASSERT_EQ(pfListCount(client(), kList), 5);
    EXPECT_EQ(pfListText(client(), kList, 0), "");
    EXPECT_EQ(pfListText(client(), kList, 1), "first");
    EXPECT_EQ(pfListText(client(), kList, 3), "far");
    EXPECT_EQ(vyrListGetSel(&list), -1);
    EXPECT_EQ(vyrListSelect(&list, 2, 1), 1);
    EXPECT_EQ(vyrListGetSel(&list), 2);
    EXPECT_EQ(vyrListSelect(&list, 2, 0), 1);
    EXPECT_EQ(vyrListGetSel(&list), -1);
    vyrListDelete(&list, 0);
    EXPECT_EQ(pfListText(client(), kList, 0), "first");
    vyrListClear(&list);
    EXPECT_EQ(pfListCount(client(), kList), 0);
}

TEST_F(Controls, BoundListsBecomeTheirObjectsSpec) {
    load();
    VyrBoundList bound{};
    ASSERT_EQ(vyrBoundListAttach(&bound, &form, kDrop), 1);
    EXPECT_EQ(form.tree[kDrop].spec.record, &bound);
    vyrBoundListLock(&bound, 0);
    for (int16_t i = 0; i < 3; ++i) EXPECT_EQ(vyrBoundListInsert(&bound, i, i == 1 ? "one" : "other"), 1);
    vyrBoundListLock(&bound, 1);
    EXPECT_EQ(vyrBoundListSelect(&bound, 1, 1), 1);
    EXPECT_EQ(vyrBoundListGetSel(&bound), 1);
    vyrBoundListDelete(&bound, 1);
    EXPECT_EQ(pfListCount(client(), kDrop), 2);
    vyrBoundListClear(&bound);
    EXPECT_EQ(pfListCount(client(), kDrop), 0);
}

TEST(ControlColours, RgbPacksRedGreenBlue) {
    const uint8_t rgb[3] = {0x12, 0x34, 0x56};
    EXPECT_EQ(vyrRgbPack(rgb), 0x123456u);
    const uint8_t white[3] = {255, 255, 255};
    EXPECT_EQ(vyrRgbPack(white), 0xFFFFFFu);
}

TEST(ControlColours, ThreeDFramesLightFromTheTopLeft) {
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    struct Case {
        const char *what;
        int16_t inner, pressed, dark;
        uint32_t fill, topLeft, bottomRight;
    } cases[] = {
        {"light raised", 1, 0, 0, kVyrColourPaleGrey, kVyrColourWhite, kVyrColourDarkGrey},
        {"light pressed", 1, 1, 0, kVyrColourPaleGrey, kVyrColourDarkGrey, kVyrColourWhite},
        {"dark raised", 1, 0, 1, kVyrColourDarkGrey, kVyrColourPaleGrey, kVyrColourBlack},
        {"dark pressed", 0, 1, 1, kVyrColourDarkGrey, kVyrColourBlack, kVyrColourPaleGrey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PfGfx *s = pfGfxOpenImage(30, 20);
        ASSERT_NE(s, nullptr);
        vyrDraw3DFrame(s, 2, 3, 20, 10, c.inner, c.pressed, c.dark);
        // (2, 3) is the lower left corner; the frame spans x 2..21, y 3..12.
        EXPECT_EQ(pfGfxPixel(s, 10, 8), c.fill);
        EXPECT_EQ(pfGfxPixel(s, 2, 8), c.topLeft);        // left edge
        EXPECT_EQ(pfGfxPixel(s, 10, 12), c.topLeft);      // top edge
        EXPECT_EQ(pfGfxPixel(s, 21, 8), c.bottomRight);   // right edge
        EXPECT_EQ(pfGfxPixel(s, 10, 3), c.bottomRight);   // bottom edge
        EXPECT_EQ(pfGfxPixel(s, 10, 4), c.inner ? c.bottomRight : c.fill);  // the inner bottom line
        EXPECT_EQ(pfGfxPixel(s, 20, 8), c.inner ? c.bottomRight : c.fill);  // the inner right line
        EXPECT_EQ(pfGfxPixel(s, 1, 8), 0xFFFFFFu);  // nothing outside
        pfGfxClose(s);
    }
    vyrAppExit();
}

TEST_F(Controls, UserDrawnButtonsPaintThroughTheirCallback) {
    load();
    Drawn d;
    vyrObjSetUserDraw(&form, kDrawn, drawRedCorner, recordMouse, &d);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    settle();
    d.calls = 0;
    vyrObjFlushPaint(&form, kDrawn);
    ASSERT_GE(d.calls, 1);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.deviceHeight, d.objectHeight);
    EXPECT_EQ(d.update.x, 0);
    EXPECT_EQ(d.update.y, 0);
    EXPECT_EQ(d.update.w, form.tree[kDrawn].w);
    EXPECT_EQ(d.topLeft, 0xFF0000u);
    EXPECT_EQ(d.bottomLeft, 0xFFFFFFu);
    vyrFormClose(&form);
}

TEST_F(Controls, UserDrawnButtonsHearPressReleaseAndMoves) {
    load();
    Drawn d;
    vyrObjSetUserDraw(&form, kDrawn, drawRedCorner, recordMouse, &d);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    pfTestPostMouse(client(), kDrawn, PfMouseAction::Down, 3, 4);
    pfTestPostMouse(client(), kDrawn, PfMouseAction::Move, 5, 6);
    pfTestPostMouse(client(), kDrawn, PfMouseAction::Up, 7, 8);
    settle();
    ASSERT_EQ(g_mouse.size(), 3u);
    EXPECT_EQ(g_mouse[0].pressed, 1);
    EXPECT_EQ(g_mouse[0].kind, 1);
    EXPECT_EQ(g_mouse[0].x, 3);
    EXPECT_EQ(g_mouse[0].y, 4);
    EXPECT_EQ(g_mouse[1].pressed, 0);
    EXPECT_EQ(g_mouse[1].kind, 0);
    EXPECT_EQ(g_mouse[1].x, 5);
    EXPECT_EQ(g_mouse[2].pressed, 0);
    EXPECT_EQ(g_mouse[2].kind, 1);
    EXPECT_EQ(form.tree[kDrawn].spec.userDraw->lastX, 7);
    EXPECT_EQ(form.tree[kDrawn].spec.userDraw->lastY, 8);
    EXPECT_TRUE(g_heard.empty());  // with an event callback nothing reaches the form
    vyrFormClose(&form);
}

TEST_F(Controls, AUserDrawnButtonWithoutCallbacksFiresOnThePress) {
    load();
    pfTestPostMouse(client(), kBareDrawn, PfMouseAction::Down, 2, 2);
    EXPECT_EQ(vyrFormDo(&form, 0), kBareDrawn);  // no release was needed
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kBareDrawn}));
    EXPECT_EQ(form.tree[kBareDrawn].spec.userDraw->lastX, 2);
}

TEST_F(Controls, FramedImageButtonsStayPressedWhileSelected) {
    load();
    ASSERT_EQ(vyrFormOpen(&form), 1);
    pfTestPostMouse(client(), kRound, PfMouseAction::Down, 4, 4);
    settle();
    EXPECT_TRUE(form.tree[kRound].state & kObjStatePressed);
    EXPECT_EQ(vyrObjIsSelected(&form, kRound), 1);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kRound}));  // as from a push button
    pfTestPostMouse(client(), kRound, PfMouseAction::Up, 4, 4);
    settle();
    EXPECT_FALSE(form.tree[kRound].state & kObjStatePressed);
    EXPECT_EQ(vyrObjIsSelected(&form, kRound), 1);  // still drawn pressed: it is selected
    // Selecting the radio sibling releases it.
    pfTestPostMouse(client(), kSquare, PfMouseAction::Down, 4, 4);
    pfTestPostMouse(client(), kSquare, PfMouseAction::Up, 4, 4);
    settle();
    EXPECT_EQ(vyrObjIsSelected(&form, kRound), 0);
    EXPECT_EQ(vyrObjIsSelected(&form, kSquare), 1);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kRound, kSquare}));
    vyrFormClose(&form);
}

TEST_F(Controls, DoubleClickOnATouchExitImagePressesTheDefaultButton) {
    load();
    pfTestPostMouse(client(), kPlainImage, PfMouseAction::DoubleClick, 3, 3);
    EXPECT_EQ(vyrFormDo(&form, 0), kOk);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kOk}));
    // Without the exit or touch-exit flag a double click does nothing.
    g_heard.clear();
    pfTestPostMouse(client(), kRound, PfMouseAction::DoubleClick, 3, 3);
    pfTestPostKey(client(), PfKey::Escape);
    EXPECT_EQ(vyrFormDo(&form, 0), -1);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(Controls, PaintedPushButtonsActAsPushButtons) {
    load();
    pfTestPostClick(client(), kApply);
    pfTestPostClick(client(), kDots);
    pfTestPostClick(client(), kCancel);
    EXPECT_EQ(vyrFormDo(&form, 0), kCancel);
    EXPECT_EQ(g_heard, (std::vector<int16_t>{kApply, kDots, kCancel}));
}

// An image whose padded rows exceed 2000 bytes goes through an allocated
// buffer; without memory it is not drawn and nothing else happens.
TEST_F(Controls, LargeImagesWithoutMemoryAreLeftUndrawn) {
    std::vector<uint8_t> bits(8 * 300, 0xA5);  // 64 x 300 pixels: 2400 bytes
    VyrImageRecord image{bits.data(), 8, 300, 0, 0, {0, 0, 0}, {255, 255, 255}, 0};
    VyrObject tree[2] = {};
    tree[0] = VyrObject{-1, 1, 1, kObjTypeBox, 0, 0, {}, 0, 0, 200, 400};
    tree[1] = VyrObject{0, -1, -1, kObjTypeImage, 0, 0, {}, 10, 40, 80, 320};
    tree[1].spec.image = &image;
    VyrForm f{};
    ASSERT_EQ(vyrFormInit(&f, tree, nullptr, nullptr), 1);
    ASSERT_EQ(vyrFormOpen(&f), 1);
    settle();
    vyrMemFailNext();
    vyrObjFlushPaint(&f, 1);
    void *after = vyrMalloc(16);  // the failure was the image's, not this one's
    EXPECT_NE(after, nullptr);
    vyrFree(after);
    vyrObjFlushPaint(&f, 1);  // with memory it is drawn again
    vyrFormClose(&f);
    vyrFormDestroy(&f);
}

// A picture of the controls for a person to look at: ZELK_CONTROL_SCREENSHOT=file.png.
TEST_F(Controls, Screenshot) {
    const char *path = std::getenv("ZELK_CONTROL_SCREENSHOT");
    if (!path) GTEST_SKIP() << "set ZELK_CONTROL_SCREENSHOT to a PNG path";
    load();
    Drawn d;
    vyrObjSetUserDraw(&form, kDrawn, drawRedCorner, nullptr, &d);
    vyrObjSelect(&form, kRound, 1);
    vyrObjEnable(&form, kDots, 0);
    pfListInsert(client(), kList, 0, "First entry");
    ASSERT_EQ(vyrFormOpen(&form), 1);
    settle();
    coretest::holdForALook();
    EXPECT_TRUE(pfFormGrab(form.frameWindow, path));
    vyrFormClose(&form);
}

}  // namespace
