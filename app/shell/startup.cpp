#include "app/shell/startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrexx.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrfiletype.h"
#include "layer/graphics/vyrvgc.h"
#include "app/chart/chartdef.h"
#include "app/drawing/drawmodule.h"
#include "app/shell/config.h"
#include "app/chart/chartstyle.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/palettefile.h"
#include "app/drawing/graphic.h"
#include "app/shell/about.h"
#include "app/shell/desktop.h"
#include "app/shell/hooks.h"
#include "app/shell/rexxfuncs.h"
#include "app/worksheet/tableclip.h"
#include "app/worksheet/tablefile.h"
#include "app/shell/settings.h"
#include "resources/zelk_ids.h"

namespace {
char g_startDirectory[kStartDirectoryMax];
VyrVgc *g_deskVgc = nullptr;

constexpr int16_t kHelpGeneral = 10001;

// Command files run from the command line, and whether one of them failed.
int g_commandFilesRun = 0;
bool g_commandFileFailed = false;

// Macros running now, and whether a signal asked for the end.
int g_macrosRunning = 0;
bool g_endRequested = false;

struct CommandHelp {
    int16_t command;
    int16_t panel;
};

constexpr CommandHelp kCommandHelp[] = {
    // File
    {23, 11001}, {24, 11002}, {25, 11003}, {27, 11004}, {28, 11005}, {29, 11006}, {30, 11012},
    {32, 11007}, {33, 11008}, {34, 11009}, {36, 11018}, {38, 11010}, {39, 11011}, {41, 11013},
    // Edit
    {43, 11101}, {44, 11102}, {45, 11103}, {46, 11104}, {57, 11105}, {58, 11106}, {59, 11107},
    {61, 11113}, {62, 11114},
    // Worksheet lines and columns
    {48, 11151}, {49, 11152}, {51, 11153}, {52, 11154}, {54, 11155}, {55, 11156},
    // Worksheet data
    {69, 11201}, {70, 11202}, {64, 11203}, {65, 11204}, {71, 11205}, {73, 11206}, {74, 11207},
    {76, 11208}, {77, 11209}, {67, 11210},
    // View
    {79, 11301}, {81, 11302}, {82, 11303}, {83, 11304}, {84, 11305}, {85, 11306}, {87, 11309},
    {88, 11310},
    // Arrange
    {90, 11401}, {91, 11402}, {93, 11403}, {94, 11404}, {96, 11405}, {97, 11406}, {99, 11407},
    {100, 11408}, {103, 11409}, {105, 11412}, {106, 11413},
    // Attributes and paths
    {108, 11501}, {109, 11502}, {111, 11503}, {110, 11504}, {113, 11505}, {114, 11506}, {116, 11507},
    {117, 11508}, {118, 11509},
    // Charts
    {120, 11601}, {121, 11602}, {123, 11603}, {124, 11604}, {125, 11605}, {126, 11606}, {128, 11607},
    {129, 11608}, {130, 11609}, {132, 11610}, {133, 11611}, {131, 11612}, {135, 11613}, {136, 11614},
    {137, 11615}, {138, 11616},
};

// The first document, when the command line opened none.
void ensureFirstDocument() {
    if (vyrWinCount(1, -1, 1) != 0) return;
    if (appSettings.startupDocument) openTableDocument("", 1);
    else openDrawing("", 0, 1, 1);
}
}  // namespace

// What drawings read of the settings, at the moment they read it.
void drawingPreferencesFromSettings(DrawingPreferences *out) {
    const AppSettings &a = appSettings;
    out->paper = a.paperFormat;
    out->orientation = a.pageOrientation;
    out->unit = a.measurementUnit;
    out->snapOrigin = a.drawingWindowValue[0];
    out->draft = a.drawingWindowValue[1];
    out->drawLockedNormally = a.drawingWindowValue[2];
    out->resolution = a.screenResolution;
    out->displayMode = a.screenRenderMode;
    out->textFont = a.drawingTextFont;
    out->textSize = a.drawingTextSize;
    out->returnToSelectTool = a.toolReturn;
    out->editQuestion = a.editQuestion;
}

// What new chart definitions take of the settings.
void chartDefaultsFromSettings(ChartDefaults *out) {
    const AppSettings &a = appSettings;
    auto rgb = [](const uint8_t c[3]) { return VyrRgb{c[0], c[1], c[2]}; };
    out->axisPlacement[0] = a.chartGeometry[0];
    out->axisPlacement[1] = a.chartGeometry[1];
    out->xAxisLength = a.chartGeometry[2];
    out->yAxisLength = a.chartGeometry[3];
    out->chartFont = a.chartTextFont;
    out->chartFontSize = a.chartTextSize;
    out->titleAlignAbove = static_cast<uint8_t>(a.chartTitles[0].alignment);
    out->titleAlignBelow = static_cast<uint8_t>(a.chartTitles[2].alignment);
    out->frameColour1 = rgb(a.chartColour1);
    out->frameColour2 = rgb(a.chartColour2);
    for (int i = 0; i < kChartSeriesCount && i < kSeriesCount; ++i) {
        const SeriesStyle &st = a.seriesStyles[i];
        ChartDefaults::Series &e = out->series[i];
        e.lineColour = rgb(st.lineColour);
        e.lineStyle[0] = st.markerSymbol;
        e.lineStyle[1] = st.markerSize;
        // A chart's series keeps the line type before the width, the
        // settings the other way round.
        e.lineStyle[2] = st.lineType;
        e.lineStyle[3] = st.lineWidth;
        e.fillColour = rgb(a.seriesFills[i].colour);
        e.fillStyle = a.seriesFills[i].pattern;
    }
    for (int n = 0; n < 3; ++n) out->titles[static_cast<size_t>(n)] = a.chartTitles[n].text;
}

void rememberStartDirectory() { vyrDirGet(g_startDirectory); }

void getStartDirectory(char *buffer) {
    if (buffer) std::memcpy(buffer, g_startDirectory, sizeof g_startDirectory);
}

VyrVgc *deskGraphicsContext() { return g_deskVgc; }

int16_t helpIdForCommand(int16_t commandId) {
    for (const auto &e : kCommandHelp)
        if (e.command == commandId) return e.panel;
    return kHelpGeneral;
}

int processCommandLine(int argc, char **argv) {
    for (int i = 1; i < argc && !g_endRequested; ++i) {
        char path[kStartDirectoryMax];
        // A name too long for a path buffer is said so, never cut into another's.
        static_assert(kStartDirectoryMax == kVyrPathMax);
        if (!vyrPathFits(argv[i])) continue;
        std::snprintf(path, sizeof path, "%s", argv[i]);
        if (!vyrFileExists(path)) continue;
        switch (vyrFileType(path)) {
        case 1:
        case 2:
        case 3: openDrawingFile(path); break;
        case 15:
            ++g_commandFilesRun;
            if (!vyrRexxRun(nullptr, path)) g_commandFileFailed = true;
            break;
        default: openTableDocument(path, 1); break;
        }
    }
    return 1;
}

int32_t deskCallback(VyrWindow *window, int32_t event, intptr_t p1, intptr_t) {
    switch (event) {
    case evCommand: return desktopCommand(static_cast<int16_t>(p1));
    case evPaint: return 1;
    case evQueryMenuState: return desktopMenuState(static_cast<int16_t>(p1));
    case evHelp: vyrHelpShow(window->helpPanel); return 1;
    case evDestroy:
        if (g_deskVgc) vyrVgcClose(g_deskVgc);
        g_deskVgc = nullptr;
        return 1;
    case evWindowMenuBase: aboutBox(); return 1;
    case evMacroStart:
        ++g_macrosRunning;
        registerRexxFunctions();
        return 1;
    case evMacroEnd:
        if (g_macrosRunning > 0) --g_macrosRunning;
        if (g_macrosRunning == 0 && g_endRequested) vyrAppQuitUnattended();
        return 1;
    default: return 1;
    }
}

namespace {
// A signal ends the program as the Exit command would, but no one is asked:
// every question takes the answer that saves nothing the user did not save.
// A chart being drawn is given up. While a macro runs, its windows stay until
// it has stopped (the signal stops it, and its functions give up): closed
// under a function that waits, they would be gone when it goes on.
void endOnSignal() {
    g_endRequested = true;
    abortChartThread();
    if (g_macrosRunning > 0) vyrAppStopAsking();
    else vyrAppQuitUnattended();
}

// The layer's start-up makes the program's directory current; names the user
// typed relative to where the program was started must still find their files.
std::vector<std::string> absoluteArguments(int argc, char **argv) {
    std::vector<std::string> out;
    char cwd[kStartDirectoryMax];
    vyrDirGet(cwd);
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (i > 0 && !a.empty() && a[0] != '/') a = std::string(cwd) + (std::strcmp(cwd, "/") ? "/" : "") + a;
        out.push_back(a);
    }
    return out;
}
}  // namespace

bool programEnding() { return g_endRequested; }

void setUpProgram() {
    setDefaultSettings();
    vyrDevSetParam(0, 1, 80);
    if (!init_graf()) vyrDebug("init_graf failed");
    initTableClipboard();
    loadPalette();
}

void tearDownProgram() {
    exitGraf();
    termTableClipboard();
    destroyObjectClipboard();
}

int zelkMain(int argc, char **argv) {
    installApplicationHooks();
    std::vector<std::string> args = absoluteArguments(argc, argv);
    std::vector<char *> argp;
    for (auto &a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    if (!vyrAppInit("Zelk")) return 0;
    vyrAppOnEndSignal(endOnSignal);
    rememberStartDirectory();
    if (!vyrRsrcOpen("ZELK.LIB")) {
        vyrAppExit();
        return 0;
    }
    VyrWindow *desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
    if (!desk) {
        vyrRsrcClose();
        vyrAppExit();
        return 0;
    }
    if (!vyrHelpInit(desk, "Zelk", "ZELKOS2.HLP")) vyrDebug("no help available");
    desk->helpIdCallback = helpIdForCommand;
    desk->helpPanel = kHelpGeneral;
    g_deskVgc = vyrVgcOpen(0, 5, desk, 0);
    if (!g_deskVgc) vyrDebug("cannot open desk vgc");
    vyrWinSetTitle(desk, vyrGetString(kStrDesktopTitle));
    vyrWinOpen(desk, nullptr);
    vyrAppStartHook();
    setUpProgram();
    readConfigFile();
    applyDrawingTextDefaults();
    g_commandFilesRun = 0;
    g_commandFileFailed = false;
    g_macrosRunning = 0;
    g_endRequested = false;
    processCommandLine(argc, argp.data());
    // A run with no one to answer is its command files: once they are done,
    // the program ends, whether or not a macro reached its ZM_ENDPROG, and
    // opens no first document that no one would see.
    const bool unattended = vyrAppNoOneToAnswer() != 0;
    if (unattended && g_commandFilesRun > 0) vyrAppQuit();
    else ensureFirstDocument();

    vyrAppRun();

    writeConfigFile();
    vyrHelpExit(desk);
    vyrWinDelete(desk);
    tearDownProgram();
    vyrRsrcClose();
    vyrAppExit();
    // The caller of a run without a person learns that a macro failed.
    return unattended && g_commandFileFailed ? 1 : 0;
}
