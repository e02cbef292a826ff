#pragma once
// Groups and chart groups: resolving the temporary ids of a batch of new
// objects, the group and ungroup commands, and removing a chart's groups
// before it is drawn again. Each walks the list once, whatever the number
// of groups.
#include <cstdint>

#include "app/drawing/drawdoc.h"

void initGroupSlots(GraphicClass *classes);

// The union of the bounds of the group's members (empty when none).
void groupBounds(const ObjectList *list, GraphicObject *group);
int16_t resolveGroup(ObjectList *list, GraphicObject *group);
int32_t finishGroups(DrawingDoc *doc);
void finishGroupEdit(DrawingDoc *doc);
int16_t groupSelection(DrawingDoc *doc);
void ungroupSelection(DrawingDoc *doc);
void removeChartGroups(DrawingDoc *doc, int16_t repaint);
void removeChartGroupsOfWindow(VyrWindow *window, int16_t repaint);
int16_t chartElementEditSlot(DrawingDoc *doc, GraphicObject *group, int16_t x, int16_t y);
void refreshSelectedGroupBounds(ObjectList *list);

// Members of the group leave it for its parent group (or the top level).
void releaseGroupMembers(ObjectList *list, GraphicObject *group);
// A group's handle is dropped and the record marked deleted; members untouched.
void deleteObjectRecord(ObjectList *list, GraphicObject *object);
