#pragma once
// Rectangle records of the layer, their conversions and set operations.
#include <cstdint>

// Covers x .. x + w - 1 and y .. y + h - 1; a width or height of 0 or less is empty.
struct VyrRect {
    int16_t x, y, w, h;
};

// Two corners, both inside the rectangle.
struct VyrBox {
    int16_t x1, y1, x2, y2;
};

// VyrRect with wide fields, for geometry that outgrows 16 bits.
struct VyrRectl {
    int32_t x, y, w, h;
};

struct VyrPoint {
    int16_t x, y;
};

// Up to four rectangles covering a symmetric difference.
struct VyrRectlDiff {
    int16_t count;
    VyrRectl rects[4];
};

void vyrRectSet(int16_t x, int16_t y, int16_t w, int16_t h, VyrRect *out);
void vyrRectToBox(const VyrRect *rect, VyrBox *out);
void vyrBoxToRect(const VyrBox *box, VyrRect *out);
void vyrBoxSet(int16_t x, int16_t y, int16_t w, int16_t h, VyrBox *out);
void vyrRectToPolygon(const VyrRect *rect, VyrPoint points[5]);
int vyrRectHasPoint(int16_t px, int16_t py, const VyrRect *rect);
// a grows to hold b; an a of zero width or height simply becomes b.
void vyrRectUnion(VyrRect *a, const VyrRect *b);
// b becomes the intersection; 1 when it is not empty.
int vyrRectIntersect(const VyrRect *a, VyrRect *b);

void vyrRectFromRectl(VyrRect *out, const VyrRectl *in);
void vyrRectToRectl(VyrRectl *out, const VyrRect *in);
void vyrRectlUnion(VyrRectl *out, const VyrRectl *a, const VyrRectl *b);
int vyrRectlIntersect(VyrRectl *out, const VyrRectl *a, const VyrRectl *b);
void vyrRectlDifference(VyrRectlDiff *out, const VyrRectl *a, const VyrRectl *b);
