/*
 * Answers requests from the drawing objects with fixed values, or passes them to a document
 * callback or another module. The two answer variables can be set by other code.
 */
#include "app/drawing/editor_standins.h"

#include "app/drawing/drawcoord.h"
#include "app/drawing/groups.h"
#include "layer/graphics/vyrfont.h"

int16_t standinWarnBeforeChartChange = 1;
int16_t standinDetachAnswer = 1;

void standinPageFormatDefaults() {}

void standinPreferredText(int16_t *font, int16_t *size) {
    *font = vyrFontFind(0, 0, "*");
    *size = 12;
}

void refreshSelectionMarks(DrawingDoc *doc) {
    if (doc && doc->paintSelectionMarks) doc->paintSelectionMarks(doc, nullptr);
}

void drawSelectionMarks(DrawingDoc *doc) { refreshSelectionMarks(doc); }

void deleteObject(DrawingDoc *doc, GraphicObject *object) {
    if (!doc || !object) return;
    // The members are released while the group's record still exists, because its handle is read
    // from that record.
    if (object->type == kObjGroup && groupOwnHandle(object) > 0) releaseGroupMembers(doc->objects, object);
    deleteObjectRecord(doc->objects, object);
}

int16_t confirmChartDetach(VyrWindow *, int16_t, int16_t, int16_t) { return standinDetachAnswer; }

int16_t isInRotateMode(const DrawingDoc *doc) { return doc && doc->currentTool == kToolRotate; }

void recomputeVisibleArea(DrawingDoc *doc) { clipToVisiblePage(doc); }
