#pragma once
// Hands the chart thread the three-dimensional renderers the program has,
// and the ribbon and area charts of render2d their painters.
void installRenderers3d();
