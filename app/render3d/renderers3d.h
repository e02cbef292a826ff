#pragma once
// Hands the chart thread the three-dimensional renderers the program has.
void installRenderers3d();
