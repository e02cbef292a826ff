#pragma once
// The selection of a drawing: the selected bits of its objects with the
// document's count, their marks, and the selection commands.
#include <cstdint>

#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct GraphicObject;
struct ObjectList;

// The record at an index 1..count of the list, or null when it is deleted
// or there is none.
GraphicObject *liveObjectAt(const ObjectList *list, int32_t index);
// The selection's bounds without the lines' margins: the box its handles mark.
VyrRect selectionBox(const DrawingDoc *doc);
// The selected object under a page point inside that box, or null.
GraphicObject *selectedObjectAt(DrawingDoc *doc, int16_t x, int16_t y);

void setSelected(DrawingDoc *doc, GraphicObject *object, int16_t on);
void markGroupMembers(DrawingDoc *doc, GraphicObject *group, int16_t on);
void selectObject(DrawingDoc *doc, GraphicObject *object, int16_t on);
int16_t toggleSelection(DrawingDoc *doc, GraphicObject *object);
void deselectAll(DrawingDoc *doc);
// Calls the document's marks painter within a device box (null: everywhere) while anything is selected.
void refreshSelectionMarks(DrawingDoc *doc, const VyrRect *deviceBox);
void paintSelectionMarks(DrawingDoc *doc, const VyrRect *deviceBox);
void selectLastCreated(DrawingDoc *doc);
void selectAll(DrawingDoc *doc);
void selectInRect(DrawingDoc *doc, const VyrRect *box);
int rectInside(const VyrRect *a, const VyrRect *b);
int selectNextOrPrevious(DrawingDoc *doc, int16_t mode, int16_t direction);
int32_t stepToVisibleObject(DrawingDoc *doc, int32_t index, int32_t step, int32_t stop);
// Deletes one object: a group's handle is dropped, and members that stay
// behind (locked ones) leave the group for its parent, so that no member
// keeps a handle that may be given to another group.
void deleteObject(DrawingDoc *doc, GraphicObject *object);
void deleteSelection(DrawingDoc *doc);
void clearDrawing(DrawingDoc *doc, int16_t redraw);
