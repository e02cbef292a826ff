/*
 * Charts a worksheet's selection, or gives the chart of a drawing another kind, and leaves the
 * plotting to the chart thread. Each kind command hands three callbacks to one template: take
 * loads a chart's values into the settings, ask shows the dialog on them, store puts them into the
 * chart definition. The settings sit in one object shared by all windows, so a dialog opens with
 * what was used last unless the window's own chart is of that kind. The definition has to be
 * complete before the thread starts, so starting it is the last step. Redraw and detach act on a
 * drawing's existing chart without these settings.
 */
#include "app/chart/chartkinds.h"

#include <string>

#include "app/plot/chartids.h"
#include "app/chart/chartstyle.h"
#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartthread.h"
#include "app/chart/griddata.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/units.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

using BarSettings = BarChartSettings;
struct PieSettings {
    int16_t subkind = kPieFlat, percentValues = 0;
};
struct TableSettings {
    int16_t subkind = kTableSplitBoth;
    // Kept as the part above 1: the table dialog shows 0.35 as 1.35, and 1 is taken off its answer
    // again.
    double tableScale = 0.35;
    // tableFrame is 2 with the dialog's frame choice on and 3 with it off, so the start value 2
    // opens the dialog with the frame on.
    int16_t tableOption = 1, tableOption2 = 1, tableFrame = 2;
};
struct Line3dSettings {
    int16_t subkind = kLine3dLines, showSymbols = 1, joined = 1;
};
struct SurfaceSettings {
    // pointChartMode runs opposite to the dialog's pointMode: 0 here is shown as 1 there, and the
    // answer is turned round again.
    int16_t subkind = kSurfaceMeshBoth, fifthSwitch = 1, showSymbols = 1, surfaceOption = 0, pointChartMode = 0;
    double symbolSize = 0.3;  // cm
    int16_t filled = 1, optionBitsA = 1, optionBitsB = 1;
};
struct ProfileSettings {
    int16_t subkind = kProfileLines, kindOption = 1, showSymbols = 1;
};
struct SpecialSettings {
    int16_t subkind = kSpecialRadarLines, kindOption = 0;
};
struct PolarSettings {
    int16_t subkind = kPolarLines, angleUnit = 1, startAngle = 0, direction = 1, showSymbols = 1;
};
struct IsoLineSettings {
    int16_t subkind = kIsoFlat2, filled = 0;
};

struct AllSettings {
    LineChartSettings line;
    BarSettings bar;
    PieSettings pie;
    TableSettings table;
    Line3dSettings line3d;
    SurfaceSettings surface;
    ProfileSettings profile;
    SpecialSettings special;
    PolarSettings polar;
    IsoLineSettings isoLine;
};
// The dialogs and the charts' own values are written straight into this object. A command that
// stops later, at the renderer check for example, does not restore the earlier values.
AllSettings g_settings;

// Null stands both for a window without a drawing and for a drawing without a chart, so callers
// need one test for the two cases.
ChartDef *chartOfDrawing(VyrWindow *window) {
    DrawingDoc *doc = drawingOf(window);
    return doc ? doc->chart : nullptr;
}

// The steps every kind command shares: default roles, the chart's own
// values when it has the command's kind, the dialog, the renderer check, the
// drawing, the values stored, the thread.
template <class Take, class Ask, class Store>
int kindCommand(VyrWindow *window, int16_t kind, const int16_t &subkind, Take take, Ask ask, Store store) {
    // The refusal comes first, before the column roles or the kept settings are changed, so a
    // refused command leaves no trace.
    if (refuseWhileChartBusy()) return 0;
    assignDefaultColumnRoles(window, 0);
    ChartDef *own = chartOfDrawing(window);
    // A chart of another kind must not be taken over: its subkind number belongs to that other
    // kind and would select something unrelated in this dialog.
    if (own && own->kind == kind) take(*own);
    // own may be null or of another kind; the surface and iso line dialogs use it to learn whether
    // a grid is there to be saved.
    if (!ask(own)) return 0;
    // subkind is a reference into the settings, so this tests the subkind the dialog has just set.
    // Passed by value it would still be the one from before the dialog. Testing here, before a
    // drawing is opened, avoids leaving an empty window behind.
    if (!rendererAvailable(kind, subkind)) {
        alertChartKindNotAvailable();
        return 0;
    }
    VyrWindow *sheet = nullptr, *chartWindow = nullptr;
    if (!openChartDrawing(window, &sheet, &chartWindow, "")) return 0;
    store(*chartOfDrawing(chartWindow));
    // This call starts the thread, so the values stored above must already be in the definition.
    return fillChartAndStart("", sheet, chartWindow, kind, subkind);
}

// The XY driver draws markers by bit 0 of the renderer switches, which the
// XY settings form shows too; the line dialogs' Symbols box is that bit.
int16_t symbolsOf(const ChartDef &c) { return (c.optionBitsA & 1) ? 1 : 0; }
// Two places hold the symbols flag and both are written, or the forms that read them would
// disagree. The other bits stay: optionBitsA 6 becomes 7 with on set and 6 again with it clear.
void setSymbols(ChartDef &c, int16_t on) {
    c.showSymbols = on;
    c.optionBitsA = static_cast<int16_t>((c.optionBitsA & ~1) | (on ? 1 : 0));
}
// Bit 0 of the other switch word joins the points by lines.
int16_t joinedOf(const ChartDef &c) { return (c.optionBitsB & 1) ? 1 : 0; }
// Changes bit 0 and keeps the rest of the word: optionBitsB 5 with on 0 becomes 4. There is no
// second field to keep in step here.
void setJoined(ChartDef &c, int16_t on) {
    c.optionBitsB = static_cast<int16_t>((c.optionBitsB & ~1) | (on ? 1 : 0));
}

constexpr int16_t kUngroupCommand = 94;

// The unit a length is shown in: the drawing's, else the settings'.
int16_t lengthUnitOf(VyrWindow *window) {
    const DrawingDoc *doc = drawingOf(window);
    return doc ? doc->unit : drawingPreferences().unit;
}

}  // namespace

// Gives the live settings, not a copy. A value set through the reference shows in the next line
// dialog, unless that window's chart is a line chart and its own values replace it first.
LineChartSettings &lineChartSettings() { return g_settings.line; }
BarChartSettings &barChartSettings() { return g_settings.bar; }
// The start values are the member initialisers, so assigning a fresh object restores them. The
// object itself stays where it is, and references handed out earlier remain valid.
void resetChartKindSettings() { g_settings = AllSettings(); }

// Both outputs are cleared at once and set just before success, so after a 0 neither refers to a
// window. They must not be null pointers themselves.
int16_t openChartDrawing(VyrWindow *window, VyrWindow **sheet, VyrWindow **chartWindow, const char *path) {
    *sheet = nullptr;
    *chartWindow = nullptr;
    // A drawing's record is no worksheet, whatever its window holds.
    const bool fromSheet = window && window->classId == kTableWindowClass && tableDocOf(window) != nullptr;
    // With neither a worksheet nor a path there is nothing to open, so the window has to be a
    // drawing and is used in place. A null path and an empty one count the same.
    if (!fromSheet && !(path && *path)) {
        if (!drawingOf(window)) return 0;
        *chartWindow = window;
        return 1;
    }
    VyrWindow *w = openDrawing(path ? path : "", path && *path ? 1 : 0, 0, 1);
    DrawingDoc *doc = w ? drawingOf(w) : nullptr;
    if (!doc) return 0;
    // A definition that the opened drawing already has is kept; a new one is allocated just where
    // it is missing.
    if (!doc->chart) {
        doc->chart = allocChartDef();
        if (!doc->chart) {
            // The window opened above is of no use without a definition, so it is closed and
            // deleted again before 0 is returned.
            vyrAlert(kAlertNoMemory, 0);
            vyrWinClose(w);
            vyrWinDelete(w);
            return 0;
        }
    }
    doc->chart->ownerWindow = w;
    *sheet = fromSheet ? window : nullptr;
    *chartWindow = w;
    return 1;
}

int16_t fillChartAndStart(const char *path, VyrWindow *sheet, VyrWindow *chartWindow, int16_t kind,
                          int16_t subkind) {
    // Repeated although the kind commands have asked already: their dialog has been open since
    // then, and this function can also be called directly.
    if (refuseWhileChartBusy()) return 0;
    DrawingDoc *doc = drawingOf(chartWindow);
    ChartDef *chart = doc ? doc->chart : nullptr;
    if (!chart) return 0;
    // The new kind goes in before the copy is tried, and this function does not put the old one
    // back when the copy fails.
    chart->kind = kind;
    chart->subkind = subkind;
    // With a path the definition keeps its series styles. A worksheet chart without a path gets
    // fresh ones, and a chart redrawn in place keeps its own.
    if (path && *path) {
        chart->dataReplaced = 1;
    } else if (sheet) {
        initSeriesStyles(chart);
    }
    if (sheet) {
        int ok;
        {
            VyrWaitPointer wait;
            // A table chart shows cells as text and so takes the string matrix; the other kinds
            // plot numbers and take the data matrix.
            ok = kind == kKindTable ? buildStringMatrix(sheet, chart) : buildDataMatrix(sheet, chart, 0);
        }
        // Leaving here keeps the thread from starting on a matrix that was not built.
        if (!ok) return 0;
    } else {
        chart->rescaleRequest = 0;
    }
    // The opposite of the plain redraw command, which arms the note. In both cases it is settled
    // before the thread starts.
    dropRedrawNote();
    startChartThread(chartWindow);
    return 1;
}

int16_t confirmChartDetach(VyrWindow *window, int16_t, int16_t, int16_t command) {
    DrawingDoc *doc = drawingDocOf(window);
    // Asking makes sense just for Ungroup on a drawing whose chart has a kind; in the other cases
    // the caller may go on at once.
    if (!doc || !doc->chart || doc->chart->kind == kKindNone || command != kUngroupCommand) return 1;
    vyrMouseShape(kPointerArrow);
    const int answer = vyrAlert(kAlertDetachChart, 0);
    vyrMouseRestore();
    // Answer 0 is Detach. The mouse shape has been restored by now, so both ways out leave it as
    // it was.
    if (answer != 0) return 0;
    releaseChartData(doc->chart, 1);
    // With the pointer cleared the drawing counts as one without a chart, and a second Ungroup
    // passes without a question.
    doc->chart = nullptr;
    return 1;
}

// Draws from the data the definition already holds: no dialog is shown and no worksheet is read,
// so changed cells do not appear through this command.
int startChartThreadCmd(VyrWindow *window) {
    if (refuseWhileChartBusy()) return 0;
    ChartDef *chart = chartOfDrawing(window);
    if (!chart) return 0;
    // A kind the program cannot draw yet keeps the chart it has.
    if (!rendererAvailable(chart->kind, chart->subkind)) {
        alertChartKindNotAvailable();
        return 0;
    }
    armRedrawNote(window);
    startChartThread(window);
    return 1;
}

int lineChartCmd(VyrWindow *window) {
    LineChartSettings &s = g_settings.line;
    return kindCommand(
        window, kKindLine, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.showSymbols = symbolsOf(c);
            s.percentValues = c.percentValues;
            s.joined = joinedOf(c);
        },
        [&s](const ChartDef *) { return lineDialog(&s.subkind, &s.showSymbols, &s.percentValues, &s.joined); },
        [&s](ChartDef &c) {
            setSymbols(c, s.showSymbols);
            setJoined(c, s.joined);
            c.percentValues = s.percentValues;
        });
}

int barChartCmd(VyrWindow *window) {
    BarSettings &s = g_settings.bar;
    return kindCommand(
        window, kKindBar, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.kindOption = c.kindOption;
            s.percentValues = c.percentValues;
            s.columnShape = c.columnShape;
            s.polygonSides = c.polygonSides;
            s.columnOption = c.columnOption;
        },
        [&s](const ChartDef *) {
            return barDialog(&s.subkind, &s.kindOption, &s.percentValues, &s.polygonSides, &s.columnShape,
                             &s.columnOption);
        },
        [&s](ChartDef &c) {
            c.kindOption = s.kindOption;
            c.percentValues = s.percentValues;
            c.columnShape = s.columnShape;
            c.polygonSides = s.polygonSides;
            c.columnOption = s.columnOption;
        });
}

int pieChartCmd(VyrWindow *window) {
    PieSettings &s = g_settings.pie;
    return kindCommand(
        window, kKindPie, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.percentValues = c.percentValues;
        },
        [&s](const ChartDef *) { return pieDialog(&s.subkind, &s.percentValues); },
        [&s](ChartDef &c) { c.percentValues = s.percentValues; });
}

int tableChartCmd(VyrWindow *window) {
    TableSettings &s = g_settings.table;
    return kindCommand(
        window, kKindTable, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.tableScale = c.tableSettings.tableScale;
            s.tableOption = c.tableSettings.tableOption;
            s.tableOption2 = c.tableSettings.tableOption2;
            s.tableFrame = c.tableSettings.tableFrame;
        },
        [&s](const ChartDef *) {
            // The dialog counts from 0, so kTablePlain becomes index 0. A subkind outside the
            // table range is shown as kTableSplitBoth, which keeps the index within the dialog's
            // choices.
            int16_t index = static_cast<int16_t>(s.subkind >= kTablePlain && s.subkind <= kTableSplitBoth ? s.subkind - kTablePlain
                                                                                                  : kTableSplitBoth - kTablePlain);
            int16_t frame = s.tableFrame == 2 ? 1 : 0;
            double shown = s.tableScale + 1.0;
            // A refused dialog returns before subkind, frame and scale are converted back. The two
            // options are handed over directly, so the dialog works on the kept values.
            if (!tableDialog(&index, &s.tableOption, &s.tableOption2, &frame, &shown)) return 0;
            s.subkind = static_cast<int16_t>(index + kTablePlain);
            s.tableFrame = frame ? 2 : 3;
            s.tableScale = shown - 1.0;
            return 1;
        },
        [&s](ChartDef &c) {
            ChartTableSettings &t = c.tableSettings;
            t.tableScale = s.tableScale;
            t.tableOption = s.tableOption;
            t.tableOption2 = s.tableOption2;
            t.tableFrame = s.tableFrame;
            // The split flags are not settings of their own but follow from the subkind:
            // kTableSplitBoth sets both, and kTablePlain clears both.
            t.tableSplitA = s.subkind == kTableSplitA || s.subkind == kTableSplitBoth;
            t.tableSplitB = s.subkind == kTableSplitB || s.subkind == kTableSplitBoth;
        });
}

int line3dChartCmd(VyrWindow *window) {
    Line3dSettings &s = g_settings.line3d;
    return kindCommand(
        window, kKindLine3d, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.showSymbols = symbolsOf(c);
            s.joined = joinedOf(c);
        },
        [&s](const ChartDef *) { return line3dDialog(&s.subkind, &s.showSymbols, &s.joined); },
        [&s](ChartDef &c) {
            setSymbols(c, s.showSymbols);
            setJoined(c, s.joined);
        });
}

int surfaceChartCmd(VyrWindow *window) {
    SurfaceSettings &s = g_settings.surface;
    // Filled by the ask callback and used by the store callback. As locals they last for one
    // command, so a grid file chosen once is not written again the next time.
    std::string gridFile;
    int16_t gridChosen = 0;
    return kindCommand(
        window, kKindSurface, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.fifthSwitch = c.displaySwitches[4];
            s.showSymbols = c.showSymbols;
            s.surfaceOption = c.surfaceOption;
            s.pointChartMode = c.pointChartMode;
            s.symbolSize = c.symbolSize;
            s.filled = c.filled;
            s.optionBitsA = c.optionBitsA;
            s.optionBitsB = c.optionBitsB;
        },
        [&](const ChartDef *own) {
            // The unit is fetched once, so the size is converted back from the same unit it was
            // shown in.
            const int16_t unit = lengthUnitOf(window);
            char name[kUnitNameMax];
            unitName(unit, name);
            SurfaceDialogValues v;
            v.subkind = s.subkind;
            v.fifthSwitch = s.fifthSwitch;
            v.symbols = s.showSymbols;
            v.pointMode = s.pointChartMode ? 0 : 1;
            v.surfaceOption = s.surfaceOption;
            v.symbolSize = cmToUnit(unit, s.symbolSize);
            v.unitName = name;
            v.filled = s.filled;
            v.optionBitsA = s.optionBitsA;
            v.optionBitsB = s.optionBitsB;
            // own is not limited to surface charts, so a grid held by a chart of another kind can
            // be saved too.
            v.gridPresent = own && own->grid.present() ? 1 : 0;
            if (!surfaceDialog(&v)) return 0;
            s.subkind = v.subkind;
            s.fifthSwitch = v.fifthSwitch;
            s.showSymbols = v.symbols;
            s.pointChartMode = v.pointMode ? 0 : 1;
            s.surfaceOption = v.surfaceOption;
            s.symbolSize = unitToCm(unit, v.symbolSize);
            s.filled = v.filled;
            s.optionBitsA = v.optionBitsA;
            s.optionBitsB = v.optionBitsB;
            gridChosen = v.gridChosen;
            gridFile = v.gridFile;
            return 1;
        },
        [&](ChartDef &c) {
            // Mesh subkinds are stored as switches: the second sets switch 1, the third sets
            // switch 2, both sets the two, and other subkinds clear them. That is why take reads
            // the subkind alone.
            c.displaySwitches[1] = s.subkind == kSurfaceMeshSecond || s.subkind == kSurfaceMeshBoth;
            c.displaySwitches[2] = s.subkind == kSurfaceMeshThird || s.subkind == kSurfaceMeshBoth;
            c.displaySwitches[4] = s.fifthSwitch;
            c.showSymbols = s.showSymbols;
            c.surfaceOption = s.surfaceOption;
            c.pointChartMode = s.pointChartMode;
            c.symbolSize = s.symbolSize;
            c.filled = s.filled;
            // The surface form edits the whole switch words, so they are stored as they are and
            // not through setSymbols and setJoined.
            c.optionBitsA = s.optionBitsA;
            c.optionBitsB = s.optionBitsB;
            // Runs before fillChartAndStart, so the file receives the grid the definition holds
            // now, not one from the coming redraw. A new drawing without a grid writes nothing.
            if (gridChosen && c.grid.present()) writeGridDataFile(&c, gridFile.c_str());
        });
}

int profileChartCmd(VyrWindow *window) {
    ProfileSettings &s = g_settings.profile;
    return kindCommand(
        window, kKindProfile, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.kindOption = c.kindOption;
            s.showSymbols = symbolsOf(c);
        },
        [&s](const ChartDef *) { return profileDialog(&s.subkind, &s.showSymbols, &s.kindOption); },
        [&s](ChartDef &c) {
            c.kindOption = s.kindOption;
            setSymbols(c, s.showSymbols);
        });
}

int specialChartCmd(VyrWindow *window) {
    SpecialSettings &s = g_settings.special;
    return kindCommand(
        window, kKindSpecial, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.kindOption = c.kindOption;
        },
        [&s](const ChartDef *) { return specialDialog(&s.subkind, &s.kindOption); },
        [&s](ChartDef &c) { c.kindOption = s.kindOption; });
}

int polarChartCmd(VyrWindow *window) {
    PolarSettings &s = g_settings.polar;
    return kindCommand(
        window, kKindPolar, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.angleUnit = c.angleUnit;
            s.startAngle = c.startAngle;
            s.direction = c.direction;
            s.showSymbols = symbolsOf(c);
        },
        [&s](const ChartDef *) {
            return polarDialog(&s.subkind, &s.angleUnit, &s.startAngle, &s.direction, &s.showSymbols);
        },
        [&s](ChartDef &c) {
            c.angleUnit = s.angleUnit;
            c.startAngle = s.startAngle;
            c.direction = s.direction;
            setSymbols(c, s.showSymbols);
        });
}

int isoLineChartCmd(VyrWindow *window) {
    IsoLineSettings &s = g_settings.isoLine;
    std::string gridFile;
    int16_t gridChosen = 0;
    return kindCommand(
        window, kKindIsoLines, s.subkind,
        [&s](const ChartDef &c) {
            s.subkind = c.subkind;
            s.filled = c.filled;
        },
        [&](const ChartDef *own) {
            const int16_t present = own && own->grid.present() ? 1 : 0;
            // Nothing needs converting here, so the dialog writes straight into the settings and
            // the two locals that the store callback reads.
            return isoLineDialog(&s.subkind, &s.filled, present, &gridChosen, &gridFile);
        },
        [&](ChartDef &c) {
            c.filled = s.filled;
            if (gridChosen && c.grid.present()) writeGridDataFile(&c, gridFile.c_str());
        });
}
