#pragma once
// The in-place editor of a straight line's two end points, and the rules
// that editor modes share: an override handler of the window that lives
// until a click away from the object, a chosen tool or a closing window,
// answering the menu states alone so that editing commands wait.
#include <cstdint>

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;
struct VyrWindow;

// The line class's edit slot; 0 when the editor could not open.
int16_t openLineEndEditor(DrawingDoc *doc, GraphicObject *line, int16_t x, int16_t y);
int lineEndEditorOpen(const VyrWindow *window);

// The menu states every editor mode gives: only viewing commands stay on.
int32_t editorMenuState(VyrWindow *window, int16_t command);

void initLineEditSlots(GraphicClass *classes);
