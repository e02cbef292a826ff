#pragma once
// What a mouse press in a drawing window does: the selection tool's click,
// the move drag, the handle resize and the rubber band, the drag tools that
// make lines and boxes, and the exclusive-or ghosts they all draw with.
// A mode is an override handler of the window that lives from the press to
// the next button event; Escape, a closing window or one that loses the
// focus (and with it the capture) cancel it with the drawing unchanged.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct GraphicClass;
struct GraphicObject;
struct VyrMouseEvent;
struct VyrVgc;
struct VyrWindow;

// A mode of another part: its pointer moves, its button events (null: a left
// release applies, any other ends it unapplied) and its end, also the end
// that Escape, a closing window or a lost focus force (apply false).
using MouseModeTrack = void (*)(DrawingDoc *doc, VyrWindow *window, const VyrMouseEvent *mouse);
using MouseModeButton = void (*)(DrawingDoc *doc, const VyrMouseEvent *mouse);
using MouseModeFinish = void (*)(DrawingDoc *doc, bool apply);
using MouseModeGhost = void (*)(DrawingDoc *doc);
void beginMouseMode(DrawingDoc *doc, MouseModeTrack track, MouseModeButton button, MouseModeFinish finish,
                    MouseModeGhost ghost);
// Draws a ghost again where a repaint (device box, null everywhere) has covered it.
void drawInRepaintedPart(DrawingDoc *doc, const VyrRect *update, MouseModeGhost draw);
// Capture released, the handler put back, and the selection tool current again.
void endMouseMode(DrawingDoc *doc);

// One pixel, no ends, exclusive-or: drawn twice, a ghost leaves the image as it was.
void setGhostPen(VyrVgc *vgc);
// A polyline in the ghost pen, the context's pen kept.
void drawGhostLine(VyrVgc *vgc, int16_t n, const VyrPoint *points);
// The box's outline as a closed polyline, with the dotted ghost pen.
void drawGhostRect(VyrVgc *vgc, const VyrRect *box);

void selectToolClick(DrawingDoc *doc, int16_t gesture, int16_t x, int16_t y);
void startTool(DrawingDoc *doc, int16_t type, int16_t x, int16_t y);
// The reshape tool: opens the editor of a free line, polyline or path; 1 when one opened.
int16_t reshapeClick(DrawingDoc *doc, int16_t gesture, int16_t x, int16_t y);
void startMoveDrag(DrawingDoc *doc, GraphicObject *pressed, int16_t x, int16_t y);
void startHandleResize(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y, int16_t handle);
void startRubberBand(DrawingDoc *doc, const VyrRect *box);
// Ends whichever mode runs in the window (its ghost erased, nothing changed); 1 if one ran.
int cancelMouseMode(VyrWindow *window);
int mouseModeRunning(const VyrWindow *window);

// Drag tools of the line, rectangle and rounded rectangle classes.
void startLineTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t tolerance);
void startBoxTool(DrawingDoc *doc, int16_t kind, int16_t x, int16_t y, int16_t tolerance);

// The ghost and start-tool slots of the classes.
void initGhostSlots(GraphicClass *classes);
