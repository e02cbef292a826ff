// Install scripts and logs as text: lines, words, conditions, log steps and
// the spelling rules that keep paths inside their folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/install_ids.h"
#include "tests/installer/ins_support.h"
#include "installer/inslog.h"
#include "installer/inspath.h"
#include "installer/insscript.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;
using namespace instest;

namespace {

// Copies the lines into strings of their own, so the result stays valid after vyrArrayFree.
std::vector<std::string> linesOf(VyrArray *array) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < array->count; ++i) out.emplace_back(static_cast<const char *>(vyrArrayAt(array, i)));
    return out;
}

}  // namespace

// Words count from 1. Exactly one blank is skipped between two words, and the character after it
// starts the next word even if it is a blank too. In "cp  y A.TXT B.TXT" the first blank ends cp
// and the second opens word 2, giving " y"; A.TXT is still word 3. Doubled blanks thus never shift
// the numbering here. A word past the end is an empty string, not null.
TEST(ScriptText, WordsAreSeparatedByOneBlank) {
    struct Case {
        const char *line;
        int16_t n;
        const char *word;
    } cases[] = {
        {"cp y A.TXT B.TXT", 1, "cp"},
        {"cp y A.TXT B.TXT", 2, "y"},
        {"cp y A.TXT B.TXT", 3, "A.TXT"},
        {"cp y A.TXT B.TXT", 4, "B.TXT"},
        {"cp y A.TXT B.TXT", 5, ""},
        {"cp  y A.TXT B.TXT", 2, " y"},  // the second blank begins the next word
        {"cp  y A.TXT B.TXT", 3, "A.TXT"},
        {"cp  y A.TXT B.TXT", 4, "B.TXT"},
        {"a  ", 2, " "},
        {"a ", 2, ""},
        {"ed", 2, ""},
        {"", 1, ""},
        {" lead", 1, " lead"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " #" + std::to_string(c.n));
        char scratch[kInsLineSize];
        EXPECT_STREQ(scriptWord(scratch, c.line, c.n), c.word);
    }
    // One word can fill a whole line: kInsLineSize - 1 characters and the closing zero just fit
    // the buffer, so a scratch buffer of kInsLineSize is enough for any accepted line.
    const std::string longLine(kInsLineSize - 1, 'w');
    char scratch[kInsLineSize];
    EXPECT_EQ(std::string(scriptWord(scratch, longLine.c_str(), 1)), longLine);
}

// The rest runs from word n to the end of the line with its blanks untouched, which is how a name
// or message of several words survives. Asking for a word that is not there gives an empty string,
// and n = 1 gives the whole line.
TEST(ScriptText, RestsKeepTheirBlanks) {
    EXPECT_STREQ(scriptRest("vn Zelk 1.0  beta", 2), "Zelk 1.0  beta");
    EXPECT_STREQ(scriptRest("dc DISK2 Insert the second disk", 3), "Insert the second disk");
    EXPECT_STREQ(scriptRest("vn", 2), "");
    EXPECT_STREQ(scriptRest("a b", 5), "");
    EXPECT_STREQ(scriptRest("sf ZELK.EXE", 1), "sf ZELK.EXE");
}

// The last argument of insSplitLines chooses the rules. With 0, for scripts, an ed line is
// required but may lack its line end. With 1, for logs, ed may be missing, but a last line without
// its line end is dropped, because it may have been cut in the middle of a path. So "a\ned" gives
// two lines as a script and one as a log. Both kinds stop at the first line beginning with ed, and
// both refuse zero bytes and lines of kInsLineSize characters or more.
TEST(ScriptText, LinesOfScriptsAndLogs) {
    const std::string longest(kInsLineSize - 1, 'x');
    // The same bytes are split under both rules. A refused text must leave the array empty, hence
    // the empty lists beside each 0. The zero byte case passes its length of 10, since a string
    // built from the bare literal would end at the zero.
    struct Case {
        const char *why;
        std::string bytes;
        int script;                     // 1 read, 0 refused
        std::vector<std::string> asScript;
        int log;
        std::vector<std::string> asLog;
    } cases[] = {
        {"line ends of both kinds", "vn Zelk 1.0\r\nmd DLL\ned\r\n", 1, {"vn Zelk 1.0", "md DLL", "ed"}, 1,
         {"vn Zelk 1.0", "md DLL", "ed"}},
        {"the first ed ends them", "a\ned\nafter\n", 1, {"a", "ed"}, 1, {"a", "ed"}},
        {"any line that begins with ed", "a\nedit\nb\n", 1, {"a", "edit"}, 1, {"a", "edit"}},
        {"no ed: a log cut short", "md DLL\r\ncp n /A DLL/A\r\n", 0, {}, 1, {"md DLL", "cp n /A DLL/A"}},
        {"a last line without its end", "md DLL\r\ncp n /A DLL/A", 0, {}, 1, {"md DLL"}},
        {"ed without its end", "a\ned", 1, {"a", "ed"}, 1, {"a"}},
        {"nothing", "", 0, {}, 1, {}},
        {"the longest line", longest + "\ned\n", 1, {longest, "ed"}, 1, {longest, "ed"}},
        {"a line too long", longest + "y\ned\n", 0, {}, 0, {}},
        {"a zero byte", std::string("md A\0B\ned\n", 10), 0, {}, 0, {}},
        {"a carriage return inside stays in the line", "cp n /A DLL/A\rmd ../outside\r\ned\r\n", 1,
         {"cp n /A DLL/A\rmd ../outside", "ed"}, 1, {"cp n /A DLL/A\rmd ../outside", "ed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        VyrArray array{};
        EXPECT_EQ(insSplitLines(&array, c.bytes.data(), c.bytes.size(), 0), c.script);
        EXPECT_EQ(linesOf(&array), c.asScript);
        vyrArrayFree(&array);
        // The array is used again straight after vyrArrayFree, so the lines of the first split
        // must not show up in the second.
        EXPECT_EQ(insSplitLines(&array, c.bytes.data(), c.bytes.size(), 1), c.log);
        EXPECT_EQ(linesOf(&array), c.asLog);
        vyrArrayFree(&array);
    }
}

// A missing file and a folder both count as files that cannot be opened, while a file that opens
// but has no ed line gives the other alert. Either way there is one alert, its single argument is
// the path, and the array stays empty.
TEST(ScriptText, UnreadableScriptsAlertWithTheirPath) {
    AlertCapture capture;
    ASSERT_TRUE(capture.ready());
    const std::string dir = testpaths::scratchDir();
    testpaths::writeFile(dir + "/good.ins", "vn Zelk\ned\n");
    testpaths::writeFile(dir + "/noend.ins", "vn Zelk\nmd A\n");
    fs::create_directory(dir + "/folder.ins");
    struct Case {
        std::string path;
        int result;
        std::vector<uint32_t> alerts;
    } cases[] = {
        {dir + "/good.ins", 1, {}},
        {dir + "/missing.ins", 0, {kInsAlertCannotOpenFile}},
        {dir + "/folder.ins", 0, {kInsAlertCannotOpenFile}},
        {dir + "/noend.ins", 0, {kInsAlertCannotReadFile}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        capture.clear();
        VyrArray array{};
        EXPECT_EQ(readScriptLines(&array, c.path.c_str()), c.result);
        EXPECT_EQ(capture.ids(), c.alerts);
        for (const Alert &a : capture.alerts()) EXPECT_EQ(a.args, std::vector<std::string>{c.path});
        // The good script has two lines because the closing ed is kept as a line of its own.
        EXPECT_EQ(array.count, c.result ? 2 : 0);
        vyrArrayFree(&array);
    }
    // A log without its end is read all the same.
    VyrArray array{};
    capture.clear();
    // The file refused as a script a moment ago is accepted here, without an alert: an interrupted
    // run leaves a log with no ed, and its lines are still needed.
    EXPECT_EQ(readLogLines(&array, (dir + "/noend.ins").c_str()), 1);
    EXPECT_EQ(linesOf(&array), (std::vector<std::string>{"vn Zelk", "md A"}));
    EXPECT_TRUE(capture.ids().empty());
    vyrArrayFree(&array);
}

// A condition that is not known is false, and NOT in capitals reverses the result. "if NOT"
// therefore holds, as the empty name is false and gets reversed. In "if not FPU" the small "not"
// is itself taken as an unknown condition, so the line does not hold.
TEST(ScriptText, ConditionsWithoutACoprocessor) {
    struct Case {
        const char *line;
        int holds;
    } cases[] = {
        {"if FPU", 0}, {"if NOT FPU", 1}, {"if OTHER", 0}, {"if NOT OTHER", 1},
        {"if fpu", 0},  // words are compared with their case
        {"if not FPU", 0}, {"if", 0}, {"if NOT", 1},
    };
    InstallContext context{};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(insCondition(&context, c.line), c.holds);
    }
}

// The path is word 4 of a cp line and word 2 of dl and md. It must be relative, must not climb
// with .. and must hold no control characters. The source in word 3 may start with a slash, as it
// is not the path handed back. Lines that name no file or folder of the target are skipped, while
// a cp or md without its path is refused.
TEST(ScriptText, LogStepsStayInsideTheTarget) {
    // Two cases depend on how lines are split. In "cp  n" the extra blank becomes part of word 2,
    // so the target is still word 4. A carriage return inside a line survives insSplitLines, which
    // makes word 4 "DLL/A\rmd"; it has to be refused here.
    struct Case {
        const char *line;
        LogStep step;
        const char *relative;
    } cases[] = {
        {"cp n /APP.DLL DLL/APP.DLL", LogStep::File, "DLL/APP.DLL"},
        {"cp  n /APP.DLL DLL/APP.DLL", LogStep::File, "DLL/APP.DLL"},
        {"dl ZELK.CFG", LogStep::File, "ZELK.CFG"},
        {"md DLL", LogStep::Directory, "DLL"},
        {"mo x ZELK.EXE Zelk <WP_DESKTOP> <ZELK> *.AB1 Type", LogStep::Object, ""},
        {"ed", LogStep::Skip, ""},
        {"vn Zelk", LogStep::Skip, ""},
        {"cp n /A ../outside/A", LogStep::Refused, ""},
        {"cp n /A DLL/../../A", LogStep::Refused, ""},
        {"cp n /A /etc/passwd", LogStep::Refused, ""},
        {"cp n /A", LogStep::Refused, ""},
        {"cp n /A DLL/\x01", LogStep::Refused, ""},
        {"cp n /A DLL/A\rmd ../outside", LogStep::Refused, ""},
        {"dl ..", LogStep::Refused, ""},
        {"dl /home", LogStep::Refused, ""},
        {"md ../..", LogStep::Refused, ""},
        {"md /", LogStep::Refused, ""},
        {"md", LogStep::Refused, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The starting text shows that insLogStep sets rel for each outcome: skipped, refused and
        // object lines must leave it empty, so a caller cannot pick up the path of an earlier
        // line.
        std::string rel = "unchanged";
        EXPECT_EQ(insLogStep(c.line, &rel), c.step);
        EXPECT_EQ(rel, c.relative);
    }
}

// Entries are split at commas, empty ones are dropped and the order is reversed: "a,,b," yields a,
// nothing, b, nothing, and comes back as b, a.
TEST(ScriptText, AssociationListsLastFirst) {
    EXPECT_EQ(insAssocEntries("*.AB1,*.AB2"), (std::vector<std::string>{"*.AB2", "*.AB1"}));
    EXPECT_EQ(insAssocEntries("Zelk_Type"), (std::vector<std::string>{"Zelk_Type"}));
    EXPECT_EQ(insAssocEntries("a,,b,"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(insAssocEntries("").empty());
}

// An extension is what follows the last dot of the file name, at most three letters for
// insWithExt. It is replaced when present and appended otherwise: README.TXT with ME gives
// README.ME, but zelk.conf with TXT gives zelk.conf.TXT. Dots in folder names do not count, so
// a.b/c becomes a.b/c.X.
TEST(ScriptText, NamesAndExtensions) {
    struct Case {
        const char *path, *ext, *result;
    } cases[] = {
        {"README.TXT", "ME", "README.ME"},
        {"README.TXT", "", "README"},  // no dangling dot
        {"zelk", "", "zelk"},
        {"zelk", "EXE", "zelk.EXE"},
        {"zelk.conf", "TXT", "zelk.conf.TXT"},  // four letters are no extension
        {"a.b/c", "X", "a.b/c.X"},
    };
    for (const Case &c : cases) EXPECT_EQ(insWithExt(c.path, c.ext), c.result) << c.path << " " << c.ext;
    EXPECT_EQ(insExtOf("DLL/*.*"), "*");
    EXPECT_EQ(insExtOf("DOC.ME"), "ME");
    EXPECT_EQ(insExtOf("lib/x"), "");
    EXPECT_EQ(insExtOf("lib.d/x"), "");

    // Two dots are harmful only as a whole path part, so a..b passes. Blanks and a trailing slash
    // are accepted here.
    for (const char *good : {"A", "DLL/A.DLL", "./A", "a..b", "DLL/", "x y"}) EXPECT_TRUE(insRelativeSafe(good)) << good;
    // Even DLL/../../A, which starts inside the folder, and a/.., which would lead back to the
    // folder itself, are refused. Tab and 0x7F count as control characters like the line ends.
    for (const char *bad : {"", "/", "/etc", "..", "../A", "DLL/../../A", "a/..", "a\nb", "a\rb", "a\tb", "a\x7F"})
        EXPECT_FALSE(insRelativeSafe(bad)) << bad;
    // Stricter than insRelativeSafe because a log line is read back by words: a name with a blank
    // would be split in two, and one with a line end would add a line of its own to the log.
    for (const char *good : {"A.DLL", "a..b", "x"}) EXPECT_TRUE(insNameLoggable(good)) << good;
    for (const char *bad : {"", ".", "..", "a b", "a\nmd x", "a/b"}) EXPECT_FALSE(insNameLoggable(bad)) << bad;
    // The target folder follows the opposite rule to the paths below it: it has to start with a
    // slash. A trailing slash does no harm.
    for (const char *good : {"/home/u/.local/opt/zelk", "/opt/zelk/"}) EXPECT_TRUE(insFolderSafe(good)) << good;
    // A path of slashes alone is the root and is refused however many there are. Two dots are
    // refused even where the path they lead to would be valid.
    for (const char *bad : {"", "/", "//", "zelk", "/opt/../etc", "/a\nb"}) EXPECT_FALSE(insFolderSafe(bad)) << bad;
}
