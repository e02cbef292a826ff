// The About box: its texts as the program sets them, and the logo painted in
// its two colours on every repaint of its button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/about.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_form.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "resources/zelk_ids.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

struct Seen {
    std::string version, libraryText;
    std::vector<std::string> blanks;
    bool imagesShown = true;
    int16_t helpPanel = 0;
    VyrUserDrawFn draw = nullptr;
    void *userData = nullptr;
    int paints = 0;
    uint32_t baseOnly = 0, accent = 0, clear = 0;
};
Seen *g_seen = nullptr;

// Paints as the box does and looks at the pels it left.
void paintAndLook(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *form, const VyrRect *update) {
    drawLogo(vgc, object, x, y, form, update);
    ++g_seen->paints;
    const int h = pfGfxHeight(vgc->ps);
    auto pel = [&](int px, int py) { return pfGfxPixel(vgc->ps, x + px, h - 1 - (y + py)); };
    g_seen->baseOnly = pel(3, 10);  // the vertical axis
    g_seen->accent = pel(6, 17);    // the start of the rising line
    g_seen->clear = pel(1, 1);
}

void repaint(void *);

void inspect(void *) {
    VyrForm *f = vyrFormStackAt(0);
    if (!f) return;
    char text[128];
    vyrObjGetText(f, kLogoVersion, text, sizeof text);
    g_seen->version = text;
    vyrObjGetText(f, kLogoLibraryText, text, sizeof text);
    g_seen->libraryText = text;
    for (int16_t n = kLogoFirstBlank; n <= kLogoLastBlank; ++n) {
        vyrObjGetText(f, n, text, sizeof text);
        g_seen->blanks.push_back(text);
    }
    g_seen->imagesShown = !pfCtlExists(f->clientWindow, kLogoImageBase) || pfCtlVisible(f->clientWindow, kLogoImageBase) ||
                          !pfCtlExists(f->clientWindow, kLogoImageAccent) || pfCtlVisible(f->clientWindow, kLogoImageAccent);
    g_seen->helpPanel = f->helpPanel;
    VyrUserDrawRecord *r = f->tree[kLogoButton].spec.userDraw;
    g_seen->draw = r->draw;
    g_seen->userData = r->userData;
    // Covered and uncovered twice: the logo comes back each time.
    r->draw = paintAndLook;
    vyrObjRedraw(f, kLogoButton);
    pfTestPostCall(repaint, nullptr);
}

// Each repaint in a loop turn of its own, as a window covered and uncovered.
void repaint(void *) {
    VyrForm *f = vyrFormStackAt(0);
    if (!f) return;
    static int turns = 0;
    if (g_seen->paints < 3 && ++turns < 50) {
        vyrObjRedraw(f, kLogoButton);
        pfTestPostCall(repaint, nullptr);
        return;
    }
    pfCtlClick(f->clientWindow, 14);
}

using testsupport::boxTexts;

class About : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        g_seen = &seen_;
    }
    void TearDown() override {
        g_seen = nullptr;
        LayerTest::TearDown();
    }
    Seen seen_;
};

TEST_F(About, ShowsTheVersionAsItStandsHidesTheImagesAndPaintsTheLogoOnEveryRepaint) {
    pfTestPostCall(inspect, nullptr);
    aboutBox();
    EXPECT_EQ(seen_.version, "Zelk Version 3.20c");
    EXPECT_EQ(seen_.libraryText, vyrGetString(kStrAboutText));
    EXPECT_FALSE(seen_.libraryText.empty());
    EXPECT_EQ(seen_.blanks, (std::vector<std::string>{"", "", "", ""}));
    EXPECT_FALSE(seen_.imagesShown);
    EXPECT_EQ(seen_.helpPanel, kAboutHelpPanel);
    EXPECT_EQ(seen_.draw, &drawLogo);
    EXPECT_NE(seen_.userData, nullptr);
    EXPECT_GE(seen_.paints, 2);
    EXPECT_EQ(seen_.baseOnly, 0x1C1A52u) << "the base image opaque in its dark blue";
    EXPECT_EQ(seen_.accent, 0x00967Au) << "the accent image's set pels in green";
    EXPECT_EQ(seen_.clear, 0xFFFFFFu) << "the base's clear pels in white";
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(About, ALogoWithoutUsableImagesPaintsNothing) {
    // A form whose objects 2 and 3 are no images, and none at all.
    VyrObject tree[4] = {};
    for (auto &o : tree) o.type = kObjTypeBox;
    VyrForm form{};
    form.tree = tree;
    form.highestObject = 3;
    PfGfx *ps = pfGfxOpenImage(40, 30);
    ASSERT_NE(ps, nullptr);
    VyrVgc vgc{};
    vgc.ps = ps;
    drawLogo(&vgc, &tree[0], 0, 0, &form, nullptr);
    drawLogo(&vgc, &tree[0], 0, 0, nullptr, nullptr);
    EXPECT_EQ(pfGfxPixel(ps, 5, 5), 0xFFFFFFu);
    pfGfxClose(ps);
}

}  // namespace
