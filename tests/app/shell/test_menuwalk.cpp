// Every enabled menu command of a worksheet, a drawing and a chart drawing,
// chosen with something selected, either acts -- something the user can see
// changes -- or says so: a message, a dialog or a file dialog. No command is
// silent. Dialogs are cancelled as a person would, file dialogs answered
// "cancelled"; only Exit, which ends the program, is left out. The window
// menu (next window, tile, help) is the layer's and is tested there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/chart/chartdata.h"
#include "app/chart/chartdrawing.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartstyle.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/drawview.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objlist.h"
#include "app/drawing/palettefile.h"
#include "app/drawing/printdlg.h"
#include "app/drawing/selection.h"
#include "app/files/drawfile.h"
#include "app/files/exportdlg.h"
#include "app/plot/chartscene.h"
#include "app/shell/desktop.h"
#include "app/shell/hooks.h"
#include "app/shell/settings.h"
#include "app/worksheet/tableclip.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/tablewin.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_clip.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"

namespace {

constexpr int16_t kExitCommand = 41;
constexpr const char kMarkerFormat[] = "application/x-zelk-walk-marker";

// What a command showed besides messages: the dialogs it opened (each
// cancelled at once) and the file dialogs it asked for (each cancelled).
struct Shown {
    std::vector<std::string> forms;
    int fileDialogs = 0;
    bool answering = false;
    VyrForm *closing = nullptr;
    int waited = 0;
};
Shown g_shown;

int cancelledFileDialog(FileRequest *, char *, char *) {
    ++g_shown.fileDialogs;
    return 0;
}

// Runs inside every modal loop while a command is being walked: the form on
// top is noted and closed as Escape closes it.
void cancelForms(void *) {
    if (!g_shown.answering) return;
    VyrForm *f = vyrFormStackAt(0);
    while (f && f->ownerForm) f = f->ownerForm;
    if (!f) {
        g_shown.closing = nullptr;
    } else if (f != g_shown.closing || ++g_shown.waited > 1000) {
        if (f != g_shown.closing) g_shown.forms.emplace_back(f->blockName);
        g_shown.closing = f;
        g_shown.waited = 0;
        f->exitObject = -1;
        pfPost(f->clientWindow, pmClose, 0, 0);
    }
    pfTestPostCall(cancelForms, nullptr);
}

// A worksheet window's document; null for any other window, whatever it holds.
TableDoc *sheetOf(VyrWindow *w) { return w && w->classId == kTableWindowClass ? tableDocOf(w) : nullptr; }

int32_t deskCallback(VyrWindow *, int32_t event, intptr_t p1, intptr_t) {
    switch (event) {
    case evCommand: return desktopCommand(static_cast<int16_t>(p1));
    case evQueryMenuState: return desktopMenuState(static_cast<int16_t>(p1));
    default: return 1;
    }
}

// What the user can see of the program: the windows, the clipboard and
// every document's content, selection and view.
std::string picture() {
    std::ostringstream s;
    s << "clip " << pfClipHas(kMarkerFormat) << ' ' << objectClipboardCount() << '\n';
    for (int16_t i = 0; VyrWindow *w = vyrWinGet(i); ++i) {
        if (w->kind != 1) continue;
        s << "window " << w->classId << ' ' << w->fileName << ' ' << w->isOpen << ' ' << w->scrollX << ' ' << w->scrollY << '\n';
        if (const DrawingDoc *d = drawingOf(w)) {
            s << d->modified << ' ' << d->selectionCount << ' ' << d->zoom << ' ' << d->previousZoom << ' '
              << d->rulersShown << ' ' << d->currentTool << ' ' << d->unit << ' ' << d->page.w << ' ' << d->page.h
              << ' ' << d->gridVisible << ' ' << (d->chart ? d->chart->kind : -1) << '\n';
            for (int32_t k = 1, n = objListCount(d->objects, 0); k <= n; ++k) {
                const void *r = objListGet(d->objects, k);
                if (!r) continue;
                s.write(static_cast<const char *>(r), objListDataSize(r));
                s << (objListIsDeleted(r) ? 'D' : 'L');
            }
            s << '\n';
        } else if (TableDoc *t = sheetOf(w)) {
            s << t->modified << ' ' << t->lineCount << ' ' << t->columnCount << ' ' << t->anchorLine << ' '
              << t->anchorColumn << ' ' << t->extentLine << ' ' << t->extentColumn << ' ' << t->editPos << ' '
              << t->sortColumn << ' ' << t->missingInUse << ' ' << t->fontId << ' ' << t->fontSize << '\n';
            for (int k = 0; k < 3; ++k) s << t->titles[k] << '|';
            for (int32_t c = 0; c < t->columnCount; ++c) {
                const TableColumn &col = t->columns[c];
                s << int{col.type} << ',' << int{col.side} << ',' << col.dataSet << ',' << col.formula << ','
                  << int{col.precision} << ',' << col.rightEdge << ';';
            }
            for (int32_t l = 0; l < t->lineCount; ++l) {
                s << '\n' << t->lineFlags[l];
                for (int32_t c = 0; c < t->columnCount; ++c) s << '\t' << tableDocCell(t, l, c);
            }
            s << '\n';
        }
    }
    return s.str();
}

class MenuWalk : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        saved_ = appSettings;
        setDefaultSettings();
        installApplicationHooks();
        // Every file dialog is answered, by a person who cancels it.
        setDesktopFileDialog(cancelledFileDialog);
        setWorksheetFileDialog(cancelledFileDialog);
        setDrawingFileDialog(cancelledFileDialog);
        setPaletteFileDialog(cancelledFileDialog);
        setPrintFileDialog(cancelledFileDialog);
        bindStyleSheetDialog(cancelledFileDialog, commandDirectories.chartFromStyleSheet, kSettingDirMax);
        PictureExportSettings e = pictureExportSettings();
        e.fileDialog = cancelledFileDialog;
        bindPictureExport(e);
        ASSERT_EQ(init_graf(), 1);
        initTableClipboard();
        installChartDrawingServices();
        enableSceneRecording();
        desk_ = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
        ASSERT_NE(desk_, nullptr);
        // A window stays open throughout: closing the last one would end the run.
        bystander_ = openDrawing("", 0, 1, 1);
        ASSERT_NE(bystander_, nullptr);
    }
    void TearDown() override {
        closeAll(true);
        if (vyrWinDesk()) vyrWinDelete(vyrWinDesk());
        pfProcessEvents();
        termTableClipboard();
        exitGraf();
        destroyObjectClipboard();
        setChartWindowServices({});
        setChartRenderers({});
        setDesktopFileDialog(nullptr);
        setWorksheetFileDialog(nullptr);
        setDrawingFileDialog(nullptr);
        setPaletteFileDialog(nullptr);
        setPrintFileDialog(nullptr);
        appSettings = saved_;
        LayerTest::TearDown();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) pfProcessEvents();
    }
    bool waitForChart() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (chartThreadBusy && std::chrono::steady_clock::now() < end) {
            pfProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        settle();
        return !chartThreadBusy;
    }
    void closeAll(bool bystanderToo = false) {
        waitForChart();
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->kind != 1 || (w == bystander_ && !bystanderToo)) {
                ++i;
                continue;
            }
            if (DrawingDoc *d = drawingOf(w)) d->modified = 0;
            if (TableDoc *t = sheetOf(w)) t->modified = 0;
            vyrWinSetNoPaint(w, 0);
            if (!vyrWinDelete(w)) ++i;
        }
        settle();
    }

    // A worksheet of two columns of numbers under their titles, the numbers selected.
    VyrWindow *sheet() {
        VyrWindow *w = openTableDocument("", 0);
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        setCell(w, 0, 1, "x", 0);
        setCell(w, 0, 2, "y", 0);
        for (int32_t l = 1; l <= 5; ++l) {
            setCell(w, l, 1, std::to_string(l).c_str(), 0);
            setCell(w, l, 2, std::to_string(l * l).c_str(), 0);
        }
        setTableSelection(w, 1, 1, 5, 2, -1, 1, 1, 1);
        settle();
        return w;
    }
    // A zoom that none of the view commands gives, so that each of them
    // changes the view.
    void zoomApart(VyrWindow *w) {
        drawingOf(w)->zoom = 1.5;
        setViewZoom(w, kZoomAsSet, 1);
        settle();
    }
    // A drawing of a rectangle, selected, and a text.
    VyrWindow *drawing() {
        VyrWindow *w = openDrawing("", 0, 1, 1);
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        DrawingDoc *d = drawingOf(w);
        const VyrBox box{-1200, -900, 1500, 700};
        EXPECT_EQ(createRectObject(w, &box), 1);
        GraphicObject *rect = d->lastCreated;
        EXPECT_NE(createTextObject(w, 2000, 1000, "Note"), nullptr);
        selectObject(d, rect, 1);
        zoomApart(w);
        return w;
    }
    // A line chart of the worksheet, one of its parts (an axis) selected.
    VyrWindow *chartDrawing() {
        VyrWindow *s = sheet();
        VyrWindow *from = nullptr, *w = nullptr;
        assignDefaultColumnRoles(s, 0);
        EXPECT_EQ(openChartDrawing(s, &from, &w, ""), 1);
        if (!w) return nullptr;
        EXPECT_EQ(fillChartAndStart("", from, w, 1, 1), 1);
        EXPECT_TRUE(waitForChart());
        DrawingDoc *d = drawingOf(w);
        GraphicObject *part = nullptr;
        for (int32_t k = 1, n = objListCount(d->objects, 0); k <= n && !part; ++k) {
            auto *o = static_cast<GraphicObject *>(objListGet(d->objects, k));
            if (o && !objListIsDeleted(o) && isChartGroup(o) && isAxisElement(groupElementId(o)))
                part = o;
        }
        EXPECT_NE(part, nullptr) << "the chart has no axis group";
        if (part) selectObject(d, part, 1);
        d->modified = 0;
        vyrWinTop(w);
        zoomApart(w);
        return w;
    }

    // Chooses every enabled command of the window `make` gives, each in a
    // fresh set of documents; a command that neither changed what the user
    // sees nor said anything is reported with its number.
    void walk(const std::function<VyrWindow *()> &make) {
        std::vector<int16_t> ids;
        {
            VyrWindow *w = make();
            ASSERT_NE(w, nullptr);
            for (int32_t i = 0; i < w->menuItemIds.count; ++i) {
                const int16_t id = *static_cast<int16_t *>(vyrArrayAt(&w->menuItemIds, i));
                if (w->windowMenuBase > 0 && id >= w->windowMenuBase) continue;
                ids.push_back(id);
            }
            closeAll();
        }
        ASSERT_FALSE(ids.empty());
        int walked = 0;
        for (int16_t id : ids) {
            if (id == kExitCommand) continue;
            SCOPED_TRACE(id);
            VyrWindow *w = make();
            ASSERT_NE(w, nullptr);
            vyrWinUpdateMenu(w);
            if (!vyrWinCommandState(w, id)) {
                closeAll();
                continue;
            }
            // Paste needs something copied; everything else shows when it
            // takes the clipboard from the marker put there.
            if (id == kPasteCommand) vyrWinCommand(w, kCopyCommand);
            else pfClipSetForeign(kMarkerFormat, "walk");
            settle();
            const std::string before = picture();
            testsupport::clearBoxes();
            g_shown = Shown{};
            g_shown.answering = true;
            pfTestPostCall(cancelForms, nullptr);
            vyrWinCommand(w, id);
            waitForChart();
            g_shown.answering = false;
            settle();
            const bool said = !testsupport::boxesSoFar().empty() || !g_shown.forms.empty() || g_shown.fileDialogs > 0;
            EXPECT_TRUE(said || picture() != before) << "command " << id << " did nothing and said nothing";
            ++walked;
            closeAll();
        }
        EXPECT_GT(walked, 10);
    }

    static constexpr int16_t kCopyCommand = 44, kPasteCommand = 45;
    VyrWindow *desk_ = nullptr, *bystander_ = nullptr;
    AppSettings saved_{};
};

TEST_F(MenuWalk, EveryWorksheetCommandActsOrSaysWhyNot) {
    walk([this] { return sheet(); });
}

TEST_F(MenuWalk, EveryDrawingCommandActsOrSaysWhyNot) {
    walk([this] { return drawing(); });
}

TEST_F(MenuWalk, EveryChartDrawingCommandActsOrSaysWhyNot) {
    walk([this] { return chartDrawing(); });
}

}  // namespace
