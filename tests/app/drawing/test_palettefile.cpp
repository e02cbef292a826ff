// The palette: its defaults, its file read and written, files that are not
// palettes refused without a trace, and where the program looks for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "app/drawing/palettefile.h"
#include "layer/core/vyrfile.h"
#include "tests/support/test_paths.h"

namespace {

// Highest byte first, whatever the byte order of the machine running the test.
std::string be32(uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
}
// A palette file whose entry i is (i, 255 - i, i / 2, 7).
std::string paletteBytes(uint32_t third = 522) {
    // Three header words make 12 bytes and 256 entries of four bytes 1024, so 1036 in all. Loading
    // accepts 522 as the third word; tests pass another value to get a file that is refused.
    std::string s = be32(0x7539AB77) + be32(0x15263748) + be32(third);
    // The braces build each piece from a list of chars, so zero bytes, such as the red of entry 0,
    // are kept instead of ending the string.
    for (int i = 0; i < 256; ++i) s += std::string{char(i), char(255 - i), char(i / 2), 7};
    return s;
}

// The defaults can only be built into the global palette, so the current entries are set aside,
// compared over all four bytes and put back. The check therefore leaves the palette as it found
// it.
bool isDefault() {
    VyrRgb4 saved[kPaletteSize];
    std::memcpy(saved, colourPalette, sizeof saved);
    buildDefaultPalette();
    const bool same = std::memcmp(saved, colourPalette, sizeof saved) == 0;
    std::memcpy(colourPalette, saved, sizeof saved);
    return same;
}

// The palette is a global shared by all tests, so it is rebuilt before and after each one;
// otherwise entries loaded by one test would reach the next.
class ColourPalette : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testpaths::scratchDir();
        buildDefaultPalette();
    }
    void TearDown() override { buildDefaultPalette(); }
    // Returns the full path, ready to hand to the loader. The name may lead into a subfolder,
    // which the callers make first.
    std::string write(const std::string &name, const std::string &bytes) {
        const std::string p = dir_ + "/" + name;
        testpaths::writeFile(p, bytes);
        return p;
    }
    std::string dir_;
};

TEST_F(ColourPalette, TheDefaultsAreAGreyRampAndTwelveHues) {
    // Entries 0 to 63 run from white to black in steps of about 255 / 63, so entry 1 is 251. From
    // 64 on, each hue takes 16 entries, light to dark, with the pure colour at the ninth: 72 for
    // the first hue, 88 for the second. Twelve hues end at 255.
    struct Case {
        int entry;
        uint8_t r, g, b;
    } cases[] = {{0, 255, 255, 255}, {63, 0, 0, 0}, {72, 255, 0, 0}, {64, 255, 204, 204},
                 {79, 31, 0, 0},     {1, 251, 251, 251}, {88, 255, 128, 0}, {255, 31, 0, 16}};
    for (const Case &c : cases) {
        const VyrRgb4 &e = colourPalette[c.entry];
        EXPECT_EQ(e.red, c.r) << c.entry;
        EXPECT_EQ(e.green, c.g) << c.entry;
        EXPECT_EQ(e.blue, c.b) << c.entry;
    }
}

TEST_F(ColourPalette, TheShippedFileHoldsTheDefaults) {
    const std::string shipped = testpaths::readFile(testpaths::binDir() + "/ZELK.PAL");
    ASSERT_EQ(shipped.size(), static_cast<size_t>(kPaletteFileSize));
    const std::string saved = dir_ + "/defaults.pal";
    ASSERT_EQ(savePaletteFile(saved.c_str()), 1);
    EXPECT_EQ(testpaths::readFile(saved), shipped);
}

TEST_F(ColourPalette, AFileIsReadWholeAndWrittenBackByteForByte) {
    const std::string in = write("colours.pal", paletteBytes());
    ASSERT_EQ(loadPaletteFile(in.c_str()), 1);
    EXPECT_EQ(colourPalette[0].green, 255);
    EXPECT_EQ(colourPalette[200].red, 200);
    EXPECT_EQ(colourPalette[200].zero, 7) << "the fourth byte is carried along";
    const std::string out = dir_ + "/copy.pal";
    ASSERT_EQ(savePaletteFile(out.c_str()), 1);
    EXPECT_EQ(testpaths::readFile(out), paletteBytes());
}

TEST_F(ColourPalette, FilesThatAreNotPalettesChangeNothing) {
    const std::string good = paletteBytes();
    std::string otherMagic = good, otherMagic2 = good;
    otherMagic[0] = 0x12;
    // Only the lowest byte of the second word differs, so the whole word has to be compared.
    otherMagic2[7] = 0x49;
    const struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {{"another count", paletteBytes(521)}, {"another first word", otherMagic},
                 {"another second word", otherMagic2}, {"one byte short", good.substr(0, good.size() - 1)},
                 {"only the header", good.substr(0, 12)}, {"empty", ""}};
    for (const Case &c : cases) {
        // Starts each case from the defaults, so a failure in one does not carry over into the
        // next.
        buildDefaultPalette();
        const std::string p = write("bad.pal", c.bytes);
        EXPECT_EQ(loadPaletteFile(p.c_str()), 0) << c.what;
        EXPECT_TRUE(isDefault()) << c.what << ": no entry changed";
    }
    EXPECT_EQ(loadPaletteFile((dir_ + "/missing.pal").c_str()), 0);
    EXPECT_EQ(loadPaletteFile(dir_.c_str()), 0) << "a folder";
}

TEST_F(ColourPalette, AFailedSaveLeavesWhatWasThereAndNoOtherFile) {
    // A folder of the target's name: the finished file cannot replace it.
    const std::string target = dir_ + "/taken.pal";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    // Content in the folder keeps it from being replaced as an empty one might be, and shows
    // afterwards that it was left alone.
    write("taken.pal/inside", "kept");
    EXPECT_EQ(savePaletteFile(target.c_str()), 0);
    EXPECT_EQ(testpaths::readFile(target + "/inside"), "kept");
    EXPECT_EQ(savePaletteFile((dir_ + "/no such folder/x.pal").c_str()), 0);
    VyrFindData find{};
    int entries = 0;
    const std::string all = dir_ + "/*";
    // The last argument is 1 to begin the search and 0 to go on with it. Folders are included, so
    // taken.pal itself is the one entry expected.
    for (int more = vyrDirFind(&find, all.c_str(), kVyrFindWithDirs, 1); more;
         more = vyrDirFind(&find, all.c_str(), kVyrFindWithDirs, 0))
        if (std::string(find.name) != "." && std::string(find.name) != "..") ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(ColourPalette, StartUpPrefersTheUsersCopyToTheShippedOne) {
    const char *old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text getenv returned; later the old pointer is only
    // tested for null.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    loadPalette();
    EXPECT_TRUE(isDefault()) << "no copy of the user's: the shipped defaults";
    mkdir((dir_ + "/zelk").c_str(), 0700);
    write("zelk/ZELK.PAL", paletteBytes());
    loadPalette();
    EXPECT_EQ(colourPalette[200].red, 200);
    // The user's colours are still loaded here, so finding the defaults next proves that the
    // shipped palette was read again, not that the old entries merely stayed.
    write("zelk/ZELK.PAL", paletteBytes(7));
    loadPalette();
    EXPECT_TRUE(isDefault()) << "a broken copy of the user's leaves the shipped palette";
    // Puts the environment back for later tests in this process, keeping a variable that was unset
    // apart from one that was empty.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
