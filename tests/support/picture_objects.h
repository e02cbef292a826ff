#pragma once
// What an imported picture left in a drawing, for the importers' tests.
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"

namespace testsupport {

// The drawing's objects in their order, the picture's group records left out.
inline std::vector<const GraphicObject *> pictureShapes(const DrawingDoc *doc) {
    std::vector<const GraphicObject *> out;
    for (int32_t i = 1, n = objListCount(doc->objects, 1); i <= n; ++i) {
        const auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (o->type != kObjGroup) out.push_back(o);
    }
    return out;
}

// An object's points as it draws them.
inline std::vector<VyrPoint> objectPoints(const GraphicObject *o) {
    std::vector<VyrPoint> p(static_cast<size_t>(o->value1 / 2 + 1));
    p.resize(static_cast<size_t>(expandPoints(o, p.data()) + 1));
    return p;
}

}  // namespace testsupport
