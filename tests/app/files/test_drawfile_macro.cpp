// The real program on a macro: a chart made from worksheet data with a style
// sheet, saved, opened again, saved again and printed into PDF files; the
// test reads the drawings and renders the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/pageformat.h"
#include "app/files/drawfile.h"
#include "app/render2d/renderers2d.h"
#include "app/render2d/xychart.h"
#include "app/chart/chartthread.h"
#include "app/plot/chartscene.h"
#include "app/plot/chartids.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "platform/pf_print.h"
#include "tests/app/chart/chartwin_fixture.h"
#include "tests/app/files/drawfile_chunks.h"

namespace {

class DrawingMacro : public chartwintest::ChartWindow {
protected:
    int run(const std::string &macro, std::string *err) {
        const std::string dir = testpaths::scratchDir();
        testpaths::writeFile(dir + "/run.zcd", macro);
        const std::string cmd = "cd / && XDG_CONFIG_HOME='" + dir + "/config' ZELK_MESSAGES=stderr " +
                                "QT_QPA_PLATFORM=offscreen timeout -k 5 120 '" + testpaths::binDir() + "/zelk' '" +
                                dir + "/run.zcd' 2>'" + dir + "/err.txt'";
        const int rc = std::system(cmd.c_str());
        *err = testpaths::readFile(dir + "/err.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // The drawing read into a fresh window, as the program opens one.
    DrawingDoc *open(const std::string &path) {
        VyrWindow *w = createDrawingWindow(0);
        DrawingDoc *d = drawingOf(w);
        pageFormatDefaults(d);
        return readDrawingFile(d, path.c_str()) ? d : nullptr;
    }
    static int32_t live(DrawingDoc *d) { return objListCount(d->objects, 1); }
    static std::string shellOutput(const std::string &command) {
        std::string out;
        FILE *p = popen((command + " 2>&1").c_str(), "r");
        if (!p) return out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
        return out;
    }
    // The page in grey at 50 dots per inch, as the bytes of its PGM file.
    static std::string rendered(const std::string &pdf, const std::string &base) {
        if (std::system(("pdftoppm -gray -r 50 -singlefile '" + pdf + "' '" + base + "'").c_str()) != 0) return {};
        return testpaths::readFile(base + ".pgm");
    }
};

TEST_F(DrawingMacro, AStyleSheetChartSurvivesSavingAndOpeningAgain) {
    const std::string dir = testpaths::scratchDir();
    // The style sheet: a line chart drawing with settings of its own.
    doc_->chart = allocChartDef();
    doc_->chart->ownerWindow = window_;
    doc_->chart->symbolSize = 0.75;
    doc_->chart->axis(kAxisY).tickLength = 0.35;
    ASSERT_EQ(saveDrawingCmd(doc_, (dir + "/style.ktl").c_str(), 0, 1), 1);

    // Without a printer the drawing prints beside its file unless told where.
    const bool noPrinter = pfPrintQueues().empty();
    const std::string printBeside = noPrinter ? "call ZM_PRINTGRAPH g\n" : "";
    std::string err;
    const int status = run("/* */\n"
                           "w = ZM_OPENTAB()\n"
                           "call ZM_SETTITLES w, 'Squares', 'of one to six'\n"
                           "do l = 1 to 6\n"
                           "  call ZM_WRITECELL w, l, 1, l\n"
                           "  call ZM_WRITECELL w, l, 2, l * l\n"
                           "end\n"
                           "call ZM_SELECT w, 1, 6, 1, 2\n"
                           "call ZM_SETCOLTYP w, 'XL', 1\n"
                           "call ZM_SETCOLTYP w, 'YL', 2\n"
                           "c = ZM_USESTYLESHEET(w, '" + dir + "/style.ktl', 0)\n"
                           "if ZM_SAVEGRAPH(c, '" + dir + "/chart.zgf') <> 1 then exit 2\n"
                           "g = ZM_OPENGRAPH('" + dir + "/chart.zgf')\n"
                           "if ZM_SAVEGRAPH(g, '" + dir + "/again.zgf') <> 1 then exit 3\n"
                           "call ZM_PRINTGRAPH g, '" + dir + "/printed.pdf'\n" +
                           printBeside +
                           "call ZM_ENDPROG\n",
                           &err);
    ASSERT_EQ(status, 0) << err;

    DrawingDoc *chart = open(dir + "/chart.zgf");
    ASSERT_NE(chart, nullptr);
    EXPECT_GT(live(chart), 10) << "the chart's axes, curve and texts";
    ASSERT_NE(chart->chart, nullptr);
    const ChartDef &c = *chart->chart;
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.symbolSize, 0.75) << "the style sheet's settings are kept";
    EXPECT_EQ(c.axis(kAxisY).tickLength, 0.35);
    EXPECT_EQ(c.titles[0].value_or(""), "Squares") << "the titles are the worksheet's";
    ASSERT_EQ(c.data.rowCount, 6) << "the data are the worksheet's";
    EXPECT_TRUE(c.data.at(6, 1) == 36.0 || c.data.at(6, 2) == 36.0);
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= live(chart); ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(chart->objects, i));
        if (o->type == kObjText) texts.emplace_back(objectText(o));
    }
    // The X axis runs to the last line's 6, the axis titles are the columns'.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "6"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Column 1"), texts.end());

    // Without its worksheet, the chart is drawn again from its record alone.
    installChartDrawingServices();
    installRenderers2d();
    enableSceneRecording();
    const int32_t before = live(chart);
    startChartThread(chart->window);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(live(chart), before);
    std::vector<std::string> redrawn;
    for (int32_t i = 1; i <= live(chart); ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(chart->objects, i));
        if (o->type == kObjText) redrawn.emplace_back(objectText(o));
    }
    EXPECT_EQ(redrawn, texts);

    DrawingDoc *again = open(dir + "/again.zgf");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(live(again), live(chart));
    ASSERT_NE(again->chart, nullptr);
    EXPECT_EQ(again->chart->data.values, c.data.values);
    // Opened and saved again, the picture and the record are the same bytes.
    const auto a = drawfiletest::chunksOf(testpaths::readFile(dir + "/chart.zgf"));
    const auto b = drawfiletest::chunksOf(testpaths::readFile(dir + "/again.zgf"));
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != kChunkWindow) {
            EXPECT_TRUE(a[i].payload == b[i].payload) << "chunk " << a[i].id;
        }

    // The page printed: one page with the chart on it, and the same page
    // beside the drawing when no file was named.
    ASSERT_TRUE(std::filesystem::exists(dir + "/printed.pdf")) << err;
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils are not installed";
    const std::string info = shellOutput("pdfinfo '" + dir + "/printed.pdf'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    // Titled after the drawing, its titles and tick labels as text.
    EXPECT_NE(info.find("Title:           again.zgf\n"), std::string::npos) << info;
    const std::string words = shellOutput("pdftotext '" + dir + "/printed.pdf' -");
    for (const char *word : {"Squares", "of one to six", "Column 1", "Column 2", "40", "5"})
        EXPECT_NE(words.find(word), std::string::npos) << word << " in: " << words;
    const std::string printed = rendered(dir + "/printed.pdf", dir + "/printed");
    ASSERT_FALSE(printed.empty());
    // The chart's lines and texts: a share of the page neither white nor empty.
    size_t inked = 0;
    for (unsigned char c : printed) inked += c < 128;
    EXPECT_GT(inked, printed.size() / 1000) << "the chart is on the page";
    EXPECT_LT(inked, printed.size() / 4);
    // Saved as again.zgf last, the drawing prints beside that name.
    if (noPrinter) {
        ASSERT_TRUE(std::filesystem::exists(dir + "/again.pdf")) << err;
        EXPECT_TRUE(rendered(dir + "/again.pdf", dir + "/beside") == printed);
    }
}

// With no printer, a macro's print without a file named goes beside the
// drawing under a name no file has: an existing PDF is never replaced, and
// the run says where the page went.
TEST_F(DrawingMacro, APrintWithoutAPrinterNeverReplacesAFile) {
    if (!pfPrintQueues().empty()) GTEST_SKIP() << "a printer is set up: the page goes to it";
    struct Case {
        const char *what;
        std::vector<std::string> existing;  // PDF files there before
        const char *made;                   // the file the page goes to; null: none
    };
    const Case cases[] = {
        {"beside a PDF of the drawing's name", {"pic.pdf"}, "pic-2.pdf"},
        {"beside that and the next", {"pic.pdf", "pic-2.pdf"}, "pic-3.pdf"},
        {"with no PDF there", {}, "pic.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testpaths::scratchDir();
        for (const std::string &name : c.existing) testpaths::writeFile(dir + "/" + name, "mine: " + name);
        std::string err;
        const int status = run("/* */\n"
                               "g = ZM_OPENGRAPH()\n"
                               "if ZM_SAVEGRAPH(g, '" + dir + "/pic.zgf') <> 1 then exit 2\n"
                               "call ZM_PRINTGRAPH g\n"
                               "call ZM_ENDPROG\n",
                               &err);
        ASSERT_EQ(status, 0) << err;
        for (const std::string &name : c.existing)
            EXPECT_EQ(testpaths::readFile(dir + "/" + name), "mine: " + name) << name << " was replaced";
        const std::string made = dir + "/" + c.made;
        EXPECT_EQ(testpaths::readFile(made).rfind("%PDF", 0), 0u) << made;
        EXPECT_NE(err.find("printed to the file " + made), std::string::npos) << err;
    }
    // An untitled drawing has nowhere to go: the no-printer alert, no file.
    const std::string dir = testpaths::scratchDir();
    std::string err;
    ASSERT_EQ(run("/* */\ng = ZM_OPENGRAPH()\ncall ZM_PRINTGRAPH g\ncall ZM_ENDPROG\n", &err), 0) << err;
    EXPECT_NE(err.find("No printer is set up, and no file was named"), std::string::npos) << err;
}

// A path longer than the program can hold is refused with the limit by every
// function that takes a file: a save answers 0, an open or print fails the
// macro, and nothing is made or replaced under the part of the name that fits.
TEST_F(DrawingMacro, APathTooLongIsRefusedByEveryFileFunction) {
    const std::string dir = testpaths::scratchDir();
    const std::string folder = dir + "/" + std::string(150, 'd');
    std::filesystem::create_directory(folder);
    const std::string stem = folder + "/" + std::string(256 - folder.size(), 'n');
    // What a save cut to 255 bytes would have replaced.
    const std::string cut = stem.substr(0, 255);
    struct Case {
        const char *what;
        std::string call;  // names the long file; the macro goes on to 'after' when it answers
        int status;        // 0: answered, 1: failed the macro
    };
    const Case cases[] = {
        {"ZM_SAVEGRAPH", "say 'answered' ZM_SAVEGRAPH(g, '" + stem + ".zgf')", 0},
        {"ZM_SAVETAB", "say 'answered' ZM_SAVETAB(w, '" + stem + ".ztf')", 0},
        {"ZM_OPENGRAPH", "x = ZM_OPENGRAPH('" + stem + ".zgf')", 1},
        {"ZM_OPENTAB", "x = ZM_OPENTAB('" + stem + ".ztf')", 1},
        {"ZM_PRINTGRAPH", "call ZM_PRINTGRAPH g, '" + stem + ".pdf'", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testpaths::writeFile(cut, "mine");
        std::string err;
        const int status = run("/* */\n"
                               "g = ZM_OPENGRAPH()\n"
                               "w = ZM_OPENTAB()\n" +
                                   c.call + "\nsay 'after'\ncall ZM_ENDPROG\n",
                               &err);
        EXPECT_EQ(status, c.status) << err;
        EXPECT_NE(err.find("at most 255 characters"), std::string::npos) << err;
        if (c.status == 0) {
            EXPECT_EQ(err.find("SAY:: answered 1"), std::string::npos) << err;
            EXPECT_NE(err.find("SAY:: after"), std::string::npos) << err;
        }
        EXPECT_EQ(testpaths::readFile(cut), "mine");
        EXPECT_EQ(testpaths::fileNames(folder), std::vector<std::string>{cut.substr(folder.size() + 1)});
    }
}

TEST_F(DrawingMacro, AFreshChartIsSavedOpenedAndSavedAgainAsTheSameBytes) {
    installRenderer(drawXyChart);
    sheet_ = newTableDocument(0x20, 2, 2);
    ASSERT_NE(sheet_, nullptr);
    TableDoc *t = tableDocOf(sheet_);
    for (int32_t c = 1; c <= 3; ++c) {
        setCell(sheet_, 0, c, c == 1 ? "Time" : c == 2 ? "Rain" : "Snow", 0);
        for (int32_t l = 1; l <= 12; ++l) setCell(sheet_, l, c, std::to_string(l * c % 7).c_str(), 0);
        setColumnRoleFields(t, c, 1, c == 1 ? kRoleX : kRoleY, 0);
    }
    setTableSelection(sheet_, 1, 1, 12, 3, -1, 1, 1, 1);
    ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
    doc_->chart->ownerWindow = window_;
    startChartThread(window_);
    ASSERT_TRUE(waitIdle());
    const std::string dir = testpaths::scratchDir();
    ASSERT_EQ(saveDrawingCmd(doc_, (dir + "/first.zgf").c_str(), 0, 1), 1);
    DrawingDoc *back = open(dir + "/first.zgf");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(saveDrawingCmd(back, (dir + "/second.zgf").c_str(), 0, 1), 1);
    const auto a = drawfiletest::chunksOf(testpaths::readFile(dir + "/first.zgf"));
    const auto b = drawfiletest::chunksOf(testpaths::readFile(dir + "/second.zgf"));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != kChunkWindow) {
            EXPECT_TRUE(a[i].payload == b[i].payload) << "chunk " << a[i].id;
        }
}


// Writes on the X connection of an strace log from `start` to the first
// later line holding `to` (-1: a line is missing).
int displayWrites(const std::string &log, size_t start, const std::string &to) {
    const size_t connect = log.find("X11-unix");
    if (connect == std::string::npos || start == std::string::npos) return -1;
    const size_t call = log.rfind("connect(", connect);
    const std::string fd = log.substr(call + 8, log.find(',', call) - call - 8);
    const size_t end = log.find(to, start);
    if (end == std::string::npos) return -1;
    int n = 0;
    for (const char *verb : {"writev(", "write(", "sendmsg("})
        for (size_t at = log.find(verb + fd + ",", start); at < end; at = log.find(verb + fd + ",", at + 1)) ++n;
    return n;
}

// Opening and saving a drawing of 10,000 objects on a real display: what
// reaches the display is its progress forms, opened, their bar painted as
// the percentage moves, and closed; the objects add nothing.
TEST_F(DrawingMacro, OpeningAndSavingSendTheDisplayOnlyTheProgressForms) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb and strace are needed";
    const std::string dir = testpaths::scratchDir();
    // A Y scale of its own keeps the symbols of a long series.
    doc_->chart = allocChartDef();
    doc_->chart->ownerWindow = window_;
    initSeriesStyles(doc_->chart);
    ChartAxis &y = doc_->chart->axis(kAxisY);
    y.scaleMode = 1;
    y.minimum = 0;
    y.maximum = 20;
    y.tickStep = 5;
    ASSERT_EQ(saveDrawingCmd(doc_, (dir + "/symbols.ktl").c_str(), 0, 1), 1);
    std::string csv;
    for (int l = 1; l <= 1000; ++l) {
        csv += std::to_string(l);
        for (int c = 1; c <= 10; ++c) csv += "," + std::to_string((l * c) % 17 + 1);
        csv += "\n";
    }
    testpaths::writeFile(dir + "/data.csv", csv);
    std::string make = "/* */\nw = ZM_OPENTAB('" + dir + "/data.csv')\ncall ZM_SELECT w, 1, 1000, 1, 11\n"
                       "call ZM_SETCOLTYP w, 'XL', 1\n";
    for (int c = 2; c <= 11; ++c) make += "call ZM_SETCOLTYP w, 'YL', " + std::to_string(c) + "\n";
    make += "c = ZM_USESTYLESHEET(w, '" + dir + "/symbols.ktl', 0)\nif ZM_SAVEGRAPH(c, '" + dir +
            "/big.zgf') <> 1 then exit 2\ncall ZM_ENDPROG\n";
    std::string err;
    ASSERT_EQ(run(make, &err), 0) << err;
    DrawingDoc *big = open(dir + "/big.zgf");
    ASSERT_NE(big, nullptr);
    ASSERT_GE(live(big), 10000) << "a symbol for each point";

    ASSERT_EQ(std::system(("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>'" + dir +
                           "/display' >/dev/null 2>&1 & echo $! >'" + dir + "/xvfb.pid'")
                              .c_str()),
              0);
    std::string display;
    for (int i = 0; i < 100 && display.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display = testpaths::readFile(dir + "/display");
        while (!display.empty() && display.back() == '\n') display.pop_back();
    }
    testpaths::writeFile(dir + "/run.zcd", "/* */\ng = ZM_OPENGRAPH('" + dir + "/big.zgf')\nif ZM_SAVEGRAPH(g, '" +
                                               dir + "/again.zgf') <> 1 then exit 2\ncall ZM_ENDPROG\n");
    const int rc = display.empty() ? -1
                                   : std::system(("cd / && DISPLAY=:" + display + " QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME='" +
                                                  dir + "/config' ZELK_MESSAGES=stderr timeout -k 5 120 strace -f -o '" +
                                                  dir + "/trace' -e trace=connect,openat,close,rename,write,writev,sendmsg '" +
                                                  testpaths::binDir() + "/zelk' '" + dir + "/run.zcd' 2>'" + dir + "/err.txt'")
                                                     .c_str());
    std::system(("kill $(cat '" + dir + "/xvfb.pid')").c_str());
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    // (The leak checker cannot run under strace: it is off for this run.)
    ASSERT_EQ(rc, 0) << testpaths::readFile(dir + "/err.txt");
    const std::string log = testpaths::readFile(dir + "/trace");
    // At most 101 percentages each: a few writes for the form, a few for each step.
    const std::string openCall = "big.zgf\", O_RDONLY) = ";
    const size_t opened = log.rfind(openCall);  // the first open only looks at the file's type
    ASSERT_NE(opened, std::string::npos);
    const size_t fdAt = opened + openCall.size();
    const std::string fd = log.substr(fdAt, log.find('\n', fdAt) - fdAt);
    const int reading = displayWrites(log, opened, "close(" + fd + ")");
    // The save's new file is made unnamed in the folder, or under a hidden name where it cannot be.
    size_t made = log.find("O_TMPFILE", opened);
    if (made == std::string::npos) made = log.find(".tmp\", O_RDWR|O_CREAT");
    const int saving = displayWrites(log, made, "rename(");
    ASSERT_GE(reading, 0) << log.substr(0, 2000);
    ASSERT_GE(saving, 0);
    EXPECT_LE(reading, 450);
    EXPECT_LE(saving, 450);
}

// Every kind the program draws keeps its page, picture and chart record byte
// for byte when it is saved, opened and saved again, and its record alone
// draws it again as the same objects. The window's place and the preview, a
// rendering scaled to the objects' bounds, are not compared.
TEST_F(DrawingMacro, EveryDrawnKindKeepsItsBytesThroughOpeningAndRedrawing) {
    installChartDrawingServices();
    installRenderers2d();
    enableSceneRecording();
    sheet_ = newTableDocument(0x20, 2, 2);
    ASSERT_NE(sheet_, nullptr);
    TableDoc *t = tableDocOf(sheet_);
    for (int32_t c = 1; c <= 4; ++c) {
        setCell(sheet_, 0, c, ("Series " + std::to_string(c)).c_str(), 0);
        for (int32_t l = 1; l <= 12; ++l) setCell(sheet_, l, c, std::to_string(l * c % 7 + l).c_str(), 0);
    }
    struct Case {
        int16_t kind, subkind;
        const char *roles;  // of the columns from 1 on
    } cases[] = {
        {kKindLine, kLineLines, "XYY"},           {kKindLine, kLineFilled, "XYY"},
        {kKindLine, kLineSteps, "XYY"},           {kKindLine, kLineFilledSteps, "XYY"},
        {kKindLine3d, kLine3dLines, "XYY"},       {kKindLine3d, kLine3dFilled, "XYY"},
        {kKindLine3d, kLine3dSteps, "XYY"},       {kKindLine3d, kLine3dFilledSteps, "XYY"},
        {kKindSpecial, kSpecialVectorArrows, "XYXY"}, {kKindSpecial, kSpecialVectorLines, "XYXY"},
    };
    const std::string dir = testpaths::scratchDir();
    // The chunks in which two files differ, the window's place and the preview aside.
    auto differences = [](const std::string &a, const std::string &b) {
        const auto x = drawfiletest::chunksOf(testpaths::readFile(a)), y = drawfiletest::chunksOf(testpaths::readFile(b));
        if (x.empty() || x.size() != y.size()) return std::string("the chunk count");
        std::string out;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].id != y[i].id ||
                (x[i].id != kChunkWindow && x[i].id != kChunkPreview && x[i].payload != y[i].payload))
                out += " " + std::to_string(x[i].id);
        return out;
    };
    for (const Case &k : cases) {
        const std::string name = dir + "/k" + std::to_string(k.kind) + "_" + std::to_string(k.subkind);
        const int32_t columns = static_cast<int32_t>(std::strlen(k.roles));
        for (int32_t c = 1; c <= columns; ++c) setColumnRoleFields(t, c, 1, k.roles[c - 1] == 'X' ? kRoleX : kRoleY, 0);
        setTableSelection(sheet_, 1, 1, 12, columns, -1, 1, 1, 1);
        // The drawing window as the chart commands open one, its chart new.
        VyrWindow *w = window_;
        DrawingDoc *d = doc_;
        if (d->chart) callHook(drawingChartHooks().release, d->chart);
        d->chart = allocChartDef();
        initSeriesStyles(d->chart);
        d->chart->ownerWindow = w;
        d->chart->kind = k.kind;
        d->chart->subkind = k.subkind;
        ASSERT_EQ(buildDataMatrix(sheet_, d->chart, 0), 1) << name;
        startChartThread(w);
        ASSERT_TRUE(waitIdle()) << name;
        ASSERT_GT(live(d), 10) << name << ": the chart was drawn";
        ASSERT_EQ(saveDrawingCmd(d, (name + "a.zgf").c_str(), 0, 1), 1) << name;
        DrawingDoc *back = open(name + "a.zgf");
        ASSERT_NE(back, nullptr) << name;
        ASSERT_EQ(saveDrawingCmd(back, (name + "b.zgf").c_str(), 0, 1), 1) << name;
        EXPECT_EQ(differences(name + "a.zgf", name + "b.zgf"), "") << name << ": saved after opening";
        startChartThread(back->window);
        ASSERT_TRUE(waitIdle()) << name;
        ASSERT_EQ(saveDrawingCmd(back, (name + "c.zgf").c_str(), 0, 1), 1) << name;
        EXPECT_EQ(differences(name + "a.zgf", name + "c.zgf"), "") << name << ": drawn again from its record";
    }
}

}  // namespace

// Closing the last window asks the program to end once the macro is done;
// the next drawing opened, big enough to show its progress, was closed by
// that request while it was being read, and the program crashed.
TEST_F(DrawingMacro, AChartDrawingClosedAndOpenedAgainInOneRunOpens) {
    const std::string dir = testpaths::scratchDir();
    doc_->chart = allocChartDef();
    doc_->chart->ownerWindow = window_;
    initSeriesStyles(doc_->chart);
    ASSERT_EQ(saveDrawingCmd(doc_, (dir + "/style.ktl").c_str(), 0, 1), 1);
    std::string err;
    const int status = run("/* */\n"
                           "w = ZM_OPENTAB()\n"
                           "do l = 1 to 3000\n"
                           "  call ZM_WRITECELL w, l, 1, l\n"
                           "  call ZM_WRITECELL w, l, 2, l // 7\n"
                           "end\n"
                           "call ZM_SELECT w, 1, 3000, 1, 2\n"
                           "call ZM_SETCOLTYP w, 'XL', 1\n"
                           "call ZM_SETCOLTYP w, 'YL', 2\n"
                           "c = ZM_USESTYLESHEET(w, '" + dir + "/style.ktl', 0)\n"
                           "if ZM_SAVEGRAPH(c, '" + dir + "/chart.zgf') <> 1 then exit 2\n"
                           "call ZM_CLOSEWINDOW c\n"
                           "call ZM_CLOSEWINDOW w\n"
                           "g = ZM_OPENGRAPH('" + dir + "/chart.zgf')\n"
                           "if g = 0 then exit 3\n"
                           "call ZM_CLOSEWINDOW g\n"
                           "g = ZM_OPENGRAPH('" + dir + "/chart.zgf')\n"
                           "if g = 0 then exit 4\n"
                           "if ZM_SAVEGRAPH(g, '" + dir + "/again.zgf') <> 1 then exit 5\n"
                           "call ZM_ENDPROG\n",
                           &err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_GE(testpaths::readFile(dir + "/chart.zgf").size(), 50000u) << "a file that shows its progress";
    DrawingDoc *back = open(dir + "/again.zgf");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(live(back), live(open(dir + "/chart.zgf")));
}
