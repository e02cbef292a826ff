#pragma once
// The ZM_ functions through which REXX macros drive worksheets and drawings.
#include <cstdint>

// Hands the function table to the layer for the macro about to run; 1.
int registerRexxFunctions();
