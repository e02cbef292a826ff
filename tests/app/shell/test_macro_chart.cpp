// The real program on command files that chart a worksheet through a style
// sheet: a signal while the chart is drawn ends the run at once and leaves
// the old file as it was, a chart closed or left unsaved lets the run end,
// and a chart refused for its size fails the macro.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/files/drawfile_services.h"
#include "app/plot/chartids.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/app/shell/zelk_process.h"

namespace {

namespace fs = std::filesystem;

class MacroChart : public drawwintest::DrawingWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DrawingWindow::SetUp());
        dir_ = testpaths::scratchDir();
        // The style sheet: a line chart of the worksheet's selection, with the
        // chart's own defaults whatever a program run before left installed.
        setChartDefaultsSource(nullptr);
        doc_->chart = allocChartDef();
        doc_->chart->ownerWindow = window_;
        // Every series filled down to zero: a large worksheet takes a while.
        doc_->chart->kind = kKindLine;
        doc_->chart->subkind = kLineFilled;
        ASSERT_EQ(saveDrawingCmd(doc_, style().c_str(), 0, 1), 1);
    }
    std::string style() const { return dir_ + "/style.ktl"; }

    // A text worksheet of `lines` lines of `columns` numbers, opened by the
    // macro with ZM_OPENTAB.
    std::string worksheet(int lines, int columns) const {
        const std::string path = dir_ + "/data" + std::to_string(lines) + ".txt";
        FILE *f = std::fopen(path.c_str(), "w");
        for (int l = 0; l < lines; ++l)
            for (int c = 0; c < columns; ++c)
                std::fprintf(f, "%d%c", (l * 7 + c * 13) % 1000, c + 1 < columns ? '\t' : '\n');
        std::fclose(f);
        return path;
    }

    // The macro's first lines: the worksheet opened, all of it selected, its
    // first column X and the others Y, and charted with the style sheet as c.
    std::string chartLines(const std::string &data) const {
        return "/* */\n"
               "w = ZM_OPENTAB('" + data + "')\n"
               "call ZM_SELECT w, 1, 0, 1, 0\n"
               "call ZM_SETCOLTYP w, 'YL'\n"
               "call ZM_SETCOLTYP w, 'XL', 1\n"
               "c = ZM_USESTYLESHEET(w, '" + style() + "', 0)\n";
    }

    zelkprocess::Outcome run(const std::string &name, const std::string &macro) {
        testpaths::writeFile(dir_ + "/" + name, macro);
        return zelkprocess::runCommandFile(dir_, dir_ + "/" + name, 30);
    }

    std::string dir_;
};

// Files the program may leave in the folder of a save it did not finish.
std::vector<std::string> leftovers(const std::string &dir) {
    std::vector<std::string> found;
    for (const std::string &name : testpaths::fileNames(dir))
        if (name.rfind(".zelk-", 0) == 0) found.push_back(name);
    return found;
}

// A signal while a macro's chart is drawn ends the program at once: the save
// that waits for the chart never writes a drawing without it over the old file.
TEST_F(MacroChart, ASignalWhileTheChartIsDrawnEndsTheRunAndKeepsTheOldFile) {
    const std::string data = worksheet(32000, 20);
    const std::string old = dir_ + "/old.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, old.c_str(), 0, 0), 1);
    const std::string oldBytes = testpaths::readFile(old);
    ASSERT_FALSE(oldBytes.empty());
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const std::string mark = dir_ + "/charting" + std::to_string(signal);
        const std::string macro = dir_ + "/signal" + std::to_string(signal) + ".zcd";
        testpaths::writeFile(macro, chartLines(data) + "call lineout '" + mark + "', c\ncall lineout '" + mark +
                                        "'\nsay 'answered' ZM_SAVEGRAPH(c, '" + old + "')\n");
        const std::string err = dir_ + "/err" + std::to_string(signal) + ".txt";
        const pid_t pid = zelkprocess::spawnZelk(
            {macro}, {"XDG_CONFIG_HOME=" + dir_ + "/config", "QT_QPA_PLATFORM=offscreen", "ZELK_MESSAGES=stderr"},
            err);
        ASSERT_GT(pid, 0);
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        while (!fs::exists(mark) && waitpid(pid, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(mark)) << testpaths::readFile(err);
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the chart was drawn before the signal\n"
                                                     << testpaths::readFile(err);
        status = zelkprocess::signalAndWait(pid, signal, std::chrono::milliseconds(3000));
        ASSERT_NE(status, -1) << "the program did not end soon after the signal\n" << testpaths::readFile(err);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                       << testpaths::readFile(err);
        EXPECT_EQ(testpaths::readFile(err).find("SAY:: answered"), std::string::npos) << testpaths::readFile(err);
        EXPECT_TRUE(testpaths::readFile(old) == oldBytes) << "the old drawing was replaced";
        EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
    }
}

// A command file that makes a chart and leaves it unsaved, closing it or
// not, ends by itself: a close refused while the chart is drawn waits for it.
TEST_F(MacroChart, AChartLeftUnsavedLetsTheRunEnd) {
    struct Case {
        const char *what;
        int lines;
        const char *rest;
    };
    const Case cases[] = {
        {"the chart and the worksheet closed", 6, "call ZM_CLOSEWINDOW c\ncall ZM_CLOSEWINDOW w\n"},
        {"closed, then the end asked for", 6, "call ZM_CLOSEWINDOW c\ncall ZM_CLOSEWINDOW w\ncall ZM_ENDPROG\n"},
        {"the worksheet closed first", 6, "call ZM_CLOSEWINDOW w\ncall ZM_CLOSEWINDOW c\n"},
        {"nothing closed, a large chart still drawn", 32000, "say 'left'\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const zelkprocess::Outcome r = run("unsaved.zcd", chartLines(worksheet(c.lines, 20)) + c.rest);
        ASSERT_NE(r.status, 124) << "the program did not end by itself\n" << r.err;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
    }
}

// A chart refused for its size fails the function that asked for it, as
// every failing ZM_ function does: the macro stops, nothing is saved, and the
// run ends with a failure.
TEST_F(MacroChart, AChartRefusedForItsSizeFailsTheMacro) {
    const std::string saved = dir_ + "/refused.zgf";
    const zelkprocess::Outcome r =
        run("toolong.zcd", chartLines(worksheet(32001, 2)) + "say 'answered' ZM_SAVEGRAPH(c, '" + saved + "')\n");
    ASSERT_NE(r.status, 124) << "the program did not end by itself\n" << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("at most 32000 lines"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ZM_USESTYLESHEET"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SAY:: answered"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(saved));
}

}  // namespace
