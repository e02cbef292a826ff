// The path node editor.
#include "app/drawing/nodeedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/drawing/docwindow.h"
#include "app/drawing/dragmode.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/drawing/hittest.h"
#include "app/drawing/lineedit.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/palette.h"
#include "app/drawing/pathjoin.h"
#include "app/drawing/posdialog.h"
#include "app/drawing/transform.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrgeom.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {

// Edits the points of a free line, polyline or path in place, through a handler laid over the
// window's own. openNodeEditor copies the object's points into the single g_editor, and
// nodeEditHandler turns buttons, moves and keys into selection, drags, bands and commands on that
// copy. The object takes the result through writeBack, or through commitStructure after a command
// on its structure. Marks, ghosts and the band are exclusive-or, so they are toggled off before
// the points, flags or mode behind them change and toggled on afterwards. closeNodeEditor erases
// them, stores the copy and restores the saved handler.
constexpr int16_t kNodeEditHelpPanel = 10604;
constexpr int16_t kKeyHelp = 2, kKeyUp = 3, kKeyDown = 4, kKeyLeft = 5, kKeyRight = 6, kKeyEscape = 8,
                  kKeyHome = 12, kKeyEnd = 13;
// As many points as an object's coordinate count can hold.
constexpr int32_t kMaxPoints = kObjMaxCoords / 2;

// Bits 0 and 1 are the path's own; the others live only in the editor.
enum : uint8_t {
    kCurve = kVyrPathBezier,
    kBreak = kVyrPathMove,
    kNode = 0x04,
    kFirstControl = 0x08,
    kSecondControl = 0x10,
    kSelected = 0x20,
    kShown = 0x40,
    kSmooth = 0x80,
    kStored = kCurve | kBreak,
    kRole = kNode | kFirstControl | kSecondControl,
};

// points and flags run in parallel and must keep one length. A curve takes four entries: a node
// with kCurve, its first and second control point and the end node, so in a path of two curves
// points 0, 3 and 6 are nodes and 1, 2, 4 and 5 are control points.
struct NodeEditor {
    DrawingDoc *doc = nullptr;
    GraphicObject *object = nullptr;
    int16_t dragging = 0, unmoved = 0, banding = 0, several = 0, closed = 0;
    VyrRect band{0, 0, 0, 0};  // anchor and signed size while banding
    int32_t current = 0, dragged = 0;
    int16_t lastX = 0, lastY = 0;
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
    // Runs of points redrawn as a ghost while a drag goes on.
    std::vector<std::pair<int32_t, int32_t>> pieces;
    int16_t piecesDrawn = 0;
    VyrEventCallback savedHandler = nullptr;

    int32_t count() const { return static_cast<int32_t>(points.size()); }
    bool isNode(int32_t i) const { return i >= 0 && i < count() && (flags[i] & kNode); }
    bool beginsCurve(int32_t i) const { return isNode(i) && (flags[i] & kCurve); }
    bool curveEndsAt(int32_t i) const { return i >= 3 && beginsCurve(i - 3); }
    bool startsSubPath(int32_t i) const { return i == 0 || (flags[i] & kBreak); }
    bool lastOfSubPath(int32_t i) const { return i == count() - 1 || (flags[i + 1] & kBreak); }
    // Node 0 and the last point of a closed path are one node.
    int32_t canonical(int32_t i) const { return closed && i == count() - 1 ? 0 : i; }
};
// At most one editor exists in the program; a non-null pointer means it is open, and
// openNodeEditor refuses a second.
std::unique_ptr<NodeEditor> g_editor;

int16_t pageUnits(const NodeEditor &e, int16_t pixels) { return vyrVgcMapX(e.doc->screenVgc, 1, pixels); }

VyrPoint offsetPoint(VyrPoint a, int32_t dx, int32_t dy) { return {clampUnits(a.x + dx), clampUnits(a.y + dy)}; }

// The node a control point belongs to; a node is its own.
int32_t nodeOf(const NodeEditor &e, int32_t k) {
    if (e.flags[k] & kFirstControl) return k - 1;
    if (e.flags[k] & kSecondControl) return k + 1;
    return k;
}

// ---- roles --------------------------------------------------------------

bool smoothAt(const NodeEditor &e, int32_t i) {
    // Compares the direction into node i with the direction out of it. Node i must begin a curve,
    // because points[i + 1] is read as its outgoing control point.
    const int32_t n = e.count();
    const VyrPoint node = e.points[i], next = e.points[i + 1];
    VyrPoint before{};
    if (i > 0 && (e.flags[i - 1] & kSecondControl)) before = e.points[i - 1];
    else if (i == 0 && e.closed && n >= 4 && e.beginsCurve(n - 4)) before = e.points[n - 2];
    else return false;
    const int32_t dxn = next.x - node.x, dyn = next.y - node.y;
    const int32_t dxp = node.x - before.x, dyp = node.y - before.y;
    if ((dxn > 0 && dxp < 0) || (dxn < 0 && dxp > 0)) return false;
    if ((dyn > 0 && dyp < 0) || (dyn < 0 && dyp > 0)) return false;
    if (dxn == 0 || dxp == 0) return dxn == dxp;
    const double sn = static_cast<double>(dyn) / dxn, sp = static_cast<double>(dyp) / dxp;
    // The slopes may differ by a tenth of the outgoing one: 0.50 against 0.54 is smooth, 0.50
    // against 0.56 is a corner. A level outgoing side needs a level incoming one.
    return std::fabs(sn - sp) <= std::fabs(sn / 10);
}

// Which points are nodes and which control points. Curve flags that run off
// the end or sit on a control point are dropped; a smooth mark is kept only
// by a node that begins a curve (tested afresh on opening).
void deriveRoles(NodeEditor &e, bool testSmooth) {
    // Walks the path from the front, three entries per curve and one per straight segment. The
    // selected and shown bits are dropped too, so the selection has to be made again afterwards.
    const int32_t n = e.count();
    for (auto &f : e.flags) f = static_cast<uint8_t>(f & (kStored | kSmooth));
    for (int32_t i = 0; i < n;) {
        // The end node must exist: with six points a curve flag at 3 would need point 6, so it is
        // dropped and 3, 4 and 5 become plain nodes.
        if ((e.flags[i] & kCurve) && i + 3 < n) {
            e.flags[i] |= kNode;
            e.flags[i + 1] = kFirstControl;
            e.flags[i + 2] = kSecondControl;
            if (testSmooth) {
                e.flags[i] = static_cast<uint8_t>(e.flags[i] & ~kSmooth);
                if (smoothAt(e, i)) e.flags[i] |= kSmooth;
            }
            i += 3;
        } else {
            e.flags[i] = static_cast<uint8_t>((e.flags[i] & ~(kCurve | kSmooth)) | kNode);
            i += 1;
        }
    }
}

int32_t nodeCount(const NodeEditor &e) {
    return static_cast<int32_t>(std::count_if(e.flags.begin(), e.flags.end(), [](uint8_t f) { return f & kNode; }));
}

// The object's points, absolute, and its flags; false when it holds no path
// or memory ran out, the editor's copy then as it was.
bool loadPoints(NodeEditor &e, bool keepFlags) {
    PathPoints read;
    // Reads into a separate buffer and swaps only after success. With keepFlags just the
    // coordinates are replaced, which suits a drag taken back, where the number of points has not
    // changed.
    if (!readPathPoints(e.object, &read) || read.points.size() < 2) return false;
    const auto n = static_cast<int32_t>(read.points.size());
    e.points.swap(read.points);
    if (!keepFlags) {
        e.flags.swap(read.flags);
        for (auto &f : e.flags) f = static_cast<uint8_t>(f & kStored);
        e.flags[n - 1] = static_cast<uint8_t>(e.flags[n - 1] & ~kCurve);
        e.closed = n >= 3 && e.points[0].x == e.points[n - 1].x && e.points[0].y == e.points[n - 1].y;
        deriveRoles(e, true);
    }
    return true;
}

// ---- marks ----------------------------------------------------------------

// Toggles the marks (exclusive-or) of every point, or of the selected ones.
void drawMarks(const NodeEditor &e, bool selectedOnly) {
    // Calling this twice restores the image only if points, flags and several are the same both
    // times, hence the pairs of calls around each change. The closing point of a closed path is
    // left out because it lies on node 0, where a second toggle would wipe the mark out again.
    const int32_t n = e.count(), last = e.closed ? n - 1 : n;
    std::vector<VyrPoint> at;
    std::unique_ptr<bool[]> hollow(new bool[static_cast<size_t>(n)]);
    for (int32_t i = 0; i < last; ++i) {
        if (!(e.flags[i] & kNode) || (selectedOnly && !(e.flags[i] & kSelected))) continue;
        hollow[at.size()] = !(e.flags[i] & kSelected);
        at.push_back(e.points[i]);
    }
    if (!at.empty()) drawPointMarks(e.doc, at.data(), static_cast<int>(at.size()), hollow.get());
    if (e.several) return;
    VyrVgc *v = e.doc->screenVgc;
    PenSave save(v);
    setGhostPen(v);
    const int16_t arm = pageUnits(e, 5);
    const VyrLineAttr solid = v->line;
    for (int32_t i = 0; i < last; ++i) {
        const uint8_t f = e.flags[i];
        if (f & kNode) continue;
        if (!(f & (selectedOnly ? kSelected : (kSelected | kShown)))) continue;
        const VyrPoint c = e.points[i], node = e.points[nodeOf(e, i)];
        v->line.type = 7;
        v->line.pattern = 0x5555;
        const VyrPoint tie[2] = {c, node};
        vyrVgcPolyline(v, 2, tie);
        v->line = solid;
        const VyrPoint across[2] = {offsetPoint(c, -arm, 0), offsetPoint(c, arm, 0)};
        const VyrPoint down[2] = {offsetPoint(c, 0, -arm), offsetPoint(c, 0, arm)};
        vyrVgcPolyline(v, 2, across);
        vyrVgcPolyline(v, 2, down);
    }
}

// The points with marks, grown by a handle or the line's margin.
VyrRect marksBox(const NodeEditor &e) {
    // Only selected and shown points count. Sizes include both end points: x from 10 to 50 with a
    // margin of 8 gives x 2 and w 50 - 10 + 1 + 16 = 57.
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (int32_t i = 0; i < e.count(); ++i) {
        if (!(e.flags[i] & (kSelected | kShown))) continue;
        x1 = std::min<int32_t>(x1, e.points[i].x), x2 = std::max<int32_t>(x2, e.points[i].x);
        y1 = std::min<int32_t>(y1, e.points[i].y), y2 = std::max<int32_t>(y2, e.points[i].y);
    }
    if (x1 > x2) return {0, 0, 0, 0};
    const int32_t grow = std::max<int32_t>(lineMargin(e.object), pageUnits(e, 7));
    return {clampUnits(x1 - grow), clampUnits(y1 - grow), clampUnits(x2 - x1 + 1 + 2 * grow),
            clampUnits(y2 - y1 + 1 + 2 * grow)};
}

// What a change may repaint: the object as drawn and the marks.
void uniteChangeArea(const NodeEditor &e, VyrRect *area) {
    // Adds to area and does not reset it, so one call before a change and one after cover the old
    // picture and the new one. Empty boxes are skipped.
    VyrRect r{0, 0, 0, 0};
    objectVisibleBounds(e.object, &r);
    if (r.w > 0 && r.h > 0) vyrRectUnion(area, &r);
    r = marksBox(e);
    if (r.w > 0 && r.h > 0) vyrRectUnion(area, &r);
}

// ---- selection --------------------------------------------------------------

void setSelectedPoint(NodeEditor &e, int32_t j) {
    // Selected replaces shown, so a point carries one of the two at most. Indices outside the path
    // are ignored.
    if (j >= 0 && j < e.count()) e.flags[j] = static_cast<uint8_t>((e.flags[j] & ~kShown) | kSelected);
}
void setShownPoint(NodeEditor &e, int32_t j) {
    if (j >= 0 && j < e.count() && !(e.flags[j] & kSelected)) e.flags[j] |= kShown;
}

// The node selected with its own control points; the far control points and
// the neighbouring nodes shown.
void selectWithNeighbours(NodeEditor &e, int32_t k) {
    // With curves 0-3 and 3-6 and k = 3, points 2, 3 and 4 are selected, and 0, 1, 5 and 6 are
    // shown. moveBy shifts the selected ones together, which carries the node's control points
    // along.
    setSelectedPoint(e, k);
    if (e.curveEndsAt(k)) {
        setSelectedPoint(e, k - 1);
        setShownPoint(e, k - 2);
        setShownPoint(e, k - 3);
    } else if (k > 0) {
        setShownPoint(e, k - 1);
    }
    if (e.beginsCurve(k)) {
        setSelectedPoint(e, k + 1);
        setShownPoint(e, k + 2);
        setShownPoint(e, k + 3);
    } else if (k + 1 < e.count()) {
        setShownPoint(e, k + 1);
    }
}

void clearSelection(NodeEditor &e) {
    for (auto &f : e.flags) f = static_cast<uint8_t>(f & ~(kSelected | kShown));
}

// Both ends of a closed path are selected, so that a drag moves them alike and the path stays
// closed.
void selectNode(NodeEditor &e, int32_t k) {
    selectWithNeighbours(e, k);
    if (e.closed && k == 0) selectWithNeighbours(e, e.count() - 1);
}

// Node k becomes the only current node; the marks follow when draw is set.
void makeCurrent(NodeEditor &e, int32_t k, bool draw) {
    if (draw) drawMarks(e, false);
    clearSelection(e);
    e.several = 0;
    k = std::clamp<int32_t>(e.canonical(k), 0, e.count() - 1);
    if (!e.isNode(k)) k = nodeOf(e, k);
    e.current = k;
    selectNode(e, k);
    if (draw) drawMarks(e, false);
}

// The multi-selection takes the nodes set in add (or loses those already in it).
void toggleNodes(NodeEditor &e, const std::vector<int32_t> &nodes) {
    drawMarks(e, false);
    // Kept per node under its canonical index, so both ends of a closed path share one entry.
    // Control points are left out because selectNode adds them again.
    std::vector<char> chosen(static_cast<size_t>(e.count()), 0);
    for (int32_t i = 0; i < e.count(); ++i)
        if ((e.flags[i] & kNode) && (e.flags[i] & kSelected)) chosen[static_cast<size_t>(e.canonical(i))] = 1;
    for (int32_t k : nodes) chosen[static_cast<size_t>(e.canonical(k))] ^= 1;
    clearSelection(e);
    for (int32_t i = 0; i < e.count(); ++i)
        if (chosen[static_cast<size_t>(i)]) selectNode(e, i);
    e.several = 1;
    drawMarks(e, false);
}

// ---- hit tests ------------------------------------------------------------

int32_t hitSingle(const NodeEditor &e, int16_t dx, int16_t dy) {
    // Among points of one kind the later one wins, but a control point wins over any node, as one
    // that lies under a node could not be picked up otherwise.
    int32_t found = -1;
    bool foundControl = false;
    for (int32_t i = 0; i < e.count(); ++i) {
        const uint8_t f = e.flags[i];
        if (!(f & (kNode | kSelected | kShown))) continue;
        if (!hitHandleSquare(e.doc->screenVgc, e.points[i].x, e.points[i].y, dx, dy)) continue;
        const bool control = !(f & kNode);
        if (foundControl && !control) continue;
        found = i;
        foundControl = control;
    }
    return found;
}

int32_t hitMulti(const NodeEditor &e, int16_t dx, int16_t dy) {
    auto hit = [&](int32_t i) { return hitHandleSquare(e.doc->screenVgc, e.points[i].x, e.points[i].y, dx, dy); };
    if (e.isNode(e.current) && hit(e.current)) return e.current;
    for (int32_t i = 0; i < e.count(); ++i)
        if ((e.flags[i] & kNode) && hit(i)) return e.canonical(i);
    return -1;
}

// ---- write back -------------------------------------------------------------

std::vector<uint8_t> storedFlags(const NodeEditor &e) {
    std::vector<uint8_t> f(e.flags);
    for (auto &b : f) b = static_cast<uint8_t>(b & kStored);
    return f;
}

// The editor must hold as many points as the object, since storePoints is given no count. Only a
// path gets flags; the other types take the coordinates alone.
void writeBack(NodeEditor &e) {
    GraphicObject *o = e.object;
    storePoints(o, e.points.data());
    if (o->type == kObjPath) {
        const std::vector<uint8_t> f = storedFlags(e);
        setPathFlags(o, f.data());
    }
    e.doc->modified = 1;
    updateObjectBounds(e.doc, o);
}

// After a change of structure: the record becomes a path of the new count.
// When memory runs out the editor takes the object's points back.
bool commitStructure(NodeEditor &e) {
    // value1 counts coordinates, two per point. A path whose count is unchanged, for instance
    // after a break was removed, can be written in place.
    if (e.object->type == kObjPath && e.object->value1 / 2 == e.count()) {
        writeBack(e);
        return true;
    }
    std::vector<uint8_t> f = storedFlags(e);
    GraphicObject *o = e.object;
    if (!becomePoints(e.doc, &o, kObjPath, e.points.data(), f.data(), e.count())) {
        vyrAlertBeep(kAlertNoMemory);
        loadPoints(e, false);
        return false;
    }
    e.object = o;
    e.doc->modified = 1;
    return true;
}

// ---- drag -------------------------------------------------------------------

// The segments (node to node) that hold a moved point, merged into runs.
void findPieces(NodeEditor &e, const std::vector<char> &moved) {
    // Fills pieces with index pairs, both ends included. In a path of three curves a move of
    // points 2, 3 and 4 touches segments 0-3 and 3-6, which merge into the one run 0-6; 6-9 is
    // left out.
    e.pieces.clear();
    const int32_t n = e.count();
    for (int32_t s = 0; s < n;) {
        const int32_t end = e.beginsCurve(s) ? s + 3 : s + 1;
        if (end >= n) break;
        bool hit = false;
        // A break at the end means there is a gap and no line between the two nodes.
        if (!(e.flags[end] & kBreak))
            for (int32_t j = s; j <= end && !hit; ++j) hit = moved[static_cast<size_t>(j)] != 0;
        if (hit) {
            if (!e.pieces.empty() && e.pieces.back().second == s) e.pieces.back().second = end;
            else e.pieces.emplace_back(s, end);
        }
        s = end;
    }
}

// The runs are stroked from the current points, so the call that erases must come before the
// points move.
void drawPieces(NodeEditor &e) {
    VyrVgc *v = e.doc->screenVgc;
    PenSave save(v);
    setGhostPen(v);
    std::vector<uint8_t> f;
    for (const auto &[a, b] : e.pieces) {
        const int32_t m = b - a + 1;
        f.assign(e.flags.begin() + a, e.flags.begin() + b + 1);
        for (auto &x : f) x = static_cast<uint8_t>(x & kCurve);
        f.back() = 0;
        vyrVgcStrokePath(v, static_cast<int16_t>(m), f.data(), e.points.data() + a);
    }
}

// The control point opposite k about its node, for a smooth node; -1 none.
int32_t oppositeControl(const NodeEditor &e, int32_t k, int32_t *node) {
    // With curves 0-3 and 3-6, point 2 answers 4 and point 4 answers 2, both about node 3. In a
    // closed path of two curves, points 1 and 5 face each other across node 0. What node holds
    // counts only when the result is not -1.
    const int32_t n = e.count();
    if (e.flags[k] & kFirstControl) {
        *node = k - 1;
        if (k >= 2 && (e.flags[k - 2] & kSecondControl)) return k - 2;
        if (e.closed && k == 1 && n >= 4 && e.beginsCurve(n - 4)) return n - 2;
    } else if (e.flags[k] & kSecondControl) {
        *node = k + 1;
        if (e.beginsCurve(k + 1)) return k + 2;
        if (e.closed && k == n - 2 && e.beginsCurve(0)) {
            *node = 0;
            return 1;
        }
    }
    return -1;
}

// Tests the current node, not the dragged point: a press on an unselected point first makes its
// node current, so the two belong together.
bool currentSmooth(const NodeEditor &e) { return e.isNode(e.current) && (e.flags[e.current] & kSmooth); }

void moveBy(NodeEditor &e, int32_t dx, int32_t dy) {
    const int32_t k = e.dragged;
    // A node takes all selected points with it, which covers its control points, a multi-selection
    // and the second end of a closed path.
    if (e.flags[k] & kNode) {
        for (int32_t i = 0; i < e.count(); ++i)
            if (e.flags[i] & kSelected) e.points[i] = offsetPoint(e.points[i], dx, dy);
        return;
    }
    e.points[k] = offsetPoint(e.points[k], dx, dy);
    int32_t node = -1;
    const int32_t opposite = currentSmooth(e) ? oppositeControl(e, k, &node) : -1;
    if (opposite >= 0) e.points[opposite] = pathPointAlign(e.points[opposite], e.points[node], e.points[k]);
}

void startDrag(NodeEditor &e, VyrWindow *w, int32_t k) {
    e.dragged = k;
    // The drag starts from the point and not from the pointer, so the first step brings the point
    // to the pointer's snapped position.
    e.lastX = e.points[k].x;
    e.lastY = e.points[k].y;
    std::vector<char> moved(static_cast<size_t>(e.count()), 0);
    if (e.flags[k] & kNode) {
        for (int32_t i = 0; i < e.count(); ++i) moved[static_cast<size_t>(i)] = (e.flags[i] & kSelected) != 0;
    } else {
        moved[static_cast<size_t>(k)] = 1;
        int32_t node = -1;
        const int32_t opposite = currentSmooth(e) ? oppositeControl(e, k, &node) : -1;
        if (opposite >= 0) moved[static_cast<size_t>(opposite)] = 1;
    }
    findPieces(e, moved);
    e.piecesDrawn = 0;
    vyrWinCapture(w, 1);
    e.unmoved = 1;
    e.dragging = 1;
}

void trackDrag(NodeEditor &e, const VyrMouseEvent *m) {
    int16_t x = 0, y = 0;
    mapToPage(e.doc, m->x, m->y, &x, &y);
    snapToGrid(e.doc, &x, &y, e.lastX, e.lastY);
    // Bit 4 confines the drag to one axis: together with bit 1 or 2 it holds x, alone it holds y.
    if ((m->shift & 4) && (m->shift & 3)) x = e.lastX;
    else if (m->shift & 4) y = e.lastY;
    if (e.piecesDrawn) drawPieces(e);
    drawMarks(e, true);
    moveBy(e, int32_t{x} - e.lastX, int32_t{y} - e.lastY);
    drawMarks(e, true);
    drawPieces(e);
    e.piecesDrawn = 1;
    e.lastX = x;
    e.lastY = y;
    e.unmoved = 0;
}

void endGhost(NodeEditor &e) {
    if (e.piecesDrawn) drawPieces(e);
    e.piecesDrawn = 0;
    e.pieces.clear();
}

// A drag taken back: the object's points again, the flags kept.
void cancelDrag(NodeEditor &e) {
    vyrWinCapture(e.doc->window, 0);
    e.dragging = 0;
    // The order matters: ghost and marks are erased at the dragged points, loadPoints brings the
    // stored ones back, and the marks return there. area is extended on both sides of the reload.
    endGhost(e);
    VyrRect area{0, 0, 0, 0};
    uniteChangeArea(e, &area);
    drawMarks(e, true);
    loadPoints(e, true);
    drawMarks(e, true);
    uniteChangeArea(e, &area);
    invalidateObjectRect(e.doc, &area);
}

void finishDrag(NodeEditor &e) {
    vyrWinCapture(e.doc->window, 0);
    e.dragging = 0;
    endGhost(e);
    // A press without movement writes nothing; in a multi-selection it reduces the selection to
    // the pressed node.
    if (e.unmoved) {
        if (e.several) makeCurrent(e, nodeOf(e, e.dragged), true);
        return;
    }
    VyrRect area{0, 0, 0, 0};
    // The object's old extent has to be read before writeBack replaces its points.
    objectVisibleBounds(e.object, &area);
    writeBack(e);
    uniteChangeArea(e, &area);
    invalidateObjectRect(e.doc, &area);
}

// ---- band -------------------------------------------------------------------

void drawBand(NodeEditor &e) {
    PenSave save(e.doc->screenVgc);
    setGhostPen(e.doc->screenVgc);
    const VyrRect r = normalisedBand(e.band);
    drawGhostRect(e.doc->screenVgc, &r);
}

void startBand(NodeEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    const VyrRect pixel{m->x, m->y, 1, 1};
    vyrVgcMapRect(e.doc->screenVgc, 1, &pixel, &e.band);
    // Without either of the two lower shift bits a band starts a new selection; with one it adds
    // to the present one. current stays as it was.
    if (!(m->shift & 3)) {
        drawMarks(e, false);
        clearSelection(e);
        drawMarks(e, false);
    }
    drawBand(e);
    vyrWinCapture(w, 1);
    e.banding = 1;
}

void trackBand(NodeEditor &e, const VyrMouseEvent *m) {
    int16_t x = 0, y = 0;
    mapToPage(e.doc, m->x, m->y, &x, &y);
    drawBand(e);
    // Width and height are signed and count the pointer's own unit: from an anchor at 50, x = 60
    // gives 11 and x = 40 gives -9. normalisedBand makes a plain box of them.
    e.band.w = clampUnits(int32_t{x} - e.band.x + 1);
    e.band.h = clampUnits(int32_t{y} - e.band.y + 1);
    drawBand(e);
}

GraphicObject *closeNodeEditor();

void endBand(NodeEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    drawBand(e);
    vyrWinCapture(w, 0);
    e.banding = 0;
    const int16_t half = static_cast<int16_t>(pageUnits(e, 7) / 2);
    if (std::abs(e.band.w) < half && std::abs(e.band.h) < half) {
        // A click beside every point: it goes to the window as a click.
        DrawingDoc *doc = e.doc;
        // This destroys the editor that e refers to; from here on only doc, w and m may be used.
        closeNodeEditor();
        endMouseMode(doc);
        // A press and a release are posted, each with its own heap copy, as the events are handled
        // apart from this call. Nothing here frees the copies once posted: they go with the
        // events.
        for (int16_t pressed : {1, 0}) {
            auto *copy = static_cast<VyrMouseEvent *>(vyrMalloc(sizeof(VyrMouseEvent)));
            if (!copy) {
                vyrAlertBeep(kAlertNoMemory);
                return;
            }
            *copy = *m;
            copy->button = 1;
            copy->pressed = pressed;
            copy->clicks = 1;
            vyrWinPostEvent(w, evRedispatchButton, reinterpret_cast<intptr_t>(copy), 0);
        }
        return;
    }
    const VyrRect r = normalisedBand(e.band);
    std::vector<int32_t> add;
    for (int32_t i = 0; i < e.count(); ++i) {
        const VyrPoint p = e.points[i];
        // Nodes already in the selection would be toggled out of it, and the closing point would
        // flip node 0 a second time.
        if (!(e.flags[i] & kNode) || (e.flags[i] & kSelected) || (e.closed && i == e.count() - 1)) continue;
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) add.push_back(i);
    }
    if (!add.empty()) toggleNodes(e, add);
}

// ---- commands -------------------------------------------------------------

bool insertPoints(NodeEditor &e, int32_t at, int32_t k) {
    // Refuses before touching anything, so a false result leaves the path as it was. The new
    // entries are zero in coordinates and flags; the caller fills in the points and deriveRoles
    // gives them their roles.
    if (e.count() + k > kMaxPoints) return false;
    e.points.insert(e.points.begin() + at, static_cast<size_t>(k), VyrPoint{0, 0});
    e.flags.insert(e.flags.begin() + at, static_cast<size_t>(k), uint8_t{0});
    return true;
}

void removePoints(NodeEditor &e, int32_t at, int32_t k) {
    e.points.erase(e.points.begin() + at, e.points.begin() + at + k);
    e.flags.erase(e.flags.begin() + at, e.flags.begin() + at + k);
}

VyrPoint halfway(VyrPoint a, VyrPoint b) {
    return {clampUnits(a.x + (int32_t{b.x} - a.x) / 2), clampUnits(a.y + (int32_t{b.y} - a.y) / 2)};
}

VyrPoint partWay(VyrPoint a, VyrPoint b, int32_t num) {
    return {clampUnits(a.x + num * (int32_t{b.x} - a.x) / 3), clampUnits(a.y + num * (int32_t{b.y} - a.y) / 3)};
}

bool hasBreaks(const NodeEditor &e) {
    for (int32_t i = 1; i < e.count(); ++i)
        if (e.flags[i] & kBreak) return true;
    return false;
}

bool canDelete(const NodeEditor &e) { return nodeCount(e) > (e.closed ? 3 : 2); }

int32_t insertNode(NodeEditor &e) {
    const int32_t c = e.current;
    if (e.lastOfSubPath(c)) {
        if (!insertPoints(e, c + 1, 1)) return -1;
        const VyrPoint a = e.points[c], b = c > 0 ? e.points[c - 1] : a;
        // The new node continues the last step: after (10, 10) and (20, 20) comes (30, 30). At
        // node 0 there is no earlier point, and it lands on the node itself.
        e.points[c + 1] = {clampUnits(2 * int32_t{a.x} - b.x), clampUnits(2 * int32_t{a.y} - b.y)};
        return c + 1;
    }
    if (e.beginsCurve(c)) {
        if (!insertPoints(e, c + 3, 1)) return -1;
        // The curve now ends at the new node, halfway between its second control point and the old
        // end, and a straight segment leads on to that end.
        e.points[c + 3] = halfway(e.points[c + 2], e.points[c + 4]);
        return c + 3;
    }
    if (!insertPoints(e, c + 1, 1)) return -1;
    e.points[c + 1] = halfway(e.points[c], e.points[c + 2]);
    return c + 1;
}

// Removes node c so that the path stays whole: at least two nodes remain and
// every curve keeps its four points.
int32_t deleteNode(NodeEditor &e) {
    if (!canDelete(e)) return -1;
    int32_t c = e.current;
    if (e.closed && c == 0 && !hasBreaks(e)) {
        // Start the closed path at the next node, so that node 0 lies inside it.
        const int32_t n = e.count(), k = e.beginsCurve(0) ? 3 : 1;
        // The points are turned so that the next node leads. A closed path of five straight points
        // 0, 1, 2, 3, 4 becomes 1, 2, 3, 0, 1 with node 0 at index 3; point 4, the old joint, is
        // dropped. The length stays the same.
        std::vector<VyrPoint> p(e.points.begin() + k, e.points.end() - 1);
        std::vector<uint8_t> f(e.flags.begin() + k, e.flags.end() - 1);
        p.insert(p.end(), e.points.begin(), e.points.begin() + k + 1);
        f.insert(f.end(), e.flags.begin(), e.flags.begin() + k + 1);
        // The old first point may carry a break flag, which would split the path now that it lies
        // inside.
        f[static_cast<size_t>(n - 1 - k)] = static_cast<uint8_t>(f[static_cast<size_t>(n - 1 - k)] & ~kBreak);
        f.back() = 0;
        e.points.swap(p);
        e.flags.swap(f);
        deriveRoles(e, false);
        c = n - 1 - k;
    }
    const bool after = e.beginsCurve(c), before = e.curveEndsAt(c);
    const bool first = e.startsSubPath(c), last = e.lastOfSubPath(c);
    // A sub-path's start flag must pass to the point that follows, or the sub-path would merge
    // with the one before.
    const uint8_t breakBit = static_cast<uint8_t>(c > 0 ? e.flags[c] & kBreak : 0);
    int32_t next = c;
    if (after && before && !first) {
        // Takes out c - 1, c and c + 1: curves 0-3 and 3-6 without node 3 keep points 0, 1, 5 and
        // 6.
        removePoints(e, c - 1, 3);  // the two curves become one
    } else if (after && first) {
        removePoints(e, c, 3);
        e.flags[c] |= breakBit;
    } else if (after) {
        // The straight segment before gives way to the curve.
        removePoints(e, c, 1);
        e.flags[c - 1] |= kCurve;
        next = c - 1;
    } else if (before && last) {
        removePoints(e, c - 2, 3);
        e.flags[c - 3] = static_cast<uint8_t>(e.flags[c - 3] & ~kCurve);
        next = c - 3;
    } else {
        // The curve before will end at the following node. If another curve starts there, its
        // first control point is turned into line with the incoming one.
        if (before && !last && e.beginsCurve(c + 1))
            e.points[c + 2] = pathPointAlign(e.points[c + 2], e.points[c + 1], e.points[c - 1]);
        removePoints(e, c, 1);
        if (c < e.count()) e.flags[c] |= breakBit;
        next = first && c < e.count() ? c : std::max<int32_t>(c - 1, 0);
    }
    const int32_t n = e.count();
    e.closed = n >= 3 && e.points[0].x == e.points[n - 1].x && e.points[0].y == e.points[n - 1].y;
    return next;
}

void makeStraight(NodeEditor &e) {
    const int32_t c = e.current;
    e.flags[c] = static_cast<uint8_t>(e.flags[c] & ~kCurve);
    removePoints(e, c + 1, 2);
}

bool makeCurve(NodeEditor &e) {
    const int32_t c = e.current;
    if (!insertPoints(e, c + 1, 2)) return false;
    // Everything below counts with the two new entries in place: the old next point is now at c +
    // 3. Pointers into points are taken only after the insertion, which may move the vector's
    // storage.
    const int32_t n = e.count(), end = c + 3;
    const VyrPoint node = e.points[c], to = e.points[end];
    const VyrPoint *before = nullptr, *beyond = nullptr, *pivot = &e.points[end];
    // The neighbours on either side give the curve its end directions. On a closed path the search
    // goes round the joint, past the closing point: n - 2 stands before node 0, and point 1
    // follows the end.
    if (c > 0 && !(e.flags[c] & kBreak)) before = &e.points[c - 1];
    else if (c == 0 && e.closed) before = &e.points[n - 2];
    if (end + 1 < n && !(e.flags[end + 1] & kBreak)) beyond = &e.points[end + 1];
    else if (end == n - 1 && e.closed) {
        beyond = &e.points[1];
        pivot = &e.points[0];
    }
    VyrPoint a{}, b{}, unused{};
    if (before) {
        vyrOffsetEnds(before->x, before->y, node.x, node.y, to.x, to.y, &unused.x, &unused.y, &a.x, &a.y);
        // pathPointAlign keeps only the distance that vyrOffsetEnds led to and sets the control
        // point opposite the point before, so the path runs smoothly through the node.
        a = pathPointAlign(a, node, *before);
    } else if (beyond) {
        a = partWay(node, *beyond, 1);
    } else {
        a = partWay(node, to, 1);
    }
    if (beyond) {
        vyrOffsetEnds(node.x, node.y, pivot->x, pivot->y, beyond->x, beyond->y, &b.x, &b.y, &unused.x, &unused.y);
        b = pathPointAlign(b, *pivot, *beyond);
    } else if (before) {
        b = partWay(to, a, 1);
    } else {
        // Without neighbours the control points sit at one and two thirds of the line: from 0 to
        // 30 at 10 and 20, so the curve keeps the straight shape.
        b = partWay(node, to, 2);
    }
    e.points[c + 1] = a;
    e.points[c + 2] = b;
    e.flags[c] |= kCurve;
    return true;
}

void breakAfter(NodeEditor &e) {
    const int32_t c = e.current;
    // The control points would otherwise stand between the node and the break. Afterwards c + 1 is
    // the next node, which starts a sub-path of its own.
    if (e.beginsCurve(c)) makeStraight(e);
    e.flags[c + 1] |= kBreak;
}

bool joinOrClose(NodeEditor &e) {
    const int32_t c = e.current;
    if (c + 1 < e.count() && (e.flags[c + 1] & kBreak)) {
        e.flags[c + 1] = static_cast<uint8_t>(e.flags[c + 1] & ~kBreak);
        return true;
    }
    if (c != e.count() - 1 || !insertPoints(e, c + 1, 1)) return false;
    e.points[c + 1] = e.points[0];
    e.closed = 1;
    return true;
}

// The point before node c on its own path that a smooth node lines its
// control point up with, or -1 at the start of an open path or sub-path.
int32_t pointBefore(const NodeEditor &e, int32_t c) {
    if (!e.startsSubPath(c)) return c - 1;
    return c == 0 && e.closed ? e.count() - 2 : -1;
}

// 1 when the stored path changed, 0 for a change of the editor's own marks.
int smoothOrCorner(NodeEditor &e) {
    const int32_t c = e.current;
    // The smooth mark is not part of the stored flags, so making a corner changes nothing in the
    // object.
    if (e.flags[c] & kSmooth) {
        e.flags[c] = static_cast<uint8_t>(e.flags[c] & ~kSmooth);
        return 0;
    }
    // commandCanAct has already turned away a node without a point before it; the index would be
    // -1 here.
    e.points[c + 1] = pathPointAlign(e.points[c + 1], e.points[c], e.points[pointBefore(e, c)]);
    e.flags[c] |= kSmooth;
    return 1;
}

// Points a command adds to the path.
int32_t pointsAdded(const NodeEditor &e, int16_t id) {
    // These numbers have to match what insertNode, makeCurve and joinOrClose insert, as the size
    // check in commandCanAct relies on them.
    const int32_t c = e.current;
    if (id == kNodeInsert) return 1;
    if (id == kNodeCurve) return 2;
    if (id == kNodeJoin) return c + 1 < e.count() && (e.flags[c + 1] & kBreak) ? 0 : 1;
    return 0;
}

// Says why an enabled command cannot act on the current node; false then.
bool commandCanAct(const NodeEditor &e, int16_t id) {
    if (id == kNodeSmooth && !(e.flags[e.current] & kSmooth) && pointBefore(e, e.current) < 0) {
        vyrAlert(kAlertNodeStartsPath, 0);
        return false;
    }
    if (e.count() + pointsAdded(e, id) > kMaxPoints) {
        vyrAlert(kAlertObjectTooLarge, 1, static_cast<int>(kMaxPoints));
        return false;
    }
    return true;
}

// Beyond greying popup items this is the precondition that runNodeCommand checks: where a command
// depends on it, point c + 1 exists and a curve does or does not begin at c.
int16_t commandEnabled(const NodeEditor &e, int16_t id) {
    const int32_t c = e.current, n = e.count();
    const bool lastPoint = c == n - 1;
    const bool nextBreaks = !lastPoint && (e.flags[c + 1] & kBreak);
    switch (id) {
    case kNodeInsert: return !(e.closed && lastPoint);
    case kNodeDelete: return canDelete(e);
    case kNodeStraight: return e.beginsCurve(c) && !lastPoint;
    case kNodeCurve: return !e.beginsCurve(c) && !nextBreaks && !lastPoint;
    case kNodeBreak: return !lastPoint && !nextBreaks;
    case kNodeJoin: return nextBreaks || lastPoint;
    case kNodeSmooth: return e.beginsCurve(c);
    default: return 0;
    }
}

// Runs a popup command on the current node; false when it did nothing.
bool runNodeCommand(NodeEditor &e, int16_t id) {
    if (!e.isNode(e.current) || !commandEnabled(e, id)) return false;
    // Before the marks are taken off: the alert's box may repaint the window.
    if (!commandCanAct(e, id)) return false;
    VyrRect area{0, 0, 0, 0};
    uniteChangeArea(e, &area);
    // The marks come off with the old flags still in place, and they are drawn again below even
    // when the command did nothing.
    drawMarks(e, false);
    int32_t next = e.current;
    bool changed = true, stored = true;
    switch (id) {
    case kNodeInsert: next = insertNode(e); changed = next >= 0; break;
    case kNodeDelete: next = deleteNode(e); changed = next >= 0; break;
    case kNodeStraight: makeStraight(e); break;
    case kNodeCurve: changed = makeCurve(e); break;
    case kNodeBreak: breakAfter(e); break;
    case kNodeJoin: changed = joinOrClose(e); break;
    case kNodeSmooth: stored = smoothOrCorner(e) != 0; break;
    default: changed = false; break;
    }
    if (changed) {
        deriveRoles(e, false);
        // A failed resize has taken the object's points back.
        if (stored && !commitStructure(e)) next = e.current;
        makeCurrent(e, std::min(next, e.count() - 1), false);
    }
    drawMarks(e, false);
    uniteChangeArea(e, &area);
    if (changed) invalidateObjectRect(e.doc, &area);
    return changed;
}

void showPopup(NodeEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    VyrPopup *popup = vyrPopupCreate();
    if (!popup) return;
    static const StringId texts[] = {kStrNodeInsert, kStrNodeDelete, kStrNodeStraight, kStrNodeCurve,
                                     kStrNodeBreak,  kStrNodeJoin,   kStrNodeSmooth};
    for (int16_t id = kNodeInsert; id <= kNodeSmooth; ++id) {
        vyrPopupAddItem(popup, vyrGetString(texts[id - 1]), id, commandEnabled(e, id));
        if (id == kNodeDelete || id == kNodeCurve || id == kNodeBreak) vyrPopupAddItem(popup, "-", 0, 0);
    }
    const int16_t chosen = vyrPopupTrack(popup, clampUnits(int32_t{w->clientArea.x} + m->x),
                                         clampUnits(int32_t{w->clientArea.y} + m->y));
    vyrPopupDelete(popup);
    // The editor may have closed while the popup was tracked; comparing addresses avoids touching
    // e after that.
    if (chosen >= kNodeInsert && chosen <= kNodeSmooth && g_editor.get() == &e) runNodeCommand(e, chosen);
}

// The current node placed by typed coordinates, with its selected points.
void placeCurrentNode(NodeEditor &e) {
    if (!e.isNode(e.current)) return;
    VyrPoint p = e.points[e.current];
    int16_t w = 1, h = 1;
    if (!positionDialog(e.doc, 0, &p.x, &p.y, &w, &h) || g_editor.get() != &e) return;
    VyrRect area{0, 0, 0, 0};
    uniteChangeArea(e, &area);
    drawMarks(e, false);
    // moveBy looks at dragged to choose between a node and a control point; the difference to the
    // typed position then moves all selected points.
    e.dragged = e.current;
    moveBy(e, int32_t{p.x} - e.points[e.current].x, int32_t{p.y} - e.points[e.current].y);
    writeBack(e);
    drawMarks(e, false);
    uniteChangeArea(e, &area);
    invalidateObjectRect(e.doc, &area);
}

// ---- events -----------------------------------------------------------------

void onButton(NodeEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    if (e.banding) {
        endBand(e, w, m);
        return;
    }
    if (m->button == 1 && m->pressed && !e.dragging) {
        // Both lower shift bits together, without bit 4, add or remove single nodes. Once several
        // is set, presses stay on this branch until makeCurrent clears it.
        if (e.several || (m->shift & 7) == 3) {
            const int32_t k = hitMulti(e, m->x, m->y);
            if (k < 0) {
                startBand(e, w, m);
            } else if ((m->shift & 7) == 3) {
                toggleNodes(e, {k});
            } else {
                if (!(e.flags[k] & kSelected)) makeCurrent(e, k, true);
                startDrag(e, w, k);
            }
            return;
        }
        const int32_t k = hitSingle(e, m->x, m->y);
        if (k < 0) {
            startBand(e, w, m);
            return;
        }
        if (!(e.flags[k] & kSelected)) makeCurrent(e, nodeOf(e, k), true);
        startDrag(e, w, k);
        return;
    }
    if (m->button == 1 && !m->pressed && e.dragging) {
        finishDrag(e);
        return;
    }
    if (m->button == 2 && m->pressed) {
        if (e.dragging) {
            cancelDrag(e);
            return;
        }
        const int32_t k = hitMulti(e, m->x, m->y);
        if (k < 0) return;
        makeCurrent(e, k, true);
        showPopup(e, w, m);
    }
}

void onMove(NodeEditor &e, VyrWindow *w, const VyrMouseEvent *m) {
    if (e.banding) trackBand(e, m);
    else if (e.dragging) trackDrag(e, m);
    vyrMouseShape(e.dragging || (!e.banding && hitSingle(e, m->x, m->y) >= 0) ? kPointerCross : kPointerArrow);
    showPosition(w, m->x, m->y, 1);
}

// The next or previous node in the path, or -1.
int32_t neighbourNode(const NodeEditor &e, int32_t step) {
    // Control points are stepped over, so from 3 in a path of two curves the next is 6. There is
    // no wrap here, but on a closed path makeCurrent turns the closing point into node 0.
    for (int32_t i = e.current + step; i >= 0 && i < e.count(); i += step)
        if (e.flags[i] & kNode) return i;
    return -1;
}

int32_t nodeEditHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    NodeEditor *e = g_editor.get();
    auto own = [&]() { return w->callback ? w->callback(w, event, p1, p2) : 0; };
    if (!e || e->doc->window != w) return own();
    switch (event) {
    case evPaint: {
        // The window paints first; the marks, the ghost and the band are then toggled onto the
        // fresh image, which had lost them.
        const int32_t r = own();
        drawInRepaintedPart(e->doc, reinterpret_cast<const VyrRect *>(p1), [](DrawingDoc *) {
            NodeEditor &ed = *g_editor;
            drawMarks(ed, false);
            if (ed.piecesDrawn) drawPieces(ed);
            if (ed.banding) drawBand(ed);
        });
        return r;
    }
    case evButton:
        clipToVisiblePage(e->doc);
        if (p1) onButton(*e, w, reinterpret_cast<const VyrMouseEvent *>(p1));
        return 1;
    case evMouseMove:
        if (p1) onMove(*e, w, reinterpret_cast<const VyrMouseEvent *>(p1));
        return 1;
    case evKey: {
        clipToVisiblePage(e->doc);
        const auto *k = reinterpret_cast<const VyrKeyEvent *>(p1);
        if (!k) return 1;
        // Escape takes a drag back.
        if (k->kind == 2 && k->code == kKeyEscape && e->dragging) {
            cancelDrag(*e);
            return 1;
        }
        if (e->dragging || e->several || e->banding) return own();
        if (k->kind != 2) return 1;
        int32_t to = -1;
        switch (k->code) {
        case kKeyHelp: vyrHelpShow(kNodeEditHelpPanel); return 1;
        case kKeyUp: case kKeyRight: to = neighbourNode(*e, 1); break;
        case kKeyDown: case kKeyLeft: to = neighbourNode(*e, -1); break;
        case kKeyHome: to = 0; break;
        case kKeyEnd: to = e->count() - 1; break;
        default: return own();
        }
        if (to >= 0) makeCurrent(*e, to, true);
        return 1;
    }
    case evHelp: vyrHelpShow(kNodeEditHelpPanel); return 1;
    case evActivate:
        if (p1 == 0 && e->dragging) cancelDrag(*e);
        return own();
    case evCommand:
        if (p1 == cmdPositionSize) {
            if (!e->dragging && !e->banding && !e->several) placeCurrentNode(*e);
            return 1;
        }
        return own();
    case evQueryMenuState:
        if (p1 == cmdPositionSize && e->several) return 0;
        return editorMenuState(w, static_cast<int16_t>(p1));
    default: {
        int32_t result = 0;
        // editorModeEnd gets closeNodeEditor and may destroy the editor; own uses the window and
        // the event only, so it still works after that.
        return editorModeEnd(w, e->doc, event, p1, p2, closeNodeEditor, &result) ? result : own();
    }
    }
}

// Marks removed, the path written back (so the drawing counts as changed),
// the handler put back; the object.
GraphicObject *closeNodeEditor() {
    // The pointer is taken out of g_editor first, so a handler call during the steps below finds
    // no editor; the local one is destroyed on return.
    std::unique_ptr<NodeEditor> e = std::move(g_editor);
    if (!e) return nullptr;
    VyrWindow *w = e->doc->window;
    // What is on the screen must be erased with the points and flags it was drawn with, so these
    // three calls come before loadPoints.
    if (e->banding) drawBand(*e);
    endGhost(*e);
    drawMarks(*e, false);
    // A drag still under way is not kept.
    if (e->dragging) loadPoints(*e, true);
    writeBack(*e);
    vyrWinCapture(w, 0);
    vyrWinSetHandler(w, e->savedHandler);
    return e->object;
}

}  // namespace

// Gives the place opposite other, as seen from node, at the distance move already has. With node
// (0, 0), other (0, 10) and move (3, 4) the distance is 5 and the result (0, -5).
VyrPoint pathPointAlign(VyrPoint move, VyrPoint node, VyrPoint other) {
    if (other.x == node.x && other.y == node.y) return move;
    const double r = vyrDistance(node.x, node.y, move.x, move.y);
    double ux = 0, uy = 0;
    vyrUnitVector(node.x, node.y, other.x, other.y, &ux, &uy);
    return {clampUnits(node.x - vyrRound(ux * r)), clampUnits(node.y - vyrRound(uy * r))};
}

int16_t openNodeEditor(DrawingDoc *doc, GraphicObject *object, int16_t, int16_t) {
    if (!doc || !doc->window || !doc->screenVgc || !object || g_editor) return 0;
    if (object->type != kObjFreehand && object->type != kObjPolyline && object->type != kObjPath) return 0;
    if (object->value1 / 2 < 2) return 0;
    chooseTool(doc->window, kToolReshape);
    std::unique_ptr<NodeEditor> e;
    // An allocation that fails here ends in the same beep and return of 0 as a failed read, with
    // no handler installed.
    try {
        e = std::make_unique<NodeEditor>();
        e->doc = doc;
        e->object = object;
    } catch (const std::bad_alloc &) {
        e.reset();
    }
    if (!e || !loadPoints(*e, false)) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    clipToVisiblePage(doc);
    makeCurrent(*e, 0, false);
    drawMarks(*e, false);
    e->savedHandler = doc->window->overrideCallback;
    // g_editor has to be set before the handler goes in, because nodeEditHandler looks for the
    // editor there.
    g_editor = std::move(e);
    vyrWinSetHandler(doc->window, nodeEditHandler);
    vyrWinUpdateMenu(doc->window);
    return 1;
}

int nodeEditorOpen(const VyrWindow *window) { return g_editor && g_editor->doc->window == window; }

GraphicObject *nodeEditorObject(const VyrWindow *window) {
    return nodeEditorOpen(window) ? g_editor->object : nullptr;
}

// Answers -1 when no editor is open on this window, since 0 is a valid node.
int32_t nodeEditorCurrent(const VyrWindow *window) { return nodeEditorOpen(window) ? g_editor->current : -1; }

int16_t nodeCommandEnabled(const VyrWindow *window, int16_t command) {
    return nodeEditorOpen(window) ? commandEnabled(*g_editor, command) : 0;
}

void initNodeEditSlots(GraphicClass *c) {
    for (int type : {kObjFreehand, kObjPolyline, kObjPath}) c[type].edit = openNodeEditor;
}
