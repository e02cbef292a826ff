// The path node editor driven by the mouse and keys through the drawing
// window: handles dragged, nodes chosen from the popup menu's commands, the
// band selection, and what a drawing looks like saved after each.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/drawing/nodeedit.h"
#include "app/drawing/palette.h"
#include "app/drawing/selection.h"
#include "layer/core/vyraccess.h"
#include "platform/pf_form.h"
#include "platform/pf_menu.h"
#include "resources/zelk_ids.h"
#include "tests/app/drawing/mouse_fixture.h"
#include "tests/support/form_script.h"
#include "tests/support/hooks.h"
#include "tests/support/records.h"

using namespace drawwintest;

namespace {

// What chooseItem answers. popupCommand sets it for one popup and puts it back to -1, so no
// command is left over for a later one.
int g_choice = -1;
// Ignores the entries it is shown, so a test can choose a command even when the menu has it
// disabled.
int chooseItem(const std::vector<PfMenuEntry> &) { return g_choice; }

// Builds paths that start out unselected and unmodified, opens the editor on them and reads back
// their points and flags. Indices here count every point, control points included, so a curve's
// end node is three past its start. Tests get the object through edited() after a command, since a
// polyline can have become a path by then.
class NodeEditor : public MouseDriven {
protected:
    void SetUp() override {
        MouseDriven::SetUp();
        repaint();
    }
    GraphicObject *polyline(const std::vector<VyrPoint> &p) {
        // The count is of coordinates, two for each point: three points give 6.
        EXPECT_EQ(createPolylineObject(window_, p.data(), static_cast<int32_t>(2 * p.size())), 1);
        return finish();
    }
    // One flag for each point. f is the helper's own copy, so whatever createCurveObject does to
    // it can't reach the test's case table.
    GraphicObject *path(const std::vector<VyrPoint> &p, std::vector<uint8_t> f) {
        EXPECT_EQ(createCurveObject(window_, p.data(), f.data(), static_cast<int32_t>(2 * p.size())), 1);
        return finish();
    }
    GraphicObject *finish() {
        GraphicObject *o = doc_->lastCreated;
        deselectAll(doc_);
        repaint();
        doc_->modified = 0;
        return o;
    }
    // Opened by a double click on a point of the object's outline.
    void open(VyrPoint onOutline) {
        doubleClick(device(onOutline.x, onOutline.y));
        ASSERT_TRUE(nodeEditorOpen(window_));
        settle();
    }
    GraphicObject *edited() { return nodeEditorObject(window_); }
    static std::vector<VyrPoint> pointsOf(const GraphicObject *o) {
        // value1 counts coordinates, so half of it is the number of points. An empty result is
        // returned without calling expandPoints, as data() may then be null.
        std::vector<VyrPoint> p(static_cast<size_t>(o->value1 / 2));
        if (!p.empty()) expandPoints(o, p.data());
        return p;
    }
    static std::vector<uint8_t> flagsOf(const GraphicObject *o) {
        // Only a path stores flags. Other types get a zero for each point, so polylines and paths
        // can be checked in the same way.
        if (o->type != kObjPath) return std::vector<uint8_t>(static_cast<size_t>(o->value1 / 2), 0);
        const uint8_t *f = pathFlags(o);
        return {f, f + o->value1 / 2};
    }
    VyrPoint pointOnScreen(int32_t i) {
        const VyrPoint p = pointsOf(edited())[static_cast<size_t>(i)];
        return device(p.x, p.y);
    }
    // A right press on the node, the item chosen from the popup.
    void popupCommand(int32_t node, int16_t command) {
        // The hook stays in place only for this call. The choice is set before the press, so it is
        // ready whichever mouse event brings up the popup.
        const testsupport::ScopedHook<PfPopupHook> hook(pfSetPopupHook, chooseItem);
        g_choice = command;
        const VyrPoint at = pointOnScreen(node);
        press(at, 0, 2);
        release(at, 2);
        g_choice = -1;
    }
    std::string saved(const char *name = "nodes.zgf") {
        const std::string file = testpaths::scratchDir() + "/" + name;
        EXPECT_EQ(saveDrawingCmd(doc_, file.c_str(), 0, 0), 1);
        return testpaths::readFile(file);
    }
    void key(int16_t code) {
        VyrKeyEvent k{code, 2, 0, 0};
        vyrWinSendEvent(window_, evKey, reinterpret_cast<intptr_t>(&k), 0);
    }
};

// Every curve of the stored path keeps its four points.
void expectWholePath(const GraphicObject *o) {
    // Walks from node to node. A Bezier flag at i means two control points follow and the curve
    // ends at i + 3, which may itself start the next curve. With flags {Bezier, 0, 0, Bezier, 0,
    // 0, 0} the walk visits 0, 3 and 6, and both curves fit in the 7 points.
    const int32_t n = o->value1 / 2;
    ASSERT_GE(n, 2);
    if (o->type != kObjPath) return;
    EXPECT_EQ(o->value2, n);
    const uint8_t *f = pathFlags(o);
    for (int32_t i = 0; i < n;) {
        if (f[i] & kVyrPathBezier) {
            EXPECT_LT(i + 3, n) << "a curve at " << i << " runs off the end";
            i += 3;
        } else {
            ++i;
        }
    }
}

TEST_F(NodeEditor, OpenedByADoubleClickOrTheReshapeToolAndClosedItLeavesTheSameBytes) {
    GraphicObject *o = polyline({{-2000, -1000}, {0, 1000}, {2000, -1000}});
    const std::string before = saved();
    const auto picture = image();
    open({-1000, 0});
    EXPECT_EQ(doc_->currentTool, kToolReshape);
    EXPECT_NE(image(), picture) << "the nodes have handles";
    EXPECT_EQ(state(cmdCut), 0);
    EXPECT_EQ(state(cmdDelete), 0);
    EXPECT_EQ(state(cmdPositionSize), kMenuEnabled);
    // A click on an empty spot closes the editor and goes on as a click.
    click(device(-2500, 2000));
    settle();
    EXPECT_FALSE(nodeEditorOpen(window_));
    EXPECT_EQ(window_->overrideCallback, nullptr);
    EXPECT_EQ(image(), picture) << "the handles are gone";
    EXPECT_EQ(doc_->modified, 1) << "closing writes the path back";
    // Compared inside EXPECT_TRUE so a failure doesn't print two whole files. Writing the path
    // back sets modified but must not change a byte, and the object remains a polyline.
    EXPECT_TRUE(saved() == before);
    EXPECT_EQ(live()[0]->type, kObjPolyline);

    chooseTool(window_, kToolReshape);
    click(device(1000, 0));
    ASSERT_TRUE(nodeEditorOpen(window_));
    vyrWinSendEvent(window_, evToolChosen, kToolRectangle, 0);
    EXPECT_FALSE(nodeEditorOpen(window_));
    EXPECT_EQ(doc_->currentTool, kToolRectangle);
    EXPECT_TRUE(o->flags & kObjSelected);
    settle();
    const auto shown = image();
    repaint();
    EXPECT_EQ(image(), shown) << "the selected path shows its handles, as a repaint draws them";
    // The first save was made with nothing selected, so the selection goes before this one too.
    deselectAll(doc_);
    EXPECT_TRUE(saved() == before);
}

TEST_F(NodeEditor, DraggingANodeMovesItAndControlOrShiftAndControlKeepOneCoordinate) {
    struct Case {
        int16_t shift;
        bool xMoves, yMoves;
    };
    // 4 is Control and 7 is Shift with Control (3 | 4): the first keeps y, the second keeps x.
    for (const Case &c : {Case{0, true, true}, Case{4, true, false}, Case{7, false, true}}) {
        SCOPED_TRACE(c.shift);
        clearDrawing(doc_, 0);
        GraphicObject *o = polyline({{-2000, -1000}, {0, 1000}, {2000, -1000}});
        (void)o;
        open({-1000, 0});
        const auto before = pointsOf(edited());
        const VyrPoint from = pointOnScreen(1);
        // The offset is in pixels, and how many page units that makes depends on the zoom, so the
        // checks below ask only for the direction.
        drag(from, {static_cast<int16_t>(from.x + 40), static_cast<int16_t>(from.y + 30)}, c.shift);
        const auto after = pointsOf(edited());
        EXPECT_EQ(after[1].x != before[1].x, c.xMoves);
        EXPECT_EQ(after[1].y != before[1].y, c.yMoves);
        if (c.xMoves) {
            EXPECT_GT(after[1].x, before[1].x);
        }
        if (c.yMoves) {
            EXPECT_GT(after[1].y, before[1].y);
        }
        EXPECT_TRUE(after[0] == before[0] && after[2] == before[2]) << "only the dragged node moves";
        EXPECT_EQ(doc_->modified, 1);
        EXPECT_TRUE(nodeEditorOpen(window_));
        vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
    }
}

TEST_F(NodeEditor, ARightPressEscapeOrALostFocusDuringADragTakesThePointsBack) {
    // Points 0 to 3 form a curve with 1 and 2 as its control points; 4 and 5 are plain nodes
    // joined by straight lines.
    path({{-2000, 0}, {-1500, -1500}, {-500, -1500}, {0, 0}, {1000, 1000}, {2000, 0}},
         {kVyrPathBezier, 0, 0, 0, 0, 0});
    open({0, 0});
    const std::string before = saved();
    // Node 3 (current after the press) and the first control point of the curve.
    for (int32_t point : {3, 1}) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(testing::Message() << point << " " << way);
            // A click makes the node current; node 0 shows its control points.
            click(pointOnScreen(point == 1 ? 0 : 3));
            // Taken after the click, because the current node's marks are part of the picture that
            // must come back.
            const auto marks = image();
            const VyrPoint at = pointOnScreen(point);
            press(at);
            moveTo({static_cast<int16_t>(at.x + 30), static_cast<int16_t>(at.y + 20)});
            moveTo({static_cast<int16_t>(at.x + 60), static_cast<int16_t>(at.y + 25)});
            EXPECT_NE(image(), marks) << "the ghost shows";
            if (way == 0) press({static_cast<int16_t>(at.x + 60), static_cast<int16_t>(at.y + 25)}, 0, 2);
            if (way == 1) escape();
            if (way == 2) vyrWinSendEvent(window_, evActivate, 0, 0);
            // The button is released away from the start after the drag has ended; this must not
            // move the point.
            release({static_cast<int16_t>(at.x + 60), static_cast<int16_t>(at.y + 25)});
            settle();
            EXPECT_EQ(image(), marks) << "no ghost or moved handle is left";
            EXPECT_TRUE(saved() == before);
            EXPECT_TRUE(nodeEditorOpen(window_));
        }
    }
}

// The popup's commands on small paths, each against the points worked by hand.
TEST_F(NodeEditor, ThePopupCommandsGiveTheHandWorkedPaths) {
    struct Case {
        const char *what;
        bool curve;
        std::vector<VyrPoint> points;
        std::vector<uint8_t> flags;
        // An index among all points, control points included. In the smooth case it is 3, the node
        // shared by the two curves.
        int32_t node;
        int16_t command;
        // Inserting in the middle of (0, 0) to (1011, 511) gives 505.5 and 255.5, cut to 505 and
        // 255. At the last point there is no next segment, so the previous one is repeated: (1000,
        // 500) leads to (2000, 1000). A new curve puts its control points at one and two thirds:
        // 500 and 1000 of 1500. Inserting on a curve ends it halfway between its second control
        // point and the end node, (1200, -900) and (1800, 0) giving (1500, -450), and goes on
        // straight from there.
        std::vector<VyrPoint> expected;
        std::vector<uint8_t> expectedFlags;
        bool freehand = false;  // the polyline made a freehand line, as older drawings hold them
    };
    // In the smooth case the control point before the node is at (0, -600) from it, so the one
    // after goes to (0, 600), keeping its distance of 600. Only the point after moves. Break sets
    // kVyrPathMove on the point after the chosen node, and join on the chosen node clears that
    // flag. On the last point join closes the path instead, by adding a copy of the first point.
    const Case cases[] = {
        {"insert halves a straight segment, truncating", false, {{0, 0}, {1011, 511}}, {}, 0, kNodeInsert,
         {{0, 0}, {505, 255}, {1011, 511}}, {0, 0, 0}},
        {"insert at the last point goes on as far again", false, {{0, 0}, {1000, 500}}, {}, 1, kNodeInsert,
         {{0, 0}, {1000, 500}, {2000, 1000}}, {0, 0, 0}},
        {"break turns a polyline into a path of the same points", false, {{-1000, 0}, {0, 1000}, {1000, 0}}, {}, 0,
         kNodeBreak, {{-1000, 0}, {0, 1000}, {1000, 0}}, {0, kVyrPathMove, 0}},
        {"break turns a freehand line into a path of the same points", false, {{-1000, 0}, {0, 1000}, {1000, 0}}, {},
         0, kNodeBreak, {{-1000, 0}, {0, 1000}, {1000, 0}}, {0, kVyrPathMove, 0}, true},
        {"join undoes a break", true, {{-1000, 0}, {0, 1000}, {1000, 0}}, {0, kVyrPathMove, 0}, 0, kNodeJoin,
         {{-1000, 0}, {0, 1000}, {1000, 0}}, {0, 0, 0}},
        {"close appends the first point", false, {{-1000, 0}, {0, 1000}, {1000, 0}}, {}, 2, kNodeJoin,
         {{-1000, 0}, {0, 1000}, {1000, 0}, {-1000, 0}}, {0, 0, 0, 0}},
        {"a curve of two points takes its thirds", false, {{0, 0}, {1500, 900}}, {}, 0, kNodeCurve,
         {{0, 0}, {500, 300}, {1000, 600}, {1500, 900}}, {kVyrPathBezier, 0, 0, 0}},
        {"straight drops the control points", true, {{0, 0}, {500, -900}, {1000, -900}, {1500, 0}},
         {kVyrPathBezier, 0, 0, 0}, 0, kNodeStraight, {{0, 0}, {1500, 0}}, {0, 0}},
        {"smooth puts the point after opposite the point before", true,
         {{-1500, 0}, {-1500, -600}, {0, -600}, {0, 0}, {600, 0}, {1200, 600}, {1500, 0}},
         {kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0}, 3, kNodeSmooth,
         {{-1500, 0}, {-1500, -600}, {0, -600}, {0, 0}, {0, 600}, {1200, 600}, {1500, 0}},
         {kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0}},
        {"insert after a curve start ends the curve halfway to the end node", true,
         {{0, 0}, {0, -900}, {1200, -900}, {1800, 0}}, {kVyrPathBezier, 0, 0, 0}, 0, kNodeInsert,
         {{0, 0}, {0, -900}, {1200, -900}, {1500, -450}, {1800, 0}}, {kVyrPathBezier, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing(doc_, 0);
        if (c.curve) path(c.points, c.flags);
        else polyline(c.points);
        // Changed by hand after creation, as the helpers make only polylines and paths. The type
        // must be set before the editor opens.
        if (c.freehand) live()[0]->type = kObjFreehand;
        ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
        popupCommand(c.node, c.command);
        GraphicObject *o = edited();
        ASSERT_NE(o, nullptr);
        // Every command in the table, even a plain insert, leaves a kObjPath.
        EXPECT_EQ(o->type, kObjPath);
        EXPECT_EQ(pointsOf(o), c.expected);
        EXPECT_EQ(flagsOf(o), c.expectedFlags);
        EXPECT_EQ(doc_->modified, 1);
        expectWholePath(o);
        vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
    }
}

// Smooth lines a node's control point up with the segment before it: at the
// start of an open path or of a sub-path there is none, so it says so and
// leaves the path and the drawing as they were; a closed path's first node
// has the closing segment before it.
TEST_F(NodeEditor, SmoothWithNoSegmentBeforeTheNodeSaysWhyAndChangesNothing) {
    struct Case {
        const char *what;
        std::vector<VyrPoint> points;
        std::vector<uint8_t> flags;
        int32_t node;
        std::vector<VyrPoint> expected;  // empty: refused
    };
    // In the closed case the segment before node 0 runs from (0, 600) to (0, 0). The control point
    // (600, -600) lies about 848.5 away; smooth keeps that length and points it along the segment,
    // giving (0, -849). In the second case point 1 is a neighbour in the list, but kVyrPathMove on
    // node 2 cuts the sub-paths apart.
    const Case cases[] = {
        {"the first node of an open path", {{0, 0}, {0, -600}, {900, -600}, {900, 0}}, {kVyrPathBezier, 0, 0, 0}, 0,
         {}},
        {"the start of a sub-path, whose previous point belongs to the sub-path before",
         {{-1500, 0}, {-900, 0}, {0, 0}, {600, -600}, {900, -600}, {1500, 0}},
         {0, 0, kVyrPathMove | kVyrPathBezier, 0, 0, 0}, 2, {}},
        {"the first node of a closed path takes the closing segment",
         {{0, 0}, {600, -600}, {1200, -600}, {1200, 0}, {0, 600}, {0, 0}},
         {kVyrPathBezier, 0, 0, 0, 0, 0}, 0,
         {{0, 0}, {0, -849}, {1200, -600}, {1200, 0}, {0, 600}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing(doc_, 0);
        path(c.points, c.flags);
        ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
        click(pointOnScreen(c.node));
        ASSERT_EQ(nodeEditorCurrent(window_), c.node);
        EXPECT_EQ(nodeCommandEnabled(window_, kNodeSmooth), 1) << "offered: the node begins a curve";
        const auto before = records();
        boxes().clear();
        popupCommand(c.node, kNodeSmooth);
        if (c.expected.empty()) {
            EXPECT_EQ(boxes().size(), 1u) << "the refusal is said";
            EXPECT_EQ(records(), before);
            EXPECT_EQ(doc_->modified, 0);
        } else {
            EXPECT_TRUE(boxes().empty());
            EXPECT_EQ(pointsOf(edited()), c.expected);
            EXPECT_EQ(doc_->modified, 1);
        }
        EXPECT_TRUE(nodeEditorOpen(window_));
        vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
    }
}

// Deleting node after node: the path keeps two nodes (three closed) and whole
// curves, a closed path stays closed, and Delete is then refused.
TEST_F(NodeEditor, DeletingNodesLeavesAWholePathOfAtLeastTwoNodes) {
    struct Case {
        const char *what;
        std::vector<VyrPoint> points;
        std::vector<uint8_t> flags;
        // A closed path counts its first point again at the end, so 3 means two distinct nodes.
        int32_t nodesLeft;
    };
    const Case cases[] = {
        {"one curve", {{-1500, 0}, {-1000, -900}, {1000, -900}, {1500, 0}}, {kVyrPathBezier, 0, 0, 0}, 2},
        {"a closed lens of two curves",
         {{-1500, 0}, {-1000, -900}, {1000, -900}, {1500, 0}, {1000, 900}, {-1000, 900}, {-1500, 0}},
         {kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0}, 3},
        {"a closed square", {{-1500, -1000}, {1500, -1000}, {1500, 1000}, {-1500, 1000}, {-1500, -1000}},
         {0, 0, 0, 0, 0}, 3},
        {"lines and curves",
         {{-2500, 0}, {-1500, 1000}, {-1200, -500}, {-600, -500}, {-300, 1000}, {300, 1000}, {900, -900},
          {1500, 0}, {2500, 1000}},
         {0, kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0, 0}, 2},
        {"a closed path of lines and curves",
         {{-2000, -1000}, {0, -1800}, {1000, -1800}, {2000, -1000}, {2000, 1000}, {1000, 1800}, {-1000, 1800},
          {-2000, 1000}, {-2000, -1000}},
         {kVyrPathBezier, 0, 0, 0, kVyrPathBezier, 0, 0, 0, 0}, 3},
    };
    for (const Case &c : cases) {
        for (bool fromStart : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (fromStart ? " from the start" : " from the end"));
            clearDrawing(doc_, 0);
            path(c.points, c.flags);
            ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
            const bool closed = c.points.front() == c.points.back();
            // The longest case has five nodes, so 12 rounds are more than enough; if Delete were
            // never refused the loop would still end, and the check of the command's state after
            // it would fail.
            for (int round = 0; round < 12; ++round) {
                if (!fromStart) key(13);  // End: the last node
                const int32_t node = nodeEditorCurrent(window_);
                if (!nodeCommandEnabled(window_, kNodeDelete)) break;
                popupCommand(node, kNodeDelete);
                GraphicObject *o = edited();
                expectWholePath(o);
                const auto p = pointsOf(o);
                if (closed) {
                    EXPECT_TRUE(p.front() == p.back()) << "still closed after round " << round;
                }
            }
            int32_t nodes = 0;
            const auto f = flagsOf(edited());
            // Counts nodes, not points: a curve start moves i past its two control points, so
            // {Bezier, 0, 0, 0} gives 2.
            for (int32_t i = 0; i < static_cast<int32_t>(f.size()); ++i, ++nodes)
                if (f[static_cast<size_t>(i)] & kVyrPathBezier) i += 2;
            EXPECT_EQ(nodes, c.nodesLeft);
            EXPECT_EQ(nodeCommandEnabled(window_, kNodeDelete), 0);
            // A Delete chosen anyway changes nothing.
            const auto kept = records();
            // chooseItem returns the command without looking at the menu, so this asks for the
            // disabled Delete. The refusal has to leave every record as it was.
            popupCommand(nodeEditorCurrent(window_), kNodeDelete);
            EXPECT_EQ(records(), kept);
            vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
            repaint();
        }
    }
}

TEST_F(NodeEditor, PathsOfThousandsOfPointsAreEditedWholeUpToTheObjectLimit) {
    // A dense run of points with the last one far from the others.
    auto run = [](int32_t n) {
        // Rows of 100 points spaced 12 units, and the last one by itself at (2000, 1500). For
        // 16382 points the rows still end at y -44, so the last handle never lies among the
        // others.
        std::vector<VyrPoint> p;
        for (int32_t i = 0; i < n - 1; ++i)
            p.push_back({static_cast<int16_t>(-3000 + (i % 100) * 12), static_cast<int16_t>(-2000 + (i / 100) * 12)});
        p.push_back({2000, 1500});
        return p;
    };
    const auto points = run(3000);
    polyline(points);
    ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
    key(13);
    EXPECT_EQ(nodeEditorCurrent(window_), 2999);
    const VyrPoint last = pointOnScreen(2999);
    drag(last, {static_cast<int16_t>(last.x + 40), static_cast<int16_t>(last.y + 20)});
    auto after = pointsOf(edited());
    ASSERT_EQ(after.size(), points.size());
    EXPECT_GT(after.back().x, points.back().x);
    after.pop_back();
    EXPECT_TRUE(after == std::vector<VyrPoint>(points.begin(), points.end() - 1)) << "the other points stay";
    vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);

    // One point short of the limit: one insertion fits, the next is refused.
    clearDrawing(doc_, 0);
    // The limit is 16383 points, which makes 32766 coordinates in value1. The insertion that fits
    // also turns the polyline into a path.
    polyline(run(16382));
    ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
    key(13);
    popupCommand(16381, kNodeInsert);
    EXPECT_EQ(edited()->value1 / 2, 16383);
    EXPECT_EQ(edited()->type, kObjPath);
    const auto full = records();
    key(4);  // back to the point before the new one
    boxes().clear();
    popupCommand(nodeEditorCurrent(window_), kNodeInsert);
    EXPECT_EQ(records(), full) << "no room for another point";
    EXPECT_EQ(boxes().size(), 1u) << "and that is said";
    expectWholePath(edited());
}

TEST_F(NodeEditor, ABandSelectsSeveralNodesThatMoveTogether) {
    polyline({{-2400, 0}, {-800, 1200}, {800, 1200}, {2400, 0}});
    ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
    const auto before = pointsOf(edited());
    // A band over nothing keeps the editor open and the path.
    drag(device(-2000, -2000), device(-1000, -1200));
    EXPECT_TRUE(nodeEditorOpen(window_));
    EXPECT_EQ(pointsOf(edited()), before);
    // A band round the two middle nodes.
    drag(device(-1200, 800), device(1200, 1600));
    EXPECT_EQ(state(cmdPositionSize), 0) << "several nodes have no one position";
    const VyrPoint at = pointOnScreen(2);
    drag(at, {static_cast<int16_t>(at.x + 30), static_cast<int16_t>(at.y + 30)});
    const auto after = pointsOf(edited());
    EXPECT_TRUE(after[0] == before[0] && after[3] == before[3]);
    EXPECT_GT(after[1].x, before[1].x);
    EXPECT_EQ(after[1].x - before[1].x, after[2].x - before[2].x);
    EXPECT_EQ(after[1].y - before[1].y, after[2].y - before[2].y);
    // A Shift click adds the last node; the three then move as one.
    click(pointOnScreen(3), 3);
    const VyrPoint from = pointOnScreen(1);
    drag(from, {static_cast<int16_t>(from.x - 20), from.y});
    const auto three = pointsOf(edited());
    EXPECT_TRUE(three[0] == after[0]);
    // Measured against node 1, so the test needn't know how many units 20 pixels make.
    for (size_t i : {1u, 2u, 3u}) EXPECT_EQ(three[i].x - after[i].x, three[1].x - after[1].x) << i;
    EXPECT_LT(three[3].x, after[3].x);
    // A press on one of them without moving makes it the only current node.
    click(pointOnScreen(1));
    EXPECT_EQ(nodeEditorCurrent(window_), 1);
    EXPECT_EQ(state(cmdPositionSize), kMenuEnabled);
}

TEST_F(NodeEditor, KeysStepFromNodeToNode) {
    // Nodes are 0, 3, 4, 5 and 6, where 6 lies on node 0 again and closes the path.
    path({{-2000, 0}, {-1500, -900}, {-500, -900}, {0, 0}, {1000, 900}, {2000, 0}, {-2000, 0}},
         {kVyrPathBezier, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
    struct Step {
        int16_t key;
        int32_t current;
    };
    // Right and Up go forward over the control points, Left and Down back;
    // End of a closed path is its first node.
    for (const Step &s : {Step{6, 3}, Step{3, 4}, Step{5, 3}, Step{4, 0}, Step{4, 0}, Step{13, 0}, Step{6, 3},
                          Step{12, 0}}) {
        // Each step starts where the last one ended. From 0, key 6 jumps over control points 1 and
        // 2 to 3; the second key 4 finds the first node already current and stays there instead of
        // going round to the end.
        key(s.key);
        EXPECT_EQ(nodeEditorCurrent(window_), s.current) << s.key;
    }
}

TEST_F(NodeEditor, ThePositionDialogPlacesTheCurrentNodeWithItsControlPoints) {
    path({{-2000, 0}, {-1500, -900}, {-500, -900}, {0, 0}, {500, 900}, {1500, 900}, {2000, 0}},
         {kVyrPathBezier, 0, 0, kVyrPathBezier, 0, 0, 0});
    ASSERT_EQ(openNodeEditor(doc_, live()[0], 0, 0), 1);
    key(6);  // node 3
    doc_->unit = 1;
    const std::string before = saved();
    // Cancel must come first: its result is compared with the saved bytes, and the OK pass then
    // adds one centimetre to an unmoved node.
    for (int16_t exit : {17, 16}) {  // Cancel, then OK
        testsupport::FormScript script;
        script.steps = {[&, exit](VyrForm *f) {
            char t[32] = "";
            vyrObjGetText(f, 4, t, sizeof t);
            // atof has read t before snprintf overwrites it, so the same buffer can serve for
            // both.
            std::snprintf(t, sizeof t, "%g", std::atof(t) + 1.0);  // one centimetre right
            vyrObjSetText(f, 4, t);
            pfTestPostClick(f->clientWindow, exit);
        }};
        script.start();
        command(cmdPositionSize);
        EXPECT_TRUE(script.done());
        settle();
        if (exit == 17) {
            EXPECT_TRUE(saved() == before) << "cancel changes nothing";
        }
    }
    const auto p = pointsOf(edited());
    // One centimetre is 600 page units. Node 3 goes from 0 to 600 and takes points 2 and 4, its
    // neighbours, along; 1 and 5 belong to the far ends of the curves.
    EXPECT_EQ(p[3].x, 600);
    EXPECT_EQ(p[3].y, 0);
    EXPECT_EQ(p[2].x, -500 + 600) << "the control point before goes with the node";
    EXPECT_EQ(p[4].x, 500 + 600) << "and the one after";
    EXPECT_EQ(p[1].x, -1500) << "the far control points stay";
    EXPECT_EQ(p[5].x, 1500);
}

TEST_F(NodeEditor, ANodeEditedDrawingSavesOpensAndSavesToTheSameBytes) {
    polyline({{-2400, 0}, {-800, 1200}, {800, 1200}, {2400, 0}});
    open({-1600, 600});
    // These edits mix what a path can hold: a curve, a moved node, a point inserted in a straight
    // segment and a break.
    popupCommand(1, kNodeCurve);
    const VyrPoint at = pointOnScreen(1);
    drag(at, {static_cast<int16_t>(at.x - 20), static_cast<int16_t>(at.y - 40)});
    popupCommand(0, kNodeInsert);
    popupCommand(nodeEditorCurrent(window_), kNodeBreak);
    vyrWinSendEvent(window_, evToolChosen, kToolSelect, 0);
    deselectAll(doc_);
    EXPECT_EQ(live()[0]->type, kObjPath);
    const std::string first = testpaths::scratchDir() + "/node-edited.zgf";
    const std::string second = testpaths::scratchDir() + "/node-edited-again.zgf";
    ASSERT_EQ(saveDrawingCmd(doc_, first.c_str(), 0, 0), 1);
    VyrWindow *reopened = openDrawing(first.c_str(), 0, 1, 1);
    ASSERT_NE(reopened, nullptr);
    DrawingDoc *back = drawingOf(reopened);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(saveDrawingCmd(back, second.c_str(), 0, 0), 1);
    // Reading a drawing and writing it again must lose nothing, so the two files are the same.
    EXPECT_TRUE(testpaths::readFile(first) == testpaths::readFile(second));
    back->modified = 0;
    vyrWinDelete(reopened);
}

}  // namespace
