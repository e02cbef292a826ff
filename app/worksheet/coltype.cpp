/*
 * Gives worksheet columns their chart roles and keeps the list of role definitions that users can
 * choose from. A definition text is parsed into role numbers, which assignColumnTypes spreads over
 * the columns through setDocColumnType; that in turn has updateDocDataSet keep the data set
 * numbers of each type without gaps. The definitions themselves are kept as plain strings, one per
 * line in a file, and are not checked for syntax when read. Column 0 never takes a role.
 */
#include "app/worksheet/coltype.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "app/worksheet/tabledoc.h"
#include "resources/zelk_ids.h"

namespace {
}

// Numbers columns of one type in the order they joined, not by position, and counts both sides
// together. With leaving set, higher numbers close the gap: if the second of data sets 1, 2, 3
// leaves, 3 becomes 2. Otherwise the column's type must already be set, because the count includes
// the column itself: joining two others gives 3.
void updateDocDataSet(TableDoc *doc, int32_t column, int16_t leaving) {
    if (!doc || column < 1 || column >= doc->columnCount) return;
    TableColumn &col = doc->columns[column];
    if (leaving) {
        for (int32_t c = 1; c < doc->columnCount; ++c)
            if (c != column && doc->columns[c].type == col.type && doc->columns[c].dataSet > col.dataSet)
                --doc->columns[c].dataSet;
        col.dataSet = 0;
        col.type = 0;
        return;
    }
    int32_t n = 0;
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (doc->columns[c].type == col.type) ++n;
    col.dataSet = n;
}

// Roles 1 to 6 are types on the left side, 7 to 12 the same types on the right: role 8 becomes
// type 2 with the lowest bit of side set. The other bits of side are kept.
void setDocColumnType(TableDoc *doc, int32_t column, int16_t role) {
    if (!doc || column < 1 || column >= doc->columnCount || role < 0 || role > 12) return;
    doc->modified = 1;
    TableColumn &col = doc->columns[column];
    // Has to run while the old type is still in place, since that type selects the columns to
    // renumber. Giving a column the role it already has moves it to the end of its type's
    // numbering.
    if (col.type) updateDocDataSet(doc, column, 1);
    if (role == 0) {
        col.type = 0;
        col.dataSet = 0;
        col.side &= static_cast<uint8_t>(~1u);
        return;
    }
    col.type = static_cast<uint8_t>(role > 6 ? role - 6 : role);
    col.side = static_cast<uint8_t>(role > 6 ? (col.side | 1) : (col.side & ~1u));
    updateDocDataSet(doc, column, 0);
}

// Turns "X,Y/RY" into the roles 2, 1, 7 with repeatStart 2, the index where the repeated part
// begins. Without a slash repeatStart stays 0 and the whole list repeats. Empty text succeeds with
// a count of 0. On failure the roles read so far remain in the buffer, which must have room for
// kColumnTypeRolesMax entries.
int parseColumnTypeDefinition(int16_t *roles, int16_t *count, int16_t *repeatStart, const char *text) {
    *count = 0;
    *repeatStart = 0;
    if (!text || std::strlen(text) >= kColumnTypeTextMax) return 0;
    const char *p = text;
    bool repeatSet = false;
    auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    for (;;) {
        while (*p == ' ') ++p;
        if (!*p) return 1;
        int16_t side = 0;
        if (up(*p) == 'L' || up(*p) == 'R') {
            side = up(*p) == 'R' ? 6 : 0;
            ++p;
            while (*p == ' ') ++p;
        }
        int16_t role;
        char k = up(*p);
        if (k == 'X') {
            role = 2;
            ++p;
        } else if (k == 'Y') {
            role = 1;
            ++p;
        } else if (k == 'Z') {
            role = 3;
            ++p;
        } else if ((k == 'A' && up(p[1]) == 'B' && up(p[2]) == 'W') || (k == 'D' && up(p[1]) == 'E' && up(p[2]) == 'V')) {
            p += 3;
            role = 4;
            if (*p == '+') {
                role = 5;
                ++p;
            } else if (*p == '-') {
                role = 6;
                ++p;
            }
        } else {
            return 0;
        }
        while (*p == ' ') ++p;
        if (*p == '/' && !repeatSet) {
            // Only the first slash marks the repeat; a later one merely separates, like a comma.
            // The role before it is not stored yet, hence the + 1.
            repeatSet = true;
            *repeatStart = static_cast<int16_t>(*count + 1);
        }
        if (*count >= kColumnTypeRolesMax) return 0;
        roles[(*count)++] = static_cast<int16_t>(role + side);
        if (!*p) return 1;
        if (*p != ',' && *p != '/') return 0;
        ++p;
    }
}

void assignColumnTypes(TableDoc *doc, const int16_t *roles, int16_t count, int16_t repeatStart, int16_t forward,
                       int16_t selectedOnly) {
    if (!doc) return;
    // Clears the whole sheet, also outside a selection, so that numbering starts again at 1 for
    // each type.
    for (int32_t c = 1; c < doc->columnCount; ++c) setDocColumnType(doc, c, 0);
    int32_t first = 1, last = doc->columnCount - 1;
    // The anchor may lie right of the extent, so the two are put in order. With editPos other than
    // -1 the selection is ignored and the run covers the whole sheet.
    if (selectedOnly && doc->editPos == -1) {
        int32_t a = doc->anchorColumn < 1 ? 1 : doc->anchorColumn;
        int32_t b = doc->extentColumn < 1 ? 1 : doc->extentColumn;
        first = a < b ? a : b;
        last = a < b ? b : a;
        if (last > doc->columnCount - 1) last = doc->columnCount - 1;
    }
    int32_t run = last - first + 1;
    int16_t repeated = static_cast<int16_t>(count - repeatStart);
    for (int32_t k = 0; k < run; ++k) {
        int16_t role;
        if (k < repeatStart) {
            role = roles[k];
        } else {
            // A definition ending in its slash, such as "X/", has nothing to repeat, so the
            // remaining columns stay without a role.
            if (repeated <= 0) return;
            int32_t r = (k - repeatStart) % repeated;
            // The repeated part is only used whole.
            if (r == 0 && run - k < repeated) return;
            // With roles 2, 1, 4, repeatStart 1 and six columns, the result is 2, 1, 4, 1, 4; the
            // sixth column stays empty because the pair no longer fits.
            role = roles[repeatStart + r];
        }
        // Backwards, the last column takes the first role and so also the lowest data set number.
        setDocColumnType(doc, forward ? first + k : last - k, role);
    }
}

// Null and empty text count as blank; a tab does not.
int isBlankLine(const char *text) {
    for (const char *p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\r' && *p != '\n') return 0;
    return 1;
}

// Compares exactly, so "x,y" and "X,Y" are separate entries although they parse alike.
int findStringInList(VyrArray *list, const char *text) {
    for (int32_t i = 0; i < list->count; ++i)
        if (std::strcmp(static_cast<const char *>(vyrArrayPtr(list, i)), text) == 0) return 1;
    return 0;
}

// The list stores the pointer to the copy, which freeColumnTypeList later releases; if the
// insertion fails, the copy is freed here.
int addColumnTypeDefinition(VyrArray *list, const char *text) {
    char *copy = nullptr;
    if (!vyrStrSet(&copy, text) || !vyrArrayInsert(list, list->count, &copy)) {
        vyrFree(copy);
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    return 1;
}

// Adds to what the list already holds. The result is 1 even when the file cannot be opened, so a
// missing file simply adds nothing.
int readColumnTypeFile(VyrArray *list, const char *path) {
    VyrFile f{};
    if (!path || !vyrFileOpen(&f, path, 'r')) return 1;
    char line[kColumnTypeTextMax + 1];
    while (vyrFileGets(&f, line, sizeof line)) {
        size_t n = std::strlen(line);
        // Has to be noted before the line ending is stripped.
        bool whole = n > 0 && line[n - 1] == '\n';
        while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = '\0';
        // A line longer than a definition is no definition: its rest is skipped, not taken as a line of its own.
        if (!whole && n >= kColumnTypeTextMax - 1) {
            char rest[kColumnTypeTextMax + 1];
            while (vyrFileGets(&f, rest, sizeof rest)) {
                size_t m = std::strlen(rest);
                if (m > 0 && rest[m - 1] == '\n') break;
            }
            continue;
        }
        if (isBlankLine(line) || findStringInList(list, line)) continue;
        // Out of memory ends the reading, but the definitions added so far stay.
        if (!addColumnTypeDefinition(list, line)) break;
    }
    vyrFileClose(&f);
    return 1;
}

int writeColumnTypeFile(VyrArray *list, const char *path) {
    if (!path) return 0;
    VyrFileBeside out(path);
    VyrFile *f = out.file();
    bool ok = f != nullptr;
    // If the file could not be created, ok is already false, so f is not used and the alert below
    // covers that case too.
    for (int32_t i = 0; ok && i < list->count; ++i) {
        const char *text = static_cast<const char *>(vyrArrayPtr(list, i));
        ok = vyrFileWrite(f, text, static_cast<int32_t>(std::strlen(text))) && vyrFileWrite(f, "\r\n", 2);
    }
    if (ok) ok = out.replace();
    if (!ok) {
        vyrAlert(kAlertCannotWriteFile, 1, path);
        return 0;
    }
    return 1;
}

void freeColumnTypeList(VyrArray *list) {
    // The strings go first, as they can be reached only through the array.
    for (int32_t i = 0; i < list->count; ++i) vyrFree(vyrArrayPtr(list, i));
    vyrArrayFree(list);
}
