// The Formula command, the formula editor and the formula error box.
#include <cstring>

#include "compute.h"
#include "formula.h"
#include "layer/core/vyrmem.h"
#include "tabledoc.h"

namespace {
// The editor's callback reads this much of the formula field.
constexpr int kEditorReadSize = 101;
}  // namespace

int16_t checkEditedFormula(const char *text, StringId *messageId, int16_t *caretPosition) {
    *messageId = 0;
    *caretPosition = 0;
    if (!text || !*text) return 1;
    char buffer[kEditorReadSize];
    const size_t n = strnlen(text, kEditorReadSize - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    FormulaCode code;
    int16_t error = 0;
    if (compileFormula(buffer, code, &error, 0)) return 1;
    *messageId = formulaErrorMessage(error);
    *caretPosition = code.position;
    return 0;
}

// The editor's form ("RSCEDFOR" tree 0) is not wired yet: until the form
// layer exists it cannot be loaded, which every caller takes as a cancel.
// When it is, its OK buttons (objects 17 and 18) go through
// checkEditedFormula, and the text read back from object 13 is limited to
// the column's formula field.
int16_t editFormula(char *formula, int16_t *precision, int32_t column) {
    (void)formula;
    (void)precision;
    (void)column;
    return 0;
}

// The box ("RSCEDFOR" tree 1) is not wired yet either; a box that cannot be
// loaded shows nothing.
void formulaErrorBox(const char *text, int16_t position, int16_t errorCode) {
    (void)text;
    (void)position;
    (void)errorCode;
}

void formulaCmd(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    const int32_t column = doc->anchorColumn;
    // The line titles have no formula.
    if (column <= 0 || column >= doc->columnCount) return;
    TableColumn &record = doc->columns[column];
    char formula[kFormulaEditSize];
    std::memcpy(formula, record.formula, kFormulaSize);
    formula[kFormulaSize - 1] = '\0';
    int16_t precision = record.precision;
    const int16_t result = editFormula(formula, &precision, column);
    if (result != 1 && result != 2) return;
    formula[kFormulaEditSize - 1] = '\0';
    // The editor keeps its text within the field; a longer one is not cut
    // into a different formula.
    if (std::strlen(formula) >= static_cast<size_t>(kFormulaSize)) {
        vyrBeep();
        return;
    }
    std::strcpy(record.formula, formula);
    record.precision = static_cast<uint8_t>(precision < 0 ? 0 : precision > 14 ? 14 : precision);
    doc->modified = 1;
    if (result == 2) computeCmd(window);
}
