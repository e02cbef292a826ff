#pragma once
// What the form, control, alert and progress tests share: a test library
// compiled from resource sources, the application started and ended around
// each test, form callbacks that record what they heard, and a hold on the
// window for a person looking on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace coretest {

// Compiles the sources into `name` in the scratch folder with one of the
// resource tools; empty when the tool failed.
inline std::string compileWith(const char *tool, const std::string &name, const std::vector<std::string> &sources) {
    std::string out = testpaths::scratchDir() + "/" + name;
    std::string cmd = testpaths::binDir() + "/../tools/" + tool + " -o " + out;
    for (const std::string &s : sources) cmd += " " + s;
    return std::system(cmd.c_str()) == 0 ? out : std::string();
}
inline std::string compileLibrary(const std::string &name, const std::vector<std::string> &sources) {
    return compileWith("zelkrsc", name, sources);
}
inline std::string compileHelp(const std::string &name, const std::string &source) {
    return compileWith("zelkhlp", name, {source});
}

inline std::string layerSource(const char *file) { return testpaths::sourceDir() + "/resources/zelk/" + file; }
inline std::string testSource(const char *file) { return testpaths::dataDir() + "/" + file; }

// The layer's forms, with its alert texts if asked, and the test controls.
inline std::string controlsLibrary(const std::string &name, bool withAlerts) {
    if (withAlerts)
        return compileLibrary(name, {layerSource("forms.rsc"), layerSource("alerts.rsc"), testSource("controls/controls.rsc")});
    return compileLibrary(name, {layerSource("forms.rsc"), testSource("controls/controls.rsc")});
}

inline void deleteWindows() {
    while (VyrWindow *w = vyrWinGet(0)) vyrWinDelete(w);
}

// The layer started on a test library (library() names it), with every
// window deleted at the end.
class FormLayer : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        // A quit left over from an earlier test would end every loop at once.
        pfPostQuit();
        pfRunLoop();
    }
    void TearDown() override {
        deleteWindows();
        pfProcessEvents();
        LayerTest::TearDown();
    }
};

// What the form callbacks heard, and what they answer: taken in turn, and
// when none is left the object itself.
inline std::vector<int16_t> g_heard;
inline std::vector<int16_t> g_answers;

inline void forgetHearing() {
    g_heard.clear();
    g_answers.clear();
}

inline int16_t hearing(VyrForm *, int16_t object) {
    g_heard.push_back(object);
    if (g_answers.empty()) return object;
    int16_t r = g_answers.front();
    g_answers.erase(g_answers.begin());
    return r;
}

// A window that lets itself be closed.
inline int32_t agreeing(VyrWindow *, int32_t event, intptr_t, intptr_t) { return event == evQueryClose ? 1 : 0; }

// Under a real display a person may look on: ZELK_SCREENSHOT_HOLD=ms keeps the window up.
inline void holdForALook() {
    const char *ms = std::getenv("ZELK_SCREENSHOT_HOLD");
    if (!ms) return;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(ms));
    while (std::chrono::steady_clock::now() < end) {
        pfProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The form shown on top once one is open. Until then null, with `again`
// posted to look once more (for a while, not for ever).
inline VyrForm *formOnTop(void (*again)(void *), void *argument, int &tries) {
    VyrForm *f = vyrFormStackAt(0);
    if (f && f->open) return f;
    if (++tries < 200000) pfTestPostCall(again, argument);
    return nullptr;
}

// The frame as a person would see it, after the hold, in a PNG file.
inline bool grabForALook(PfWindow *frame, const char *path) {
    holdForALook();
    for (int i = 0; i < 5; ++i) pfProcessEvents();
    return pfFormGrab(frame, path);
}

}  // namespace coretest
