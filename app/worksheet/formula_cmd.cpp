// The Formula command, the formula editor and the formula error box.
#include <cstring>

#include "app/worksheet/compute.h"
#include "app/worksheet/formula.h"
#include <cstdio>

#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrrsrc.h"
#include "app/worksheet/tabledoc.h"
#include "resources/zelk_ids.h"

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

namespace {
enum EditorObject : int16_t {
    kEdTitle = 2,
    kEdFormula = 13,
    kEdError = 14,
    kEdPrecision = 16,
    kEdCompute = 17,
    kEdOk = 18,
};
enum ErrorBoxObject : int16_t { kBoxFormula = 3, kBoxMessage = 5 };
constexpr int16_t kEditorHelp = 21231;
constexpr int16_t kErrorBoxHelp = 23005;
constexpr int16_t kMaxPrecision = 14;

// Both OK buttons accept only a formula that is empty or compiles; otherwise
// the error is shown in the editor and the caret stands where it was found.
int16_t editorCallback(VyrForm *form, int16_t object) {
    if (object != kEdCompute && object != kEdOk) return object;
    char text[kEditorReadSize];
    vyrObjGetText(form, kEdFormula, text, static_cast<int16_t>(sizeof text));
    StringId message = 0;
    int16_t caret = 0;
    if (checkEditedFormula(text, &message, &caret)) return object;
    vyrBeep();
    vyrObjSetText(form, kEdError, vyrGetString(message));
    vyrObjShow(form, kEdError, 1);
    vyrObjSetCursor(form, kEdFormula, caret);
    vyrObjSelect(form, object, 0);
    return -1;
}
}  // namespace

int16_t editFormula(char *formula, int16_t *precision, int32_t column) {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCEDFOR", 0, editorCallback)) return 0;
    form.helpPanel = kEditorHelp;
    char title[64];
    std::snprintf(title, sizeof title, "%s%li =", vyrGetString(kEditorTitle), static_cast<long>(column));
    vyrObjSetText(&form, kEdTitle, title);
    vyrObjSetText(&form, kEdFormula, formula);
    // The column keeps what its formula field holds: the editor takes no more.
    vyrObjSetTextLimit(&form, kEdFormula, static_cast<int16_t>(kFormulaSize - 1));
    vyrObjSetInt(&form, kEdPrecision, *precision);
    vyrObjShow(&form, kEdError, 0);
    const int16_t exit = vyrFormDo(&form, kEdFormula);
    int16_t result = 0;
    if (exit == kEdOk || exit == kEdCompute) {
        vyrObjGetText(&form, kEdFormula, formula, static_cast<int16_t>(kFormulaSize));
        int32_t p = vyrObjGetInt(&form, kEdPrecision);
        *precision = static_cast<int16_t>(p > kMaxPrecision ? kMaxPrecision : (p < 0 ? 0 : p));
        result = exit == kEdOk ? 1 : 2;
    }
    vyrFormFree(&form);
    return result;
}

void formulaErrorBox(const char *text, int16_t position, int16_t errorCode) {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCEDFOR", 1, nullptr)) return;
    form.helpPanel = kErrorBoxHelp;
    vyrBeep();
    vyrObjSetText(&form, kBoxFormula, text ? text : "");
    vyrObjSetText(&form, kBoxMessage, vyrGetString(formulaErrorMessage(errorCode)));
    vyrObjSetCursor(&form, kBoxFormula, position);
    vyrFormDo(&form, kBoxFormula);
    vyrFormFree(&form);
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
