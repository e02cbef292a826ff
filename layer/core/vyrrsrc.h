#pragma once
// The resource library: every text, alert definition, dialog and menu of a
// program, loaded whole from its library file at start-up.
#include <cstdint>

#include "layer/core/vyralert.h"
#include "layer/core/vyrobject.h"

// A directory entry of the library, also the entry's state at run time.
// String tables are named "ZSTR"; every other entry is a block of trees.
struct VyrLibEntry {
    char name[10];
    int16_t useCount;  // trees: 1 after loading, raised by vyrRsrcTree, lowered by vyrRsrcRelease
    int16_t resident;
    void *block;  // the loaded block
    uint32_t blockSize;
    uint32_t blockOffset;  // from the end of the directory
    union {
        uint32_t group;     // string table: group number in the low 16 bits
        VyrObject **trees;  // tree block: the root of each tree
    };
    int16_t count;  // strings of a table, trees of a block
};

int vyrRsrcOpen(const char *fileName);
// Never null: an id that no table holds reports the failure and gives "Internal Error".
const char *vyrGetString(StringId id);
VyrObject *vyrRsrcTree(const char *blockName, int16_t n);
void vyrRsrcRelease(const char *blockName);
// A private copy of a tree block: its objects belong to `copy` alone.
int vyrRsrcLoadCopy(VyrLibEntry *copy, const char *blockName);
VyrObject *vyrRsrcCopyTree(VyrLibEntry *copy, int16_t n);
void vyrRsrcFreeCopy(VyrLibEntry *copy);
int vyrRsrcClose();

// Turns a stored box (character cells in the low byte, a signed pixel offset in
// the high byte) into pixels relative to the parent, as the loader does for
// every object; also for trees built in memory.
void vyrRsrcConvertBox(VyrObject *object);
