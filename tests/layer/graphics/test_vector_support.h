#pragma once
// What the vector output device tests share: a stream that fails after a
// number of bytes put in place of a device's file, names too long for a
// device to keep, colours written as 0xRRGGBB, and a fixture of contexts
// with message boxes counted and, on request, fonts to measure text with.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_screen_support.h"

namespace vectest {

// A stream that takes `room` bytes and fails every write after them,
// counting the writes it was still asked for.
struct FailingSink {
    size_t room = 0;
    size_t taken = 0;
    int refusedWrites = 0;
    std::string bytes;
};

inline ssize_t sinkWrite(void *cookie, const char *data, size_t size) {
    auto *s = static_cast<FailingSink *>(cookie);
    if (s->taken + size > s->room) {
        ++s->refusedWrites;
        errno = ENOSPC;
        return 0;  // a cookie stream's way of saying the write failed
    }
    s->bytes.append(data, size);
    s->taken += size;
    return static_cast<ssize_t>(size);
}

// Puts the sink in place of the file a device opened; unbuffered, every
// write reaches it at once.
inline void redirect(VyrFile *file, FailingSink *sink, bool buffered) {
    std::fclose(file->stream);
    cookie_io_functions_t io{};
    io.write = sinkWrite;
    file->stream = fopencookie(sink, "w", io);
    ASSERT_NE(file->stream, nullptr);
    if (!buffered) std::setvbuf(file->stream, nullptr, _IONBF, 0);
}

// A path of more than 300 characters below `dir` whose folders exist, so
// that only its length can stand in the way of creating `leaf` there.
inline std::string overlongPath(const std::string &dir, const std::string &leaf) {
    std::string folder = dir;
    while (folder.size() < 300) folder += "/d";
    std::filesystem::create_directories(folder);
    return folder + "/" + leaf;
}

inline VyrRgb4 rgb4(uint32_t c) {
    return VyrRgb4{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
}

// Message boxes are counted in screentest::boxes(); the contexts made are
// closed at the end.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("Zelk"));
        vyrDevInit();
        library_ = vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()) == 1;
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        for (VyrVgc *v : contexts_) vyrVgcClose(v);
        if (space_) pfGfxClose(space_);
        if (library_) vyrRsrcClose();
        pfGuiStop();
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

    // Fonts and text measuring need the screen's font list and a reference.
    void withFonts() {
        ASSERT_EQ(screenEnumFonts(), 1);
        space_ = pfGfxOpenImage(64, 64);
        VyrVgc *ref = vyrVgcOpen(kVyrDevScreen, kVyrOpenPresentationSpace | kVyrOpenReference, space_, 0);
        ASSERT_NE(ref, nullptr);
        contexts_.insert(contexts_.begin(), ref);
    }

    void forget(VyrVgc *v) { std::erase(contexts_, v); }

    bool library_ = false;
    std::string dir_;
    std::vector<VyrVgc *> contexts_;
    PfGfx *space_ = nullptr;
    testsupport::BoxRecorder boxRecorder_;
};

}  // namespace vectest
