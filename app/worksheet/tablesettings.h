#pragma once
// The settings that the worksheet reads: whether storing a cell labels its
// line and column, and the text font and size of new worksheets. The shell
// sets them to their defaults, reads and writes them with the configuration
// and edits them in the preferences; these are the only copies.
#include <cstdint>

extern int16_t autoTitlesSetting;   // 1 by default
extern int16_t worksheetFontId;     // Helvetica by default
extern int16_t worksheetFontSize;   // 12 by default
