// Bubble and table charts from a worksheet, through their commands and
// dialogs: the bubbles stand where their X and Y values put them and grow
// with their sizes; the table writes the sheet's cells; both reopen from a
// saved drawing and redraw from their own record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartthread.h"
#include "app/chart/kinddialogs.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "app/plot/chartids.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "tests/app/shell/chart_session.h"
#include "tests/support/form_script.h"

namespace {

// Element i of the three arrays is one bubble and becomes sheet row i + 1. The sizes are squares,
// so the radii, which go with the square root, stand as 1, 2, 3, 4 and 2 times the first. The
// tests count how often some of these numbers appear as cell text, so a changed value can change
// those counts.
const double kX[5] = {1, 3, 4, 7, 9}, kY[5] = {2, 6, 3, 8, 5}, kSize[5] = {1, 4, 9, 16, 4};

class BubbleTable : public testsupport::ChartSession {
protected:
    // Builds a macro that writes the sheet cell by cell and ends by printing the table's handle.
    // Row 0 takes the column titles and column 0 the row titles P1 to P5, so data cells begin at
    // row 1, column 1.
    VyrWindow *sheet() {
        std::string body = "w = ZM_OPENTAB()\n"
                           "call ZM_WRITECELL w, 0, 1, 'Cost'\ncall ZM_WRITECELL w, 0, 2, 'Gain'\n"
                           "call ZM_WRITECELL w, 0, 3, 'Staff'\n";
        for (int l = 1; l <= 5; ++l) {
            const std::string line = std::to_string(l);
            body += "call ZM_WRITECELL w, " + line + ", 0, 'P" + line + "'\n";
            for (int c = 1; c <= 3; ++c) {
                // The column number picks the array. The cast below drops any fraction, so the
                // arrays must hold whole numbers for the tests to compare against what the sheet
                // holds.
                const double v = c == 1 ? kX[l - 1] : c == 2 ? kY[l - 1] : kSize[l - 1];
                body += "call ZM_WRITECELL w, " + line + ", " + std::to_string(c) + ", " +
                        std::to_string(static_cast<int>(v)) + "\n";
            }
        }
        // The types make column 1 the X values, column 2 the Y values and column 3 the sizes. The
        // selection covers the data cells alone, yet the tests expect the titles in the chart too.
        body += "call ZM_SETCOLTYP w, 'XL', 1\ncall ZM_SETCOLTYP w, 'YL', 2\ncall ZM_SETCOLTYP w, 'ZL', 3\n"
                "call ZM_SELECT w, 1, 5, 1, 3\nsay w";
        return sheetByMacro(body, "bubbles");
    }
    // The script is set up before the command runs, because the dialog opens inside chartWith; it
    // queues the click on the kind first and the one on OK last. Gives null when the sheet could
    // not be made.
    DrawingDoc *bubbles() {
        VyrWindow *w = sheet();
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[](VyrForm *f) {
            pfTestPostClick(f->clientWindow, 5, 6, 6);  // bubbles
            pfTestPostClick(f->clientWindow, kSpecialOk);
        }}};
        return chartWith(specialChartCmd, w, dialog);
    }
    // Presses OK alone, so the table is drawn with whatever settings the command holds at that
    // moment.
    DrawingDoc *table() {
        VyrWindow *w = sheet();
        if (!w) return nullptr;
        testsupport::FormScript dialog{{[](VyrForm *f) { pfTestPostClick(f->clientWindow, kTableOk); }}};
        return chartWith(tableChartCmd, w, dialog);
    }
    // Collects the arcs that belong to a series group; an arc that is ungrouped or in another
    // group is left out. They come in object list order, and the position test pairs entry i with
    // kX[i], so it relies on the bubbles being listed in row order.
    static std::vector<const GraphicObject *> circles(DrawingDoc *doc) {
        std::vector<const GraphicObject *> v;
        const int32_t n = objListCount(doc->objects, 0);
        // The object list counts from 1, and deleted objects still take up an index, so each one
        // must be tested.
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            if (!o || objListIsDeleted(o) || o->type != kObjArc || o->groupId <= 0) continue;
            auto *g = static_cast<GraphicObject *>(objListHandleRecord(doc->objects, o->groupId));
            if (g && isSeriesElement(groupElementId(g))) v.push_back(o);
        }
        return v;
    }
    // A multiset keeps repeated texts, so a test can tell a cell written once from one written
    // twice.
    static std::multiset<std::string> texts(DrawingDoc *doc) {
        std::multiset<std::string> t;
        const int32_t n = objListCount(doc->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
            // The characters of a text object follow its fixed record directly, so o + 1 points at
            // the first of them.
            if (o && !objListIsDeleted(o) && o->type == kObjText) t.insert(reinterpret_cast<const char *>(o + 1));
        }
        return t;
    }
};

// Centres in page units (600 a centimetre, y downwards) against the axes
// the chart was drawn with; diameters by area, the largest 1.5 cm.
TEST_F(BubbleTable, BubblesStandAtTheirValuesAndGrowByArea) {
    DrawingDoc *doc = bubbles();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->chart, nullptr);
    const ChartDef &def = *doc->chart;
    EXPECT_EQ(def.subkind, kSpecialBubble);
    const ChartAxis &ax = def.axis(kAxisX), &ay = def.axis(kAxisY);
    const auto c = circles(doc);
    ASSERT_EQ(c.size(), 5u);
    // Axis length in centimetres over the value range, times 600, gives page units per data unit.
    // An 8 cm axis from 0 to 10 would give 480, putting the second bubble, 2 further in X, 960
    // units to the right of the first.
    const double perX = ax.length / (ax.maximum - ax.minimum) * 600, perY = ay.length / (ay.maximum - ay.minimum) * 600;
    // Positions are compared with those of the first bubble, so the place of the axes on the page
    // drops out.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(c[i]->anchorX - c[0]->anchorX, (kX[i] - kX[0]) * perX, 2.0) << i;
        // The operands are swapped against the X line because a larger Y value stands at a smaller
        // page coordinate.
        EXPECT_NEAR(c[0]->anchorY - c[i]->anchorY, (kY[i] - kY[0]) * perY, 2.0) << i;
        // value1 is the radius. Area follows size, so size 9 against size 1 gives three times the
        // radius, not nine.
        EXPECT_NEAR(c[i]->value1, c[0]->value1 * std::sqrt(kSize[i] / kSize[0]), 2.0) << i;
    }
    // The fourth bubble has the largest size, 16, and so a radius of 450 units; the first, of size
    // 1, has a quarter of that, 112.5.
    EXPECT_NEAR(c[3]->value1, 0.75 * 600, 2.0);
    const auto t = texts(doc);
    for (const char *label : {"P1", "P5", "Staff", "Bubble area by"}) EXPECT_EQ(t.count(label), 1u) << label;
}

TEST_F(BubbleTable, TheTableWritesTheSheetsCells) {
    DrawingDoc *doc = table();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->chart, nullptr);
    EXPECT_EQ(doc->chart->kind, kKindTable);
    const auto t = texts(doc);
    // Whole texts are compared, so P4 does not count as a 4. The numbers 7, 8 and 16 each occur
    // once in the data, all in row P4, one from each column.
    for (const char *cell : {"Cost", "Gain", "Staff", "P1", "P5", "7", "8", "16"}) EXPECT_EQ(t.count(cell), 1u) << cell;
    EXPECT_EQ(t.count("4"), 3u);  // the X of P3 and the sizes of P2 and P5
}

// Each of the table dialog's boxes is named for the setting it changes.
TEST_F(BubbleTable, TheTableDialogNamesEachBoxForWhatItDoes) {
    // One box of the dialog: its control number, words its label must contain, the setting it
    // changes, and that setting's value when left alone and after one click.
    struct Case {
        int16_t box;
        const char *says;
        int16_t ChartTableSettings::*field;
        int16_t before, after;
    } cases[] = {
        {7, "Box every line", &ChartTableSettings::tableOption, 1, 0},
        {8, "Equal column widths", &ChartTableSettings::tableOption2, 1, 0},
        {9, "Centred", &ChartTableSettings::tableFrame, 2, 3},  // 3 sets the columns flush right
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        // The first run leaves the box alone and must find the starting value; the second clicks
        // it once and must find the changed one.
        for (bool toggled : {false, true}) {
            std::string label;
            testsupport::FormScript dialog{{[&](VyrForm *f) {
                char text[80] = "";
                vyrObjGetText(f, c.box, text, sizeof text);
                // The marks ~ and [ are dropped from the label, so that one standing inside a word
                // cannot hide the words looked for.
                for (const char *t = text; *t; ++t)
                    if (*t != '~' && *t != '[') label += *t;
                if (toggled) pfTestPostClick(f->clientWindow, c.box, 6, 6);
                pfTestPostClick(f->clientWindow, kTableOk);
            }}};
            VyrWindow *w = sheet();
            ASSERT_NE(w, nullptr);
            DrawingDoc *doc = chartWith(tableChartCmd, w, dialog);
            ASSERT_NE(doc, nullptr);
            ASSERT_NE(doc->chart, nullptr);
            EXPECT_NE(label.find(c.says), std::string::npos) << label;
            EXPECT_EQ(doc->chart->tableSettings.*c.field, toggled ? c.after : c.before);
            if (toggled) {
                // Back as it was for the next case: the command keeps its values.
                testsupport::FormScript again{{[&](VyrForm *f) {
                    pfTestPostClick(f->clientWindow, c.box, 6, 6);
                    pfTestPostClick(f->clientWindow, kTableOk);
                }}};
                ASSERT_NE(chartWith(tableChartCmd, sheet(), again), nullptr);
            }
        }
    }
}

TEST_F(BubbleTable, SavedChartsReopenAndRedrawWithoutTheirWorksheet) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        DrawingDoc *doc = kind == 0 ? bubbles() : table();
        ASSERT_NE(doc, nullptr);
        // Texts and bubble count are taken before the reopening, so nothing is read from doc
        // afterwards. For the table the circle count is compared as well.
        const auto before = texts(doc);
        const size_t bubbleCount = circles(doc).size();
        DrawingDoc *back = reopenWithoutWorksheets(doc, kind == 0 ? "bubbles" : "table");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(texts(back), before);
        EXPECT_EQ(circles(back).size(), bubbleCount);
    }
}

}  // namespace
