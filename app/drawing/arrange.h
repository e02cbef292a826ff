#pragma once
// The arrange commands of the drawing window: the selection to the front or
// the back of the drawing, locked or unlocked, aligned and distributed.
#include <cstdint>

struct DrawingDoc;
struct GraphicObject;
struct ObjectList;

// The align dialog's choices, its radio buttons' object numbers.
enum : int16_t {
    kAlignLeft = 3, kAlignCentreX = 4, kAlignRight = 5, kDistributeX = 6, kAlignKeepX = 7,
    kAlignTop = 9, kAlignCentreY = 10, kAlignBottom = 11, kDistributeY = 12, kAlignKeepY = 13,
};

// Forward and Back: the selected records (group members with their group)
// to the end or the front of the list, keeping their order.
void bringSelectionToFront(DrawingDoc *doc);
void sendSelectionToBack(DrawingDoc *doc);
// With repaint the area is repainted, else the marks are painted again.
void lockSelection(DrawingDoc *doc, int16_t repaint);
void unlockSelection(DrawingDoc *doc, int16_t repaint);

// The reference values of an alignment into out (two for a distribution:
// the smallest and the largest centre); the number of reference objects.
int32_t alignReference(const ObjectList *list, int16_t horizontal, int16_t vertical, int32_t out[4]);
void alignSelection(DrawingDoc *doc, int16_t horizontal, int16_t vertical);
// The object's move slot, and for a group the same for all its members.
void moveObjectWithMembers(DrawingDoc *doc, GraphicObject *object, int16_t dx, int16_t dy);
int compareByLeft(const void *a, const void *b);
int compareByTop(const void *a, const void *b);
