/*
 * Exercises a growable array of fixed-size elements, a setter for an owned string, and helpers
 * that split, join, resolve and re-extend paths. The integer array tests share a fixture whose
 * helpers fill and read back through the calls under test. Failure tests arm vyrMemFailNext
 * directly before the call that must fail, because one allocation uses the failure up. Path tests
 * run tables of cases, many through both a buffer form, which cuts its result to kVyrPathMax, and
 * a std::string form, which keeps long results whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrpath.h"

namespace {

class Array : public ::testing::Test {
protected:
    VyrArray a{};
    // The element size is set here once; freeing or emptying the array keeps it, so a test can
    // refill without another init.
    void SetUp() override { vyrArrayInit(&a, sizeof(int32_t)); }
    void TearDown() override { vyrArrayFree(&a); }

    void fill(std::initializer_list<int32_t> values) {
        // Inserting at count appends. A failed ASSERT leaves this helper, not the test, so the
        // test goes on to its own comparisons.
        for (int32_t v : values) ASSERT_EQ(vyrArrayInsert(&a, a.count, &v), 1);
    }
    std::vector<int32_t> values() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < a.count; ++i) out.push_back(*static_cast<int32_t *>(vyrArrayAt(&a, i)));
        return out;
    }
};

TEST_F(Array, InitGivesAnEmptyArray) {
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.elementSize, 4);
}

TEST_F(Array, InsertAppendsAndShifts) {
    int32_t v = 10;
    ASSERT_EQ(vyrArrayInsert(&a, 0, &v), 1);
    EXPECT_NE(a.data, nullptr);
    EXPECT_EQ(a.count, 1);
    fill({30, 40});
    v = 20;
    ASSERT_EQ(vyrArrayInsert(&a, 1, &v), 1);
    v = 5;
    ASSERT_EQ(vyrArrayInsert(&a, 0, &v), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{5, 10, 20, 30, 40}));
}

TEST_F(Array, InsertOutsideTheArrayIsRefused) {
    fill({1, 2});
    int32_t v = 9;
    EXPECT_EQ(vyrArrayInsert(&a, 3, &v), 0);
    EXPECT_EQ(vyrArrayInsert(&a, -1, &v), 0);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2}));
}

TEST_F(Array, InsertOfItsOwnElementCopiesTheValue) {
    fill({1, 2, 3});
    // The source moves with the reallocation and the shift.
    ASSERT_EQ(vyrArrayInsert(&a, 0, vyrArrayAt(&a, 2)), 1);
    // The array is now 3, 1, 2, 3; index 4 equals count, so this appends a copy of the first
    // element.
    ASSERT_EQ(vyrArrayInsert(&a, 4, vyrArrayAt(&a, 0)), 1);
    // The source at index 1 lies before the insertion point and is not shifted, but its block may
    // still be reallocated: 3, 1, 2, 3, 3 becomes 3, 1, 1, 2, 3, 3.
    ASSERT_EQ(vyrArrayInsert(&a, 2, vyrArrayAt(&a, 1)), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{3, 1, 1, 2, 3, 3}));
}

TEST_F(Array, ResizeZeroFillsGrowthAndZeroFrees) {
    fill({7});
    ASSERT_EQ(vyrArrayResize(&a, 4), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{7, 0, 0, 0}));
    ASSERT_EQ(vyrArrayResize(&a, 0), 1);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(vyrArrayResize(&a, -1), 0);
}

TEST_F(Array, AllocationFailuresLeaveTheArrayUnchanged) {
    fill({1, 2, 3, 4});
    void *data = a.data;
    int32_t v = 99;
    vyrMemFailNext();
    EXPECT_EQ(vyrArrayInsert(&a, 1, &v), 0);
    EXPECT_EQ(a.data, data);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2, 3, 4}));
    vyrMemFailNext();
    EXPECT_EQ(vyrArrayResize(&a, 10), 0);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2, 3, 4}));
    // A failed removal must not have moved the elements behind it.
    vyrMemFailNext();
    EXPECT_EQ(vyrArrayRemove(&a, 1), 0);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 2, 3, 4}));
    // The same removal works now without any reset, since the armed failure was spent on one
    // allocation.
    EXPECT_EQ(vyrArrayRemove(&a, 1), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(Array, RemoveMovesDownAndTheLastFreesStorage) {
    fill({1, 2, 3, 4});
    EXPECT_EQ(vyrArrayRemove(&a, 3), 1);
    EXPECT_EQ(vyrArrayRemove(&a, 0), 1);
    EXPECT_EQ(values(), (std::vector<int32_t>{2, 3}));
    // Two elements are left, so index 2 equals count: valid for an insert, but there is nothing
    // there to remove.
    EXPECT_EQ(vyrArrayRemove(&a, 2), 0);
    EXPECT_EQ(vyrArrayRemove(&a, 0), 1);
    EXPECT_EQ(vyrArrayRemove(&a, 0), 1);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    fill({8});  // refilled without a new initialisation
    EXPECT_EQ(values(), (std::vector<int32_t>{8}));
}

// The element at from comes out, those after it move down as far as to, and it fills the gap. From
// 2 to 4, the 3 comes out, 4 and 5 move down, and 3 lands last.
TEST_F(Array, MoveRotatesTowardsTheEnd) {
    struct Case {
        int32_t from, to;
        std::vector<int32_t> expected;
    } cases[] = {
        {2, 4, {1, 2, 4, 5, 3}}, {0, 4, {2, 3, 4, 5, 1}}, {1, 2, {1, 3, 2, 4, 5}},
        {3, 3, {1, 2, 3, 4, 5}}, {3, 1, {1, 2, 3, 4, 5}},  // refused: from after to
        {2, 5, {1, 2, 3, 4, 5}},                           // refused: to outside
    };
    for (const auto &k : cases) {
        vyrArrayFree(&a);
        fill({1, 2, 3, 4, 5});
        vyrArrayMove(&a, k.from, k.to);
        EXPECT_EQ(values(), k.expected) << k.from << " -> " << k.to;
    }
}

TEST(ArrayOfPointers, StoresThePointersThemselves) {
    VyrArray list;
    vyrArrayInit(&list, sizeof(void *));
    const char *names[] = {"desk", "table", "chart"};
    // Insert copies an element from the address it is given, so it needs the address of the
    // pointer; n is a reference, which makes &n the slot in names.
    for (const char *&n : names) ASSERT_EQ(vyrArrayInsert(&list, list.count, &n), 1);
    vyrArrayMove(&list, 0, 2);
    EXPECT_EQ(vyrArrayPtr(&list, 0), names[1]);
    EXPECT_EQ(vyrArrayPtr(&list, 1), names[2]);
    EXPECT_EQ(vyrArrayPtr(&list, 2), names[0]);
    EXPECT_EQ(vyrArrayFree(&list), &list);
    EXPECT_EQ(list.data, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.elementSize, static_cast<int32_t>(sizeof(void *)));
}

TEST(StrSet, ReplacesFreesAndSurvivesFailure) {
    char *s = nullptr;
    ASSERT_EQ(vyrStrSet(&s, "first"), 1);
    EXPECT_STREQ(s, "first");
    ASSERT_EQ(vyrStrSet(&s, "second text"), 1);
    EXPECT_STREQ(s, "second text");
    // Offset 7 skips "second " and points into the string being replaced, so its text must be
    // copied before the old block is freed.
    ASSERT_EQ(vyrStrSet(&s, s + 7), 1);  // from its own text
    EXPECT_STREQ(s, "text");
    vyrMemFailNext();
    EXPECT_EQ(vyrStrSet(&s, "lost"), 0);
    EXPECT_STREQ(s, "text");
    ASSERT_EQ(vyrStrSet(&s, nullptr), 1);
    EXPECT_EQ(s, nullptr);
}

// Paths. Buffers are exactly one path long, on the heap, so that an
// overrun shows under the address sanitizer.
struct PathBuf {
    // The filler is not zero, so a result written without its terminator cannot pass as a
    // terminated one.
    std::vector<char> bytes = std::vector<char>(kVyrPathMax, '\x55');
    char *get() { return bytes.data(); }
    std::string str() const { return bytes.data(); }
};

TEST(Path, Split) {
    // The last slash ends the directory and goes into neither part. A file in the root and a bare
    // name both give an empty directory, so the two cannot be told apart afterwards.
    struct Case {
        const char *path, *directory, *name;
    } cases[] = {
        {"/home/u/data.ztf", "/home/u", "data.ztf"},
        {"/data.ztf", "", "data.ztf"},
        {"data.ztf", "", "data.ztf"},
        {"/home/u/", "/home/u", ""},
        {"a\\b", "", "a\\b"},  // a backslash is part of a name
        {"", "", ""},
    };
    for (const auto &k : cases) {
        PathBuf dir, name;
        vyrPathSplit(k.path, dir.get(), name.get());
        EXPECT_EQ(dir.str(), k.directory) << k.path;
        EXPECT_EQ(name.str(), k.name) << k.path;
        // Starts from a marker so that an empty result must have been written, not left over.
        std::string directory = "?", base = "?";
        vyrPathSplit(std::string(k.path), &directory, &base);
        EXPECT_EQ(directory, k.directory) << k.path;
        EXPECT_EQ(base, k.name) << k.path;
    }
    PathBuf name;
    vyrPathSplit("/x/y", nullptr, name.get());
    EXPECT_EQ(name.str(), "y");
}

TEST(Path, Join) {
    // One slash is put between the parts unless the directory ends in one. An empty directory
    // counts as the root, so splitting "data.ztf" and joining the parts gives "/data.ztf".
    struct Case {
        const char *directory, *name, *expected;
    } cases[] = {
        {"/dir", "f.ztf", "/dir/f.ztf"},
        {"/dir/", "f.ztf", "/dir/f.ztf"},
        {"", "f.ztf", "/f.ztf"},
        {"/", "f.ztf", "/f.ztf"},
        {"rel", "f", "rel/f"},
    };
    for (const auto &k : cases) {
        PathBuf out;
        EXPECT_EQ(vyrPathJoin(out.get(), k.directory, k.name), out.get());
        EXPECT_EQ(out.str(), k.expected) << k.directory << " + " << k.name;
        EXPECT_EQ(vyrPathJoin(std::string(k.directory), std::string(k.name)), k.expected);
    }
    // Only a file dialog's answer may name a file outside its folder.
    EXPECT_EQ(vyrPathJoin(std::string("/dir"), std::string("/etc/f")), "/dir//etc/f");
    EXPECT_EQ(vyrPathChosen("/dir", "/etc/f"), "/etc/f");
    EXPECT_EQ(vyrPathChosen("/dir", "f"), "/dir/f");
    EXPECT_EQ(vyrPathChosen("/dir/", "sub/f"), "/dir/sub/f");
    PathBuf same;
    std::strcpy(same.get(), "/home/u");
    vyrPathJoin(same.get(), same.get(), "x.zgf");
    EXPECT_EQ(same.str(), "/home/u/x.zgf");
}

TEST(Path, GetExtension) {
    // An extension is one to three characters after a dot in the last path component. HTML has
    // four, so it counts as none, and the dot in "/a.b/DATA" belongs to a directory.
    struct Case {
        const char *path, *extension;
    } cases[] = {
        {"DATA.ZTF", "ZTF"}, {"data.tif", "tif"},   {"DATA.HTML", ""}, {"/a.b/DATA", ""},
        {"DATA.", ""},       {"/x/chart.ps", "ps"}, {"noext", ""},     {"/x.y/z.ab", "ab"},
    };
    for (const auto &k : cases) {
        char ext[4] = "???";
        EXPECT_EQ(vyrPathGetExt(k.path, ext), ext);
        EXPECT_STREQ(ext, k.extension) << k.path;
        EXPECT_EQ(vyrPathGetExt(std::string(k.path)), k.extension) << k.path;
    }
}

TEST(Path, SetExtension) {
    // What counts as an extension decides between replacing and appending: HTML is too long, so
    // "DATA.HTML" gains a second dot. An empty extension keeps the dot.
    struct Case {
        const char *path, *extension, *expected;
    } cases[] = {
        {"/a.b/DATA", "ZGF", "/a.b/DATA.ZGF"},
        {"DATA.HTML", "ZGF", "DATA.HTML.ZGF"},
        {"DATA.ZTF", "", "DATA."},
        {"DATA.ZTF", "ZLO", "DATA.ZLO"},
        {"DATA.", "ZFO", "DATA.ZFO"},
        {"x.y", "tif", "x.tif"},
        // The same extension in other letters keeps the name as written.
        {"/home/u/pic.zgf", "ZGF", "/home/u/pic.zgf"},
        {"pic.Zgf", "ZGF", "pic.Zgf"},
        {"PIC.TIF", "tif", "PIC.TIF"},
        {"pic.zg", "ZGF", "pic.ZGF"},
    };
    for (const auto &k : cases) {
        PathBuf p;
        std::strcpy(p.get(), k.path);
        EXPECT_EQ(vyrPathSetExt(p.get(), k.extension), p.get());
        EXPECT_EQ(p.str(), k.expected) << k.path;
        EXPECT_EQ(vyrPathSetExt(std::string(k.path), std::string(k.extension)), k.expected) << k.path;
    }
}

TEST(Path, IsFloppy) {
    struct Case {
        const char *path;
        int expected;
    } cases[] = {{"a:\\x", 3}, {"B:x", 3}, {"C:\\x", 0}, {"/mnt/a:x", 0}, {"/home/u/f.ztf", 0}, {"", 0}, {"a", 0}};
    for (const auto &k : cases) EXPECT_EQ(vyrPathIsFloppy(k.path), k.expected) << k.path;
}

TEST(Path, Resolve) {
    // The parts of the relative path are applied to the base in turn: ".." drops the last
    // component and "." is skipped. "/a/b/c" with "../../x/./y" goes back to /a, then to /a/x and
    // /a/x/y. At the root ".." has no effect. Backslashes split too, but the base keeps those that
    // remain.
    struct Case {
        const char *base, *relative, *expected;
    } cases[] = {
        {"/a/b", "../e", "/a/e"},
        {"/a/b", "..\\e", "/a/e"},
        {"/", "..", "/"},
        {"/a", "sub/.", "/a/sub"},
        {"/a/", "sub", "/a/sub"},
        {"/a", "/sub", "/a/sub"},  // one leading separator is skipped
        {"/a/b/c", "../../x/./y", "/a/x/y"},
        {"/a", "x//y", "/a/x//y"},
        {"/a", "", "/a"},
        {"/my:dir", "x", "/my:dir/x"},  // a colon inside a name is no drive
        {"/my:dir", "..", "/"},
        {"C:\\A\\B", "..\\E", "C:\\A/E"},
        {"C:", "..", "C:/"},
    };
    for (const auto &k : cases) {
        PathBuf out;
        vyrPathResolve(out.get(), k.base, k.relative);
        EXPECT_EQ(out.str(), k.expected) << k.base << " + " << k.relative;
    }
    PathBuf same;
    std::strcpy(same.get(), "/a/b");
    vyrPathResolve(same.get(), same.get(), "../c");
    EXPECT_EQ(same.str(), "/a/c");
}

TEST(Path, ResultsAreCutToTheBuffer) {
    const std::string longName(400, 'n');
    const std::string longDir = "/" + std::string(300, 'd');
    const std::string cut = std::string(kVyrPathMax - 1, 'n');
    PathBuf out, dir, name;

    // The directory has 301 characters and fills the buffer alone, so nothing of the name is left.
    vyrPathJoin(out.get(), longDir.c_str(), "f.ztf");
    EXPECT_EQ(out.str(), longDir.substr(0, kVyrPathMax - 1));
    vyrPathJoin(out.get(), "/d", longName.c_str());
    EXPECT_EQ(out.str().size(), static_cast<size_t>(kVyrPathMax - 1));

    vyrPathSplit((longDir + "/" + longName).c_str(), dir.get(), name.get());
    EXPECT_EQ(dir.str(), longDir.substr(0, kVyrPathMax - 1));
    EXPECT_EQ(name.str(), cut);

    vyrPathResolve(out.get(), longDir.c_str(), longName.c_str());
    EXPECT_EQ(out.str().size(), static_cast<size_t>(kVyrPathMax - 1));

    // A full buffer with no dot in it has no room for an extension and stays as it was.
    std::memset(out.get(), 'p', kVyrPathMax - 1);
    out.get()[kVyrPathMax - 1] = '\0';
    vyrPathSetExt(out.get(), "ZGF");
    EXPECT_EQ(out.str(), std::string(kVyrPathMax - 1, 'p'));
    // Two characters are taken and one goes to the terminator, leaving kVyrPathMax - 3 for the
    // extension.
    std::strcpy(out.get(), "x.");
    vyrPathSetExt(out.get(), longName.c_str());
    EXPECT_EQ(out.str(), "x." + longName.substr(0, kVyrPathMax - 3));
}

}  // namespace

TEST(Path, StringFormsKeepLongPathsWhole) {
    const std::string longDir = "/" + std::string(300, 'd');
    const std::string longName(400, 'n');
    // The buffer form cuts these lengths; here the result keeps its 301 + 1 + 400 characters.
    EXPECT_EQ(vyrPathJoin(longDir, longName), longDir + "/" + longName);
    std::string directory, name;
    vyrPathSplit(longDir + "/" + longName + ".ztf", &directory, &name);
    EXPECT_EQ(directory, longDir);
    EXPECT_EQ(name, longName + ".ztf");
    EXPECT_EQ(vyrPathGetExt(longDir + "/" + longName + ".ztf"), "ztf");
    EXPECT_EQ(vyrPathSetExt(longDir + "/" + longName + ".ztf", "ZGF"), longDir + "/" + longName + ".ZGF");
    vyrPathSplit(std::string("/x/y"), nullptr, &name);
    EXPECT_EQ(name, "y");
}
