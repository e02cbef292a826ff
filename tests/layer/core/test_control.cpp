// The layer's own controls: list wrappers, user-drawn and image buttons,
// painted push buttons and the 3-D frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_control.h"
#include "platform/pf_form.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "tests/layer/core/test_form_support.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

enum : int16_t {
    kList = 2, kDrop = 3, kDrawn = 4, kBareDrawn = 5, kRound = 7, kSquare = 8, kPlainImage = 9, kApply = 10,
    kDots = 11, kInfo = 12, kCancel = 13, kOk = 14,
};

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

class Controls : public coretest::FormLayer {
protected:
    std::string library() const override { return libraryPath(); }
    VyrForm form{};

    void SetUp() override {
        coretest::forgetHearing();
        g_mouse.clear();
        ASSERT_NO_FATAL_FAILURE(FormLayer::SetUp());
    }
    void TearDown() override {
        vyrFormFree(&form);
        FormLayer::TearDown();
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

// With no list behind the record nothing lands anywhere, also at the list's
// code for the end.
TEST_F(Controls, InsertsIntoNoListFail) {
    load();
    VyrList loose{};
    VyrList onAButton{};
    ASSERT_EQ(vyrListAttach(&onAButton, &form, kCancel), 1);
    VyrBoundList boundLoose{};
    for (int16_t position : {int16_t(-1), int16_t(0), int16_t(3)}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(vyrListInsert(&loose, position, "x"), 0);
        EXPECT_EQ(vyrListInsert(&onAButton, position, "x"), 0);
        EXPECT_EQ(vyrBoundListInsert(&boundLoose, position, "x"), 0);
    }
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
    vyrObjFlushPaint(&form, kDrawn);  // nothing is owed
    EXPECT_EQ(d.calls, 0);
    vyrObjRedraw(&form, kDrawn);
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
    vyrObjRedraw(&f, 1);
    vyrMemFailNext();
    vyrObjFlushPaint(&f, 1);
    void *after = vyrMalloc(16);  // the failure was the image's, not this one's
    EXPECT_NE(after, nullptr);
    vyrFree(after);
    vyrObjRedraw(&f, 1);
    vyrObjFlushPaint(&f, 1);  // with memory it is drawn again
    vyrFormClose(&f);
    vyrFormDestroy(&f);
}

// --- Painted pixels ---------------------------------------------------------

// The form as shown, read back from the PNG the system grabs: 8-bit RGB or
// RGBA rows, top row first, as 0xRRGGBB.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(w) + size_t(x)]; }
};

uint32_t be32(const std::string &s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

bool readPng(const std::string &path, Shot &shot) {
    const std::string f = testpaths::readFile(path);
    if (f.size() < 8) return false;
    std::string idat;
    int depth = 0, colour = 0;
    for (size_t at = 8; at + 12 <= f.size();) {
        const uint32_t length = be32(f, at);
        if (length > f.size() - at - 12) return false;
        const std::string type = f.substr(at + 4, 4);
        if (type == "IHDR") {
            shot.w = int(be32(f, at + 8));
            shot.h = int(be32(f, at + 12));
            depth = uint8_t(f[at + 16]);
            colour = uint8_t(f[at + 17]);
        } else if (type == "IDAT") {
            idat += f.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const int bpp = colour == 6 ? 4 : colour == 2 ? 3 : 0;
    if (depth != 8 || bpp == 0 || shot.w <= 0 || shot.h <= 0) return false;
    const size_t stride = size_t(shot.w) * size_t(bpp);
    std::vector<uint8_t> raw((stride + 1) * size_t(shot.h));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef *>(idat.data()), uLong(idat.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    std::vector<uint8_t> prev(stride, 0), row(stride);
    shot.rgb.assign(size_t(shot.w) * size_t(shot.h), 0);
    for (int y = 0; y < shot.h; ++y) {
        const uint8_t *in = raw.data() + size_t(y) * (stride + 1);
        const int filter = in[0];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(bpp) ? row[i - size_t(bpp)] : 0, b = prev[i],
                      c = i >= size_t(bpp) ? prev[i - size_t(bpp)] : 0;
            int pred = 0;
            switch (filter) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: break;
            }
            row[i] = uint8_t(in[1 + i] + pred);
        }
        for (int x = 0; x < shot.w; ++x) {
            const uint8_t *px = row.data() + size_t(x) * size_t(bpp);
            shot.rgb[size_t(y) * size_t(shot.w) + size_t(x)] = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
        }
        prev = row;
    }
    return true;
}

// The pixels of one control as the form shows it, top-left origin.
struct ControlShot {
    Shot shot;
    PfRect box{};
    uint32_t at(int x, int y) const { return shot.at(box.x + x, box.y + y); }
};

bool grabControl(VyrForm &form, int16_t n, ControlShot &out) {
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    const std::string path = testpaths::scratchDir() + "/control.png";
    if (!pfFormGrab(form.frameWindow, path.c_str()) || !readPng(path, out.shot)) return false;
    out.box = pfCtlRect(form.clientWindow, n);
    return out.box.w > 0 && out.box.h > 0 && out.box.x + out.box.w <= out.shot.w && out.box.y + out.box.h <= out.shot.h;
}

TEST_F(Controls, PaintedPushButtonsAndInfoBarsAreRaisedFrames) {
    load();
    ASSERT_EQ(vyrFormOpen(&form), 1);
    ControlShot c;
    ASSERT_TRUE(grabControl(form, kApply, c));
    const int w = c.box.w, h = c.box.h;
    // Top-left coordinates. The frame lies in a box one pixel larger than the
    // button, so its edges reach the top and right borders; the white line
    // shows below it.
    EXPECT_EQ(c.at(w / 2, h - 1), kVyrColourWhite) << "the white line along the bottom";
    EXPECT_EQ(c.at(w / 2, h - 2), kVyrColourDarkGrey) << "the frame's bottom edge";
    EXPECT_EQ(c.at(1, h / 2), kVyrColourWhite) << "the frame's left edge";
    EXPECT_EQ(c.at(2, h / 2), kVyrColourPaleGrey) << "the face";
    EXPECT_EQ(c.at(w - 1, h / 2), kVyrColourDarkGrey) << "the frame's right edge at the border";
    EXPECT_EQ(c.at(w / 2, 0), kVyrColourWhite) << "the frame's top edge at the border";
    // The info bar: a raised frame with the inner line over its whole box.
    ControlShot bar;
    ASSERT_TRUE(grabControl(form, kInfo, bar));
    const int bw = bar.box.w, bh = bar.box.h;
    EXPECT_EQ(bar.at(bw / 2, 0), kVyrColourWhite);
    EXPECT_EQ(bar.at(0, bh / 2), kVyrColourWhite);
    EXPECT_EQ(bar.at(bw - 1, bh / 2), kVyrColourDarkGrey);
    EXPECT_EQ(bar.at(bw / 2, bh - 1), kVyrColourDarkGrey);
    EXPECT_EQ(bar.at(bw / 2, bh - 2), kVyrColourDarkGrey) << "the inner bottom line";
    EXPECT_EQ(bar.at(bw - 2, bh / 2), kVyrColourDarkGrey) << "the inner right line";
    EXPECT_EQ(bar.at(bw / 2, bh / 2), kVyrColourPaleGrey);
    vyrFormClose(&form);
}

// A group box's frame runs through its title, not below it: the members in
// the row under the title lie clear inside the frame.
TEST_F(Controls, GroupBoxFramesRunThroughTheirTitles) {
    ASSERT_EQ(vyrFormLoad(&form, "TESTCTL", 7, nullptr), 1);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    ControlShot g;
    ASSERT_TRUE(grabControl(form, 2, g));
    const PfRect member = pfCtlRect(client(), 3);
    ASSERT_GT(member.y, g.box.y);
    // Down the middle, away from the title: the first pixel that is not the
    // background is the frame's top line.
    const int x = g.box.w / 2, memberTop = member.y - g.box.y;
    int line = -1;
    for (int y = 1; y < memberTop && line < 0; ++y)
        if (g.at(x, y) != g.at(x, 0)) line = y;
    ASSERT_GE(line, 0) << "no frame line above the member";
    EXPECT_LE(line, 8) << "the line lies below the middle of the title";
    EXPECT_LE(line + 4, memberTop) << "the member touches the line";
    vyrFormClose(&form);
}

// The round image (16 x 5 pixels, its top row "..######..") centred in its
// button, the bottom line at (h - 5) / 2 from below. A selected framed button is
// drawn white on dark grey, one pixel right and down; a disabled one
// half-toned (every other pixel of a row).
TEST_F(Controls, FramedImagesAreDrawnCentredInTheirState) {
    struct Case {
        const char *what;
        bool select, disable;
        int x, y;             // from the image's top-left corner
        uint32_t set, clear;  // a pixel of the top row's ink, and one beside it
    } cases[] = {
        {"raised", false, false, 4, 0, kVyrColourBlack, kVyrColourPaleGrey},
        {"selected", true, false, 5, 1, kVyrColourWhite, kVyrColourDarkGrey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load();
        vyrObjSelect(&form, kRound, c.select ? 1 : 0);
        ASSERT_EQ(vyrFormOpen(&form), 1);
        ControlShot shot;
        ASSERT_TRUE(grabControl(form, kRound, shot));
        const int left = (shot.box.w - 16) / 2 + c.x, top = shot.box.h - 1 - ((shot.box.h - 5) / 2 + 4) + c.y;
        EXPECT_EQ(shot.at(left, top), c.set);
        EXPECT_EQ(shot.at(left - 3, top), c.clear);
        EXPECT_NE(shot.at(left, top - 1), c.set) << "nothing above the image";
        vyrFormClose(&form);
        vyrFormFree(&form);
    }
    load();
    vyrObjSelect(&form, kRound, 0);  // the library's tree keeps the state it was left in
    vyrObjEnable(&form, kRound, 0);
    ASSERT_EQ(vyrFormOpen(&form), 1);
    ControlShot shot;
    ASSERT_TRUE(grabControl(form, kRound, shot));
    const int left = (shot.box.w - 16) / 2, top = shot.box.h - 1 - ((shot.box.h - 5) / 2 + 4);
    EXPECT_EQ(shot.at(left + 4, top), kVyrColourBlack);
    EXPECT_EQ(shot.at(left + 3, top), kVyrColourPaleGrey) << "half-toned";
    vyrFormClose(&form);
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
