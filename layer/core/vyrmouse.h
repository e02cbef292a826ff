#pragma once
// Mouse pointer shapes: 0 arrow, 1 wait, 2 text, 3 size, 4 move, 5-8 size
// directions, 9 and 10 the program's own pointers; any other shape is the wait pointer.
#include <cstdint>

void vyrMouseShape(int16_t shape);
void vyrMouseRestore();

// System values: 2 the pixel height of 8 vertical dialog units, 3 caret blinks
// a second, 4 scroll repeats a second; 0 for any other item.
int16_t vyrSysMetric(int16_t item);
