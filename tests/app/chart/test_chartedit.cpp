// The chart element editor and the chart property dialogs on a chart drawn
// from worksheet columns: double clicks open the dialog of the part, OK
// changes the chart and draws it again, Cancel and Escape change nothing,
// and OK with nothing changed leaves every field as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/chart/chartwin_fixture.h"
#include "app/chart/chartedit.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/hittest.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objlist.h"
#include "app/drawing/units.h"
#include "app/render2d/xychart.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrformkeys.h"
#include "layer/core/vyrarray.h"
#include "platform/pf_form.h"
#include "tests/support/boxes.h"
#include "tests/support/form_script.h"

namespace {

using testsupport::FormScript;

// ---- every field of a chart definition, as bytes

// Each field as its name and its bytes.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Takes the raw memory of a value. That would compare addresses for a string or vector, so those
// have their own overloads. The records below are taken member by member, which keeps padding
// bytes, whose content is not defined, out of the comparison.
template <typename T>
std::string bytesOf(const T &v) {
    return std::string(reinterpret_cast<const char *>(&v), sizeof v);
}
// The sign keeps no text apart from an empty one: a missing text gives "-", an empty one "+", and
// the text "-" gives "+-".
std::string bytesOf(const std::optional<std::string> &t) { return t ? "+" + *t : std::string("-"); }
// A vector that gains or loses an element gives a string of another length, so that shows as a
// change too.
std::string bytesOf(const std::vector<double> &v) {
    return std::string(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(double));
}
std::string bytesOf(const ChartAxisLine &l) { return bytesOf(l.width) + bytesOf(l.type) + bytesOf(l.colour); }
std::string bytesOf(const ChartPen &p) { return bytesOf(p.width) + bytesOf(p.style); }
std::string bytesOf(const ChartTextStyle &t) { return bytesOf(t.font) + bytesOf(t.size) + bytesOf(t.colour); }
std::string bytesOf(const ChartPlace &p) { return bytesOf(p.x) + bytesOf(p.y) + bytesOf(p.moved); }

#define FIELD(prefix, record, name) out.emplace_back(prefix #name, bytesOf(record.name))

// Adds the fields of one axis under names such as "axis 4.length", so a failing comparison tells
// which axis was touched.
void axisFields(Fields &out, const std::string &axis, const ChartAxis &a) {
    const std::string p = axis + ".";
// Name and value come from the same word, so the two can't drift apart when the list is edited.
#define A(name) out.emplace_back(p + #name, bytesOf(a.name))
    A(placement), A(length), A(minimum), A(maximum), A(scaleExtra), A(tickStep), A(tickLength), A(scaleMode);
    A(originValue), A(subdivisions), A(scaleCount), A(lineStyleA), A(lineStyleB), A(gridLines), A(logarithmic);
    A(decimalPoint), A(ticksPositive), A(labelSide), A(farSideCopy), A(scaled), A(anchors), A(wallBox);
    A(labelFont), A(labelFontSize), A(labelColour), A(labelOption), A(titleFont), A(titleFontSize);
    A(titleColour), A(titleOption), A(labelDistance), A(logKind), A(tickPositions), A(valueA), A(valueB);
    A(wordA), A(refLine1), A(refLine2), A(refLinePen), A(titleText), A(valueLine), A(valueLinePen);
    A(exponentLabels), A(wallThickness), A(polarWords);
#undef A
}

// Takes a snapshot: the bytes are copied, so later changes to the chart don't reach it. Tests take
// one before and one after a dialog and compare them. A field takes part only when it is listed
// here or in axisFields, so a new field of the definition needs an entry.
Fields chartFields(const ChartDef &c) {
    Fields out;
#define C(name) out.emplace_back(#name, bytesOf(c.name))
    C(optionBitsA), C(optionBitsB), C(curveOption), C(pointsOnly), C(xyVariant), C(showSymbols);
    C(displaySwitches), C(histogramData), C(valueLabelStyle), C(labelFormat), C(projectionMode), C(kindOption);
    C(flagWord2), C(curveCount), C(curveOrder), C(valueDecimals), C(viewAngles), C(wallColour1), C(wallColour2);
    C(seriesLineColour), C(seriesLineStyle), C(seriesFont), C(seriesFontSize), C(seriesFillColour);
    C(seriesFillStyle), C(xyCount), C(kind), C(subkind), C(symbolSize), C(ribbonValue1), C(ribbonValue2);
    C(lengthOption), C(barProportion1), C(barProportion2), C(barValue), C(viewpoint), C(viewSettings);
    C(titlePositions[0]), C(titlePositions[1]), C(titlePositions[2]), C(legendTextStyle), C(widthOption);
    C(proportionOption), C(angleUnit), C(surfaceSettings.word1), C(surfaceSettings.font), C(surfaceSettings.word2);
    C(surfaceSettings.value1), C(surfaceSettings.words), C(surfaceSettings.value2), C(surfaceSettings.word3);
    C(surfaceSettings.value3), C(surfaceSettings.value4), C(roseSettings), C(elementOption), C(surfaceOption);
    C(titleStyle[0]), C(titleStyle[1]), C(titleStyle[2]), C(chartFont), C(chartFontSize), C(titles[0]);
    C(titles[1]), C(titles[2]), C(titleAlignAbove), C(titleAlignBelow), C(fitFrom), C(fitTo), C(percentValues);
    C(valueLabelMode), C(nonlinearFit), C(fitFormula), C(pointChartMode), C(columnOption), C(columnShape);
    C(polygonSides), C(startAngle), C(direction), C(filled);
#undef C
    // The names count from 1 while the array counts from 0: axes[3] appears as "axis 4".
    for (int i = 0; i < kChartAxisCount; ++i) axisFields(out, "axis " + std::to_string(i + 1), c.axes[i]);
    return out;
}

// The names of the fields that differ, "" when none.
std::string changedFields(const Fields &a, const Fields &b) {
    // Compares by position, which works because both lists come from chartFields and so have the
    // same order. The names are returned and not just a yes or no, so that a failed comparison
    // with "" prints which fields moved.
    std::string names;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].second != b[i].second) names += a[i].first + " ";
    return names;
}
#undef FIELD

// ---- the attribute dialogs, recorded

struct Seen {
    // One entry per opened dialog, in order. The first word names the dialog; what follows are
    // values it was handed, read before the fake changes them.
    std::vector<std::string> dialogs;
    int16_t answer = 1;  // what each dialog answers
};
// Shared by the fakes below, which are plain functions and can't carry state of their own. The
// fixture resets it, since it outlives a test.
Seen g_seen;

// With an answer of 0 the fake behaves like a cancelled dialog: the call is recorded, but the
// caller's value stays as it was. The other attribute fakes keep to the same rule.
int16_t fakeColour(VyrRgb *c) {
    g_seen.dialogs.push_back("colour");
    if (g_seen.answer) *c = VyrRgb{10, 20, 30};
    return g_seen.answer;
}
// The entry reads as the interior, then the three flags run together: "pattern 1 010" is interior
// 1 with none 0, pattern 1 and gradient 0.
int16_t fakePattern(VyrFillAttr *fill, int16_t none, int16_t pattern, int16_t gradient) {
    g_seen.dialogs.push_back("pattern " + std::to_string(fill->interior) + " " + std::to_string(none) +
                             std::to_string(pattern) + std::to_string(gradient));
    if (g_seen.answer) {
        fill->interior = 3;
        fill->style = 7;
        fill->rgb = VyrRgb4{1, 2, 3, 0};
    }
    return g_seen.answer;
}
// The line record may be null; the entry then shows -9 for its type, and no width is stored.
int16_t fakeMarker(int16_t, int16_t *symbol, int16_t *size, LineStyleRecord *line) {
    g_seen.dialogs.push_back("marker " + std::to_string(*symbol) + " " + std::to_string(line ? line->lineType : -9));
    if (g_seen.answer) {
        *symbol = 9;
        *size = 45;
        if (line) line->lineWidth = 33;
    }
    return g_seen.answer;
}
int16_t fakeLine(int16_t, LineStyleRecord *r, int16_t *) {
    g_seen.dialogs.push_back("line " + std::to_string(r->lineWidth));
    if (g_seen.answer) {
        r->lineType = 4;
        r->lineWidth = 77;
    }
    return g_seen.answer;
}
// Only font and size are changed. The style is recorded as it came in, which lets a test see the
// value a dialog was opened with.
int16_t fakeText(int16_t *font, int16_t *size, int16_t *style, VyrRgb *, int16_t *) {
    g_seen.dialogs.push_back("text " + std::to_string(*style));
    if (g_seen.answer) {
        *font = 3;
        *size = 17;
    }
    return g_seen.answer;
}
// The fit dialog has an answer of its own, so a test can refuse the settings without changing what
// the other fakes answer.
int16_t g_fitAnswer = 0;
int16_t fakeFit(VyrWindow *, ChartDef *) {
    g_seen.dialogs.push_back("fit");
    return g_fitAnswer;
}

// ---- a chart drawn from a worksheet

class ChartEdit : public chartwintest::ChartWindow {
protected:
    // Builds the chart with the real XY renderer and draws it once, so the tests find groups to
    // click on. The attribute dialogs are replaced only after that first drawing, and the recorded
    // calls start empty.
    void SetUp() override {
        DrawingWindow::SetUp();
        installRenderer(drawXyChart);
        sheet_ = newTableDocument(0x20, 2, 2);
        ASSERT_NE(sheet_, nullptr);
        TableDoc *t = tableDocOf(sheet_);
        for (int32_t c = 1; c <= 3; ++c) {
            setCell(sheet_, 0, c, c == 1 ? "Time" : c == 2 ? "Signal" : "Noise", 0);
            for (int32_t l = 1; l <= 10; ++l) {
                // The X column runs from 0.7 to 7.0 in steps of 0.7, the second swings between 1
                // and 9, and the third repeats 2.3, 3.3, 1.3. The limits typed in the axis tests
                // are chosen independently of these.
                const double v = c == 1 ? l * 0.7 : c == 2 ? std::sin(l * 0.5) * 4 + 5 : (l % 3) + 1.3;
                setCell(sheet_, l, c, std::to_string(v).c_str(), 0);
            }
            setColumnRoleFields(t, c, 1, c == 1 ? kRoleX : kRoleY, 0);
        }
        setTableSelection(sheet_, 1, 1, 10, 3, -1, 1, 1, 1);
        ASSERT_EQ(buildDataMatrix(sheet_, doc_->chart, 0), 1);
        // The kind is fixed before the first drawing. Tests that need another kind overwrite it
        // later, usually with redrawing switched off.
        doc_->chart->kind = 1;
        doc_->chart->subkind = 1;
        command(82);  // 100 %
        ASSERT_TRUE(draw());
        chart_ = doc_->chart;
        g_seen = Seen{};
        g_fitAnswer = 0;
        chartEditDialogs = ChartEditDialogs{fakeColour, fakePattern, fakeMarker, fakeLine, fakeText, fakeFit};
        // With 1 a confirmed edit starts the chart thread. Tests that only look at stored values
        // set 0, so the definition stays free for them to read and change.
        redrawSetting_ = 1;
        // The address is handed over, not the value: tests change the member later and expect it
        // to count.
        setChartAutoRedrawSetting(&redrawSetting_);
    }
    void TearDown() override {
        resetChartEditDialogs();
        // The setting lives in the fixture, so its address must be withdrawn before the fixture
        // goes.
        setChartAutoRedrawSetting(nullptr);
        ChartWindow::TearDown();
    }
    // Draws, waits, and then brings the view transform up to date, because doubleClick maps page
    // points to the screen afterwards.
    bool draw() {
        startChartThread(window_);
        const bool idle = waitIdle();
        syncViewTransform(doc_);
        return idle;
    }
    // Chart groups by element id, with a point on one of their members.
    GraphicObject *group(int16_t element) {
        const int32_t n = objListCount(doc_->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
            // Deleted groups are passed over, so after a redraw the group found is the new one.
            // Don't keep the pointer across a drawing; look it up again. Null means the element
            // has no group.
            if (o && !objListIsDeleted(o) && isChartGroup(o) && groupElementId(o) == element) return o;
        }
        return nullptr;
    }
    // A page point on a member of the group: a point of a curve, the middle of a long line or of a text.
    bool pointOn(GraphicObject *g, VyrPoint *at) {
        const int32_t n = objListCount(doc_->objects, 0);
        for (int32_t i = 1; i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc_->objects, i));
            // Members carry the handle of their group, so this comparison picks out the parts of
            // the one group asked for.
            if (!o || objListIsDeleted(o) || o->groupId != groupOwnHandle(g)) continue;
            if (o->type == kObjPolyline && o->value1 >= 2) {
                // One slot more than value1 is reserved for expandPoints. As value1 is at least 2
                // here, pts[1] is within the array.
                std::vector<VyrPoint> pts(static_cast<size_t>(o->value1) + 1);
                expandPoints(o, pts.data());
                *at = pts[1];
                return true;
            }
            // A line counts when it is flat in one direction and more than 600 long, which leaves
            // out short tick marks: bounds of 0 by 5000 qualify, 0 by 200 don't.
            const bool longLine = o->type == kObjLine && (o->bounds.w <= 1 || o->bounds.h <= 1) &&
                                  o->bounds.w + o->bounds.h > 600;
            if (longLine || o->type == kObjText) {
                *at = VyrPoint{static_cast<int16_t>(o->bounds.x + o->bounds.w / 2),
                               static_cast<int16_t>(o->bounds.y + o->bounds.h / 2)};
                return true;
            }
        }
        return false;
    }
    // A double click of the selection tool on the group's part.
    bool doubleClick(int16_t element) {
        // Finds the part, maps a point on it from the page to the screen, and hands the click to
        // the selection tool, so hit testing is exercised as well. False means there was no such
        // group or no usable member. A script that answers the dialog must be started before this
        // is called.
        GraphicObject *g = group(element);
        VyrPoint at{};
        if (!g || !pointOn(g, &at)) return false;
        int16_t x = 0, y = 0;
        vyrVgcMap(doc_->screenVgc, 2, at.x, at.y, &x, &y);
        selectToolClick(doc_, kGestureDouble, x, y);
        return true;
    }
    ChartDef *chart_ = nullptr;
    int16_t redrawSetting_ = 1;
};

// Holds what was seen while the form was open, because the form can't be asked once the call has
// returned. A tree of -1 means no form was noted.
struct OpenedForm {
    std::string block;
    int16_t tree = -1;
    std::string caption;
};

// The form on top, then the object that ends it.
std::function<void(VyrForm *)> noteAndPress(OpenedForm *seen, int16_t exit) {
    // The click is posted and not carried out at once, so the form stays intact until this step
    // has returned. The record is held by pointer and must outlive the script; the button number
    // is copied.
    return [seen, exit](VyrForm *f) {
        seen->block = f->blockName;
        seen->tree = f->treeIndex;
        seen->caption = pfWindowTitle(f->frameWindow);
        pfTestPostClick(f->clientWindow, exit);
    };
}

// The notebook is object 2 of the frame, and its pages count from 0. The page's form is returned,
// since controls are numbered within their own page. Nothing is checked: the frame must be a
// notebook dialog and the page must exist.
VyrForm *notebookPage(VyrForm *frame, int page) {
    VyrNotebookRecord *nb = frame->tree[2].spec.notebook;
    return static_cast<VyrNotebookPage *>(vyrArrayAt(&nb->pages, page))->form;
}

TEST_F(ChartEdit, DoubleClicksOpenTheDialogOfThePart) {
    // An id of 30000 plus an axis number is that axis's title, which opens the same form as the
    // axis itself: 30004 leads to "Y-axis 1". The last number of a case is the button that
    // cancels.
    struct Case {
        int16_t element;
        const char *block;
        int16_t tree;
        const char *caption;
        int16_t cancel;
    } cases[] = {
        {kAxisX, "RSCAXIS", 0, "X-axis 1", 4},
        {kAxisY, "RSCAXIS", 0, "Y-axis 1", 4},
        {30001, "RSCAXIS", 0, "X-axis 1", 4},
        {30004, "RSCAXIS", 0, "Y-axis 1", 4},
    };
    for (const Case &c : cases) {
        const Fields before = chartFields(*chart_);
        OpenedForm seen;
        FormScript script{{noteAndPress(&seen, c.cancel)}};
        script.start();
        ASSERT_TRUE(doubleClick(c.element)) << c.element;
        EXPECT_TRUE(script.done()) << c.element;
        EXPECT_EQ(seen.block, c.block) << c.element;
        EXPECT_EQ(seen.tree, c.tree) << c.element;
        EXPECT_EQ(seen.caption, c.caption) << c.element;
        EXPECT_EQ(changedFields(chartFields(*chart_), before), "") << c.element;
        // Automatic redrawing is switched on here, so an idle thread shows that cancelling did not
        // ask for a drawing.
        EXPECT_FALSE(chartThreadBusy) << "a cancelled dialog draws nothing";
    }
}


// What one call of the editor did.
struct Outcome {
    int16_t result = -1;
    std::string form;  // block and tree, "" when none opened
    std::string caption;
    bool redrawn = false;
};

// Calls the editor by element id and not by a click, so parts that are not drawn, such as further
// axes, can be tried as well. One helper runs a call and gathers what it did.
class ChartEditCalls : public ChartEdit {
protected:
    // Runs the call; a form that opens is noted and left with `exit`.
    Outcome run(const std::function<int16_t()> &call, int16_t exit) {
        // The script is started first, because a form is answered while the call is still running.
        // Whether the script finished tells whether a form opened at all.
        Outcome out;
        OpenedForm seen;
        FormScript script{{noteAndPress(&seen, exit)}};
        script.start();
        out.result = call();
        // This must be read straight after the call: the wait that follows lets the thread finish
        // and the flag fall back to 0.
        out.redrawn = chartThreadBusy != 0;
        EXPECT_TRUE(waitIdle());
        if (script.done()) {
            out.form = seen.block + " " + std::to_string(seen.tree);
            out.caption = seen.caption;
        } else {
            settle();  // the posted step finds no form and ends
        }
        return out;
    }
    // The exit button matters only when a form opens, so calls that lead to an attribute dialog or
    // to nothing leave it at 0.
    Outcome edit(int16_t id, int16_t action, int16_t exit = 0) {
        return run([&] { return editChartObject(window_, id, action); }, exit);
    }
};

TEST_F(ChartEditCalls, ElementIdsChooseTheForm) {
    // The plain axis ids choose the caption: 3 is "X-axis 3", 5 is "Y-axis 2" and 21 is "Z-axis
    // 2". Series and title ids lead to forms of their own.
    struct Case {
        int16_t id, action, exit;
        const char *form, *caption;
        int16_t result;
    } cases[] = {
        {20002, 2, 22, "RSCTITLE 0", "Chart titles", 1},
        {22, 2, 34, "RSCSPEC 1", "Lines and curves", 1},
        {22, 3, 34, "RSCSPEC 1", "Lines and curves", 1},
        {21, 4, 4, "RSCAXIS 0", "Z-axis 2", 1},
        {3, 4, 4, "RSCAXIS 0", "X-axis 3", 1},
        {5, 4, 4, "RSCAXIS 0", "Y-axis 2", 1},
        {30005, 4, 4, "RSCAXIS 0", "Y-axis 2", 1},
        {30021, 4, 4, "RSCAXIS 0", "Z-axis 2", 1},  // the last axis's title too
    };
    for (const Case &c : cases) {
        const Fields before = chartFields(*chart_);
        const Outcome o = edit(c.id, c.action, c.exit);
        EXPECT_EQ(o.form, c.form) << c.id << "/" << c.action;
        EXPECT_EQ(o.caption, c.caption) << c.id << "/" << c.action;
        // The result is 1 although the form was cancelled. Whether something changed is seen from
        // the redraw flag and the fields, not from this value.
        EXPECT_EQ(o.result, c.result) << c.id << "/" << c.action;
        EXPECT_FALSE(o.redrawn) << c.id << "/" << c.action;
        EXPECT_EQ(changedFields(chartFields(*chart_), before), "") << c.id << "/" << c.action;
    }
}

TEST_F(ChartEditCalls, SeriesAndWallPartsOpenTheAttributeDialogs) {
    // The first series has id 10022, so 10023 is series 2, and the numbering starts again after
    // 32: 10054 is number 33, hence series 1. The cases share one chart and must keep their order,
    // since the second expects the symbol 9 that the first has stored.
    struct Case {
        int16_t id, action;
        const char *dialog;  // "" for none
        int16_t result;
        bool redrawn;
    } cases[] = {
        {10054, 2, "marker 5 1", 1, true},   // series 33 is series 1 again
        {15000, 3, "marker 9 1", 1, true},   // series 1, as changed above
        {10023, 5, "line 18", 1, true},      // series 2's line
        {10023, 6, "pattern 1 010", 1, true},
        {10005, 4, "colour", 1, true},
        {10002, 4, "colour", 1, true},
        {10020, 4, "", 1, false},            // no wall
        {30022, 4, "", 1, false},
        {50, 4, "", 1, false},
        {1, 5, "", 1, true},
        {9999, 2, "", 1, true},
        // Parts below the first series part name no series: refused, never used as an index.
        {10021, 2, "", 0, false},
        {10000, 5, "", 0, false},
        {10010, 6, "", 0, false},
        {10001, 3, "", 0, false},
    };
    for (const Case &c : cases) {
        // Cleared per case, so that the first entry belongs to the call just made.
        g_seen.dialogs.clear();
        const Outcome o = edit(c.id, c.action);
        EXPECT_EQ(o.form, "") << c.id;
        const std::string dialog = g_seen.dialogs.empty() ? "" : g_seen.dialogs[0];
        EXPECT_EQ(dialog, c.dialog) << c.id << "/" << c.action;
        EXPECT_LE(g_seen.dialogs.size(), 1u);
        EXPECT_EQ(o.result, c.result) << c.id << "/" << c.action;
        EXPECT_EQ(o.redrawn, c.redrawn) << c.id << "/" << c.action;
    }
    // What the dialogs answered went into the series and wall entries.
    EXPECT_EQ(chart_->seriesLineStyle[0][1], 9);
    // The first index is the property and the second the series, counted from 1: row 0 holds the
    // symbol, 1 its size, 2 the line type and 3 the line width. Series 1 has 45 and 33 from the
    // marker dialog, series 2 has 4 and 77 from the line dialog.
    EXPECT_EQ(chart_->seriesLineStyle[1][1], 45);
    EXPECT_EQ(chart_->seriesLineStyle[3][1], 33);
    EXPECT_EQ(chart_->seriesLineStyle[2][2], 4);
    EXPECT_EQ(chart_->seriesLineStyle[3][2], 77);
    EXPECT_EQ(chart_->seriesFillStyle[2], 7);
    EXPECT_EQ(chart_->seriesFillColour[2].red, 1);
    // Both walls were given the fake's colour of 10, 20, 30; one component is checked on either.
    EXPECT_EQ(chart_->wallColour1.green, 20);
    EXPECT_EQ(chart_->wallColour2.blue, 30);
}

TEST_F(ChartEditCalls, ACancelledAttributeDialogChangesAndDrawsNothing) {
    // From here on the attribute dialogs behave as cancelled. They must still open, which the
    // count of four below confirms: three for the series and one for the wall.
    g_seen.answer = 0;
    const Fields before = chartFields(*chart_);
    for (int16_t action : {2, 5, 6}) {
        const Outcome o = edit(10022, action);
        EXPECT_EQ(o.result, 0) << action;
        EXPECT_FALSE(o.redrawn) << action;
    }
    EXPECT_EQ(edit(10004, 4).result, 0);
    EXPECT_EQ(g_seen.dialogs.size(), 4u);
    EXPECT_EQ(changedFields(chartFields(*chart_), before), "");
    // Without a chart definition nothing opens.
    ChartDef *chart = doc_->chart;
    // The definition is only set aside. It is put back at the end, so the document has its chart
    // again when the fixture closes.
    doc_->chart = nullptr;
    EXPECT_EQ(edit(10022, 2).result, 0);
    EXPECT_EQ(edit(1, 4).form, "");
    doc_->chart = chart;
}

TEST_F(ChartEditCalls, TheSeriesDialogFollowsKindAndSubkind) {
    // With redrawing off no thread starts, so kind and subkind can be changed between cases
    // without waiting.
    redrawSetting_ = 0;
    // The same action on the same series opens a different dialog depending on the kind. For kind
    // 9, subkind 3 the id matters too: 10053, number 32, gets the marker dialog while 10022 gets
    // the colour dialog.
    struct Case {
        int16_t kind, subkind, id;
        const char *dialog;
    } cases[] = {
        {1, 1, 10022, "marker"}, {1, 2, 10022, "pattern"}, {1, 5, 10022, "colour"},
        {2, 9, 10022, "pattern"}, {2, 5, 10022, "colour"}, {3, 4, 10022, "pattern"},
        {4, 5, 10022, "marker"}, {6, 7, 10022, "line"},   {6, 3, 10022, "pattern"},
        {7, 2, 10022, "pattern"}, {8, 8, 10022, "marker"}, {9, 3, 10053, "marker"},
        {9, 3, 10022, "colour"}, {9, 4, 10022, "line"},   {10, 2, 10022, "line"},
        {10, 1, 10022, "marker"},
    };
    for (const Case &c : cases) {
        chart_->kind = c.kind;
        chart_->subkind = c.subkind;
        g_seen.dialogs.clear();
        EXPECT_EQ(editChartObject(window_, c.id, 2), 1);
        ASSERT_EQ(g_seen.dialogs.size(), 1u) << c.kind << "/" << c.subkind;
        // Only the first word is compared. "colour" has no blank, and substr then returns the
        // whole entry.
        EXPECT_EQ(g_seen.dialogs[0].substr(0, g_seen.dialogs[0].find(' ')), c.dialog) << c.kind << "/" << c.subkind;
    }
}

// ---- every form confirmed with nothing changed leaves the chart as it was

TEST_F(ChartEditCalls, EveryFormConfirmedUnchangedKeepsTheChart) {
    // The forms below are opened in a row on one chart, and its kind is changed in between, so no
    // drawing may be running.
    redrawSetting_ = 0;
    doc_->unit = kUnitMm;
    // Values that short formats show rounded ("%.1g" shows 0.37 cm as 4 mm, and 0.0123 as 0.01).
    ChartDef &c = *chart_;
    c.symbolSize = 0.37;
    c.widthOption = 0.1234;
    c.xyVariant = 1;
    c.startAngle = 37;
    c.ribbonValue1 = 0.777;
    c.ribbonValue2 = 0.333;
    c.barProportion1 = 33.33;
    c.barValue = 1.23456789;
    c.surfaceSettings.value3 = 0.123;
    c.surfaceSettings.value1 = 0.987654;
    c.surfaceSettings.value2 = 0.37;  // the level step: at most 31 intervals
    c.axis(kAxisZ).maximum = 0.0123;
    // Thirds have no finite decimal form, so reading the shown text back would alter them. They
    // survive only if an untouched field is not written back.
    c.fitFrom = 1.0 / 3;
    c.fitTo = 2.0 / 3;
    c.axis(kAxisY).minimum = 0.1 / 3;
    c.axis(kAxisY).maximum = 10.0 / 3;
    c.seriesLineStyle[1][0] = 37;
    c.flagWord2 = 3;
    c.displaySwitches[5] = 2;  // a word other than 1 behind a ticked box
    struct Case {
        int16_t kind, subkind, ok;
        const char *form;
    } cases[] = {
        {1, 1, 32, "RSCSPEC 1"}, {1, 3, 14, "RSCSPEC 2"}, {2, 1, 19, "RSCSPEC 0"}, {3, 3, 26, "RSCSPEC 3"},
        {6, 3, 23, "RSCSPEC 4"}, {6, 1, 18, "RSCSPEC 5"}, {9, 3, 29, "RSCSPEC 6"}, {6, 7, 18, "RSCSPEC 7"},
        {6, 10, 16, "RSCSPEC 8"}, {10, 1, 32, "RSCSPEC 1"}, {7, 1, 32, "RSCSPEC 1"},
    };
    for (const Case &k : cases) {
        c.kind = k.kind;
        c.subkind = k.subkind;
        // Taken after kind and subkind are set, because both are among the compared fields and
        // would show up as changes.
        const Fields before = chartFields(c);
        const Outcome o = run([&] { return static_cast<int16_t>(chartSpecDialog(window_)); }, k.ok);
        EXPECT_EQ(o.form, k.form) << k.kind << "/" << k.subkind;
        EXPECT_EQ(o.result, 1) << k.kind << "/" << k.subkind;
        EXPECT_EQ(changedFields(chartFields(c), before), "") << k.kind << "/" << k.subkind;
    }
    c.kind = 1;
    c.subkind = 1;
    // Three different scale modes, equal to the axis numbers, make it visible if one axis were
    // laid out or stored as another.
    for (int16_t axis : {1, 4, 21}) c.axis(axis).scaleMode = axis;
    const Fields before = chartFields(c);
    for (int16_t axis : {1, 4, 21}) {
        // In the axis dialog 3 is OK and 4 is Cancel; OK gives 1 even when nothing was changed.
        EXPECT_EQ(run([&] { return axisDialog(window_, axis); }, 3).result, 1);
        EXPECT_EQ(c.axis(axis).scaleMode, axis);  // confirming lays the axis out as itself
    }
    EXPECT_EQ(run([&] { return static_cast<int16_t>(editChartTitles(window_, 20001)); }, 21).result, 1);
    // letteringDialog returns nothing, so the comma supplies the number the helper wants.
    EXPECT_EQ(run([&] { return letteringDialog(window_), int16_t{1}; }, 3).form, "RSCLETT 0");
    EXPECT_EQ(changedFields(chartFields(c), before), "");
    // Confirming a form must not open one of the attribute dialogs on the way.
    EXPECT_TRUE(g_seen.dialogs.empty());
}


// ---- the axis dialog

class AxisDialog : public ChartEditCalls {
protected:
    // With centimetres as the unit, a typed length of 12 is stored as 12.0 with no conversion to
    // reckon with.
    void SetUp() override {
        ChartEditCalls::SetUp();
        doc_->unit = kUnitCm;
    }
    // Opens the axis dialog, runs `fill` on its frame, then presses `exit`.
    int16_t runAxis(int16_t axis, const std::function<void(VyrForm *)> &fill, int16_t exit,
                    std::vector<std::function<void(VyrForm *)>> after = {}) {
        // The first step fills in the pages and presses the button. When the dialog refuses the
        // values it stays open, and the steps in `after` take over; such a step has to press a
        // button itself, or the dialog would never end.
        FormScript script{{[&, exit](VyrForm *f) {
            fill(f);
            pfTestPostClick(f->clientWindow, exit);
        }}};
        for (auto &a : after) script.steps.push_back(a);
        script.start();
        const int16_t r = axisDialog(window_, axis);
        // All steps must have run, so a refusal that was expected but did not happen fails here as
        // well.
        EXPECT_TRUE(script.done());
        return r;
    }
    static void type(VyrForm *page, int16_t n, const char *text) { pfCtlSetText(page->clientWindow, n, text); }
};

TEST_F(AxisDialog, OkStoresTheScaleAndDrawsTheChartWithIt) {
    // Only the width is kept for later. The group itself is looked up again after the drawing,
    // since the chart's objects are replaced.
    GraphicObject *axisGroup = group(kAxisX);
    ASSERT_NE(axisGroup, nullptr);
    const int16_t widthBefore = axisGroup->bounds.w;
    const int16_t r = runAxis(
        kAxisX,
        [](VyrForm *f) {
            VyrForm *scale = notebookPage(f, 0);
            type(scale, 8, "12");  // length, cm
            type(scale, 5, "0");
            type(scale, 6, "10");
            pfCtlClick(scale->clientWindow, 12);  // manual ticks
            // The sign of a step is dropped: -2 is stored as 2.0, giving five intervals from 0 to
            // 10.
            type(scale, 18, "-2");
        },
        3);
    EXPECT_EQ(r, 1);
    // The chart thread owns the definition until it is done.
    ASSERT_TRUE(chartThreadBusy);
    ASSERT_TRUE(waitIdle());
    const ChartAxis &x = chart_->axis(kAxisX);
    EXPECT_DOUBLE_EQ(x.length, 12.0);
    EXPECT_DOUBLE_EQ(chart_->axis(kAxisX2).length, 12.0);  // its partner keeps one length
    EXPECT_DOUBLE_EQ(x.minimum, 0.0);
    EXPECT_DOUBLE_EQ(x.maximum, 10.0);
    EXPECT_DOUBLE_EQ(x.tickStep, 2.0);
    // Choosing manual ticks stores 0, so the typed step is used.
    EXPECT_EQ(x.scaled, 0);
    axisGroup = group(kAxisX);
    ASSERT_NE(axisGroup, nullptr);
    EXPECT_GT(axisGroup->bounds.w, widthBefore + 1000) << "the chart is drawn with the longer axis";
}

TEST_F(AxisDialog, TypedValuesAreKeptInRange) {
    redrawSetting_ = 0;
    // Lengths are held between 1 and 46: 60 becomes 46 and 0.2 becomes 1. A step of 0.01 over 0 to
    // 10 would make 1000 intervals and 2.0 is stored in its place, as it is for a step of 0.
    // Decimals above 15 are cut to 15.
    struct Case {
        const char *length, *step, *decimals;
        double storedLength, storedStep;
        int16_t storedDecimals;
    } cases[] = {
        {"60", "2", "3", 46.0, 2.0, 3},
        {"0.2", "2", "3", 1.0, 2.0, 3},
        {"9", "0.01", "3", 9.0, 2.0, 3},  // 1000 intervals
        {"9", "0", "3", 9.0, 2.0, 3},
        {"9", "-2.5", "3", 9.0, 2.5, 3},
        {"9", "2", "40", 9.0, 2.0, 15},   // the decimals become a printf precision
    };
    for (const Case &c : cases) {
        // Puts the axis back to manual ticks for the case, so the typed step counts.
        chart_->axis(kAxisX).scaled = 0;
        EXPECT_EQ(runAxis(kAxisX,
                          [&](VyrForm *f) {
                              VyrForm *scale = notebookPage(f, 0);
                              type(scale, 8, c.length);
                              type(scale, 18, c.step);
                              type(scale, 5, "0");
                              type(scale, 6, "10");
                              type(scale, 22, c.decimals);
                          },
                          3),
                  1);
        EXPECT_DOUBLE_EQ(chart_->axis(kAxisX).length, c.storedLength) << c.length;
        EXPECT_DOUBLE_EQ(chart_->axis(kAxisX).tickStep, c.storedStep) << c.step;
        // The decimals of the labels are kept in scaleCount, whatever its name suggests.
        EXPECT_EQ(chart_->axis(kAxisX).scaleCount, c.storedDecimals) << c.decimals;
    }
}

TEST_F(AxisDialog, ScaleTypesAndTheirChecks) {
    redrawSetting_ = 0;
    testsupport::BoxRecorder boxes;
    ChartAxis &y = chart_->axis(kAxisY);
    // A kind other than the one base 2 stores, so that a linear scale overwriting it would be
    // noticed.
    y.logKind = 2;
    // Linear keeps the logarithm's kind as it was.
    EXPECT_EQ(runAxis(kAxisY, [](VyrForm *f) { pfListSelect(notebookPage(f, 0)->clientWindow, 14, 0, true); }, 3), 1);
    EXPECT_EQ(y.logarithmic, 0);
    EXPECT_EQ(y.logKind, 2);
    // Base 2 over a range reaching 0: refused until the range is mended.
    const std::function<void(VyrForm *)> mend = [](VyrForm *f) {
        type(notebookPage(f, 0), 5, "1");
        type(notebookPage(f, 0), 6, "64");
        pfTestPostClick(f->clientWindow, 3);
    };
    EXPECT_EQ(runAxis(
                  kAxisY,
                  [](VyrForm *f) {
                      VyrForm *scale = notebookPage(f, 0);
                      // Entry 3 of the list is base 2 and is stored as kind 1, while entry 0 is
                      // the linear scale. The list position and the stored number are not the
                      // same.
                      pfListSelect(scale->clientWindow, 14, 3, true);
                      type(scale, 5, "0");
                      type(scale, 6, "64");
                  },
                  3, {mend}),
              1);
    EXPECT_EQ(y.logarithmic, 1);
    EXPECT_EQ(y.logKind, 1);
    EXPECT_DOUBLE_EQ(y.minimum, 1.0);
    // Exactly one message: the first OK is refused and the second accepted.
    ASSERT_EQ(testsupport::shownBoxes().size(), 1u);
    EXPECT_TRUE(testsupport::boxShown("above 0"));
    // An empty range is refused too; the swap button exchanges the limits.
    testsupport::clearBoxes();
    // The refused range was 7 to 7. This step makes it 7 to 3 and presses the swap button, so 3
    // and 7 are stored.
    const std::function<void(VyrForm *)> swap = [](VyrForm *f) {
        type(notebookPage(f, 0), 6, "3");
        pfCtlClick(notebookPage(f, 0)->clientWindow, 9);
        pfTestPostClick(f->clientWindow, 3);
    };
    EXPECT_EQ(runAxis(
                  kAxisY,
                  [](VyrForm *f) {
                      pfListSelect(notebookPage(f, 0)->clientWindow, 14, 0, true);
                      type(notebookPage(f, 0), 5, "7");
                      type(notebookPage(f, 0), 6, "7");
                  },
                  3, {swap}),
              1);
    EXPECT_TRUE(testsupport::boxShown("must differ"));
    EXPECT_DOUBLE_EQ(y.minimum, 3.0);
    EXPECT_DOUBLE_EQ(y.maximum, 7.0);
}

TEST_F(AxisDialog, TicksShownInvertedWhenTheLabelsLieOnThePositiveSide) {
    redrawSetting_ = 0;
    ChartAxis &x = chart_->axis(kAxisX);
    // With the labels on the positive side the box shows the opposite of the stored word: 1
    // appears unticked, and ticking it stores 0.
    x.labelSide = 1;
    x.ticksPositive = 1;
    int shown = -1;
    // A first visit that only looks and is cancelled; it must leave the stored word as it was.
    EXPECT_EQ(runAxis(kAxisX, [&](VyrForm *f) { shown = vyrObjIsSelected(notebookPage(f, 1), 10); }, 4), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(x.ticksPositive, 1);
    EXPECT_EQ(runAxis(kAxisX, [](VyrForm *f) { pfCtlClick(notebookPage(f, 1)->clientWindow, 10); }, 3), 1);
    EXPECT_EQ(x.ticksPositive, 0);  // a ticked box stores 0
}

// The radio shown for a title position names the place the axis drawing puts the title.
TEST_F(AxisDialog, TheTitleRadiosNameThePositionTheyStore) {
    redrawSetting_ = 0;
    ChartAxis &y = chart_->axis(kAxisY);
    // The stored options are not consecutive: 0 to 2 run along the axis, 10 and 11 across it. They
    // belong to the five radio buttons numbered 13 to 17.
    const struct {
        int16_t option;
        const char *words;
    } cases[] = {{0, "Along, centred"}, {1, "Along, at the start"}, {2, "Along, at the end"},
                 {10, "Across, at the end"}, {11, "Across, centred"}};
    for (const auto &c : cases) {
        y.titleOption = c.option;
        std::string shown;
        EXPECT_EQ(runAxis(kAxisY,
                          [&](VyrForm *f) {
                              VyrForm *text = notebookPage(f, 2);
                              for (int16_t n = 13; n <= 17; ++n) {
                                  if (!vyrObjIsSelected(text, n)) continue;
                                  char label[64] = "";
                                  vyrObjGetText(text, n, label, sizeof label);
                                  std::string plain;
                                  // The label may hold "[" and "~" as marks, which are taken out
                                  // so that only the words are compared.
                                  for (const char *p = label; *p; ++p)
                                      if (*p != '[' && *p != '~') plain += *p;
                                  shown = plain;
                              }
                          },
                          3),
                  1);
        EXPECT_EQ(shown, c.words) << "title option " << c.option;
        // Confirming must store the very option the dialog was opened with, so reading and writing
        // the buttons use the same mapping.
        EXPECT_EQ(y.titleOption, c.option) << "confirmed unchanged";
    }
}

TEST_F(AxisDialog, CancelAndEscapeChangeNothing) {
    const Fields before = chartFields(*chart_);
    // Touches all three pages, so that a page storing its values too early would be caught.
    auto edits = [](VyrForm *f) {
        type(notebookPage(f, 0), 8, "20");
        type(notebookPage(f, 2), 11, "Seconds");
        pfCtlClick(notebookPage(f, 1)->clientWindow, 3);
    };
    EXPECT_EQ(runAxis(kAxisX, edits, 4), 0);
    // Needs a script of its own, because runAxis leaves the dialog by a button and here the Escape
    // key must do it.
    FormScript script{{[&](VyrForm *f) {
        edits(f);
        pfTestPostKey(f->clientWindow, PfKey::Escape);
    }}};
    script.start();
    EXPECT_EQ(axisDialog(window_, kAxisX), 0);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(changedFields(chartFields(*chart_), before), "");
    // Redrawing is on in this test, so a stored change would have started the thread.
    EXPECT_FALSE(chartThreadBusy);
}

TEST_F(AxisDialog, TheTitleTextIsBoundedAndStyledThroughItsDialogs) {
    redrawSetting_ = 0;
    // Longer than the title may be: 79 of the 120 characters are kept.
    const std::string longText(120, 'T');
    EXPECT_EQ(runAxis(
                  21,
                  [&](VyrForm *f) {
                      VyrForm *text = notebookPage(f, 2);
                      vyrObjSetText(text, 11, longText.c_str());
                      // Opens the fake text dialog, and the next click the fake line dialog. Their
                      // answers, font 3 and size 17, type 4 and width 77, have to arrive in the
                      // axis once OK is pressed.
                      pfCtlClick(text->clientWindow, 18);
                      pfCtlClick(notebookPage(f, 1)->clientWindow, 11);
                      // Leaves the notebook on its third page before OK, for the check of the
                      // remembered page below.
                      vyrObjNotebookTurn(f, 2, 2);
                  },
                  3),
              1);
    const ChartAxis &z = chart_->axis(21);
    ASSERT_TRUE(z.titleText);
    EXPECT_EQ(*z.titleText, std::string(79, 'T'));
    EXPECT_EQ(z.titleFont, 3);
    EXPECT_EQ(z.titleFontSize, 17);
    EXPECT_EQ(z.lineStyleA.type, 4);
    EXPECT_EQ(z.lineStyleA.width, 77);
    ASSERT_EQ(g_seen.dialogs.size(), 2u);
    EXPECT_EQ(g_seen.dialogs[0], "text -2");
    // The page shown last opens first next time.
    EXPECT_EQ(axisDialogPage, 2);
    // Another axis is opened this time, so the page is remembered for the dialog and not per axis.
    int16_t page = -1;
    runAxis(1, [&](VyrForm *f) { page = vyrObjGetListSel(f, 2); }, 4);
    EXPECT_EQ(page, 2);
    // The page is kept outside the fixture and would otherwise be the one the next test starts on.
    axisDialogPage = 0;
}


// ---- the XY form

class XyForm : public ChartEditCalls {
protected:
    void SetUp() override {
        ChartEditCalls::SetUp();
        // Only stored values are checked here, so the form may change the chart without a drawing
        // following.
        redrawSetting_ = 0;
        doc_->unit = kUnitCm;
    }
    int16_t runForm(const std::function<void(VyrForm *)> &fill, int16_t exit) {
        // Like runAxis, but for the XY form and with a single step: the form has to close at the
        // first try.
        FormScript script{{[&, exit](VyrForm *f) {
            fill(f);
            pfTestPostClick(f->clientWindow, exit);
        }}};
        script.start();
        const int16_t r = xySpecForm(window_);
        EXPECT_TRUE(script.done());
        return r;
    }
};

TEST_F(XyForm, TheFitRangeFollowsTheDirectionOfTheXAxis) {
    ChartAxis &x = chart_->axis(kAxisX);
    // The axis runs downwards, from 10 to 0, while the fit range is stored upwards as 1 to 9. The
    // left field must then show 9, the end that lies on the left.
    x.minimum = 10;
    x.maximum = 0;
    chart_->fitFrom = 1;
    chart_->fitTo = 9;
    std::string left;
    EXPECT_EQ(runForm(
                  [&](VyrForm *f) {
                      left = pfCtlText(f->clientWindow, 20);
                      pfCtlSetText(f->clientWindow, 20, "2");
                      pfCtlSetText(f->clientWindow, 22, "8");
                  },
                  32),
              1);
    // Compared as a number, so the format of the field doesn't matter.
    EXPECT_EQ(std::stod(left), 9.0);
    // Typed as 2 and 8, stored as 8 and 2: the range is turned to run the way the axis does.
    EXPECT_DOUBLE_EQ(chart_->fitFrom, 8.0);
    EXPECT_DOUBLE_EQ(chart_->fitTo, 2.0);
}

TEST_F(XyForm, CurveChoicesExcludeEachOther) {
    // The starting values are the opposite of what is expected, so a step that never ran can't
    // pass by accident.
    struct Probe {
        bool polynomial = false, order1 = false, fitEnabled = true, linearAfter = true;
    } p;
    EXPECT_EQ(runForm(
                  [&](VyrForm *f) {
                      PfWindow *c = f->clientWindow;
                      pfCtlClick(c, 13);  // spline
                      // Linear regression is the polynomial of order 1, so this one click also
                      // ticks the polynomial and writes 1 into its order field.
                      pfCtlClick(c, 14);  // linear regression: order 1 and the polynomial
                      p.polynomial = pfCtlCheck(c, 15) != 0;
                      p.order1 = pfCtlText(c, 17) == "1";
                      p.fitEnabled = pfCtlEnabled(c, 33);
                      // With order 3 the polynomial is no longer a straight line. Switching it off
                      // and on must therefore leave linear regression unticked.
                      pfCtlSetText(c, 17, "3");
                      pfCtlClick(c, 15);  // off
                      pfCtlClick(c, 15);  // on again with order 3
                      p.linearAfter = pfCtlCheck(c, 14) != 0;
                      pfCtlSetText(c, 17, "150");
                  },
                  32),
              1);
    EXPECT_TRUE(p.polynomial);
    EXPECT_TRUE(p.order1);
    EXPECT_FALSE(p.fitEnabled);
    EXPECT_FALSE(p.linearAfter);
    EXPECT_EQ(chart_->curveOption, 0);  // the spline gave way
    // The typed order of 150 is cut to 99, and the message says so.
    EXPECT_EQ(chart_->curveOrder, 99);
    EXPECT_TRUE(testsupport::boxShown("at most 99"));
}

TEST_F(XyForm, TheNonlinearFitAsksForItsSettings) {
    // Button 32 confirms the form and 33 leads to the settings of the fit. The fit is asked for
    // when it is newly switched on or when 33 is pressed, which is why the last case opens no
    // dialog.
    struct Case {
        int16_t fitOn, click18, exit, fitAnswer;
        int16_t storedFit, joinBit;
        size_t fitDialogs;
    } cases[] = {
        {0, 1, 32, 0, 0, 1, 1},  // newly chosen, no settings: off again, lines joined
        {0, 1, 32, 1, 1, 0, 1},
        {1, 0, 33, 0, 1, 0, 1},  // already on and kept when its dialog is cancelled
        {1, 0, 32, 0, 1, 0, 0},  // on before and after: no dialog
    };
    for (const Case &c : cases) {
        chart_->nonlinearFit = c.fitOn;
        // Cleared per case, because the lowest bit, which joins the points by lines, is what the
        // form sets when a new fit is refused.
        chart_->optionBitsB = 0;
        g_fitAnswer = c.fitAnswer;
        g_seen.dialogs.clear();
        EXPECT_EQ(runForm(
                      [&](VyrForm *f) {
                          if (c.click18) pfCtlClick(f->clientWindow, 18);
                      },
                      c.exit),
                  1);
        EXPECT_EQ(chart_->nonlinearFit, c.storedFit) << c.fitOn << c.exit << c.fitAnswer;
        EXPECT_EQ(chart_->optionBitsB & 1, c.joinBit) << c.fitOn << c.exit << c.fitAnswer;
        EXPECT_EQ(g_seen.dialogs.size(), c.fitDialogs) << c.fitOn << c.exit << c.fitAnswer;
    }
}

// ---- the title and lettering dialogs

TEST_F(ChartEditCalls, TitlesTheirFontsAndAlignments) {
    redrawSetting_ = 0;
    chart_->titles[1] = std::string("old");
    chart_->titleAlignAbove = 1;
    // All titles start as dragged, so the test can tell which action puts them back and which
    // leaves them.
    for (ChartPlace &p : chart_->titlePositions) p.moved = 1;
    const std::string tooLong(200, 'w');
    int focused = -1;
    FormScript script{{[&](VyrForm *f) {
        // Field 8 belongs to title 2: opening the dialog with 20002 must place the cursor there.
        focused = pfCtlFocused(f->clientWindow);
        pfCtlSetText(f->clientWindow, 8, "Voltage over time");
        pfCtlClick(f->clientWindow, 10);  // title 2's font
        // Of the 200 characters 128 are kept for the third title.
        vyrObjSetText(f, 17, tooLong.c_str());
        pfTestPostClick(f->clientWindow, 21);
    }}};
    script.start();
    EXPECT_EQ(editChartTitles(window_, 20002), 1);
    EXPECT_EQ(focused, 8);
    EXPECT_EQ(*chart_->titles[1], "Voltage over time");
    EXPECT_EQ(chart_->titles[2]->size(), 128u);
    EXPECT_EQ(chart_->titleStyle[1].font, 3);
    EXPECT_EQ(chart_->titleStyle[1].size, 17);
    EXPECT_EQ(chart_->titlePositions[2].moved, 1) << "texts and fonts keep the dragged places";
    // A new alignment puts every title back in its computed place.
    FormScript align{{[](VyrForm *f) {
        pfCtlClick(f->clientWindow, 6);
        pfTestPostClick(f->clientWindow, 21);
    }}};
    align.start();
    EXPECT_EQ(editChartTitles(window_, 20001), 1);
    EXPECT_EQ(chart_->titleAlignAbove, 2);
    for (const ChartPlace &p : chart_->titlePositions) EXPECT_EQ(p.moved, 0);
    // Cancel and Escape keep everything.
    const Fields before = chartFields(*chart_);
    // Both ways out get the same edits; only the last step differs.
    for (bool useEscape : {false, true}) {
        FormScript cancel{{[useEscape](VyrForm *f) {
            pfCtlSetText(f->clientWindow, 7, "changed");
            pfCtlClick(f->clientWindow, 14);
            if (useEscape)
                pfTestPostKey(f->clientWindow, PfKey::Escape);
            else
                pfTestPostClick(f->clientWindow, 22);
        }}};
        cancel.start();
        EXPECT_EQ(editChartTitles(window_, 20003), 0);
        EXPECT_TRUE(cancel.done());
    }
    EXPECT_EQ(changedFields(chartFields(*chart_), before), "");
}

TEST_F(ChartEditCalls, LetteringStoresTheLabelsAndBoundsTheDecimals) {
    // Style 0 is off, 1 shows the labels and 2 the line labels as well. The third case ticks the
    // lines but switches the labels off, and off wins. Decimals above 15 are cut to 15.
    struct Case {
        bool on, lines;
        const char *decimals;
        int16_t style, storedDecimals;
    } cases[] = {
        {true, false, "3", 1, 3},
        {true, true, "40", 2, 15},  // a printf precision: kept to what labels show
        {false, true, "2", 0, 2},   // switched off whatever the line labels show
    };
    for (const Case &c : cases) {
        // The labels start switched on, so a click on box 2 switches them off.
        chart_->valueLabelStyle = 1;
        FormScript script{{[&](VyrForm *f) {
            if (!c.on) pfCtlClick(f->clientWindow, 2);
            if (c.lines) pfCtlClick(f->clientWindow, 4);
            pfCtlSetText(f->clientWindow, 10, c.decimals);
            pfCtlClick(f->clientWindow, 11);
            pfTestPostClick(f->clientWindow, 3);
        }}};
        script.start();
        letteringDialog(window_);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(chart_->valueLabelStyle, c.style) << c.decimals;
        EXPECT_EQ(chart_->valueDecimals, c.storedDecimals) << c.decimals;
        EXPECT_EQ(chart_->chartFont, 3);
        // Redrawing is on, so OK starts the thread. It must be idle again before the next case
        // changes the definition.
        EXPECT_TRUE(chartThreadBusy);
        ASSERT_TRUE(waitIdle());
    }
    // Cancelling after a new font keeps the old one.
    chart_->chartFont = 1;
    // The fake text dialog answers with font 3, but that answer counts only once the form itself
    // is confirmed.
    FormScript cancel{{[](VyrForm *f) {
        pfCtlClick(f->clientWindow, 11);
        pfTestPostClick(f->clientWindow, 12);
    }}};
    cancel.start();
    letteringDialog(window_);
    EXPECT_EQ(chart_->chartFont, 1);
    EXPECT_FALSE(chartThreadBusy);
    // Without a chart definition no form opens.
    ChartDef *chart = doc_->chart;
    doc_->chart = nullptr;
    letteringDialog(window_);
    // Had a form opened, it would still be on the stack, since no script was there to close it.
    EXPECT_EQ(vyrFormStackCount(), 0);
    doc_->chart = chart;
}

// ---- the iso-line form and two of the simpler forms

TEST_F(ChartEditCalls, IsoLineLevelsAreCheckedBeforeTheFormCloses) {
    redrawSetting_ = 0;
    testsupport::BoxRecorder boxes;
    chart_->kind = 9;
    chart_->subkind = 3;
    chart_->surfaceSettings.words[2] = 1;  // levels by step
    std::string proposed;
    bool stepEnabledWhenAutomatic = true;
    // Three steps, because the form stays open after a refusal. The first sets an empty range from
    // 5 to 5, the second 0 to 100 by 1, which makes 100 intervals, and the third switches to
    // automatic levels and gets through.
    FormScript script{{
        [](VyrForm *f) {
            pfCtlSetText(f->clientWindow, 4, "5");
            pfCtlSetText(f->clientWindow, 5, "5");
            pfTestPostClick(f->clientWindow, 29);
        },
        [](VyrForm *f) {
            pfCtlSetText(f->clientWindow, 4, "0");
            pfCtlSetText(f->clientWindow, 5, "100");
            pfCtlSetText(f->clientWindow, 6, "1");
            pfTestPostClick(f->clientWindow, 29);
        },
        [&](VyrForm *f) {
            // Read before anything is typed: after refusing the step of 1, the form has put its
            // own proposal of 100 / 30, about 3.3333, into the field.
            proposed = pfCtlText(f->clientWindow, 6);
            pfCtlClick(f->clientWindow, 3);  // automatic levels: the step is neither used nor checked
            stepEnabledWhenAutomatic = pfCtlEnabled(f->clientWindow, 6);
            // A step of 0 would make no sensible levels, but it does not matter once they are
            // automatic.
            pfCtlSetText(f->clientWindow, 6, "0");
            pfTestPostClick(f->clientWindow, 29);
        },
    }};
    script.start();
    EXPECT_EQ(chartSpecDialog(window_), 1);
    EXPECT_TRUE(script.done());
    // The first try fails both checks, the second only the count.
    ASSERT_EQ(testsupport::shownBoxes().size(), 3u);
    EXPECT_TRUE(testsupport::boxShown("above the lowest"));
    EXPECT_TRUE(testsupport::boxShown("At most 31"));
    EXPECT_NEAR(std::stod(proposed), 100.0 / 30, 1e-4);  // shown with four decimals
    EXPECT_FALSE(stepEnabledWhenAutomatic);
    EXPECT_DOUBLE_EQ(chart_->axis(kAxisY).minimum, 0.0);
    EXPECT_DOUBLE_EQ(chart_->axis(kAxisY).maximum, 100.0);
    // The choice of automatic levels is stored as 0.
    EXPECT_EQ(chart_->surfaceSettings.words[2], 0);
}

TEST_F(ChartEditCalls, BarAndPieFormsClampTypedValues) {
    redrawSetting_ = 0;
    // The bar proportions are held between 5 and 100. The pie's field is a percentage stored as a
    // factor from 1.1 to 5: 250 gives 2.5, 50 is raised to 1.1 and 600 cut to 5.0. The member
    // pointer says which field a case looks at.
    struct Case {
        int16_t kind, field, ok;
        const char *typed;
        double ChartDef::*stored;
        double expected;
    } cases[] = {
        {2, 4, 19, "120", &ChartDef::barProportion1, 100.0}, {2, 4, 19, "2", &ChartDef::barProportion1, 5.0},
        {2, 7, 19, "0", &ChartDef::barProportion2, 5.0},     {3, 23, 26, "600", &ChartDef::symbolSize, 5.0},
        {3, 23, 26, "50", &ChartDef::symbolSize, 1.1},       {3, 23, 26, "250", &ChartDef::symbolSize, 2.5},
    };
    for (const Case &c : cases) {
        chart_->kind = c.kind;
        chart_->subkind = 3;
        FormScript script{{[&](VyrForm *f) {
            pfCtlSetText(f->clientWindow, c.field, c.typed);
            pfTestPostClick(f->clientWindow, c.ok);
        }}};
        script.start();
        EXPECT_EQ(chartSpecDialog(window_), 1);
        EXPECT_DOUBLE_EQ(chart_->*c.stored, c.expected) << c.kind << " " << c.typed;
    }
    // The pie's label mode: no button chosen keeps the mode, the check box adds 1.
    chart_->kind = 3;
    chart_->flagWord2 = 2;
    FormScript script{{[](VyrForm *f) {
        vyrObjSelect(f, 20, 0);
        pfCtlClick(f->clientWindow, 25);
        pfTestPostClick(f->clientWindow, 26);
    }}};
    script.start();
    EXPECT_EQ(chartSpecDialog(window_), 1);
    // The mode 2 that was kept, plus 1 for the box.
    EXPECT_EQ(chart_->flagWord2, 3);
}


// Pictures of the dialogs for a person to look at, into the folder named by
// ZELK_CHARTEDIT_SCREENSHOTS.
TEST_F(ChartEditCalls, Screenshots) {
    const char *dir = std::getenv("ZELK_CHARTEDIT_SCREENSHOTS");
    if (!dir) GTEST_SKIP() << "ZELK_CHARTEDIT_SCREENSHOTS names no folder";
    redrawSetting_ = 0;
    const std::string folder = dir;
    // Makes a script step that takes the picture and then cancels the form. The step holds copies
    // of the name, button and page, because it runs after this call has returned. A page of -1 is
    // for forms without a notebook.
    auto grab = [&](const std::string &name, int16_t exit, int page = -1) {
        return [=](VyrForm *f) {
            if (page >= 0) vyrObjNotebookTurn(f, 2, static_cast<int16_t>(page));
            // Lets the form paint itself, and the page just turned to, before it is captured.
            pfProcessEvents();
            EXPECT_TRUE(pfFormGrab(f->frameWindow, (folder + "/" + name + ".png").c_str()));
            pfTestPostClick(f->clientWindow, exit);
        };
    };
    chart_->axis(kAxisX).titleText = std::string("Time");
    for (int page = 0; page < 3; ++page) {
        FormScript s{{grab("axis" + std::to_string(page + 1), 4, page)}};
        s.start();
        axisDialog(window_, kAxisX);
    }
    // Turning the pages has moved the remembered one, so it is set back for the tests that follow.
    axisDialogPage = 0;
    chart_->titles[0] = std::string("Signal and noise");
    FormScript t{{grab("titles", 22)}};
    t.start();
    editChartTitles(window_, 20001);
    FormScript l{{grab("lettering", 12)}};
    l.start();
    letteringDialog(window_);
    // The forms have different numbers for Cancel, so a case carries its own. Kind and subkind
    // choose the form, and nothing is drawn in between because redrawing is off.
    struct Form {
        int16_t kind, subkind, cancel;
        const char *name;
    } forms[] = {{1, 1, 34, "xy"}, {1, 3, 15, "ribbon"}, {2, 1, 20, "bar"}, {3, 3, 27, "pie"},
                 {6, 3, 24, "bubble"}, {6, 1, 19, "radar"}, {9, 3, 30, "iso"}, {6, 7, 19, "vector"},
                 {6, 10, 17, "rose"}};
    for (const Form &f : forms) {
        chart_->kind = f.kind;
        chart_->subkind = f.subkind;
        FormScript s{{grab(f.name, f.cancel)}};
        s.start();
        chartSpecDialog(window_);
    }
}

}  // namespace
