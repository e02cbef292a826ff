#include "app/worksheet/tablesettings.h"

// Until the shell sets its defaults, font 0 is the font list's default font.
int16_t autoTitlesSetting = 1;
int16_t worksheetFontId = 0;
int16_t worksheetFontSize = 12;
