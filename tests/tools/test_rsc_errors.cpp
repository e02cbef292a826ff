// Every mistake the compiler finds names the file and line it is on.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tools/rsc/rsc_compiler.h"

namespace {

// One faulty source with the place and wording expected of its first error. The message need only
// be contained in the error, so the full wording can say more around it.
struct BadSource {
    // Serves as the label in failure output and, with its blanks replaced, as the test's name, so
    // no two cases may share it.
    const char *what;
    std::string text;
    // Counted from 1 within this source alone.
    int line;             // where the message must point
    const char *message;  // a part of it
};

const std::string kAlertTail = "  icon 3\n  text \"t\"\n  buttons \"OK\"\n  default 0\n}\n";

std::string tree(const std::string &objects) { return "block B {\n  tree 0 {\n" + objects + "  }\n}\n"; }

const BadSource kCases[] = {
    {"alert without default", "alert 0x07B40000 {\n  icon 3\n  text \"t\"\n  buttons \"OK\"\n}\n", 1, "has no 'default'"},
    {"unattended button beyond the buttons", "alert 1 { icon 3 text \"t\" buttons \"OK|No\" default 0\n  unattended 2 }\n", 2,
     "unattended button 2 does not exist"},
    {"alert without text", "\nalert 1 { icon 3 buttons \"OK\" default 0 }\n", 2, "has no 'text'"},
    {"alert field twice", "alert 1 {\n  icon 3\n  icon 3\n", 3, "given twice"},
    {"at sign in text", "alert 1 {\n  text \"a@b\"\n  icon 3 buttons \"OK\" default 0 }\n", 2, "cannot contain '@'"},
    {"at sign in buttons", "alert 1 {\n  text \"a\" icon 3\n  buttons \"O@K\" default 0 }\n", 3, "cannot contain '@'"},
    {"default beyond buttons", "alert 1 { text \"a\" icon 3 buttons \"Yes|No\"\n  default 2 }\n", 2, "does not exist"},
    {"six buttons", "alert 1 { text \"a\" icon 3\n  buttons \"1|2|3|4|5|6\" default 0 }\n", 2, "at most 5 buttons"},
    {"empty button", "alert 1 { text \"a\" icon 3\n  buttons \"Yes||No\" default 0 }\n", 2, "label is empty"},
    {"bad conversion", "alert 1 {\n  text \"50%!\" icon 3 buttons \"OK\" default 0 }\n", 2, "'%!'"},
    {"text too long", "alert 1 {\n  text \"" + std::string(701, 'a') + "\" icon 3 buttons \"OK\" default 0 }\n", 2,
     "at most 700"},
    {"duplicate id", "string 0x00010000 \"a\"\n\nstring 0x00010000 \"b\"\n", 3, "already defined at a.rsc:1"},
    {"name given twice", "string 1 kA \"a\"\n\nalert 2 kA { icon 3 text \"t\" buttons \"OK\" default 0 }\n", 3,
     "kA already stands for 0x00000001"},
    {"name after the text", "string 1 \"a\" kA\n", 1, "expected 'string', 'alert' or 'block', found 'kA'"},
    {"index 0x8000", "\nstring 0x00018000 \"a\"\n", 2, "can never be looked up"},
    {"unterminated string", "string 1 \"abc\nstring 2 \"d\"\n", 1, "unterminated string"},
    {"unknown escape", "\n\nstring 1 \"a\\nb\"\n", 3, "unknown escape"},
    {"zero byte", "string 1 \"a\\x00\"\n", 1, "byte 0"},
    {"character outside the set", "\nstring 1 \"\xE2\x82\xAC\"\n", 2, "U+20AC"},
    {"stray word", "string 1 \"a\"\nstrng 2 \"b\"\n", 2, "expected 'string', 'alert' or 'block'"},
    {"block name too long", "\nblock ABCDEFGHIJ {\n", 2, "longer than 9"},
    {"block named ZSTR", "block ZSTR {\n", 1, "belongs to the string tables"},
    {"block twice", "block A { tree 0 { ibox at 0 0 size 1 1 } }\nblock A {\n", 2, "already defined at a.rsc:1"},
    {"trees out of order", "block A {\n  tree 0 { ibox at 0 0 size 1 1 }\n  tree 2 {\n", 3, "tree 1 expected"},
    {"two roots", tree("    ibox at 0 0 size 1 1\n    ibox at 0 0 size 1 1\n"), 4, "one root object"},
    {"unknown type", tree("    boks at 0 0 size 1 1\n"), 3, "unknown object type 'boks'"},
    {"unknown flag", tree("    box at 0 0 size 1 1 {\n      button flags exit|dflt at 0 0 size 1 1\n    }\n"), 4,
     "unknown flag 'dflt'"},
    {"unknown state", tree("    box state chosen at 0 0 size 1 1\n"), 3, "unknown state 'chosen'"},
    {"unknown extended type", tree("    box ext wheel at 0 0 size 1 1\n"), 3, "unknown extended type 'wheel'"},
    {"title on a button", tree("    button ext title at 0 0 size 1 1\n"), 3, "belongs to a string"},
    {"check on a string", tree("    string ext check at 0 0 size 1 1\n"), 3, "belongs to a button"},
    {"template on a button", tree("    button \"x\" template \"__\" at 0 0 size 1 1\n"), 3, "has no 'template'"},
    {"text on a box", tree("    box \"x\" at 0 0 size 1 1\n"), 3, "has no text"},
    {"missing size", tree("    box at 0 0 {\n      ibox at 0 0 size 1 1\n    }\n"), 3, "has no size"},
    {"missing position", tree("    box\n      size 1 1\n"), 3, "has no position"},
    {"cells out of range", tree("    box at 0 0\n      size 300 1\n"), 4, "out of range"},
    {"pixels out of range", tree("    box at 0 0\n      size 2+200 1\n"), 4, "-128 to 127"},
    {"malformed number", tree("    box at 0 0 size 2x 1\n"), 3, "malformed number"},
    {"wrong object number", tree("    box at 0 0 size 1 1 {\n      ibox at 0 0 size 1 1\n      ibox at 0 0 size 1 1 id 1\n    }\n"),
     5, "this is object 2, not 1"},
    {"attribute twice", tree("    box at 0 0 size 1 1 at 1 1\n"), 3, "given twice"},
    {"ragged picture", tree("    image\n      bitmap \"#.\" \"#\" at 0 0 size 1 1\n"), 4, "same length"},
    {"picture without rows", tree("    image at 0 0 size 1 1\n"), 3, "has no picture"},
    {"icon without mask", tree("    icon \"i\" bitmap \"#\" at 0 0 size 1 1\n"), 3, "has no mask"},
    {"block too large", tree("    box at 0 0 size 1 1 {\n" + [] {
                                 std::string s;
                                 // With its terminator each text takes 101 bytes, so 700 of them
                                 // come to 70700, over the limit of 65535. As the texts are equal,
                                 // the case also relies on each object getting its own copy: the
                                 // 701 objects alone take only 701 * 24 = 16824 bytes.
                                 for (int i = 0; i < 700; ++i)
                                     s += "      string \"" + std::string(100, 'x') + "\" at 0 0 size 1 1\n";
                                 return s;
                             }() + "    }\n"),
     1, "at most 65535"},
    {"menu with one title", "block M {\n  menu 0 {\n    title \"a\" { item \"b\" }\n  }\n}\n", 2, "at least two titles"},
    {"item written as separator", "block M {\n  menu 0 {\n    title \"a\" {\n      item \"--\"\n", 4, "is a separator"},
    {"menu mask out of range", "block M {\n  menu 0 {\n    title \"a\" {\n      item \"x\" mask 256\n", 4, "out of range"},
    {"menu item number", "block M {\n  menu 0 {\n    title \"a\" { item \"x\" }\n    title \"b\" {\n      item \"y\" id 3\n    }\n  }\n}\n",
     5, "this is object 9, not 3"},
    {"command name twice", "block M {\n  menu 0 {\n    title \"a\" { item \"x\" name cmdX }\n    title \"b\" {\n      item \"y\" name cmdX\n    }\n  }\n}\n",
     5, "cmdX already stands for command 7"},
    {"command named like a string", "string 1 kA \"a\"\nblock M {\n  menu 0 {\n    title \"a\" {\n      item \"x\" name kA }\n    title \"b\" { item \"y\" }\n  }\n}\n",
     5, "kA already stands for 0x00000001"},
    {"string named like a command", "block M {\n  menu 0 {\n    title \"a\" { item \"x\" name kA }\n    title \"b\" { item \"y\" }\n  }\n}\n\nstring 1 kA \"a\"\n",
     8, "kA already stands for command 7"},
    {"name on a separator", "block M {\n  menu 0 {\n    title \"a\" {\n      separator name cmdX\n", 4, "only an item"},
    {"name on a title", "block M {\n  menu 0 {\n    title \"a\" name cmdX {\n", 3, "only an item"},
    {"name without a word", "block M {\n  menu 0 {\n    title \"a\" {\n      item \"x\" name 12\n", 4, "expected the command's name"},
};

// GoogleTest finds this function by its name and parameter type when it prints a case. Without it
// a failure would show the raw bytes of the struct.
void PrintTo(const BadSource &c, std::ostream *os) { *os << c.what; }

class RscErrors : public ::testing::TestWithParam<BadSource> {};

// The faulty source is compiled behind a valid one, so the error has to name the second file and
// count its lines afresh. The id of the valid string occurs in none of the cases, so it cannot
// cause a duplicate of its own.
TEST_P(RscErrors, NamesTheLine) {
    const BadSource &c = GetParam();
    rsc::Result r = rsc::compile({rsc::Source{"ok.rsc", "string 0x00050000 \"fine\"\n"}, rsc::Source{"a.rsc", c.text}});
    EXPECT_FALSE(r.ok);
    // One faulty source is enough to leave the result without bytes, even though the other one is
    // valid.
    EXPECT_TRUE(r.bytes.empty());
    // This has to stop the test, since the first error is read next.
    ASSERT_FALSE(r.errors.empty());
    const std::string &e = r.errors[0];
    std::string where = "a.rsc:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(e.substr(0, where.size()), where) << e;
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
}

// Test names may hold only letters, digits and underscores, so "at sign in text" becomes
// at_sign_in_text.
INSTANTIATE_TEST_SUITE_P(All, RscErrors, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    // isalnum is undefined for negative values other than EOF, hence the cast from char.
    for (const char *p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(RscErrorsAll, EveryMistakeIsReportedNotJustTheFirst) {
    rsc::Result r = rsc::compile({rsc::Source{"a.rsc", "alert 1 { icon 1 text \"a\" buttons \"OK\" }\nstring 2 \"b\"\nstring 2 \"c\"\n"}});
    ASSERT_EQ(r.errors.size(), 2u);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(r.errors[0].rfind("a.rsc:1: ", 0), 0u);
    EXPECT_EQ(r.errors[1].rfind("a.rsc:3: ", 0), 0u);
}

}  // namespace
