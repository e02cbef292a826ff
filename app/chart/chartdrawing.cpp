/*
 * Turns a chart into objects of a drawing window and supplies the functions through which the
 * chart thread and the drawing call each other. The thread gets its target from targetOfWindow; a
 * creation on it first writes the target's state into the document and then makes the object, and
 * finishObjects ends the run. Before a redraw armRedrawNote can store the drawing's content in
 * g_redraw, and finishObjects compares the new drawing with it to decide whether the document
 * still counts as unmodified. The read-out works the other way round, from a page position to axis
 * values.
 */
#include "app/chart/chartdrawing.h"

#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "app/chart/chartedit.h"
#include "app/chart/chartkinds.h"
#include "app/chart/chartstyle.h"
#include "app/chart/chartthread.h"
#include "app/drawing/docwindow.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawhooks.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/palette.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrwin.h"

namespace {
VyrRgb4 rgb4(VyrRgb c) { return {c.red, c.green, c.blue, 0}; }

VyrPoint point(ChartPagePoint p) { return {p.x, p.y}; }

// One target per chart thread run; the thread is the only one.
std::unique_ptr<DrawingDocTarget> g_target;

ChartDef *chartOfWindow(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    return doc ? doc->chart : nullptr;
}

// Replaces g_target, so a pointer from an earlier call is dead afterwards; the new one lasts until
// finishObjects or the next call. Null means that memory ran out. A window without a document
// still gets a target, one whose doc_ is null.
ChartDrawingTarget *targetOfWindow(VyrWindow *window) {
    try {
        g_target = std::make_unique<DrawingDocTarget>(window);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return g_target.get();
}

void removeGroups(VyrWindow *window) { removeChartGroupsOfWindow(window, 0); }

// What a drawing holds, object by object, with group handles numbered in
// the order they first appear: a chart drawn again gets new handles for
// the same groups.
std::vector<int64_t> drawingContent(DrawingDoc *doc) {
    std::vector<int64_t> v;
    std::unordered_map<int32_t, int64_t> handles;
    // Zero stays 0. The number offered is the map's size plus one, and emplace keeps the old entry
    // of a handle it knows: 57, 57, 91 become 1, 1, 2, and so do 203, 203, 204 after a redraw.
    auto handle = [&](int32_t h) { return h == 0 ? 0 : handles.emplace(h, handles.size() + 1).first->second; };
    auto rgb = [](VyrRgb c) { return (int64_t{c.red} << 16) | (int64_t{c.green} << 8) | c.blue; };
    const int32_t n = objListCount(doc->objects, 0);
    for (int32_t i = 1; i <= n; ++i) {
        auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        // Deleted objects can still sit in the list; counting them would make a chart that was
        // removed and drawn again differ from its first state.
        if (!o || objListIsDeleted(o)) continue;
        // In a group object value4 and lineWidth hold group handles and must be renumbered like
        // groupId; in other objects they are plain numbers.
        const bool group = o->type == kObjGroup;
        for (int64_t f : {int64_t{o->type}, int64_t{o->flags & kObjLocked}, int64_t{o->bounds.x}, int64_t{o->bounds.y},
                          int64_t{o->bounds.w}, int64_t{o->bounds.h}, handle(o->groupId), int64_t{o->anchorX},
                          int64_t{o->anchorY}, int64_t{o->value1}, int64_t{o->value2}, int64_t{o->value3},
                          group ? handle(o->value4) : int64_t{o->value4}, int64_t{o->lineColourIndex}, rgb(o->lineRgb),
                          int64_t{o->fillColourIndex}, rgb(o->fillRgb),
                          group ? handle(o->lineWidth) : int64_t{o->lineWidth}, int64_t{o->fillPattern},
                          int64_t{o->styleA}, int64_t{o->styleB}, int64_t{o->fillRgb2.red}, int64_t{o->fillRgb2.green},
                          int64_t{o->fillRgb2.blue}})
            v.push_back(f);
        const auto *bytes = reinterpret_cast<const uint8_t *>(o);
        // What follows the common header is compared byte by byte. Data there that differs between
        // two equal runs, such as a raw handle, would make an equal drawing count as changed.
        for (int32_t b = kObjHeaderSize; b < objListDataSize(o); ++b) v.push_back(bytes[b]);
        // The bytes before it are 0 to 255, so -1 cannot be read as one more of them and marks the
        // object's end.
        v.push_back(-1);
    }
    return v;
}

// A Redraw of an unchanged chart leaves the drawing as its user had it:
// armed on the GUI thread before the chart thread starts, taken by the
// thread when its objects are made.
struct RedrawNote {
    // Null while no note is armed.
    VyrWindow *window = nullptr;
    std::vector<int64_t> content;
    // The document's own modified value at the time of arming.
    int16_t modified = 0;
};
RedrawNote g_redraw;

void finishObjects(VyrWindow *window) {
    DrawingDoc *doc = drawingDocOf(window);
    // The target goes first, even when the window has no document, so it must not be used after
    // this call.
    g_target.reset();
    if (!doc) return;
    finishGroups(doc);
    if (doc->outOfMemory) {
        vyrAlert(kAlertNoMemory, 0);
        // Cleared once reported, so that the next run does not raise the same alert again.
        doc->outOfMemory = 0;
    }
    loadPageDefaults(doc);
    if (g_redraw.window == window) {
        // Equal content alone is not enough: a drawing already modified when the note was armed
        // still holds those earlier changes and keeps its mark.
        if (!g_redraw.modified && drawingContent(doc) == g_redraw.content) doc->modified = 0;
        // The note serves one run; a later one must not be measured against it.
        dropRedrawNote();
    }
}

void refreshCommands(VyrWindow *window) {
    vyrWinUpdateMenu(window);
    if (DrawingDoc *doc = drawingDocOf(window)) fillInfoBar(doc);
}

void showWindow(VyrWindow *window) {
    window->scrollX = -1000;
    vyrWinOpen(window, nullptr);
}
}  // namespace

DrawingDocTarget::DrawingDocTarget(VyrWindow *window) : window_(window), doc_(drawingDocOf(window)) {
    if (doc_) {
        // Scene units are page units from the page's bottom left corner.
        originX = static_cast<int16_t>(-doc_->page.x);
        // Page y grows downwards, so the bottom edge is y plus height: a page at y 50 with height
        // 400 gives 450.
        originY = static_cast<int16_t>(doc_->page.y + doc_->page.h);
    }
}

// The object functions get only a window and coordinates and take the looks from the document. A
// create method must therefore call this first, or its object comes out with the attributes of an
// earlier one. Does nothing without a document.
void DrawingDocTarget::applyAttributes() {
    if (!doc_) return;
    DrawAttr &a = doc_->attrs;
    a.lineType = attrs.lineType;
    a.lineWidth = attrs.lineWidth;
    a.startKind = attrs.startKind;
    a.endKind = attrs.endKind;
    a.textFont = attrs.textFace;
    a.textSize = attrs.textSize;
    a.textStyle = attrs.textStyle;
    a.textAngle = attrs.textAngle;
    a.textHAlign = attrs.alignH;
    a.textVAlign = attrs.alignV;
    a.outlineMode = attrs.outlineMode;
    a.mixMode = attrs.mixMode;
    a.markerSymbol = attrs.markerSymbol;
    a.markerSize = attrs.markerSize;
    a.textColour = rgb4(attrs.textColour);
    a.lineColour = rgb4(attrs.lineColour);
    a.fill.interior = attrs.fillKind;
    a.fill.style = attrs.fillPattern;
    a.fill.rgb = rgb4(attrs.fillColour);
    doc_->currentGroupId = static_cast<int16_t>(currentGroup);
}

void DrawingDocTarget::createLine(ChartPagePoint from, ChartPagePoint to) {
    applyAttributes();
    // The line goes in as two steps, its start with the move operation and then its end with the
    // line operation, so the order matters.
    createLineObjectTo(window_, from.x, from.y, kLineOpMoveTo);
    createLineObjectTo(window_, to.x, to.y, kLineOpLineTo);
}

void DrawingDocTarget::createRect(ChartPagePoint a, ChartPagePoint b) {
    applyAttributes();
    const VyrBox box{a.x, a.y, b.x, b.y};
    createRectObject(window_, &box);
}

void DrawingDocTarget::createPolyline(const ChartPagePoint *points, int32_t n) {
    applyAttributes();
    std::vector<VyrPoint> p;
    p.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) p.push_back(point(points[i]));
    // The count is in coordinates, two for each point: 4 points pass 8.
    createPolylineObject(window_, p.data(), n * 2);
}

void DrawingDocTarget::createCurve(const ChartPagePoint *points, const uint8_t *flags, int32_t n) {
    applyAttributes();
    std::vector<VyrPoint> p;
    p.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) p.push_back(point(points[i]));
    std::vector<uint8_t> f(flags, flags + n);
    // The count is again two for each point, while the flags stay at one for each: 4 points pass 8
    // with 4 flags.
    createCurveObject(window_, p.data(), f.data(), n * 2);
}

void DrawingDocTarget::createText(ChartPagePoint at, const std::string &text) {
    applyAttributes();
    createTextObject(window_, at.x, at.y, text.c_str());
}

void DrawingDocTarget::createMarker(ChartPagePoint at) {
    applyAttributes();
    createMarkerObject(window_, at.x, at.y, 1);
}

void DrawingDocTarget::createArc(ChartPagePoint c, int16_t rx, int16_t ry, int16_t start, int16_t end) {
    applyAttributes();
    createArcObject(window_, c.x, c.y, rx, ry, start, end);
}

// Hands over only the group id, not the drawing attributes, which stay as the last applyAttributes
// left them.
void DrawingDocTarget::createGroup(int32_t elementId, int32_t subId, int32_t key) {
    if (doc_) doc_->currentGroupId = static_cast<int16_t>(currentGroup);
    createGroupObject(window_, static_cast<int16_t>(elementId), static_cast<int16_t>(subId),
                      static_cast<int16_t>(key));
}

ChartDef *allocChartDef() {
    auto chart = std::make_unique<ChartDef>();
    initChartDef(chart.get());
    // Until here the unique_ptr frees the definition should initChartDef throw; from here on the
    // caller owns it.
    return chart.release();
}

// Needs a nonzero length, and on a logarithmic axis two positive ends. Linear example: 0 to 50
// over 10 cm gives 20 at d = 4.
double axisValueAt(const ChartAxis *a, double d) {
    if (!a->logarithmic) return d * (a->maximum - a->minimum) / a->length + a->minimum;
    // The axis's log kind: 1 base 2, 2 base 10, any other natural.
    const double base = a->logKind == kLogBase2 ? 2.0 : a->logKind == kLogBase10 ? 10.0 : std::exp(1.0);
    // The ends become exponents, d is interpolated between them and the result raised again: base
    // 10 from 1 to 1000 over 6 cm has exponents 0 and 3, so d = 4 gives exponent 2, the value 100.
    const double lo = std::log(a->minimum) / std::log(base), hi = std::log(a->maximum) / std::log(base);
    return std::pow(base, d * (hi - lo) / a->length + lo);
}

// On a return of 0 *out is left untouched. A return of 1 does not promise both values: one whose
// axis has scaleMode 0 stays 0.0.
int16_t chartReadoutAt(const ChartDef *c, double x, double y, ChartReadout *out) {
    if (!c || !out) return 0;
    const int16_t kind = c->kind, sub = c->subkind;
    const bool plain = c->kindOption == 0;
    // With a kindOption set, bar charts give no read-out, nor do the special kinds after bubble up
    // to mean deviation; bubble itself and those beyond mean deviation still do.
    const bool shown =
        (kind == kKindLine && sub != kLineStackedAreas && sub != kLineRibbons && sub != kLineThinRibbons) ||
        (kind == kKindBar && ((sub >= kBarFlat && sub <= kBarFlatAlike) || sub == kBarFloating) && plain) ||
        (kind == kKindSpecial && sub >= kSpecialBubble && sub <= kSpecialVectorLines &&
         (plain || sub == kSpecialBubble || sub > kSpecialMeanDeviation)) ||
        kind == kKindIsoLines;
    if (!shown) return 0;
    // The second X axis steps in when the first has no scale; Y below follows the same rule unless
    // the depth axis is wanted.
    const ChartAxis &h = c->axis(c->axis(kAxisX).scaleMode ? kAxisX : kAxisX2);
    const bool depth = kind == kKindIsoLines && (sub == kIsoFlat || sub == kIsoFlat2);
    const ChartAxis &v = c->axis(depth ? kAxisZ : c->axis(kAxisY).scaleMode ? kAxisY : kAxisY2);
    *out = ChartReadout{};
    out->depth = depth ? 1 : 0;
    // The axis origin is its placement plus its first anchor, which is in page units, 600 to the
    // centimetre: placement 3 and anchor 1200 put it at 5 cm, so a point at x = 9 lies 4 cm along
    // the axis.
    if (h.scaleMode) out->x = axisValueAt(&h, x - (h.placement[0] + h.anchors[0].x / 600.0));
    if (v.scaleMode) out->y = axisValueAt(&v, y - (v.placement[1] + v.anchors[0].y / 600.0));
    return 1;
}

DrawingChartHooks chartHooksForDrawings() {
    DrawingChartHooks h;
    h.chartFromStyleSheet = chartFromStyleSheetCmd;
    h.redraw = startChartThreadCmd;
    h.line = lineChartCmd;
    h.bar = barChartCmd;
    h.pie = pieChartCmd;
    h.table = tableChartCmd;
    h.line3d = line3dChartCmd;
    h.surface = surfaceChartCmd;
    h.profile = profileChartCmd;
    h.special = specialChartCmd;
    h.polar = polarChartCmd;
    h.isoLines = isoLineChartCmd;
    // The hook returns a value and letteringDialog's result is not used as one, so the wrapper
    // answers 1 whatever the dialog did.
    h.lettering = [](VyrWindow *window) {
        letteringDialog(window);
        return 1;
    };
    h.chartSettings = chartSpecDialog;
    h.view3d = view3dDialog;
    h.confirmDetach = confirmChartDetach;
    h.titles = editChartTitles;
    h.windowMessage = chartWindowMessage;
    h.editElement = editChartObject;
    h.moveElement = moveChartElement;
    h.readoutAt = chartReadoutAt;
    // The 1 makes releaseChartData free the definition itself, matching allocChartDef.
    h.release = [](ChartDef *chart) { releaseChartData(chart, 1); };
    h.refuseClose = refuseCloseWhileCharting;
    return h;
}

void installChartDrawingServices() {
    ChartWindowServices s;
    s.chartOf = chartOfWindow;
    s.removeChartGroups = removeGroups;
    s.target = targetOfWindow;
    s.finishObjects = finishObjects;
    s.refreshCommands = refreshCommands;
    s.show = showWindow;
    setChartWindowServices(s);
}

void armRedrawNote(VyrWindow *window) {
    dropRedrawNote();
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc) return;
    try {
        g_redraw.content = drawingContent(doc);
    } catch (const std::bad_alloc &) {
        return;  // the drawing then counts as changed
    }
    // Set last, so that running out of memory above leaves no half-filled note that finishObjects
    // could match.
    g_redraw.window = window;
    g_redraw.modified = doc->modified;
}

// Clearing the window is what disarms the note. The old modified value may stay, as it is read
// only after a window match and arming sets both.
void dropRedrawNote() {
    g_redraw.window = nullptr;
    g_redraw.content = {};
}
