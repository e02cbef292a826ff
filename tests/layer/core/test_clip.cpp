// The clipboard: private formats rendered on demand, plain text, and another program's data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_clip.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {
// Holds the codes the owner callbacks received, in order of arrival. It is global because the
// callbacks are plain functions that cannot carry a test's state; SetUp empties it so each test
// counts only its own calls.
std::vector<int16_t> g_codes;
// Its length of ten is what the length-prefix test relies on: 10 is 0x0a, and with four bytes of
// prefix the clipboard holds 14 bytes.
std::string g_payload = "ten bytes!";
std::string g_dir;

// Rendering goes by way of a file: the payload is written to disk and the path is handed to the
// layer, which has removed that file by the time the data can be read from the clipboard.
void putPayload(const char *format, int16_t flags) {
    std::string path = g_dir + "/render.tmp";
    testpaths::writeFile(path, g_payload);
    vyrClipPutFile(path.c_str(), format, flags);
}

void render(int16_t code, const char *) {
    g_codes.push_back(code);
    // Only code 2 asks for data. Other codes are just recorded, so a test can see a notice without
    // an unwanted rendering.
    if (code == 2) putPayload("CKZ", 2);
}

void renderWithLength(int16_t code, const char *) {
    g_codes.push_back(code);
    if (code == 2) putPayload("Zelk_Graphic_Format", 1);
}

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_codes.clear();
        g_dir = testpaths::scratchDir();
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
        vyrClipRegisterFormat("CKZ");
        vyrClipRegisterFormat("Zelk_Graphic_Format");
    }
    void TearDown() override {
        // The owner is taken away first, so the unregistering and the shutdown run with no
        // callback of this test in place.
        vyrClipSetOwner(nullptr, 0);
        vyrClipUnregisterFormat("CKZ");
        vyrClipUnregisterFormat("Zelk_Graphic_Format");
        vyrAppExit();
    }
    static std::string fileOf(const char *buffer) { return testpaths::readFile(buffer); }
    testsupport::BoxRecorder boxRecorder_;
};
}  // namespace

TEST_F(ClipTest, PrivateFormatRendersOnceWhenAsked) {
    ASSERT_EQ(vyrClipSetOwner(render, 0), 1);
    ASSERT_EQ(vyrClipOfferFormat("CKZ"), 1);
    EXPECT_TRUE(g_codes.empty()) << "nothing is rendered before somebody asks";
    EXPECT_EQ(vyrClipHasFormat("CKZ"), 1);
    char buffer[kVyrClipFileMax];
    ASSERT_EQ(vyrClipGet(buffer, "CKZ", 2), 1);
    EXPECT_EQ(fileOf(buffer), g_payload);
    ASSERT_EQ(vyrClipGet(buffer, "CKZ", 2), 1);
    // Two successful gets but a single code 2: the second get is served from what the first one
    // had rendered.
    EXPECT_EQ(g_codes, std::vector<int16_t>{2});
}

TEST_F(ClipTest, LengthPrefixedDataRoundTrips) {
    ASSERT_EQ(vyrClipSetOwner(renderWithLength, 0), 1);
    vyrClipOfferFormat("Zelk_Graphic_Format");
    std::string raw;
    // Asks the platform directly instead of vyrClipGet, because vyrClipGet strips the length and
    // the prefix would never be seen.
    ASSERT_TRUE(pfClipData("application/x-zelk-Zelk_Graphic_Format", &raw));
    ASSERT_EQ(raw.size(), 14u);
    EXPECT_EQ(raw.substr(0, 4), std::string("\x0a\x00\x00\x00", 4));
    EXPECT_FALSE(vyrFileExists((g_dir + "/render.tmp").c_str())) << "the rendered file is deleted";
    char buffer[kVyrClipFileMax];
    ASSERT_EQ(vyrClipGet(buffer, "Zelk_Graphic_Format", 1), 1);
    EXPECT_EQ(fileOf(buffer), g_payload);
}

TEST_F(ClipTest, PlainTextGoesThroughTheTransferFile) {
    pfClipSetForeign("text/plain", "abc");
    char buffer[kVyrClipFileMax];
    ASSERT_EQ(vyrClipGet(buffer, "VYRPlainText", 2), 1);
    EXPECT_EQ(fileOf(buffer), "abc");
    EXPECT_EQ(std::string(buffer).find("CLIPBRD"), std::string::npos) << "no fixed name in the current folder";
}

TEST_F(ClipTest, AnotherProgramsCopyWins) {
    ASSERT_EQ(vyrClipSetOwner(render, 0), 1);
    vyrClipOfferFormat("CKZ");
    pfClipSetForeign("text/plain", "theirs");
    // The loss of ownership reaches the callback as code 1 through the event queue, so the events
    // must run before the codes are compared.
    pfProcessEvents();
    EXPECT_EQ(g_codes, std::vector<int16_t>{1});
    EXPECT_EQ(vyrClipHasFormat("CKZ"), 0);
}

TEST_F(ClipTest, NewOwnerDoesNotTellTheOldOne) {
    ASSERT_EQ(vyrClipSetOwner(render, 0), 1);
    ASSERT_EQ(vyrClipSetOwner(renderWithLength, 0), 1);
    // Runs the events so that a notice still waiting for the old owner would show up in g_codes.
    pfProcessEvents();
    EXPECT_TRUE(g_codes.empty());
}

TEST_F(ClipTest, ForeignDataIsCheckedBeforeUse) {
    // With flags 1 the data starts with a four-byte little-endian length: 255 with three bytes
    // behind it is refused, while 2 yields "ab" and ignores the "c". With flags 2 the text ends at
    // the first zero byte or, without one, at the end of the data.
    struct Case {
        const char *what;
        std::string data;
        int16_t flags;
        int ok;
        std::string file;
    } cases[] = {
        {"length beyond the data", std::string("\xff\x00\x00\x00" "abc", 7), 1, 0, ""},
        {"too short for a length", std::string("\x01\x00", 2), 1, 0, ""},
        {"length that fits", std::string("\x02\x00\x00\x00" "abc", 7), 1, 1, "ab"},
        {"no terminator", "abc", 2, 1, "abc"},
        {"terminated early", std::string("ab\0cd", 5), 2, 1, "ab"},
    };
    for (const auto &c : cases) {
        pfClipSetForeign("application/x-zelk-CKZ", c.data);
        char buffer[kVyrClipFileMax];
        EXPECT_EQ(vyrClipGet(buffer, "CKZ", c.flags), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(fileOf(buffer), c.file) << c.what;
        }
    }
}

TEST_F(ClipTest, UnregisteredFormatIsRefused) {
    pfClipSetForeign("application/x-zelk-Other", "x");
    char buffer[kVyrClipFileMax];
    EXPECT_EQ(vyrClipGet(buffer, "Other", 2), 0);
    EXPECT_EQ(vyrClipHasFormat("Other"), 0);
    EXPECT_EQ(vyrClipFormatId("Other"), 0u);
    EXPECT_NE(vyrClipFormatId("CKZ"), 0u);
}

namespace {
void dropAtEnd(int16_t code, const char *) {
    g_codes.push_back(code);
    // Giving up ownership from inside the callback withdraws the offer, so no code 2 follows the
    // 4.
    if (code == 4) vyrClipSetOwner(nullptr, 0);
}
}  // namespace

// What the owner keeps at the end is rendered before its data is gone, and
// stays on the clipboard after the layer ends; what it drops is gone.
TEST_F(ClipTest, AKeptOfferIsRenderedAtTheEndAndStays) {
    ASSERT_EQ(vyrClipSetOwner(render, 0), 1);
    vyrClipOfferFormat("CKZ");
    vyrClipEnd();
    // The owner hears 4 first and can still drop its offer there; since render keeps it, code 2
    // follows and fetches the data.
    EXPECT_EQ(g_codes, (std::vector<int16_t>{4, 2}));
    vyrClipTerm();
    std::string raw;
    ASSERT_TRUE(pfClipData("application/x-zelk-CKZ", &raw));
    // Only the first ten bytes are compared, so the test does not depend on what may follow the
    // payload.
    EXPECT_EQ(raw.substr(0, g_payload.size()), g_payload);
    EXPECT_EQ(g_codes, (std::vector<int16_t>{4, 2})) << "the owner is not asked again";
}

TEST_F(ClipTest, ADroppedOfferIsGoneAtTheEnd) {
    ASSERT_EQ(vyrClipSetOwner(dropAtEnd, 0), 1);
    vyrClipOfferFormat("CKZ");
    vyrClipEnd();
    vyrClipTerm();
    EXPECT_EQ(g_codes, std::vector<int16_t>{4});
    EXPECT_EQ(vyrClipHasFormat("CKZ"), 0);
}
