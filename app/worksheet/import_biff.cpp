// Excel worksheets in the BIFF record format.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/worksheet/import.h"
#include "app/worksheet/import_records.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kTextBuffer = 256;
// Beginning of file in BIFF2, 3, 4 and 5 on; end of file in all.
constexpr uint16_t kBof2 = 0x0009, kBof3 = 0x0209, kBof4 = 0x0409, kBof = 0x0809, kEof = 0x000A;

bool isCellRecord(uint16_t type) {
    return (type >= 1 && type <= 5) || type == 513 || type == 515 || type == 516 || type == 517 || type == 638;
}

// The largest sheet each version holds: 16384 rows up to BIFF5, 65536 in
// BIFF8, 256 columns in all. A cell beyond it comes from a damaged file, and
// would make a few bytes ask for gigabytes of table.
constexpr int32_t kBiff5Rows = 16384, kBiff8Rows = 65536, kBiffColumns = 256;
constexpr uint16_t kBiff8Version = 0x0600;

int outsideSheet() {
    vyrAlert(kAlertImportNoCell, 1);
    return 0;
}

int storeText(ImportRun &run, const ImportRecord &r, const char *text, int32_t rowLimit) {
    if (r.word(0) >= rowLimit || r.word(2) >= kBiffColumns) return outsideSheet();
    char buffer[kTextBuffer];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    vyrFromPmCodepage(buffer);
    return run.store(r.word(0), r.word(2), buffer);
}

// Sizes the worksheet from a DIMENSIONS record, never for more cells than
// the rest of the file could give.
int sizeAhead(ImportRun &run, const ImportRecord &r, size_t rest, int32_t rowLimit) {
    // BIFF8 gives its rows in 32 bits, the columns after them.
    const bool wide = r.type == 512 && r.has(0, 14);
    const int64_t firstRow = wide ? r.dword(0) : r.word(0), lastRow = wide ? r.dword(4) : r.word(2);
    const size_t at = wide ? 8 : 4;
    const int64_t firstColumn = r.word(at), lastColumn = r.word(at + 2);
    if (std::max(firstRow, lastRow) > rowLimit || std::max(firstColumn, lastColumn) > kBiffColumns)
        return outsideSheet();
    int32_t lines = static_cast<int32_t>(std::abs(lastRow - firstRow));
    int32_t columns = static_cast<int32_t>(std::abs(lastColumn - firstColumn));
    if (int64_t{lines} * (columns > 0 ? columns : 1) > static_cast<int64_t>(rest)) return 1;
    TableDoc *doc = run.doc;
    int32_t l = run.startLine + lines, c = run.startColumn + columns;
    if (l < doc->lineCount) l = doc->lineCount;
    if (c < doc->columnCount) c = doc->columnCount;
    return resizeTable(doc, l, c);
}

}  // namespace

double decodeRkNumber(uint32_t rk) {
    if (rk == 0) return 0;
    double value;
    if (rk & 2) {
        value = static_cast<int32_t>(rk) >> 2;
    } else {
        uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 1) value /= 100;
    return value;
}

int importExcelData(ImportRun &run, const uint8_t *data, size_t size) {
    if (size >= sizeof kCompoundSignature && std::memcmp(data, kCompoundSignature, sizeof kCompoundSignature) == 0) {
        vyrAlert(kAlertExcelCompound, 1, run.path);
        return 0;
    }
    size_t pos = 0;
    ImportRecord r{};
    char text[kTextBuffer];
    // A workbook holds its sheets one after the other, each between its own
    // beginning- and end-of-file records, all with cells from row 0: only the
    // first sheet that has cells is read, or the later ones would overwrite it.
    int openSubstreams = 0;
    bool sheetHasCells = false;
    int32_t rowLimit = kBiff8Rows;  // of the sheet being read; BIFF8's before any BOF
    for (;;) {
        RecordStep step = nextImportRecord(data, size, pos, r);
        if (step == RecordStep::End) return 1;
        if (step == RecordStep::Cut) return 0;
        if (!run.advance(pos)) return 0;
        const size_t value = r.type >= 1 && r.type <= 5 ? 7 : 6;  // after row, column and attributes
        if (isCellRecord(r.type)) sheetHasCells = true;
        switch (r.type) {
        case kBof2:
        case kBof3:
        case kBof4:
        case kBof:
            if (openSubstreams++ == 0) {
                sheetHasCells = false;
                rowLimit = r.type == kBof && r.has(0, 2) && r.word(0) == kBiff8Version ? kBiff8Rows : kBiff5Rows;
            }
            break;
        case kEof:
            // Charts nest their own records inside a sheet's.
            if (openSubstreams > 0 && --openSubstreams == 0 && sheetHasCells) return 1;
            break;
        case 0:
        case 512:
            if (!r.has(0, 8)) return 0;
            if (!sizeAhead(run, r, size - pos, rowLimit)) return 0;
            break;
        case 1:
        case 513:
            if (!r.has(0, value)) return 0;
            if (!storeText(run, r, "", rowLimit)) return 0;
            break;
        case 2:
            if (!r.has(value, 2)) return 0;
            std::snprintf(text, sizeof text, "%i", static_cast<int>(r.word(value)));
            if (!storeText(run, r, text, rowLimit)) return 0;
            break;
        case 3:
        case 515:
            if (!r.has(value, 8)) return 0;
            formatImportNumber(text, sizeof text, r.real(value));
            if (!storeText(run, r, text, rowLimit)) return 0;
            break;
        case 638:
            if (!r.has(value, 4)) return 0;
            formatImportNumber(text, sizeof text, decodeRkNumber(r.dword(value)));
            if (!storeText(run, r, text, rowLimit)) return 0;
            break;
        case 4: {
            if (!r.has(value, 1)) return 0;
            size_t length = r.byte(value);
            if (!r.has(value + 1, length)) return 0;
            std::memcpy(text, r.payload + value + 1, length);
            text[length] = 0;
            if (!storeText(run, r, text, rowLimit)) return 0;
            break;
        }
        case 516: {
            if (!r.has(value, 2)) return 0;
            size_t length = r.word(value);
            if (!r.has(value + 2, length)) return 0;
            std::string label(reinterpret_cast<const char *>(r.payload + value + 2), length);
            if (!run.cut(label, kCellTextMax)) return 0;
            if (!storeText(run, r, label.c_str(), rowLimit)) return 0;
            break;
        }
        case 5:
        case 517: {
            if (!r.has(value, 2)) return 0;
            const char *t = r.byte(value + 1) ? "#ERROR" : r.byte(value) ? "1 (TRUE)" : "0 (FALSE)";
            if (!storeText(run, r, t, rowLimit)) return 0;
            break;
        }
        default: break;
        }
    }
}
