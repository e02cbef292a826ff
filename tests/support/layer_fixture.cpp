/*
 * Brings the layer up in stages and flags each that succeeded, so that TearDown undoes just those,
 * in reverse order.
 */
#include "tests/support/layer_fixture.h"

#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "tests/support/test_paths.h"

namespace testsupport {

std::string zelkLibrary() { return testpaths::binDir() + "/ZELK.LIB"; }

void LayerTest::SetUp() {
    boxes_ = std::make_unique<BoxRecorder>();
    installHooks();
    ASSERT_EQ(vyrAppInit("Zelk"), 1);
    started_ = true;
    const std::string path = library();
    ASSERT_FALSE(path.empty()) << "the test library did not compile";
    ASSERT_EQ(vyrRsrcOpen(path.c_str()), 1) << path;
    open_ = true;
}

void LayerTest::TearDown() {
    if (open_) vyrRsrcClose();
    if (started_) vyrAppExit();
    open_ = started_ = false;
    // Released last, so boxes raised while the library and application close are still recorded.
    boxes_.reset();
}

}  // namespace testsupport
