/*
 * Draws scene primitives, already projected and placed, as objects of the chart's drawing.
 * drawPrimitive checks the number of points and picks a helper by kind; the helper fills
 * target.attrs and then calls the create functions. Colours are not stored in the primitive but
 * follow from its element id and the chart definition. The attributes persist between objects and
 * the helpers overwrite each other's values, so the order of calls inside a helper counts:
 * applyFillAttributes may also set the line colour, which a later applyLineAttributes replaces.
 * createPickGroups works apart from this, from the scene's pick entries.
 */
#include "app/plot/scenedraw.h"

#include <algorithm>
#include <cstdlib>

#include "app/plot/chartids.h"
#include "app/plot/charttext.h"

namespace {
constexpr VyrRgb kBlack{0, 0, 0};

bool isSurfaceId(int32_t id) {
    return id == kElementSurface || id == kElementSurface2 || isSurfacePartElement(id);
}
bool isSeriesId(int32_t id) { return isSeriesElement(id) || isSeriesPartElement(id); }

// The sign of the id is ignored. Surface ids are tested before series ids, so an id that passed
// both tests would take the colour of slot 1. An id of no known range gives black.
VyrRgb lineColourOf(const ChartDef *c, int32_t id) {
    id = std::abs(id);
    if (isAxisElement(id)) return c->axis(id).lineStyleA.colour;
    if (isFrameElement(id)) return c->axis(axisOfFrame(id)).lineStyleB.colour;
    if (isSurfaceId(id)) return c->seriesLineColour[1];
    if (isSeriesId(id)) return c->seriesLineColour[seriesOfElement(id)];
    return kBlack;
}

VyrRgb textColourOf(const ChartDef *c, int32_t id) {
    id = std::abs(id);
    if (isAxisElement(id)) return c->axis(id).labelColour;
    if (isAxisTitleElement(id)) return c->axis(axisOfAxisTitle(id)).titleColour;
    if (isSeriesPartElement(id)) return c->legendTextStyle.colour;
    if (isTitleElement(id)) return c->titleStyle[titleIndexOf(id)].colour;
    return kBlack;
}

VyrRgb tinted(VyrRgb rgb, int16_t tint) {
    if (tint == 255) return rgb;  // full strength: the colour itself, as the tint computes it
    VyrRgb out{};
    vyrRgbTint(&out, rgb, tint);
    return out;
}

// The anchor of an axis text, placed beside its axis in scene units.
void placeAxisText(const ChartDef *chart, int32_t axis, const ScenePrimitive &p, int32_t centreX, int32_t *ox,
                   int32_t *oy) {
    // The text is measured again here because the anchor depends on its width and height. The four
    // corners read below exist because drawPrimitive lets only texts of four points through.
    int16_t w16 = 0, h16 = 0;
    chartTextExtentUnits(chart, p.text.c_str(), &w16, &h16);
    const int32_t w = w16, h = h16;
    const ScenePoint &p0 = p.points[0], &p1 = p.points[1], &p2 = p.points[2], &p3 = p.points[3];
    const bool horizontal = p.mode == 0;
    // A Y axis text whose first corner lies right of the scene's centre is placed by the rules of
    // the second Y axis, so its text runs away from the plot.
    if (axis == kAxisY && p0.x > centreX) axis = kAxisY2;
    switch (axis) {
        case kAxisY:
            // Right-aligned at corner 1: with p1.x = 500 and a width of 120 the text starts at 380
            // and ends at 500.
            if (horizontal) *ox = p1.x - w, *oy = p1.y;
            else *ox = std::max(p0.x, p1.x), *oy = p0.y + (p1.y - p0.y) / 2 - h / 2;
            break;
        case kAxisY2:
            if (horizontal) *ox = p0.x, *oy = p0.y + (p3.y - p0.y) / 2 - h / 2;
            else *ox = std::max(p2.x, p3.x) + w, *oy = p2.y - (p2.y - p3.y) / 2 - h / 2;
            break;
        case kAxisX:
            // Centred on the edge between corners 2 and 3: with p2.x = 900, p3.x = 500 and a width
            // of 100 the start is 900 - 200 - 50 = 650, half a width left of the middle at 700.
            if (horizontal) *ox = p2.x - (p2.x - p3.x) / 2 - w / 2, *oy = std::min(p2.y, p3.y) - h;
            else *ox = p2.x + (p1.x - p2.x) / 2 + w / 2, *oy = std::min(p2.y, p1.y) - h;
            break;
        case kAxisZ:
            if (horizontal) *ox = p2.x - (p2.x - p3.x) / 2 - w / 2, *oy = p2.y - (p2.y - p3.y) / 2 - h;
            else *ox = p2.x + (p1.x - p2.x) / 2 + w / 2, *oy = std::min(p2.y, p1.y) - h;
            break;
        // For other axes the caller's values stay, which drawText has preset to the first corner.
        default: break;
    }
}

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Tells whether the first four points form a rectangle with sides parallel to the axes. The two
// alternatives cover outlines whose first side is vertical and those whose first side is
// horizontal.
bool rectLike5(const ScenePoints &q) {
    return (q[0].x == q[1].x && q[2].x == q[3].x && q[0].y == q[3].y && q[2].y == q[1].y) ||
           (q[0].x == q[3].x && q[2].x == q[1].x && q[0].y == q[1].y && q[2].y == q[3].y);
}

void drawLine(const ChartDef *chart, ChartDrawingTarget &t, const ScenePrimitive &p) {
    // The stored values start at 0 and the attribute codes at 1: flags 1 becomes line mode 2, an
    // arrowhead at the end, and mode 1 becomes colour mode 2, a black line.
    applyLineAttributes(chart, t, p.elementId, p.value, p.style, static_cast<int16_t>(p.flags + 1),
                        static_cast<int16_t>(p.mode + 1));
    t.attrs.mixMode = 1;
    t.attrs.outlineMode = 1;
    t.createLine(deviceToPage(t, p.points[0].x, p.points[0].y), deviceToPage(t, p.points[1].x, p.points[1].y));
}

void drawQuad(const ChartDef *chart, ChartDrawingTarget &t, const ScenePrimitive &p) {
    t.attrs.outlineMode = p.mode == 0 ? 0 : p.mode == 1 ? 1 : -1;
    t.attrs.mixMode = 1;
    // The fill comes first because it may overwrite the line colour; the line call after it
    // restores the element's own colour, or black for a style above 1.
    applyFillAttributes(chart, t, p.elementId, p.attribute, 1);
    applyLineAttributes(chart, t, p.elementId, 1, 1, 1, p.style);
    const auto &q = p.points;
    const bool rect = (q[1].x == q[0].x && q[3].x == q[2].x && q[3].y == q[0].y && q[2].y == q[1].y) ||
                      (q[3].x == q[0].x && q[1].x == q[2].x && q[1].y == q[0].y && q[3].y == q[2].y);
    if (rect) {
        // Corners 0 and 2 are opposite each other in both accepted orders, so they are enough to
        // describe the rectangle.
        t.createRect(deviceToPage(t, q[0].x, q[0].y), deviceToPage(t, q[2].x, q[2].y));
        return;
    }
    ChartPagePoint pts[5];
    // The index wraps at 4, so the fifth point repeats the first and closes the outline.
    for (int i = 0; i < 5; ++i) pts[i] = deviceToPage(t, q[i % 4].x, q[i % 4].y);
    t.createPolyline(pts, 5);
}

void drawText(ChartDef *chart, ChartDrawingTarget &t, const ScenePrimitive &p, int32_t centreX) {
    setChartFont(chart, p.value, p.style, p.mode);
    t.attrs.textFace = chartTextFont.face;
    t.attrs.textSize = chartTextFont.size;
    t.attrs.textAngle = chartTextFont.angle;
    int32_t x = p.points[0].x, y = p.points[0].y;
    const int32_t id = std::abs(p.elementId);
    t.attrs.textColour = textColourOf(chart, id);
    // With kindOption set, axis texts stay at their stored first corner like all other texts.
    if (!chart->kindOption && (isAxisElement(id) || isAxisTitleElement(id)))
        placeAxisText(chart, isAxisTitleElement(id) ? axisOfAxisTitle(id) : id, p, centreX, &x, &y);
    t.attrs.textStyle = 0;
    t.attrs.alignH = 0;
    t.attrs.alignV = 4;
    t.createText(deviceToPage(t, clamp16(x), clamp16(y)), p.text);
}

void drawMarker(const ChartDef *chart, ChartDrawingTarget &t, const ScenePrimitive &p) {
    applyLineAttributes(chart, t, p.elementId, p.value, 1, 1, 0);
    // Here the fill follows the line call on purpose: with fill table 0 a series marker takes the
    // series line colour for both its fill and its outline.
    applyFillAttributes(chart, t, p.elementId, 255, 0);
    t.attrs.mixMode = 1;
    t.attrs.markerSymbol = p.style;
    // The size is the x distance between points 1 and 2, which projectPrimitive rewrites around
    // the projected centre.
    t.attrs.markerSize = clamp16(p.points[2].x - p.points[1].x);
    t.createMarker(deviceToPage(t, p.points[0].x, p.points[0].y));
}

void drawArc(const ChartDef *chart, ChartDrawingTarget &t, const ScenePrimitive &p) {
    // Mode 1 fills at full strength with a line in the element's colour; other modes use tint 2
    // and a black line. The flags below then choose outline only (0), fill only (1) or both with a
    // black outline.
    applyFillAttributes(chart, t, p.elementId, p.mode == 1 ? 255 : 2, 1);
    applyLineAttributes(chart, t, p.elementId, p.value, p.style, 1, p.mode == 1 ? 1 : 255);
    if (p.flags == 0) {
        t.attrs.outlineMode = 1;
        t.attrs.fillKind = 0;
    } else if (p.flags == 1) {
        t.attrs.outlineMode = 0;
    } else {
        t.attrs.outlineMode = 1;
        t.attrs.lineColour = kBlack;
    }
    t.attrs.mixMode = 1;
    // The attribute serves as both radii, and the w members of the two points carry the start and
    // end of the arc.
    t.createArc(deviceToPage(t, p.points[0].x, p.points[0].y), p.attribute, p.attribute, p.points[0].w,
                p.points[1].w);
}

void drawPoly(const ChartDef *chart, ChartDrawingTarget &t, const ScenePrimitive &p, bool curve) {
    t.attrs.mixMode = 1;
    int32_t code = p.value;
    // The offset marks an outline that projectPrimitive must not shade; removed, it leaves the
    // plain outline code or line width.
    if (code >= kOutlineUnshaded) code -= kOutlineUnshaded;
    if (p.mode == 0) {
        applyLineAttributes(chart, t, p.elementId, static_cast<int16_t>(code), p.style,
                            static_cast<int16_t>(p.flags + 1), p.attribute);
        t.attrs.outlineMode = 1;
        t.attrs.fillKind = 0;
    } else {
        if (code == 0 || code == kOutlineUnfilled) t.attrs.outlineMode = 0;
        else if (code == kOutlineNoFill) t.attrs.outlineMode = -1;
        applyFillAttributes(chart, t, p.elementId, p.attribute, 1);
        // Mode 2 adds a black outline to the fill, since colour mode 2 overrides the element
        // colour. Mode 3 drops the fill but keeps the line colour that applyFillAttributes
        // derived, so a known element is outlined in its tinted fill colour.
        if (p.mode == 2) {
            t.attrs.outlineMode = 1;
            applyLineAttributes(chart, t, p.elementId, static_cast<int16_t>(code), p.style,
                                static_cast<int16_t>(p.flags + 1), 2);
        } else if (p.mode == 3) {
            t.attrs.outlineMode = 1;
            t.attrs.fillKind = 0;
        }
    }
    const auto &q = p.points;
    const int32_t n = p.pointCount();
    if (!curve && n == 5 && rectLike5(q)) {
        t.createRect(deviceToPage(t, q[0].x, q[0].y), deviceToPage(t, q[2].x, q[2].y));
        return;
    }
    // This option bit breaks the outline into separate line objects, n - 1 for n points, and
    // ignores the curve flags.
    if (chart->optionBitsB & 2) {
        for (int32_t i = 0; i + 1 < n; ++i)
            t.createLine(deviceToPage(t, q[static_cast<size_t>(i)].x, q[static_cast<size_t>(i)].y),
                         deviceToPage(t, q[static_cast<size_t>(i) + 1].x, q[static_cast<size_t>(i) + 1].y));
        return;
    }
    std::vector<ChartPagePoint> pts;
    std::vector<uint8_t> flags;
    // Long outlines are cut into pieces of at most 1023 points that share their joint: 2000 points
    // give 0 to 1022 and then 1022 to 1999. An empty outline creates nothing.
    for (int32_t start = 0; start < n;) {
        const int32_t end = std::min(n, start + kChartChunkPoints);
        pts.clear();
        flags.clear();
        for (int32_t i = start; i < end; ++i) {
            const ScenePoint &s = q[static_cast<size_t>(i)];
            pts.push_back(deviceToPage(t, s.x, s.y));
            flags.push_back(static_cast<uint8_t>(s.w & 0xFF));
        }
        if (curve) t.createCurve(pts.data(), flags.data(), static_cast<int32_t>(pts.size()));
        else t.createPolyline(pts.data(), static_cast<int32_t>(pts.size()));
        if (end >= n) break;
        start = end - 1;  // the next piece starts where this one ends
    }
}
}  // namespace

ChartPagePoint deviceToPage(const ChartDrawingTarget &target, int16_t x, int16_t y) {
    // Scene y grows upwards and page y downwards, so y is subtracted from the origin: with the
    // origin at (100, 200) the point (150, 50) becomes (50, 150). The differences are formed as
    // int and saturate instead of wrapping.
    return {clamp16(x - target.originX), clamp16(target.originY - y)};
}

// Lists the subkinds in which a series may be filled with a pattern; applyFillAttributes fills
// solid in all others, even if the series has a pattern set.
int16_t kindUsesHatch(int16_t kind, int16_t s) {
    switch (kind) {
        case kKindLine: return s == kLineFilled || s == kLineFlatAreas || s == kLineFilledSteps || s == kLineBand;
        case kKindBar: return (s >= kBarFlat && s <= kBarFlatAlike) || s == kBarFloating;
        case kKindPie: return s == kPieFlat || s == kPieTilted || s == kPieFlatOffset || s == kPieTiltedOffset;
        case kKindSpecial: return s >= kSpecialBubble && s <= kSpecialNotchedBoxPlot;
        case kKindProfile: return s == kProfileFilled || s == kProfileFilledSteps;
        case kKindLine3d: return s == kLine3dFilled || s == kLine3dFilledSteps;
        case kKindIsoLines: return s == kIsoBoxed || s == kIsoFlat;
        default: return 0;
    }
}

void applyLineAttributes(const ChartDef *chart, ChartDrawingTarget &t, int32_t id, int16_t width, int16_t lineType,
                         int16_t lineMode, int16_t colourMode) {
    // Widths count in steps of 6 page units with at least one step, so 0 and 1 both give 6 and 3
    // gives 18.
    t.attrs.lineWidth = clamp16(std::max<int32_t>(width, 1) * 6);
    t.attrs.lineType = std::clamp<int16_t>(lineType, 1, 16);
    t.attrs.startKind = 2;
    t.attrs.endKind = lineMode == 2 ? 1 : 2;
    t.attrs.lineColour = colourMode > 1 ? kBlack : lineColourOf(chart, id);
}

void applyFillAttributes(const ChartDef *chart, ChartDrawingTarget &t, int32_t id, int16_t tint, int16_t fillTable) {
    id = std::abs(id);
    VyrRgb base = kBlack;
    bool set = false;
    // A frame part is coloured through its axis, so walls of the X axes and of the Y axes take
    // their two separate wall colours.
    const int32_t axisId = isFrameElement(id) ? axisOfFrame(id) : id;
    if (isAxisElement(axisId)) {
        base = axisId == kAxisX || axisId == kAxisX2 ? chart->wallColour2
               : axisId == kAxisY || axisId == kAxisY2 ? chart->wallColour1
                                                      : kBlack;
        t.attrs.fillKind = 1;
        set = true;
    } else if (isSurfaceId(id)) {
        base = chart->seriesFillColour[1];
        t.attrs.fillKind = 1;
        set = true;
    } else if (isSeriesId(id)) {
        const int32_t k = seriesOfElement(id);
        base = fillTable ? chart->seriesFillColour[k] : chart->seriesLineColour[k];
        // A negative fill style means the series has no pattern.
        if (chart->seriesFillStyle[k] >= 0 && kindUsesHatch(chart->kind, chart->subkind)) {
            t.attrs.fillKind = 3;
            t.attrs.fillPattern = chart->seriesFillStyle[k];
        } else {
            t.attrs.fillKind = 1;
        }
        set = true;
    }
    if (!set) {
        // An unknown element gets a black fill, while the fill kind and line colour keep whatever
        // they held before.
        t.attrs.fillColour = kBlack;
        return;
    }
    const VyrRgb c = tinted(base, tint);
    t.attrs.fillColour = c;
    // An outline normally matches the tinted fill. If all three channels are above 225, the
    // untinted colour is used so that the edge does not fade with the face: (230, 240, 250) takes
    // the base colour, (230, 240, 200) does not.
    t.attrs.lineColour = c.red > 225 && c.green > 225 && c.blue > 225 ? base : c;
}

// The point counts are checked here because the helpers for fixed shapes index their points
// without further tests; a record with another count is skipped silently. Curves and polygons may
// have any number.
void drawPrimitive(ChartDef *chart, ChartDrawingTarget &target, const ScenePrimitive &p, int32_t centreX) {
    switch (p.kind) {
        case kPrimLine:
            if (p.pointCount() == 2) drawLine(chart, target, p);
            break;
        case kPrimQuad:
            if (p.pointCount() == 4) drawQuad(chart, target, p);
            break;
        case kPrimText:
            if (p.pointCount() == 4) drawText(chart, target, p, centreX);
            break;
        case kPrimMarker:
            if (p.pointCount() == 3) drawMarker(chart, target, p);
            break;
        case kPrimArc:
            if (p.pointCount() == 2) drawArc(chart, target, p);
            break;
        case kPrimCurve: drawPoly(chart, target, p, true); break;
        case kPrimPoly: drawPoly(chart, target, p, false); break;
        default: break;
    }
}

void createPickGroups(ChartDrawingTarget &target) {
    for (int32_t i = 1; i <= chartScene.pickCount; ++i) {
        // Entries are counted from 1, so slot 0 is never read.
        const PickEntry &e = chartScene.picks[static_cast<size_t>(i)];
        if (e.groupKey <= 0) continue;
        // A group joins the temporary group of its parent before it is made. The keys are negated
        // like the group numbers -elementId under which the scene pass draws its objects.
        target.currentGroup = -e.parentId;
        target.createGroup(e.elementId, e.subId, -e.groupKey);
    }
}
