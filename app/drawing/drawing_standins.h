#pragma once
// Stand-ins for the parts of the drawing module that are not in the program
// yet. Each keeps the name and the contract the drawing module will give it;
// the module's own files take them out of here.

// The colour palette ("ZELK.PAL"), read at start-up.
void loadPalette();
