// The Compute command, one column's computation and the renumbering of
// column references.
#include "app/worksheet/compute.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "app/worksheet/formula.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrwin.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tableedit.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

// The one recovery point of the floating-point trap.
struct ComputeFault {};
bool g_trapArmed = false;

class TrapArm {
public:
    TrapArm() {
        std::feclearexcept(FE_ALL_EXCEPT);
        g_trapArmed = true;
    }
    ~TrapArm() {
        g_trapArmed = false;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    TrapArm(const TrapArm &) = delete;
    TrapArm &operator=(const TrapArm &) = delete;
};

// The column's formula as a terminated text, whatever its field holds.
const char *formulaText(const TableColumn &c, char (&buffer)[kFormulaSize]) {
    std::memcpy(buffer, c.formula, kFormulaSize);
    buffer[kFormulaSize - 1] = '\0';
    return buffer;
}

bool isComputed(const TableColumn &c) { return (c.computeFlags & kColumnComputed) != 0; }

void computeColumnLines(VyrWindow *window, TableDoc *doc, int32_t column) {
    const TableColumn &record = doc->columns[column];
    char formula[kFormulaSize];
    FormulaCode code;
    int16_t error = 0;
    if (!compileFormula(formulaText(record, formula), code, &error, 0)) {
        formulaErrorBox(formula, code.position, error);
        return;
    }
    const int16_t precision = record.precision > 14 ? 14 : record.precision;
    const int32_t lines = doc->lineCount;
    char text[kComputeTextSize];
    for (int32_t line = 1; line < lines; ++line) {
        double v = 0;
        StringId errorId = 0;
        // Only this line's own arithmetic counts: alerts and cell storage
        // since the last line may have left flags of their own.
        std::feclearexcept(kFaultFlags);
        const int16_t result = evaluateFormula(window, line, code, &v, &errorId);
        if (result == kFormulaValue) {
            formatComputedValue(text, v, precision);
            // Reading the printed value back can overflow too (1.8E+308).
            computeTrap(false);
        } else {
            computeTrap(result == kFormulaFault);
            if (errorId != 0 && vyrAlert(errorId, 1, static_cast<long>(column), static_cast<long>(line)) == 0) break;
            std::strcpy(text, " ");
        }
        // setCell has shown the out-of-memory alert itself.
        if (!setCell(window, line, column, text, 0)) break;
    }
}

// The decimal text of a column number in a formula, with the number's end.
// Numbers too large for any column are left as they are written.
bool readReference(const std::string &s, size_t start, size_t *end, int32_t *number) {
    size_t p = start;
    int64_t n = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        if (n <= kTableMaxColumns) n = n * 10 + (s[p] - '0');
        ++p;
    }
    *end = p;
    if (n > kTableMaxColumns) return false;
    *number = static_cast<int32_t>(n);
    return true;
}

}  // namespace

void computeTrap(bool formulaFault) {
    const bool raised = std::fetestexcept(kFaultFlags) != 0;
    if (!raised && !formulaFault) return;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (g_trapArmed) throw ComputeFault{};
}

void formatComputedValue(char *buffer, double value, int16_t precision) {
    if (precision < 0) precision = 0;
    if (precision > 14) precision = 14;
    const double a = std::fabs(value);
    const bool exponent = a > 1e6 || (a < 1e-7 && value != 0);
    // Printed without the user's locale: the point is always ".".
    auto print = [&](double v) {
        const auto r = std::to_chars(buffer, buffer + kComputeTextSize - 1, v,
                                     exponent ? std::chars_format::scientific : std::chars_format::fixed, precision);
        *r.ptr = '\0';
        if (exponent)
            for (char *c = buffer; c < r.ptr; ++c)
                if (*c == 'e') *c = 'E';
    };
    print(value);
    print(vyrAtof(buffer));
}

void computeColumn(VyrWindow *window, int32_t column) {
    TableDoc *doc = tableDocOf(window);
    if (!doc || column <= 0 || column >= doc->columnCount) return;
    if (g_trapArmed) {
        computeColumnLines(window, doc, column);
        return;
    }
    // Called on its own, the column brings its own recovery point.
    try {
        TrapArm arm;
        computeColumnLines(window, doc, column);
    } catch (const ComputeFault &) {
        vyrAlert(kAlertComputeFault, 1);
    }
}

int16_t formulaHasPendingReference(const TableDoc *doc, int32_t column) {
    if (!doc || column <= 0 || column >= doc->columnCount) return 1;
    char formula[kFormulaSize];
    FormulaCode code;
    int16_t error = 0;
    if (!compileFormula(formulaText(doc->columns[column], formula), code, &error, 0)) return 1;
    for (int i = 0; i < code.count; ++i) {
        const FormulaInstruction &in = code.instructions[i];
        if (in.opcode != opVariable) continue;
        if (in.index <= 0 || in.index >= doc->columnCount) return 1;
        if (!isComputed(doc->columns[in.index])) return 1;
    }
    return 0;
}

ComputeOutcome computeColumns(VyrWindow *window) {
    ComputeOutcome outcome{0, 0, 0};
    TableDoc *doc = tableDocOf(window);
    if (!doc) return outcome;
    for (int32_t c = 1; c < doc->columnCount; ++c)
        doc->columns[c].computeFlags = static_cast<uint8_t>(doc->columns[c].computeFlags & ~kColumnComputed);
    try {
        TrapArm arm;
        for (;;) {
            bool allDone = true;
            bool advanced = false;
            ++outcome.passes;
            for (int32_t c = 1; c < doc->columnCount; ++c) {
                TableColumn &record = doc->columns[c];
                if (isComputed(record)) continue;
                allDone = false;
                if (record.formula[0] == '\0') {
                    record.computeFlags |= kColumnComputed;
                    advanced = true;
                } else if (!formulaHasPendingReference(doc, c)) {
                    computeColumnLines(window, doc, c);
                    // A column stopped at an alert or by a full memory is done too.
                    doc->columns[c].computeFlags |= kColumnComputed;
                    advanced = true;
                }
            }
            if (allDone || !advanced) break;
        }
    } catch (const ComputeFault &) {
        outcome.faulted = 1;
        return outcome;
    }
    for (int32_t c = 1; c < doc->columnCount; ++c)
        if (!isComputed(doc->columns[c])) {
            outcome.firstNotDone = c;
            break;
        }
    return outcome;
}

void computeCmd(VyrWindow *window) {
    if (!tableDocOf(window)) return;
    vyrMouseShape(kPointerWait);
    const ComputeOutcome outcome = computeColumns(window);
    if (outcome.faulted) {
        vyrAlertBeep(kAlertComputeFault);
    } else if (outcome.firstNotDone > 0) {
        // The caret in the title cell collapses any range. The Deselect
        // command would clear every column's type as well, which a formula
        // that cannot be computed is no reason to lose.
        setTableSelection(window, 0, outcome.firstNotDone, 0, outcome.firstNotDone, -2, 1, 1, 1);
        vyrAlert(kAlertColumnsNotComputed, 1);
    }
    caretToAnchor(window);
    vyrWinRedraw(window, nullptr);
    vyrMouseShape(kPointerArrow);
}

void renumberColumnReferences(TableDoc *doc, int32_t fromColumn, int16_t inserted) {
    if (!doc) return;
    int32_t firstTooLong = 0;
    int32_t firstBroken = 0;
    for (int32_t c = 1; c < doc->columnCount; ++c) {
        TableColumn &record = doc->columns[c];
        if (record.formula[0] == '\0') continue;
        const std::string old(record.formula, strnlen(record.formula, kFormulaSize - 1));
        std::string renumbered;
        bool broken = false;
        size_t p = 0;
        while (p < old.size()) {
            const char ch = old[p];
            renumbered += ch;
            ++p;
            if ((ch != 'S' && ch != 's') || p >= old.size() || old[p] < '0' || old[p] > '9') continue;
            size_t end = p;
            int32_t n = 0;
            // "S0" names no column: it stays broken whatever moves.
            if (!readReference(old, p, &end, &n) || n == 0 || n < fromColumn) {
                renumbered.append(old, p, end - p);
            } else if (inserted) {
                renumbered += std::to_string(n + 1);
            } else if (n == fromColumn || n - 1 == 0) {
                // The data it named are gone: "S0" never compiles, so the
                // column is not computed until its formula is corrected.
                renumbered += '0';
                broken = true;
            } else {
                renumbered += std::to_string(n - 1);
            }
            p = end;
        }
        if (renumbered.size() > static_cast<size_t>(kFormulaSize - 1)) {
            if (!firstTooLong) firstTooLong = c;
            continue;
        }
        std::memcpy(record.formula, renumbered.c_str(), renumbered.size() + 1);
        if (broken && !firstBroken) firstBroken = c;
    }
    if (firstTooLong) vyrAlert(kAlertRenumberTooLong, 1, static_cast<long>(firstTooLong));
    if (firstBroken) vyrAlert(kAlertRenumberDeletedReference, 1, static_cast<long>(firstBroken));
}
