/*
 * Keeps elements of one fixed byte size in a single heap block, and replaces heap strings.
 * Insertion goes through vyrArrayResize and removal copies into a smaller block, so both can move
 * the storage and make earlier element addresses stale. The fields change only once the new block
 * exists, so a failed allocation leaves the array as it was. vyrArrayInit must come first, since
 * the other calls rely on the fields it sets.
 */
#include "layer/core/vyrarray.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "layer/core/vyrmem.h"

namespace {

char *bytes(VyrArray *array) { return static_cast<char *>(array->data); }

// Byte size of n elements, or -1 when it does not fit the allocator's size.
int64_t storageSize(const VyrArray *array, int32_t n) {
    // The product is taken in 64 bits so that it cannot wrap: 600,000,000 elements of 4 bytes give
    // 2,400,000,000, which is above INT32_MAX and becomes -1.
    const int64_t size = int64_t{n} * array->elementSize;
    return size > INT32_MAX ? -1 : size;
}

bool inside(const void *p, const void *begin, size_t length) {
    // std::less orders pointers into unrelated blocks too, where a plain < promises nothing.
    auto less = std::less<const void *>();
    const auto *b = static_cast<const char *>(begin);
    return begin && !less(p, b) && less(p, b + length);
}

}  // namespace

VyrArray *vyrArrayInit(VyrArray *array, int32_t elementSize) {
    if (!array) return nullptr;
    array->data = nullptr;
    array->elementSize = elementSize;
    array->count = 0;
    return array;
}

int vyrArrayResize(VyrArray *array, int32_t newCount) {
    if (!array || newCount < 0) return 0;
    if (newCount == 0) {
        vyrFree(array->data);
        array->data = nullptr;
        array->count = 0;
        return 1;
    }
    if (array->elementSize <= 0) return 0;
    const int64_t newSize = storageSize(array, newCount);
    if (newSize < 0) return 0;
    void *data = vyrRealloc(array->data, static_cast<int32_t>(newSize),
                            static_cast<int32_t>(storageSize(array, array->count)));
    if (!data) return 0;
    array->data = data;
    array->count = newCount;
    return 1;
}

void *vyrArrayAt(VyrArray *array, int32_t i) {
    return bytes(array) + static_cast<std::ptrdiff_t>(i) * array->elementSize;
}

void *vyrArrayPtr(VyrArray *array, int32_t i) {
    void *p = nullptr;
    std::memcpy(&p, vyrArrayAt(array, i), sizeof p);
    return p;
}

int vyrArrayInsert(VyrArray *array, int32_t i, const void *element) {
    if (!array || !element || i < 0 || i > array->count || array->count == INT32_MAX) return 0;
    const size_t size = static_cast<size_t>(array->elementSize);
    const int32_t oldCount = array->count;
    // The element may live inside this very array; find it again after the move.
    const bool own = inside(element, array->data, static_cast<size_t>(oldCount) * size);
    const size_t ownOffset = own ? static_cast<size_t>(static_cast<const char *>(element) - bytes(array)) : 0;
    if (!vyrArrayResize(array, oldCount + 1)) return 0;
    char *at = static_cast<char *>(vyrArrayAt(array, i));
    std::memmove(at + size, at, static_cast<size_t>(oldCount - i) * size);
    const char *source = static_cast<const char *>(element);
    // An own element at or after i has moved up one slot: with 4-byte elements, inserting a copy
    // of element 2 at index 1 gives offset 8, which is not below 4, so it is read at 12.
    if (own) source = bytes(array) + ownOffset + (ownOffset >= static_cast<size_t>(i) * size ? size : 0);
    std::memcpy(at, source, size);
    return 1;
}

int vyrArrayRemove(VyrArray *array, int32_t i) {
    if (!array || i < 0 || i >= array->count) return 0;
    // The sole element goes without a new block, so this case cannot fail for lack of memory.
    if (array->count == 1) return vyrArrayResize(array, 0);
    // Build the smaller storage first, so that a failure leaves every element in place.
    const size_t size = static_cast<size_t>(array->elementSize);
    const int32_t newCount = array->count - 1;
    auto *data = static_cast<char *>(vyrMalloc(static_cast<int32_t>(storageSize(array, newCount))));
    if (!data) return 0;
    const size_t head = static_cast<size_t>(i) * size;
    std::memcpy(data, bytes(array), head);
    std::memcpy(data + head, bytes(array) + head + size, static_cast<size_t>(newCount - i) * size);
    vyrFree(array->data);
    array->data = data;
    array->count = newCount;
    return 1;
}

// Moves one element towards the end by rotating the range left by one element: from 1 to 3 turns A
// B C D E into A C D B E. Nothing happens unless from is below to.
void vyrArrayMove(VyrArray *array, int32_t from, int32_t to) {
    if (!array || from < 0 || from >= to || to >= array->count) return;
    char *first = static_cast<char *>(vyrArrayAt(array, from));
    char *middle = static_cast<char *>(vyrArrayAt(array, from + 1));
    char *last = static_cast<char *>(vyrArrayAt(array, to + 1));
    std::rotate(first, middle, last);
}

// Releases the elements but not the struct, which keeps its element size and can be filled again.
VyrArray *vyrArrayFree(VyrArray *array) {
    if (!array) return nullptr;
    vyrFree(array->data);
    array->data = nullptr;
    array->count = 0;
    return array;
}

int vyrStrSet(char **string, const char *text) {
    if (!string) return 0;
    if (!text) {
        vyrFree(*string);
        *string = nullptr;
        return 1;
    }
    const size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX)) return 0;
    // The copy is complete before the old string is freed, so text may point into that string, and
    // a failed allocation keeps it.
    auto *copy = static_cast<char *>(vyrMalloc(static_cast<int32_t>(length + 1)));
    if (!copy) return 0;
    std::memcpy(copy, text, length + 1);
    vyrFree(*string);
    *string = copy;
    return 1;
}

