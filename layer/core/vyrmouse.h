#pragma once
// Mouse pointer shapes: 0 arrow, 1 wait, 2 text, 3 size, 4 move, 5-8 size
// directions, 9 and 10 the program's own pointers; any other shape is the wait pointer.
#include <cstdint>

constexpr int16_t kPointerArrow = 0;
constexpr int16_t kPointerWait = 1;
constexpr int16_t kPointerText = 2;
constexpr int16_t kPointerSize = 3;
constexpr int16_t kPointerMove = 4;
constexpr int16_t kPointerSizeNWSE = 5;
constexpr int16_t kPointerSizeNESW = 6;
constexpr int16_t kPointerSizeWE = 7;
constexpr int16_t kPointerSizeNS = 8;
constexpr int16_t kPointerCross = 9;
constexpr int16_t kPointerHand = 10;

void vyrMouseShape(int16_t shape);
void vyrMouseRestore();

// The wait pointer while it lives; the pointer shown before, after.
class VyrWaitPointer {
public:
    VyrWaitPointer() { vyrMouseShape(kPointerWait); }
    ~VyrWaitPointer() { vyrMouseRestore(); }
    VyrWaitPointer(const VyrWaitPointer &) = delete;
    VyrWaitPointer &operator=(const VyrWaitPointer &) = delete;
};

// System values: 2 the pixel height of 8 vertical dialog units, 3 caret blinks
// a second, 4 scroll repeats a second; 0 for any other item.
int16_t vyrSysMetric(int16_t item);
