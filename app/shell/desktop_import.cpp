// The import formats' names for the file dialog of Import worksheet; apart
// from desktop.cpp while the worksheet headers cannot both be included.
#include "app/shell/desktop.h"

#include "app/worksheet/import.h"
#include "layer/core/vyrrsrc.h"

int importFormatNames(const char **names, int max) {
    int n = 0;
    for (int k = 0; k < importFormats.count && n < max; ++k) names[n++] = vyrGetString(importFormats.rows[k].name);
    return n;
}

int importFormatCount() { return importFormats.count; }
