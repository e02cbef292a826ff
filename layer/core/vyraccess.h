#pragma once
// What a form shows, read and set by (form, object number). Each call keeps
// the object's record in the tree and its control in step; while the form is
// open, a call that leaves the object's state as it was does not touch the
// control. For an object without a control the control step does nothing.
#include <cstdint>

#include "layer/core/vyrform.h"
#include "layer/core/vyrobject.h"

struct VyrRect;

// State and visibility.
int vyrObjIsSelected(VyrForm *form, int16_t n);
int vyrObjIsFixedScale(VyrForm *form, int16_t n);
// Selecting a radio button first deselects its radio siblings.
void vyrObjSelect(VyrForm *form, int16_t n, int16_t on);
// 0 off, 1 on, -1 the third state; other values change nothing.
void vyrObjSetTriState(VyrForm *form, int16_t n, int16_t v);
int16_t vyrObjGetTriState(VyrForm *form, int16_t n);
void vyrObjEnable(VyrForm *form, int16_t n, int16_t on);
// The list ends with a negative number.
void vyrObjEnableList(VyrForm *form, const int16_t *list, int16_t on);
void vyrObjShow(VyrForm *form, int16_t n, int16_t visible);

// Texts and numbers. The title object's text is the window title.
void vyrObjSetText(VyrForm *form, int16_t n, const char *text);
// At most max - 1 characters and a terminating zero (a negative max means 80);
// the length copied.
int16_t vyrObjGetText(VyrForm *form, int16_t n, char *buffer, int16_t max);
void vyrObjSetTextLimit(VyrForm *form, int16_t n, int16_t limit);
// Selects the whole text of an edit field, so that typing replaces it.
void vyrObjSelectText(VyrForm *form, int16_t n);
int vyrObjSelectAll(VyrForm *form, int16_t n);
void vyrObjSetCursor(VyrForm *form, int16_t n, int16_t position);
double vyrObjGetReal(VyrForm *form, int16_t n);
// Formats one double with a printf format, bounded to 100 bytes.
void vyrObjSetRealf(VyrForm *form, int16_t n, const char *format, double value);
// A spin button's value is clamped to its limits (and shown clamped).
int32_t vyrObjGetInt(VyrForm *form, int16_t n);
void vyrObjSetInt(VyrForm *form, int16_t n, int32_t value);
// Spin buttons: the limits reach the control with the next vyrObjSetInt.
void vyrObjSetLimits(VyrForm *form, int16_t n, int16_t lower, int16_t upper);

// Images, user drawing and notebooks. Colours are red, green, blue bytes;
// a null background leaves the image's background transparent.
void vyrObjSetImage(VyrForm *form, int16_t n, const uint8_t *foreground, const uint8_t *background);
void vyrObjSetUserDraw(VyrForm *form, int16_t n, VyrUserDrawFn draw, VyrUserEventFn event, void *userData);
// A notebook's current page: its position in the page list, -1 when that
// page is not in the list, 0 before any page was selected.
int16_t vyrObjGetListSel(VyrForm *form, int16_t n);
void vyrObjNotebookTurn(VyrForm *form, int16_t n, int16_t page);

// Focus and painting.
int vyrObjFocus(VyrForm *form, int16_t n);
// Moves an object and its control to x, y relative to its parent, in pixels as
// the tree holds them (forms laid out again as their window changes size).
void vyrObjSetPos(VyrForm *form, int16_t n, int16_t x, int16_t y);
// Makes an exit button the one Enter answers, in place of the tree's default.
void vyrObjSetDefault(VyrForm *form, int16_t n);
void vyrObjRedraw(VyrForm *form, int16_t n);
// The rectangle in the object's coordinates (top-left origin); null: all of it.
void vyrObjRedrawRect(VyrForm *form, int16_t n, const VyrRect *rect);
void vyrObjFlushPaint(VyrForm *form, int16_t n);
// Where the form build puts the control: its left edge and its bottom edge
// counted upwards in the client area.
void vyrObjClientPos(VyrForm *form, int16_t n, int16_t *x, int16_t *y);
