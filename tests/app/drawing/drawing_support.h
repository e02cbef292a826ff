#pragma once
// What the drawing tests share: message boxes answered and counted, so an
// alert never waits for a person.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"
#include "tests/support/test_paths.h"

namespace drawtest {

inline std::vector<std::string> &boxes() {
    static std::vector<std::string> b;
    return b;
}

inline int countingBox(const std::string &, const std::string &text, const std::vector<std::string> &, int def) {
    boxes().push_back(text);
    return def;
}

struct BoxCounter {
    BoxCounter() {
        boxes().clear();
        pfSetMessageBoxHook(countingBox);
    }
    ~BoxCounter() { pfSetMessageBoxHook(nullptr); }
    size_t count() const { return boxes().size(); }
};

// The application's library loaded, so that alerts show their own texts.
class LibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
    }
    void TearDown() override {
        vyrRsrcClose();
        vyrAppExit();
    }
    BoxCounter boxes;
};

}  // namespace drawtest
