#pragma once
// Stand-ins for the chart commands that are not in the program yet. Each
// keeps the name and the contract the chart core will give it and does the
// least the program needs: the command builds no chart and reports failure.
// The chart core's own files replace this one and its .cpp.
#include <cstdint>

struct VyrWindow;

// A chart drawing from a style sheet; 0 here, as no style sheet is read yet.
int chartFromStyleSheetCmd(VyrWindow *window);
