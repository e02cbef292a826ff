// On request (ZELK_CHART_SHOTS names a folder), every bar, box, bubble,
// table and polar chart kind charted from a worksheet through its command
// and dialog, kept four ways for a look beside a peer's drawing of the same
// data: the window as shown (PNG), the drawing (ZGF, to open in the program
// on a real display), and the EPS and TIFF pictures the program exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/chart/chartkinds.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/files/drawfile.h"
#include "app/files/exportdlg.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/form_script.h"

namespace {

// Columns of a sheet: a title, a column type and the cells.
struct Column {
    // The title goes into row 0 and the type to ZM_SETCOLTYP. Both are put between single quotes
    // in the macro, so neither may contain one.
    const char *title, *type;
    std::vector<double> cells;
};

class ChartShots : public testsupport::ChartSession {
protected:
    // Writes the columns side by side from column 1, then the line titles, if there are any, into
    // column 0. Columns may differ in length; the selection reaches down to the end of the
    // longest.
    VyrWindow *sheet(const std::vector<Column> &cols, const std::vector<std::string> &lineTitles = {}) {
        std::string body = "w = ZM_OPENTAB()\n";
        size_t rows = 0;
        for (size_t c = 0; c < cols.size(); ++c) {
            const std::string n = std::to_string(c + 1);
            body += "call ZM_WRITECELL w, 0, " + n + ", '" + cols[c].title + "'\n";
            for (size_t l = 0; l < cols[c].cells.size(); ++l) {
                char v[64];
                // %g writes whole numbers without a decimal point and keeps six significant digits
                // of others, so the polar radius 2 + 30 / 90 goes in as 2.33333.
                std::snprintf(v, sizeof v, "%g", cols[c].cells[l]);
                body += "call ZM_WRITECELL w, " + std::to_string(l + 1) + ", " + n + ", " + v + "\n";
            }
            body += "call ZM_SETCOLTYP w, '" + std::string(cols[c].type) + "', " + n + "\n";
            rows = std::max(rows, cols[c].cells.size());
        }
        for (size_t l = 0; l < lineTitles.size(); ++l)
            body += "call ZM_WRITECELL w, " + std::to_string(l + 1) + ", 0, '" + lineTitles[l] + "'\n";
        // For the three columns of eight values this selects rows 1 to 8 and columns 1 to 3,
        // leaving out the title row and title column.
        body += "call ZM_SELECT w, 1, " + std::to_string(rows) + ", 1, " + std::to_string(cols.size()) + "\nsay w";
        return sheetByMacro(body, "shot");
    }
    // Writes all the files for one chart beside each other, with base as their common path. It
    // returns nothing because ASSERT_NE needs a void function; a failed assertion leaves only this
    // method, and the caller goes on to the next chart.
    void keep(DrawingDoc *doc, const std::string &base) {
        VyrWindow *window = nullptr;
        // Walks the window list until it gives null. There is no break, so if several windows show
        // the drawing, the last one is used.
        for (int16_t i = 0; VyrWindow *v = vyrWinGet(i); ++i)
            if (drawingOf(v) == doc) window = v;
        ASSERT_NE(window, nullptr);
        // The new size must be set and the repaint carried out by pfProcessEvents before the grab,
        // or the picture could show the window as it was.
        pfClientResize(window->clientWindow, 1200, 860);
        pfInvalidate(window->clientWindow, nullptr);
        pfProcessEvents();
        EXPECT_TRUE(pfFormGrab(window->frameWindow, (base + ".png").c_str()));
        EXPECT_EQ(saveDrawingCmd(doc, (base + ".zgf").c_str(), 0, 0), 1);
        const PictureExportSettings &s = pictureExportSettings();
        // The settings hold pointers to the live values, so they can be changed through the const
        // reference. The old values are put back at the end; the exports between use EXPECT, not
        // ASSERT, so a failed export still reaches that step.
        const int16_t resolution = *s.resolution, depth = *s.depth;
        *s.resolution = 100;
        *s.depth = 0;
        EXPECT_EQ(exportRowCmd(doc, 6, base.c_str(), 0), 1);  // EPS
        *s.depth = 4;
        EXPECT_EQ(exportRowCmd(doc, 12, base.c_str(), 0), 1);  // TIFF, 24 bits
        *s.resolution = resolution;
        *s.depth = depth;
    }
};

TEST_F(ChartShots, EveryKindOnRequest) {
    // The folder is only read from the environment, not created here; without the variable the
    // test counts as skipped.
    const char *dir = std::getenv("ZELK_CHART_SHOTS");
    if (!dir) GTEST_SKIP() << "ZELK_CHART_SHOTS not set";
    const std::vector<Column> bars = {{"North", "YL", {3, 6, 8, 4}}, {"South", "YL", {5, 4, 1, 7}},
                                      {"West", "YL", {2, 7, 5, 6}}};
    const std::vector<std::string> quarters = {"Q1", "Q2", "Q3", "Q4"};
    // The third group has one value, 40, far from the rest, so the box plots have an outlier to
    // show.
    const std::vector<Column> groups = {{"G1", "YL", {1, 2, 3, 4, 5, 6, 7, 8}},
                                        {"G2", "YL", {10, 12, 11, 15, 13, 14, 17, 16}},
                                        {"G3", "YL", {3, 5, 4, 7, 6, 2, 40, 6}}};
    const std::vector<Column> bubbles = {{"Cost", "XL", {1, 3, 4, 7, 9}}, {"Gain", "YL", {2, 6, 3, 8, 5}},
                                         {"Staff", "ZL", {1, 4, 9, 16, 4}}};
    const std::vector<std::string> projects = {"P1", "P2", "P3", "P4", "P5"};
    std::vector<double> angles, radii;
    // Twelve points from 0 to 330 degrees, the radius growing by 1 each 90 degrees: 2 at 0, 3 at
    // 90 and about 5.67 at 330, a spiral.
    for (int i = 0; i < 12; ++i) {
        angles.push_back(i * 30.0);
        radii.push_back(2 + i * 30.0 / 90);
    }
    const std::vector<Column> polar = {{"Angle", "XL", angles}, {"Radius", "YL", radii}};
    // One chart to make: the base name of its files, the command, the dialog's OK button, the
    // controls to click before it in order, and the data. Names must differ, or a later chart
    // would use the paths of an earlier one. A null titles pointer means no line titles.
    struct Shot {
        const char *name;
        int (*command)(VyrWindow *);
        int16_t ok;
        std::vector<int16_t> clicks;
        const std::vector<Column> *cols;
        const std::vector<std::string> *titles;
    } shots[] = {
        {"grouped", barChartCmd, kBarOk, {3, 23}, &bars, &quarters},
        {"horizontal", barChartCmd, kBarOk, {3, 24}, &bars, &quarters},
        {"stacked", barChartCmd, kBarOk, {5, 23}, &bars, &quarters},
        {"stackedhorizontal", barChartCmd, kBarOk, {5, 24}, &bars, &quarters},
        {"stackedprisms", barChartCmd, kBarOk, {15, 23}, &bars, &quarters},
        {"columns3d", barChartCmd, kBarOk, {13, 23}, &bars, &quarters},
        {"horizontal3d", barChartCmd, kBarOk, {13, 24}, &bars, &quarters},
        {"depthcolumns", barChartCmd, kBarOk, {16, 23}, &bars, &quarters},
        {"boxplot", specialChartCmd, kSpecialOk, {13, 26}, &groups, nullptr},
        {"notched", specialChartCmd, kSpecialOk, {14, 26}, &groups, nullptr},
        {"notchedhorizontal", specialChartCmd, kSpecialOk, {14, 27}, &groups, nullptr},
        {"meandeviation", specialChartCmd, kSpecialOk, {15, 26}, &groups, nullptr},
        {"bubbles", specialChartCmd, kSpecialOk, {5}, &bubbles, &projects},
        {"table", tableChartCmd, kTableOk, {}, &bubbles, &projects},
        {"polarlines", polarChartCmd, kPolarOk, {3}, &polar, nullptr},
        {"polarneedles", polarChartCmd, kPolarOk, {4}, &polar, nullptr},
    };
    for (const Shot &s : shots) {
        SCOPED_TRACE(s.name);
        VyrWindow *w = sheet(*s.cols, s.titles ? *s.titles : std::vector<std::string>{});
        ASSERT_NE(w, nullptr);
        // The script takes s by reference and runs while chartWith has the dialog open. The
        // choices must be queued ahead of OK, which ends the dialog.
        testsupport::FormScript dialog{{[&](VyrForm *f) {
            for (int16_t c : s.clicks) pfTestPostClick(f->clientWindow, c, 6, 6);
            pfTestPostClick(f->clientWindow, s.ok);
        }}};
        DrawingDoc *doc = chartWith(s.command, w, dialog);
        ASSERT_NE(doc, nullptr);
        keep(doc, std::string(dir) + "/" + s.name);
    }
}

}  // namespace
