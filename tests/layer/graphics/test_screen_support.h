#pragma once
// What the screen, font and text tests share: a GUI session for measuring
// and drawing, message boxes answered by counting them, and screen contexts
// on off-screen spaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"

namespace screentest {

inline constexpr auto &boxes = testsupport::boxTexts;

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("Zelk"));
        vyrDevInit();
        ASSERT_EQ(screenEnumFonts(), 1);
        vyrDevSetParam(kVyrDevScreen, 1, 80);
        vyrScreenDriver.setParam(nullptr, 2, 0);
    }
    void TearDown() override {
        for (VyrVgc *v : contexts_) vyrVgcClose(v);
        for (PfGfx *g : spaces_) pfGfxClose(g);
        contexts_.clear();
        spaces_.clear();
        vyrDevSetParam(kVyrDevScreen, 1, 80);
        pfGuiStop();
    }

    // A screen context on an off-screen space of w x h pels, y flipped as a
    // window's context is.
    VyrVgc *openOnImage(int w, int h, int16_t flags = 0, PfGfx **space = nullptr) {
        PfGfx *g = pfGfxOpenImage(w, h);
        EXPECT_NE(g, nullptr);
        spaces_.push_back(g);
        VyrVgc *v = vyrVgcOpen(kVyrDevScreen, static_cast<int16_t>(flags | kVyrOpenPresentationSpace), g, 0);
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        contexts_.push_back(v);
        v->flipY = 1;
        v->deviceWidth = static_cast<int16_t>(w);
        v->deviceHeight = static_cast<int16_t>(h);
        if (space) *space = g;
        return v;
    }

    void forget(VyrVgc *v) { std::erase(contexts_, v); }

    std::vector<VyrVgc *> contexts_;
    std::vector<PfGfx *> spaces_;
    testsupport::BoxRecorder boxRecorder_;
};

inline int16_t fontNamed(const char *face) {
    for (int16_t i = 0; i < vyrFontCount(); ++i) {
        char name[kVyrFontNameMax];
        vyrFontName(i, name);
        if (std::string(name) == face) return i;
    }
    return -1;
}

}  // namespace screentest
