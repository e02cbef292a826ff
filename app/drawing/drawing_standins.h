#pragma once
// Stand-ins for the parts of the drawing module that are not in the program
// yet. Each keeps the name and the contract the drawing module will give it
// and does the least start-up needs; the module's own files replace this one
// and its .cpp.

// The colour palette ("ZELK.PAL"), read at start-up.
void loadPalette();
