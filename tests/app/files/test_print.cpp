// Printing a drawing: the print dialog driven as a person drives it, File >
// Print into a PDF file on a machine without a printer (the page rendered
// by pdftoppm and set beside the screen), a cancelled print, and the
// drawing information dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/printdlg.h"
#include "app/drawing/selection.h"
#include "app/files/exportdrv.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrprinter.h"
#include "platform/pf_form.h"
#include "platform/pf_print.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/form_script.h"

namespace {

namespace fs = std::filesystem;

// The numbers serve twice: as the field to read or set in a step, and as the button that
// pfTestPostClick presses to end the dialog or open the setup.
enum : int16_t { kPrinterList = 3, kScaleField = 6, kCopiesField = 9, kPrintOk = 10, kPrintCancel = 11,
                 kPrinterSetup = 13 };
enum : int16_t { kCountsText = 2, kDescriptionField = 5, kInfoOk = 6, kInfoCancel = 7, kLockedChoice = 9 };
constexpr int16_t kCmdPrint = 34, kCmdOptions = 38;

// The file dialog as the print dialog asks it: the next answer, or a cancel.
std::vector<std::string> g_fileAnswers;
int g_fileAsked = 0;
std::string g_proposed;
// Takes the front answer off the queue, so a test lines up one path for each time it expects to be
// asked. An empty queue returns 0, a cancel, but the call is still counted: a cancel followed by a
// name gives g_fileAsked 2.
int scriptedFileDialog(FileRequest *, char *directory, char *name) {
    ++g_fileAsked;
    g_proposed = std::string(directory) + "|" + name;
    if (g_fileAnswers.empty()) return 0;
    // The answers are whole paths, so the directory is emptied and the path goes into the name
    // alone.
    std::snprintf(directory, kFileDialogPathMax, "%s", "");
    std::snprintf(name, kFileDialogPathMax, "%s", g_fileAnswers.front().c_str());
    g_fileAnswers.erase(g_fileAnswers.begin());
    return 1;
}

std::vector<std::string> g_setupAsked;
// Takes the place of the settings dialog: it notes which queue was asked about and accepts at
// once, leaving the settings as they are.
bool acceptSettings(const PfPrintQueue &queue, PfPrintSettings *) {
    g_setupAsked.push_back(queue.systemName);
    return true;
}

// Rows count from 0 in the order of the queues, so row 2 of threeQueues is Gamma and row 3 the PDF
// file. A failed ASSERT leaves only this helper; the calling step still goes on to its click,
// which lets the dialog end.
void selectRow(VyrForm *f, int16_t row) {
    VyrList list{};
    ASSERT_TRUE(vyrListAttach(&list, f, kPrinterList));
    vyrListSelect(&list, row, 1);
}

// Each test starts with no queues, no remembered printer and no file answers, and names what it
// needs. The hooks and the remembered name live outside the fixture, so TearDown has to undo them
// or they would reach the next test.
class Printing : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function; the macro stops here
        // too, before a window that was not made is used.
        ASSERT_NO_FATAL_FAILURE(DrawingWindow::SetUp());
        dir_ = testpaths::scratchDir();
        setQueues({});
        forgetRememberedPrinter();
        setPrintFileDialog(scriptedFileDialog);
        g_fileAnswers.clear();
        g_fileAsked = 0;
        g_setupAsked.clear();
        pfPrintSetSettingsHook(acceptSettings);
    }
    void TearDown() override {
        // The context is closed first, while the queues and hooks it was opened under are still in
        // place.
        closePrinter();
        pfPrintSetSettingsHook(nullptr);
        pfPrintForgetSettings();
        pfPrintSetStandInQueues(nullptr, "");
        setPrintFileDialog(nullptr);
        forgetRememberedPrinter();
        DrawingWindow::TearDown();
    }
    // The list is held in a member because its address is handed over: a local vector would be
    // gone when this returns. TearDown withdraws the address before the fixture is destroyed.
    void setQueues(const std::vector<PfPrintQueue> &queues, const std::string &defaultQueue = "") {
        queues_ = queues;
        pfPrintSetStandInQueues(&queues_, defaultQueue);
    }
    // Queues "Alpha", "Beta" (the system's default) and "Gamma", listed by comment.
    void threeQueues(const std::string &defaultQueue = "beta") {
        // The lower-case system name picks the default queue and is what the settings hook
        // reports; the capitalised comment is what the dialog remembers. Keeping the two different
        // in case lets a test tell which one was used.
        setQueues({{"alpha", "alpha", "Alpha", "drv"}, {"beta", "beta", "Beta", "drv"},
                   {"gamma", "gamma", "Gamma", "drv"}},
                  defaultQueue);
    }
    // A context whose dialog was confirmed still holds the printer's record
    // until a job ends it; the print command would start one.
    void closePrinter() {
        // Tests close the context between two dialogs and TearDown closes it again, so a call
        // without one does nothing.
        if (!vgc_) return;
        // Parameter 2 releases the printer's record and needs the context, so it comes before the
        // close.
        vyrVgcSetParam(vgc_, 2, 0);
        vyrVgcClose(vgc_);
        vgc_ = nullptr;
    }
    // Overwrites vgc_, so a test that opens a second context must call closePrinter first or the
    // earlier one is lost. The checks are EXPECT, because ASSERT cannot be used in a function that
    // returns a value.
    VyrVgc *openPrinter() {
        vgc_ = vyrVgcOpen(kVyrDevPrinter, 0, nullptr, 0);
        EXPECT_NE(vgc_, nullptr);
        EXPECT_EQ(vyrPrnOpen(vgc_), 1);
        return vgc_;
    }
    struct Answer {
        int16_t result, index, scale, copies;
    };
    // The dialog on a fresh context, with the person's steps.
    Answer dialog(std::vector<std::function<void(VyrForm *)>> steps, int16_t scale = 100, int16_t copies = 1) {
        VyrVgc *v = openPrinter();
        // Index starts at -1, which is no row, so an index the dialog left alone cannot pass for
        // the first printer.
        Answer a{0, -1, scale, copies};
        testsupport::FormScript script{std::move(steps)};
        // printDialog returns only when the dialog is closed, so the script must be running before
        // the call. The context stays open afterwards for the test to look at.
        script.start();
        a.result = printDialog(v, &a.index, &a.scale, &a.copies);
        EXPECT_TRUE(script.done());
        return a;
    }
    // A null text leaves that field as the dialog filled it. The step runs after this function has
    // returned, so it captures by value; the pointers themselves are copied, not the characters,
    // and the callers pass string literals, which last.
    static std::function<void(VyrForm *)> fill(const char *scale, const char *copies, int16_t exit = kPrintOk) {
        return [=](VyrForm *f) {
            if (scale) vyrObjSetText(f, kScaleField, scale);
            if (copies) vyrObjSetText(f, kCopiesField, copies);
            pfTestPostClick(f->clientWindow, exit);
        };
    }
    // Coordinates are page units with 0, 0 at the centre of the page. Line and fill get the same
    // colour so that the border belongs to the coloured area that boxesOf measures.
    GraphicObject *rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, VyrRgb colour) {
        const VyrBox box{x1, y1, x2, y2};
        EXPECT_EQ(createRectObject(window_, &box), 1);
        GraphicObject *o = doc_->lastCreated;
        o->lineRgb = o->fillRgb = colour;
        return o;
    }
    std::vector<std::string> files() const { return testpaths::fileNames(dir_); }

    std::string dir_;
    std::vector<PfPrintQueue> queues_;
    VyrVgc *vgc_ = nullptr;
};

TEST_F(Printing, ScaleAndCopiesAreTakenWithinTheirLimits) {
    threeQueues();
    // A scale over 200 is cut to 200, while one under 10 or an empty field falls back to 100.
    // Copies of 0 or an empty field become 1, and 999 passes unchanged.
    struct Case {
        const char *scale, *copies;
        int16_t wantScale, wantCopies;
    } cases[] = {
        {"5", "0", 100, 1},  // too small a scale is taken as 100 %, not 10 %
        {"250", "3", 200, 3},
        {"10", "1", 10, 1},
        {"200", "999", 200, 999},
        {"", "", 100, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + c.copies);
        const Answer a = dialog({fill(c.scale, c.copies)});
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(a.scale, c.wantScale);
        EXPECT_EQ(a.copies, c.wantCopies);
        // The next round opens a fresh context into the same member.
        closePrinter();
    }
}

TEST_F(Printing, TheFieldsStartFromTheCallersValues) {
    threeQueues();
    std::string shown;
    // The step reads the fields before anything is typed. 75 and 4 differ from the helper's own
    // 100 and 1, so a dialog that ignored the caller's values would show.
    const Answer a = dialog({[&](VyrForm *f) {
                                 char s[16], c[16];
                                 vyrObjGetText(f, kScaleField, s, sizeof s);
                                 vyrObjGetText(f, kCopiesField, c, sizeof c);
                                 shown = std::string(s) + "/" + c;
                                 pfTestPostClick(f->clientWindow, kPrintOk);
                             }},
                            75, 4);
    EXPECT_EQ(shown, "75/4");
    EXPECT_EQ(a.scale, 75);
    EXPECT_EQ(a.copies, 4);
}

TEST_F(Printing, ThePrinterLastConfirmedIsPreselectedElseTheDefaultElseTheFirst) {
    threeQueues();
    // Nothing remembered: the system's default queue, Beta.
    Answer a = dialog({fill(nullptr, nullptr)});
    EXPECT_EQ(a.index, 1);
    EXPECT_STREQ(rememberedPrinterName(), "Beta");
    closePrinter();

    // The person chooses Gamma; it is remembered and preselected next time.
    a = dialog({[](VyrForm *f) {
        selectRow(f, 2);
        pfTestPostClick(f->clientWindow, kPrintOk);
    }});
    EXPECT_EQ(a.index, 2);
    EXPECT_STREQ(rememberedPrinterName(), "Gamma");
    closePrinter();
    // Beta is still the system's default here, so index 2 can come only from the remembered name.
    a = dialog({fill(nullptr, nullptr)});
    EXPECT_EQ(a.index, 2);
    closePrinter();

    // Gamma is gone: the default again; without a default, the first.
    setQueues({{"alpha", "alpha", "Alpha", "drv"}, {"beta", "beta", "Beta", "drv"}}, "beta");
    a = dialog({fill(nullptr, nullptr)});
    EXPECT_EQ(a.index, 1);
    closePrinter();
    // The dialog just confirmed Beta, which would be preselected by memory; forgetting it leaves
    // the choice to the default, and "nowhere" matches no queue.
    forgetRememberedPrinter();
    setQueues({{"alpha", "alpha", "Alpha", "drv"}, {"beta", "beta", "Beta", "drv"}}, "nowhere");
    a = dialog({fill(nullptr, nullptr)});
    EXPECT_EQ(a.index, 0);
}

TEST_F(Printing, PageSetupEditsTheSelectedPrintersSettingsAndTheDialogGoesOn) {
    threeQueues();
    // Alpha is neither the default nor remembered, so its name in g_setupAsked shows that the
    // setup follows the selected row. The second step presses OK in the dialog that is still up
    // after the setup.
    const Answer a = dialog({[](VyrForm *f) {
                                 selectRow(f, 0);
                                 pfTestPostClick(f->clientWindow, kPrinterSetup);
                             },
                             fill(nullptr, nullptr)});
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(g_setupAsked, std::vector<std::string>{"alpha"});
}

TEST_F(Printing, ACancelledDialogReleasesThePrinter) {
    threeQueues();
    // The fields are filled with other values before Cancel, so 100 and 1 afterwards show that
    // only OK writes them back.
    const Answer a = dialog({fill("50", "2", kPrintCancel)});
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.scale, 100) << "the caller's values stay";
    EXPECT_EQ(a.copies, 1);
    // Checked before TearDown, whose closePrinter sets parameter 2 itself and would hide a record
    // left behind.
    EXPECT_EQ(vgc_->driverState, nullptr) << "parameter 2 released the printer's record";
    EXPECT_STREQ(rememberedPrinterName(), "");
}

TEST_F(Printing, ThePdfRowAsksForTheFileAndTheDialogStaysWhenNoneIsNamed) {
    threeQueues();
    // The first time no name is given: the dialog stays for the second OK.
    const Answer a = dialog({[](VyrForm *f) {
                                 selectRow(f, 3);
                                 pfTestPostClick(f->clientWindow, kPrintOk);
                             },
                             [this](VyrForm *f) {
                                 // The answer is supplied only now, so the first OK met an empty
                                 // queue and a cancel. The PDF row is not selected again: it has
                                 // to have stayed selected.
                                 g_fileAnswers = {dir_ + "/page"};
                                 pfTestPostClick(f->clientWindow, kPrintOk);
                             }});
    EXPECT_EQ(g_fileAsked, 2);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.index, 3) << "one past the queues";
    // Making a std::string from a null pointer is undefined, so the test has to stop here if no
    // file was set.
    ASSERT_NE(vyrPrnFile(vgc_), nullptr);
    EXPECT_EQ(std::string(vyrPrnFile(vgc_)), dir_ + "/page.pdf") << "the extension is added";
    EXPECT_STREQ(rememberedPrinterName(), vyrGetString(kStrPrintToPdfRow));
}

TEST_F(Printing, ChoosingAQueueDropsAFileProposed) {
    threeQueues();
    // The dialog helper is not used because the file must be set between opening the printer and
    // showing the dialog. The OK then confirms the preselected Beta, row 1.
    VyrVgc *v = openPrinter();
    ASSERT_EQ(vyrPrnSetFile(v, "/tmp/proposed.pdf"), 1);
    int16_t index = -1, scale = 100, copies = 1;
    testsupport::FormScript script{{fill(nullptr, nullptr)}};
    script.start();
    ASSERT_EQ(printDialog(v, &index, &scale, &copies), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(vyrPrnFile(v), nullptr);
}

// ---- File > Print on a machine without a printer, set beside the screen.

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Packs a pixel as 0xRRGGBB. With w = 10 the pixel 2, 1 starts at byte 3 * (1 * 10 + 2) = 36.
    // Nothing checks the range, so x and y must lie inside the image.
    uint32_t at(int x, int y) const {
        const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
        return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
    }
};

// A binary PPM as pdftoppm writes it.
Image readPpm(const std::string &path) {
    Image img;
    const std::string bytes = testpaths::readFile(path);
    int maxval = 0, used = 0;
    // %n stores the characters read so far and is not counted in the result, hence 3 for four
    // arguments. A bad header or a file that is too short gives an image of width 0, which the
    // caller tests for.
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &img.w, &img.h, &maxval, &used) != 3 || maxval != 255) return {};
    // One whitespace byte separates the header from the pixels. For "P6", "4 2" and "255" on a
    // line each, used is 10, the pixels start at 11 and take 3 * 4 * 2 = 24 bytes.
    const size_t start = static_cast<size_t>(used) + 1, size = 3 * static_cast<size_t>(img.w) * img.h;
    if (bytes.size() < start + size) return {};
    img.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return img;
}

// Starts inside out, so the first pixel sets all four edges through min and max. The edges are
// inclusive.
struct Box {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool found() const { return x2 >= 0; }
};

// Adds up the differences of the three channels, which lets slightly altered shades through:
// C80000 and C00808 differ by 24 and match. The red and green of the test differ by 200 + 160 =
// 360, so no pixel counts for both.
bool near(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255));
    return d < 40;
}

// The bounding box of the pixels of each colour.
template <typename Pixel>
std::map<uint32_t, Box> boxesOf(int w, int h, Pixel pixel, const std::vector<uint32_t> &colours) {
    // A colour that no pixel matches gets no entry, so callers check the size before they use
    // at().
    std::map<uint32_t, Box> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            for (uint32_t c : colours)
                if (near(p, c)) {
                    Box &b = out[c];
                    b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
                    b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
                }
        }
    return out;
}

TEST_F(Printing, FilePrintWithoutAPrinterWritesThePdfFileNamedAndItLooksLikeTheScreen) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    // Three coloured boxes of different sizes about the page's centre.
    const uint32_t red = 0xC80000, green = 0x00A000, blue = 0x0000C8;
    rect(-2400, -1500, -600, 300, {200, 0, 0});
    rect(300, -1200, 1500, 1500, {0, 160, 0});
    // This box overlaps the lower part of the green one, so a different stacking order on paper
    // would change the measured boxes too.
    rect(-900, 900, 2100, 1500, {0, 0, 200});
    command(82);  // 100 %
    settle();
    repaint();

    // The print command runs the whole dialog before it returns, so the answer and the script are
    // ready first.
    g_fileAnswers = {dir_ + "/drawing.pdf"};
    testsupport::FormScript script{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kPrintOk); }}};
    script.start();
    command(kCmdPrint);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(g_fileAsked, 1) << "the only row, the PDF file, was preselected";
    // Looked at before pdftoppm puts its own page.ppm into the same folder.
    ASSERT_EQ(files(), std::vector<std::string>{"drawing.pdf"}) << "nothing beside the page";

    // Rendered at the screen's scale, the page shows the boxes where the
    // screen shows them, relative to each other and in their sizes.
    const double screenScale = doc_->screenVgc->scaleX;  // pixels per page unit
    // A page has 1524 units to the inch, so pixels per unit times 1524 gives dots per inch: a
    // scale of 0.063 gives 96.012, rounded to 96.
    const int dpi = static_cast<int>(screenScale * 1524 + 0.5);
    ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + dir_ + "/drawing.pdf' '" + dir_ +
                           "/page'").c_str()),
              0);
    const Image page = readPpm(dir_ + "/page.ppm");
    ASSERT_GT(page.w, 0);
    const int sw = pfClientWidth(window_->clientWindow), sh = pfClientHeight(window_->clientWindow);
    const auto onScreen = boxesOf(sw, sh, [&](int x, int y) { return pixel(x, y); }, {red, green, blue});
    const auto onPaper = boxesOf(page.w, page.h, [&](int x, int y) { return page.at(x, y); }, {red, green, blue});
    ASSERT_EQ(onScreen.size(), 3u);
    ASSERT_EQ(onPaper.size(), 3u);
    const Box &sr = onScreen.at(red), &pr = onPaper.at(red);
    // The window and the paper have different origins, so positions are measured from the red
    // box's corner. Three pixels allow for rounding on either side.
    for (uint32_t c : {red, green, blue}) {
        SCOPED_TRACE(c);
        const Box &s = onScreen.at(c), &p = onPaper.at(c);
        EXPECT_NEAR(p.x1 - pr.x1, s.x1 - sr.x1, 3);
        EXPECT_NEAR(p.y1 - pr.y1, s.y1 - sr.y1, 3);
        EXPECT_NEAR(p.x2 - p.x1, s.x2 - s.x1, 3);
        EXPECT_NEAR(p.y2 - p.y1, s.y2 - s.y1, 3);
    }
    // The drawing's centre is the paper's centre.
    const double middle = (onPaper.at(red).x1 + onPaper.at(green).x2) / 2.0;
    const double expected = page.w / 2.0 + (-2400 + 1500) / 2.0 * screenScale;
    EXPECT_NEAR(middle, expected, page.w * 0.05);
}

// Clicks Cancel of the progress form once it shows.
int g_tries = 0;
// Posts itself again until the progress form is on the stack, then clicks once and stops. The
// print dialog, "RSCPRINT", is passed over because it is still open on the first calls and one of
// its own controls may carry the same number.
void cancelProgress(void *) {
    for (int32_t i = 0; i < vyrFormStackCount(); ++i) {
        VyrForm *f = vyrFormStackAt(i);
        if (f && f->clientWindow && std::strcmp(f->blockName, "RSCPRINT") != 0 &&
            pfCtlExists(f->clientWindow, kProgressCancel)) {
            pfTestPostClick(f->clientWindow, kProgressCancel);
            return;
        }
    }
    // The limit ends the polling when no progress form appears, so the test fails on its result
    // and does not post calls for ever.
    if (++g_tries < 1000) pfTestPostCall(cancelProgress, nullptr);
}

TEST_F(Printing, ACancelledPrintKeepsTheOldFileAndLeavesNothingElse) {
    // 400 overlapping boxes, each 15 units right of the last, make the page long to draw, so that
    // the cancel can arrive before it is finished. The last one ends at -2900 + 399 * 15 = 3085,
    // well inside int16_t.
    for (int16_t i = 0; i < 400; ++i)
        rect(static_cast<int16_t>(-3000 + i * 15), -2000, static_cast<int16_t>(-2900 + i * 15), 2000, {0, 0, 0});
    const std::string old = dir_ + "/drawing.pdf";
    testpaths::writeFile(old, "the user's page");
    drawwintest::answers() = {1, 1};  // replace it; then stop printing
    g_fileAnswers = {old};
    g_tries = 0;
    testsupport::FormScript script{{[](VyrForm *f) {
        // Posted before the click on OK, because once the dialog closes this script has no further
        // step in which to start the polling.
        pfTestPostCall(cancelProgress, nullptr);
        pfTestPostClick(f->clientWindow, kPrintOk);
    }}};
    script.start();
    // A print that was stopped returns -1, apart from the 1 of a finished page and the 0 of a
    // missing printer.
    EXPECT_EQ(printDrawing(doc_, 0), -1);
    EXPECT_EQ(testpaths::readFile(old), "the user's page");
    EXPECT_EQ(files(), std::vector<std::string>{"drawing.pdf"});
}

TEST_F(Printing, WithoutTheDialogAndWithoutAPrinterTheFileGoesBesideTheDrawing) {
    rect(-600, -600, 600, 600, {200, 0, 0});
    std::snprintf(doc_->fileName, sizeof doc_->fileName, "%s", (dir_ + "/chart.zgf").c_str());
    doc_->hasFileName = 1;
    // The second argument 1 leaves out the dialog. With no name given, the page takes the
    // drawing's folder and name: chart.zgf becomes chart.pdf.
    EXPECT_EQ(printDrawing(doc_, 1), 1);
    EXPECT_EQ(printDrawing(doc_, 1, (dir_ + "/named.pdf").c_str()), 1);
    EXPECT_EQ(files(), (std::vector<std::string>{"chart.pdf", "named.pdf"}));
    EXPECT_EQ(g_fileAsked, 0);
    // Where the page went is said; a file named is the caller's to know.
    ASSERT_EQ(testsupport::boxTexts().size(), 1u);
    EXPECT_NE(testsupport::boxTexts()[0].find(dir_ + "/chart.pdf"), std::string::npos) << testsupport::boxTexts()[0];
    // Printed again, the page takes the next free name.
    const std::string first = testpaths::readFile(dir_ + "/chart.pdf");
    EXPECT_EQ(printDrawing(doc_, 1), 1);
    // The order matters in this comparison: "-" comes before "." in ASCII, so chart-2.pdf stands
    // ahead of chart.pdf.
    EXPECT_EQ(files(), (std::vector<std::string>{"chart-2.pdf", "chart.pdf", "named.pdf"}));
    EXPECT_TRUE(testpaths::readFile(dir_ + "/chart.pdf") == first);
    // Cleared so that the count below covers only the message for the untitled drawing.
    testsupport::clearBoxes();

    // An untitled drawing has no place beside it: the missing printer is told.
    doc_->hasFileName = 0;
    doc_->fileName[0] = 0;
    EXPECT_EQ(printDrawing(doc_, 1), 0);
    EXPECT_EQ(testsupport::boxTexts().size(), 1u);
}

// ---- The drawing information dialog.

TEST_F(Printing, InformationCountsObjectsAndGroupsWithTheirNouns) {
    // A case uses either ungrouped or grouped objects, not both: selectAll takes everything on the
    // page, so ungrouped ones would join the group. Members still count as objects, hence 3
    // objects and 1 group.
    struct Case {
        int ungrouped, grouped;
        const char *expect;
    } cases[] = {
        {1, 0, "The drawing holds 1 object and 0 groups."},
        {0, 3, "The drawing holds 3 objects and 1 group."},
        {2, 0, "The drawing holds 2 objects and 0 groups."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expect);
        objListClear(doc_->objects);
        // The selection count and lastCreated would still speak of the objects just removed, so
        // they are reset together with the list.
        doc_->selectionCount = 0;
        doc_->lastCreated = nullptr;
        for (int i = 0; i < c.ungrouped + c.grouped; ++i)
            rect(static_cast<int16_t>(i * 300), 0, static_cast<int16_t>(i * 300 + 200), 200, {0, 0, 0});
        if (c.grouped) {
            selectAll(doc_);
            ASSERT_EQ(groupSelection(doc_), 1);
        }
        std::string shown;
        testsupport::FormScript script{{[&](VyrForm *f) {
            char text[200];
            vyrObjGetText(f, kCountsText, text, sizeof text);
            // Copied out during the step, because the form and its text are gone once the command
            // returns. Cancel is enough, as nothing is edited.
            shown = text;
            pfTestPostClick(f->clientWindow, kInfoCancel);
        }}};
        script.start();
        command(kCmdOptions);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(shown, c.expect);
    }
}

TEST_F(Printing, InformationEditsTheDescriptionAndTheLockedSwitchWithoutMarkingTheDrawing) {
    doc_->modified = 0;
    doc_->drawLockedNormally = 0;
    // A description from a file need not end in a zero.
    ASSERT_TRUE(vyrArrayResize(&doc_->description, 3));
    // Three bytes and no terminator: the dialog has to go by the array's count to show "abc" and
    // nothing after it.
    std::memcpy(doc_->description.data, "abc", 3);
    std::string shown;
    testsupport::FormScript script{{[&](VyrForm *f) {
        char text[100];
        vyrObjGetText(f, kDescriptionField, text, sizeof text);
        shown = text;
        vyrObjSetText(f, kDescriptionField, "Squares of one to six");
        vyrObjSelect(f, kLockedChoice, 1);
        pfTestPostClick(f->clientWindow, kInfoOk);
    }}};
    script.start();
    EXPECT_EQ(drawingInfoDialog(doc_), 1);
    EXPECT_EQ(shown, "abc");
    // The text has 21 characters and is stored with its closing zero, which also lets the next
    // check read it as a C string.
    ASSERT_EQ(doc_->description.count, 22);
    EXPECT_STREQ(static_cast<const char *>(doc_->description.data), "Squares of one to six");
    EXPECT_EQ(doc_->drawLockedNormally, 1);
    // The mark was cleared at the start, so 0 here means that neither edit set it.
    EXPECT_EQ(doc_->modified, 0);

    // Cancelled, nothing changes.
    testsupport::FormScript cancel{{[](VyrForm *f) {
        // Both values differ from what is stored, so either one being taken over in spite of
        // Cancel would show below.
        vyrObjSetText(f, kDescriptionField, "other");
        vyrObjSelect(f, kLockedChoice, 0);
        pfTestPostClick(f->clientWindow, kInfoCancel);
    }}};
    cancel.start();
    EXPECT_EQ(drawingInfoDialog(doc_), 0);
    EXPECT_STREQ(static_cast<const char *>(doc_->description.data), "Squares of one to six");
    EXPECT_EQ(doc_->drawLockedNormally, 1);
}

}  // namespace
