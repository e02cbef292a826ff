// The chart kinds' option dialogs as a person uses them, the kind commands
// from a worksheet's menu into a drawn chart with its titles and legend,
// and the grid data file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/app/chart/chartwin_fixture.h"
#include "app/chart/chartcmds.h"
#include "app/chart/chartkinds.h"
#include "app/chart/griddata.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "app/render2d/renderers2d.h"
#include "app/worksheet/tablecmd.h"
#include "app/worksheet/tablefile.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "tests/support/form_script.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using Step = std::function<void(VyrForm *)>;

// The click is only posted, so its effect cannot be read in the same step. Tests therefore click
// in one step and look at the dialog in the next.
void click(VyrForm *f, int16_t n) { pfTestPostClick(f->clientWindow, n, 6, 6); }
void press(VyrForm *f, int16_t n) { pfTestPostClick(f->clientWindow, n); }
bool disabled(VyrForm *f, int16_t n) { return (f->tree[n].state & kObjStateDisabled) != 0; }

class KindDialogs : public drawwintest::DrawingWindow {
protected:
    // Runs the steps in the dialog the call opens; the call's result.
    int16_t run(std::vector<Step> steps, const std::function<int16_t()> &call) {
        // The script has to be started before the call, because the call does not return until the
        // dialog closes. If the dialog closes before the last step has run, done() is false and
        // the test fails.
        testsupport::FormScript script{std::move(steps)};
        script.start();
        const int16_t r = call();
        EXPECT_TRUE(script.done());
        return r;
    }
};

TEST_F(KindDialogs, LineSubkindsAndThePercentBox) {
    // Starts from subkind 3 with percentages on, a state in which the percent box is selected and
    // enabled. Choosing lines must then both disable and clear it, so that no hidden percentage is
    // stored on OK.
    int16_t subkind = 3, symbols = 0, percent = 1, joined = 1;
    bool percentShown = false, percentDisabledAfter = false, percentClearedAfter = false;
    const int16_t r = run({[&](VyrForm *f) {
                               // The picture is taken only when the environment names a file for
                               // it; a normal run skips this.
                               if (const char *path = std::getenv("ZELK_KINDDLG_SCREENSHOT")) {
                                   EXPECT_TRUE(pfFormGrab(f->frameWindow, path));
                               }
                               percentShown = vyrObjIsSelected(f, 24) && !disabled(f, 24);
                               click(f, 3);  // lines
                           },
                           [&](VyrForm *f) {
                               percentDisabledAfter = disabled(f, 24);
                               percentClearedAfter = !vyrObjIsSelected(f, 24);
                               click(f, 7);  // points alone: lines whose points are not joined
                           },
                           [&](VyrForm *f) {
                               click(f, 23);
                           },
                           [&](VyrForm *f) { press(f, kLineOk); }},
                          [&] { return lineDialog(&subkind, &symbols, &percent, &joined); });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(percentShown);
    EXPECT_TRUE(percentDisabledAfter);
    EXPECT_TRUE(percentClearedAfter);
    // Points alone have no subkind of their own: they are stored as subkind 1, the lines, with
    // joined set to 0.
    EXPECT_EQ(subkind, 1);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(symbols, 1) << "points keep their symbols";
    EXPECT_EQ(percent, 0);
}

TEST_F(KindDialogs, TableScaleIsKeptWithinOneAndFive) {
    const struct {
        const char *typed;
        // The value expected after OK. 0.5 is raised to 1 and 7 lowered to 5, 2.5 stays, and text
        // that is no number gives 1 and not the scale from before.
        double stored;
    } cases[] = {{"0.5", 1.0}, {"7", 5.0}, {"2.5", 2.5}, {"many", 1.0}};
    for (const auto &c : cases) {
        int16_t index = 3, option = 1, option2 = 0, frame = 1;
        // 1.35 has one digit more than the dialog shows, so the field must read "1.4".
        double scale = 1.35;
        std::string shown;
        const int16_t r = run({[&](VyrForm *f) {
                                   char text[32];
                                   vyrObjGetText(f, 11, text, sizeof text);
                                   shown = text;
                                   vyrObjSetText(f, 11, c.typed);
                                   press(f, kTableOk);
                               }},
                              [&] { return tableDialog(&index, &option, &option2, &frame, &scale); });
        EXPECT_EQ(r, 1) << c.typed;
        EXPECT_EQ(shown, "1.4") << "two significant digits";
        EXPECT_DOUBLE_EQ(scale, c.stored) << c.typed;
        EXPECT_EQ(index, 3);
    }
}

TEST_F(KindDialogs, BarEnablingFollowsTheSubkindAndSidesAreBounded) {
    const struct {
        // The radio button and the number of sides go in; the other fields are what must come out.
        // Sides are held between 3 and 64, so 2 becomes 3, 100 becomes 64, and 6 and 12 pass
        // unchanged.
        int16_t radio, sidesTyped;
        int16_t subkind, sides;
        bool percentOn, shapesOn, pyramidOn, acrossOn;
    } cases[] = {
        {3, 2, 1, 3, false, false, false, true},     // bars
        {5, 100, 3, 64, true, false, false, true},   // means: percentages allowed
        {16, 6, 8, 6, false, true, true, false},     // columns in depth: upright only
        {14, 12, 6, 12, false, true, false, true},   // 3D from the base value: no pyramid
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subkind);
        // Option 1 is across and shape 1 the pyramid, the very choices some subkinds do not allow.
        // Starting from them shows that the dialog resets them and does not merely disable their
        // controls.
        int16_t subkind = 1, option = 1, percent = 0, sides = 4, shape = 1, columnOption = 0;
        bool percentOn = false, shapesOn = false, pyramidOn = false, acrossOn = false;
        const int16_t r = run({[&](VyrForm *f) {
                                   const char *path = std::getenv("ZELK_BARDLG_SCREENSHOT");
                                   if (path && c.radio == 16) {
                                       EXPECT_TRUE(pfFormGrab(f->frameWindow, path));
                                   }
                                   click(f, c.radio);
                               },
                               [&](VyrForm *f) {
                                   percentOn = !disabled(f, 33);
                                   shapesOn = !disabled(f, 26) && !disabled(f, 30);
                                   pyramidOn = !disabled(f, 27);
                                   acrossOn = !disabled(f, 24);
                                   // The field's own limits are widened first, so that 2 and 100
                                   // get into it and the bounds applied on OK are what is tested.
                                   vyrObjSetLimits(f, 30, -100, 200);  // what a person may type
                                   vyrObjSetInt(f, 30, c.sidesTyped);
                                   press(f, kBarOk);
                               }},
                              [&] { return barDialog(&subkind, &option, &percent, &sides, &shape, &columnOption); });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(subkind, c.subkind);
        EXPECT_EQ(sides, c.sides);
        EXPECT_EQ(percentOn, c.percentOn);
        EXPECT_EQ(shapesOn, c.shapesOn);
        EXPECT_EQ(pyramidOn, c.pyramidOn);
        EXPECT_EQ(acrossOn, c.acrossOn);
        if (!c.acrossOn) {
            EXPECT_EQ(option, 0) << "upright is forced";
        }
        if (!c.pyramidOn) {
            EXPECT_NE(shape, 1) << "no pyramid where it cannot be drawn";
        }
    }
}

TEST_F(KindDialogs, PolarEscapeChangesNothingAndOkStoresTenthsOfADegree) {
    int16_t subkind = 2, unit = 3, start = 450, direction = -1, symbols = 0;
    // Two values are changed before Escape is pressed. The call must return 0 and write back none
    // of its five arguments.
    int16_t r = run({[&](VyrForm *f) {
                        vyrObjSetInt(f, 14, 90);
                        click(f, 5);
                    },
                     [&](VyrForm *f) { pfTestPostKey(f->clientWindow, PfKey::Escape); }},
                    [&] { return polarDialog(&subkind, &unit, &start, &direction, &symbols); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(subkind, 2);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(start, 450);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(symbols, 0);
    int16_t shownStart = 0;
    r = run({[&](VyrForm *f) {
                // The field shows whole degrees while the setting holds tenths: 450 is shown as
                // 45, and 90 typed in is stored as 900.
                shownStart = static_cast<int16_t>(vyrObjGetInt(f, 14));
                vyrObjSetInt(f, 14, 90);
                click(f, 15);  // counter-clockwise again
            },
             [&](VyrForm *f) { press(f, kPolarOk); }},
            [&] { return polarDialog(&subkind, &unit, &start, &direction, &symbols); });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(shownStart, 45);
    EXPECT_EQ(start, 900);
    EXPECT_EQ(direction, 1);
}

TEST_F(KindDialogs, SymbolsAreAlwaysOnWhereTheSubkindDrawsThem) {
    // Symbols start at 0 although this subkind draws them. The box must appear selected and
    // disabled, and OK must store 1, so that the setting agrees with the drawing.
    int16_t subkind = 2, symbols = 0, joined = 1;
    bool shownOn = false, shownDisabled = false;
    const int16_t r = run({[&](VyrForm *f) {
                               shownOn = vyrObjIsSelected(f, 16);
                               shownDisabled = disabled(f, 16);
                               press(f, kLine3dOk);
                           }},
                          [&] { return line3dDialog(&subkind, &symbols, &joined); });
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(shownOn);
    EXPECT_TRUE(shownDisabled);
    EXPECT_EQ(symbols, 1);
    EXPECT_EQ(subkind, 2);
    // Profile subkind 2 is stored as 1, and its symbols box follows.
    int16_t profile = 1, profileSymbols = 0, option = 0;
    run({[&](VyrForm *f) { click(f, 4); }, [&](VyrForm *f) { click(f, 14); },
         [&](VyrForm *f) { press(f, kProfileOk); }},
        [&] { return profileDialog(&profile, &profileSymbols, &option); });
    EXPECT_EQ(profile, 1);
    EXPECT_EQ(profileSymbols, 1);
    EXPECT_EQ(option, 1);
}

// Object 27 is the across choice and 26 the one the dialog falls back to. Radio 13 enables 27,
// radio 3 disables it again and must also move the selection to 26, or an across setting would
// stay behind unseen. Radio 14 then allows it once more, and that last choice is stored.
TEST_F(KindDialogs, SpecialTypesAcrossOnlyForTheStatisticsPlots) {
    int16_t subkind = 1, option = 0;
    bool offAtFirst = false, onForBoxPlots = false, offAgain = false;
    run({[&](VyrForm *f) {
             offAtFirst = disabled(f, 27);
             click(f, 13);
         },
         [&](VyrForm *f) {
             onForBoxPlots = !disabled(f, 27);
             click(f, 27);
         },
         [&](VyrForm *f) { click(f, 3); },
         [&](VyrForm *f) {
             offAgain = disabled(f, 27) && vyrObjIsSelected(f, 26);
             click(f, 14);
         },
         [&](VyrForm *f) { click(f, 27); }, [&](VyrForm *f) { press(f, kSpecialOk); }},
        [&] { return specialDialog(&subkind, &option); });
    EXPECT_TRUE(offAtFirst);
    EXPECT_TRUE(onForBoxPlots);
    EXPECT_TRUE(offAgain);
    EXPECT_EQ(subkind, 5);
    EXPECT_EQ(option, 1);
}

TEST_F(KindDialogs, PieShowsALaterSubkindAsItsFirstSix) {
    // The dialog has buttons for six subkinds, so 8 is shown as 8 - 6 = 2, the second button. OK
    // then stores 2 and the 8 is gone, even though no other subkind was picked.
    int16_t subkind = 8, percent = 0;
    bool second = false;
    run({[&](VyrForm *f) {
             second = vyrObjIsSelected(f, 3);
             click(f, 9);
         },
         [&](VyrForm *f) { press(f, kPieOk); }},
        [&] { return pieDialog(&subkind, &percent); });
    EXPECT_TRUE(second);
    EXPECT_EQ(subkind, 2);
    EXPECT_EQ(percent, 1);
}

// The file dialog the shell would hand over: answers with a name in a folder.
std::string g_answerFolder, g_answerName;
// An empty name answers like a person who cancels. Otherwise both buffers are filled, and the
// caller is expected to join folder and name.
int answerFileDialog(FileRequest *, char *directory, char *name) {
    if (g_answerName.empty()) return 0;
    std::snprintf(directory, kFileDialogPathMax, "%s", g_answerFolder.c_str());
    std::snprintf(name, kFileDialogPathMax, "%s", g_answerName.c_str());
    return 1;
}

TEST_F(KindDialogs, TheGridButtonNeedsAGriddedMatrix) {
    setWorksheetFileDialog(answerFileDialog);
    g_answerFolder = "/tmp";
    g_answerName = "grid-answer.txt";
    SurfaceDialogValues v;
    // Without a gridded matrix the button is disabled, and OK leaves the grid unchosen.
    bool disabledWithout = false;
    run({[&](VyrForm *f) {
             disabledWithout = disabled(f, kSurfaceGridButton);
             press(f, kSurfaceOk);
         }},
        [&] { return surfaceDialog(&v); });
    EXPECT_TRUE(disabledWithout);
    EXPECT_EQ(v.gridChosen, 0);
    v.gridPresent = 1;
    bool enabledWith = false, pointsOff = false;
    run({[&](VyrForm *f) {
             enabledWith = !disabled(f, kSurfaceGridButton);
             // Once the chart has a grid, objects 13 and 21 are no longer offered.
             pointsOff = disabled(f, 13) && disabled(f, 21);
             press(f, kSurfaceGridButton);
         },
         [&](VyrForm *f) { press(f, kSurfaceOk); }},
        [&] { return surfaceDialog(&v); });
    EXPECT_TRUE(enabledWith);
    EXPECT_TRUE(pointsOff);
    EXPECT_EQ(v.gridChosen, 1);
    // The folder and the name from the file dialog arrive joined by a slash. Choosing a file does
    // not close the surface dialog, which still needs its OK.
    EXPECT_EQ(v.gridFile, "/tmp/grid-answer.txt");
    int16_t subkind = 4, filled = 0, chosen = 0;
    std::string file;
    bool isoDisabled = false;
    run({[&](VyrForm *f) {
             isoDisabled = disabled(f, kIsoLineGridButton);
             click(f, 7);
         },
         [&](VyrForm *f) { press(f, kIsoLineOk); }},
        [&] { return isoLineDialog(&subkind, &filled, 0, &chosen, &file); });
    EXPECT_TRUE(isoDisabled);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(chosen, 0);
    // The hook and the answer are shared by the whole program, so they are cleared for the tests
    // that follow.
    setWorksheetFileDialog(nullptr);
    g_answerName.clear();
}

// ---- the grid data file ----

ChartDef gridChart(int32_t rows, int32_t columns) {
    ChartDef c;
    initChartDef(&c);
    c.grid.rows = rows;
    c.grid.columns = columns;
    c.grid.values.assign(static_cast<size_t>(rows + 1) * static_cast<size_t>(columns + 1), 0.0);
    for (int32_t j = 1; j <= rows; ++j)
        for (int32_t i = 1; i <= columns; ++i) c.grid.at(j, i) = j * 10 + i;
    c.grid.x = "Depth";
    c.grid.y = "Temp";
    c.grid.extra = "Time";
    c.data.allocate(1, 3);
    return c;
}

TEST(GridDataFile, LinesOfAFourByThreeGrid) {
    const ChartDef c = gridChart(4, 3);
    const std::string text = gridDataText(&c);
    EXPECT_EQ(text,
              "\" \" \"Depth@X\" \"Temp\" \" \" \" \"\r\n"
              "\" \"  13.000000 11.000000 12.000000\r\n"
              "\" \"  23.000000 21.000000 22.000000\r\n"
              "\" \"  33.000000 31.000000 32.000000\r\n"
              "\"Time@Z\" \" \" 41.000000 42.000000\r\n");
}

class GridFile : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        // The test's name is part of the folder's name, so tests of this class do not find each
        // other's files and can count what is in the folder.
        folder = fs::temp_directory_path() / ("zelk-grid-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so the base class is still torn down if
        // the folder cannot be deleted.
        std::error_code ec;
        fs::remove_all(folder, ec);
        LayerTest::TearDown();
    }
    static std::string read(const fs::path &p) {
        // Binary mode keeps the carriage returns, without which the comparison with gridDataText
        // could fail.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::path folder;
};

TEST_F(GridFile, AWriteThatFailsIsReportedAndLeavesTheOldFile) {
    const fs::path target = folder / "GRIDDATA.TXT";
    const ChartDef small = gridChart(3, 3);
    ASSERT_EQ(writeGridDataFile(&small, target.c_str()), 1);
    const std::string before = read(target);
    EXPECT_EQ(before, gridDataText(&small));
    testsupport::clearBoxes();
    const ChartDef big = gridChart(400, 400);  // more than one piece of output
    // The 400 by 400 grid gives far more text than this, so the write breaks off after part of it
    // has gone out. The old file must still be whole, which means that the new text may not be
    // written straight over it.
    failGridDataWriteAfter(70000);
    EXPECT_EQ(writeGridDataFile(&big, target.c_str()), 0);
    EXPECT_EQ(read(target), before) << "the old file is whole";
    EXPECT_EQ(entries(), 1u) << "no partial file beside it";
    ASSERT_EQ(testsupport::boxTexts().size(), 1u);
    EXPECT_NE(testsupport::boxTexts()[0].find("GRIDDATA.TXT"), std::string::npos);
    // The next write is not affected.
    ASSERT_EQ(writeGridDataFile(&big, target.c_str()), 1);
    EXPECT_EQ(read(target), gridDataText(&big));
}

TEST_F(GridFile, AFolderThatIsMissingIsReported) {
    const fs::path target = folder / "missing" / "GRIDDATA.TXT";
    const ChartDef c = gridChart(2, 2);
    testsupport::clearBoxes();
    EXPECT_EQ(writeGridDataFile(&c, target.c_str()), 0);
    // The missing folder is not created for the file. One alert is shown and the test's own folder
    // stays empty.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(testsupport::boxTexts().size(), 1u);
    EXPECT_EQ(entries(), 0u);
}

// ---- the kind commands from a worksheet ----

class KindCommands : public chartwintest::ChartWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        installChartDrawingServices();
        installRenderers2d();
        enableSceneRecording();
        // The remembered dialog settings outlast a single chart, so they are reset before and
        // after each test. Otherwise the choices of one test would show up in the dialogs of the
        // next.
        resetChartKindSettings();
        setChartCommandHook(chartCommand);
        sheet_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(sheet_, nullptr);
        TableDoc *t = tableDocOf(sheet_);
        const char *names[] = {"Hour", "Inflow", "Outflow"};
        for (int32_t c = 1; c <= 3; ++c) {
            setCell(sheet_, 0, c, names[c - 1], 0);
            for (int32_t l = 1; l <= 8; ++l)
                setCell(sheet_, l, c, std::to_string(c == 1 ? l : c == 2 ? l * l * 0.5 : 20.0 - l * 1.5).c_str(), 0);
            setColumnRoleFields(t, c, 1, c == 1 ? kRoleX : kRoleY, 0);
        }
        // The loop has put all three columns into set 1. Outflow is moved to set 2 here and so
        // becomes the second series, with a legend entry of its own.
        setColumnRoleFields(t, 3, 2, kRoleY, 0);
        std::snprintf(t->titles[0], sizeof t->titles[0], "%s", "Flows at the weir");
        std::snprintf(t->titles[1], sizeof t->titles[1], "%s", "Upper station");
        std::snprintf(t->titles[2], sizeof t->titles[2], "%s", "Measured hourly");
        setTableSelection(sheet_, 1, 1, 8, 3, -1, 1, 1, 1);
    }
    void TearDown() override {
        setChartCommandHook(nullptr);
        resetChartKindSettings();
        ChartWindow::TearDown();
    }
    // Collects the open windows that hold a drawing, leaving out the fixture's own window and the
    // worksheets. Callers take the last one as the newest, which relies on windows being listed in
    // the order they were made.
    std::vector<VyrWindow *> newDrawings() const {
        std::vector<VyrWindow *> v;
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i)
            if (w != window_ && drawingOf(w)) v.push_back(w);
        return v;
    }
    // A line chart of the worksheet drawn with the dialog's settings as
    // shown; its window, or null.
    VyrWindow *drawLineChart() {
        // The script presses OK at once, so the chart is drawn with whatever settings the dialog
        // shows. waitIdle() has to come before the drawings are collected, since the chart is
        // drawn on a thread of its own.
        testsupport::FormScript dialog{{[](VyrForm *f) { press(f, kLineOk); }}};
        dialog.start();
        EXPECT_EQ(lineChartCmd(sheet_), 1);
        EXPECT_TRUE(waitIdle());
        const auto drawings = newDrawings();
        return drawings.empty() ? nullptr : drawings.back();
    }
};

TEST_F(KindCommands, TheLineMenuCommandDrawsAChartWithTitlesAndLegend) {
    int16_t shownSubkind = 0;
    testsupport::FormScript dialog{{[&](VyrForm *f) {
                                        shownSubkind = vyrObjIsSelected(f, 3) ? 1 : 0;
                                        click(f, 23);  // symbols off
                                    },
                                    [](VyrForm *f) { press(f, kLineOk); }}};
    dialog.start();
    // The command is sent as a window event, as the menu would send it, so the way from the
    // worksheet to the chart commands is covered too. The event returns only after the dialog has
    // closed.
    vyrWinSendEvent(sheet_, evCommand, cmdLineChart, 0);
    EXPECT_TRUE(dialog.done());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shownSubkind, 1);
    const auto drawings = newDrawings();
    ASSERT_EQ(drawings.size(), 1u);
    DrawingDoc *doc = drawingOf(drawings[0]);
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_EQ(doc->chart->kind, 1);
    EXPECT_EQ(doc->chart->subkind, 1);
    EXPECT_EQ(doc->chart->showSymbols, 0);
    // The choice is kept twice, in showSymbols and in the lowest bit of optionBitsA. The two must
    // agree, or the dialog and the drawing would differ.
    EXPECT_EQ(doc->chart->optionBitsA & 1, 0) << "the XY driver's marker switch";
    std::set<int16_t> groups;
    std::map<int16_t, std::string> groupTexts;  // the text each chart group holds
    std::map<int16_t, int16_t> handleToElement;
    const int32_t count = objListCount(doc->objects, 0);
    // The first pass notes which group handle belongs to which chart element, and the second adds
    // each text to the element of its group. With two passes it does not matter whether a text
    // stands before or after its group in the list.
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (o && !objListIsDeleted(o) && isChartGroup(o)) {
            groups.insert(groupElementId(o));
            handleToElement[groupOwnHandle(o)] = groupElementId(o);
        }
    }
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (!o || objListIsDeleted(o) || o->type != kObjText || o->groupId <= 0) continue;
        auto it = handleToElement.find(o->groupId);
        if (it != handleToElement.end()) groupTexts[it->second] += objectText(o);
    }
    // Elements 20001 to 20003 are the three titles of the worksheet, and 10022 and 10023 the
    // legend entries of the first and second series, named after their columns.
    for (int16_t title : {20001, 20002, 20003}) EXPECT_TRUE(groups.count(title)) << title;
    EXPECT_EQ(groupTexts[20001], "Flows at the weir");
    EXPECT_EQ(groupTexts[20002], "Upper station");
    EXPECT_EQ(groupTexts[20003], "Measured hourly");
    EXPECT_TRUE(groups.count(10022)) << "legend entry of the first series";
    // The lambda lists the groups found and the column roles. It runs only when the check fails,
    // because the message is not built otherwise.
    EXPECT_TRUE(groups.count(10023)) << [&] {
        std::string g;
        for (int16_t e : groups) g += std::to_string(e) + " ";
        for (int32_t c = 1; c <= doc->chart->data.columnCount; ++c) g += "role " + std::to_string(doc->chart->data.role(c)) + " " + doc->chart->data.columnNames[static_cast<size_t>(c)] + " ";
        return g;
    }();
    EXPECT_EQ(groupTexts[10022], "Inflow");
    EXPECT_EQ(groupTexts[10023], "Outflow");
    EXPECT_TRUE(drawwintest::boxes().empty());
    for (int32_t i = 1; i <= count; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        EXPECT_FALSE(o && !objListIsDeleted(o) && o->type == kObjMarker) << "symbols were switched off";
    }
    if (const char *path = std::getenv("ZELK_LEGEND_SCREENSHOT")) {
        vyrWinRedraw(drawings[0], nullptr);
        settle();
        EXPECT_TRUE(pfFormGrab(drawings[0]->frameWindow, path));
    }
}

// The Symbols box of the polar and profile dialogs is the switch the series
// painter reads: off draws no markers, on draws them, and the box shows the
// chart's own switch when the command is given in the chart.
TEST_F(KindCommands, ThePolarAndProfileSymbolsBoxesSwitchTheMarkers) {
    struct Kind {
        const char *name;
        int (*command)(VyrWindow *);
        int16_t symbolsBox, ok;
    };
    const Kind kinds[] = {{"polar", polarChartCmd, 18, kPolarOk}, {"profile", profileChartCmd, 15, kProfileOk}};
    const auto markers = [](const DrawingDoc *doc) {
        int32_t n = 0;
        for (int32_t i = 1, count = objListCount(doc->objects, 0); i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            if (o && !objListIsDeleted(o) && o->type == kObjMarker) ++n;
        }
        return n;
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        // Each kind starts from the default settings, so that the choice made for the polar chart
        // cannot decide what the profile dialog shows.
        resetChartKindSettings();
        bool shownOn = false;
        testsupport::FormScript off{{[&](VyrForm *f) {
                                         shownOn = vyrObjIsSelected(f, k.symbolsBox);
                                         // The box is set to a fixed state instead of being
                                         // clicked, so the result does not depend on how it was
                                         // shown.
                                         vyrObjSelect(f, k.symbolsBox, 0);
                                     },
                                     [&](VyrForm *f) { press(f, k.ok); }}};
        off.start();
        ASSERT_EQ(k.command(sheet_), 1) << (drawwintest::boxes().empty() ? "" : drawwintest::boxes()[0]);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(shownOn) << "symbols are on by default";
        VyrWindow *chartWindow = newDrawings().back();
        DrawingDoc *doc = drawingOf(chartWindow);
        ASSERT_NE(doc->chart, nullptr);
        EXPECT_EQ(doc->chart->optionBitsA & 1, 0);
        EXPECT_EQ(markers(doc), 0);

        resetChartKindSettings();  // the chart's own switch is shown, not the remembered one
        testsupport::FormScript on{{[&](VyrForm *f) {
                                        shownOn = vyrObjIsSelected(f, k.symbolsBox);
                                        vyrObjSelect(f, k.symbolsBox, 1);
                                    },
                                    [&](VyrForm *f) { press(f, k.ok); }}};
        on.start();
        ASSERT_EQ(k.command(chartWindow), 1);
        ASSERT_TRUE(waitIdle());
        // The remembered setting is on again after the reset, so a box shown off can only come
        // from the chart itself.
        EXPECT_FALSE(shownOn);
        EXPECT_EQ(doc->chart->optionBitsA & 1, 1);
        EXPECT_GT(markers(doc), 0);
        EXPECT_TRUE(drawwintest::boxes().empty());
        // The drawing is marked as saved before its window is deleted. With the window gone, the
        // next kind again finds its own chart as the last drawing.
        doc->modified = 0;
        vyrWinDelete(chartWindow);
    }
}

// The chart drawing's Redraw command draws the chart again from its record,
// without its worksheet.
TEST_F(KindCommands, RedrawDrawsTheChartAgainFromItsRecord) {
    VyrWindow *chartWindow = drawLineChart();
    ASSERT_NE(chartWindow, nullptr);
    DrawingDoc *doc = drawingOf(chartWindow);
    const int32_t drawn = objListCount(doc->objects, 0);
    ASSERT_GT(drawn, 0);
    // Empties the drawing but leaves its chart record, which is then the source for the redraw.
    // The same number of objects must come back.
    clearDrawing(doc, 0);
    ASSERT_EQ(objListCount(doc->objects, 0), 0);
    // Command 121 is Redraw in the chart window.
    vyrWinSendEvent(chartWindow, evCommand, 121, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(objListCount(doc->objects, 0), drawn);
    EXPECT_TRUE(drawwintest::boxes().empty());
}

// Redraw of a chart whose kind cannot be drawn yet (a record from a file or
// a style sheet) keeps the chart it has and says why.
TEST_F(KindCommands, ARedrawWithoutRendererKeepsTheChart) {
    VyrWindow *chartWindow = drawLineChart();
    ASSERT_NE(chartWindow, nullptr);
    DrawingDoc *doc = drawingOf(chartWindow);
    const int32_t drawn = objListCount(doc->objects, 0);
    ASSERT_GT(drawn, 0);
    // The kind is changed in the record itself, because the Line chart command would refuse this
    // subkind before drawing started.
    doc->chart->subkind = 3;  // ribbons
    // The redraw is started in two ways, by the command and directly on the chart thread. Both
    // must keep the old objects and show exactly one alert, which is why the alerts are cleared at
    // the start of each round.
    for (bool command : {true, false}) {
        drawwintest::boxes().clear();
        if (command)
            vyrWinSendEvent(chartWindow, evCommand, 121, 0);
        else
            startChartThread(chartWindow);  // as a style sheet's chart does
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(objListCount(doc->objects, 0), drawn) << command;
        ASSERT_EQ(drawwintest::boxes().size(), 1u) << command;
        EXPECT_NE(drawwintest::boxes()[0].find("not available yet"), std::string::npos);
    }
}

// Redraw of an unchanged chart leaves a saved drawing unmodified; a chart
// that comes out different marks it.
TEST_F(KindCommands, ARedrawThatChangesNothingLeavesTheDrawingUnmodified) {
    VyrWindow *chartWindow = drawLineChart();
    ASSERT_NE(chartWindow, nullptr);
    DrawingDoc *doc = drawingOf(chartWindow);
    doc->modified = 0;  // as after a save
    vyrWinSendEvent(chartWindow, evCommand, 121, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(doc->modified, 0);
    EXPECT_TRUE(drawwintest::boxes().empty());
    // Doubling the end of the Y axis changes where the curves lie, so this redraw gives a
    // different chart and must mark the drawing as modified.
    doc->chart->axis(kAxisY).maximum *= 2;
    vyrWinSendEvent(chartWindow, evCommand, 121, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(doc->modified, 1) << "a new scale is a change";
}

// The same settings drawn again keep every series' colour: Lines, Steps
// and Lines again from the chart's own Line chart command, each followed by
// a Redraw.
TEST_F(KindCommands, SeriesKeepTheirColoursFromDrawingToDrawing) {
    VyrWindow *chartWindow = drawLineChart();
    ASSERT_NE(chartWindow, nullptr);
    DrawingDoc *doc = drawingOf(chartWindow);
    // The colours each series' objects are drawn in.
    auto colours = [&] {
        std::map<int16_t, int16_t> seriesOf;  // group handle to series, its curve or its legend entry
        const int32_t count = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || !isChartGroup(o)) continue;
            // Matches each chart group against the ids of both series. Part 0 is the curve and
            // part 1 the legend entry, so the curve of series 2 is noted as 2 and its legend entry
            // as 12.
            for (int16_t k = 1; k <= 2; ++k)
                for (int16_t part : {0, 1})
                    if (groupElementId(o) == seriesElementId(k, part))
                        seriesOf[groupOwnHandle(o)] = static_cast<int16_t>(k + 10 * part);  // legend entries as 10 + k
        }
        // The sets drop repeated colours and keep them sorted, so the text built from them does
        // not change with the number or order of the objects.
        std::map<int16_t, std::set<std::string>> seen;
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || !seriesOf.count(o->groupId)) continue;
            auto rgb = [](VyrRgb c) {
                return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
            };
            // A filled object adds its fill after a slash, so a red line around a blue area would
            // read 255,0,0/0,0,255. Without a fill, only the line colour counts.
            seen[seriesOf[o->groupId]].insert(rgb(o->lineRgb) + (objFillKind(o) ? "/" + rgb(o->fillRgb) : ""));
        }
        std::string all;
        for (auto &[k, set] : seen) {
            all += std::to_string(k) + ":";
            for (const std::string &c : set) all += " " + c;
            all += "; ";
        }
        return all;
    };
    const std::string expected = colours();
    ASSERT_FALSE(expected.empty());
    // Radio 6 chooses steps and radio 3 lines. Each drawing must keep its colours when redrawn,
    // but only lines are compared with the first chart, since that was drawn as lines.
    for (int16_t radio : {6, 3, 6, 3}) {
        testsupport::FormScript dialog{{[&](VyrForm *f) { click(f, radio); }, [](VyrForm *f) { press(f, kLineOk); }}};
        dialog.start();
        ASSERT_EQ(lineChartCmd(chartWindow), 1);
        ASSERT_TRUE(waitIdle());
        const std::string drawn = colours();
        vyrWinSendEvent(chartWindow, evCommand, 121, 0);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(colours(), drawn) << "redrawn, radio " << radio;
        if (radio == 3) EXPECT_EQ(drawn, expected);
    }
    EXPECT_TRUE(drawwintest::boxes().empty());
}

TEST_F(KindCommands, CancelChangesNothingAndAKindWithoutRendererSaysSo) {
    // Object 26 is the dialog's Cancel. The command then returns 0 and opens neither a window nor
    // an alert.
    testsupport::FormScript cancel{{[](VyrForm *f) { press(f, 26); }}};
    cancel.start();
    EXPECT_EQ(lineChartCmd(sheet_), 0);
    EXPECT_TRUE(newDrawings().empty());
    EXPECT_TRUE(drawwintest::boxes().empty());
    // Ribbons have no renderer yet: one alert, no window.
    testsupport::FormScript ribbons{{[](VyrForm *f) { click(f, 5); }, [](VyrForm *f) { press(f, kLineOk); }}};
    ribbons.start();
    EXPECT_EQ(lineChartCmd(sheet_), 0);
    EXPECT_TRUE(newDrawings().empty());
    ASSERT_EQ(drawwintest::boxes().size(), 1u);
    EXPECT_NE(drawwintest::boxes()[0].find("not available yet"), std::string::npos);
    // The command was refused, yet the chosen subkind 3 is kept. Settings are therefore stored
    // when the dialog is accepted, whether or not the chart can be drawn.
    EXPECT_EQ(lineChartSettings().subkind, 3) << "the choice is remembered for next time";
}

TEST_F(KindCommands, TheLineCommandInAChartShowsTheChartsOwnSettings) {
    testsupport::FormScript first{{[](VyrForm *f) { click(f, 4); }, [](VyrForm *f) { press(f, kLineOk); }}};
    first.start();
    ASSERT_EQ(lineChartCmd(sheet_), 1);
    ASSERT_TRUE(waitIdle());
    VyrWindow *chartWindow = newDrawings().at(0);
    EXPECT_EQ(drawingOf(chartWindow)->chart->subkind, 2);
    EXPECT_TRUE(drawwintest::boxes().empty());
    // Puts the remembered settings back to lines, so that radio 4 can only be selected in the next
    // dialog if it was read from the chart.
    resetChartKindSettings();  // another chart changed the remembered values
    bool pointsShown = false;
    testsupport::FormScript again{{[&](VyrForm *f) {
                                       pointsShown = vyrObjIsSelected(f, 4);
                                       press(f, kLineOk);
                                   }}};
    again.start();
    ASSERT_EQ(lineChartCmd(chartWindow), 1) << (drawwintest::boxes().empty() ? "" : drawwintest::boxes()[0]);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(pointsShown);
    // Given in a chart window, the command draws into that window. Given in the worksheet, it
    // opens a new one.
    EXPECT_EQ(newDrawings().size(), 1u) << "redrawn in place";
    EXPECT_EQ(drawingOf(chartWindow)->chart->rescaleRequest, 0);
}

// Each choice of the line dialogs, read by its label, into the chart's
// fields and the objects its first series is drawn as.
TEST_F(KindCommands, EachLineChoiceDrawsWhatItsLabelSays) {
    struct Shapes {
        int32_t open = 0, filled = 0, markers = 0, segments = 0;
    };
    // One row for each radio button: the label it must carry, what must be stored, and which
    // shapes the first series must be made of. A subkind of -1 means that the command is refused,
    // and the last four fields are then not looked at.
    struct Case {
        bool threeD;
        int16_t radio;
        const char *label;
        int16_t subkind, joined;  // -1: no renderer yet, nothing drawn
        bool joinedLines, filled, markers, steps;
    } cases[] = {
        {false, 3, "Lines", 1, 1, true, false, true, false},
        {false, 4, "Filled to zero", 2, 1, true, true, false, false},
        {false, 7, "Points", 1, 0, false, false, true, false},
        {false, 6, "Steps", 8, 1, false, false, true, true},
        {false, 16, "Filled steps", 9, 1, false, true, false, true},
        {false, 17, "Band of the last two", 10, 1, true, true, false, false},
        {false, 5, "Areas", -1, 1, false, false, false, false},
        {false, 15, "Areas in depth", -1, 1, false, false, false, false},
        {false, 13, "Ribbons", -1, 1, false, false, false, false},
        {false, 14, "Ribbons without thickness", -1, 1, false, false, false, false},
        {true, 3, "Lines", 1, 1, true, false, true, false},
        {true, 4, "Filled to zero", 2, 1, true, true, false, false},
        {true, 5, "Points", 1, 0, false, false, true, false},
        {true, 6, "Steps", 8, 1, false, false, true, true},
        {true, 7, "Filled steps", 9, 1, false, true, false, true},
    };
    // A third Y column, so that the band has a curve beside it.
    TableDoc *t = tableDocOf(sheet_);
    setCell(sheet_, 0, 4, "Spill", 0);
    // The values repeat 5, 6, 4 down the column, and the column forms set 3. The selection has to
    // be widened to four columns for the charts to take it in.
    for (int32_t l = 1; l <= 8; ++l) setCell(sheet_, l, 4, std::to_string(l % 3 + 4).c_str(), 0);
    setColumnRoleFields(t, 4, 3, kRoleY, 0);
    setTableSelection(sheet_, 1, 1, 8, 4, -1, 1, 1, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.threeD ? "3D " : "") + c.label);
        resetChartKindSettings();
        drawwintest::boxes().clear();
        std::string label;
        testsupport::FormScript dialog{{[&](VyrForm *f) {
                                            char text[64] = {};
                                            vyrObjGetText(f, c.radio, text, sizeof text);
                                            // Labels carry a tilde that is not part of the words,
                                            // so it is dropped before the comparison.
                                            for (const char *t = text; *t; ++t)
                                                if (*t != '~') label += *t;
                                            click(f, c.radio);
                                        },
                                        [&](VyrForm *f) { press(f, c.threeD ? kLine3dOk : kLineOk); }}};
        dialog.start();
        // The windows of earlier cases stay open, so a new chart is recognised by the count going
        // up by one and not by the count itself.
        const size_t before = newDrawings().size();
        const int r = c.threeD ? line3dChartCmd(sheet_) : lineChartCmd(sheet_);
        EXPECT_TRUE(dialog.done());
        EXPECT_EQ(label, c.label);
        if (c.subkind < 0) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(newDrawings().size(), before);
            ASSERT_EQ(drawwintest::boxes().size(), 1u);
            EXPECT_NE(drawwintest::boxes()[0].find("not available yet"), std::string::npos);
            continue;
        }
        ASSERT_EQ(r, 1);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(drawwintest::boxes().empty()) << (drawwintest::boxes().empty() ? "" : drawwintest::boxes()[0]);
        ASSERT_EQ(newDrawings().size(), before + 1);
        DrawingDoc *doc = drawingOf(newDrawings().back());
        const ChartDef &chart = *doc->chart;
        EXPECT_EQ(chart.kind, c.threeD ? 8 : 1);
        EXPECT_EQ(chart.subkind, c.subkind);
        // Points and Lines share subkind 1 and differ only in this bit, so it has to be checked
        // beside the subkind.
        EXPECT_EQ(chart.optionBitsB & 1, c.joined) << "the driver's join switch";
        // The objects of the first series' group; the band is the second.
        const int32_t element = seriesElementId(c.subkind == 10 ? 2 : 1, 0);
        std::set<int16_t> handles;
        const int32_t count = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            if (o && !objListIsDeleted(o) && isChartGroup(o) && groupElementId(o) == element)
                handles.insert(groupOwnHandle(o));
        }
        Shapes s;
        for (int32_t i = 1; i <= count; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            // Only objects directly inside the series' own group are counted, which keeps axes,
            // titles and legend out of the result.
            if (!o || objListIsDeleted(o) || !handles.count(o->groupId)) continue;
            // The order of these tests matters: markers are taken out first, whatever their fill,
            // and filled shapes next, so that open counts only polylines without a fill.
            if (o->type == kObjMarker) ++s.markers;
            else if (objFillKind(o) != 0) ++s.filled;
            else if (o->type == kObjPolyline) ++s.open;
            else if (o->type == kObjLine) ++s.segments;
        }
        EXPECT_EQ(s.open > 0, c.joinedLines) << s.open;
        EXPECT_EQ(s.filled > 0, c.filled) << s.filled;
        // The selection has eight lines, so a series with symbols has exactly eight markers, one
        // for each point.
        EXPECT_EQ(s.markers, c.markers ? 8 : 0);
        // Eight points make seven treads and seven risers (filled ones are
        // closed down to zero as well).
        if (c.steps)
            EXPECT_GE(s.segments, 14);
        else
            EXPECT_EQ(s.segments, 0);
    }
}

TEST(KindRenderers, OnlyKindsWithARendererAreOffered) {
    // Renderers installed earlier are removed first, so that the answers below depend on
    // installRenderers2d() alone. They are removed again at the end for the tests that follow.
    setChartRenderers({});
    installRenderers2d();
    EXPECT_EQ(rendererAvailable(1, 1), 1);
    EXPECT_EQ(rendererAvailable(1, 8), 1);
    EXPECT_EQ(rendererAvailable(1, 3), 0);
    // Every bar chart is drawn, and the box charts of the special kind.
    for (int16_t s = 1; s <= 10; ++s) EXPECT_EQ(rendererAvailable(2, s), 1) << s;
    for (int16_t s : {3, 4, 5, 6}) EXPECT_EQ(rendererAvailable(6, s), 1) << s;
    for (int16_t s : {1, 2, 3, 4}) EXPECT_EQ(rendererAvailable(kKindTable, s), 1) << s;
    // A subkind that does not exist is refused even though its kind has a renderer.
    EXPECT_EQ(rendererAvailable(1, 99), 0);
    EXPECT_EQ(rendererAvailable(10, 1), 1);  // polar charts go to the XY driver
    setChartRenderers({});
}

}  // namespace
