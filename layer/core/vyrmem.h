#pragma once
// Memory, arithmetic, colour and code-page services of the layer.
#include <cstdint>

// Zero-filling allocator; vyrFree accepts null.
void *vyrMalloc(int32_t size);
void *vyrRealloc(void *block, int32_t newSize, int32_t oldSize);
// As vyrRealloc, but what an existing block gains is left as it is (not
// cleared, so not touched): for callers that set what they use themselves.
void *vyrResize(void *block, int32_t newSize, int32_t oldSize);
void vyrFree(void *block);
// Gives the whole pages inside a block back to the system before it is freed,
// bytes on from `at` (within the block, at least 64 bytes past its start and
// before its end, where the allocator keeps its own records). The block reads
// as zeros there afterwards and is still freed with vyrFree.
void vyrMemRelease(void *at, int64_t bytes);
void *vyrAlloc2D(int32_t rows, int32_t columns, int32_t elementSize);
void vyrFree2D(void *block);
// Tests only: the next call of vyrMalloc, vyrRealloc or vyrAlloc2D that
// would allocate fails as if memory were exhausted.
void vyrMemFailNext();
// For allocators that hand out memory they already hold: 1 when the next
// allocation was asked to fail, and the request is used up as if it had.
int vyrMemTakeFailure();
// The most memory the process can hold (physical memory, or an address-space
// limit). Tests may set it lower; 0 gives back the machine's.
uint64_t vyrMemCeiling();
void vyrMemSetCeiling(uint64_t bytes);

int16_t vyrMulDiv(int16_t a, int16_t b, int16_t c);
int16_t vyrMulDivRound(int16_t a, int16_t b, int16_t c);
int16_t vyrMulDivRoundAway(int16_t a, int16_t b, int16_t c);
void vyrSortShorts(int16_t *values, int32_t count);
int32_t vyrRound(double x);
int32_t vyrRoundB(double x);
double vyrPow(double x, double y);
double vyrDegToRad(double x);
double vyrRadToDeg(double x);
double vyrGradToRad(double x);
double vyrRadToGrad(double x);

void vyrBeep();
void vyrStrInsertChar(char *text, int32_t position, char c);
void vyrStrDeleteChar(char *text, int32_t position);
void vyrSwap16(void *twoBytes);

struct VyrRgb {
    uint8_t red, green, blue;
};
void vyrRgbToHsv(VyrRgb rgb, int16_t *hue, int16_t *saturation, int16_t *value);
void vyrHsvToRgb(int16_t hue, int16_t saturation, int16_t value, VyrRgb *out);
void vyrRgbTint(VyrRgb *out, VyrRgb rgb, int16_t factor);
void vyrRgbAdd(VyrRgb *inOut, VyrRgb other);
void vyrRgbSub(VyrRgb *inOut, VyrRgb other);

void vyrToPmCodepage(char *text);
char vyrCharToPm(char c);
void vyrFromPmCodepage(char *text);
char vyrCharFromPm(char c);
int32_t vyrTextToPm(char *text);

// The layer's 8-bit character set as Unicode code points, one per byte value;
// installed into the platform at start-up so that text converts at its edge.
const uint16_t *vyrCharsetUnicodeTable();
// The code point of a byte of Windows code page 1252; 0 for its five unassigned bytes.
uint16_t vyrAnsiUnicode(unsigned char b);
