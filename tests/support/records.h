#pragma once
// Equality and printing for the layer's point and rectangle records, so a
// test compares whole records and a failure shows them:
//   EXPECT_EQ(rect, (VyrRect{1, 2, 30, 40}));
#include <ostream>

#include "layer/core/vyrrect.h"

inline bool operator==(const VyrRect &a, const VyrRect &b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const VyrRectl &a, const VyrRectl &b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
inline bool operator==(const VyrBox &a, const VyrBox &b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline bool operator==(const VyrPoint &a, const VyrPoint &b) { return a.x == b.x && a.y == b.y; }

inline void PrintTo(const VyrRect &r, std::ostream *os) {
    *os << "VyrRect{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
inline void PrintTo(const VyrRectl &r, std::ostream *os) {
    *os << "VyrRectl{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
inline void PrintTo(const VyrBox &b, std::ostream *os) {
    *os << "VyrBox{" << b.x1 << ", " << b.y1 << ", " << b.x2 << ", " << b.y2 << "}";
}
inline void PrintTo(const VyrPoint &p, std::ostream *os) { *os << "VyrPoint{" << p.x << ", " << p.y << "}"; }
