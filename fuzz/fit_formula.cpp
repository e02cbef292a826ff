// fuzz-libs: app_render2d
// Reads bytes as a formula library (each line a fit formula), then compiles
// every entry in fit mode and evaluates what compiles over a few x values,
// parameter vectors and a short simplex fit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/render2d/fiteval.h"
#include "app/render2d/nonlin.h"
#include "app/render2d/simplex.h"
#include "app/worksheet/formula.h"
#include "platform/pf_system.h"

namespace {

int quiet(const std::string &, const std::string &, const std::vector<std::string> &, int defaultButton) {
    return defaultButton;
}

// The random name is made on the first call and kept, so the write, the read and the removal all
// reach the same file.
const std::filesystem::path &scratch() {
    static const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                           ("zelk_fuzz_fit_" + std::to_string(std::random_device{}()) + ".txt");
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    pfSetMessageBoxHook(quiet);
    if (FILE *f = std::fopen(scratch().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    VyrArray list{nullptr, sizeof(char *), 0};
    readFormulaLibrary(&list, scratch().c_str());
    std::remove(scratch().c_str());
    // The values provoke range errors as well as plain results: 1e300 divided by the parameter
    // 1e-300 overflows a double, and the NaN tests what passes straight through.
    const double xs[] = {0.0, -1.5, 2.0, 1e300, std::nan("")};
    const double params[8] = {0, 1.0, -2.0, 0.5, 1e-300, 3.0, 170.5, -0.0};
    for (int32_t i = 0; i < list.count && i < 50; ++i) {
        const char *text = static_cast<const char *>(vyrArrayPtr(&list, i));
        // An entry over kFitFormulaMax characters must not come out of the library reader, however
        // long the line was.
        if (std::strlen(text) > static_cast<size_t>(kFitFormulaMax)) std::abort();
        FormulaCode code{};
        int16_t error = 0;
        if (!compileFormula(text, code, &error, 1)) continue;
        code.mean = 2.5;
        for (double x : xs) {
            // The indicator outlives a single evaluation, so it is cleared for each x to keep one
            // failure from colouring the next.
            clearFitErrorIndicator();
            double result = 0;
            StringId id = 0;
            // Failing is allowed, but success must come with a finite number: a formula that just
            // returns x has to fail for the NaN.
            if (evalFitFormula(code, params, x, &result, &id) && !std::isfinite(result)) std::abort();
        }
        if (code.parameterCount >= 1 && code.parameterCount <= kFitMaxParameters) {
            const double x[] = {0, 1, 2, 3, 4}, y[] = {0, 2, 3, 5, 8};
            FitSettings s;
            // Twenty iterations keep an input short; whether the fit converges is not examined.
            s.iterationLimit = 20;
            s.parameterCount = code.parameterCount;
            // Slots count from 1, and all are filled, not just those the formula uses.
            for (int j = 1; j <= kFitMaxParameters; ++j) {
                s.start[j] = 1.0;
                s.step[j] = 0.3;
            }
            SimplexResult r;
            runSimplex(code, &s, 4, x, y, &r, nullptr, nullptr);
        }
        clearFitErrorIndicator();
    }
    freeFormulaList(&list);
    return 0;
}
