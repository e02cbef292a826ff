#include "app/chart/chart_standins.h"

int chartFromStyleSheetCmd(VyrWindow *) { return 0; }
