// fuzz-libs: app_worksheet
// Compiles bytes as a formula (the first byte chooses column or fit mode),
// runs what compiles over one line of cells, and renumbers the text as a
// column formula after an insertion and a deletion.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/compute.h"
#include "app/worksheet/formula.h"
#include "app/worksheet/tabledoc.h"
#include "platform/pf_system.h"

namespace {

const char *const kCells[] = {"Line 1", "3", "-2,5", "", "abc", "1e300", "0", "  7 "};
constexpr int32_t kColumns = sizeof kCells / sizeof kCells[0];

// The context and line are ignored, and a column outside 0 to 7 reads as an empty text, never as
// null.
const char *cellOf(const void *, int32_t, int32_t column) {
    return column >= 0 && column < kColumns ? kCells[column] : "";
}

int quiet(const std::string &, const std::string &, const std::vector<std::string> &, int defaultButton) {
    return defaultButton;
}

void check(bool ok) {
    if (!ok) std::abort();
}

void renumber(const std::string &text) {
    TableDoc *doc = allocTableDocument();
    if (!doc) return;
    if (resizeTable(doc, 2, 40)) {
        // Longer text is cut to kFormulaSize - 1 characters, so the field starts out terminated.
        std::snprintf(doc->columns[7].formula, kFormulaSize, "%s", text.c_str());
        renumberColumnReferences(doc, 3, 1);
        renumberColumnReferences(doc, 1, 0);
        // New column numbers can need more digits, as from 9 to 10. Without a terminator strnlen
        // returns kFormulaSize and the check fails, without reading beyond the field.
        check(strnlen(doc->columns[7].formula, kFormulaSize) < static_cast<size_t>(kFormulaSize));
    }
    freeTableDocument(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    pfSetMessageBoxHook(quiet);
    if (size == 0) return 0;
    const int16_t fitMode = data[0] & 1;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    // The compiler sees the text only up to its first zero byte, so positions are measured against
    // that length: for the bytes 1, +, 0, 2 it is 2, not 4.
    const size_t length = std::strlen(text.c_str());
    FormulaCode code;
    // Neither outcome accepts -1: success must set 0 and failure 1 to 10, so an error left unset
    // is caught.
    int16_t error = -1;
    const int16_t ok = compileFormula(text.c_str(), code, &error, fitMode);
    check(code.count >= 0 && code.count <= kFormulaMaxInstructions);
    if (!ok) {
        check(error >= 1 && error <= 10);
        // The position may equal the length, for an error found at the end of the text.
        check(code.position >= 0 && static_cast<size_t>(code.position) <= length);
    } else {
        check(error == 0);
        if (fitMode) check(code.parameterCount >= 0 && code.parameterCount <= 7);
        const FormulaCells cells{nullptr, kColumns, cellOf};
        double value = 0;
        StringId id = 0;
        if (evaluateFormulaCells(cells, 1, code, &value, &id) == kFormulaValue) {
            check(std::isfinite(value));
            char buffer[kComputeTextSize];
            // Tries 0, 7 and 14 decimals; a cell of 1e300 makes very large values reachable.
            for (int16_t precision = 0; precision <= 14; precision = static_cast<int16_t>(precision + 7)) {
                formatComputedValue(buffer, value, precision);
                check(std::strlen(buffer) < static_cast<size_t>(kComputeTextSize));
            }
        }
    }
    // Done even when compiling failed, so renumbering also has to cope with malformed formulas.
    if (!fitMode) renumber(text);
    return 0;
}
