#pragma once
// What the drawing objects ask of parts of the editor and the chart core
// that are not built yet, each doing the least its caller needs. Each later
// piece of work moves its own function out of here.
#include <cstdint>

#include "app/drawing/drawdoc.h"
#include "app/drawing/objgeom.h"

// Page-format defaults: none kept yet.
void standinPageFormatDefaults();
// The text font and size the preferences name: the default face, 12 points.
void standinPreferredText(int16_t *font, int16_t *size);
// The preference that warns before chart objects are changed (on by default).
extern int16_t standinWarnBeforeChartChange;

// Selection marks: erased and drawn through the document's painter, if any.
void refreshSelectionMarks(DrawingDoc *doc);
void drawSelectionMarks(DrawingDoc *doc);
// Deletes one object: a group's handle is dropped, and members that stay
// behind (locked ones) leave the group for its parent, so that no member
// keeps a handle that may be given to another group.
void deleteObject(DrawingDoc *doc, GraphicObject *object);

// Whether ungrouping a chart part detaches the chart from its data: the
// question is not built yet, so the answer set here (1, detach) is given.
extern int16_t standinDetachAnswer;
int16_t confirmChartDetach(VyrWindow *window, int16_t elementId, int16_t subId, int16_t command);
// The rotate mode runs while its tool is the current one.
int16_t isInRotateMode(const DrawingDoc *doc);
// The visible area of the editor's coordinates: nothing kept yet.
void recomputeVisibleArea(DrawingDoc *doc);
