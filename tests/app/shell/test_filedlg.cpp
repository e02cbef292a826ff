// The application's file dialog: its list entries and directory line, the
// shell's filters, the preview of drawing files, and the dialog driven as a
// person would drive it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/files/drawfile_preview.h"
#include "app/shell/filedlg.h"
#include "app/shell/settings.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrfiletype.h"
#include "layer/graphics/vyrbmpwrite.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/bytes.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

using testsupport::boxTexts;

// Looks for the words as a part of each recorded box text, so a test pins down what an alert says
// without its whole wording; with no box recorded the answer is false.
bool shown(const char *part) {
    for (const auto &b : boxTexts())
        if (b.find(part) != std::string::npos) return true;
    return false;
}

// --- what the list and the directory line show ----------------------------

TEST(FileDialogText, EntriesShowAMarkTheNameCutWhenLongAndTheSizeInKilobytes) {
    // Sizes are in thousands of bytes, rounded up: 1000 gives 1 KB, 1001 gives 2 and 0 stays 0.
    // The largest size guards the rounding against wrapping, since 4294967295 + 999 in 32 bits
    // would be 998 and show as 0 KB. A name of 28 characters still fits; one of 29 keeps 25 and
    // gains three dots. Folders show no size.
    struct Case {
        FileEntry entry;
        std::string shown;
    } cases[] = {
        {{1, "sub", 0, 0}, " \x07 sub"},
        {{1, std::string(30, 'd'), 0, 0}, " \x07 " + std::string(25, 'd') + "..."},
        {{0, std::string(28, 'f'), 5, 0}, "   " + std::string(28, 'f') + ", 1 KB"},
        {{0, std::string(29, 'f'), 5, 0}, "   " + std::string(25, 'f') + "..., 1 KB"},
        {{0, "empty", 0, 0}, "   empty, 0 KB"},
        {{0, "one", 1, 0}, "   one, 1 KB"},
        {{0, "thousand", 1000, 0}, "   thousand, 1 KB"},
        {{0, "more", 1001, 0}, "   more, 2 KB"},
        {{0, "huge", 0xFFFFFFFF, 0}, "   huge, 4294968 KB"},
    };
    for (const auto &c : cases) EXPECT_EQ(fileEntryDisplay(c.entry), c.shown) << c.entry.name;
}

TEST(FileDialogText, TheDirectoryLineKeepsTheLongestTailThatFits) {
    // The cut falls only at a slash. Here the last five parts take 38 characters, and "/projects"
    // before them would make 47, over the limit of 42. A root and 41 letters fill the line
    // exactly, while a last part that is too long on its own, 44 with its slash, leaves just a
    // dot.
    const std::string p60 = "/home/someone/projects/measurements/2024/series-b/raw/ztfs01";
    ASSERT_EQ(p60.size(), 60u);
    struct Case {
        std::string path, shown;
    } cases[] = {
        {"/", "/"},
        {"/tmp/a", "/tmp/a"},
        {"/" + std::string(41, 'x'), "/" + std::string(41, 'x')},
        {p60, "/measurements/2024/series-b/raw/ztfs01"},
        {"/a/" + std::string(43, 'y'), "."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(directoryDisplay(c.path), c.shown) << c.path;
        EXPECT_LE(directoryDisplay(c.path).size(), 42u);
    }
}

TEST(FileDialogText, DirectoriesComeFirstAndNamesInByteOrder) {
    // The names differ in case on purpose: by byte value "B" (0x42) comes before "a" (0x61), so
    // B.ztf precedes a.ztf, which a comparison blind to case would turn round.
    std::vector<FileEntry> e = {{0, "b.ztf", 1, 0}, {1, "zeta", 0, 0}, {0, "B.ztf", 1, 0},
                                {1, "Alpha", 0, 0}, {0, "a.ztf", 1, 0}, {1, "alpha", 0, 0}};
    sortFileEntries(e);
    std::vector<std::string> names;
    for (const auto &x : e) names.push_back(x.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "zeta", "B.ztf", "a.ztf", "b.ztf"}));
}

TEST(FileDialogFilters, TheShellsFiltersListTheirFileTypesWhateverTheCase) {
    // Filter 0 takes the five document types but not csv, which filter 1 lists. Filters 2 to 5
    // narrow the list, and 5 takes two types, ztf and kge. The last case asks for index 6 and must
    // list nothing.
    struct Case {
        const char *name;
        int16_t index;
        int16_t listed;
    } open[] = {
        {"a.zgf", 0, 1}, {"a.KTL", 0, 1}, {"a.gem", 0, 1}, {"a.ztf", 0, 1}, {"a.Kge", 0, 1}, {"a.csv", 0, 0},
        {"a.csv", 1, 1}, {"a.ZGF", 2, 1}, {"a.gem", 2, 0}, {"a.gem", 3, 1}, {"a.ktl", 4, 1}, {"a.zgf", 4, 0},
        {"a.ztf", 5, 1}, {"a.kge", 5, 1}, {"a.zgf", 5, 0}, {"a.zgf", 6, 0},
    };
    for (const auto &c : open) EXPECT_EQ(openDocumentFilter(c.name, c.index), c.listed) << c.name << " " << c.index;
    EXPECT_EQ(importWorksheetFilter("x.ztf", 0), 1);
    EXPECT_EQ(importWorksheetFilter("x.KGE", 2), 1);
    EXPECT_EQ(importWorksheetFilter("x.zgf", 2), 0);
    EXPECT_EQ(importWorksheetFilter("x.zgf", 1), 1);
    EXPECT_EQ(commandFileFilter("run.ZCD", 0), 1);
    EXPECT_EQ(commandFileFilter("run.ztf", 0), 0);
    EXPECT_EQ(directoryChooserFilter("anything.ztf", 0), 0);
    FileRequest r;
    // The request is filled with a nonzero pattern first, so a field that reads as zero or null
    // below can only have been set by initFileRequest.
    std::memset(&r, 0x5A, sizeof r);
    initFileRequest(&r);
    EXPECT_EQ(r.directoryMode | r.option | r.initialFilter | r.filterCount, 0);
    EXPECT_EQ(r.title, nullptr);
    EXPECT_EQ(r.filterNames, nullptr);
    EXPECT_EQ(r.filterCallback, nullptr);
}

// --- the preview ----------------------------------------------------------

struct Drawn {
    // Boxes and fills grow together, as do bitmaps and their widths: entry i of one belongs to
    // entry i of the other.
    std::vector<std::array<int, 4>> boxes;
    std::vector<VyrRgb4> fills;
    std::vector<std::array<int, 2>> bitmaps;
    std::vector<int> bitmapWidths;
};
// The driver's slots hold plain functions with nowhere to keep state of their own, so they record
// here. A test that draws more than once has to empty it between drawings, or the counts add up.
Drawn g_drawn;

// The fill is copied at the moment of the call, because the same graphics context may carry
// another colour by the time the test looks.
void drawBox(VyrVgc *v, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    g_drawn.boxes.push_back({x1, y1, x2, y2});
    g_drawn.fills.push_back(v->fill.rgb);
}
void recordBitmap(VyrVgc *, int16_t x, int16_t y, const uint8_t *record, int32_t) {
    g_drawn.bitmaps.push_back({x, y});
    // The width in pixels is worked out from two words of the bitmap record; for the 32-pixel
    // picture of previewBlockBytes it must come to 32.
    g_drawn.bitmapWidths.push_back(vyrBitmapWord(record, 5) * 8 / vyrBitmapWord(record, 3));
}

// A preview block of a 32 x 10 picture, black but for its top line, as
// drawing files keep it: its byte count, then the block.
std::string previewBlockBytes(const std::string &scratch) {
    VyrBmpImage image;
    image.width = 32;
    image.height = 10;
    image.bitsPerPixel = 1;
    image.resolution = 96;
    image.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // A line of 32 pixels at one bit each takes 4 bytes, and there are ten lines. They are stored
    // from the bottom up, so the last four bytes, set just below, are the picture's top line.
    image.bits.assign(4 * 10, 0);
    std::fill(image.bits.end() - 4, image.bits.end(), 0xFF);
    const std::string file = scratch + "/block.bin";
    VyrFile f{};
    // These are EXPECT and not ASSERT because an ASSERT returns without a value, which a function
    // returning a string does not allow.
    EXPECT_EQ(vyrFileCreate(&f, file.c_str()), 1);
    EXPECT_EQ(vyrBmpWriteBlock(&f, file.c_str(), image), 1);
    vyrFileClose(&f);
    return testpaths::readFile(file);
}

using testsupport::Bytes;

// Builds a small drawing file around the given preview chunk. Chunk 2 stands before it and chunk 3
// after it, so a reader has to step over one chunk to find the preview and has more bytes behind
// it if it runs too far. An empty string leaves chunk 1 out altogether.
std::string drawingFile(const std::string &chunk1) {
    Bytes b;
    b.be32(kDrawingFileMagic);
    b.chunk(2, Bytes().be16(10).be16(10).be16(200).be16(100).s);
    if (!chunk1.empty()) b.chunk(1, chunk1);
    b.chunk(3, Bytes().le32(0).s);
    return b.s;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        g_drawn = Drawn{};
        // The resource library stays open for the whole test, and TearDown closes it again.
        ASSERT_EQ(vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()), 1);
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        vyrRsrcClose();
    }
    std::string write(const std::string &name, const std::string &bytes) {
        testpaths::writeFile(dir_ + "/" + name, bytes);
        return dir_ + "/" + name;
    }
    std::string dir_;
    // As a member it exists before SetUp runs and lasts until after TearDown, so boxes raised at
    // either end fall within its life too.
    testsupport::BoxRecorder boxRecorder_;
};

TEST_F(Preview, TheBlockOfChunkOneIsReadWholeAndOnlyWithinItsChunk) {
    const std::string block = previewBlockBytes(dir_);
    ASSERT_GT(block.size(), 20u);
    uint8_t *read = nullptr;
    int32_t size = 0;
    ASSERT_EQ(readDrawingPreview(write("good.zgf", drawingFile(block)).c_str(), &read, &size), 1);
    ASSERT_NE(read, nullptr);
    // The block comes back without the four bytes of its count, hence the comparison from offset
    // 4.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(read), static_cast<size_t>(size)), block.substr(4));
    // The buffer belongs to the caller, who gives it back with vyrFree.
    vyrFree(read);
    EXPECT_TRUE(boxTexts().empty());

    // A drawing without a preview is a success that yields a null block, not an error. A count of
    // 1000 with only 20 bytes behind it runs past its chunk; a count of 3 fits its chunk but is
    // too small for a header. The GEM case holds the very bytes that were read from good.zgf, so
    // its name alone turns it away, and without an alert.
    struct Case {
        const char *what, *name;
        std::string bytes;
        int result;
        const char *alert;  // null: none
    } cases[] = {
        {"no preview chunk", "plain.zgf", drawingFile(""), 1, nullptr},
        {"count past its chunk", "long.zgf", drawingFile(Bytes().le32(1000).raw(std::string(20, 'x')).s), 0,
         "cannot be read"},
        {"count below a header", "short.zgf", drawingFile(Bytes().le32(3).raw("abc").s), 0, "cannot be read"},
        {"another kind of file", "other.ktl", Bytes().be32(0x74513673).s, 0, "not a drawing file"},
        {"a GEM picture", "picture.GEM", drawingFile(block), 0, nullptr},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so that an alert from the case before cannot satisfy this one.
        boxTexts().clear();
        uint8_t *out = nullptr;
        EXPECT_EQ(readDrawingPreview(write(c.name, c.bytes).c_str(), &out, &size), c.result) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        if (c.alert) {
            EXPECT_TRUE(shown(c.alert)) << c.what;
        } else {
            EXPECT_TRUE(boxTexts().empty()) << c.what << ": " << (boxTexts().empty() ? "" : boxTexts().front());
        }
    }
    boxTexts().clear();
    EXPECT_EQ(readDrawingPreview((dir_ + "/missing.zgf").c_str(), &read, &size), 0);
    EXPECT_TRUE(shown("cannot be opened"));
}

TEST_F(Preview, ADrawingsPreviewIsDrawnCentredOnWhiteAndAnythingElseShowsTheBackground) {
    // The count in front is dropped, as readDrawingPreview does, because drawFilePreview takes the
    // bare block.
    const std::string block = previewBlockBytes(dir_).substr(4);
    VyrDriver driver{};
    driver.box = drawBox;
    driver.bitmap = recordBitmap;
    VyrVgc vgc{};
    vgc.driver = &driver;

    drawFilePreview(&vgc, 120, 100, 1, reinterpret_cast<const uint8_t *>(block.data()),
                    static_cast<int32_t>(block.size()));
    ASSERT_EQ(g_drawn.boxes.size(), 1u);
    EXPECT_EQ(g_drawn.boxes[0], (std::array<int, 4>{2, 0, 117, 93}));
    // The three channels joined by AND give 255 only if each of them is 255, which is white.
    EXPECT_EQ(g_drawn.fills[0].red & g_drawn.fills[0].green & g_drawn.fills[0].blue, 255);
    ASSERT_EQ(g_drawn.bitmaps.size(), 1u);
    EXPECT_EQ(g_drawn.bitmapWidths[0], 32);
    // The bitmap slot takes the picture's top line, device y growing upward:
    // all ten lines lie inside the box (0 to 93), as far from its top as
    // from its bottom.
    EXPECT_EQ(g_drawn.bitmaps[0][0], 2 + (116 - 32) / 2);
    const int top = g_drawn.bitmaps[0][1], bottom = top - 10 + 1;
    EXPECT_LE(top, 93);
    EXPECT_GE(bottom, 0);
    // The box has 94 lines and the picture ten, which leaves 84: with top at 51 and bottom at 42,
    // both margins are 42. A difference of one is let through for rounding.
    EXPECT_LE(std::abs((93 - top) - (bottom - 0)), 1) << "top " << top;

    g_drawn = Drawn{};
    drawFilePreview(&vgc, 120, 100, 1, nullptr, 0);
    EXPECT_EQ(g_drawn.boxes.size(), 1u);
    EXPECT_TRUE(g_drawn.bitmaps.empty()) << "a drawing without a preview stays white";

    g_drawn = Drawn{};
    // The same good block is passed again with only the fourth argument changed to 0. That alone
    // must stop the bitmap and fill the box with the dialog's background.
    drawFilePreview(&vgc, 120, 100, 0, reinterpret_cast<const uint8_t *>(block.data()),
                    static_cast<int32_t>(block.size()));
    ASSERT_EQ(g_drawn.boxes.size(), 1u);
    // The colour comes packed with red in bits 16 to 23, green in 8 to 15 and blue in the lowest
    // eight.
    const uint32_t bg = pfDialogBackground();
    EXPECT_EQ(g_drawn.fills[0].red, (bg >> 16) & 0xFF);
    EXPECT_EQ(g_drawn.fills[0].green, (bg >> 8) & 0xFF);
    EXPECT_EQ(g_drawn.fills[0].blue, bg & 0xFF);
    EXPECT_TRUE(g_drawn.bitmaps.empty());

    g_drawn = Drawn{};
    const std::string damaged = block.substr(0, 18);
    drawFilePreview(&vgc, 120, 100, 1, reinterpret_cast<const uint8_t *>(damaged.data()),
                    static_cast<int32_t>(damaged.size()));
    EXPECT_TRUE(g_drawn.bitmaps.empty()) << "a block cut short is not drawn";
}

// --- the dialog, driven ---------------------------------------------------

using Script = testsupport::FormScript;

// The index follows the order of filterNames_: 1 lists everything, any other index only
// worksheets.
int16_t worksheetsOrAll(const char *name, int16_t index) {
    return index == 1 || vyrFileType(name) == kFileTypeZtf ? 1 : 0;
}

// Reads the rows back from the list control itself, in the order shown, so the tests check what a
// person would see and not the dialog's own records.
std::vector<std::string> listed(VyrForm *f) {
    std::vector<std::string> v;
    for (int i = 0; i < pfListCount(f->clientWindow, kFselFiles); ++i) v.push_back(pfListText(f->clientWindow, kFselFiles, i));
    return v;
}

// Gives each test a folder with one subfolder, two worksheets and a text file, and a request with
// two filters. The tests pass a script to run(), whose steps act on the open dialog one after
// another; what a click or a choice led to is looked at in the step after it.
class Dialog : public testsupport::LayerTest {
protected:
    void SetUp() override {
        // A failed ASSERT inside the base SetUp would return only from there; the wrapper makes it
        // end this SetUp as well.
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        dir_ = testpaths::scratchDir();
        fs::create_directory(dir_ + "/sub");
        testpaths::writeFile(dir_ + "/a.ztf", "x");
        // 1001 bytes show as 2 KB beside the 1 KB of a.ztf, and the capital Z sorts before the
        // small a. Several tests pick rows by number and rely on this order: sub, Z.ztf, a.ztf,
        // then b.txt when all files are listed.
        testpaths::writeFile(dir_ + "/Z.ztf", std::string(1001, 'z'));
        testpaths::writeFile(dir_ + "/b.txt", "text");
        char cwd[kFileDialogPathMax];
        vyrDirGet(cwd, sizeof cwd);
        cwd_ = cwd;
        // The dialog changes both the option setting and the last used folders, which are global
        // to the program; they are kept here and put back in TearDown so that no test passes them
        // on.
        savedOption_ = appSettings.fileDialogOption;
        savedDirectories_ = commandDirectories;
        // Without a last used folder, the start folder depends only on what the test itself passes
        // in.
        commandDirectories.lastUsed[0] = '\0';
        initFileRequest(&request_);
        request_.title = "Pick";
        // A value of -1 keeps the option box hidden; 0 or 1 would ask for it.
        request_.option = -1;
        request_.filterCount = 2;
        request_.filterNames = filterNames_;
        request_.filterCallback = worksheetsOrAll;
    }
    void TearDown() override {
        appSettings.fileDialogOption = savedOption_;
        commandDirectories = savedDirectories_;
        LayerTest::TearDown();
    }
    // Runs the dialog on the script; the buffers start with these texts.
    int run(Script &script, const std::string &directory, const std::string &name) {
        std::snprintf(directory_, sizeof directory_, "%s", directory.c_str());
        std::snprintf(name_, sizeof name_, "%s", name.c_str());
        script.start();
        int r = fileDialog(&request_, directory_, name_);
        // Steps left over mean that an earlier one closed the dialog too soon, and then the values
        // those steps should have collected were never set.
        EXPECT_EQ(script.next, script.steps.size()) << "the dialog ended before its script did";
        char cwd[kFileDialogPathMax];
        vyrDirGet(cwd, sizeof cwd);
        // A test that makes another folder current before calling run() must set cwd_ to it first,
        // or this check fails.
        EXPECT_EQ(std::string(cwd), cwd_) << "the current directory is given back";
        return r;
    }
    static void select(VyrForm *f, int16_t list, int index) { pfListSelect(f->clientWindow, list, index, true); }
    static void click(VyrForm *f, int16_t object) { pfCtlClick(f->clientWindow, object); }
    static void type(VyrForm *f, const std::string &text) { pfCtlSetText(f->clientWindow, kFselName, text.c_str()); }

    const char *filterNames_[2] = {"Worksheets", "All files"};
    FileRequest request_{};
    char directory_[kFileDialogPathMax];
    char name_[kFileDialogPathMax];
    std::string dir_, cwd_;
    int16_t savedOption_ = 1;
    CommandDirectories savedDirectories_{};
};

TEST_F(Dialog, ListsFilteredFilesEntersADirectoryOnOkAndEndsWithTheTypedName) {
    std::vector<std::string> first, all, inside;
    std::string title, shownDirectory, firstRoot;
    Script s{{
        [&](VyrForm *f) {
            first = listed(f);
            firstRoot = pfListText(f->clientWindow, kFselDrives, 0);
            shownDirectory = pfCtlText(f->clientWindow, kFselDirectory);
        },
        [&](VyrForm *f) { select(f, kFselFilters, 1); },
        [&](VyrForm *f) {
            all = listed(f);
            // Selecting the folder only marks it; the click on OK enters it and leaves the dialog
            // open, which is why a further step follows.
            select(f, kFselFiles, 0);  // the folder "sub"
            click(f, kFselOk);
        },
        [&](VyrForm *f) {
            inside = listed(f);
            type(f, "new.ztf");
            click(f, kFselOk);
        },
    }};
    ASSERT_EQ(run(s, dir_, ""), 1);
    // The folder mark is shown as a bullet, which reads back as the set's own.
    EXPECT_EQ(first, (std::vector<std::string>{" \xF9 sub", "   Z.ztf, 2 KB", "   a.ztf, 1 KB"}));
    EXPECT_EQ(all, (std::vector<std::string>{" \xF9 sub", "   Z.ztf, 2 KB", "   a.ztf, 1 KB", "   b.txt, 1 KB"}));
    EXPECT_TRUE(inside.empty());
    EXPECT_EQ(firstRoot, "/");
    EXPECT_EQ(shownDirectory, directoryDisplay(fs::canonical(dir_).string()));
    // The dialog hands back the resolved path, while the scratch folder's name may pass through a
    // symbolic link, so the expected path is resolved too.
    EXPECT_EQ(std::string(directory_), fs::canonical(dir_ + "/sub").string());
    EXPECT_STREQ(name_, "new.ztf");
}

TEST_F(Dialog, AFolderTypedIntoTheNameFieldIsEnteredAndTheProposedNameIsSelected) {
    fs::create_directories(dir_ + "/sub/deeper");
    testpaths::writeFile(dir_ + "/sub/deeper/in.ztf", "x");
    int start = -1, end = -1;
    std::vector<std::string> inSub, inDeeper;
    std::string nameAfter;
    Script s{{
        [&](VyrForm *f) {
            // Typing replaces the proposed name instead of running on from it.
            pfCtlSelection(f->clientWindow, kFselName, &start, &end);
            // The slash at the end is part of the test: the name is joined to the folder shown,
            // and the dialog enters it instead of ending with it as a file name.
            type(f, "sub/");
            click(f, kFselOk);
        },
        [&](VyrForm *f) {
            inSub = listed(f);
            // On entering a folder the typed text has done its work and must be gone, or the next
            // OK would try it again.
            nameAfter = pfCtlText(f->clientWindow, kFselName);
            type(f, dir_ + "/sub/deeper");  // a whole path too
            click(f, kFselOk);
        },
        [&](VyrForm *f) {
            inDeeper = listed(f);
            type(f, "in.ztf");
            click(f, kFselOk);
        },
    }};
    ASSERT_EQ(run(s, dir_, "proposed.ztf"), 1);
    EXPECT_EQ(start, 0);
    // "proposed.ztf" has 12 characters, so the selection from 0 to 12 covers the whole name.
    EXPECT_EQ(end, 12);
    EXPECT_EQ(inSub, (std::vector<std::string>{" \xF9 deeper"}));
    EXPECT_EQ(nameAfter, "");
    EXPECT_EQ(inDeeper, (std::vector<std::string>{"   in.ztf, 1 KB"}));
    EXPECT_EQ(std::string(directory_), fs::canonical(dir_ + "/sub/deeper").string());
    EXPECT_STREQ(name_, "in.ztf");
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(Dialog, ChoosingAFileTakesItsWholeNameAndALongTypedNameComesBackWhole) {
    // At 44 characters this name is longer than the 28 a row shows uncut. The name field must
    // therefore be filled from the entry and not from the row's text, which ends in three dots.
    const std::string longFile = std::string(40, 'n') + ".ztf";
    testpaths::writeFile(dir_ + "/" + longFile, "x");
    const std::string typed = std::string(150, 't') + ".ztf";
    std::string fromList;
    Script s{{
        [&](VyrForm *f) { select(f, kFselFiles, 3); },  // after sub, Z.ztf and a.ztf
        [&](VyrForm *f) {
            fromList = pfCtlText(f->clientWindow, kFselName);
            type(f, typed);
            click(f, kFselOk);
        },
    }};
    ASSERT_EQ(run(s, dir_, "proposed.ztf"), 1);
    EXPECT_EQ(fromList, longFile);
    EXPECT_EQ(std::string(name_), typed);
}

TEST_F(Dialog, CancelLeavesBothBuffersAndTheCurrentDirectory) {
    Script s{{
        [&](VyrForm *f) {
            select(f, kFselFiles, 0);
            click(f, kFselOk);  // into "sub"
        },
        [&](VyrForm *f) {
            type(f, "changed.ztf");
            click(f, kFselCancel);
        },
    }};
    EXPECT_EQ(run(s, dir_, "kept.ztf"), 0);
    // The comparison is with the path exactly as run() passed it in, not its resolved form: a
    // cancelled dialog must not even rewrite it.
    EXPECT_EQ(std::string(directory_), dir_);
    EXPECT_STREQ(name_, "kept.ztf");
}

TEST_F(Dialog, WithNoFolderGivenItStartsWhereTheProgramWasStartedNotInTheCurrentOne) {
    const std::string launch = vyrAppLaunchDir();
    ASSERT_FALSE(launch.empty()) << "the layer's start records the folder it was started from";
    // Another folder current, as the program's own is after every start.
    ASSERT_EQ(vyrDirSet((dir_ + "/sub").c_str()), 1);
    // run() compares the current folder with cwd_ afterwards, so this has to follow the change
    // just made.
    cwd_ = fs::canonical(dir_ + "/sub").string();
    std::string shown;
    Script s{{
        [&](VyrForm *f) {
            shown = pfCtlText(f->clientWindow, kFselDirectory);
            type(f, "new.ztf");
            click(f, kFselOk);
        },
    }};
    const int r = run(s, "", "");
    // Done before the assertion, which on failure would leave the test with "sub" still current.
    vyrDirSet(launch.c_str());
    ASSERT_EQ(r, 1);
    EXPECT_EQ(shown, directoryDisplay(fs::canonical(launch).string()));
    EXPECT_EQ(std::string(directory_), fs::canonical(launch).string());
}

TEST_F(Dialog, ItStartsInTheDocumentsFolderElseTheCallersElseTheLastOneUsed) {
    fs::create_directory(dir_ + "/docs");
    fs::create_directory(dir_ + "/last");
    const std::string sub = fs::canonical(dir_ + "/sub").string();
    const std::string docs = fs::canonical(dir_ + "/docs").string();
    const std::string last = fs::canonical(dir_ + "/last").string();
    // Ended in "last" once: the folder a dialog with none of its own starts in.
    Script once{{[&](VyrForm *f) {
        type(f, "x.ztf");
        click(f, kFselOk);
    }}};
    ASSERT_EQ(run(once, last, ""), 1);
    const std::string document = docs + "/plan.zgf";
    // The order of preference is the document's folder, the caller's, then the last used. A
    // document path with no folder in it, such as "Drawing 1", or with one that no longer exists,
    // is passed over for the next choice.
    const struct Case {
        const char *what;
        const char *documentPath;
        std::string directory, expected;
    } cases[] = {
        {"the document's folder", document.c_str(), sub, docs},
        {"a document without a folder", "Drawing 1", sub, sub},
        {"no document", nullptr, sub, sub},
        {"no folder at all", nullptr, "", last},
        {"a document whose folder is gone", "/gone/away/plan.zgf", "", last},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        request_.documentPath = c.documentPath;
        std::string shown;
        Script s{{[&](VyrForm *f) {
            shown = pfCtlText(f->clientWindow, kFselDirectory);
            // Cancel does not record the folder. After three dialogs cancelled in "docs" and
            // "sub", the fourth case still expects "last".
            click(f, kFselCancel);
        }}};
        EXPECT_EQ(run(s, c.directory, ""), 0);
        EXPECT_EQ(shown, directoryDisplay(c.expected));
    }
    request_.documentPath = nullptr;
}

TEST_F(Dialog, AnEmptyNameEndsTheDialogOnlyInDirectoryMode) {
    bool openAfterOk = false;
    // The middle step proves that OK with no name was ignored: the form is still on the stack, and
    // it takes Cancel to close it.
    Script files{{
        [&](VyrForm *f) { click(f, kFselOk); },
        [&](VyrForm *) { openAfterOk = vyrFormStackCount() > 0; },
        [&](VyrForm *f) { click(f, kFselCancel); },
    }};
    EXPECT_EQ(run(files, dir_, ""), 0);
    EXPECT_TRUE(openAfterOk);

    // In directory mode the first OK still enters the selected folder. Only the second, with
    // nothing selected and no name, ends the dialog with the folder shown as the answer.
    request_.directoryMode = 1;
    Script folders{{
        [&](VyrForm *f) {
            select(f, kFselFiles, 0);
            click(f, kFselOk);  // enters "sub", nothing selected there
        },
        [&](VyrForm *f) { click(f, kFselOk); },
    }};
    ASSERT_EQ(run(folders, dir_, ""), 1);
    EXPECT_EQ(std::string(directory_), fs::canonical(dir_ + "/sub").string());
    EXPECT_STREQ(name_, "");
}

TEST_F(Dialog, TheOptionBoxShowsOnlyWhenAskedAndKeepsItsStateInTheSetting) {
    bool visible = true;
    Script hidden{{
        [&](VyrForm *f) {
            visible = pfCtlVisible(f->clientWindow, kFselOption);
            click(f, kFselCancel);
        },
    }};
    run(hidden, dir_, "");
    EXPECT_FALSE(visible);

    request_.option = 0;
    // The setting differs from the request's 0, which shows that the box takes its first state
    // from the setting. The click then turns 1 into 0.
    appSettings.fileDialogOption = 1;
    int checked = -1;
    Script asked{{
        [&](VyrForm *f) {
            visible = pfCtlVisible(f->clientWindow, kFselOption);
            checked = pfCtlCheck(f->clientWindow, kFselOption);
            click(f, kFselOption);
        },
        [&](VyrForm *f) {
            type(f, "x.ztf");
            click(f, kFselOk);
        },
    }};
    ASSERT_EQ(run(asked, dir_, ""), 1);
    EXPECT_TRUE(visible);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(request_.option, 0);
    // This is the telling check, since request_.option was 0 from the start while the setting had
    // to change from 1.
    EXPECT_EQ(appSettings.fileDialogOption, 0);
}

TEST_F(Dialog, ADrawingThatCannotBeReadAlertsOnceHoweverOftenThePreviewPaints) {
    testpaths::writeFile(dir_ + "/bad.zgf", "not a drawing");
    // Filter 0 would list worksheets only, and bad.zgf could not be chosen.
    request_.initialFilter = 1;
    Script s{{
        [&](VyrForm *f) { select(f, kFselFiles, 4); },  // sub, Z.ztf, a.ztf, b.txt, bad.zgf
        [&](VyrForm *f) {
            // Each round marks the preview for drawing and makes it paint at once. Were the file
            // read again on every paint, five more alerts would come up.
            for (int i = 0; i < 5; ++i) {
                vyrObjRedraw(f, kFselPreview);
                pfCtlRepaintNow(f->clientWindow, kFselPreview);
            }
        },
        [&](VyrForm *f) { click(f, kFselCancel); },
    }};
    run(s, dir_, "");
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(shown("not a drawing file"));
}

TEST_F(Dialog, TheParentButtonTheRefreshAndAnotherRootEachListWhereTheyLead) {
    std::vector<std::string> inSub, afterParent, afterRefresh;
    std::string shownAfterParent, shownOnOtherRoot, otherRoot;
    Script s{{
        [&](VyrForm *f) {
            inSub = listed(f);
            click(f, kFselParent);
        },
        [&](VyrForm *f) {
            afterParent = listed(f);
            shownAfterParent = pfCtlText(f->clientWindow, kFselDirectory);
            // Written after the list was filled, so it can appear only if the click on the
            // directory line reads the folder again.
            testpaths::writeFile(dir_ + "/late.ztf", "x");
            click(f, kFselDirectory);
        },
        [&](VyrForm *f) {
            afterRefresh = listed(f);
            // Any root but the one shown.
            const int count = pfListCount(f->clientWindow, kFselDrives);
            // The loop stops at the first root that is not selected. If there is none, otherRoot
            // stays empty, and the script still runs to its end so that the checks on the parent
            // and the refresh are made before the test is skipped.
            const int current = pfListSelection(f->clientWindow, kFselDrives);
            for (int i = 0; i < count && otherRoot.empty(); ++i)
                if (i != current) {
                    otherRoot = pfListText(f->clientWindow, kFselDrives, i);
                    select(f, kFselDrives, i);
                }
        },
        [&](VyrForm *f) {
            shownOnOtherRoot = pfCtlText(f->clientWindow, kFselDirectory);
            type(f, "x.ztf");
            click(f, kFselOk);
        },
    }};
    ASSERT_EQ(run(s, dir_ + "/sub", ""), 1);
    EXPECT_TRUE(inSub.empty());
    EXPECT_EQ(afterParent, (std::vector<std::string>{" \xF9 sub", "   Z.ztf, 2 KB", "   a.ztf, 1 KB"}));
    EXPECT_EQ(shownAfterParent, directoryDisplay(fs::canonical(dir_).string()));
    EXPECT_EQ(afterRefresh,
              (std::vector<std::string>{" \xF9 sub", "   Z.ztf, 2 KB", "   a.ztf, 1 KB", "   late.ztf, 1 KB"}));
    if (otherRoot.empty()) GTEST_SKIP() << "only one file-system root here";
    char reached[kFileDialogPathMax];
    // The expected path is found by going to the root and asking where that led, as the current
    // folder may read back differently from the text in the list. The folder is changed back
    // before any comparison.
    ASSERT_EQ(vyrDirSet(otherRoot.c_str()), 1);
    vyrDirGet(reached, sizeof reached);
    vyrDirSet(cwd_.c_str());
    EXPECT_EQ(shownOnOtherRoot, directoryDisplay(reached));
    EXPECT_EQ(std::string(directory_), reached);
}

TEST_F(Dialog, OkWithAFolderSelectedEndsWithTheNameTypedAfterwards) {
    Script s{{
        [&](VyrForm *f) { select(f, kFselFiles, 0); },  // the folder "sub"
        [&](VyrForm *f) {
            // Typing after the choice outweighs it: OK would have entered "sub", but now ends in
            // the folder shown with the typed name.
            type(f, "typed.ztf");
            click(f, kFselOk);
        },
    }};
    ASSERT_EQ(run(s, dir_, "proposed.ztf"), 1);
    EXPECT_STREQ(name_, "typed.ztf");
    EXPECT_EQ(std::string(directory_), fs::canonical(dir_).string());
}

TEST_F(Dialog, OkIsRefusedInAFolderWhosePathTheDirectoryBufferCannotHold) {
    // A start that fits the buffer, and a folder inside it that does not.
    std::string start = fs::canonical(dir_).string();
    while (start.size() < 900) start += "/" + std::string(100, 'd');
    // The start path ends between 900 and 1000 characters, and this part adds 201, which brings it
    // past 1100.
    const std::string deep = start + "/" + std::string(200, 'e');
    fs::create_directories(deep);
    testpaths::writeFile(deep + "/inside.ztf", "x");
    // Both ways of ending are tried, with a file name and with the folder alone, since either has
    // to hand back the folder's path.
    for (int16_t directoryMode : {0, 1}) {
        SCOPED_TRACE(directoryMode);
        request_.directoryMode = directoryMode;
        bool openAfterOk = false;
        std::string shown;
        Script s{{
            [&](VyrForm *f) {
                // The start folder holds nothing but the long one, so row 0 is certain to be it.
                select(f, kFselFiles, 0);
                click(f, kFselOk);  // into the long one
            },
            [&](VyrForm *f) {
                shown = pfCtlText(f->clientWindow, kFselDirectory);
                type(f, directoryMode ? "" : "inside.ztf");
                click(f, kFselOk);
            },
            [&](VyrForm *) { openAfterOk = vyrFormStackCount() > 0; },
            [&](VyrForm *f) { click(f, kFselCancel); },
        }};
        EXPECT_EQ(run(s, start, "kept.ztf"), 0);
        EXPECT_TRUE(openAfterOk);
        EXPECT_EQ(shown, ".") << "its last name alone is too long to show";
        // Both buffers still hold what run() put in, so the refused OK has not left a shortened
        // path behind.
        EXPECT_EQ(std::string(directory_), start);
        EXPECT_STREQ(name_, "kept.ztf");
    }
}

TEST_F(Dialog, ACurrentDirectoryLongerThanTheBuffersIsStillGivenBack) {
    std::string deep = fs::canonical(dir_).string();
    while (deep.size() < 1100) deep += "/" + std::string(100, 'l');
    fs::create_directories(deep);
    ASSERT_EQ(vyrDirSet(deep.c_str()), 1);
    Script s{{
        [&](VyrForm *f) { click(f, kFselCancel); },
    }};
    // run() is not used here, because its own check reads the current folder into a buffer of
    // kFileDialogPathMax bytes, too small for this path. Its preparations are therefore repeated
    // by hand.
    s.start();
    std::snprintf(directory_, sizeof directory_, "%s", dir_.c_str());
    name_[0] = '\0';
    EXPECT_EQ(fileDialog(&request_, directory_, name_), 0);
    // current_path() returns a string of whatever length is needed, so the whole path can be
    // compared.
    const std::string after = fs::current_path().string();
    vyrDirSet(cwd_.c_str());
    EXPECT_EQ(after, deep);
}

}  // namespace
