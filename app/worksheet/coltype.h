#pragma once
// Column roles and their data-set numbering, and column-type definitions:
// a short text that assigns a pattern of roles to a run of columns.
#include <cstdint>
#include <string>

#include "layer/core/vyrarray.h"

struct TableDoc;
struct VyrWindow;

constexpr int kColumnTypeTextMax = 128;  // bytes of a definition, terminator included
constexpr int kColumnTypeRolesMax = 64;

// Role 0 clears the column's type; 1-6 the left set, 7-12 the right set.
void setDocColumnType(TableDoc *doc, int32_t column, int16_t role);
// Leaving: the column's type loses it and the later data sets move down; joining: it gets the next number.
void updateDocDataSet(TableDoc *doc, int32_t column, int16_t leaving);
// The same for a worksheet in its window, with the marks that change redrawn
// when asked. Role 1-6 a type on the left axis set, 7-12 on the right one,
// 0 none; the column leaves its old data set and joins the end of the new
// type's.
void setColumnType(VyrWindow *window, int32_t column, int16_t role, int16_t redraw);
// Leaving: the columns of its type numbered after it move down by one, and
// the column is left without type and number. Joining: the column is
// numbered after every column of its type.
void updateDataSet(VyrWindow *window, int32_t column, int16_t leaving, int16_t redraw);
int parseColumnTypeDefinition(int16_t *roles, int16_t *count, int16_t *repeatStart, const char *text);
// Clears every column's type, then assigns the parsed roles to the run of
// columns (the selected ones, or all), forwards or backwards.
void assignColumnTypes(TableDoc *doc, const int16_t *roles, int16_t count, int16_t repeatStart, int16_t forward,
                       int16_t selectedOnly);

// The remembered definitions, one per line of "ZCOLTYPE.TXT".
int isBlankLine(const char *text);
int findStringInList(VyrArray *list, const char *text);
int addColumnTypeDefinition(VyrArray *list, const char *text);
int readColumnTypeFile(VyrArray *list, const char *path);
int writeColumnTypeFile(VyrArray *list, const char *path);
void freeColumnTypeList(VyrArray *list);

// ---- The column-type dialog and command.

// Remembered until the program ends: assign from the first column on (else
// from the last one backwards), and to the selected columns only.
struct ColumnTypeSettings {
    int16_t forward = 1;
    int16_t selectedOnly = 1;
};
extern ColumnTypeSettings columnTypeSettings;

// Menu command 67 and the top of the corner box: the dialog, then the
// definition's roles for the run of columns, each mark redrawn.
void columnTypesCmd(VyrWindow *window);
// The dialog over the remembered definitions; 1 when confirmed, with the
// definition (a buffer of kColumnTypeTextMax + 1 bytes), the direction and
// the range chosen. A changed list is written back when confirmed.
int columnTypeDialog(char *definition, int16_t *forward, int16_t *selectedOnly);
// The user's "ZCOLTYPE.TXT" in the configuration folder; read from the one
// beside the program while the user has none.
std::string columnTypeFileToRead();
std::string columnTypeFileToWrite();
// The remembered definitions (strings), and forgetting them so that the next
// dialog reads the file again.
VyrArray *columnTypeList();
void forgetColumnTypeList();
