/*
 * Checks the way of a font from the name in a document to the PostScript output. A name is looked
 * up in the font map first, then among the listed font files, and otherwise stands for itself with
 * harmful characters replaced. The tests write small maps and font files, let the library read
 * them, and compare the names, the copied bytes or the finished output. Map and font list are
 * library state that lasts between calls, and vyrFontListFree drops both. Tests that provoke
 * several failures clear the alerts before each one, since the alerts are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"
#include "layer/graphics/vyrps.h"
#include "tests/layer/graphics/test_ps_support.h"

using namespace pstest;
namespace fs = std::filesystem;

namespace {

class PsFonts : public PsTest {
protected:
    // The resident mark starts at -1, which no test expects, so a lookup that leaves it unset
    // fails the comparison with 0 or 1.
    struct Lookup {
        std::string name;
        int16_t resident = -1;
    };
    static Lookup lookup(const char *pmName) {
        Lookup l;
        // The buffer starts without contents, so the lookup has to leave a terminated string in it
        // whether or not the name is found.
        char name[kVyrPsNameMax];
        vyrPsFontLookup(pmName, name, &l.resident);
        l.name = name;
        return l;
    }

    // Writes a font map and reads it.
    int32_t readMap(const std::string &text) {
        // Each call overwrites the same file, so a test can read several maps in turn.
        const std::string file = path("PSFMAP.TXT");
        testpaths::writeFile(file, text);
        return vyrFontMapRead(file.c_str());
    }

    // A small text font file naming itself.
    std::string fontFile(const std::string &name, const std::string &fullName, const std::string &fontName) {
        // Both names stand near the start, where the header search reaches them. The full name is
        // the one to look up, the font name is the result.
        const std::string file = path(name);
        testpaths::writeFile(file, "%!PS-AdobeFont-1.0: " + fontName + "\n/FontInfo 2 dict dup begin\n/FullName (" +
                                       fullName + ") readonly def\nend readonly def\n/FontName /" + fontName +
                                       " def\n% the rest of the font\n");
        return file;
    }

    // What vyrPsCopyFont writes of a file's bytes; the result in *r.
    std::string copied(const std::string &bytes, int *r) {
        const std::string font = path("font.bin"), out = path("copy.out");
        testpaths::writeFile(font, bytes);
        VyrFile f{};
        EXPECT_EQ(vyrFileCreate(&f, out.c_str()), 1);
        *r = vyrPsCopyFont(&f, font.c_str());
        // The file is closed before it is read back, so the result does not depend on when the
        // writes reach the disk. What a failed copy wrote before it stopped is returned too.
        EXPECT_EQ(vyrFileClose(&f), 1);
        return testpaths::readFile(out);
    }

    // One alert naming the file. While the library lacks the alert's text,
    // boxes about the missing text stand in for it.
    void expectFontAlert(const std::string &name, const char *what) {
        // An ASSERT here leaves this helper but not the calling test, which goes on with its next
        // case.
        ASSERT_FALSE(alerts().empty()) << what;
        for (const std::string &a : alerts())
            if (a.find("String not found") != std::string::npos || a.find("message file") != std::string::npos) return;
        // Exactly one alert is asked for before the first is searched for the file name, so a
        // second box about the same failure is an error too.
        ASSERT_EQ(alerts().size(), 1u) << what;
        EXPECT_NE(alerts()[0].find(name), std::string::npos) << what << ": " << alerts()[0];
    }
};

// Builds one segment of a font file: the byte 0x80, the type, the length in four bytes and the
// data. Type 1 is text and is copied as it stands, type 2 is binary and comes out in hex. 85
// binary bytes get the header 80 02 55 00 00 00.
std::string segment(uint8_t type, const std::string &data) {
    std::string s;
    s += '\x80';
    s += static_cast<char>(type);
    const auto n = static_cast<uint32_t>(data.size());
    // The shift binds tighter than the mask, so each turn takes one byte, lowest first: a length
    // of 300 gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) s += static_cast<char>(n >> (8 * i) & 0xFF);
    return s + data;
}

// The end segment has neither length nor data, so segment() cannot build it.
const std::string kEnd = "\x80\x03";

// The expected hex form of a binary segment, 40 bytes to a line. 85 bytes give lines of 80, 80 and
// 10 digits. The last byte always closes its line, and when it is also the 40th, as with 80 bytes,
// just one line end is written. Empty data gives no line at all.
std::string hexLines(const std::string &data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        // Without the unsigned type, a byte from 0x80 up could be negative and index in front of
        // the digits.
        const auto b = static_cast<uint8_t>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        if (i % 40 == 39 || i + 1 == data.size()) out += "\r\n";
    }
    return out;
}

}  // namespace

// Digits are not name characters, which decides two cases in different ways: "7up Y" starts with
// one and is skipped, while the name in "Arial7 Helvetica" stops at the 7 with no blank after it
// and ends the map, so "Later" is not found. A cut name does not hide the rest of its line: after
// 40 letters the resident mark still counts.
TEST_F(PsFonts, MapLinesGiveNamesAndResidenceAndABadLineEndsTheMap) {
    struct Case {
        const char *what;
        std::string map;
        int32_t entries;
        std::vector<std::pair<std::string, std::string>> found;  // PM name, PostScript name ("" none)
        // Entry i belongs to entry i of found, so both lists must have the same length.
        std::vector<int16_t> resident;
    } cases[] = {
        {"a resident font", "Times-New-Roman Times-Roman #res\n", 1, {{"Times New Roman", "Times-Roman"}}, {1}},
        {"not marked resident", "Univers Univers-Roman\n", 1, {{"Univers", "Univers-Roman"}}, {0}},
        {"the mark anywhere, blanks and tabs, CR LF",
         "Optima \t  Optima-Regular  printer #resident\r\n", 1, {{"Optima", "Optima-Regular"}}, {1}},
        {"lines not starting with a name character are skipped",
         "# note #res\n\n  Indented X\n7up Y\nFutura Futura-Book\n", 1,
         {{"Futura", "Futura-Book"}, {"Indented", ""}, {"7up", ""}}, {0, 1, 1}},
        {"a first name not followed by a blank ends the map",
         "Gill Gill-Sans\nArial7 Helvetica\nLater Later-Font\n", 1,
         {{"Gill", "Gill-Sans"}, {"Arial7", ""}, {"Later", ""}}, {0, 1, 1}},
        {"a second word not starting with a name character ends the map",
         "Gill Gill-Sans\nBad (Name)\nLater Later-Font\n", 1, {{"Bad", ""}, {"Later", ""}}, {1, 1}},
        {"a name alone ends the map", "Alone\nLater Later-Font\n", 0, {{"Later", ""}}, {1}},
        {"the newest line wins", "Same First-Font\nSame Second-Font #res\n", 2, {{"Same", "Second-Font"}}, {1}},
        {"the second name is cut at 31 characters",
         "Long " + std::string(40, 'q') + " #res\n", 1, {{"Long", std::string(31, 'q')}}, {1}},
        {"a first name of more than 31 characters ends the map", std::string(32, 'p') + " X\n", 0, {}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(readMap(c.map), c.entries) << c.what;
        for (size_t i = 0; i < c.found.size(); ++i) {
            const Lookup l = lookup(c.found[i].first.c_str());
            // Not in the map: the name itself, resident.
            std::string expected = c.found[i].second;
            // An unmapped name comes back unchanged only if it has no blanks or special
            // characters, so the cases use single words here.
            if (expected.empty()) expected = c.found[i].first;
            EXPECT_EQ(l.name, expected) << c.what << ": " << c.found[i].first;
            EXPECT_EQ(l.resident, c.resident[i]) << c.what << ": " << c.found[i].first;
        }
    }
    // A missing file gives -1, which keeps it apart from a map without a usable line, such as
    // "Alone", which gives 0.
    EXPECT_EQ(vyrFontMapRead(path("missing.txt").c_str()), -1);
}

TEST_F(PsFonts, TheShippedMapNamesEveryFaceOfTheFontListAsResident) {
    // The PostScript names cannot be derived by rule: the slanted faces are Oblique in Courier and
    // Helvetica but Italic in Times.
    const char *faces[][2] = {
        {"Courier", "Courier"},
        {"Courier Bold Italic", "Courier-BoldOblique"},
        {"Helvetica", "Helvetica"},
        {"Helvetica Italic", "Helvetica-Oblique"},
        {"Helvetica Bold", "Helvetica-Bold"},
        {"Times New Roman", "Times-Roman"},
        {"Times New Roman Bold Italic", "Times-BoldItalic"},
        {"Symbol Set", "Symbol"},
        {"ZapfDingbats", "ZapfDingbats"},
    };
    for (const auto &f : faces) {
        const Lookup l = lookup(f[0]);
        EXPECT_EQ(l.name, f[1]) << f[0];
        EXPECT_EQ(l.resident, 1) << f[0];
    }
}

TEST_F(PsFonts, TheMapIsReadFromTheCurrentFolderOnFirstUseAndAgainWhileEmpty) {
    // The current folder belongs to the whole process, so it is put back at the end. Once it has
    // changed, only EXPECT is used, because a failing ASSERT would return before the folder is
    // restored.
    char before[kVyrPathMax];
    ASSERT_EQ(vyrDirGet(before), 1);
    ASSERT_EQ(vyrDirSet(dir_.c_str()), 1);
    vyrFontListFree();  // forgets the map too
    EXPECT_EQ(vyrFontMapCount(), 0);
    // With neither map nor font file for it, the name stands for itself, with hyphens for its
    // blanks.
    EXPECT_EQ(lookup("Times New Roman").name, "Times-New-Roman");  // no map there yet
    testpaths::writeFile(path("PSFMAP.TXT"), "Times-New-Roman Times-Roman #res\n");
    // The lookup that found no map must not be remembered as final: this one tries the file again
    // and finds the entry just written.
    const Lookup l = lookup("Times New Roman");
    EXPECT_EQ(l.name, "Times-Roman");
    EXPECT_EQ(l.resident, 1);
    EXPECT_EQ(vyrFontMapCount(), 1);
    vyrDirSet(before);
}

TEST_F(PsFonts, NamesNotInTheMapComeFromTheFontFilesOrStandAsTheyAre) {
    ASSERT_EQ(vyrFontListAddFile(fontFile("a.pfa", "Zelk Test Sans", "ZelkTest-Sans").c_str()), 1);
    const Lookup fromFile = lookup("Zelk Test Sans");
    EXPECT_EQ(fromFile.name, "ZelkTest-Sans");
    // A font known from a file is not resident, which is what makes it a candidate for embedding.
    EXPECT_EQ(fromFile.resident, 0);
    // The map comes first.
    readMap("Zelk-Test-Sans Helvetica #res\n");
    EXPECT_EQ(lookup("Zelk Test Sans").name, "Helvetica");
    // A name of a document that PostScript would read as code is made harmless.
    const Lookup odd = lookup("Odd (x) {y} /z");
    // Each blank, parenthesis, brace and slash becomes one hyphen, so the 14 characters stay 14.
    EXPECT_EQ(odd.name, "Odd--x---y---z");
    EXPECT_EQ(odd.resident, 1);
}

// A full name in parentheses is required and ends at the closing one, at a line end or with the
// bytes. Its blanks become hyphens, but other characters stay: "A/B[c]" is kept as the full name
// and cleaned to "A-B-c-" only where it has to serve as the font name. A font name may lack its
// slash and stops at a delimiter, so "/Evil}exec{" gives "Evil".
TEST_F(PsFonts, FontFileHeadersGiveTheirNames) {
    struct Case {
        const char *what;
        std::string header;
        int result;
        std::string full, name;
    } cases[] = {
        {"both names", "/FullName (Nimbus Sans Regular) readonly def\n/FontName /NimbusSans-Regular def\n", 1,
         "Nimbus-Sans-Regular", "NimbusSans-Regular"},
        {"blanks before the parenthesis, a name without a slash", "/FontName Plain def\r/FullName  \t(Plain Font)",
         1, "Plain-Font", "Plain"},
        {"no font name: the full name", "/FullName (Only Full)", 1, "Only-Full", "Only-Full"},
        {"a full name ends at a line end", "/FullName (Broken\rName) def /FontName /B def", 1, "Broken", "B"},
        {"a full name ends with the bytes", "/FontName /Cut /FullName (Cut Sh", 1, "Cut-Sh", "Cut"},
        {"names are cut at 31 characters",
         "/FullName (" + std::string(40, 'f') + ") /FontName /" + std::string(40, 'n'), 1, std::string(31, 'f'),
         std::string(31, 'n')},
        {"a font name stops where PostScript code would start", "/FullName (E) /FontName /Evil}exec{ def", 1, "E",
         "Evil"},
        {"a full name PostScript would misread is cleaned for the name", "/FullName (A/B[c])", 1, "A/B[c]",
         "A-B-c-"},
        {"no parenthesis after the full name", "/FullName Nimbus", 0, "", ""},
        {"no full name", "/FontName /Lonely def", 0, "", ""},
        {"an empty full name", "/FullName () /FontName /X", 0, "", ""},
    };
    for (const Case &c : cases) {
        // The preset text shows up in the comparison if a successful call leaves one of the
        // buffers alone.
        char full[kVyrPsNameMax] = "unchanged", name[kVyrPsNameMax] = "unchanged";
        const int r = vyrPsFontHeader(reinterpret_cast<const uint8_t *>(c.header.data()),
                                      static_cast<int32_t>(c.header.size()), full, name);
        EXPECT_EQ(r, c.result) << c.what;
        // After a failure the contents of the two buffers are left open, so they are not compared.
        if (r) {
            EXPECT_EQ(std::string(full), c.full) << c.what;
            EXPECT_EQ(std::string(name), c.name) << c.what;
        }
    }
}

TEST_F(PsFonts, OnlyTheFirst4096BytesOfAFontFileAreSearched) {
    const std::string late = path("late.pfa");
    // The key starts at offset 4096, the first byte past the searched part.
    testpaths::writeFile(late, std::string(4096, '%') + "/FullName (Too Late)");
    EXPECT_EQ(vyrFontListAddFile(late.c_str()), 0);
    const std::string early = path("early.pfa");
    // Here the name ends at offset 4019, inside the searched part, and the long tail shows that a
    // file larger than 4096 bytes is still accepted. The key is found although the run of percent
    // signs makes its line a PostScript comment.
    testpaths::writeFile(early, std::string(4000, '%') + "/FullName (In Time)" + std::string(10000, ' '));
    EXPECT_EQ(vyrFontListAddFile(early.c_str()), 1);
    EXPECT_EQ(vyrFontListAddFile(path("missing.pfa").c_str()), 0);
    EXPECT_EQ(vyrFontListAddFile(dir_.c_str()), 0) << "a folder is no font";
    // Of the four files offered one is listed, so the refused ones left no entry behind.
    ASSERT_EQ(vyrPsFontFiles()->count, 1);
    const auto *f = static_cast<const VyrPsFontFile *>(vyrArrayAt(vyrPsFontFiles(), 0));
    EXPECT_STREQ(f->fullName, "In-Time");
    EXPECT_EQ(std::string(f->path), early);
}

TEST_F(PsFonts, SegmentedFontsAreWrittenWithTheirBinaryPartsInHex) {
    std::string binary;
    // 85 bytes fill two hex lines and leave 5 for a third. The values do not repeat within the run
    // and reach above 0x7F, so swapped, lost or sign-extended bytes would show.
    for (int i = 0; i < 85; ++i) binary += static_cast<char>(i * 37 + 11);
    const std::string text1 = "%!FontType1-1.0: Test\r/FontName /Test def\rcurrentfile eexec\r";
    const std::string text2 = "\r0000000000\rcleartomark\r";
    int r = -9;
    const std::string out =
        copied(segment(1, text1) + segment(2, binary) + segment(1, text2) + kEnd + "ignored after the end", &r);
    EXPECT_EQ(r, 1);
    // The text keeps its CR line ends, nothing is put between the segments, and what follows the
    // end segment is dropped.
    EXPECT_EQ(out, text1 + hexLines(binary) + text2);
    EXPECT_EQ(hexLines(binary).substr(0, 82).size(), 82u);  // 40 bytes to a line
    EXPECT_TRUE(alerts().empty());

    const std::string plain = "%!PS-AdobeFont-1.0: Plain\n/FontName /Plain def\n\x80 not a segment\n";
    // A file that does not start with 0x80 is copied whole, and an 0x80 later in it is plain data.
    EXPECT_EQ(copied(plain, &r), plain);
    EXPECT_EQ(r, 1);
    // An empty font file counts as a success that writes nothing.
    EXPECT_EQ(copied("", &r), "");
    EXPECT_EQ(r, 1);
}

TEST_F(PsFonts, MalformedSegmentsAreReadErrors) {
    const std::string good = segment(1, "text\r");
    std::string longer = segment(2, std::string(10, 'b'));
    // Offset 2 is the lowest length byte, after 0x80 and the type, so the length changes from 10
    // to 100.
    longer[2] = 100;  // more bytes than the file holds
    std::string huge = segment(1, "x");
    // The length becomes 4294967295. It must not wrap when added to a position, nor pass as -1 in
    // a signed 32-bit number.
    huge[2] = huge[3] = huge[4] = huge[5] = '\xFF';
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"a length beyond the file", good + longer + kEnd},
        {"a length of 4 GiB", huge + kEnd},
        {"no end segment", good},
        {"a segment of an unknown type", good + segment(4, "x") + kEnd},
        {"no 0x80 before the next segment", good + "\x01\x03"},
        {"a header cut short", good + "\x80\x01\x05\x00"},
    };
    for (const Case &c : cases) {
        // The alerts of the case before would otherwise count against this one.
        alerts().clear();
        int r = -9;
        // The partial output is ignored: only the result and the alert matter here.
        copied(c.bytes, &r);
        EXPECT_EQ(r, 0) << c.what;
        expectFontAlert("font.bin", c.what);
    }
    alerts().clear();
    VyrFile f{};
    // The output file can be created, so the failure that follows comes from the font, and the
    // alert must name the font file.
    ASSERT_EQ(vyrFileCreate(&f, path("x.out").c_str()), 1);
    EXPECT_EQ(vyrPsCopyFont(&f, path("nofont.pfb").c_str()), 0);
    vyrFileClose(&f);
    expectFontAlert("nofont.pfb", "a font file that does not exist");
}

TEST_F(PsFonts, NonResidentFontsAreEmbeddedOnlyWhenAsked) {
    const std::string font = fontFile("zelk.pfa", "Zelk Test Sans", "ZelkTest-Sans");
    ASSERT_EQ(vyrFontListAddFile(font.c_str()), 1);
    // The font stays listed for both rounds, so the embed argument alone makes the difference
    // between the two outputs.
    for (int16_t embed : {0, 1}) {
        const std::string file = path("embed.ps");
        VyrVgc *v = open(file, 0, 1, nullptr, embed);
        ASSERT_NE(v, nullptr);
        vyrVgcDefineFont(v, 2, "Helvetica");
        vyrVgcDefineFont(v, 5, "Zelk Test Sans");
        ASSERT_EQ(vyrPsBegin(v, nullptr), 1);
        ASSERT_EQ(close(v), 1);
        const std::string ps = testpaths::readFile(file);
        // The font defined last, under 5, comes first in the list, and Helvetica follows on the
        // continuation line.
        EXPECT_TRUE(hasLine(ps, "%%DocumentFonts: ZelkTest-Sans")) << ps.substr(0, 300);
        EXPECT_TRUE(hasLine(ps, "%%+ Helvetica"));
        EXPECT_TRUE(hasLine(ps, "%%IncludeFont: Helvetica"));
        // The re-encoded font gets its own name with an underscore in front, whether or not the
        // file is embedded.
        EXPECT_TRUE(hasLine(ps, "newencoding /_ZelkTest-Sans /ZelkTest-Sans RE"));
        if (embed) {
            EXPECT_TRUE(hasLine(ps, "%%DocumentNeededFonts: Helvetica"));
            EXPECT_TRUE(hasLine(ps, "%%DocumentSuppliedFonts: ZelkTest-Sans"));
            // The font's bytes stand unchanged between the two comments, keeping their LF line
            // ends, and a CR LF is added after them.
            EXPECT_NE(ps.find("%%BeginFont: ZelkTest-Sans\r\n" + testpaths::readFile(font) + "\r\n%%EndFont\r\n"),
                      std::string::npos);
            EXPECT_FALSE(hasLine(ps, "%%IncludeFont: ZelkTest-Sans"));
        } else {
            EXPECT_TRUE(hasLine(ps, "%%DocumentNeededFonts: ZelkTest-Sans"));
            // With nothing embedded, the comment is left out altogether instead of standing there
            // empty.
            EXPECT_EQ(ps.find("DocumentSuppliedFonts"), std::string::npos);
            EXPECT_EQ(ps.find("%%BeginFont"), std::string::npos);
            EXPECT_TRUE(hasLine(ps, "%%IncludeFont: ZelkTest-Sans"));
        }
    }
    // A resident font is never embedded, even when its file is known.
    readMap("Zelk-Test-Sans ZelkTest-Sans #res\n");
    const std::string file = path("resident.ps");
    VyrVgc *v = open(file, 0, 1, nullptr, 1);
    ASSERT_NE(v, nullptr);
    vyrVgcDefineFont(v, 5, "Zelk Test Sans");
    ASSERT_EQ(vyrPsBegin(v, nullptr), 1);
    ASSERT_EQ(close(v), 1);
    const std::string ps = testpaths::readFile(file);
    // The map gives the same PostScript name as the file, so the resident mark alone turns the
    // font from supplied to needed, although embedding is asked for.
    EXPECT_TRUE(hasLine(ps, "%%DocumentNeededFonts: ZelkTest-Sans"));
    EXPECT_TRUE(hasLine(ps, "%%IncludeFont: ZelkTest-Sans"));
    EXPECT_EQ(ps.find("%%BeginFont"), std::string::npos);
    EXPECT_EQ(ps.find("DocumentSuppliedFonts"), std::string::npos);
}

TEST_F(PsFonts, AFontFileThatCannotBeEmbeddedFailsTheOutputWithOneAlert) {
    struct Case {
        const char *what;
        bool remove;  // the file is gone, else it is malformed
    } cases[] = {{"a font file removed since the start", true}, {"a truncated font file", false}};
    for (const Case &c : cases) {
        alerts().clear();
        // Drops the entry of the round before, as the same path is listed again below.
        vyrFontListFree();
        const std::string font = path("broken.pfb");
        // The first segment holds both names, so the file can be listed. The second breaks off
        // after one of its four length bytes, which is noticed only when the font is copied.
        testpaths::writeFile(font, segment(1, "/FullName (Broken Font) /FontName /Broken-Font\r") + "\x80\x02\xFF");
        ASSERT_EQ(vyrFontListAddFile(font.c_str()), 1);
        // The file has to go after it was listed, because a missing file is refused by
        // vyrFontListAddFile.
        if (c.remove) fs::remove(font);
        const std::string file = path("broken.ps");
        VyrVgc *v = open(file, 0, 1, nullptr, 1);
        ASSERT_NE(v, nullptr);
        vyrVgcDefineFont(v, 4, "Broken Font");
        EXPECT_EQ(vyrPsBegin(v, nullptr), 0) << c.what;
        expectFontAlert("broken.pfb", c.what);
        // The number is remembered instead of taken as 1, since expectFontAlert also accepts
        // several boxes about a missing text.
        const size_t shown = alerts().size();
        // The failure at the start carries over: closing reports it by its result, without another
        // alert, and leaves no partial output file.
        EXPECT_EQ(close(v), 0) << c.what;
        EXPECT_EQ(alerts().size(), shown) << c.what << ": reported once";
        EXPECT_FALSE(fs::exists(file)) << c.what;
    }
}

TEST_F(PsFonts, TheSystemsType1FontsAreListedOnceEachByTheirNames) {
    if (!fs::exists("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1")) GTEST_SKIP() << "no URW fonts";
    vyrFontListInit();
    VyrArray *files = vyrPsFontFiles();
    ASSERT_GT(files->count, 30);
    std::vector<std::string> names;
    // Records that the font was met at all, since the name check inside the loop would pass unseen
    // if it were absent.
    bool sans = false;
    for (int32_t i = 0; i < files->count; ++i) {
        const auto *f = static_cast<const VyrPsFontFile *>(vyrArrayAt(files, i));
        EXPECT_TRUE(fs::exists(f->path)) << f->path;
        names.push_back(f->postScriptName);
        if (std::strcmp(f->fullName, "Nimbus-Sans") == 0) {
            EXPECT_STREQ(f->postScriptName, "NimbusSans-Regular");
            sans = true;
        }
    }
    EXPECT_TRUE(sans);
    // Sorting puts equal names side by side, the only place where adjacent_find notices them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a font listed twice";
    const Lookup l = lookup("Nimbus Sans");
    EXPECT_EQ(l.name, "NimbusSans-Regular");
    EXPECT_EQ(l.resident, 0);
    vyrFontListFree();
    EXPECT_EQ(vyrPsFontFiles()->count, 0);
    EXPECT_EQ(vyrFontMapCount(), 0);
}

TEST_F(PsFonts, TheSystemsFontsAreListedWhenFirstAskedForAsIfAtTheStart) {
    if (!fs::exists("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1")) GTEST_SKIP() << "no URW fonts";
    vyrFontListInit();
    const int32_t system = vyrPsFontFiles()->count;
    ASSERT_GT(system, 30);

    // A file added after the start goes in front of the system's, listed or not yet.
    vyrFontListInit();
    ASSERT_EQ(vyrFontListAddFile(fontFile("a.pfa", "Zelk Test Sans", "ZelkTest-Sans").c_str()), 1);
    // One more than the first count, so initialising again does not list the system's fonts twice.
    ASSERT_EQ(vyrPsFontFiles()->count, system + 1);
    EXPECT_STREQ(static_cast<const VyrPsFontFile *>(vyrArrayAt(vyrPsFontFiles(), 0))->postScriptName, "ZelkTest-Sans");

    // Freed before anyone asked: nothing is listed afterwards.
    vyrFontListInit();
    // Freeing must also cancel the listing still due, or the next request would bring in the
    // system's fonts.
    vyrFontListFree();
    EXPECT_EQ(vyrPsFontFiles()->count, 0);

    // Threads asking at once see the whole list, made once.
    vyrFontListInit();
    // Each thread writes its own element and the vector does not grow, so no lock is needed. The
    // -1 would show a thread that stored nothing.
    std::vector<int32_t> seen(4, -1);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = vyrPsFontFiles()->count; });
    // All threads must have finished before their results are read.
    for (std::thread &t : threads) t.join();
    for (int32_t n : seen) EXPECT_EQ(n, system);
    // Had two threads each added the system's fonts, the count would be larger now.
    EXPECT_EQ(vyrPsFontFiles()->count, system);
    vyrFontListFree();
}
