#include "app/drawing/rotatemode.h"

#include <algorithm>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/palette.h"
#include "app/drawing/transform.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "resources/zelk_ids.h"

namespace {

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Half the side of the centre mark: 7 pixels in page units.
int16_t markHalf(const DrawingDoc *doc) { return doc->screenVgc ? vyrVgcMapX(doc->screenVgc, 1, 7) : int16_t{0}; }

VyrRect markBox(const DrawingDoc *doc, int16_t x, int16_t y) {
    const int16_t m = markHalf(doc);
    return VyrRect{clamp16(int32_t{x} - m), clamp16(int32_t{y} - m), clamp16(2 * int32_t{m} + 1),
                   clamp16(2 * int32_t{m} + 1)};
}

}  // namespace

void enterRotateMode(VyrWindow *window) { refuseTool(window); }

int16_t isInRotateMode(const DrawingDoc *doc) { return doc && doc->currentTool == kToolRotate; }

void rotationPivot(const DrawingDoc *doc, int16_t *x, int16_t *y) {
    if (!doc || !x || !y) return;
    VyrRect b{0, 0, 0, 0};
    selectionBounds(doc->objects, &b, 1);
    const int32_t column = doc->alignment & 12, row = doc->alignment & 3;
    const auto floorHalf = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    *x = clamp16(column == 4 ? b.x + floorHalf(b.w - 1) : column == 8 ? b.x + b.w - 1 : b.x);
    *y = clamp16(row == 1 ? b.y + floorHalf(b.h - 1) : row == 2 ? b.y + b.h - 1 : b.y);
}

int16_t rotateSelection(DrawingDoc *doc, int16_t angle, int16_t x, int16_t y) {
    if (!doc || !doc->objects || !confirmChartEdit(doc)) return 0;
    VyrRect box = markBox(doc, doc->rotationCentreX, doc->rotationCentreY);
    VyrRect shown{0, 0, 0, 0};
    selectionBounds(doc->objects, &shown, 1);
    vyrRectUnion(&box, &shown);
    doc->rotationCentreX = x;
    doc->rotationCentreY = y;
    const VyrRect mark = markBox(doc, x, y);
    vyrRectUnion(&box, &mark);
    {
        const VyrWaitPointer wait;
        ObjRotation r{};
        vyrRotInit(x, y, angle, &r);
        // A turned shape may become a path and move: it is fetched again by its index.
        for (int32_t i = 1, n = objListCount(doc->objects, 0); i <= n; ++i) {
            auto *o = static_cast<GraphicObject *>(objListGet(doc->objects, i));
            const GraphicClass *c = classOf(o);
            if (!o || objListIsDeleted(o) || !isObjectSelected(o) || !c || !c->rotate) continue;
            if (!c->rotate(doc, o, &r)) break;
            if (auto *turned = static_cast<GraphicObject *>(objListGet(doc->objects, i))) updateObjectBounds(doc, turned);
        }
    }
    doc->modified = 1;
    refreshSelectedGroupBounds(doc->objects);
    VyrRect after{0, 0, 0, 0};
    selectionBounds(doc->objects, &after, 1);
    vyrRectUnion(&box, &after);
    invalidateObjectRect(doc, &box);
    return 1;
}

void rotateByStep(DrawingDoc *doc) {
    if (!doc || doc->selectionCount <= 0) return;
    int16_t x = 0, y = 0;
    rotationPivot(doc, &x, &y);
    rotateSelection(doc, doc->rotateStep, x, y);
}
