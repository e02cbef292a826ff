#pragma once
// Whether the chart's data matrix suits its kind and subkind: enough and not
// too many columns of each role, on the allowed side, X and Z columns paired
// with Y columns, error columns matching their Y columns, not too many lines.
// For surface charts from a matrix and iso-line charts, whether the data read
// as a Z matrix (iso-line charts build it here).
#include <cstdint>
#include <string>

#include "app/chart/chartdef.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"


struct RoleCounts {
    int32_t yLeft = 0, yRight = 0, yTotal = 0, yBothSides = 0;
    int32_t xLeft = 0, xRight = 0, xTotal = 0, xBothSides = 0;
    int32_t symLeft = 0, negLeft = 0, posLeft = 0, symRight = 0, negRight = 0, posRight = 0;
    int32_t errorSets = 0;
    int32_t zLeft = 0, zRight = 0;
};

struct RoleRequirements {
    int32_t minYLeft = 0, minYRight = 0, minY = 0;
    int32_t minXLeft = 0, minXRight = 0;
    int32_t minZLeft = 0, minZRight = 0;
    int32_t maxYLeft = 0, maxYRight = 0, maxXLeft = 0, maxXRight = 0, maxZLeft = 10000, maxZRight = 10000;
    int16_t bothY = 0, bothX = 0;
    int16_t pairLeftX = 0, pairRightX = 0, pairLeftZ = 0;
    int32_t maxSymLeft = 0, maxSymRight = 0;
    int16_t errLeft = 0, errRight = 0, errBoth = 0;
    int32_t errRequiredLeft = 0, errRequiredRight = 0;
    int32_t asymAllowed = 10000;
    int32_t maxErrorSets = 10000;
    int32_t groupSize = 0;
    int32_t maxLines = 32000;
};

int16_t validateChartColumns(ChartDef *chart);
void roleRequirements(const ChartDef *chart, RoleRequirements *out);
void roleCounts(const ChartDef *chart, RoleCounts *out);
int16_t matrixLayout(ChartDef *chart, int16_t kind, const RoleCounts &counts);
int16_t makeIsoMatrix(ChartDef *chart, int32_t xColumn, int16_t zLinePresent);
int16_t gridTitles(ChartDef *chart, int32_t xColumn, int16_t zLinePresent);

// The marker texts of a sheet laid out as a matrix ("@X" in the X column's
// name, "@Z" in the label of the line of Z positions): "@" and the letter,
// either case, somewhere in the text; and the title before the "@" when at
// least two characters precede it, else the fallback.
bool markedWith(const std::string &text, char letter);
std::string titleBefore(const std::string &text, const char *fallback);
