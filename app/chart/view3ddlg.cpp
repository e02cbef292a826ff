/*
 * Lets the user turn a small box or pie model of a chart and place its light and eye, and writes
 * the view back to the chart only on OK. The dialog copies the chart into one PreviewState, which
 * the fields, the numeric form and the mouse all change. They save the old eye and angles first,
 * then call previewUpdate, which rebuilds and shades the model, takes back an eye or angle change
 * that shows a wall from behind, places the handles and asks for a redraw. Painting only reads the
 * stored result.
 */
#include "app/chart/view3ddlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/chart/chartdef.h"
#include "app/chart/chartedit.h"
#include "app/chart/chartthread.h"
#include "app/plot/chartids.h"
#include "app/plot/view3d.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrobject.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {

enum : int16_t {
    kRotPreview = 4,
    kRotElevation = 7,
    kRotAzimuth = 8,
    kRotDistance = 13,
    kRotProjection = 14,
    kRotLightZ = 17,
    kRotStrength = 19,
    kRotOk = 20,
    kRotNumbers = 23,
};
enum : int16_t {
    kNumLightX = 3,
    kNumLightY = 5,
    kNumLightZ = 7,
    kNumAzimuth = 13,
    kNumElevation = 15,
    kNumEyeX = 20,
    kNumEyeY = 22,
    kNumDistance = 24,
    kNumOk = 29,
};
constexpr int16_t kHandleSize = 9;
constexpr int16_t kPreviewHelpPanel = 21616;
// The grey levels of the preview, from white (0) to black.
constexpr int16_t kPreviewGreys = 8;

// Converting a double outside the int16_t range is undefined, so the value is limited before the
// cast. Projected points close to the eye can become very large.
int16_t clamp16(double v) { return static_cast<int16_t>(std::clamp(v, -32700.0, 32700.0)); }

bool isPie(int16_t kind) { return kind == kKindPie; }

// The model's quads from the last drawing's extent, relative to its centre.
void buildPreviewModel(PreviewState *s) {
    s->model.clear();
    // The extents come in pairs with the maximum first: x, y, then z.
    const int16_t *e = s->extents;
    int32_t xmax = e[0], xmin = e[1], ymax = e[2], ymin = e[3], zmax = e[4], zmin = e[5];
    // A chart never drawn, or drawn flat, still gets a box to turn.
    if (xmax - xmin < 600) xmin = -(xmax = 3000);
    if (ymax - ymin < 600) ymin = -(ymax = 2000);
    if (zmax - zmin < 300) zmin = zmax - (xmax - xmin) / 3;
    const int32_t cx = (xmax + xmin) / 2, cy = (ymax + ymin) / 2;
    auto quad = [&](std::initializer_list<std::array<int32_t, 3>> pts, int16_t wall) {
        ScenePrimitive p;
        p.kind = kPrimQuad;
        p.mode = wall;
        p.attribute = kPreviewGreys;
        // Only x and y are moved to the centre; z keeps the chart's own value, so the model turns
        // about z = 0 and not about the middle of its depth.
        for (const auto &q : pts)
            p.points.push_back({clamp16(q[0] - cx), clamp16(q[1] - cy), clamp16(q[2]), 0});
        s->model.push_back(std::move(p));
    };
    // A box has its back wall at zmin and, with depth, a floor and a side wall at xmin. Their mode
    // of 1 marks them as walls, which transformModel counts when they end up hidden.
    if (!s->pie) {
        quad({{xmax, ymin, zmin}, {xmax, ymax, zmin}, {xmin, ymax, zmin}, {xmin, ymin, zmin}}, 1);
        if (s->hasDepth) {
            quad({{xmax, ymin, zmax}, {xmax, ymin, zmin}, {xmin, ymin, zmin}, {xmin, ymin, zmax}}, 1);
            quad({{xmin, ymin, zmin}, {xmin, ymax, zmin}, {xmin, ymax, zmax}, {xmin, ymin, zmax}}, 1);
        }
        return;
    }
    // A pie: its rim in sixteen pieces and its top.
    const double r = (xmax - xmin) / 2.0, pcx = (xmax + xmin) / 2.0, pcz = (zmax + zmin) / 2.0;
    // The thickness is a quarter of the width: 6000 wide gives a radius of 3000 and a height of
    // 1500. Without depth it is 0 and only the top is built.
    const int32_t h = s->hasDepth ? (xmax - xmin) / 4 : 0;
    int32_t ox[17], oz[17];
    for (int i = 0; i <= 16; ++i) {
        // The angle runs down from a full turn to 0 in steps of 22.5 degrees. Seventeen points for
        // sixteen pieces bring the ring back to its start, so the top needs no extra closing
        // point.
        const double a = 2 * M_PI - i * 2 * M_PI / 16;
        ox[i] = static_cast<int32_t>(std::lround(std::cos(a) * r + pcx));
        oz[i] = static_cast<int32_t>(std::lround(std::sin(a) * r + pcz));
    }
    // The rim pieces have mode 0: about half of a rim faces away in any view, and counting them as
    // walls would reject every pie. The top has mode 1 and does count.
    if (h > 0)
        for (int i = 1; i <= 16; ++i)
            quad({{ox[i], ymin, oz[i]}, {ox[i], ymin + h, oz[i]}, {ox[i - 1], ymin + h, oz[i - 1]},
                  {ox[i - 1], ymin, oz[i - 1]}},
                 0);
    ScenePrimitive top;
    top.kind = kPrimPoly;
    top.mode = 1;
    top.attribute = kPreviewGreys;
    for (int i = 0; i <= 16; ++i) top.points.push_back({clamp16(ox[i] - cx), clamp16(ymin + h - cy), clamp16(oz[i]), 0});
    s->model.push_back(std::move(top));
}

// Turns, projects and shades the model; the number of walls seen from behind.
int32_t transformModel(PreviewState *s) {
    // The points are overwritten in place further down, so each run has to start from a fresh
    // model; otherwise the turns would add up.
    buildPreviewModel(s);
    const SceneView v = previewView(*s);
    int16_t m[9];
    rotationMatrixOf(v.angles, m);
    int32_t culled = 0;
    for (ScenePrimitive &p : s->model) {
        for (ScenePoint &q : p.points) {
            const int64_t x = q.x, y = q.y, z = q.z;
            // The matrix holds fixed-point numbers in which 16384 stands for 1: a factor of 8192
            // turns x = 1000 into 500. The products are 64 bits wide, so their sum cannot overflow
            // before the shift.
            const double X = static_cast<double>((m[0] * x + m[3] * y + m[6] * z) >> 14);
            const double Y = static_cast<double>((m[1] * x + m[4] * y + m[7] * z) >> 14);
            const double Z = static_cast<double>((m[2] * x + m[5] * y + m[8] * z) >> 14);
            double px = X, py = Y;
            switch (v.projection) {
                case 1: {
                    // Perspective: follows the line from the eye through the point to the plane z
                    // = 0, where points stay put. With the eye at x = 0 and distance 12000, a
                    // point at X = 1000, Z = 6000 lands at 2000.
                    double d = v.distance - Z;
                    // A point level with the eye or behind it would divide by zero or flip over.
                    // The tiny divisor throws it far out instead, and clamp16 then limits it.
                    if (d <= 0) d = 0.0001;
                    px = std::trunc((X * v.distance - v.eyeX * Z) / d);
                    py = std::trunc((Y * v.distance - v.eyeY * Z) / d);
                    break;
                }
                case 2:
                    // Oblique: the turned point is shifted in proportion to its depth. This case
                    // uses half the factor of the next one, so for an eye at 10, 10, 20 a depth of
                    // 1000 shifts by 250 here and by 500 there.
                    px = X - std::trunc(Z * v.f2x);
                    py = Y - std::trunc(Z * v.f2y);
                    break;
                case 3:
                    px = X - std::trunc(Z * v.f3x);
                    py = Y - std::trunc(Z * v.f3y);
                    break;
                default: break;
            }
            q = {clamp16(px), clamp16(py), clamp16(Z), 0};
        }
        // Taken before shadeFaceIn, which gets the face by pointer and can turn it into a hidden
        // one.
        const bool wall = p.mode == 1;
        shadeFaceIn(v, &p);
        if (p.kind == kPrimHidden) {
            if (wall) ++culled;
            continue;
        }
        // A flat chart is not shaded: previewGrey limits -1 to index 0, which is white.
        if (!s->hasDepth) p.attribute = -1;
    }
    return culled;
}

// Where the eye handle's centre goes for an eye coordinate: linear within
// the limit, beyond it at the limit plus the root of the excess.
double eyeHandleOffset(double value, double limit, double excessScale) {
    // With limit 3 and scale 0.5, an eye at 7 is placed at 3 + sqrt(4) * 0.5 = 4. The root keeps a
    // distant eye near the chart, and the sign is put back at the end.
    const double a = std::fabs(value);
    if (a <= limit) return value;
    const double placed = limit + std::sqrt(a - limit) * excessScale;
    return value < 0 ? -placed : placed;
}
// The inverse of eyeHandleOffset: an offset of 4 with limit 3 and scale 0.5 gives 3 + 2 * 2 = 7.
// Both need the same limit and scale, or the eye would jump when its handle is dropped.
double eyeFromOffset(double offset, double limit, double excessScale) {
    const double a = std::fabs(offset);
    if (a <= limit) return offset;
    const double t = (a - limit) / excessScale;
    const double v = limit + t * t;
    return offset < 0 ? -v : v;
}

struct View3dDialog {
    VyrForm form;  // first: the form callback gets the dialog through it
    PreviewState state;
    VyrList projections{};
    ChartDef *chart = nullptr;
};

// Valid only for the form inside a View3dDialog. The numeric form is a plain VyrForm and is loaded
// without a callback, so it does not come through here.
View3dDialog *dialogOf(VyrForm *f) { return reinterpret_cast<View3dDialog *>(f); }

// Set only while view3dDialog runs its form and null otherwise, because the state it points to is
// deleted with the dialog.
const PreviewState *g_shown = nullptr;

void showFields(View3dDialog *d) {
    VyrForm *f = &d->form;
    const PreviewState &s = d->state;
    vyrObjSetInt(f, kRotDistance, vyrRound(s.eye[2]));
    vyrObjSetInt(f, kRotLightZ, vyrRound(s.light[2]));
    vyrObjSetInt(f, kRotAzimuth, s.azimuth);
    // The state keeps the elevation with the opposite sign of the field: -30 is shown as 30. Code
    // that reads the field has to negate it again.
    vyrObjSetInt(f, kRotElevation, -s.elevation);
}

// The caller must have saved the old eye and angles, since previewTransform may put them back. A 0
// from it means that happened, and the fields are then rewritten to match.
void previewUpdate(View3dDialog *d, int16_t reason) {
    if (!previewTransform(&d->state, reason)) showFields(d);
    placePreviewHandles(&d->state);
    vyrObjRedraw(&d->form, kRotPreview);
}

void fillRect(VyrVgc *vgc, int x1, int y1, int x2, int y2, VyrRgb4 colour) {
    vgc->fill = vyrFillDefault;
    vgc->fill.interior = 1;
    vgc->fill.perimeter = 0;
    vgc->fill.rgb = colour;
    const VyrBox b{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
    vyrVgcBar(vgc, &b);
}

void previewPaint(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<View3dDialog *>(data);
    if (!vgc || !o || !d) return;
    const PreviewState *s = &d->state;
    const VyrRect clip{x, y, o->w, o->h};
    vyrVgcSetClip(vgc, &clip);
    vgc->mix = kVyrMixReplace;
    fillRect(vgc, x, y, x + o->w - 1, y + o->h - 1, VyrRgb4{255, 255, 255, 0});
    const double w = s->area[2], h = s->area[3];
    // The area is 2 * scale units of 600 wide. With w = 200 and scale 5 a model x of 3000 lies 100
    // pixels from the centre, at the right edge. The y factor is negative because screen rows grow
    // downwards.
    const double sx = w / (s->scale * 2) / 600, sy = -h / (s->scale * 2) / 600;
    const double cx = x + s->area[0] + w / 2, cy = y + s->area[1] + h / 2;
    // Nothing is sorted by depth: faces are painted in the order they were built, so a pie's top
    // goes over its rim.
    for (const ScenePrimitive &p : s->model) {
        if (p.kind == kPrimHidden || p.points.empty()) continue;
        std::vector<VyrPoint> pts;
        for (const ScenePoint &q : p.points)
            pts.push_back({static_cast<int16_t>(std::trunc(q.x * sx + cx)), static_cast<int16_t>(std::trunc(q.y * sy + cy))});
        // The outline needs its first point again at the end. The pie's top already ends where it
        // starts.
        if (p.kind == kPrimQuad) pts.push_back(pts.front());
        const uint8_t g = static_cast<uint8_t>(s->hasDepth ? previewGrey(p) : 255);
        vgc->fill = vyrFillDefault;
        vgc->fill.interior = 1;
        vgc->fill.perimeter = 0;
        vgc->fill.rgb = VyrRgb4{g, g, g, 0};
        vyrVgcPolygon(vgc, static_cast<int16_t>(pts.size()), pts.data());
        vgc->line = vyrLineSolid;
        vgc->line.rgb = VyrRgb4{0, 0, 0, 0};
        vgc->line.width = 0;
        vyrVgcPolyline(vgc, static_cast<int16_t>(pts.size()), pts.data());
    }
    // The handles are painted last, to stay visible over the model: red for the light and blue for
    // the eye. Their positions are relative to the object, so its corner is added.
    const int16_t *L = s->lightHandle, *E = s->eyeHandle;
    fillRect(vgc, x + L[0], y + L[1], x + L[0] + L[2] - 1, y + L[1] + L[3] - 1, VyrRgb4{255, 0, 0, 0});
    fillRect(vgc, x + E[0], y + E[1], x + E[0] + E[2] - 1, y + E[1] + E[3] - 1, VyrRgb4{0, 0, 255, 0});
}

// The right and bottom edges are outside: a handle at 100 that is 9 wide takes 100 to 108.
bool inside(const int16_t r[4], int16_t x, int16_t y) { return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]; }

// A press on a handle starts a drag, kind 0 moves it and a release applies it. While dragging only
// the handle moves; the light or eye value and the model change at the release. Returns 0 for what
// does not concern a handle.
int16_t previewMouse(VyrObject *, int16_t pressed, int16_t kind, int16_t x, int16_t y, void *data) {
    auto *d = static_cast<View3dDialog *>(data);
    if (!d) return 0;
    PreviewState &s = d->state;
    int16_t *handle = s.lightDragging ? s.lightHandle : s.eyeDragging ? s.eyeHandle : nullptr;
    if (kind == 0) {
        if (!handle) return 0;
        // Subtracting the grabbed offset stops the handle from jumping under the pointer: grabbed
        // 5 pixels in, a move to 120 puts its left edge at 115. The range keeps the whole handle
        // inside the area.
        const int16_t nx = static_cast<int16_t>(std::clamp<int>(x - s.grabX, s.area[0], s.area[0] + s.area[2] - handle[2]));
        const int16_t ny = static_cast<int16_t>(std::clamp<int>(y - s.grabY, s.area[1], s.area[1] + s.area[3] - handle[3]));
        if (nx != handle[0] || ny != handle[1]) {
            handle[0] = nx;
            handle[1] = ny;
            vyrObjRedraw(&d->form, kRotPreview);
        }
        return 1;
    }
    if (pressed) {
        // Where the two handles overlap, the light is taken, as it is tested first.
        if (inside(s.lightHandle, x, y)) s.lightDragging = 1;
        else if (inside(s.eyeHandle, x, y)) s.eyeDragging = 1;
        else return 0;
        const int16_t *h = s.lightDragging ? s.lightHandle : s.eyeHandle;
        s.grabX = static_cast<int16_t>(x - h[0]);
        s.grabY = static_cast<int16_t>(y - h[1]);
        return 1;
    }
    if (!handle) return 0;
    // Read before the flags are cleared, because it decides below which handle's position is
    // turned into values.
    const bool light = s.lightDragging;
    s.lightDragging = s.eyeDragging = 0;
    for (int i = 0; i < 3; ++i) s.prevEye[i] = s.eye[i];
    s.prevAzimuth = s.azimuth;
    s.prevElevation = s.elevation;
    if (light) {
        lightFromHandle(&s);
        previewUpdate(d, kPreviewLight);
    } else {
        eyeFromHandle(&s);
        previewUpdate(d, kPreviewEye);
    }
    return 1;
}

int16_t view3dNumericForm(PreviewState *s) {
    VyrForm f;
    if (!vyrFormLoad(&f, "RSCROT", 1, nullptr)) return 0;
    vyrObjSetInt(&f, kNumAzimuth, s->azimuth);
    vyrObjSetInt(&f, kNumElevation, -s->elevation);
    vyrObjSetRealf(&f, kNumEyeX, "%.2g", s->eye[0]);
    // The eye height is stored from the chart's middle but shown from its bottom, hence the half
    // height: with limitY 3 a stored 1 reads 4. OK takes it off again, after raising entries below
    // 0 to 0.
    vyrObjSetRealf(&f, kNumEyeY, "%.2g", s->eye[1] + s->limitY);
    vyrObjSetRealf(&f, kNumDistance, "%.2g", s->eye[2]);
    vyrObjSetRealf(&f, kNumLightX, "%.2g", s->light[0]);
    vyrObjSetRealf(&f, kNumLightY, "%.2g", s->light[1]);
    vyrObjSetRealf(&f, kNumLightZ, "%.2g", s->light[2]);
    const int16_t exit = vyrFormDo(&f, kNumAzimuth);
    if (exit == kNumOk) {
        auto real = [&](int16_t n, double keep) {
            const double v = vyrObjGetReal(&f, n);
            // An infinite or undefined number would spread through the whole projection, so the
            // old value is kept instead.
            return std::isfinite(v) ? v : keep;
        };
        s->azimuth = static_cast<int16_t>(std::clamp<int32_t>(vyrObjGetInt(&f, kNumAzimuth), -360, 360));
        s->elevation = static_cast<int16_t>(-std::clamp<int32_t>(vyrObjGetInt(&f, kNumElevation), -360, 360));
        s->eye[0] = real(kNumEyeX, s->eye[0]);
        s->eye[1] = std::max(real(kNumEyeY, s->eye[1] + s->limitY), 0.0) - s->limitY;
        // The distance stays at 1 or more because the projections divide by it or by a difference
        // from it.
        s->eye[2] = std::clamp(real(kNumDistance, s->eye[2]), 1.0, 100.0);
        s->light[0] = real(kNumLightX, s->light[0]);
        s->light[1] = real(kNumLightY, s->light[1]);
        s->light[2] = real(kNumLightZ, s->light[2]);
    }
    vyrFormFree(&f);
    return exit == kNumOk ? 1 : 0;
}

// Returns -1 for the objects it deals with and the object itself for the rest, OK among them.
int16_t view3dEvent(VyrForm *form, int16_t object) {
    View3dDialog *d = dialogOf(form);
    PreviewState &s = d->state;
    // The fields report their first values while the form is being shown;
    // what they hold then is what the dialog put in.
    if (!form->open && object != kRotOk) return -1;
    // Saved before any field is read, so that previewTransform can go back to the view from before
    // this event.
    s.prevAzimuth = s.azimuth;
    s.prevElevation = s.elevation;
    for (int i = 0; i < 3; ++i) s.prevEye[i] = s.eye[i];
    int16_t reason = kPreviewAngles;
    switch (object) {
        case kRotElevation: s.elevation = static_cast<int16_t>(-vyrObjGetInt(form, object)); break;
        case kRotAzimuth: s.azimuth = static_cast<int16_t>(vyrObjGetInt(form, object)); break;
        case kRotDistance:
            s.eye[2] = vyrObjGetInt(form, object);
            reason = kPreviewEye;
            break;
        case kRotLightZ:
            s.light[2] = vyrObjGetInt(form, object);
            reason = kPreviewLight;
            break;
        case kRotStrength:
            s.strength = static_cast<int16_t>(vyrObjGetInt(form, object));
            reason = kPreviewStrength;
            break;
        case kRotProjection: {
            const int16_t chosen = vyrListGetSel(&d->projections);
            if (chosen < 0 || chosen == s.projection) return -1;
            previewChooseProjection(&s, chosen);
            // A pie knows only the first projection. previewChooseProjection leaves its state
            // alone, and the list is moved back to agree with it.
            if (s.pie) vyrListSelect(&d->projections, 0, 1);
            // The choice may have set a new distance, and previewUpdate rewrites the fields only
            // when it undoes something.
            vyrObjSetInt(form, kRotDistance, vyrRound(s.eye[2]));
            break;
        }
        case kRotNumbers:
            if (view3dNumericForm(&s)) showFields(d);
            break;
        default: return object;
    }
    previewUpdate(d, reason);
    return -1;
}

}  // namespace

// The same subkind number means different things per kind: 5 has depth for a bar but not for a
// line or a pie. A kind not listed counts as flat.
int16_t previewHasDepth(int16_t kind, int16_t subkind) {
    switch (kind) {
        case kKindLine3d: return 1;
        case kKindLine: return subkind == 4 || subkind == 6 || subkind == 7;
        case kKindBar: return (subkind >= 5 && subkind <= 8) || subkind == 10;
        case kKindPie: return subkind == 3 || subkind == 6;
        case kKindSurface: return 1;
        case kKindPolar: return subkind == 1 || subkind == 2;
        default: return 0;
    }
}

// Starts from an empty state, which also clears the preview area and the drag flags, so the caller
// has to set the area afterwards.
void previewStateFromChart(const ChartDef *chart, PreviewState *s) {
    *s = PreviewState();
    s->pie = isPie(chart->kind) ? 1 : 0;
    s->hasDepth = previewHasDepth(chart->kind, chart->subkind);
    // The previous values start equal to the current ones, so an undo before the first change
    // alters nothing.
    s->azimuth = s->prevAzimuth = chart->viewAngles[0];
    s->elevation = s->prevElevation = chart->viewAngles[1];
    s->thirdAngle = chart->viewAngles[2];
    s->strength = static_cast<int16_t>(std::clamp<int32_t>(vyrRound(chart->viewSettings[3]), 0, 100));
    for (int i = 0; i < 3; ++i) {
        s->light[i] = chart->viewSettings[i];
        s->eye[i] = s->prevEye[i] = chart->viewpoint[i];
    }
    for (int i = 0; i < 6; ++i) s->extents[i] = chart->lastSceneExtents[i];
    const int32_t w = int32_t{s->extents[0]} - s->extents[1], h = int32_t{s->extents[2]} - s->extents[3];
    // Sizes are counted in units of 600, like the eye: a height of 3600 gives a limit of 3. The
    // scale is the larger side in these units, at least 1 so that it can be divided by.
    s->limitY = h / 2.0 / 600;
    s->scale = std::max(std::max(w, h) / 600.0, 1.0);
    s->halfWidth = w / 2 / 600;
    s->projection = s->pie ? 0 : static_cast<int16_t>(std::clamp<int16_t>(chart->projectionMode, 0, 3));
}

// The third angle is not written back, since nothing in the dialog changes it.
void previewStateToChart(const PreviewState &s, ChartDef *chart) {
    chart->viewAngles[0] = s.azimuth;
    chart->viewAngles[1] = s.elevation;
    chart->viewSettings[3] = s.strength;
    for (int i = 0; i < 3; ++i) {
        chart->viewSettings[i] = s.light[i];
        chart->viewpoint[i] = s.eye[i];
    }
    chart->projectionMode = s.projection;
}

SceneView previewView(const PreviewState &s) {
    SceneView v;
    v.eyeX = s.eye[0] * 600;
    v.eyeY = s.eye[1] * 600;
    v.distance = s.eye[2] * 600;
    v.projection = s.projection;
    v.angles[0] = vyrDegToRad(s.azimuth);
    v.angles[1] = vyrDegToRad(s.elevation);
    v.angles[2] = vyrDegToRad(s.thirdAngle);
    v.lightX = s.light[0] * 600;
    v.lightY = s.light[1] * 600;
    v.lightZ = s.light[2] * 600;
    v.intensity = s.strength;
    v.shading = 1;
    v.lighting = 1;
    // The oblique factors are the eye's sideways offset per unit of distance, so a distance of 0
    // has to be left out.
    if (s.eye[2] != 0) {
        v.f3x = s.eye[0] / s.eye[2];
        v.f3y = s.eye[1] / s.eye[2];
        v.f2x = v.f3x / 2;
        v.f2y = v.f3y / 2;
    }
    return v;
}

// Returns 1 when the current values stand and 0 when they were taken back. If an azimuth of 95
// turns a wall away and 80 was saved before it, 80 is in force again afterwards.
int16_t previewTransform(PreviewState *s, int16_t reason) {
    if (transformModel(s) == 0) return 1;
    if (reason == kPreviewEye)
        for (int i = 0; i < 3; ++i) s->eye[i] = s->prevEye[i];
    else if (reason == kPreviewAngles) {
        s->azimuth = s->prevAzimuth;
        s->elevation = s->prevElevation;
    } else {
        // A light or shading change cannot turn a wall away: what is seen
        // stays as it is, and nothing is undone.
        return 1;
    }
    // Once: what the previous values show is kept even if a wall is turned away.
    transformModel(s);
    return 0;
}

// Gives the new projection its own starting view. Choosing the current one returns early and so
// keeps an eye and angles the user has set.
void previewChooseProjection(PreviewState *s, int16_t projection) {
    const int16_t p = s->pie ? 0 : projection;
    if (p == s->projection) return;
    s->projection = p;
    const int32_t w = int32_t{s->extents[0]} - s->extents[1], h = int32_t{s->extents[2]} - s->extents[3];
    switch (p) {
        case 2:
        case 3:
            s->eye[0] = s->eye[1] = 10.0;
            s->eye[2] = 20.0;
            s->azimuth = s->elevation = 0;
            break;
        case 1:
            // The divisions are whole: a width of 7000 gives 11 * 2 = 22, and a height of 4000
            // gives 6 / 2 = 3.
            s->eye[0] = (w / 600) * 2;
            s->eye[1] = (h / 600) / 2;
            s->eye[2] = 40.0;
            s->azimuth = s->elevation = 0;
            break;
        default:
            if (s->hasDepth) {
                s->azimuth = 15;
                s->elevation = -30;
            }
    }
}

void placePreviewHandles(PreviewState *s) {
    const int16_t ax = s->area[0], ay = s->area[1], w = s->area[2], h = s->area[3];
    for (int16_t *r : {s->lightHandle, s->eyeHandle}) r[2] = r[3] = kHandleSize;
    // The light's -100 to 100 spans the area: at a width of 200 a light x of 50 lies at 150. Up is
    // positive for the light, so y is turned over.
    double lx = std::round((s->light[0] + 100) * w / 200), ly = std::round((100 - s->light[1]) * h / 200);
    const double clampedY = std::clamp(ly, kHandleSize / 2.0, h - kHandleSize / 2.0);
    lx = std::clamp(lx, kHandleSize / 2.0, w - kHandleSize / 2.0);
    if (clampedY != ly) {
        ly = clampedY;
        // This changes the light itself, not just its handle: at a height of 200 a light y of 100
        // would sit on the edge, is moved to 4.5 and becomes 95.5. For x only the handle is held
        // back.
        s->light[1] = -(ly * 200 / h - 100);
    }
    s->lightHandle[0] = static_cast<int16_t>(ax + lx - kHandleSize / 2);
    s->lightHandle[1] = static_cast<int16_t>(ay + ly - kHandleSize / 2);
    // The factors 0.5 and 1.0 must stay the same as in eyeFromHandle, which reverses this
    // placement.
    const double ex = eyeHandleOffset(s->eye[0], s->halfWidth, 0.5), ey = eyeHandleOffset(s->eye[1], s->limitY, 1.0);
    const double cx = (ex + s->scale) * w / (2 * s->scale), cy = (s->scale - ey) * h / (2 * s->scale);
    // Unlike the light handle, this one is not held inside the area, so a distant eye can put it
    // out of sight.
    s->eyeHandle[0] = clamp16(ax + cx - kHandleSize / 2);
    s->eyeHandle[1] = clamp16(ay + cy - kHandleSize / 2);
}

void lightFromHandle(PreviewState *s) {
    const double w = s->area[2], h = s->area[3];
    if (w <= 0 || h <= 0) return;
    // Half the handle size is added to get from its corner to its centre, undoing the subtraction
    // in placePreviewHandles. At a width of 200 a centre of 150 gives a light x of 50.
    const double cx = s->lightHandle[0] - s->area[0] + kHandleSize / 2, cy = s->lightHandle[1] - s->area[1] + kHandleSize / 2;
    s->light[0] = cx * 200 / w - 100;
    s->light[1] = -(cy * 200 / h - 100);
}

void eyeFromHandle(PreviewState *s) {
    const double w = s->area[2], h = s->area[3];
    if (w <= 0 || h <= 0) return;
    const double cx = s->eyeHandle[0] - s->area[0] + kHandleSize / 2, cy = s->eyeHandle[1] - s->area[1] + kHandleSize / 2;
    // The area spans -scale to scale: with scale 5 and a width of 200, a centre at 150 is an
    // offset of 2.5. eyeFromOffset then stretches what lies beyond the limit.
    const double ex = cx * 2 * s->scale / w - s->scale, ey = -(cy * 2 * s->scale / h - s->scale);
    s->eye[0] = eyeFromOffset(ex, s->halfWidth, 0.5);
    s->eye[1] = eyeFromOffset(ey, s->limitY, 1.0);
}

// Null unless the dialog is running; the pointer must not be kept after it closes.
const PreviewState *shownPreview() { return g_shown; }

int16_t previewGrey(const ScenePrimitive &p) {
    const int32_t index = std::clamp<int32_t>(p.attribute, 0, kPreviewGreys);
    // Index 0 is white at 255 and 8 is black at 0; 4 gives 255 - 127 = 128.
    return static_cast<int16_t>(255 - index * 255 / kPreviewGreys);
}

// Returns 1 once the dialog has run, after Cancel as well, and 0 when it could not be opened.
int view3dDialog(VyrWindow *window) {
    ChartDef *chart = chartBeingEdited(window);
    if (!chart) return 0;
    // The window's own chart being drawn reads the view this dialog writes.
    if (chartThreadBusy && chartBeingDrawn() == window) {
        vyrAlertBeep(kAlertChartBusy);
        return 0;
    }
    auto *d = new (std::nothrow) View3dDialog();
    if (!d) {
        vyrAlert(kAlertNoMemory, 0);
        return 0;
    }
    // Deletes the dialog on every return from here on. The loaded form is freed separately, by the
    // vyrFormFree call on each path after the load.
    struct Free {
        View3dDialog *d;
        ~Free() { delete d; }
    } owner{d};
    d->chart = chart;
    if (!vyrFormLoad(&d->form, "RSCROT", 0, view3dEvent)) return 0;
    VyrForm *f = &d->form;
    f->helpPanel = kPreviewHelpPanel;
    previewStateFromChart(chart, &d->state);
    PreviewState &s = d->state;
    vyrObjSetUserDraw(f, kRotPreview, previewPaint, previewMouse, d);
    vyrObjSetLimits(f, kRotElevation, 0, 90);
    vyrObjSetLimits(f, kRotAzimuth, 0, 90);
    vyrObjSetLimits(f, kRotDistance, 1, 100);
    vyrObjSetLimits(f, kRotLightZ, 1, 100);
    vyrObjSetLimits(f, kRotStrength, 0, 100);
    const VyrObject &preview = f->tree[kRotPreview];
    // Leaves a margin inside the object. The size is at least 1 because the handle positions are
    // converted back by dividing by it.
    s.area[0] = 2;
    s.area[1] = 0;
    s.area[2] = static_cast<int16_t>(std::max(preview.w - 4, 1));
    s.area[3] = static_cast<int16_t>(std::max(preview.h - 6, 1));
    vyrListAttach(&d->projections, f, kRotProjection);
    const StringId names[] = {kStrProjectionParallel, kStrProjectionPerspective, kStrProjectionObliqueHalf,
                              kStrProjectionObliqueFull};
    for (int16_t i = 0; i < 4; ++i)
        if (!vyrListInsert(&d->projections, i, vyrGetString(names[i]))) {
            vyrFormFree(f);
            vyrAlert(kAlertNoMemory, 0);
            return 0;
        }
    vyrListSelect(&d->projections, s.projection, 1);
    // The spin fields hold whole numbers: the eye distance and light depth
    // are rounded as shown.
    s.eye[2] = std::clamp<double>(vyrRound(s.eye[2]), 1, 100);
    s.light[2] = std::clamp<double>(vyrRound(s.light[2]), 1, 100);
    // showFields leaves the strength out, so it is set here.
    vyrObjSetInt(f, kRotStrength, s.strength);
    showFields(d);
    // Builds the first model before anything is painted. The saved angles still equal the current
    // ones, so a stored view with a wall turned away is shown as it is.
    previewTransform(&s, kPreviewAngles);
    placePreviewHandles(&s);
    g_shown = &s;
    const int16_t exit = vyrFormDo(f, kRotStrength);
    g_shown = nullptr;
    s.model.clear();
    // Until here only the state has changed, so Cancel leaves the chart as it was. The chart is
    // filled before the redraw below, which needs the new view.
    if (exit == kRotOk) previewStateToChart(s, chart);
    vyrFormFree(f);
    if (exit == kRotOk) redrawChartIfAuto(window);
    return 1;
}
