#pragma once
// Hands the chart thread the two-dimensional renderers the program has.
void installRenderers2d();
