#pragma once
// The lines of the statistics block written beside a fitted series, as text
// parts with the drop before each line; the chart writes them with its scene
// text writer, raised and lowered parts through its superscript helpers.
#include <string>
#include <vector>

#include "app/render2d/regress.h"

struct FitBlockPart {
    std::string text;
    int kind = 0;  // 0 plain, 1 raised, 2 lowered
};
struct FitBlockLine {
    double drop = 0.0;  // how far below the line before, in heights of the block's text
    std::vector<FitBlockPart> parts;
    std::string plain() const;  // the parts joined, as a reader sees them
};

// The library texts the block uses.
struct FitBlockTexts {
    std::string eta = "Eta";
    std::string variance = "s2";
    std::string deviation = "s";
    std::string regression = "Regression";
    std::string parameters = "Parameters";
    std::string nonlinear = "Nonlinear fit";
    std::string undefined = "Eta and p undefined";
};
FitBlockTexts fitBlockTextsFromLibrary();

// A regression of `degree` with coefficients P[0..degree]; nothing for a
// degree above 26.
std::vector<FitBlockLine> regressionBlockLines(const FitBlockTexts &t, const FitStatistics &s, int degree,
                                               const double *P);
// A nonlinear fit of `formula` with its parameters params[1..count].
std::vector<FitBlockLine> nonlinearBlockLines(const FitBlockTexts &t, const FitStatistics &s, const char *formula,
                                              int count, const double *params);
