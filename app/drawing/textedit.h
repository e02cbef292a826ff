#pragma once
// The in-place text editor and the text tool: a line typed with a caret,
// "_" and "^" marking the next character as sub- or superscript, Enter
// storing the line as one text object and starting the next below it.
#include <cstdint>

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;
struct VyrWindow;

// The text class's edit slot, and with a null object a new text at (x, y); 0 when it could not open.
int16_t openTextEditor(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y);
void startTextTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
int textEditorOpen(const VyrWindow *window);
// What the open editor holds, for the window's tests; null and -1 when none is open.
const char *textEditorBuffer();
int16_t textEditorCaret();

void initTextEditSlots(GraphicClass *classes);
