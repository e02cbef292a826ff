// A macro fills a worksheet, the worksheet's line chart command charts it,
// and the picture export writes the chart in every format; the programs
// that read those formats (Ghostscript, tiffinfo, ImageMagick, wmf2svg,
// hp2xx) read what was written. Printing from a macro never waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
#include "app/chart/kinddialogs.h"
#include "app/plot/chartscene.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/files/exportdlg.h"
#include "app/render2d/renderers2d.h"
#include "app/shell/hooks.h"
#include "app/shell/startup.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrvgc.h"
#include "platform/pf_form.h"
#include "platform/pf_print.h"
#include "platform/pf_window.h"
#include "tests/layer/graphics/test_bitmap_support.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Output and exit status of a shell command.
struct Result {
    // The exit code, or -1 when the command could not be started or was ended by a signal, so
    // neither passes for a success.
    int status;
    std::string out;
};
// Runs the command through popen and collects its output until the pipe closes; errors are folded
// in where the command leaves them to this redirection, so a failed expectation can print what the
// program said.
Result shell(const std::string &command) {
    Result r{-1, ""};
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    // The exit status is known only once the pipe is closed, so the reading loop has to be
    // finished first.
    const int rc = pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}
// The shell's own "command -v" exits with 0 only when it finds the program.
bool have(const char *program) { return shell(std::string("command -v ") + program).status == 0; }

// What the macros said so far, in order. Each SAY arrives as a box whose text begins with a
// ten-character prefix, which is cut off; other boxes are passed over.
std::vector<std::string> said() {
    std::vector<std::string> out;
    for (const std::string &b : testsupport::titledBoxTexts())
        if (b.rfind("REXX SAY:|", 0) == 0) out.push_back(b.substr(10));
    return out;
}

// Joins the lines into one text for a failure message.
std::string all(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines) s += l + "\n";
    return s;
}

// The export settings are reached through pointers into the running program, so a test that sets
// one changes it for whatever runs next. The fixture keeps the four values and puts them back.
class PictureExport : public testsupport::ChartSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ChartSession::SetUp());
        const PictureExportSettings &s = pictureExportSettings();
        // The order here (row, resolution, depth, fonts) is the one TearDown reads by index;
        // change both together.
        saved_ = {*s.row, *s.resolution, *s.depth, *s.embedFonts};
    }
    void TearDown() override {
        const PictureExportSettings &s = pictureExportSettings();
        *s.row = saved_[0], *s.resolution = saved_[1], *s.depth = saved_[2], *s.embedFonts = saved_[3];
        ChartSession::TearDown();
    }
    // Puts the macro into a file with a leading REXX comment and runs it; the tests take 1 as
    // success. Each call overwrites the same case.zcd.
    int run(const std::string &body) {
        const std::string path = dir_ + "/case.zcd";
        testpaths::writeFile(path, "/* */\n" + body + "\n");
        return vyrRexxRun(nullptr, path.c_str());
    }
    // The macro's worksheet charted by the line chart command: its drawing.
    DrawingDoc *chart() {
        const int ran = run(
            "w = ZM_OPENTAB()\n"
            "call ZM_WRITECELL w, 0, 1, 'Time'\ncall ZM_WRITECELL w, 0, 2, 'Growth'\n"
            "call ZM_WRITECELL w, 0, 3, 'Decay'\n"
            "do l = 1 to 24\n"
            "  call ZM_WRITECELL w, l, 1, l / 2\n"
            "  call ZM_WRITECELL w, l, 2, (l * l) / 48\n"
            "  call ZM_WRITECELL w, l, 3, 12 / l\n"
            "end\n"
            "call ZM_SETCOLTYP w, 'XL', 1\ncall ZM_SETCOLTYP w, 'YL', 2\ncall ZM_SETCOLTYP w, 'YL', 3\n"
            "call ZM_SELECT w, 1, 24, 1, 3\nsay w");
        EXPECT_EQ(ran, 1);
        const std::vector<std::string> numbers = said();
        // The last line said is the worksheet's number. Without one, or without a window of that
        // number, the result is null, which the test asserts on before it goes on.
        if (numbers.empty()) return nullptr;
        VyrWindow *sheet = vyrRexxWindowByNumber(std::atol(numbers.back().c_str()));
        if (!sheet) return nullptr;
        // The line chart's dialog, answered with its settings as they stand.
        testsupport::FormScript dialog{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kLineOk); }}};
        return chartWith(lineChartCmd, sheet, dialog);
    }
    std::vector<int16_t> saved_;
};

// Two passes over the same files: the first exports each row of the table and has a reader accept
// it, the second turns some of these files into PNGs and counts coloured pixels. The second pass
// needs the names the first one gave.
TEST_F(PictureExport, EveryFormatOfAChartIsReadByItsOwnReader) {
    DrawingDoc *doc = chart();
    ASSERT_NE(doc, nullptr) << testsupport::titledBoxTexts().size();
    ASSERT_NE(doc->chart, nullptr);
    ASSERT_EQ(doc->chart->data.rowCount, 24);
    ASSERT_GT(objListCount(doc->objects, 1), 20) << all(testsupport::titledBoxTexts());
    // The bitmap rows below expect exactly 544 x 327 pixels, so the resolution is fixed before
    // anything is exported.
    const PictureExportSettings &s = pictureExportSettings();
    *s.resolution = 100;

    struct Case {
        // Passed to the export command as the format to write, and part of the file's name.
        int16_t row;
        const char *extension;
        // Stored in the depth setting before the export. For the BMP rows 2 gives 8 bits per pixel
        // and 4 gives 24, as their expected texts show.
        int16_t depth;
        const char *reader;  // a command on the file ("%s"); empty: the bytes are checked here
        // An empty text is found in any output, so for the WMF row the exit status alone decides:
        // grep fails when the SVG holds no "<" at all.
        const char *expect;  // what the reader prints
    } cases[] = {
        {0, "GEM", 0, "file %s", "GEM Metafile"},
        {1, "GEM", 0, "file %s", "GEM Metafile"},
        {2, "CLP", 0, "", ""},
        {3, "WMF", 0, "wmf2svg -o %s.svg %s && grep -c '<' %s.svg", ""},
        {4, "MET", 0, "", ""},
        {5, "PS", 0, "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox %s", "%%HiResBoundingBox"},
        {6, "EPS", 0, "gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=bbox %s", "%%HiResBoundingBox"},
        {7, "EPS", 0, "gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=bbox %s", "%%HiResBoundingBox"},
        {8, "PLT", 0, "hp2xx -q -m png -f %s.png %s && identify %s.png", "PNG"},
        // After a prolog of the Illustrator painting operators.
        {9, "AI", 0, "cat AI88 %s SHOWPAGE | gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox -", "%%HiResBoundingBox"},
        {10, "AI", 0, "cat AI88 %s SHOWPAGE | gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox -", "%%HiResBoundingBox"},
        {11, "BMP", 2, "file %s", "PC bitmap, OS/2 2.x format, 544 x 327 x 8"},
        {11, "BMP", 4, "file %s", "PC bitmap, OS/2 2.x format, 544 x 327 x 24"},
        {12, "TIF", 1, "tiffinfo %s", "Image Width"},
        {12, "TIF", 4, "tiffinfo %s", "Bits/Sample: 8"},
        {13, "PCX", 0, "identify %s", "PCX"},
        {13, "PCX", 2, "identify %s", "PCX"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.extension + " depth " + std::to_string(c.depth));
        *s.depth = c.depth;
        // Row and depth are both in the name, so the two BMP exports become chart11d2.BMP and
        // chart11d4.BMP and do not overwrite each other. The export gets the name without its
        // extension and adds it.
        const std::string base = dir_ + "/chart" + std::to_string(c.row) + "d" + std::to_string(c.depth);
        const std::string file = base + "." + c.extension;
        ASSERT_EQ(exportRowCmd(doc, c.row, base.c_str(), 0), 1) << testsupport::titledBoxTexts().size();
        ASSERT_TRUE(fs::exists(file));
        EXPECT_GT(fs::file_size(file), 100u);
        const std::string bytes = testpaths::readFile(file);
        // A first look at the bytes themselves. Row 4 is compared from its third byte on; rows
        // without a case here have passed only the size check so far.
        switch (c.row) {
        case 0:
        case 1: EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFF", 2)) << "the GEM header's first word"; break;
        case 4: EXPECT_EQ(bytes.substr(2, 3), std::string("\xD3\xA8\xA8", 3)) << "a document begins"; break;
        default: break;
        }
        // Rows 2 and 4 name no reader and are finished here.
        if (!*c.reader) continue;
        // The first word of the command is the program to look for. The AI rows begin with cat,
        // but the program that judges them is gs at the end of the pipe.
        std::string program(c.reader, std::string(c.reader).find(' '));
        if (program == "cat") program = "gs";
        if (!have(program.c_str())) {
            // A missing reader fails the test, yet the remaining formats are still tried.
            ADD_FAILURE() << program << " is missing (scripts/install-deps)";
            continue;
        }
        std::string command = c.reader;
        // Each %s becomes the quoted path; the shell joins a suffix to it, so %s.svg turns into
        // '/dir/chart3d0.WMF'.svg. The loop ends because the path itself holds no %s.
        for (size_t at; (at = command.find("%s")) != std::string::npos;) command.replace(at, 2, "'" + file + "'");
        // The AI rows are fed to gs as three parts in this order: the prolog that defines the
        // operators, the drawing that uses them, and a showpage. The page has to be ended for the
        // bbox device to print its box.
        if (size_t at = command.find("AI88"); at != std::string::npos)
            command.replace(at, 4, "'" + testpaths::dataDir() + "/export/ai88.ps'");
        if (size_t at = command.find("SHOWPAGE"); at != std::string::npos) {
            testpaths::writeFile(dir_ + "/showpage.ps", "showpage\n");
            command.replace(at, 8, "'" + dir_ + "/showpage.ps'");
        }
        // In a pipe the shell returns the last command's status, so for the AI rows it is the one
        // of gs.
        const Result r = shell(command);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << command << "\n" << r.out;
    }
    // Drawn by those programs, the series keep their red and blue.
    const struct {
        // A file left by the first pass, named by row and depth; a change to the table above must
        // keep these names.
        const char *file;
        const char *render;  // makes "%s.png" of the file
    } drawn[] = {
        {"chart3d0.WMF", "wmf2gd -t png -o %s.png %s"},
        {"chart5d0.PS", "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r100 -sOutputFile=%s.png %s"},
        {"chart6d0.EPS", "gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=png16m -r100 -sOutputFile=%s.png %s"},
        // The driver's pens: 6 the reds, 8 the blues.
        {"chart8d0.PLT", "hp2xx -q -m png -c 11111234 -f %s.png %s"},
        {"chart11d2.BMP", "gdk-pixbuf-thumbnailer -s 544 %s %s.png"},
        {"chart11d4.BMP", "gdk-pixbuf-thumbnailer -s 544 %s %s.png"},
        {"chart12d1.TIF", "/usr/bin/convert %s %s.png"},
        {"chart12d4.TIF", "/usr/bin/convert %s %s.png"},
        {"chart13d2.PCX", "/usr/bin/convert %s %s.png"},
    };
    for (const auto &d : drawn) {
        SCOPED_TRACE(d.file);
        const std::string file = dir_ + "/" + d.file;
        std::string command = d.render;
        for (size_t at; (at = command.find("%s")) != std::string::npos;) command.replace(at, 2, "'" + file + "'");
        const Result r = shell(command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.out;
        // Every render command has written its picture beside the export, under the same name with
        // .png added.
        const bmptest::Decoded picture = bmptest::decodeWithMagick(file + ".png", dir_);
        ASSERT_GT(picture.width, 0) << command;
        int red = 0, blue = 0;
        // Only nearly pure colours count: 0xFF0000 is red, while a softened edge such as 0xFF8080
        // has 128 in green and blue and is left out. Each comparison adds 0 or 1.
        for (const uint32_t c : picture.rgb) {
            const uint32_t R = c >> 16 & 0xFF, G = c >> 8 & 0xFF, B = c & 0xFF;
            red += R > 200 && G < 60 && B < 60;
            blue += B > 200 && R < 60 && G < 60;
        }
        EXPECT_GT(red, 50) << command;
        EXPECT_GT(blue, 50) << command;
    }
    // For looking at the results by eye: with this variable set, a grab of the chart's window and
    // the whole directory are copied to /tmp.
    if (std::getenv("ZELK_KEEP_EXPORTS")) {
        pfFormGrab(doc->window->frameWindow, (dir_ + "/screen.png").c_str());
        std::system(("cp -r " + dir_ + " /tmp/export_keep").c_str());
    }
    // Nothing but the exports and what the readers made.
    for (const auto &e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().rfind(".zelk-", 0), 0u) << e.path();
    EXPECT_FALSE(fs::exists(dir_ + "/ZELKEPRV.TMP"));
}

TEST_F(PictureExport, PrintingFromAMacroWithoutAPrinterTellsAndGoesOn) {
    const std::vector<PfPrintQueue> none;
    // An empty list stands for a machine without printers, whatever the real one has. It is taken
    // back right after the run, before the first assertion that could leave the test early.
    pfPrintSetStandInQueues(&none, "");
    const int ran = run("g = ZM_OPENGRAPH()\ncall ZM_PRINTGRAPH g\nsay 'went on'");
    pfPrintSetStandInQueues(nullptr, "");
    EXPECT_EQ(ran, 1);
    const std::vector<std::string> lines = said();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "went on");
    // One message that no printer is set up; no dialog was opened.
    int printerBoxes = 0;
    // Every box that is not a SAY counts as a message about the printer, so "went on" is not
    // counted and a second message would fail the test.
    for (const std::string &b : testsupport::titledBoxTexts()) printerBoxes += b.rfind("REXX SAY:|", 0) != 0;
    EXPECT_EQ(printerBoxes, 1);
}

TEST_F(PictureExport, TheProgramOnAMacroThatPrintsEndsWithoutWaiting) {
    if (!pfPrintQueues().empty()) GTEST_SKIP() << "a printer is set up: the page would be printed";
    testpaths::writeFile(dir_ + "/print.zcd",
                         "/* */\ng = ZM_OPENGRAPH()\ncall ZM_PRINTGRAPH g\nsay 'printed'\ncall ZM_ENDPROG\n");
    // A program that waited for an answer is killed and fails the test.
    const std::string cmd = "cd / && ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen timeout -k 5 60 '" +
                            testpaths::binDir() + "/zelk' '" + dir_ + "/print.zcd' 2>&1";
    const Result r = shell(cmd);
    EXPECT_EQ(r.status, 0) << "124 is a timeout\n" << r.out;
    EXPECT_NE(r.out.find("printed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("macro function"), std::string::npos) << r.out;
}

}  // namespace
