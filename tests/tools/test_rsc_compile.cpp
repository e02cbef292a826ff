// The resource compiler's output, read back field by field.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/rsc/rsc_compiler.h"
#include "tests/support/test_paths.h"

namespace {

// at() throws on a read beyond the end, which fails the test instead of yielding stray bytes. The
// cast keeps bytes from 0x80 up from turning negative.
unsigned u8(const std::string &b, size_t at) { return static_cast<unsigned char>(b.at(at)); }
unsigned u16(const std::string &b, size_t at) { return u8(b, at) | u8(b, at + 1) << 8; }
int s16(const std::string &b, size_t at) { return static_cast<int16_t>(u16(b, at)); }
// Two 16-bit halves, the low one first: the bytes 00 11 FF 00 give 0x00FF1100.
uint32_t u32(const std::string &b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }
// Reads up to the first zero byte. The offset is not checked here, so it must lie within b.
std::string cstr(const std::string &b, size_t at) { return std::string(b.c_str() + at); }

// One record of the library's directory. offset counts from the end of the directory, start from
// the beginning of the library.
struct Entry {
    std::string name;
    uint32_t size, offset, group;
    int count;
    size_t start;  // absolute
};

// The record count stands at byte 4 of a 6-byte header, and 32-byte records follow. The data
// begins behind the last record: with two records at 6 + 2 * 32 = 70, so a block with offset 0
// starts there.
std::vector<Entry> directory(const std::string &lib) {
    std::vector<Entry> out;
    int n = s16(lib, 4);
    size_t end = 6 + 32 * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        size_t p = 6 + 32 * static_cast<size_t>(i);
        // The name field is cut out first, so that a name filling its ten bytes cannot run on into
        // the fields behind it.
        Entry e{cstr(lib.substr(p, 10), 0), u32(lib, p + 18), u32(lib, p + 22), u32(lib, p + 26), s16(lib, p + 30), 0};
        e.start = end + e.offset;
        out.push_back(e);
    }
    return out;
}

// A string block opens with one 32-bit offset for each string, counted from the end of that table.
// With five strings the table takes 20 bytes, so an offset of 0 means start + 20. The index must
// be below the entry's count.
std::string stringAt(const std::string &lib, const Entry &e, int index) {
    size_t data = e.start + 4 * static_cast<size_t>(e.count);
    return cstr(lib, data + u32(lib, e.start + 4 * static_cast<size_t>(index)));
}

// A tree block's object i as (next, head, tail, type, flags, state, spec, x, y, w, h).
struct Obj {
    // Links are object numbers within the block, with -1 for none.
    int next, head, tail;
    unsigned type, flags, state;
    // A plain value for a box, but for a string, a text record or a picture the offset of its data
    // from the start of the block.
    uint32_t spec;
    unsigned x, y, w, h;
};
// The second header word tells where the objects begin. They are numbered through the whole block,
// not afresh in each tree, so i can reach into a later tree.
Obj object(const std::string &lib, const Entry &e, int i) {
    size_t p = e.start + u16(lib, e.start + 2) + 24 * static_cast<size_t>(i);
    return Obj{s16(lib, p), s16(lib, p + 2), s16(lib, p + 4), u16(lib, p + 6), u16(lib, p + 8), u16(lib, p + 10),
               u32(lib, p + 12), u16(lib, p + 16), u16(lib, p + 18), u16(lib, p + 20), u16(lib, p + 22)};
}

rsc::Result compileOne(const std::string &text) { return rsc::compile({rsc::Source{"a.rsc", text}}); }

// The upper half of an id is the group and the lower half the index, so 0x00020001 is string 1 of
// group 2. That group is fed from both sources, and its block must come second although the first
// source mentions it first.
TEST(RscCompile, StringTablesPerGroupWithAlertsBuiltFromTheirFields) {
    rsc::Result r = rsc::compile({
        rsc::Source{"one.rsc", "string 0x00020001 \"second\"\nstring 0x00010000 \"Gr\xC3\xB6\xC3\x9F" "e\"\n"},
        rsc::Source{"two.rsc",
                    "alert 0x00020003 { default 1 buttons \"Yes|No\" text \"Delete %s?\" \"|Really?\" icon 2 }\n"
                    "alert 0x00020004 { icon 2 text \"Save?\" buttons \"Save|Don't|Cancel\" default 0 unattended 1 }\n"},
    });
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    const std::string &lib = r.bytes;
    auto dir = directory(lib);
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[0].name, "ZSTR");
    EXPECT_EQ(dir[0].group, 1u);
    EXPECT_EQ(dir[0].count, 1);
    EXPECT_EQ(dir[1].group, 2u);
    EXPECT_EQ(dir[1].count, 5);  // indices 0 to 4; 0 and 2 are empty
    EXPECT_EQ(dir[0].offset, 0u);
    // Blocks lie back to back without padding, and the last one ends exactly where the library
    // does.
    EXPECT_EQ(dir[1].offset, dir[0].size);
    EXPECT_EQ(dir[1].start + dir[1].size, lib.size());
    // The source is UTF-8, so the two bytes C3 B6 become the single byte 94 and C3 9F becomes E1.
    // The literal is split before the e because a hex escape would swallow it as another digit.
    EXPECT_EQ(stringAt(lib, dir[0], 0), "Gr\x94\xE1" "e");  // the layer's character set
    EXPECT_EQ(stringAt(lib, dir[1], 0), "");
    EXPECT_EQ(stringAt(lib, dir[1], 1), "second");
    EXPECT_EQ(stringAt(lib, dir[1], 2), "");
    // The fields come out as icon, text, buttons and default, whatever their order in the source,
    // each closed by an @. Adjacent text literals are joined without anything between them.
    EXPECT_EQ(stringAt(lib, dir[1], 3), "2@Delete %s?|Really?@Yes|No@1@");
    // The answer of a run with no one to answer, as a fifth field.
    EXPECT_EQ(stringAt(lib, dir[1], 4), "2@Save?@Save|Don't|Cancel@0@1@");
}

// Objects are numbered parent first, then children: the box is 0, the title 1, the ftext 2, the
// button inside it 3, the image 4, and the root of the second tree 5. The checks below rely on
// these numbers.
TEST(RscCompile, TreeBlockLayout) {
    rsc::Result r = compileOne(R"(
block TEST {
  tree 0 {
    box at 0 0 size 40 10 value 0x00FF1100 {
      string "Title" ext title at 0 0 size 0 0 id 1
      ftext "ab" template "__" valid "XXXX" font small justify center flags editable at 2 2+3 size 10 1-1 {
        button "OK" ext check flags selectable|exit|default state disabled at 1 1 size 8 1
      }
      image bitmap "#.......#......." "........########" color 1 at 0 0 size 2 1
    }
  }
  tree 1 {
    ibox at 0 0 size 1 1
  }
}
)");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    const std::string &lib = r.bytes;
    auto dir = directory(lib);
    ASSERT_EQ(dir.size(), 1u);
    const Entry &e = dir[0];
    EXPECT_EQ(e.name, "TEST");
    EXPECT_EQ(e.count, 2);
    // Header: sections back to back behind the 36 header bytes.
    auto w = [&](int k) { return u16(lib, e.start + 2 * static_cast<size_t>(k)); };
    EXPECT_EQ(w(9), 36u);               // tree index
    // Each of the two trees takes 4 bytes in the index, so the objects start at 36 + 8 = 44.
    EXPECT_EQ(w(1), 36u + 2 * 4);       // objects
    // Six objects of 24 bytes put the text records at 188. The single record of 28 bytes puts
    // icons and bitmaps both at 216, as there are no icons, and the one bitmap of 14 bytes puts
    // the strings at 230. An empty section has the same offset as its successor.
    EXPECT_EQ(w(2), w(1) + 6 * 24);     // text records
    EXPECT_EQ(w(3), w(2) + 1 * 28);     // icons
    EXPECT_EQ(w(4), w(3));              // bitmaps
    EXPECT_EQ(w(5), w(4) + 1 * 14);     // free strings
    EXPECT_EQ(w(6), w(5));              // strings
    // The strings before it can end at an odd offset, but the image data consists of 16-bit words
    // and has to start at an even one.
    EXPECT_EQ(w(7) % 2, 0u);
    EXPECT_EQ(w(8), w(7) + 4);          // image data: one picture of 2 x 2 bytes
    EXPECT_EQ(w(17), w(8));             // total
    EXPECT_EQ(w(17), e.size);
    // The counts: six objects, two trees, one text record and one bitmap.
    EXPECT_EQ(w(10), 6u);
    EXPECT_EQ(w(11), 2u);
    EXPECT_EQ(w(12), 1u);
    EXPECT_EQ(w(14), 1u);
    // An index entry is the offset of a tree's root from the start of the block: 44 for the first
    // tree, and 44 + 5 * 24 = 164 for the second, whose root is object 5.
    EXPECT_EQ(u32(lib, e.start + 36), w(1));
    EXPECT_EQ(u32(lib, e.start + 40), w(1) + 5 * 24u);

    Obj root = object(lib, e, 0);
    EXPECT_EQ(root.next, -1);
    EXPECT_EQ(root.head, 1);
    // Only direct children count for head and tail. The button, object 3, belongs to the ftext, so
    // the root's children are 1, 2 and 4.
    EXPECT_EQ(root.tail, 4);
    EXPECT_EQ(root.type, 20u);
    EXPECT_EQ(root.spec, 0x00FF1100u);
    EXPECT_EQ(root.w, 40u);
    Obj title = object(lib, e, 1);
    // The low byte holds the basic type, the high byte the extended one: 28 for a string and 19
    // for a title give 0x131C.
    EXPECT_EQ(title.type, 28u | 19u << 8);
    EXPECT_EQ(title.next, 2);
    EXPECT_EQ(cstr(lib, e.start + title.spec), "Title");
    Obj edit = object(lib, e, 2);
    // The next sibling is 4, since the object's own child 3 is stored between them.
    EXPECT_EQ(edit.next, 4);
    EXPECT_EQ(edit.head, 3);
    EXPECT_EQ(edit.tail, 3);
    EXPECT_EQ(edit.flags, 0x0008u);
    // Cells are in the low byte and a signed pixel offset in the high byte, so 2+3 becomes 0x0302.
    EXPECT_EQ(edit.y, 2u | 3u << 8);
    EXPECT_EQ(edit.h, 1u | 0xFFu << 8);  // 1 cell, -1 pixel
    EXPECT_EQ(edit.spec, w(2));
    size_t ted = e.start + edit.spec;
    // The text record starts with three 32-bit offsets, for text, template and validation, each
    // counted from the start of the block.
    EXPECT_EQ(cstr(lib, e.start + u32(lib, ted)), "ab");
    EXPECT_EQ(cstr(lib, e.start + u32(lib, ted + 4)), "__");
    EXPECT_EQ(cstr(lib, e.start + u32(lib, ted + 8)), "XXXX");
    EXPECT_EQ(u16(lib, ted + 12), 5u);  // small font
    EXPECT_EQ(u16(lib, ted + 16), 2u);  // centred
    EXPECT_EQ(u16(lib, ted + 24), 3u);  // text length with terminator
    EXPECT_EQ(u16(lib, ted + 26), 3u);
    Obj button = object(lib, e, 3);
    EXPECT_EQ(button.next, 2);  // a last child leads back to its parent
    EXPECT_EQ(button.type, 26u | 18u << 8);
    // selectable, exit and default together fill the three lowest bits.
    EXPECT_EQ(button.flags, 0x0007u);
    EXPECT_EQ(button.state, 0x0008u);
    Obj image = object(lib, e, 4);
    EXPECT_EQ(image.next, 0);
    EXPECT_EQ(image.flags, 0x0020u);  // the last object of its tree
    size_t bit = e.start + image.spec;
    // Sixteen pixels make a row of 2 bytes, and the picture has 2 rows.
    EXPECT_EQ(u16(lib, bit + 4), 2u);
    EXPECT_EQ(u16(lib, bit + 6), 2u);
    EXPECT_EQ(u16(lib, bit + 12), 1u);
    // Words high byte first: the rows 80 80 / 00 FF are stored 80 80 / FF 00.
    size_t data = e.start + u32(lib, bit);
    EXPECT_EQ(data, e.start + w(7));
    // Only the second row can reveal the byte swap, as both bytes of the first are equal. The
    // length 4 keeps the final zero byte in the comparison.
    EXPECT_EQ(lib.substr(data, 4), std::string("\x80\x80\xFF\x00", 4));
    Obj second = object(lib, e, 5);
    EXPECT_EQ(second.next, -1);
    EXPECT_EQ(second.head, -1);
    // A lone root is also the last object of its tree, so it carries the flag too.
    EXPECT_EQ(second.flags, 0x0020u);
}

// The menu is flattened into 15 objects: root 0, bar 1, the holder of the titles 2, titles 3 to 5,
// and the box of drop-downs 6. Each drop-down then precedes its items: 7 with item 8, 9 with items
// 10 to 12, and 13 with item 14. The ids in the source must agree with this numbering or the
// compile fails.
TEST(RscCompile, MenuLaidOutAsTheLayerReadsIt) {
    rsc::Result r = compileOne(R"(
block KG {
  menu 0 {
    title " Desk " id 3 { item "About" id 8 }
    title " [File " mask 2 {
      item "  [New     ^N" id 10
      separator
      item "  E[xit  \x07X" mask 4 id 12
    }
    title " Window " { item "Help" }
  }
}
)");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    const std::string &lib = r.bytes;
    const Entry e = directory(lib).at(0);
    auto text = [&](const Obj &o) { return cstr(lib, e.start + o.spec); };
    Obj root = object(lib, e, 0), bar = object(lib, e, 1), active = object(lib, e, 2);
    EXPECT_EQ(root.head, 1);
    EXPECT_EQ(root.tail, 6);  // the box of drop-downs is the root's last child
    EXPECT_EQ(bar.head, 2);
    EXPECT_EQ(bar.next, 6);
    EXPECT_EQ(active.head, 3);
    EXPECT_EQ(active.tail, 5);
    EXPECT_EQ(text(object(lib, e, 3)), " Desk ");
    // A mask goes into the high byte of the type, where other objects keep their extended type.
    EXPECT_EQ(object(lib, e, 4).type, 32u | 2u << 8);
    EXPECT_EQ(object(lib, e, 5).next, 2);
    Obj box = object(lib, e, 6);
    EXPECT_EQ(box.head, 7);
    EXPECT_EQ(box.tail, 13);
    EXPECT_EQ(object(lib, e, 7).head, 8);
    EXPECT_EQ(object(lib, e, 7).next, 9);
    Obj file = object(lib, e, 9);
    EXPECT_EQ(file.head, 10);
    EXPECT_EQ(file.tail, 12);
    EXPECT_EQ(file.next, 13);
    EXPECT_EQ(text(object(lib, e, 10)), "  [New     ^N");
    Obj separator = object(lib, e, 11);
    // A separator becomes a text item made by the compiler, beginning with a dash and disabled so
    // that it cannot be chosen.
    EXPECT_EQ(text(separator)[0], '-');
    EXPECT_EQ(separator.state, 0x0008u);
    Obj exit = object(lib, e, 12);
    EXPECT_EQ(exit.type, 28u | 4u << 8);
    EXPECT_EQ(text(exit), "  E[xit  \x07X");
    EXPECT_EQ(exit.next, 9);
    EXPECT_EQ(object(lib, e, 13).next, 6);
    EXPECT_EQ(object(lib, e, 14).next, 13);
    // Byte 20 is header word 10, the object count.
    EXPECT_EQ(u16(lib, e.start + 20), 15u);
}

// The second call mixes a valid source with a broken one: a single error holds back the whole
// library, and no temporary file may stay behind.
TEST(RscCompile, FilesWriteTheLibraryOnlyWhenEverythingCompiles) {
    std::string dir = testpaths::scratchDir();
    testpaths::writeFile(dir + "/good.rsc", "string 0x00010000 \"x\"\n");
    testpaths::writeFile(dir + "/bad.rsc", "string 0x00010001 \"y\n");
    rsc::Result good = rsc::compileFiles({dir + "/good.rsc"}, dir + "/OUT.LIB");
    ASSERT_TRUE(good.ok);
    EXPECT_EQ(testpaths::readFile(dir + "/OUT.LIB"), good.bytes);
    rsc::Result bad = rsc::compileFiles({dir + "/good.rsc", dir + "/bad.rsc"}, dir + "/BAD.LIB");
    EXPECT_FALSE(bad.ok);
    ASSERT_EQ(bad.errors.size(), 1u);
    // The string lacks its closing quote, and the error carries the path just as it was passed in.
    EXPECT_EQ(bad.errors[0], dir + "/bad.rsc:1: unterminated string");
    EXPECT_FALSE(std::filesystem::exists(dir + "/BAD.LIB"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/BAD.LIB.tmp"));
    rsc::Result missing = rsc::compileFiles({dir + "/none.rsc"}, dir + "/X.LIB");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(std::filesystem::exists(dir + "/X.LIB"));
}

// A name between id and text is optional, and only named entries reach the header. The sources are
// out of order on purpose, as the constants must come out sorted by id.
TEST(RscCompile, NamedIdsBecomeConstantsOfTheHeader) {
    rsc::Result r = compileOne(
        "string 0x00020001 kStrSecond \"second\"\n"
        "string 0x00010000 \"unnamed\"\n"
        "alert 0x00010004 kAlertAsk { icon 2 text \"Delete %s?\" \"|Really?\" buttons \"Yes|No\" default 1 }\n"
        "string 0x00010002 kStrLong \"" + std::string(70, 'x') + "\\x94\"\n");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_NE(r.header.find("#pragma once\n"), std::string::npos);
    EXPECT_NE(r.header.find("using StringId = std::uint32_t;\n"), std::string::npos);
    // A long text is cut to 57 characters and three dots, 60 in all, so the escape at its end
    // never shows. An alert is marked as such and shows its joined text.
    const std::vector<std::string> constants = {
        "constexpr StringId kStrLong = 0x00010002;  // " + std::string(57, 'x') + "...\n",
        "constexpr StringId kAlertAsk = 0x00010004;  // alert: Delete %s?|Really?\n",
        "constexpr StringId kStrSecond = 0x00020001;  // second\n",
    };
    size_t at = 0;
    for (const std::string &c : constants) {  // in id order
        // Each search starts behind the previous find, so a constant in the wrong place is not
        // found and fails the test.
        const size_t found = r.header.find(c, at);
        ASSERT_NE(found, std::string::npos) << c;
        at = found + c.size();
    }
    EXPECT_EQ(r.header.find("unnamed"), std::string::npos);
}

// A command's value is its item's object number. With three titles the first item is 8, its
// neighbour drop-down 9, then Save 10, the separator 11 and New 12, so separators and unnamed
// items use up numbers too.
TEST(RscCompile, NamedMenuItemsBecomeCommandsOfTheHeader) {
    rsc::Result r = compileOne(R"(
block KG {
  menu 0 {
    title " Desk " { item "About" name cmdAbout }
    title " [File " {
      item "  [Save     ^S" mask 1 id 10 name cmdSave
      separator
      item "  [New" name cmdNew
      item "  [Unnamed"
    }
    title " Window " { item "Help" }
  }
}
string 0x00010000 kStrA "a"
)");
    ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    // The comment beside a command shows the label without its bracket mark and with runs of
    // blanks reduced to one.
    const std::vector<std::string> constants = {
        "constexpr StringId kStrA = 0x00010000;  // a\n",
        "constexpr std::int16_t cmdAbout = 8;  // About\n",
        "constexpr std::int16_t cmdSave = 10;  // Save ^S\n",
        "constexpr std::int16_t cmdNew = 12;  // New\n",
    };
    size_t at = 0;
    for (const std::string &c : constants) {  // strings, then commands by number
        const size_t found = r.header.find(c, at);
        ASSERT_NE(found, std::string::npos) << c << r.header;
        at = found + c.size();
    }
    EXPECT_EQ(r.header.find("Unnamed"), std::string::npos);
}

// The file time is set back an hour, so a rewrite would show even where file times are coarse. An
// empty library path asks for the header alone.
TEST(RscCompile, AHeaderThatWouldNotChangeIsLeftAlone) {
    const std::string dir = testpaths::scratchDir();
    testpaths::writeFile(dir + "/a.rsc", "string 0x00010000 kStrA \"a\"\n");
    const std::string header = dir + "/a_ids.h";
    ASSERT_TRUE(rsc::compileFiles({dir + "/a.rsc"}, "", header).ok);
    EXPECT_NE(testpaths::readFile(header).find("kStrA = 0x00010000"), std::string::npos);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(header, old);
    ASSERT_TRUE(rsc::compileFiles({dir + "/a.rsc"}, "", header).ok);
    EXPECT_EQ(std::filesystem::last_write_time(header), old);
    EXPECT_FALSE(std::filesystem::exists(dir + "/OUT.LIB"));
    // Only the name changes, while id and text stay the same. That alone must bring the header up
    // to date.
    testpaths::writeFile(dir + "/a.rsc", "string 0x00010000 kStrB \"a\"\n");
    ASSERT_TRUE(rsc::compileFiles({dir + "/a.rsc"}, "", header).ok);
    EXPECT_NE(testpaths::readFile(header).find("kStrB = 0x00010000"), std::string::npos);
}

TEST(RscCompile, ShippedSourcesCompile) {
    std::string res = testpaths::sourceDir() + "/resources/";
    // The install set takes layer.rsc from the other folder, because both libraries need the
    // string group checked below.
    std::vector<std::string> zelk, install{res + "zelk/layer.rsc"};
    for (auto &f : std::filesystem::directory_iterator(res + "zelk")) zelk.push_back(f.path().string());
    for (auto &f : std::filesystem::directory_iterator(res + "install")) install.push_back(f.path().string());
    std::string out = testpaths::scratchDir();
    for (auto *set : {&zelk, &install}) {
        rsc::Result r = rsc::compileFiles(*set, out + "/T.LIB");
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        bool layer = false;
        // Group 0x07B4 must be present with at least 15 strings, which shows that the shared
        // source really went into the library.
        for (auto &e : directory(r.bytes)) layer |= e.name == "ZSTR" && e.group == 0x07B4 && e.count >= 15;
        EXPECT_TRUE(layer);
    }
}

}  // namespace
