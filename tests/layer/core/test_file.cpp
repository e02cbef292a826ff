/*
 * Exercises the file layer against real files and folders, comparing the bytes on disk and the
 * error field of the file record after each kind of call. Small helpers carry most tests: one
 * writes through the primitives and reads the closed file back, another puts given bytes on disk
 * and opens them for reading. Fixtures restore what belongs to the whole process, namely the
 * current directory and the HOME variable. The later tests cover whole-file copies and saves
 * written beside their target, where a failure must leave the old file and no leftovers. Several
 * of those flip process-wide switches or limits, which have to be put back before the next test
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"

namespace fs = std::filesystem;
using testpaths::readFile;
using testpaths::scratchDir;
using testpaths::writeFile;

namespace {

// Takes ints so that values above 0x7F can be listed without a narrowing error; the cast keeps the
// low eight bits. Appending one by one keeps zero bytes, which a C string would stop at.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// Writes through the primitives into a fresh file and answers its bytes.
template <typename Write>
std::string written(Write write) {
    // The bytes are read back only after the close has succeeded, since until then some may still
    // sit in the stream's buffer. The callback must answer 1, so a chain of writes joined with &&
    // fits as well.
    std::string path = scratchDir() + "/out.bin";
    VyrFile f{};
    EXPECT_EQ(vyrFileCreate(&f, path.c_str()), 1);
    EXPECT_EQ(write(&f), 1);
    EXPECT_EQ(f.error, kVyrFileOk);
    EXPECT_EQ(vyrFileClose(&f), 1);
    return readFile(path);
}

// Opens a file holding the given bytes for reading.
struct ReadFile {
    explicit ReadFile(const std::string &content) {
        path = scratchDir() + "/in.bin";
        writeFile(path, content);
        EXPECT_EQ(vyrFileOpen(&file, path.c_str(), 'r'), 1);
    }
    // Runs even when a test has closed the file itself, which works because closing a closed
    // record succeeds and changes nothing.
    ~ReadFile() { vyrFileClose(&file); }
    std::string path;
    VyrFile file{};
};

// Keeps the process's current directory across a test.
class CurrentDir : public ::testing::Test {
protected:
    // The current directory belongs to the process, not to the test, so a change left behind would
    // shift relative paths in every later test.
    void SetUp() override { saved_ = fs::current_path(); }
    void TearDown() override { fs::current_path(saved_); }
    static std::string current() {
        char buffer[kVyrPathMax];
        EXPECT_EQ(vyrDirGet(buffer), 1);
        return buffer;
    }
    fs::path saved_;
};

}  // namespace

TEST(FileByteOrder, PrimitivesWriteTheirBytes) {
    // Negative and large values show the order of the two bytes in each field: -2 is FF FE and 300
    // is 0x012C, written as 1, 2C.
    VyrRect rect{1, -2, 300, 4};
    VyrBox box{-1, 2, 3, 0x7FFF};
    struct Case {
        const char *name;
        // A plain function pointer is enough because the lambdas capture nothing; a rectangle or
        // box reaches them through arg instead.
        int (*write)(VyrFile *, const void *);
        const void *arg;
        std::string expected;
    } cases[] = {
        {"word BE 258", [](VyrFile *f, const void *) { return vyrFileWriteWordBE(f, 258); }, nullptr, bytes({1, 2})},
        {"word LE 258", [](VyrFile *f, const void *) { return vyrFileWriteWord(f, 258); }, nullptr, bytes({2, 1})},
        {"long BE 258", [](VyrFile *f, const void *) { return vyrFileWriteLongBE(f, 258); }, nullptr,
         bytes({0, 0, 1, 2})},
        {"long LE", [](VyrFile *f, const void *) { return vyrFileWriteLong(f, 0x01020304); }, nullptr,
         bytes({4, 3, 2, 1})},
        {"long BE high bit", [](VyrFile *f, const void *) { return vyrFileWriteLongBE(f, 0xFFFFFFFE); }, nullptr,
         bytes({0xFF, 0xFF, 0xFF, 0xFE})},
        {"double 1.0 LE", [](VyrFile *f, const void *) { return vyrFileWriteDouble(f, 1.0); }, nullptr,
         bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"double -2.5 LE", [](VyrFile *f, const void *) { return vyrFileWriteDouble(f, -2.5); }, nullptr,
         bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0})},
        {"rect BE", [](VyrFile *f, const void *a) { return vyrFileWriteRectBE(f, static_cast<const VyrRect *>(a)); },
         &rect, bytes({0, 1, 0xFF, 0xFE, 1, 0x2C, 0, 4})},
        {"box BE", [](VyrFile *f, const void *a) { return vyrFileWriteRectBE(f, static_cast<const VyrBox *>(a)); },
         &box, bytes({0xFF, 0xFF, 0, 2, 0, 3, 0x7F, 0xFF})},
        {"strz", [](VyrFile *f, const void *) { return vyrFileWriteStrZ(f, "ab"); }, nullptr, bytes({'a', 'b', 0})},
        {"strz null", [](VyrFile *f, const void *) { return vyrFileWriteStrZ(f, nullptr); }, nullptr, bytes({0})},
        {"str", [](VyrFile *f, const void *) { return vyrFileWriteStr(f, "ab"); }, nullptr, "ab"},
        {"write 0 bytes", [](VyrFile *f, const void *) { return vyrFileWrite(f, "x", 0); }, nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written([&](VyrFile *f) { return c.write(f, c.arg); }), c.expected);
    }
}

TEST(FileByteOrder, ReadersAssembleTheirBytes) {
    // Each value appears in both byte orders, so a reader using the wrong one is caught: the bytes
    // 1, 2 give 258 big-endian but 2 * 256 + 1 = 513 little-endian. The last two groups check that
    // signed targets come out negative.
    ReadFile in(bytes({1, 2, 1, 2, 0xFF, 0xFE, 0xFE, 0xFF, 0, 0, 1, 2, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0xFE,
                       0xFF, 0xFF, 0xFF}));
    VyrFile *f = &in.file;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    EXPECT_EQ(vyrFileReadWordBE(f, &u16), 1);
    EXPECT_EQ(u16, 258);
    EXPECT_EQ(vyrFileReadWord(f, &u16), 1);
    EXPECT_EQ(u16, 513);
    EXPECT_EQ(vyrFileReadWordBE(f, &s16), 1);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(vyrFileReadWord(f, &s16), 1);
    EXPECT_EQ(s16, -2);
    uint32_t u32 = 0;
    int32_t s32 = 0;
    EXPECT_EQ(vyrFileReadLongBE(f, &u32), 1);
    EXPECT_EQ(u32, 258u);
    EXPECT_EQ(vyrFileReadLong(f, &u32), 1);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(vyrFileReadLongBE(f, &s32), 1);
    EXPECT_EQ(s32, -2);
    EXPECT_EQ(vyrFileReadLong(f, &s32), 1);
    EXPECT_EQ(s32, -2);
}

TEST(FileByteOrder, DoublesBothWays) {
    // The first eight bytes are 1.0 with the low byte first, the next eight are pi with the high
    // byte first, so each reader gets a value the other order would turn into something else.
    ReadFile in(bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}));
    double d = 0;
    EXPECT_EQ(vyrFileReadDouble(&in.file, &d), 1);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(vyrFileReadDoubleBE(&in.file, &d), 1);
    EXPECT_EQ(d, 3.141592653589793);
}

// A row of doubles read at once holds what value-by-value reads hold; a row
// the file is too short for fails.
TEST(FileByteOrder, ARowOfDoublesReadsAsItsValues) {
    // Chosen for values that a detour through arithmetic or text could alter: the sign of negative
    // zero, and 1e-310, which is below the normal range of a double.
    const std::vector<double> row = {1.0, -0.0, 3.141592653589793, 1e-310, -2.5e300};
    std::string content = written([&](VyrFile *f) {
        for (double v : row) if (!vyrFileWriteDouble(f, v)) return 0;
        return 1;
    });
    ReadFile in(content);
    std::vector<double> back(row.size());
    ASSERT_EQ(vyrFileReadDoubles(&in.file, back.data(), static_cast<int32_t>(back.size())), 1);
    // Compares the bit patterns, because with == a lost sign would pass: -0.0 equals 0.0.
    for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(std::bit_cast<uint64_t>(back[i]), std::bit_cast<uint64_t>(row[i]));
    // Five doubles take 40 bytes and this file holds 39, so four whole values are there and the
    // row must still fail as a whole.
    ReadFile shortFile(content.substr(0, content.size() - 1));
    EXPECT_EQ(vyrFileReadDoubles(&shortFile.file, back.data(), static_cast<int32_t>(back.size())), 0);
    // A row of no values fails too, in line with vyrFileRead, which answers 0 for a count of zero.
    EXPECT_EQ(vyrFileReadDoubles(&shortFile.file, back.data(), 0), 0);
}

TEST(FileByteOrder, RectsReadBack) {
    VyrRect rect{-300, 2, 0, -1};
    VyrBox box{7, -7, 32767, -32768};
    // Each record is four 16-bit fields, eight bytes, so the box begins right where the rectangle
    // ends and a reader that takes too many or too few bytes spoils the second one.
    std::string content = written([&](VyrFile *f) { return vyrFileWriteRectBE(f, &rect) && vyrFileWriteRectBE(f, &box); });
    ReadFile in(content);
    VyrRect r{};
    VyrBox b{};
    ASSERT_EQ(vyrFileReadRectBE(&in.file, &r), 1);
    ASSERT_EQ(vyrFileReadRectBE(&in.file, &b), 1);
    EXPECT_EQ(r.x, -300);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, -1);
    EXPECT_EQ(b.x1, 7);
    EXPECT_EQ(b.y1, -7);
    EXPECT_EQ(b.x2, 32767);
    EXPECT_EQ(b.y2, -32768);
}

TEST(FileRead, ShortReadFailsAndLeavesTargetAlone) {
    // One byte is present where the word needs two. The byte that could be read must not end up in
    // the target, so callers may keep a default there and read over it.
    ReadFile in(bytes({9}));
    uint16_t u16 = 4242;
    EXPECT_EQ(vyrFileReadWordBE(&in.file, &u16), 0);
    EXPECT_EQ(in.file.error, kVyrFileReadFailed);
    EXPECT_EQ(u16, 4242);
    uint32_t u32 = 77;
    EXPECT_EQ(vyrFileReadLong(&in.file, &u32), 0);
    EXPECT_EQ(u32, 77u);
    VyrRect r{1, 2, 3, 4};
    EXPECT_EQ(vyrFileReadRectBE(&in.file, &r), 0);
    EXPECT_EQ(r.x, 1);
}

TEST(FileRead, ZeroCountFailsButZeroWriteSucceeds) {
    ReadFile in("abc");
    char buffer[4];
    // Reading nothing counts as a failure, while the table of writes above has a zero-byte write
    // succeed. A caller with a count that may be zero has to test it before reading.
    EXPECT_EQ(vyrFileRead(&in.file, buffer, 0), 0);
    EXPECT_EQ(in.file.error, kVyrFileReadFailed);
    EXPECT_EQ(vyrFileRead(&in.file, buffer, 3), 1);
    // The error field tells about the latest call only: a read that succeeds clears the failure
    // left by the one before.
    EXPECT_EQ(in.file.error, kVyrFileOk);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(vyrFileRead(&in.file, buffer, -1), 0);
}

TEST(FileRead, StrZRoundTripAndEmpty) {
    std::string content = written([](VyrFile *f) {
        // A null string is written as its terminator alone, so it reads back as an empty string
        // and the two cannot be told apart afterwards.
        return vyrFileWriteStrZ(f, "hello") && vyrFileWriteStrZ(f, nullptr) && vyrFileWriteStrZ(f, "x");
    });
    ReadFile in(content);
    char buffer[16];
    ASSERT_EQ(vyrFileReadStrZ(&in.file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "hello");
    ASSERT_EQ(vyrFileReadStrZ(&in.file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    ASSERT_EQ(vyrFileReadStrZ(&in.file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "x");
    // All three strings are consumed, so there is not even a terminator left to read; an empty
    // result would look like a stored empty string, and the 0 tells them apart.
    EXPECT_EQ(vyrFileReadStrZ(&in.file, buffer, sizeof buffer), 0);
    EXPECT_EQ(in.file.error, kVyrFileReadFailed);
}

TEST(FileRead, StrZLongerThanBufferFailsWithoutOverflow) {
    ReadFile in(std::string("abcdef\0gh", 9));
    // A guard byte after the caller's four catches any overflow.
    char buffer[5] = {'?', '?', '?', '?', '#'};
    // A size of 4 means three characters and the terminator. The reader takes "abc", then reads
    // "d", finds no room for it and gives up, so the position is 4 and the rest of the string is
    // still ahead in the file.
    EXPECT_EQ(vyrFileReadStrZ(&in.file, buffer, 4), 0);
    EXPECT_EQ(in.file.error, kVyrFileReadFailed);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_EQ(vyrFileTell(&in.file), 4);  // after the character that did not fit

    // A string that just fits is read whole.
    ReadFile exact(std::string("abc\0", 4));
    EXPECT_EQ(vyrFileReadStrZ(&exact.file, buffer, 4), 1);
    EXPECT_STREQ(buffer, "abc");
}

TEST(FileRead, StrZCutByEndOfFileKeepsWhatWasRead) {
    ReadFile in("ab");
    char buffer[8];
    // Fills the buffer with a visible character, so the comparison below passes only if the reader
    // ended the cut string itself.
    std::memset(buffer, '?', sizeof buffer);
    EXPECT_EQ(vyrFileReadStrZ(&in.file, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "ab");
}

TEST(FileRead, GetsKeepsLineEndsAndSplitsLongLines) {
    // With eight bytes of buffer a piece holds at most seven characters, so "longer line" splits
    // into "longer " and "line". A caller recognises a whole line by its line end; the last line
    // may have none.
    ReadFile in("one\r\ntwo\nlonger line\nlast");
    char buffer[8];
    in.file.error = 99;  // untouched by line reads
    std::vector<std::string> lines;
    while (vyrFileGets(&in.file, buffer, sizeof buffer)) lines.push_back(buffer);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r\n", "two\n", "longer ", "line\n", "last"}));
    EXPECT_EQ(in.file.error, 99);
    EXPECT_EQ(vyrFileGets(&in.file, buffer, sizeof buffer), 0);

    // A line that starts with a zero byte was still read.
    ReadFile zero(std::string("\0x\nend", 6));
    // The buffer holds a zero, "x" and the line end, which looks like an empty string. Only the
    // result tells this line from the end of the file, so loops must test the result and not the
    // text.
    EXPECT_EQ(vyrFileGets(&zero.file, buffer, sizeof buffer), 1);
    EXPECT_EQ(vyrFileGets(&zero.file, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "end");
    EXPECT_EQ(vyrFileGets(&zero.file, buffer, 1), 0);  // no room for a character
}

TEST(FileCopyBytes, CopiesAcrossBlocksAndStopsOnShortSource) {
    std::string source;
    // Multiples of 7 repeat every 256 bytes; adding i / 256 shifts each run, up to 39 for the last
    // one. No two runs are alike, so a block copied twice, skipped or swapped changes the result.
    for (int i = 0; i < 10000; ++i) source += static_cast<char>(i * 7 + i / 256);
    ReadFile in(source + "tail");
    std::string path = scratchDir() + "/copy.bin";
    VyrFile out{};
    ASSERT_EQ(vyrFileCreate(&out, path.c_str()), 1);
    ASSERT_EQ(vyrFileWriteStr(&out, "head"), 1);
    EXPECT_EQ(vyrFileCopyBytes(&out, &in.file, 10000), 1);
    EXPECT_EQ(vyrFileTell(&in.file), 10000);
    EXPECT_EQ(vyrFileTell(&out), 10004);
    // A count of zero or less copies nothing and succeeds, unlike a read of zero bytes.
    EXPECT_EQ(vyrFileCopyBytes(&out, &in.file, 0), 1);
    EXPECT_EQ(vyrFileCopyBytes(&out, &in.file, -5), 1);
    // Only four bytes remain: the read fails and the source says so.
    EXPECT_EQ(vyrFileCopyBytes(&out, &in.file, 5), 0);
    EXPECT_EQ(in.file.error, kVyrFileReadFailed);
    EXPECT_EQ(out.error, kVyrFileOk);
    ASSERT_EQ(vyrFileClose(&out), 1);
    // The four bytes of "tail" that were still there are not in the copy: a block that cannot be
    // read in full is not written at all. What earlier calls copied stays.
    EXPECT_EQ(readFile(path), "head" + source);
}

// Writes of every size up to a block's, across the block's edge, reach the
// file whole and in order; held bytes go only when the block is full or
// flushed, and more than a block is refused.
TEST(FileBlock, WritesReachTheFileInOrderAcrossBlocks) {
    const std::string path = scratchDir() + "/block.bin";
    VyrFile f{};
    ASSERT_EQ(vyrFileCreate(&f, path.c_str()), 1);
    auto block = std::make_unique<VyrFileBlock>();
    vyrFileBlockStart(block.get(), &f);
    std::string expected;
    // The sizes walk up to the edge: 0, 1, 7 and size - 9 leave one byte free, so the 5 no longer
    // fits and forces a hand-over. After 5 and 4 a whole block needs another, and the 3 behind it
    // one more.
    const int32_t sizes[] = {0, 1, 7, kVyrFileBlockSize - 9, 5, 4, kVyrFileBlockSize, 3, 11};
    for (int32_t size : sizes) {
        SCOPED_TRACE(size);
        // The caller gets a pointer into the block and fills it afterwards, so the bytes asked for
        // must lie in one piece and be filled before the next request can hand them over.
        uint8_t *room = vyrFileBlockRoom(block.get(), size);
        ASSERT_NE(room, nullptr);
        for (int32_t i = 0; i < size; ++i) {
            room[i] = static_cast<uint8_t>(expected.size() + static_cast<size_t>(i) * 31);
            expected += static_cast<char>(room[i]);
        }
        // What the file has is the beginning of what was written.
        ASSERT_EQ(std::fflush(f.stream), 0);
        const std::string now = readFile(path);
        EXPECT_EQ(now, expected.substr(0, now.size()));
        // Nothing is lost or doubled at any step: the bytes in the file and the bytes held in the
        // block add up to all that was written.
        EXPECT_EQ(now.size() + static_cast<size_t>(block->used), expected.size());
    }
    EXPECT_EQ(vyrFileBlockRoom(block.get(), kVyrFileBlockSize + 1), nullptr);
    EXPECT_EQ(vyrFileBlockRoom(block.get(), -1), nullptr);
    EXPECT_EQ(vyrFileBlockFlush(block.get()), 1);
    EXPECT_EQ(block->used, 0);
    ASSERT_EQ(vyrFileClose(&f), 1);
    EXPECT_EQ(readFile(path), expected);
}

// A file that refuses the hand-over fails the block there; nothing is tried
// again, and later writes fail without reaching the file.
TEST(FileBlock, AFailedHandOverFailsEveryLaterWrite) {
    // The file is open for reading only, which makes the stream refuse the write without any need
    // of a full disk.
    ReadFile in("kept");
    auto block = std::make_unique<VyrFileBlock>();
    vyrFileBlockStart(block.get(), &in.file);
    uint8_t *room = vyrFileBlockRoom(block.get(), 4);
    ASSERT_NE(room, nullptr) << "held, not yet written";
    std::memcpy(room, "held", 4);
    EXPECT_EQ(vyrFileBlockFlush(block.get()), 0);
    EXPECT_EQ(in.file.error, kVyrFileWriteFailed);
    EXPECT_EQ(block->failed, 1);
    EXPECT_EQ(vyrFileBlockRoom(block.get(), 4), nullptr);
    EXPECT_EQ(vyrFileBlockFlush(block.get()), 0);
    // The held bytes are given up with the failure, so the block does not keep them for a later
    // attempt.
    EXPECT_EQ(block->used, 0);
    EXPECT_EQ(readFile(in.path), "kept");

    // A full block the file refuses fails the write that needed its room.
    ReadFile again("kept");
    // Starting the block again clears the failure of the first file; otherwise the request for a
    // full block just below would already be refused.
    vyrFileBlockStart(block.get(), &again.file);
    // Filling the block exactly still succeeds, as nothing has been written yet. The next single
    // byte needs room, triggers the hand-over and meets the refusal.
    ASSERT_NE(vyrFileBlockRoom(block.get(), kVyrFileBlockSize), nullptr);
    EXPECT_EQ(vyrFileBlockRoom(block.get(), 1), nullptr);
    EXPECT_EQ(block->failed, 1);
    EXPECT_EQ(readFile(again.path), "kept");
}

TEST(FileOpen, ModesAndFailures) {
    std::string dir = scratchDir();
    std::string path = dir + "/f.bin";
    VyrFile f{};
    EXPECT_EQ(vyrFileOpen(&f, path.c_str(), 'r'), 0);
    EXPECT_EQ(f.error, kVyrFileOpenFailed);
    EXPECT_EQ(f.open, 0);
    // On Linux the C library opens a folder for reading without complaint and only the reads fail,
    // so the layer has to turn it down itself.
    EXPECT_EQ(vyrFileOpen(&f, dir.c_str(), 'r'), 0);  // a folder is no file
    EXPECT_EQ(f.error, kVyrFileOpenFailed);
    EXPECT_EQ(vyrFileOpen(&f, path.c_str(), 'w'), 0);  // update needs an existing file
    EXPECT_EQ(vyrFileCreate(&f, (dir + "/missing/x").c_str()), 0);
    EXPECT_EQ(f.error, kVyrFileOpenFailed);

    writeFile(path, "abcdef");
    // The mode letter works in either case. Update mode keeps the content: two bytes written at
    // offset 2 turn "abcdef" into "abXYef" and the length stays at six.
    ASSERT_EQ(vyrFileOpen(&f, path.c_str(), 'W'), 1);
    EXPECT_EQ(f.open, 1);
    ASSERT_EQ(vyrFileSeek(&f, 0, 2), 1);
    ASSERT_EQ(vyrFileWriteStr(&f, "XY"), 1);
    // Also needed by the C stream, which requires a seek or a flush between a write and a
    // following read.
    ASSERT_EQ(vyrFileSeek(&f, 0, 0), 1);
    char buffer[3];
    ASSERT_EQ(vyrFileRead(&f, buffer, 3), 1);  // update mode reads too
    EXPECT_EQ(std::string(buffer, 3), "abX");
    ASSERT_EQ(vyrFileClose(&f), 1);
    EXPECT_EQ(readFile(path), "abXYef");

    ASSERT_EQ(vyrFileOpen(&f, path.c_str(), 'a'), 1);
    // The line feed must arrive as one byte, which shows that appending does not translate line
    // ends.
    ASSERT_EQ(vyrFileWriteStr(&f, "\n+"), 1);
    ASSERT_EQ(vyrFileClose(&f), 1);
    EXPECT_EQ(readFile(path), "abXYef\n+");

    ASSERT_EQ(vyrFileCreate(&f, path.c_str()), 1);  // truncates
    ASSERT_EQ(vyrFileClose(&f), 1);
    EXPECT_EQ(readFile(path), "");
}

TEST(FileOpen, CloseResetsAndTwiceIsHarmless) {
    ReadFile in("x");
    // Plants an old error to show that closing clears the field instead of passing on what an
    // earlier read left there.
    in.file.error = kVyrFileReadFailed;
    EXPECT_EQ(vyrFileClose(&in.file), 1);
    EXPECT_EQ(in.file.open, 0);
    EXPECT_EQ(in.file.stream, nullptr);
    EXPECT_EQ(in.file.error, kVyrFileOk);
    EXPECT_EQ(vyrFileClose(&in.file), 1);
}

TEST(FileOpen, CloseReportsALostFlush) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    VyrFile f{};
    // This device accepts the open but answers every write that reaches it as if the disk were
    // full. The short text first lands in the stream's buffer, so its write reports success and
    // the loss appears only at the close.
    ASSERT_EQ(vyrFileCreate(&f, "/dev/full"), 1);
    ASSERT_EQ(vyrFileWriteStr(&f, "buffered bytes the device cannot take"), 1);
    EXPECT_EQ(vyrFileClose(&f), 0);
    EXPECT_EQ(f.error, kVyrFileWriteFailed);
    // Even a failed close lets go of the stream, so the record can be used again and must not be
    // closed a second time to free anything.
    EXPECT_EQ(f.open, 0);
    EXPECT_EQ(f.stream, nullptr);
}

TEST(FileOpen, PrimitivesOnAClosedFileFail) {
    // A zeroed record counts as closed. Each primitive then fails with its own error code instead
    // of touching the null stream, and the targets keep their values.
    VyrFile f{};
    char c;
    uint16_t u16 = 5;
    EXPECT_EQ(vyrFileRead(&f, &c, 1), 0);
    EXPECT_EQ(f.error, kVyrFileReadFailed);
    EXPECT_EQ(vyrFileWrite(&f, "a", 1), 0);
    EXPECT_EQ(f.error, kVyrFileWriteFailed);
    EXPECT_EQ(vyrFileSeek(&f, 0, 0), 0);
    EXPECT_EQ(f.error, kVyrFileSeekFailed);
    EXPECT_EQ(vyrFileTell(&f), -1);
    EXPECT_EQ(vyrFileReadWordBE(&f, &u16), 0);
    EXPECT_EQ(u16, 5);
    EXPECT_EQ(vyrFileGets(&f, &c, 1), 0);
}

TEST(FileSeek, OriginsAndFailures) {
    ReadFile in("0123456789");
    VyrFile *f = &in.file;
    // The origins are 0 for the start, 1 for the current position and 2 for the end: 4, then 4 - 2
    // = 2, then 10 - 1 = 9. Any other origin is a failed seek, as is a position before the start.
    EXPECT_EQ(vyrFileSeek(f, 0, 4), 1);
    EXPECT_EQ(vyrFileTell(f), 4);
    EXPECT_EQ(vyrFileSeek(f, 1, -2), 1);
    EXPECT_EQ(vyrFileTell(f), 2);
    EXPECT_EQ(vyrFileSeek(f, 2, -1), 1);
    EXPECT_EQ(vyrFileTell(f), 9);
    EXPECT_EQ(f->error, kVyrFileOk);
    EXPECT_EQ(vyrFileSeek(f, 0, -1), 0);
    EXPECT_EQ(f->error, kVyrFileSeekFailed);
    EXPECT_EQ(vyrFileSeek(f, 3, 0), 0);
    EXPECT_EQ(f->error, kVyrFileSeekFailed);
}

TEST(FileSystem, ExistsAnswersForRegularFilesOnly) {
    std::string dir = scratchDir();
    writeFile(dir + "/file.txt", "x");
    EXPECT_EQ(vyrFileExists((dir + "/file.txt").c_str()), 1);
    EXPECT_EQ(vyrFileExists(dir.c_str()), 0);
    EXPECT_EQ(vyrFileExists((dir + "/none.txt").c_str()), 0);
    EXPECT_EQ(vyrFileExists(""), 0);
}

TEST(FileSystem, PackFileTimeLayout) {
    // The day takes the low five bits, the month the next four and the years since 1980 the top
    // seven; 2024 is stored as 44. Seconds are halved to fit five bits, so 30 becomes 15 and odd
    // seconds are lost. The date fills the low half of the packed value and the time the high
    // half.
    uint16_t date = static_cast<uint16_t>(15 | 3 << 5 | (2024 - 1980) << 9);
    uint16_t time = static_cast<uint16_t>(30 / 2 | 45 << 5 | 13 << 11);
    uint32_t packed = vyrPackFileTime(date, time);
    EXPECT_EQ(packed & 31, 15u);
    EXPECT_EQ(packed >> 5 & 15, 3u);
    EXPECT_EQ((packed >> 9 & 127) + 1980, 2024u);
    EXPECT_EQ(packed >> 16 & 31, 15u);
    EXPECT_EQ(packed >> 21 & 63, 45u);
    EXPECT_EQ(packed >> 27, 13u);
}

TEST(FileSystem, InfoGivesSizeAndLocalWriteTime) {
    std::string dir = scratchDir();
    std::string path = dir + "/dated.bin";
    writeFile(path, std::string(1234, 'z'));
    // 2001-02-03 04:05:06 UTC, shown in local time as the user sees it.
    const std::time_t when = 981173106;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    // The expected fields are worked out with the C library in whatever time zone the test runs
    // in, so no zone is assumed. The six seconds are stored as 3.
    std::tm local{};
    local = *std::localtime(&when);
    uint16_t date = static_cast<uint16_t>(local.tm_mday | (local.tm_mon + 1) << 5 | (local.tm_year + 1900 - 1980) << 9);
    uint16_t time = static_cast<uint16_t>(local.tm_sec / 2 | local.tm_min << 5 | local.tm_hour << 11);

    VyrFindData info{};
    // Starts from a value no call would set, so the 0 checked below proves that the field was
    // written.
    info.directory = 7;
    ASSERT_EQ(vyrFileInfo(path.c_str(), &info), 1);
    EXPECT_EQ(info.size, 1234u);
    EXPECT_EQ(info.dateTime, vyrPackFileTime(date, time));
    EXPECT_EQ(info.directory, 0);

    uint32_t size = 0;
    EXPECT_EQ(vyrFileSize(path.c_str(), &size), 1);
    EXPECT_EQ(size, 1234u);
    EXPECT_EQ(vyrFileSize((dir + "/none").c_str(), &size), 0);
    // The field stays 0 even for a folder here, so a caller cannot use this call to tell a folder
    // from a file; vyrDirFind does mark them.
    ASSERT_EQ(vyrFileInfo(dir.c_str(), &info), 1);  // folders match too
    EXPECT_EQ(info.directory, 0);
    // The name may be a pattern and is matched without regard to case, so "*.BIN" finds dated.bin.
    ASSERT_EQ(vyrFileInfo((dir + "/*.BIN").c_str(), &info), 1);
    EXPECT_EQ(info.size, 1234u);
}

namespace {

// Runs one search to its end and collects the names. A set is used because folders list their
// entries in no fixed order.
std::set<std::string> findAll(const std::string &pattern, int16_t flags, std::set<std::string> *dirs = nullptr) {
    std::set<std::string> names;
    VyrFindData find{};
    // The first call passes 1 to begin a search and the later ones 0 to go on with it. The same
    // record must be passed throughout, as a search continues from the record it was begun with.
    for (int first = 1; vyrDirFind(&find, pattern.c_str(), flags, static_cast<int16_t>(first)); first = 0) {
        names.insert(find.name);
        if (dirs && find.directory == kVyrFindDirectory) dirs->insert(find.name);
        if (find.directory) {
            EXPECT_EQ(find.directory, kVyrFindDirectory);
        }
    }
    // The call that finds nothing more also clears size and time, so figures of the last entry
    // cannot be mistaken for another one.
    EXPECT_EQ(find.size, 0u);
    EXPECT_EQ(find.dateTime, 0u);
    return names;
}

}  // namespace

TEST(FileSystem, DirFindMatchesWithoutCaseAndHonoursFlags) {
    std::string dir = scratchDir();
    writeFile(dir + "/a.txt", "1");
    writeFile(dir + "/B.TXT", "22");
    writeFile(dir + "/c.dat", "333");
    writeFile(dir + "/README", "");
    fs::create_directory(dir + "/sub.txt");

    EXPECT_EQ(findAll(dir + "/*.txt", 0), (std::set<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(findAll(dir + "/*.TXT", kVyrFindWithDirs), (std::set<std::string>{"a.txt", "B.TXT", "sub.txt"}));
    // The pattern "*.*" takes in names without a dot, such as README, which a literal reading of
    // the pattern would leave out.
    EXPECT_EQ(findAll(dir + "/*.*", 1), (std::set<std::string>{"a.txt", "B.TXT", "c.dat", "README"}));
    std::set<std::string> dirs;
    std::set<std::string> all = findAll(dir + "/*.*", 3, &dirs);
    EXPECT_EQ(dirs, (std::set<std::string>{".", "..", "sub.txt"}));
    // The four files and the three folders, with "." and ".." among them; those two come only when
    // folders are asked for and the pattern fits them.
    EXPECT_EQ(all.size(), 7u);
    EXPECT_EQ(findAll(dir + "/?.dat", 0), (std::set<std::string>{"c.dat"}));
    EXPECT_TRUE(findAll(dir + "/missing/*.*", 2).empty());
}

TEST(FileSystem, DirFindEntryFieldsAndEnd) {
    std::string dir = scratchDir();
    writeFile(dir + "/only.bin", std::string(77, 'q'));
    VyrFindData find{};
    ASSERT_EQ(vyrDirFind(&find, (dir + "/*.bin").c_str(), 0, 1), 1);
    EXPECT_STREQ(find.name, "only.bin");
    EXPECT_EQ(find.size, 77u);
    EXPECT_EQ(find.directory, 0);
    VyrFindData info{};
    ASSERT_EQ(vyrFileInfo((dir + "/only.bin").c_str(), &info), 1);
    EXPECT_EQ(find.dateTime, info.dateTime);
    EXPECT_NE(find.dateTime, 0u);
    // Going on with a search needs no pattern, so null is accepted here; the pattern given at the
    // start still applies.
    EXPECT_EQ(vyrDirFind(&find, nullptr, 0, 0), 0);
    EXPECT_EQ(find.size, 0u);
    EXPECT_EQ(find.dateTime, 0u);
    EXPECT_EQ(vyrDirFind(&find, nullptr, 0, 0), 0);  // the search stays closed
}

TEST(FileSystem, DirFindNewSearchAbandonsTheOld) {
    std::string one = scratchDir(), two = scratchDir();
    writeFile(one + "/x1", "");
    writeFile(one + "/x2", "");
    writeFile(two + "/y1", "");
    VyrFindData find{};
    ASSERT_EQ(vyrDirFind(&find, (one + "/x*").c_str(), 0, 1), 1);
    // Begins a second search in the same record while one match of the first is still unread. Had
    // the old search survived, the next call would answer x1 or x2 instead of ending.
    ASSERT_EQ(vyrDirFind(&find, (two + "/y*").c_str(), 0, 1), 1);
    EXPECT_STREQ(find.name, "y1");
    EXPECT_EQ(vyrDirFind(&find, nullptr, 0, 0), 0);
}

TEST_F(CurrentDir, GetAndSetAbsoluteAndRelative) {
    // The system reports the current directory with links resolved, so the expected path is
    // resolved as well; a scratch folder behind a link would otherwise never compare equal.
    std::string dir = fs::canonical(scratchDir()).string();
    fs::create_directories(dir + "/sub/deeper");
    ASSERT_EQ(vyrDirSet(dir.c_str()), 1);
    EXPECT_EQ(current(), dir);
    ASSERT_EQ(vyrDirSet("sub/deeper"), 1);
    EXPECT_EQ(current(), dir + "/sub/deeper");
    ASSERT_EQ(vyrDirSet(".."), 1);
    EXPECT_EQ(current(), dir + "/sub");
    // From sub this goes down to deeper, back up to sub and up once more to the starting folder,
    // so steps in the middle of a path are followed too.
    ASSERT_EQ(vyrDirSet("./deeper/../.."), 1);
    EXPECT_EQ(current(), dir);
    // A failed change leaves the current directory where it was, and an empty path is a failure,
    // not a request to stay.
    EXPECT_EQ(vyrDirSet("missing"), 0);
    EXPECT_EQ(current(), dir);
    EXPECT_EQ(vyrDirSet(""), 0);

    ASSERT_EQ(vyrDirSet("/"), 1);
    EXPECT_EQ(current(), "/");
    // The root is its own parent, so going up from it succeeds without moving.
    ASSERT_EQ(vyrDirSet(".."), 1);
    EXPECT_EQ(current(), "/");
}

TEST_F(CurrentDir, GetNeverWritesPastTheBuffer) {
    std::string dir = fs::canonical(scratchDir()).string();
    ASSERT_EQ(vyrDirSet(dir.c_str()), 1);
    // Filled with guard characters and one byte longer than the path and its terminator, so a
    // write too far can be seen.
    std::vector<char> buffer(dir.size() + 2, '#');
    // One byte short of the directory and its terminator.
    EXPECT_EQ(vyrDirGet(buffer.data(), static_cast<int32_t>(dir.size())), 0);
    EXPECT_EQ(buffer[0], '\0');
    // The failed call has put an empty string in the buffer and nothing at this place, where a
    // terminator for the full path would have gone.
    EXPECT_EQ(buffer[dir.size()], '#');
    EXPECT_EQ(vyrDirGet(buffer.data(), static_cast<int32_t>(dir.size() + 1)), 1);
    EXPECT_EQ(std::string(buffer.data()), dir);
}

TEST_F(CurrentDir, DirectoriesDeeperThanAPathBuffer) {
    std::string dir = fs::canonical(scratchDir()).string();
    std::string deep = dir;
    const std::string part(60, 'd');
    // Six parts of 61 characters with their slashes add 366 to the path, while each single name
    // stays short enough for usual file systems. The assertion below makes sure that this exceeds
    // the buffer's size.
    for (int i = 0; i < 6; ++i) deep += "/" + part;
    fs::create_directories(deep + "/leaf");
    ASSERT_GT(deep.size(), static_cast<size_t>(kVyrPathMax));
    ASSERT_EQ(vyrDirSet(deep.c_str()), 1);
    char buffer[kVyrPathMax + 1];
    buffer[kVyrPathMax] = '#';
    EXPECT_EQ(vyrDirGet(buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[kVyrPathMax], '#');
    // Relative changes still work where the current directory outgrows the buffer.
    ASSERT_EQ(vyrDirSet("leaf"), 1);
    // Asks the standard library, because vyrDirGet has just been shown to fail for a path of this
    // length.
    EXPECT_EQ(fs::current_path().string(), deep + "/leaf");
    ASSERT_EQ(vyrDirSet(".."), 1);
    EXPECT_EQ(fs::current_path().string(), deep);
}

TEST(FileSystem, DirCreateAndDelete) {
    std::string dir = scratchDir() + "/made";
    EXPECT_EQ(vyrDirCreate(dir.c_str()), 1);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(vyrDirCreate(dir.c_str()), 0);  // exists already
    writeFile(dir + "/f", "");
    EXPECT_EQ(vyrDirDelete(dir.c_str()), 0);  // not empty
    EXPECT_EQ(vyrFileDelete((dir + "/f").c_str()), 1);
    EXPECT_EQ(vyrFileDelete((dir + "/f").c_str()), 0);
    EXPECT_EQ(vyrFileDelete(dir.c_str()), 0);  // a folder is not deleted as a file
    EXPECT_EQ(vyrDirDelete(dir.c_str()), 1);
    EXPECT_FALSE(fs::exists(dir));
}

namespace {

// Makes a scratch folder the user's home for the test, so it is the last root.
class HomeRoot : public CurrentDir {
protected:
    void SetUp() override {
        // The directory is saved before HOME changes, since the drive tests move into the new
        // home. TearDown goes the other way round.
        CurrentDir::SetUp();
        const char *home = std::getenv("HOME");
        hadHome_ = home != nullptr;
        if (home) savedHome_ = home;
        // The name is longer than a volume label may be, which the label test needs to see it cut.
        home_ = fs::canonical(scratchDir()).string() + "/HomeFolderWithALongName";
        fs::create_directory(home_);
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        // HOME may have been missing altogether. It is then removed again, as an empty value would
        // not be the same to code that asks whether it is set.
        if (hadHome_) setenv("HOME", savedHome_.c_str(), 1);
        else unsetenv("HOME");
        CurrentDir::TearDown();
    }
    std::string home_, savedHome_;
    bool hadHome_ = false;
};

// Answers the highest numbered root, which is the home folder in these tests, or -1 if the map has
// no bit set.
int lastDrive() {
    uint32_t map = vyrDriveMap();
    int last = -1;
    for (int i = 0; i < 32; ++i)
        if (map & (uint32_t{1} << i)) last = i;
    return last;
}

}  // namespace

TEST_F(HomeRoot, DrivesAreTheFileSystemRoots) {
    uint32_t map = vyrDriveMap();
    ASSERT_TRUE(map & 1);
    // Adding one to an unbroken run of low bits clears them all: 7 & 8 is 0. A gap leaves a bit
    // standing: 5 & 6 is 4.
    EXPECT_EQ(map & (map + 1), 0u) << "roots are numbered without gaps";
    char path[kVyrPathMax];
    ASSERT_EQ(vyrDrivePath(0, path, sizeof path), 1);
    EXPECT_STREQ(path, "/");
    int home = lastDrive();
    ASSERT_GT(home, 0);
    ASSERT_EQ(vyrDrivePath(static_cast<int16_t>(home), path, sizeof path), 1);
    EXPECT_EQ(std::string(path), home_);
    EXPECT_EQ(vyrDrivePath(static_cast<int16_t>(home + 1), path, sizeof path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(vyrDrivePath(-1, path, sizeof path), 0);

    ASSERT_EQ(vyrDriveSet(static_cast<int16_t>(home)), 1);
    EXPECT_EQ(current(), home_);
    EXPECT_EQ(vyrDriveGet(), home);
    fs::create_directory(home_ + "/inner");
    ASSERT_EQ(vyrDirSet("inner"), 1);
    // This folder lies below "/" as well as below the home folder; the home's number is answered,
    // so the closer root wins.
    EXPECT_EQ(vyrDriveGet(), home);

    ASSERT_EQ(vyrDriveSet(0), 1);
    EXPECT_EQ(current(), "/");
    EXPECT_EQ(vyrDriveGet(), 0);
    // A number one past the last root is refused and the current directory stays at "/".
    EXPECT_EQ(vyrDriveSet(static_cast<int16_t>(home + 1)), 0);
    EXPECT_EQ(current(), "/");
}

TEST_F(HomeRoot, VolumeLabelIsTheRootsName) {
    // Eleven characters and their terminator fill places 0 to 11; place 12 is the guard.
    char label[12 + 1];
    label[12] = '#';
    fs::create_directory(home_ + "/inner");
    ASSERT_EQ(vyrVolumeLabel((home_ + "/inner").c_str(), label), 1);
    EXPECT_STREQ(label, "HomeFolderW");  // cut to 11 characters
    EXPECT_EQ(label[12], '#');
    ASSERT_EQ(vyrVolumeLabel("/", label), 1);
    // The root folder has no name of its own, so the call succeeds with an empty label. Callers
    // must not take an empty label for a failure.
    EXPECT_STREQ(label, "");
    EXPECT_EQ(vyrVolumeLabel((home_ + "/none").c_str(), label), 0);
}

TEST_F(HomeRoot, DiskFreeBySixtyFourBits) {
    // Makes the home folder the current drive, because vyrDiskFree takes 0 to mean the current
    // one.
    ASSERT_EQ(vyrDriveSet(static_cast<int16_t>(lastDrive())), 1);
    // Others may write meanwhile: agreement within a margin, well past 32 bits.
    const double available = static_cast<double>(fs::space(home_).available);
    EXPECT_NEAR(static_cast<double>(vyrDiskFree(0)), available, 1 << 28);
    // Numbers here are one higher than for the other drive calls: 1 is the first root, so the home
    // folder is lastDrive() + 1. One more names no drive and gives 0. The margin of 1 << 28 is 256
    // megabytes.
    EXPECT_NEAR(static_cast<double>(vyrDiskFree(static_cast<int16_t>(lastDrive() + 1))), available, 1 << 28);
    EXPECT_GT(vyrDiskFree(1), 0u);
    EXPECT_EQ(vyrDiskFree(static_cast<int16_t>(lastDrive() + 2)), 0u);
    EXPECT_EQ(vyrDiskFree(-1), 0u);
}

namespace {

std::vector<std::string> boxes() { return testsupport::titledBoxTexts("\n"); }

// Sorted, since a folder lists its entries in no fixed order. The copy tests compare the whole
// list so that a temporary file left behind would show.
std::vector<std::string> folderNames(const std::string &dir) {
    std::vector<std::string> names;
    for (auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// With the program's library loaded, the alerts carry their texts and paths.
class FileCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The library may be absent, and the tests still run then; they count the alerts but do
        // not look for paths in their text.
        library_ = vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()) == 1;
        testsupport::clearBoxes();
    }
    void TearDown() override {
        if (library_) vyrRsrcClose();
    }
    bool library_ = false;
    testsupport::BoxRecorder boxRecorder_;
};

}  // namespace

TEST_F(FileCopy, ReplacesTheTargetWhole) {
    std::string dir = scratchDir();
    std::string content;
    // The pattern repeats every 251 bytes, a prime, so it never lines up with blocks sized by
    // powers of two and a misplaced block changes the content.
    for (int i = 0; i < 200000; ++i) content += static_cast<char>(i % 251);
    writeFile(dir + "/src.bin", content);
    writeFile(dir + "/dst.bin", "old and longer than nothing");
    EXPECT_EQ(vyrFileCopy((dir + "/src.bin").c_str(), (dir + "/dst.bin").c_str()), 1);
    EXPECT_EQ(readFile(dir + "/dst.bin"), content);
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"dst.bin", "src.bin"}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FileCopy, FailuresAlertAndLeaveNoHalfTarget) {
    std::string dir = scratchDir();
    writeFile(dir + "/src.bin", "data");
    writeFile(dir + "/dst.bin", "keep");
    // File systems in common use end a single name at 255 bytes, so 300 is refused although the
    // folder exists.
    const std::string longName(300, 'n');
    // Source name, target path: a missing source, a missing target folder,
    // a target name too long for the file system, a folder as the target.
    const std::string sources[] = {"/missing.bin", "/src.bin", "/src.bin", "/src.bin"};
    const std::string targets[] = {dir + "/dst.bin", dir + "/nofolder/dst.bin", dir + "/" + longName, dir};
    // The alert must name the path at fault: the source only in the first case, where it is
    // missing, and the target in the other three.
    const bool namesSource[] = {true, false, false, false};
    if (fs::exists(testpaths::binDir() + "/ZELK.LIB")) {
        EXPECT_TRUE(library_);
    }
    for (size_t i = 0; i < std::size(targets); ++i) {
        SCOPED_TRACE(i);
        testsupport::clearBoxes();
        std::string source = dir + sources[i];
        EXPECT_EQ(vyrFileCopy(source.c_str(), targets[i].c_str()), 0);
        ASSERT_EQ(boxes().size(), 1u) << "a failed copy shows one alert";
        if (library_) {
            const std::string &named = namesSource[i] ? source : targets[i];
            EXPECT_NE(boxes()[0].find(named), std::string::npos) << boxes()[0];
        }
    }
    // The first case aimed at this existing file, and its content survives: a source that cannot
    // be opened is noticed before the target is touched.
    EXPECT_EQ(readFile(dir + "/dst.bin"), "keep");
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"dst.bin", "src.bin"}));
}

namespace {

// Writes `content` through a file beside the target and puts it in place; the
// result of the whole save, as a saver sees it.
int saveBeside(const std::string &target, const std::string &content, bool keepSame = false) {
    VyrFileBeside out(target);
    // Returning early here or from the loop leaves the cleaning up to the destructor: without a
    // call of replace the target stays as it was and the new file disappears.
    if (!out.file()) return 0;
    // Small writes, as the savers make them: the stream's buffer takes them
    // and a failure may first show when it is written out.
    for (size_t at = 0; at < content.size(); at += 100)
        if (!vyrFileWrite(out.file(), content.data() + at, static_cast<int32_t>(std::min<size_t>(100, content.size() - at))))
            return 0;
    // The result of replace is the one that counts. Writes that only reached the buffer have
    // answered success, so a late failure shows here.
    return out.replace(keepSame);
}

// Every name under a folder, with what each is: "name" for a file, "name/" for a
// folder, "name -> where" for a link.
std::vector<std::string> tree(const std::string &dir) {
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        // Works on the text of the path alone. A function that resolves links would show where a
        // link leads instead of the link's own name.
        std::string name = it->path().lexically_relative(dir).string();
        // Links are asked about first, because is_directory follows them and would list a link to
        // a folder as a folder.
        if (it->is_symlink()) name += " -> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) name += "/";
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder that takes no new file, also for a user who may write anywhere
// (the immutable flag); false where it cannot be had.
bool makeReadOnly(const std::string &dir) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec);
    const std::string probe = dir + "/probe";
    // Permissions do not bind the superuser, so the folder is tried out. If a file can still be
    // made, the immutable flag is set and the attempt repeated; only a second refusal of the file
    // counts as success.
    if (std::FILE *f = std::fopen(probe.c_str(), "wb")) {
        std::fclose(f);
        fs::remove(probe);
        if (std::system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) != 0) return false;
        if (std::FILE *g = std::fopen(probe.c_str(), "wb")) {
            std::fclose(g);
            fs::remove(probe);
            return false;
        }
    }
    return true;
}
void makeWritable(const std::string &dir) {
    (void)std::system(("chattr -i '" + dir + "' 2>/dev/null").c_str());
    fs::permissions(dir, fs::perms::owner_all);
}

// Writes fail beyond `bytes` in every file, as under a full disk or a quota,
// while the object lives; the signal the system sends then is ignored, as the
// program does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default this signal ends the process. Ignored, it lets the write past the limit
        // return an error, which is the case under test.
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Lowers only the soft limit. The hard one stays, so an ordinary user can raise the soft
        // limit again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old signal handling returns, so no write in between can
        // meet the limit with the default action in force.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

// A save through the file beside its target, in both ways the new file is
// made (unnamed until it is put in place, or under a hidden name where the file
// system makes no unnamed file): a link stays and the file it names gets the
// bytes, the old file's permissions stay, and a save that fails keeps the old
// file and leaves nothing beside it.
TEST(FileBeside, ReplacesWhatTheNameLeadsToAndLeavesNothingWhenItFails) {
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    const auto rwr = rw | fs::perms::group_read;
    struct Case {
        const char *what;
        // Makes the folder's files; the name saved to, relative to the folder.
        std::function<std::string(const std::string &dir)> setUp;
        int result;
        std::vector<std::string> tree;     // of the folder afterwards
        const char *file;                  // the file that holds...
        const char *content;               // ...this afterwards
        fs::perms perms;                   // with these permissions (none: not checked)
        size_t sizeLimit = 0;              // writes fail beyond it
    };
    const Case cases[] = {
        {"plain file", [&](const std::string &d) {
             // The old file's rights, read and write for the owner and read for the group, are
             // expected on the new one, which replaces the file instead of writing into it and so
             // has to be given them.
             writeFile(d + "/data.zlo", "old");
             fs::permissions(d + "/data.zlo", rwr);
             return std::string("data.zlo");
         }, 1, {"data.zlo"}, "data.zlo", "new", rwr},
        {"no file yet", [](const std::string &) { return std::string("data.zlo"); }, 1, {"data.zlo"}, "data.zlo",
         "new", fs::perms::none},
        {"link to a link to a file", [&](const std::string &d) {
             fs::create_directory(d + "/sub");
             writeFile(d + "/sub/real.zlo", "old");
             fs::permissions(d + "/sub/real.zlo", rw);
             // The inner link is relative to its own folder: real.zlo means sub/real.zlo. A save
             // that resolved it from the outer folder would make a second real.zlo there, and the
             // tree would show it.
             fs::create_symlink("real.zlo", d + "/sub/hop.zlo");
             fs::create_symlink("sub/hop.zlo", d + "/data.zlo");
             return std::string("data.zlo");
         }, 1, {"data.zlo -> sub/hop.zlo", "sub/", "sub/hop.zlo -> real.zlo", "sub/real.zlo"}, "sub/real.zlo", "new",
         rw},
        {"link to a missing file", [](const std::string &d) {
             // The link leads nowhere yet, so the save creates the file at the far end and keeps
             // the link. Its absolute path varies from run to run, hence the {dir} mark in the
             // expected tree.
             fs::create_directory(d + "/sub");
             fs::create_symlink(d + "/sub/missing.zlo", d + "/data.zlo");
             return std::string("data.zlo");
         }, 1, {"data.zlo -> {dir}/sub/missing.zlo", "sub/", "sub/missing.zlo"}, "sub/missing.zlo", "new",
         fs::perms::none},
        {"loop of links", [](const std::string &d) {
             // Each link leads to the other, so there is no file to replace. The save must give up
             // instead of following them for ever, and must not put a file in place of a link.
             fs::create_symlink("b.zlo", d + "/a.zlo");
             fs::create_symlink("a.zlo", d + "/b.zlo");
             return std::string("a.zlo");
         }, 0, {"a.zlo -> b.zlo", "b.zlo -> a.zlo"}, nullptr, nullptr, fs::perms::none},
        {"a folder of the name", [](const std::string &d) {
             fs::create_directory(d + "/data.zlo");
             return std::string("data.zlo");
         }, 0, {"data.zlo/"}, nullptr, nullptr, fs::perms::none},
        {"read-only folder", [](const std::string &d) {
             fs::create_directory(d + "/ro");
             writeFile(d + "/ro/data.zlo", "old");
             // An empty name tells the loop that such a folder cannot be made here, so the case is
             // skipped and not counted as a failure.
             return std::string(makeReadOnly(d + "/ro") ? "ro/data.zlo" : "");
         }, 0, {"ro/", "ro/data.zlo"}, "ro/data.zlo", "old", fs::perms::none},
        {"writes fail midway", [](const std::string &d) {
             writeFile(d + "/data.zlo", "old");
             return std::string("data.zlo");
         }, 0, {"data.zlo"}, "data.zlo", "old", fs::perms::none, 6000},
    };
    // Well beyond the limit of 6000, so the failing save has written part of its data when the
    // limit is met.
    const std::string content(20000, 'n');
    for (const bool unnamed : {true, false}) {
        // The switch holds for the whole process, so it is set for each round and put back to
        // false after the last.
        vyrFileUnnamedRefused(!unnamed);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (unnamed ? ", unnamed" : ", hidden name"));
            const std::string dir = scratchDir() + "/beside";
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string name = c.setUp(dir);
            if (name.empty()) {
                std::printf("skipped %s: no folder here refuses this user a new file\n", c.what);
                continue;
            }
            int result;
            {
                // The limit lives only in this inner block, so it applies to the save and is gone
                // before the results are checked.
                std::optional<FileSizeLimit> limit;
                if (c.sizeLimit) limit.emplace(c.sizeLimit);
                result = saveBeside(dir + "/" + name, c.sizeLimit ? content : "new");
            }
            // Done before the checks, because the removal at the end of the case fails in a folder
            // that is still locked.
            if (c.what == std::string("read-only folder")) makeWritable(dir + "/ro");
            EXPECT_EQ(result, c.result);
            auto expected = c.tree;
            for (auto &e : expected)
                if (const size_t at = e.find("{dir}"); at != std::string::npos) e.replace(at, 5, dir);
            EXPECT_EQ(tree(dir), expected);
            if (c.file) {
                EXPECT_EQ(readFile(dir + "/" + c.file), c.content);
                if (c.perms != fs::perms::none) {
                    EXPECT_EQ(fs::status(dir + "/" + c.file).permissions() & fs::perms::all, c.perms);
                }
            }
            fs::remove_all(dir);
        }
    }
    vyrFileUnnamedRefused(false);
}

// While it is written the new file has no name in the folder, or, where the
// file system makes no unnamed file, a hidden name of its own: new for each
// save, beside the target, never one of the user's files or links.
TEST(FileBeside, TheNewFileHasNoNameOrAFreshHiddenOne) {
    const std::string dir = scratchDir() + "/fresh";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string target = dir + "/data.zlo";
    writeFile(target, "old");
    // A fixed temporary name such as this one could belong to the user, so the save must neither
    // use nor remove it. The dangling link below is there for the same reason.
    writeFile(target + ".new", "the user's own");
    fs::create_symlink(dir + "/nowhere", dir + "/link");
    const auto before = tree(dir);
    {
        VyrFileBeside out(target);
        ASSERT_TRUE(out.file());
        EXPECT_EQ(out.tempName(), "");
        // The file is open for writing and still the folder looks as before; a program killed at
        // this point leaves nothing behind.
        EXPECT_EQ(tree(dir), before);
    }
    vyrFileUnnamedRefused(true);
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // Never put in place, so each round ends with the destructor removing its hidden file. The
        // comparison with the earlier tree after the loop shows that all twenty are gone.
        VyrFileBeside out(target);
        ASSERT_TRUE(out.file());
        const std::string temp = out.tempName();
        // The hidden file must be in the target's own folder, because a rename cannot move a file
        // from one file system to another.
        EXPECT_EQ(fs::path(temp).parent_path(), fs::path(dir));
        EXPECT_TRUE(std::regex_match(fs::path(temp).filename().string(), std::regex("\\.zelk-[0-9a-f]{16}\\.tmp")))
            << temp;
        names.insert(temp);
    }
    EXPECT_EQ(names.size(), 20u);
    vyrFileUnnamedRefused(false);
    EXPECT_EQ(tree(dir), before);
    EXPECT_EQ(readFile(target + ".new"), "the user's own");

    // Simulates a folder where no file can be made. The object then has a null file, which callers
    // must test before writing, and the old content stays.
    vyrFileTempBesideFails(true);
    EXPECT_EQ(VyrFileBeside(target).file(), nullptr);
    EXPECT_EQ(saveBeside(target, "new"), 0);
    vyrFileTempBesideFails(false);
    EXPECT_EQ(readFile(target), "old");
    fs::remove_all(dir);
}

// A save removes the hidden files a killed save left in its folder more than
// a day ago, and nothing else: not a younger one (a save may still write it),
// not a name of another pattern, a folder or a link.
TEST(FileBeside, ASaveRemovesWhatKilledSavesLeftDaysAgo) {
    const std::string dir = scratchDir() + "/leftovers";
    fs::remove_all(dir);
    // A folder whose name fits the pattern of the hidden files exactly, so only the check of its
    // kind can spare it.
    fs::create_directories(dir + "/.zelk-00000000000000ff.tmp");
    const auto daysAgo = fs::file_time_type::clock::now() - std::chrono::hours(50);
    // Only the first two names fit the pattern. The others miss it by one trait each: capital hex
    // digits, too few digits, no leading dot, or a character after the ending.
    for (const char *name : {".zelk-0123456789abcdef.tmp", ".zelk-fedcba9876543210.tmp", ".zelk-0123456789ABCDEF.tmp",
                             ".zelk-0123.tmp", "zelk-0123456789abcdef.tmp", ".zelk-0123456789abcdef.tmp~"}) {
        writeFile(dir + "/" + name, "left");
        fs::last_write_time(dir + "/" + name, daysAgo);
    }
    // Makes this matching name two hours old, below the limit of a day, while the first stays at
    // fifty hours and is the only one that may go.
    fs::last_write_time(dir + "/.zelk-fedcba9876543210.tmp", fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(dir + "/.zelk-00000000000000ff.tmp", daysAgo);
    // The name fits and the target is the very file being saved, so following the link by mistake
    // would put the saved data at risk.
    fs::create_symlink("data.zlo", dir + "/.zelk-1111111111111111.tmp");
    ASSERT_EQ(saveBeside(dir + "/data.zlo", "new"), 1);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{
                             ".zelk-00000000000000ff.tmp/", ".zelk-0123.tmp", ".zelk-0123456789ABCDEF.tmp",
                             ".zelk-0123456789abcdef.tmp~", ".zelk-1111111111111111.tmp -> data.zlo",
                             ".zelk-fedcba9876543210.tmp", "data.zlo", "zelk-0123456789abcdef.tmp"}));
    fs::remove_all(dir);
}

// Settings written again unchanged leave the file as it was (its time
// included); changed bytes, a longer or shorter file, or no file yet are
// put in place as by any replace.
TEST(FileBeside, AnUnchangedFileIsKeptAndAChangedOneReplaced) {
    const std::string dir = scratchDir() + "/replace-changed";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string target = dir + "/ZELK.CFG";
    // The length is given because the text holds zero bytes: one byte, a zero, eight letters, a
    // zero and a last byte make 12.
    const std::string settings("\x5A\0settings\0\xFF", 12);
    writeFile(target, settings);
    // Set a day back so that any rewrite would move the time by far more than a file system's
    // rounding.
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(target, then);

    ASSERT_EQ(saveBeside(target, settings, true), 1);
    EXPECT_EQ(readFile(target), settings);
    EXPECT_EQ(fs::last_write_time(target), then);
    EXPECT_EQ(tree(dir), std::vector<std::string>{"ZELK.CFG"});

    // The first variant has the same length and differs only in its last byte, so comparing sizes
    // or just the beginning would wrongly keep the old file. The last one is empty, and even that
    // counts as a change.
    for (const std::string &changed : {settings.substr(0, 11) + "\xFE", settings + "x", settings.substr(0, 11),
                                       std::string()}) {
        ASSERT_EQ(saveBeside(target, changed, true), 1);
        EXPECT_EQ(readFile(target), changed);
    }
    // There is nothing to compare with yet, so asking to keep an equal file must not turn the
    // missing one into a failure.
    ASSERT_EQ(saveBeside(dir + "/new.cfg", settings, true), 1);
    EXPECT_EQ(readFile(dir + "/new.cfg"), settings);
    EXPECT_EQ(tree(dir), (std::vector<std::string>{"ZELK.CFG", "new.cfg"}));
    fs::remove_all(dir);
}

}  // namespace
