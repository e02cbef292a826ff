#pragma once
// What the drawing tests share: message boxes answered and counted (as the
// screen tests count them), so an alert never waits for a person.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"
#include "tests/layer/graphics/test_screen_support.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace drawtest {

using screentest::boxes;

// The boxes shown while it lives, counted.
struct BoxCounter {
    testsupport::BoxRecorder recorder;
    size_t count() const { return boxes().size(); }
};

// The application's library loaded, so that alerts show their own texts; the
// fixture base records the boxes.
class LibTest : public testsupport::LayerTest {
protected:
    struct Count {
        size_t count() const { return drawtest::boxes().size(); }
    } boxes;
};

// A drawing document on a window record of its own, with the classes and
// the drawing defaults set up; no window system is involved.
class DocTest : public ::testing::Test {
protected:
    void SetUp() override {
        initGraphicClasses();
        initGraphicDefaults();
        doc.objects = objListCreate();
        doc.zoom = 1.0;
        window.clientRecord = &doc;
        loadPageDefaults(&doc);
    }
    void TearDown() override { objListDestroy(doc.objects); }

    GraphicObject *obj(int32_t index) { return static_cast<GraphicObject *>(objListGet(doc.objects, index)); }
    int32_t count() { return objListCount(doc.objects, 1); }

    DrawingDoc doc{};
    VyrWindow window{};
};

}  // namespace drawtest
