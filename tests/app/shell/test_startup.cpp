// The application's start-up, its desk and the help panels of its commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/chart/chartdef.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawhooks.h"
#include "app/plot/chartscene.h"
#include "app/shell/config.h"
#include "app/shell/hooks.h"
#include "app/shell/settings.h"
#include "app/shell/startup.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_help.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/bytes.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

TEST(HelpIds, CommandsMapToTheirPanels) {
    struct Case {
        int16_t command, panel;
    } cases[] = {
        {23, 11001}, {41, 11013}, {30, 11012}, {36, 11018}, {69, 11201}, {64, 11203},
        {110, 11504}, {111, 11503}, {131, 11612}, {132, 11610}, {133, 11611}, {138, 11616},
        {102, 10001}, {0, 10001}, {-1, 10001}, {-32768, 10001}, {139, 10001},
    };
    for (const auto &c : cases) EXPECT_EQ(helpIdForCommand(c.command), c.panel) << c.command;
}

// The program's help file has a panel for every menu command that names one
// and for every macro function, each found in the index by its name.
TEST(HelpIds, EveryCommandAndMacroFunctionHasAPanel) {
    ASSERT_TRUE(pfGuiStart("help test"));
    ASSERT_TRUE(pfHelpOpen("Zelk", (testpaths::binDir() + "/ZELKOS2.HLP").c_str()));
    for (int16_t command = 1; command < 300; ++command) {
        const int16_t panel = helpIdForCommand(command);
        if (panel == 10001) continue;
        EXPECT_TRUE(pfHelpShow(panel)) << "command " << command << " names panel " << panel << ", which is missing";
    }
    pfHelpShowIndex();
    const std::string index = pfHelpShownText();
    for (const char *f : {"ZM_OPENTAB", "ZM_SETTITLES", "ZM_OPENGRAPH", "ZM_SAVETAB", "ZM_SAVEGRAPH", "ZM_CLOSEWINDOW",
                          "ZM_ENDPROG", "ZM_SELECT", "ZM_READCELL", "ZM_WRITECELL", "ZM_NUMOFLINES", "ZM_NUMOFCOLUMNS",
                          "ZM_GETLINENUM", "ZM_GETCOLNUM", "ZM_GETCOLTYP", "ZM_SETCOLTYP", "ZM_SWAPMATRIX",
                          "ZM_USESTYLESHEET", "ZM_STATISTICS", "ZM_HISTOGRAM", "ZM_PRINTGRAPH"})
        EXPECT_NE(index.find(std::string(f) + "\n"), std::string::npos) << f << " has no panel";
    EXPECT_EQ(index.find("Column types"), index.rfind("Column types")) << "the index names a title once";
    pfHelpClose();
    pfProcessEvents();
    pfGuiStop();
}

// The help window keeps to the screen, wherever it was placed.
TEST(HelpIds, TheHelpWindowOpensOnTheScreen) {
    ASSERT_TRUE(pfGuiStart("help test"));
    ASSERT_TRUE(pfHelpOpen("Zelk", (testpaths::binDir() + "/ZELKOS2.HLP").c_str()));
    PfFrameSpec spec;
    spec.title = "owner";
    PfWindow *client = nullptr;
    PfWindow *owner = pfFrameCreate(spec, [](PfWindow *, const PfMessage &) -> intptr_t { return 0; }, nullptr, &client);
    ASSERT_NE(owner, nullptr);
    const PfRect screen = pfScreenRect();
    pfClientSetScreenRect(client, PfRect{screen.x + screen.w - 200, screen.y + screen.h - 150, 200, 150});
    pfWindowShow(owner, true);
    pfHelpSetOwner(owner);
    pfHelpShowContents();
    pfProcessEvents();
    // A window manager may place it with its bottom past the screen's edge.
    pfHelpSimulatePlacement(screen.x + screen.w - 400, screen.y + screen.h - 300);
    pfHelpShowIndex();
    for (int i = 0; i < 30; ++i) {
        pfProcessEvents();
        usleep(10000);
    }
    const PfRect r = pfHelpFrameRect();
    EXPECT_GT(r.w, 0);
    EXPECT_GE(r.x, screen.x);
    EXPECT_GE(r.y, screen.y);
    EXPECT_LE(r.x + r.w, screen.x + screen.w) << "beyond the screen's right edge";
    EXPECT_LE(r.y + r.h, screen.y + screen.h) << "below the screen's edge";
    pfHelpSetOwner(nullptr);
    pfHelpClose();
    pfFrameDestroy(owner);
    pfProcessEvents();
    pfGuiStop();
}

// The contents open on the program's own overview and its File commands,
// before the panels of single dialogs.
TEST(HelpIds, TheContentsBeginWithTheProgramsOverview) {
    ASSERT_TRUE(pfGuiStart("help test"));
    ASSERT_TRUE(pfHelpOpen("Zelk", (testpaths::binDir() + "/ZELKOS2.HLP").c_str()));
    pfHelpShowContents();
    const std::string contents = pfHelpShownText();
    EXPECT_EQ(contents.rfind("Zelk\nNew\nOpen\n", 0), 0u) << contents.substr(0, 200);
    pfHelpClose();
    pfProcessEvents();
    pfGuiStop();
}

namespace {
using testsupport::titledBoxTexts;

// On the program's own thread, which alone may look at its windows: once a
// document window is up, Exit to the desk, as a user would.
void exitOnceADocumentIsUp(void *argument) {
    auto *saw = static_cast<std::atomic<bool> *>(argument);
    if (*saw || !(vyrWinActive() || (vyrWinDesk() && vyrWinCount(1, -1, 1) > 0))) return;
    *saw = true;
    vyrWinSendEvent(vyrWinDesk(), evCommand, 41, 0);
}

// Runs the program's whole life in this process and ends it the way a user
// does: Exit, sent to the desk once a document window is active.
int runProgramAndExit(std::vector<std::string> args, bool *sawDocument) {
    std::atomic<bool> done{false};
    std::atomic<bool> saw{false};
    std::thread user([&] {
        for (int i = 0; i < 1000 && !done && !saw; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pfTestPostCall(exitOnceADocumentIsUp, &saw);
        }
        if (!done && !saw) pfPostQuit();
    });
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = zelkMain(static_cast<int>(args.size()), argv.data());
    done = true;
    user.join();
    *sawDocument = saw;
    return rc;
}
}  // namespace

TEST(Startup, OpensADocumentAndEndsOnExit) {
    testsupport::BoxRecorder boxes;
    bool saw = false;
    EXPECT_EQ(runProgramAndExit({"zelk", "/no/such/file.ztf"}, &saw), 0);
    EXPECT_TRUE(saw) << "no document window was opened";
    EXPECT_TRUE(titledBoxTexts().empty()) << titledBoxTexts().front();
    EXPECT_EQ(vyrWinDesk(), nullptr);
    EXPECT_EQ(vyrWinCount(-1, -1, 0), 0);
}

TEST(Startup, MissingLibraryShowsTheStartupBoxAndEnds) {
    // A copy of the program alone in a folder has no resource library beside it.
    std::string dir = testpaths::scratchDir();
    fs::copy_file(testpaths::binDir() + "/zelk", dir + "/zelk");
    std::string cmd = "cd / && ZELK_MESSAGES=stderr QT_QPA_PLATFORM=offscreen '" + dir + "/zelk' 2>'" + dir +
                      "/err.txt'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    std::string err = testpaths::readFile(dir + "/err.txt");
    EXPECT_NE(err.find("System initialization error:"), std::string::npos) << err;
    EXPECT_NE(err.find("The lib file is either missing or defective."), std::string::npos) << err;
}

TEST(Startup, CommandFileRunsFirstWithArgumentZero) {
    testsupport::BoxRecorder boxes;
    std::string dir = testpaths::scratchDir();
    testpaths::writeFile(dir + "/hello.zcd", "/* */\nparse arg a\nsay 'hello' a\n");
    bool saw = false;
    EXPECT_EQ(runProgramAndExit({"zelk", dir + "/hello.zcd"}, &saw), 0);
    ASSERT_FALSE(titledBoxTexts().empty());
    EXPECT_EQ(titledBoxTexts().front(), "REXX SAY:|hello 0");
    EXPECT_TRUE(saw) << "the empty document still opens after a macro that opened none";
}

namespace {
// What was open once start-up had ensured its first document: seen on the
// program's own thread, from inside its message loop.
struct Seen {
    int worksheets = -1, drawings = -1, documents = -1;
    int drawingPages = 0;  // drawing windows showing an A4 landscape page
};

struct Inspection {
    Seen seen;
    std::atomic<bool> looked{false};
};

void inspectAndExit(void *argument) {
    auto *in = static_cast<Inspection *>(argument);
    Seen &s = in->seen;
    s.worksheets = vyrWinCount(1, kTableWindowClass, 1);
    s.drawings = vyrWinCount(1, 7, 1);
    s.documents = vyrWinCount(1, -1, 1);
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
        if (const DrawingDoc *d = drawingOf(w); d && d->page.w == 17820 && d->page.h == 12600) ++s.drawingPages;
    in->looked = true;
    vyrWinSendEvent(vyrWinDesk(), evCommand, 41, 0);
}

void noteTheDesk(void *argument) {
    if (vyrWinDesk()) static_cast<std::atomic<bool> *>(argument)->store(true);
}

// The whole run of the program with its configuration in a folder of its own.
Seen runProgram(std::vector<std::string> args, const std::string &configHome) {
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    Inspection in;
    std::atomic<bool> done{false}, desk{false};
    std::thread user([&] {
        // Once the desk exists the program's queue does too; the call waits
        // there until the message loop runs. Only the program's thread looks.
        for (int i = 0; i < 1000 && !done && !desk; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pfTestPostCall(noteTheDesk, &desk);
        }
        if (!done) pfTestPostCall(inspectAndExit, &in);
        for (int i = 0; i < 1000 && !done && !in.looked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done && !in.looked) pfPostQuit();
    });
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(zelkMain(static_cast<int>(args.size()), argv.data()), 0);
    done = true;
    user.join();
    EXPECT_TRUE(in.looked) << "the message loop never ran";
    unsetenv("XDG_CONFIG_HOME");
    return in.seen;
}

std::string be16(int v) { return testsupport::Bytes().be16(static_cast<uint16_t>(v)).s; }
std::string be32(uint32_t v) { return testsupport::Bytes().be32(v).s; }
// A configuration file holding only the start-up document's chunk.
std::string configWithStartupDocument(int document) {
    return be32(kConfigMagic) + be16(14) + be32(2) + be16(document);
}
}  // namespace

TEST(Startup, TheFirstDocumentFollowsTheConfigurationAndTheCommandLine) {
    const std::string data = testpaths::scratchDir();
    const std::string sheet3 = testpaths::dataDir() + "/tablefile/legacy_v3.kge";
    struct Case {
        const char *name;
        int configDocument;  // -1 no configuration file
        std::vector<std::string> args;
        int worksheets, drawings;
    } cases[] = {
        {"nothing at all", -1, {}, 1, 0},
        {"chunk 14 asks for a drawing", 0, {}, 0, 1},
        {"chunk 14 asks for a worksheet", 1, {}, 1, 0},
        {"only missing files", 0, {data + "/gone.ztf", data + "/gone.zgf"}, 0, 1},
        {"a worksheet among missing files", 0, {data + "/gone.ztf", sheet3, data + "/gone.zgf"}, 1, 0},
    };
    testsupport::BoxRecorder boxes;
    for (const Case &c : cases) {
        testsupport::clearBoxes();
        const std::string home = testpaths::scratchDir() + "/" + std::to_string(&c - cases);
        fs::create_directories(home + "/zelk");
        if (c.configDocument >= 0)
            testpaths::writeFile(home + "/zelk/ZELK.CFG", configWithStartupDocument(c.configDocument));
        std::vector<std::string> args{"zelk"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Seen seen = runProgram(args, home);
        EXPECT_EQ(seen.worksheets, c.worksheets) << c.name;
        EXPECT_EQ(seen.drawings, c.drawings) << c.name;
        EXPECT_EQ(seen.drawingPages, c.drawings) << c.name << ": a drawing window with its page";
        EXPECT_EQ(seen.documents, c.worksheets + c.drawings) << c.name;
        EXPECT_TRUE(titledBoxTexts().empty()) << c.name << ": " << titledBoxTexts().front();
    }
}

TEST(Startup, NamesTypedRelativeToTheStartingFolderAreFound) {
    const std::string data = testpaths::scratchDir();
    fs::copy_file(testpaths::dataDir() + "/tablefile/legacy_v2.kge", data + "/relative.kge");
    const std::string home = testpaths::scratchDir() + "/home";
    fs::create_directories(home + "/zelk");
    // Had the name not been found, an empty drawing would stand in.
    testpaths::writeFile(home + "/zelk/ZELK.CFG", configWithStartupDocument(0));
    const fs::path before = fs::current_path();
    fs::current_path(data);
    testsupport::BoxRecorder boxes;
    const Seen seen = runProgram({"zelk", "relative.kge"}, home);
    fs::current_path(before);
    EXPECT_EQ(seen.worksheets, 1);
    EXPECT_EQ(seen.documents, 1);
}

TEST(Startup, TheEndWritesTheWholeConfigurationBackWithWhatWasRead) {
    const std::string home = testpaths::scratchDir();
    fs::create_directories(home + "/zelk");
    const std::string path = home + "/zelk/ZELK.CFG";
    testpaths::writeFile(path, configWithStartupDocument(0));
    testsupport::BoxRecorder boxes;
    runProgram({"zelk"}, home);
    const std::string after = testpaths::readFile(path);
    EXPECT_GT(after.size(), 600u) << "every chunk is written";
    EXPECT_EQ(after.substr(0, 4), be32(kConfigMagic));
    EXPECT_NE(after.find(be16(14) + be32(2) + be16(0)), std::string::npos) << "the drawing choice was kept";
    EXPECT_TRUE(titledBoxTexts().empty());

    // With no file at all, one is written from the defaults.
    fs::remove(path);
    runProgram({"zelk"}, home);
    EXPECT_NE(testpaths::readFile(path).find(be16(14) + be32(2) + be16(1)), std::string::npos);
}

TEST(Startup, TheDeskAnswersOneToEventsItDoesNotHandle) {
    const int32_t events[] = {evButton, evKey, evSize, evQueryClose, evTimer, evSettingsChanged, 99};
    for (int32_t event : events)
        EXPECT_EQ(deskCallback(nullptr, event, 0, 0), 1) << event;
}

// The settings keep a series' width before its type; a chart reads the type
// as word 3 and the width as word 4, so a swapped copy drew no line at all.
TEST(ChartDefaultsFromSettings, SeriesLinesKeepTheirWidthAndType) {
    const AppSettings saved = appSettings;
    appSettings.seriesStyles[2] = SeriesStyle{7, 30, 24, 3, {10, 20, 30}};
    setChartDefaultsSource(chartDefaultsFromSettings);
    auto chart = std::make_unique<ChartDef>();
    initChartDef(chart.get());
    initSeriesStyles(chart.get());
    EXPECT_EQ(chart->seriesLineStyle[0][3], 7);
    EXPECT_EQ(chart->seriesLineStyle[1][3], 30);
    EXPECT_EQ(chart->seriesLineStyle[2][3], 3) << "line type";
    EXPECT_EQ(chart->seriesLineStyle[3][3], 24) << "line width";
    setChartDefaultsSource(nullptr);
    appSettings = saved;
}

// Every entry of the tables by which a lower module reaches a higher one is
// filled by the composition root alone, with no window open: an entry left
// empty would make its menu command or event do nothing and say nothing.
TEST(CompositionRoot, FillsEveryDrawingHookAndTheRendererTableBeforeAnyWindow) {
    setDrawingChartHooks({});
    setDrawingFileHooks({});
    setChartRenderers({});
    chartScene.recording = 0;
    ASSERT_EQ(vyrWinCount(1, -1, 1), 0);
    installApplicationHooks();
    const DrawingChartHooks &c = drawingChartHooks();
    const std::pair<const char *, bool> chartEntries[] = {
        {"chart from style sheet", c.chartFromStyleSheet != nullptr}, {"redraw", c.redraw != nullptr},
        {"line", c.line != nullptr}, {"bar", c.bar != nullptr}, {"pie", c.pie != nullptr},
        {"table", c.table != nullptr}, {"3D lines", c.line3d != nullptr}, {"surface", c.surface != nullptr},
        {"profile", c.profile != nullptr}, {"special", c.special != nullptr}, {"polar", c.polar != nullptr},
        {"iso-lines", c.isoLines != nullptr}, {"lettering", c.lettering != nullptr},
        {"chart settings", c.chartSettings != nullptr}, {"3D view", c.view3d != nullptr},
        {"detach question", c.confirmDetach != nullptr}, {"titles", c.titles != nullptr},
        {"thread events", c.windowMessage != nullptr}, {"element editor", c.editElement != nullptr},
        {"group move", c.moveElement != nullptr}, {"read-out", c.readoutAt != nullptr},
        {"release", c.release != nullptr}, {"close refused while charting", c.refuseClose != nullptr},
    };
    for (const auto &[what, set] : chartEntries) EXPECT_TRUE(set) << what;
    const DrawingFileHooks &f = drawingFileHooks();
    const std::pair<const char *, bool> fileEntries[] = {
        {"save", f.save != nullptr},           {"print", f.print != nullptr},
        {"read", f.read != nullptr},           {"import", f.importPicture != nullptr},
        {"insert", f.insertPicture != nullptr}, {"export", f.exportPicture != nullptr},
        {"paste", f.pasteFromSystem != nullptr}, {"render clipboard", f.renderClipboard != nullptr},
    };
    for (const auto &[what, set] : fileEntries) EXPECT_TRUE(set) << what;
    EXPECT_NE(chartRenderers().drawXyChart, nullptr) << "the chart thread's XY renderer";
    EXPECT_NE(chartRenderers().nonlinFitWindowMessage, nullptr) << "the fit's progress events";
    EXPECT_EQ(chartScene.recording, 1);
}
