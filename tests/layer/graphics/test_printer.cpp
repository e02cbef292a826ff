// The printer device: queues as the dialog lists them, selection, job
// properties kept per queue, jobs written to PDF files (read back with
// poppler's tools), the page scaling, and every way out releasing the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrprinter.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_gfx.h"
#include "platform/pf_print.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

// In 0xRRGGBB order: rgb4() splits it for drawing and reddish() looks for it in rendered pages.
constexpr uint32_t kRed = 0xFF0000;

constexpr auto &alerts = testsupport::boxTexts;

// What the settings hook does for the next dialog.
struct DialogAnswer {
    bool accept = true;
    PfPrintSettings settings;
    int shown = 0;
};
// A global because the hook is a plain function with no context argument. SetUp() puts a fresh one
// here, so answers and counts do not pass from one test to the next.
DialogAnswer g_answer;

// Counts the dialog before it looks at the answer, so a cancelled one counts too. The settings are
// written only on acceptance; a cancel leaves them as they came in.
bool answerDialog(const PfPrintQueue &, PfPrintSettings *settings) {
    ++g_answer.shown;
    if (g_answer.accept) *settings = g_answer.settings;
    return g_answer.accept;
}

PfPrintQueue queue(const std::string &name, const std::string &comment, const std::string &driver = "Generic") {
    return PfPrintQueue{name, name, comment, driver};
}

// True when the file can be opened for reading; whether it can be run is not looked at.
bool haveTool(const char *path) { return std::ifstream(path).good(); }

// Runs a command through the shell and returns what it wrote to both output streams. The exit code
// is dropped, so a failed tool shows as text lacking what the test looks for. Successive calls
// share one file, removed first so that old output cannot be taken for new.
std::string runOutput(const std::string &command, const std::string &scratch) {
    const std::string out = scratch + "/tool-output.txt";
    std::remove(out.c_str());
    const int rc = std::system((command + " >'" + out + "' 2>&1").c_str());
    (void)rc;
    return testpaths::readFile(out);
}

// A field of pdfinfo's report ("Pages", "Page size"), trimmed.
std::string pdfField(const std::string &info, const std::string &field) {
    // The name is matched at the start of a line together with its colon, so a search for "Page"
    // would not stop at "Pages:". A report without the field gives an empty string.
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(field + ":", 0) == 0) {
            std::string v = line.substr(field.size() + 1);
            // A value of blanks alone makes find_first_not_of return npos, and the erase then
            // empties it.
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
    return {};
}

// The page size in points that pdfinfo reports.
void pdfPageSize(const std::string &info, double *w, double *h) {
    *w = *h = 0;
    // Reads the two numbers of a value such as "595.28 x 841.89 pts". For a missing field nothing
    // is converted and both stay 0.
    std::sscanf(pdfField(info, "Page size").c_str(), "%lf x %lf", w, h);
}

// A page rendered by poppler: 0xRRGGBB per pixel, top row first.
struct Rendered {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    // Rows lie one after the other: in a picture 100 wide, (5, 2) is element 205. Callers keep x
    // and y inside the picture.
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Renders page 1 through a PPM file in the scratch folder. A tool that did not run or a file cut
// short gives a picture of width 0, which the caller must rule out before using at().
Rendered render(const std::string &pdf, int dpi, const std::string &scratch) {
    Rendered r;
    const std::string base = scratch + "/rendered";
    std::remove((base + ".ppm").c_str());
    runOutput("/usr/bin/pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "'",
              scratch);
    const std::string bytes = testpaths::readFile(base + ".ppm");
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> r.width >> r.height >> maxValue;
    // An absent file reads as an empty string and fails here on the magic. A maximum of 255 means
    // one byte per sample, which the offsets below count on.
    if (magic != "P6" || maxValue != 255) return Rendered{};
    // Exactly one whitespace byte parts the header from the samples. Skipping more would eat
    // samples that happen to have the value of a blank or newline.
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t n = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
    if (bytes.size() < start + 3 * n) return Rendered{};
    r.rgb.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Read as unsigned bytes: a plain char of 0x80 or more could be negative and would spread
        // its sign over the other channels.
        const auto *p = reinterpret_cast<const uint8_t *>(bytes.data() + start + 3 * i);
        r.rgb[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return r;
}

// The bounding box of the pixels a test asks for; w 0 when there are none.
struct Extent {
    int x = 0, y = 0, w = 0, h = 0;
};
template <typename Pred>
Extent extentOf(const Rendered &r, Pred wanted) {
    // The box starts inside out, so the first wanted pixel sets all four edges, and an x1 still at
    // -1 after the scan means there was none.
    int x0 = r.width, y0 = r.height, x1 = -1, y1 = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (wanted(r.at(x, y))) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    // Both edges are inclusive, hence the 1: columns 10 to 12 give a width of 3.
    return Extent{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The margins accept small colour changes but leave out blended edges: half red over white is
// 0xFF8080, whose green of 128 is too high. An extent can lose a pixel that way, which the size
// checks allow for.
bool reddish(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 60 && (c & 0xFF) < 60; }
// A red of 255 fails the first test, so the red box and the black word on one page are measured
// apart.
bool dark(uint32_t c) { return (c >> 16 & 0xFF) < 100 && (c >> 8 & 0xFF) < 100 && (c & 0xFF) < 100; }

VyrRgb4 rgb4(uint32_t c) {
    return VyrRgb4{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
}

// Starts the GUI and the devices for each test and owns the contexts open() makes: a test ends or
// aborts its job, and TearDown() releases and closes the contexts themselves.
class Printer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("Zelk"));
        // The library is optional: without it the tests still count alerts but do not check their
        // words.
        library_ = vyrRsrcOpen((testpaths::binDir() + "/ZELK.LIB").c_str()) == 1;
        vyrDevInit();
        g_answer = DialogAnswer{};
        pfPrintSetSettingsHook(answerDialog);
        // No default is named, so LASER, the first listed, is selected, though sorting by comment
        // puts it in row 1 behind INK.
        useQueues({queue("LASER", "Office laser"), queue("INK", "Colour inkjet")}, "");
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        for (VyrVgc *v : contexts_) {
            // Parameter 2 releases a printer record the test left in place, before the context
            // goes. After a finished job there is none and the call does nothing.
            vyrVgcSetParam(v, 2, 0);
            vyrVgcClose(v);
        }
        contexts_.clear();
        // This also drops the job properties kept per queue, which would otherwise set the paper
        // of a later test's jobs.
        vyrDevExit();
        pfPrintSetSettingsHook(nullptr);
        pfPrintSetStandInQueues(nullptr, "");
        if (library_) vyrRsrcClose();
        pfGuiStop();
    }

    static void useQueues(const std::vector<PfPrintQueue> &queues, const std::string &defaultQueue) {
        pfPrintSetStandInQueues(&queues, defaultQueue);
    }

    // A printer context for an upright A4 drawing, its queues read.
    VyrVgc *open() {
        VyrVgc *v = vyrVgcOpen(kVyrDevPrinter, 0, nullptr, 0);
        EXPECT_NE(v, nullptr);
        if (!v) return nullptr;
        // Listed before the queues are read, so TearDown() closes the context even when a later
        // step fails.
        contexts_.push_back(v);
        // At 600 units per centimetre, offsets of half the drawing put the world's origin at its
        // middle: 2 * 6300 / 600 is 21 cm and 2 * 8910 / 600 is 29.7 cm.
        v->unitsPerCm = 600;
        v->worldOffsetX = 6300;
        v->worldOffsetY = 8910;
        EXPECT_EQ(vyrPrnOpen(v), 1);
        return v;
    }

    // The texts of the display list, the default one marked with a "*".
    static std::vector<std::string> shown(VyrVgc *v) {
        std::vector<std::string> out;
        const VyrArray *list = vyrPrnQueueList(v);
        if (!list) return out;
        for (int32_t i = 0; i < list->count; ++i) {
            const auto *e = static_cast<const VyrPrnListEntry *>(vyrArrayAt(const_cast<VyrArray *>(list), i));
            out.push_back(std::string(e->isDefault ? "*" : "") + e->text);
        }
        return out;
    }

    // A job into a PDF file, started; null after a failure.
    VyrVgc *startPdf(const std::string &file, int16_t scale = 100, int16_t copies = 1, int32_t queueIndex = -1) {
        VyrVgc *v = open();
        if (!v) return nullptr;
        // A negative index keeps the queue that opening selected; others are rows of the sorted
        // list.
        if (queueIndex >= 0) vyrVgcSetParam(v, 1, queueIndex);
        EXPECT_EQ(vyrPrnSetFile(v, file.c_str()), 1);
        const VyrRect page{0, 0, 12600, 17820};
        if (vyrPrnStartJob(v, &page, scale, copies) != 1) return nullptr;
        return v;
    }

    // A red box of w × h world units centred on the drawing.
    static void redBox(VyrVgc *v, int16_t w, int16_t h) {
        v->fill = vyrFillDefault;
        v->fill.rgb = rgb4(kRed);
        // Half of the size goes to each side of the origin, so an odd size comes out one unit
        // short: 5 gives -2 to 2.
        const VyrBox box{static_cast<int16_t>(-w / 2), static_cast<int16_t>(-h / 2), static_cast<int16_t>(w / 2),
                         static_cast<int16_t>(h / 2)};
        vyrVgcBar(v, &box);
    }

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    bool havePoppler() const { return haveTool("/usr/bin/pdfinfo") && haveTool("/usr/bin/pdftoppm"); }

    std::vector<VyrVgc *> contexts_;
    bool library_ = false;
    std::string dir_;
    testsupport::BoxRecorder boxRecorder_;
};

struct ListCase {
    const char *what;
    std::vector<PfPrintQueue> queues;
    std::string defaultQueue;
    std::vector<std::string> expected;
};

// Rows are ordered by comment, not by the text shown. LASER has no comment and shows its name
// instead, so it stands before "Big plotter" although L follows B.
TEST_F(Printer, ListsQueuesByCommentWithTheDefaultMarked) {
    const std::string longName = "Department-Colour-Laser-Third-Floor";
    const std::vector<ListCase> cases = {
        {"the system's default is selected",
         {queue("INK", "Office inkjet"), queue("LASER", ""), queue("PLOT", "Big plotter")},
         "LASER",
         {"*LASER", "Big plotter", "Office inkjet"}},
        {"without a default the first one listed, before sorting",
         {queue("ZED", "b queue"), queue("ALPHA", "a queue")},
         "",
         {"a queue", "*b queue"}},
        {"a default the system does not list selects the first one",
         {queue("ZED", "b queue"), queue("ALPHA", "a queue")},
         "GONE",
         {"a queue", "*b queue"}},
        {"names are kept whole", {queue("SHORT", "z"), queue(longName, "")}, longName, {"*" + longName, "z"}},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before open(), which is when the queues are read.
        useQueues(c.queues, c.defaultQueue);
        VyrVgc *v = open();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(shown(v), c.expected);
        EXPECT_EQ(vyrVgcQueryParam(v, 0), static_cast<int32_t>(c.expected.size()));
    }
}

TEST_F(Printer, SetParamOneSelectsARowOfTheList) {
    VyrVgc *v = open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(shown(v), (std::vector<std::string>{"Colour inkjet", "*Office laser"}));
    vyrVgcSetParam(v, 1, 0);
    EXPECT_EQ(shown(v), (std::vector<std::string>{"*Colour inkjet", "Office laser"}));
    // With two rows, 2 is the first past the end. Such rows leave the selection where it was.
    for (int32_t outside : {-1, 2, 100000}) vyrVgcSetParam(v, 1, outside);
    EXPECT_EQ(shown(v), (std::vector<std::string>{"*Colour inkjet", "Office laser"}));
}

TEST_F(Printer, OutOfMemoryIsAlertedAndLeavesNoRecord) {
    VyrVgc *v = vyrVgcOpen(kVyrDevPrinter, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);
    contexts_.push_back(v);
    // Fails one allocation and no more, so it stands directly before the call under test, and the
    // same context can open its printer afterwards.
    vyrMemFailNext();
    EXPECT_EQ(vyrPrnOpen(v), 0);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_EQ(alerts().size(), 1u);

    ASSERT_EQ(vyrPrnOpen(v), 1);
    vyrMemFailNext();
    // The display list takes memory of its own when asked for, so it can fail after the printer
    // has opened. The record survives that.
    EXPECT_EQ(vyrPrnQueueList(v), nullptr);
    EXPECT_EQ(alerts().size(), 2u);
    if (library_) {
        EXPECT_NE(alerts().back().find("memory"), std::string::npos);
    }
    // The list comes back on the next call.
    EXPECT_EQ(shown(v).size(), 2u);
}

TEST_F(Printer, WithoutQueuesOnlyANamedFileCanPrint) {
    useQueues({}, "");
    VyrVgc *v = open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(shown(v).empty());
    EXPECT_EQ(vyrVgcQueryParam(v, 0), 0);
    const VyrRect page{0, 0, 12600, 17820};
    // The start fails with an alert and releases the record itself, leaving the context without
    // driver state or a drawing space.
    EXPECT_EQ(vyrPrnStartJob(v, &page, 100, 1), 0);
    EXPECT_FALSE(alerts().empty());
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_EQ(v->ps, nullptr);
    // Nothing left to act on: each of these is a no-op, not a second release.
    vyrVgcSetParam(v, 2, 0);
    EXPECT_EQ(vyrPrnEndJob(v, 0), 0);
    redBox(v, 600, 600);

    const std::string pdf = path("no-printer.pdf");
    // A second context, as the first has lost its printer record. With a file named, the lack of
    // queues does not matter.
    VyrVgc *w = startPdf(pdf);
    ASSERT_NE(w, nullptr);
    redBox(w, 1200, 600);
    EXPECT_EQ(vyrPrnEndJob(w, 0), 1);
    EXPECT_EQ(w->driverState, nullptr);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    const std::string info = runOutput("/usr/bin/pdfinfo '" + pdf + "'", dir_);
    EXPECT_EQ(pdfField(info, "Pages"), "1") << info;
}

TEST_F(Printer, TheDrawingLandsAtItsSizeAndScalesWithTheJob) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    // A box 3 cm by 1.5 cm, and a word of 40 points, at full and at half scale.
    auto measure = [&](int16_t scale, Extent *box, Extent *word) {
        const std::string pdf = path("scale-" + std::to_string(scale) + ".pdf");
        VyrVgc *v = startPdf(pdf, scale);
        // A failed assertion leaves only this lambda. The extents then keep a width of 0 and the
        // checks after it fail.
        ASSERT_NE(v, nullptr);
        redBox(v, 1800, 900);
        v->text = vyrTextDefault;
        v->text.rgb = rgb4(0);
        v->text.size = 40;
        // 4000 units up is well above the box, which ends at 450, so word and box do not overlap.
        vyrVgcText(v, -3000, 4000, "MMMM");
        ASSERT_EQ(vyrPrnEndJob(v, 0), 1);
        const Rendered r = render(pdf, 100, dir_);
        ASSERT_GT(r.width, 0);
        *box = extentOf(r, reddish);
        *word = extentOf(r, dark);
    };
    Extent box100, word100, box50, word50;
    measure(100, &box100, &word100);
    measure(50, &box50, &word50);
    // At 100 dots per inch a centimetre is 39.4 pixels: the box is about 118 by 59 at full scale
    // and 59 by 30 at half.
    const double pelsPerCm = 100 / 2.54;
    EXPECT_NEAR(box100.w, 3.0 * pelsPerCm, 2);
    EXPECT_NEAR(box100.h, 1.5 * pelsPerCm, 2);
    EXPECT_NEAR(box50.w, 1.5 * pelsPerCm, 2);
    EXPECT_NEAR(box50.h, 0.75 * pelsPerCm, 2);
    ASSERT_GT(word100.w, 0);
    ASSERT_GT(word50.w, 0);
    // Only the ratio is compared, so the measures of the font in use do not matter.
    EXPECT_NEAR(static_cast<double>(word50.w) / word100.w, 0.5, 0.08);
    EXPECT_NEAR(static_cast<double>(word50.h) / word100.h, 0.5, 0.08);
}

TEST_F(Printer, CopiesAreMadeByTheJob) {
    const std::string pdf = path("copies.pdf");
    VyrVgc *v = startPdf(pdf, 100, 2);
    ASSERT_NE(v, nullptr);
    redBox(v, 600, 600);
    ASSERT_EQ(vyrPrnEndJob(v, 0), 1);
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_EQ(pdfField(runOutput("/usr/bin/pdfinfo '" + pdf + "'", dir_), "Pages"), "2");
}

TEST_F(Printer, JobPropertiesAreKeptForTheirQueueAndDriver) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils are not installed";
    // Sorted, INK ("Colour inkjet") is row 0 and LASER row 1.
    g_answer.settings.paperWidthMm = 148;
    g_answer.settings.paperHeightMm = 210;
    g_answer.settings.landscape = true;
    {
        VyrVgc *v = open();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(vyrPrnJobProperties(v, 1), 1);
        EXPECT_EQ(g_answer.shown, 1);
        // The record goes here, so the properties can reach the next job only from a store outside
        // it.
        vyrVgcSetParam(v, 2, 0);
        EXPECT_EQ(v->driverState, nullptr);
    }
    auto pageOf = [&](const std::string &name, int32_t row) {
        const std::string pdf = path(name);
        VyrVgc *v = startPdf(pdf, 100, 1, row);
        EXPECT_NE(v, nullptr);
        if (!v) return std::pair<double, double>{0, 0};
        EXPECT_EQ(vyrPrnEndJob(v, 0), 1);
        double w, h;
        pdfPageSize(runOutput("/usr/bin/pdfinfo '" + pdf + "'", dir_), &w, &h);
        return std::pair<double, double>{w, h};
    };
    const auto laser = pageOf("laser.pdf", 1);
    EXPECT_NEAR(laser.first, 210 / 25.4 * 72, 1);  // A5 across
    EXPECT_NEAR(laser.second, 148 / 25.4 * 72, 1);
    const auto ink = pageOf("ink.pdf", 0);
    // INK has no properties kept, so its page follows the upright drawing and is taller than the
    // 595 points of A5.
    EXPECT_LT(ink.first, ink.second);
    EXPECT_GT(ink.second, 210 / 25.4 * 72 + 10);

    // The same queue with another driver does not take them.
    useQueues({queue("LASER", "Office laser", "Other"), queue("INK", "Colour inkjet")}, "");
    const auto redriven = pageOf("redriven.pdf", 1);
    EXPECT_LT(redriven.first, redriven.second);

    // Nor after the devices' clean-up.
    useQueues({queue("LASER", "Office laser"), queue("INK", "Colour inkjet")}, "");
    vyrDevExit();
    const auto forgotten = pageOf("forgotten.pdf", 1);
    EXPECT_LT(forgotten.first, forgotten.second);
}

TEST_F(Printer, ACancelledJobPropertiesDialogKeepsNothing) {
    g_answer.accept = false;
    g_answer.settings.landscape = true;
    VyrVgc *v = open();
    ASSERT_NE(v, nullptr);
    vyrVgcSetParam(v, 0, 1);  // the slot's way in: the same dialog
    EXPECT_EQ(g_answer.shown, 1);
    EXPECT_EQ(vyrPrnJobProperties(v, 1), 0);
    // The cancelled answer asked for landscape, so finding it here would mean it was kept.
    EXPECT_FALSE(pfPrintSettingsOf(queue("LASER", "Office laser")).landscape);
    EXPECT_EQ(vyrPrnJobProperties(v, 2), 0);  // no such row: no dialog
    EXPECT_EQ(g_answer.shown, 2);
}

struct LandscapeCase {
    bool paperAcross;
    int16_t offsetX, offsetY;
    int16_t expected;
};

TEST_F(Printer, TheDrawingTurnsWhenItsShapeDiffersFromThePaper) {
    const std::vector<LandscapeCase> cases = {
        {false, 6300, 8910, 0},
        {false, 8910, 6300, 1},
        {true, 6300, 8910, 1},
        {true, 8910, 6300, 0},
    };
    int n = 0;
    for (const LandscapeCase &c : cases) {
        SCOPED_TRACE(n);
        // Accepted below for row 1, which is then selected so that the job takes this paper.
        g_answer.settings = PfPrintSettings{210, 297, c.paperAcross};
        VyrVgc *v = open();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(vyrPrnJobProperties(v, 1), 1);
        // A drawing is wide when its x offset is the larger, and it is turned when that differs
        // from the paper: 8910 by 6300 gives 1 on upright paper and 0 on paper lying across.
        v->worldOffsetX = c.offsetX;
        v->worldOffsetY = c.offsetY;
        vyrVgcSetParam(v, 1, 1);
        ASSERT_EQ(vyrPrnSetFile(v, path("turn" + std::to_string(n++) + ".pdf").c_str()), 1);
        ASSERT_EQ(vyrPrnStartJob(v, nullptr, 100, 1), 1);
        EXPECT_EQ(v->deviceWidth > v->deviceHeight, c.paperAcross);
        EXPECT_EQ(v->landscape, c.expected);
        EXPECT_EQ(vyrPrnEndJob(v, 1), 1);
    }
}

// With no properties for the queue the paper itself becomes wide or tall, so the drawing need not
// turn and landscape stays 0 both times.
TEST_F(Printer, AFilesPageTakesTheDrawingsShapeWhenNoSettingsAreKept) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        VyrVgc *v = open();
        ASSERT_NE(v, nullptr);
        v->worldOffsetX = wide ? 8910 : 6300;
        v->worldOffsetY = wide ? 6300 : 8910;
        ASSERT_EQ(vyrPrnSetFile(v, path(wide ? "wide.pdf" : "tall.pdf").c_str()), 1);
        ASSERT_EQ(vyrPrnStartJob(v, nullptr, 100, 1), 1);
        EXPECT_EQ(v->deviceWidth > v->deviceHeight, wide);
        EXPECT_EQ(v->landscape, 0) << "drawn upright";
        EXPECT_EQ(vyrPrnEndJob(v, 1), 1);
    }
}

TEST_F(Printer, RoundedCornersKeepTheirSizeOnPaper) {
    VyrVgc *v = startPdf(path("round.pdf"));
    ASSERT_NE(v, nullptr);
    v->fill = vyrFillBlack;
    // A 4 cm square whose corners are rounded by 0.4 cm.
    const VyrBox box{-1200, -1200, 1200, 1200};
    vyrVgcRoundBoxFill(v, &box);
    int16_t left, top;
    vyrVgcMap(v, 0, -1200, -1200, &left, &top);
    const double pelsPerCm = v->scaleX * 600;
    auto at = [&](double cmIn) {
        const auto d = static_cast<int16_t>(cmIn * pelsPerCm);
        // The context's y runs down the page; the space's up from the bottom.
        return pfGfxPixel(v->ps, left + d, top - d);
    };
    // An arc of radius 0.4 cm crosses the diagonal 0.4 * (1 - 0.707), about 0.117 cm, in from both
    // sides, so 0.08 still falls on paper and 0.2 on the box.
    EXPECT_EQ(at(0.08), 0xFFFFFFu);  // inside the corner's curve: paper
    EXPECT_EQ(at(0.2), 0u);          // beyond it: the box
    EXPECT_EQ(pfGfxPixel(v->ps, left + static_cast<int16_t>(2 * pelsPerCm), top - 1), 0u);
    EXPECT_EQ(vyrPrnEndJob(v, 1), 1);
}

TEST_F(Printer, LargeScalesKeepTheirRatio) {
    for (int16_t scale : {100, 400, 999, 5000}) {
        SCOPED_TRACE(scale);
        VyrVgc *v = startPdf(path("big" + std::to_string(scale) + ".pdf"), scale);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->zoom, scale / 100.0, 1e-9);
        const double expected = 100 * v->scaleX;
        // One device unit is allowed for rounding, and 0.2 percent more because an error in the
        // ratio grows with the value.
        EXPECT_NEAR(vyrVgcMapX(v, 0, 100), expected, 1.0 + expected * 0.002);
        EXPECT_NEAR(vyrVgcMapY(v, 0, 100), expected, 1.0 + expected * 0.002);
        EXPECT_EQ(vyrPrnEndJob(v, 1), 1);
    }
}

TEST_F(Printer, AFileThatCannotBeMadeFailsTheStartAndLeavesNoRecord) {
    VyrVgc *v = open();
    ASSERT_NE(v, nullptr);
    // Naming the file succeeds even here; the missing folder shows when the job starts.
    ASSERT_EQ(vyrPrnSetFile(v, path("missing/folder/out.pdf").c_str()), 1);
    EXPECT_EQ(vyrPrnStartJob(v, nullptr, 100, 1), 0);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_EQ(v->ps, nullptr);
    EXPECT_EQ(vyrPrnEndJob(v, 0), 0);
    vyrVgcSetParam(v, 2, 0);
    EXPECT_EQ(vyrVgcQueryParam(v, 0), 0);
    EXPECT_EQ(vyrPrnSetFile(v, "x.pdf"), 0);
    redBox(v, 600, 600);
}

TEST_F(Printer, AStandInQueueWithoutAFileCannotStart) {
    VyrVgc *v = open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vyrPrnStartJob(v, nullptr, 100, 1), 0);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_TRUE(alerts().empty());  // a device not obtained says nothing itself
}

TEST_F(Printer, EndingReportsAPageThatCouldNotBeWritten) {
    const std::string folder = path("going");
    std::filesystem::create_directory(folder);
    const std::string pdf = folder + "/out.pdf";
    VyrVgc *v = startPdf(pdf);
    ASSERT_NE(v, nullptr);
    redBox(v, 600, 600);
    // The folder goes while the job runs. The file is put in place at the end, so that is where
    // the failure shows, and the record is released all the same.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(vyrPrnEndJob(v, 0), 0);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(Printer, AnOldFileIsReplacedOnlyByAWholePage) {
    struct Case {
        const char *what;
        bool abort, replaced;
    } cases[] = {
        {"printed", false, true},
        {"aborted", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a folder of its own, so the listing at the end sees that case's files
        // alone.
        const std::string folder = path(c.what);
        std::filesystem::create_directory(folder);
        const std::string pdf = folder + "/old.pdf";
        testpaths::writeFile(pdf, "the user's page");
        VyrVgc *v = startPdf(pdf);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(testpaths::readFile(pdf), "the user's page") << "untouched while the job runs";
        redBox(v, 600, 600);
        // An abort that was asked for counts as success, so both cases return 1.
        EXPECT_EQ(vyrPrnEndJob(v, c.abort ? 1 : 0), 1);
        const std::string now = testpaths::readFile(pdf);
        EXPECT_EQ(now.rfind("%PDF", 0) == 0, c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(now, "the user's page");
        }
        std::vector<std::string> left;
        for (const auto &e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"old.pdf"}) << "no temporary file is left";
    }
}

TEST_F(Printer, AnAbortedJobLeavesNoFile) {
    const std::string pdf = path("aborted.pdf");
    VyrVgc *v = startPdf(pdf);
    ASSERT_NE(v, nullptr);
    redBox(v, 600, 600);
    EXPECT_EQ(vyrPrnEndJob(v, 1), 1);
    EXPECT_EQ(v->driverState, nullptr);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
