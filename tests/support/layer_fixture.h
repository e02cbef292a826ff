#pragma once
// The base of fixtures that run the layer: the test hooks installed, the
// application started and a resource library open around each test, all
// undone on every way out.
//
//   class MyTest : public testsupport::LayerTest {
//       void SetUp() override {
//           ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
//           ...
//       }
//   };
//
// A fixture that needs another library overrides library(); one that needs
// more hooks installs them in installHooks(), which runs before the
// application starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/boxes.h"

namespace testsupport {

// The program's own library in the program directory.
std::string zelkLibrary();

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual std::string library() const { return zelkLibrary(); }
    virtual void installHooks() {}

private:
    std::unique_ptr<BoxRecorder> boxes_;
    bool started_ = false, open_ = false;
};

}  // namespace testsupport
