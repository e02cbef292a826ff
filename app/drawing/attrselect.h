#pragma once
// What the attribute commands share: changing the selected objects with one
// repaint of what they covered before and after, and selecting every object
// that matches what a dialog showed.
#include <cstdint>
#include <functional>

struct DrawingDoc;
struct GraphicObject;

// Confirms a change of chart parts first (refused: 0, nothing happens). Each
// selected, unlocked object goes to change, which answers whether it changed
// it; changed objects get their bounds again. When something changed and the
// box is wider than 0, the document is marked modified and the box repainted.
// The number of objects changed.
int32_t changeSelectedObjects(DrawingDoc *doc, const std::function<bool(GraphicObject *)> &change);
// Every unselected object that matches has its top-level object selected
// with marks, when that is not selected yet.
void selectMatchingObjects(DrawingDoc *doc, const std::function<bool(const GraphicObject *)> &matches);
// The first object whose flag bit 0 or 1 is set and that passes the test, or null.
GraphicObject *firstSelected(DrawingDoc *doc, const std::function<bool(const GraphicObject *)> &test);
// Calls visit for every object whose flag bit 0 or 1 is set, in list order.
void forEachSelected(DrawingDoc *doc, const std::function<void(GraphicObject *)> &visit);
