// The resource library loader: strings, trees, records, private copies, and
// libraries that are cut short or damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"
#include "layer/core/vyrrsrc.h"

namespace {


using testsupport::boxTexts;

// Searches the boxes recorded since the last clear, so a test that checks several failures in a
// row clears boxTexts() between them or an older box could satisfy the check.
bool shown(const char *part) {
    for (auto &b : boxTexts())
        if (b.find(part) != std::string::npos) return true;
    return false;
}

// A library made by the resource compiler from one source file; empty when it does not compile.
std::string compileLibrary(const std::string &source) {
    std::string out = testpaths::scratchDir() + "/OUT.LIB";
    std::string cmd = testpaths::binDir() + "/../tools/zelkrsc -o " + out + " " + source;
    // A failed compile is reported as an empty string rather than a test failure here; SetUp and
    // the long-text test turn it into one.
    if (std::system(cmd.c_str()) != 0) return std::string();
    return testpaths::readFile(out);
}

// The fixture library, compiled once.
const std::string &libraryBytes() {
    // The static is filled on the first call and shared by later tests in the process, including
    // an empty result. It is handed out as const, so tests that damage the library work on their
    // own copy.
    static const std::string bytes = compileLibrary(testpaths::dataDir() + "/rsrc/small.rsc");
    return bytes;
}

// Reads a little-endian word: bytes 34 12 give 0x1234. The casts keep a byte such as 0x80 from
// being sign-extended and spilling ones over the upper half. The caller must make sure that at + 1
// lies inside the string.
unsigned u16(const std::string &b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Low word first: bytes 78 56 34 12 give 0x5678 | 0x1234 << 16 = 0x12345678.
uint32_t u32(const std::string &b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }
// Overwrites two bytes in place and never lengthens the string. Only the low 16 bits count, so
// 0xFFFF is what a signed reader sees as -1.
void put16(std::string &b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string &b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Where things are in the fixture: entry i's directory record and block start.
size_t entryAt(int i) { return 6 + 32 * static_cast<size_t>(i); }
// The directory starts at byte 6 with 32-byte records, their number standing in the word at 4.
// Block offsets (record + 22) count from the end of the directory: with four entries, offset 0
// means byte 6 + 32 * 4 = 134.
size_t blockAt(const std::string &b, int i) { return 6 + 32 * u16(b, 4) + u32(b, entryAt(i) + 22); }
// These are positions in the directory, not group numbers, so they hold only while the fixture
// source yields its entries in this order.
constexpr int kFirstTable = 0, kSecondTable = 1, kTrees = 3;  // entries: groups 0, 0x10, 0x11, then TEST
constexpr int kGroup10 = 1, kGroup11 = 2;
// The tree block begins with 16-bit words; offsets found there count from the block's start. Those
// patched below include word 1 for the objects, 2 for the text records, 6 for the string area and
// 17 for the block's total size. The 32-bit tree indices follow at byte 36.
size_t headerWord(const std::string &b, int k) { return blockAt(b, kTrees) + 2 * static_cast<size_t>(k); }
// Stored objects take 24 bytes: next, head and tail are the words at 0, 2 and 4, and the spec is
// the 32-bit value at 12. The index runs through the whole block, so object 11 is the root of the
// second tree.
size_t objectAt(const std::string &b, int i) { return blockAt(b, kTrees) + u16(b, headerWord(b, 1)) + 24 * static_cast<size_t>(i); }
// Stored text records take 28 bytes, with the text's offset at 0 and the validation string's at 8.
size_t textRecordAt(const std::string &b, int i) { return blockAt(b, kTrees) + u16(b, headerWord(b, 2)) + 28 * static_cast<size_t>(i); }
// Gives the first picture record only: data offset at 0, width at 4, height at 6.
size_t bitmapRecordAt(const std::string &b) { return blockAt(b, kTrees) + u16(b, headerWord(b, 4)); }
size_t iconRecordAt(const std::string &b) { return blockAt(b, kTrees) + u16(b, headerWord(b, 3)); }

class Rsrc : public ::testing::Test {
protected:
    // Must stay before path, which is built from it; members are initialised in the order of
    // declaration.
    std::string dir = testpaths::scratchDir();
    std::string path = dir + "/TEST.LIB";

    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so the bodies can index into the
        // bytes without checking for an empty string.
        ASSERT_FALSE(libraryBytes().empty()) << "the fixture library did not compile";
    }
    // The open library is state shared by the whole process, as vyrGetString takes no handle.
    // Closing it here keeps one test's strings from answering in the next.
    void TearDown() override {
        vyrRsrcClose();
    }
    // Goes through a real file because the loader takes a path. Returns the loader's own result: 1
    // when loaded, 0 when refused.
    int open(const std::string &bytes) {
        testpaths::writeFile(path, bytes);
        return vyrRsrcOpen(path.c_str());
    }
    testsupport::BoxRecorder boxRecorder_;
};

// An id holds the group in its upper 16 bits and the index in its lower 16: 0x00100002 is string 2
// of group 0x10, the last of its three.
TEST_F(Rsrc, StringsAtTheBoundsOfTheirTable) {
    ASSERT_EQ(open(libraryBytes()), 1);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_STREQ(vyrGetString(0x00100000), "first");
    EXPECT_STREQ(vyrGetString(0x00100002), "last");
    EXPECT_STREQ(vyrGetString(0x00110000), "kept\x9E\x01");  // table texts are used as stored
    struct Miss {
        StringId id;
        const char *why;
    } misses[] = {
        {0x00100003, "one past the last"},
        {0x0010FFFF, "a negative index"},
        {0x00108000, "bit 15 set"},
        {0x00120000, "a group without a table"},
    };
    for (auto &m : misses) {
        // Cleared for each id, so that the count below proves one box per miss rather than a
        // running total.
        boxTexts().clear();
        EXPECT_STREQ(vyrGetString(m.id), "Internal Error") << m.why;
        EXPECT_EQ(boxTexts().size(), 1u) << m.why;
        EXPECT_TRUE(shown("Internal error: String not found")) << m.why;
    }
}

TEST_F(Rsrc, OnlyTheFirstTableOfAGroupIsSearched) {
    std::string b = libraryBytes();
    // Renames group 0x11 to 0x10. Two tables now claim one group, which still loads, and nothing
    // answers for 0x11 any more.
    put32(b, entryAt(kGroup11) + 26, 0x00000010);
    ASSERT_EQ(open(b), 1);
    EXPECT_STREQ(vyrGetString(0x00100001), "middle");
    EXPECT_STREQ(vyrGetString(0x00110000), "Internal Error");
}

TEST_F(Rsrc, TreesAreFixedUpWithTheirRecords) {
    ASSERT_EQ(open(libraryBytes()), 1);
    VyrObject *root = vyrRsrcTree("TEST", 0);
    ASSERT_NE(root, nullptr);
    // Links are object indices counted from the tree's root: the children run from 1 to 10, and
    // the last one's next leads back to the parent, 0.
    EXPECT_EQ(root[0].head, 1);
    EXPECT_EQ(root[0].tail, 10);
    EXPECT_EQ(root[10].next, 0);
    EXPECT_EQ(root[10].flags & kObjFlagLast, kObjFlagLast);

    // Texts of buttons, strings and titles: the old sharp s and arrows adapted.
    EXPECT_STREQ(root[1].spec.text, "A\xE1\x18\x19\x1A\x1B");
    EXPECT_STREQ(root[10].spec.text, "Dialog title");

    // The edit field's record: a copy of the text, as long as the longer of
    // text and validation string; the template adapted, the validation not.
    ASSERT_EQ(vyrObjType(root[3].type), kObjTypeFormattedText);
    VyrEditRecord *edit = root[3].spec.edit;
    EXPECT_STREQ(edit->buffer, "ab");
    // The validation string XXXXX needs 5 characters and a terminator, 6 in all; the text "ab"
    // alone would need only 3.
    EXPECT_EQ(edit->size, 6);
    EXPECT_EQ(root[4].spec.textRecord->font, 5);
    EXPECT_STREQ(root[4].spec.textRecord->text, "small");

    VyrImageRecord *image = root[5].spec.image;
    EXPECT_EQ(image->widthBytes, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(std::memcmp(image->data, "\x80\x80\x00\xFF", 4), 0);  // byte rows again
    // The OR is 0 only if all three components are 0, and the AND below is 255 only if all three
    // are 255: black on white.
    EXPECT_EQ(image->foreground[0] | image->foreground[1] | image->foreground[2], 0);
    EXPECT_EQ(image->background[0] & image->background[1] & image->background[2], 255);
    EXPECT_EQ(image->transparent, 0);

    VyrSpinRecord *spin = root[6].spec.spin;
    EXPECT_EQ(spin->value, 0);
    EXPECT_EQ(spin->lower, 0);
    EXPECT_EQ(spin->upper, 100);
    VyrNotebookRecord *notebook = root[7].spec.notebook;
    EXPECT_EQ(notebook->longestTab, 0);
    EXPECT_EQ(notebook->pages.count, 0);
    // The page list starts empty but already has its element size set.
    EXPECT_EQ(notebook->pages.elementSize, static_cast<int32_t>(sizeof(VyrNotebookPage)));
    EXPECT_EQ(notebook->currentPage, 0);
    VyrUserDrawRecord *user = root[8].spec.userDraw;
    EXPECT_EQ(user->draw, nullptr);
    EXPECT_EQ(user->event, nullptr);
    EXPECT_EQ(user->userData, nullptr);

    VyrIconRecord *icon = root[9].spec.icon;
    EXPECT_STREQ(icon->text, "label");
    EXPECT_EQ(icon->iconW, 16);
    EXPECT_EQ(icon->iconH, 2);
    // One bit per pixel: 16 pixels make 2 bytes a row, so two rows take the 4 bytes compared for
    // data and mask alike.
    EXPECT_EQ(std::memcmp(icon->data, "\xFF\xFF\x80\x01", 4), 0);
    EXPECT_EQ(std::memcmp(icon->mask, "\xFF\xFF\xFF\xFF", 4), 0);

    // Boxes converted on loading (fixed scale: 16 pixels for 8 units).
    EXPECT_EQ(root[1].x, 14);  // 2 cells - 1 pixel = 7 half-cells
    EXPECT_EQ(root[1].y, 12);
    EXPECT_EQ(root[1].h, 24);
    EXPECT_EQ(root[2].y, 8);   // a check box moves up 4 units
    EXPECT_EQ(root[4].y, 16);  // small text does not move up

    VyrObject *second = vyrRsrcTree("TEST", 1);
    ASSERT_NE(second, nullptr);
    // The trees lie one after the other in a single array; the first has objects 0 to 10, so the
    // second root is object 11.
    EXPECT_EQ(second, root + 11);
    EXPECT_TRUE(boxTexts().empty());
}

// Two objects naming one record or one text: each is fixed up once, and the
// characters adapted twice stay as adapted once.
TEST_F(Rsrc, SharedRecordsAndTextsLoad) {
    std::string b = libraryBytes();
    // Only the 32-bit spec at byte 12 is copied; object 4 keeps its own type, so the same record
    // is read once as an edit field and once as plain text.
    put32(b, objectAt(b, 4) + 12, u32(b, objectAt(b, 3) + 12));  // the text uses the edit field's record
    put32(b, objectAt(b, 2) + 12, u32(b, objectAt(b, 1) + 12));  // the check box uses the button's text
    ASSERT_EQ(open(b), 1);
    VyrObject *root = vyrRsrcTree("TEST", 0);
    ASSERT_NE(root, nullptr);
    // Making the edit field's record must leave the text record intact, since this object still
    // reads its text and validation string from it.
    EXPECT_STREQ(root[4].spec.textRecord->text, "ab");
    EXPECT_STREQ(root[4].spec.textRecord->validation, "XXXXX");
    EXPECT_STREQ(root[3].spec.edit->buffer, "ab");
    // Compares pointers, not characters: the two objects still share one string after loading.
    EXPECT_EQ(root[1].spec.text, root[2].spec.text);
    EXPECT_STREQ(root[2].spec.text, "A\xE1\x18\x19\x1A\x1B");
}

TEST_F(Rsrc, UnknownBlocksAndTreeIndices) {
    ASSERT_EQ(open(libraryBytes()), 1);
    EXPECT_EQ(vyrRsrcTree("NOPE", 0), nullptr);
    EXPECT_TRUE(shown("missing block"));
    boxTexts().clear();
    EXPECT_EQ(vyrRsrcTree("TES", 0), nullptr);  // names match whole
    EXPECT_EQ(vyrRsrcTree("ZSTR", 0), nullptr);
    boxTexts().clear();
    // TEST has trees 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(vyrRsrcTree("TEST", 2), nullptr);
    EXPECT_EQ(vyrRsrcTree("TEST", -1), nullptr);
    EXPECT_TRUE(shown("defective"));
    boxTexts().clear();
    vyrRsrcRelease("NOPE");
    EXPECT_TRUE(shown("defective"));
    boxTexts().clear();
    // Starts zeroed, so the last check shows that a failed load leaves no block behind for the
    // caller to free.
    VyrLibEntry copy{};
    EXPECT_EQ(vyrRsrcLoadCopy(&copy, "NOPE"), 0);
    EXPECT_TRUE(shown("missing block"));
    EXPECT_EQ(copy.block, nullptr);
}

TEST_F(Rsrc, PrivateCopiesHaveTheirOwnObjects) {
    ASSERT_EQ(open(libraryBytes()), 1);
    VyrObject *resident = vyrRsrcTree("TEST", 0);
    VyrLibEntry copy{};
    ASSERT_EQ(vyrRsrcLoadCopy(&copy, "TEST"), 1);
    EXPECT_STREQ(copy.name, "TEST");
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.useCount, 1);
    VyrObject *own = vyrRsrcCopyTree(&copy, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, resident);
    // Writes to an object and to a text of the copy, then reads the resident tree: neither the
    // objects nor the strings may be shared.
    own[2].state |= kObjStateSelected;
    own[1].spec.text[0] = 'Z';
    EXPECT_EQ(resident[2].state & kObjStateSelected, 0);
    EXPECT_EQ(resident[1].spec.text[0], 'A');
    EXPECT_EQ(own[1].x, resident[1].x);
    EXPECT_EQ(vyrRsrcCopyTree(&copy, 2), nullptr);
    vyrRsrcFreeCopy(&copy);
    // Freeing clears the pointers, which is what lets the second call below find nothing to free.
    EXPECT_EQ(copy.block, nullptr);
    EXPECT_EQ(copy.trees, nullptr);
    vyrRsrcFreeCopy(&copy);  // twice is harmless
    // Read again after the frees, to show that they did not touch the resident tree's memory.
    EXPECT_EQ(resident[1].spec.text[0], 'A');

    // The copy is read from the file again: gone now.
    std::remove(path.c_str());
    boxTexts().clear();
    EXPECT_EQ(vyrRsrcLoadCopy(&copy, "TEST"), 0);
    EXPECT_TRUE(shown("defective"));
    EXPECT_EQ(copy.block, nullptr);
}

TEST_F(Rsrc, EditTextTooLongForItsBufferIsRefused) {
    std::string source = dir + "/long.rsc";
    // The validation string sets the buffer's length: 33000 characters and a terminator make
    // 33001, more than a signed 16-bit number holds.
    testpaths::writeFile(source, "block LONG { tree 0 { ftext valid \"" + std::string(33000, 'X') +
                                     "\" at 0 0 size 1 1 } }\n");
    std::string bytes = compileLibrary(source);
    // The compiler must accept the source; otherwise the refusal below would say nothing about the
    // loader.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(open(bytes), 0);
    EXPECT_TRUE(shown("defective"));
}

TEST_F(Rsrc, CloseFreesEverything) {
    ASSERT_EQ(open(libraryBytes()), 1);
    EXPECT_EQ(vyrRsrcClose(), 1);
    EXPECT_STREQ(vyrGetString(0x00100000), "Internal Error");
    EXPECT_EQ(vyrRsrcTree("TEST", 0), nullptr);
    // Opening again replaces what was there.
    ASSERT_EQ(open(libraryBytes()), 1);
    // Opened twice with no close between: the second open has to replace the first library by
    // itself.
    ASSERT_EQ(open(libraryBytes()), 1);
    EXPECT_STREQ(vyrGetString(0x00100001), "middle");
}

TEST_F(Rsrc, MissingFile) {
    // Calls the loader directly, because open() would create the file first.
    EXPECT_EQ(vyrRsrcOpen((dir + "/NONE.LIB").c_str()), 0);
    EXPECT_TRUE(shown("The lib file is either missing or defective."));
    EXPECT_TRUE(shown("System initialization error:"));
}

TEST_F(Rsrc, EveryTruncationFailsCleanly) {
    const std::string &whole = libraryBytes();
    // Tries each prefix from the empty file up to one byte short, so a cut can fall inside the
    // header, the directory or any block.
    for (size_t n = 0; n < whole.size(); ++n) {
        boxTexts().clear();
        ASSERT_EQ(open(whole.substr(0, n)), 0) << n << " bytes";
        EXPECT_EQ(boxTexts().size(), 1u) << n << " bytes";
        EXPECT_TRUE(shown("defective")) << n << " bytes";
        // Comes after the box count on purpose, since this failed lookup raises a box of its own.
        EXPECT_STREQ(vyrGetString(0x00100000), "Internal Error");
    }
}

struct Damage {
    // Serves as the test's name too, so it must stay unique once its non-alphanumeric characters
    // have become underscores.
    const char *what;
    std::function<void(std::string &)> apply;
};

// Each entry breaks one thing in an otherwise valid library. Some values are chosen for their
// sign: 0x7FFF entries would need a directory of about 1 MB, while 0xFFFF reads as -1. Links count
// from the tree's root, so the 0xFFFE stored in object 11 means -2 and would reach object 9 of the
// tree before. The tree index moved by 5 falls between objects because these are 24 bytes apart.
const Damage kDamage[] = {
    {"more entries than the file holds", [](std::string &b) { put16(b, 4, 0x7FFF); }},
    {"a negative entry count", [](std::string &b) { put16(b, 4, 0xFFFF); }},
    {"an entry name without terminator", [](std::string &b) { std::memset(&b[entryAt(kTrees)], 'A', 10); }},
    {"a string table beyond the file", [](std::string &b) { put32(b, entryAt(kSecondTable) + 22, 0x7FFFFFF0); }},
    {"a string table larger than the file", [](std::string &b) { put32(b, entryAt(kSecondTable) + 18, 0xFFFFFFFF); }},
    {"more strings than the table holds", [](std::string &b) { put16(b, entryAt(kGroup10) + 30, 0x4000); }},
    {"a negative string count", [](std::string &b) { put16(b, entryAt(kGroup10) + 30, 0x8001); }},
    {"a string offset beyond the table", [](std::string &b) { put32(b, blockAt(b, kGroup10), 0xFFFF0000); }},
    {"a last string without terminator",
     [](std::string &b) { b[blockAt(b, kGroup11) + u32(b, entryAt(kGroup11) + 18) - 1] = 'x'; }},
    {"a tree block smaller than its header", [](std::string &b) { put16(b, headerWord(b, 17), 20); }},
    {"a tree block beyond the file", [](std::string &b) { put16(b, headerWord(b, 17), 0xFFFF); }},
    {"a tree block offset beyond the file", [](std::string &b) { put32(b, entryAt(kTrees) + 22, 0xFFFFFF00); }},
    {"objects running past the block",
     [](std::string &b) { put16(b, headerWord(b, 10), 0x0FFF); }},
    {"text records inside the header", [](std::string &b) { put16(b, headerWord(b, 2), 8); }},
    {"a string area beyond the block", [](std::string &b) { put16(b, headerWord(b, 6), u16(b, headerWord(b, 17)) + 2); }},
    {"a tree index between two objects",
     [](std::string &b) { put32(b, blockAt(b, kTrees) + 36, u16(b, headerWord(b, 1)) + 5); }},
    {"a tree index past the objects",
     [](std::string &b) { put32(b, blockAt(b, kTrees) + 40, u16(b, headerWord(b, 1)) + 24 * 12); }},
    {"a child link out of range", [](std::string &b) { put16(b, objectAt(b, 0) + 2, 100); }},
    {"a link into the tree before", [](std::string &b) { put16(b, objectAt(b, 11) + 2, 0xFFFE); }},
    {"a sibling that loops", [](std::string &b) { put16(b, objectAt(b, 1), 1); }},
    {"a child list that misses its tail", [](std::string &b) { put16(b, objectAt(b, 0) + 4, 3); }},
    {"a last child that does not lead back", [](std::string &b) { put16(b, objectAt(b, 10), 4); }},
    {"a root with a sibling", [](std::string &b) { put16(b, objectAt(b, 0), 3); }},
    {"a head without a tail", [](std::string &b) { put16(b, objectAt(b, 0) + 4, 0xFFFF); }},
    {"a text beyond the block", [](std::string &b) { put32(b, objectAt(b, 1) + 12, 0xFFFF); }},
    {"a text inside the header", [](std::string &b) { put32(b, objectAt(b, 1) + 12, 10); }},
    {"a text without terminator",
     [](std::string &b) {
         uint32_t total = u16(b, headerWord(b, 17));
         // Both of the block's last bytes must be non-zero: the text is made to start at total -
         // 2, and a zero in either would end it within the block.
         b[blockAt(b, kTrees) + total - 1] = 'x';
         b[blockAt(b, kTrees) + total - 2] = 'x';
         put32(b, objectAt(b, 1) + 12, total - 2);
     }},
    {"a text record named off its boundary", [](std::string &b) { put32(b, objectAt(b, 3) + 12, u32(b, objectAt(b, 3) + 12) + 2); }},
    {"a text record that does not exist", [](std::string &b) { put16(b, headerWord(b, 12), 1); }},
    {"a text record's text beyond the block", [](std::string &b) { put32(b, textRecordAt(b, 0), 0x10000); }},
    {"a validation string beyond the block", [](std::string &b) { put32(b, textRecordAt(b, 0) + 8, 0xFFFF); }},
    {"a picture running past the block", [](std::string &b) { put16(b, bitmapRecordAt(b) + 6, 1000); }},
    {"a picture of negative width", [](std::string &b) { put16(b, bitmapRecordAt(b) + 4, 0xFFFF); }},
    {"a picture inside the header", [](std::string &b) { put32(b, bitmapRecordAt(b), 4); }},
    {"an icon running past the block", [](std::string &b) { put16(b, iconRecordAt(b) + 12 + 2 * 6, 2000); }},
    {"an icon's label beyond the block", [](std::string &b) { put32(b, iconRecordAt(b) + 8, 0xFFFFFFFF); }},
};

// gtest finds this by argument-dependent lookup and prints the description of a failing case
// instead of its raw bytes.
void PrintTo(const Damage &d, std::ostream *os) { *os << d.what; }

// Takes the parameter through WithParamInterface because Rsrc already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class RsrcDamage : public Rsrc, public ::testing::WithParamInterface<Damage> {};

TEST_P(RsrcDamage, FailsCleanly) {
    std::string b = libraryBytes();
    GetParam().apply(b);
    // Guards the table itself: a patch that writes the value already there would test an undamaged
    // library.
    ASSERT_NE(b, libraryBytes());
    EXPECT_EQ(open(b), 0);
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(shown("The lib file is either missing or defective."));
    // A string from an intact table must not be left over from the part of the library read before
    // the fault.
    EXPECT_STREQ(vyrGetString(0x00100000), "Internal Error");
}

INSTANTIATE_TEST_SUITE_P(All, RsrcDamage, ::testing::ValuesIn(kDamage), [](const auto &info) {
    std::string name;
    // gtest allows only letters, digits and underscores in these names. The cast matters because
    // isalnum is undefined for negative char values.
    for (const char *p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The loader's box rule, one object at a time, at the fixed scale of 16
// pixels for eight units (so pixels are twice the half-cells).
struct BoxCase {
    const char *what;
    uint8_t type, ext;
    int16_t font;  // of the text record, for texts
    // Packed as cells() builds them, not plain numbers.
    int16_t x, y, w, h;  // stored
    int16_t px, py, pw, ph;  // expected pixels
};

// Whole cells go in the low byte and a signed pixel offset in the high byte: cells(2, -1) is
// 0xFF02. Across, a cell counts 8 pixels, so this is 15, halved to 7 half-cells and doubled to 14.
// An offset of -3 alone gives -1 half-cell and so -2, where rounding down would give -4.
int16_t cells(int c, int p = 0) { return static_cast<int16_t>((c & 0xFF) | ((p & 0xFF) << 8)); }

// The plain box sets the measure: a cell is 8 pixels wide and 16 high. The other rows show what a
// type changes. An edit field of 4 cells at cell 1 would span 8 to 40 and is drawn in by 2 on each
// side, giving x 10 and width 28. A notebook grows by 8 on each side instead, from 8 and 32 to 0
// and 48.
const BoxCase kBoxes[] = {
    {"plain box", kObjTypeBox, 0, 3, cells(2, -1), cells(1), cells(10), cells(2), 14, 16, 80, 32},
    {"negative offset truncates toward zero", kObjTypeBox, 0, 3, cells(0, -3), cells(0, -3), cells(0), cells(0), -2, -2, 0, 0},
    {"form title", kObjTypeString, kObjExtFormTitle, 3, cells(0), cells(1), cells(4), cells(1), 0, 16, 32, 16},
    {"string", kObjTypeString, 0, 3, cells(0), cells(1), cells(4), cells(1), 0, 12, 32, 16},
    {"group box", kObjTypeBox, kObjExtGroupBox, 3, cells(1), cells(1), cells(4), cells(2), 8, 16, 32, 32},
    {"list box", kObjTypeBox, kObjExtListBox, 3, cells(1), cells(1), cells(4), cells(2), 8, 16, 32, 32},
    {"notebook", kObjTypeBox, kObjExtNotebook, 3, cells(1), cells(1), cells(4), cells(2), 0, -4, 48, 68},
    {"painted push button", kObjTypeBoxText, kObjExtPushButton, 3, cells(1), cells(1), cells(4), cells(1), 8, 16, 32, 18},
    {"drop-down list", kObjTypeBox, kObjExtDropDown, 3, cells(1), cells(1), cells(4), cells(1), 8, 10, 32, 112},
    {"spin button", kObjTypeBox, kObjExtSpin, 3, cells(1), cells(1), cells(4), cells(1), 8, 12, 32, 24},
    {"text", kObjTypeText, 0, 3, cells(1), cells(1), cells(4), cells(1), 8, 12, 32, 16},
    {"small text", kObjTypeText, 0, 5, cells(1), cells(1), cells(4), cells(1), 8, 16, 32, 16},
    {"edit field", kObjTypeFormattedText, 0, 3, cells(1), cells(1), cells(4), cells(1), 10, 12, 28, 16},
    {"boxed edit field", kObjTypeBoxFormattedText, 0, 3, cells(1), cells(1), cells(4), cells(1), 10, 12, 28, 16},
    {"button", kObjTypeButton, 0, 3, cells(1), cells(1), cells(4), cells(1), 8, 12, 32, 24},
    {"check box", kObjTypeButton, kObjExtCheck, 3, cells(1), cells(1), cells(4), cells(1), 8, 8, 32, 24},
    {"framed image", kObjTypeImage, kObjExtFramedImage, 3, cells(1), cells(1), cells(4), cells(1), 8, 16, 40, 24},
};

void PrintTo(const BoxCase &c, std::ostream *os) { *os << c.what; }

// Independent of Rsrc, as converting a single object needs no open library.
class RsrcBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RsrcBox, ConvertsToPixels) {
    const BoxCase &c = GetParam();
    VyrTextRecord text{};
    text.font = c.font;
    VyrObject o{};
    // The basic type fills the low byte and the extended type the high byte of one word.
    o.type = static_cast<uint16_t>(c.type | c.ext << 8);
    // Selects the fixed scale, on which the expected pixels in the table are based.
    o.state = kObjStateFixedScale;
    // Set for each row, not just the texts. The font reached through it is all that separates
    // "small text" (y stays 16) from "text" (y becomes 12).
    o.spec.textRecord = &text;
    o.x = c.x;
    o.y = c.y;
    o.w = c.w;
    o.h = c.h;
    // Converts in place, so the stored cell values are gone afterwards and the fields hold pixels.
    vyrRsrcConvertBox(&o);
    EXPECT_EQ(o.x, c.px);
    EXPECT_EQ(o.y, c.py);
    EXPECT_EQ(o.w, c.pw);
    EXPECT_EQ(o.h, c.ph);
}

INSTANTIATE_TEST_SUITE_P(All, RsrcBox, ::testing::ValuesIn(kBoxes), [](const auto &info) {
    std::string name;
    // Turns "drop-down list" into drop_down_list; two descriptions differing only in punctuation
    // would collide.
    for (const char *p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
