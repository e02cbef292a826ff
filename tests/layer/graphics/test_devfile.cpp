// The output of the file-writing devices: the first failed write stops it,
// the first cause of a failure is kept, and ending the output reports the
// failure once, deleting the file where asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "layer/core/vyrfile.h"
#include "layer/graphics/vyrdevfile.h"
#include "tests/layer/graphics/test_bitmap_support.h"
#include "tests/support/test_paths.h"
#include "tests/layer/graphics/test_vector_support.h"

namespace {

using bmptest::alerts;
using vectest::FailingSink;
using vectest::redirect;

class DevFileTest : public bmptest::AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        file_ = path("dev.out");
        ASSERT_EQ(vyrFileCreate(&driver_.outFile, file_.c_str()), 1);
    }
    void TearDown() override {
        vyrFileClose(&driver_.outFile);
        AlertTest::TearDown();
    }

    VyrDriver driver_{};
    std::string file_;
};

TEST_F(DevFileTest, NothingIsWrittenAfterTheFirstFailedWrite) {
    using Write = std::function<int(VyrDriver *)>;
    struct Case {
        const char *name;
        Write write;
        std::string bytes;  // what it puts on the file
    } cases[] = {
        {"bytes", [](VyrDriver *d) { return vyrDevWrite(d, "ab\0c", 4); }, std::string("ab\0c", 4)},
        {"text", [](VyrDriver *d) { return vyrDevWriteStr(d, "IN;\r\n"); }, "IN;\r\n"},
        {"word", [](VyrDriver *d) { return vyrDevWriteWord(d, 0x1234); }, "\x34\x12"},
        {"long", [](VyrDriver *d) { return vyrDevWriteLong(d, 0x12345678); }, "\x78\x56\x34\x12"},
    };
    for (const Case &first : cases) {
        for (const Case &later : cases) {
            SCOPED_TRACE(std::string(first.name) + " then " + later.name);
            VyrDriver d{};
            ASSERT_EQ(vyrFileCreate(&d.outFile, path("each.out").c_str()), 1);
            FailingSink sink;
            sink.room = first.bytes.size() + later.bytes.size() - 1;
            redirect(&d.outFile, &sink, false);
            EXPECT_EQ(first.write(&d), 1);
            EXPECT_FALSE(vyrDevFailed(&d));
            EXPECT_EQ(later.write(&d), 0);  // does not fit
            EXPECT_EQ(d.deviceWord2, kVyrDevWriteFailed);
            // Every writer now writes nothing, though the sink has room again.
            sink.room = 1000;
            for (const Case &c : cases) EXPECT_EQ(c.write(&d), 0) << c.name;
            EXPECT_EQ(sink.refusedWrites, 1);
            EXPECT_EQ(sink.bytes, first.bytes);
            EXPECT_EQ(vyrDevClose(&d), 0);
            EXPECT_EQ(d.outFile.stream, nullptr);
        }
    }
}

TEST_F(DevFileTest, EndingTheOutputReportsTheFirstCauseOnce) {
    struct Case {
        int16_t first, second;  // causes marked, in order; 0 none
        bool remove;
        int result;
        size_t alertsShown;
        bool fileKept;
    } cases[] = {
        {0, 0, true, 1, 0, true},
        {kVyrDevWriteFailed, 0, true, 0, 1, false},
        {kVyrDevWriteFailed, 0, false, 0, 1, true},
        // A failure already shown to the user is not shown again.
        {kVyrDevFailureShown, 0, true, 0, 0, false},
        {kVyrDevFailureShown, kVyrDevWriteFailed, true, 0, 0, false},
        {kVyrDevWriteFailed, kVyrDevFailureShown, true, 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + (c.remove ? " remove" : " keep"));
        alerts().clear();
        VyrDriver d{};
        const std::string file = path("end.out");
        ASSERT_EQ(vyrFileCreate(&d.outFile, file.c_str()), 1);
        ASSERT_EQ(vyrDevWriteStr(&d, "before"), 1);
        if (c.first) vyrDevFail(&d, c.first);
        if (c.second) vyrDevFail(&d, c.second);
        EXPECT_EQ(d.deviceWord2, c.first);
        EXPECT_EQ(vyrDevWriteStr(&d, "after"), c.first ? 0 : 1);
        EXPECT_EQ(vyrDevCloseReport(&d, file.c_str(), c.remove), c.result);
        EXPECT_EQ(d.outFile.stream, nullptr);
        ASSERT_EQ(alerts().size(), c.alertsShown);
        if (c.alertsShown && library_) {
            EXPECT_NE(alerts()[0].find(file), std::string::npos) << alerts()[0];
        }
        ASSERT_EQ(std::filesystem::exists(file), c.fileKept);
        if (c.result) {
            EXPECT_EQ(testpaths::readFile(file), "beforeafter");
        }
    }
}

TEST_F(DevFileTest, BytesLostWhenTheFileIsClosedAreAFailedWrite) {
    FailingSink sink;
    redirect(&driver_.outFile, &sink, true);
    // The stream's buffer takes them: the loss shows only at the close.
    EXPECT_EQ(vyrDevWriteStr(&driver_, "%!PS-Adobe-2.0\r\n"), 1);
    EXPECT_EQ(vyrDevCloseReport(&driver_, file_.c_str(), true), 0);
    EXPECT_EQ(driver_.deviceWord2, kVyrDevWriteFailed);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file_));
    EXPECT_EQ(sink.bytes, "");
}

TEST_F(DevFileTest, FlushHandsTheBufferOnOrFails) {
    FailingSink sink;
    sink.room = 4;
    redirect(&driver_.outFile, &sink, true);
    EXPECT_EQ(vyrDevWriteWord(&driver_, 0xFFFF), 1);
    EXPECT_EQ(sink.bytes, "");
    EXPECT_EQ(vyrDevFlush(&driver_), 1);
    EXPECT_EQ(sink.bytes, "\xFF\xFF");
    EXPECT_EQ(vyrDevWriteLong(&driver_, 1), 1);
    EXPECT_EQ(vyrDevFlush(&driver_), 0);  // two bytes more than the room
    EXPECT_TRUE(vyrDevFailed(&driver_));
    EXPECT_EQ(sink.bytes, "\xFF\xFF");
    EXPECT_TRUE(alerts().empty());  // flushing reports nothing itself

    // A file already closed has nothing to flush, and is no success.
    VyrDriver closed{};
    EXPECT_EQ(vyrDevFlush(&closed), 0);
    EXPECT_EQ(closed.deviceWord2, kVyrDevWriteFailed);
}

}  // namespace
