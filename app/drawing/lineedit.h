#pragma once
// The in-place editor of a straight line's two end points, and the rules
// that editor modes share: an override handler of the window that lives
// until a click away from the object, a chosen tool or a closing window,
// answering the menu states alone so that editing commands wait.
#include <cstdint>

#include "layer/core/vyrwin.h"

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;

// The line class's edit slot; 0 when the editor could not open.
int16_t openLineEndEditor(DrawingDoc *doc, GraphicObject *line, int16_t x, int16_t y);
int lineEndEditorOpen(const VyrWindow *window);

// A click away from the edited object, after the editor closed: the mode
// ends and the click goes to the ordinary dispatch.
void redispatchClick(VyrWindow *window, const VyrMouseEvent *mouse);
// A chosen tool, a close query or a destroyed window closes an editor (close
// gives the object to select after a tool was chosen); false for other events.
bool editorModeEnd(VyrWindow *window, DrawingDoc *doc, int32_t event, intptr_t p1, intptr_t p2,
                   GraphicObject *(*close)(), int32_t *result);
// The menu states every editor mode gives: only viewing commands stay on.
int32_t editorMenuState(VyrWindow *window, int16_t command);

void initLineEditSlots(GraphicClass *classes);
