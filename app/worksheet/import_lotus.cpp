// Lotus worksheets: WKS and WK1, and WK3.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "app/worksheet/import.h"
#include "app/worksheet/import_records.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "resources/zelk_ids.h"

namespace {

// Room for 255 label bytes and the terminating zero. storeLabel cuts to this length first, so the
// copy in fixLotusLabel cuts nothing more from its labels.
constexpr size_t kLabelBuffer = 256;

// The largest sheet the Lotus formats hold. A cell beyond it comes from a
// damaged file, and would make a few bytes ask for gigabytes of table.
constexpr int32_t kLotusLines = 8192, kLotusColumns = 256;

// Gives the importer's failure result, so that a caller can alert and stop in one return.
int outsideSheet() {
    vyrAlert(kAlertImportNoCell, 1);
    return 0;
}

// The label bytes up to their terminating zero or the end of the payload,
// at most what the buffer holds.
int storeLabel(ImportRun &run, int32_t line, int32_t column, const ImportRecord &r, size_t from) {
    // `from` must not exceed r.length, or the unsigned subtraction below wraps to a huge size; the
    // callers have checked the bytes before it with has(). The search for the zero is bounded
    // because a payload need not contain one.
    const char *bytes = reinterpret_cast<const char *>(r.payload + from);
    size_t available = r.length - from;
    const void *zero = std::memchr(bytes, 0, available);
    size_t length = zero ? static_cast<size_t>(static_cast<const char *>(zero) - bytes) : available;
    if (length > kLabelBuffer - 1) length = kLabelBuffer - 1;
    std::string label(bytes, length);
    fixLotusLabel(label);
    return run.store(line, column, label.c_str());
}

int storeNumber(ImportRun &run, int32_t line, int32_t column, double value) {
    char text[64];
    formatImportNumber(text, sizeof text, value);
    return run.store(line, column, text);
}

}  // namespace

// An even word is twice the number. In an odd one bits 1 to 3 choose the scale and the signed
// rest, halved, is the base: 101 has scale 2 and 101 >> 4 = 6, so the base is 3 and the result
// 0.3.
double decodeWk3SmallNumber(int16_t w) {
    if (!(w & 1)) return w / 2;
    const double base = (w >> 4) / 2.0;
    switch ((w >> 1) & 7) {
    case 0: return base * 10000;
    case 1: return base * 1000;
    case 2: return base / 10;
    case 3: return base / 100;
    case 4: return base / 1000;
    case 5: return base / 10000;
    default: return base;
    }
}

// Bytes run from low to high: eight of mantissa, then 15 bits of exponent with the sign on top.
// The mantissa is taken as a fraction of 2^64, hence the bias 16382: for 1.0 the exponent is
// 16383, e is 1, and 2^63 scaled by 2^(1 - 64) gives 1.
double decodeExtended10(uint8_t bytes[10]) {
    const bool negative = bytes[9] & 0x80;
    const int exponent = (bytes[9] & 0x7F) << 8 | bytes[8];
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | bytes[i];
    const int e = exponent - 16382;
    if (e >= 1024) return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (e <= -1021) return 0;
    double value = std::ldexp(static_cast<double>(mantissa), e - 64);
    return negative ? -value : value;
}

// Only one leading alignment mark goes; a second one belongs to the text. The code page is
// converted in place in a fixed buffer, which holds the text up to its first zero byte.
void fixLotusLabel(std::string &text) {
    if (!text.empty() && (text[0] == '\'' || text[0] == '"' || text[0] == '^')) text.erase(0, 1);
    char buffer[kLabelBuffer];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    vyrFromPmCodepage(buffer);
    text = buffer;
}

// Gives 1 only when the data ends exactly between two records; a cut record, a refused advance or
// a failed store gives 0.
int importLotusData(ImportRun &run, const uint8_t *data, size_t size) {
    size_t pos = 0;
    ImportRecord r{};
    bool wk3 = false;  // records before the first BOF are read as WKS
    for (;;) {
        RecordStep step = nextImportRecord(data, size, pos, r);
        if (step == RecordStep::End) return 1;
        if (step == RecordStep::Cut) return 0;
        if (!run.advance(pos)) return 0;
        if (r.type == 0) {
            // The length of this record alone tells the formats apart, and the choice holds until
            // the next record of type 0.
            wk3 = r.length > 2;
            continue;
        }
        if (!wk3) {
            if (r.type < 13 || r.type > 16) continue;
            if (!r.has(0, 5)) return 0;
            // Here the column comes before the line, and the value starts at byte 5; byte 0 is not
            // used.
            const int32_t column = r.word(1), line = r.word(3);
            if (line >= kLotusLines || column >= kLotusColumns) return outsideSheet();
            switch (r.type) {
            case 13:
                if (!r.has(5, 2)) return 0;
                if (!storeNumber(run, line, column, static_cast<int16_t>(r.word(5)))) return 0;
                break;
            case 14:
            case 16:  // the value last computed; the formula that follows is not read
                if (!r.has(5, 8)) return 0;
                if (!storeNumber(run, line, column, r.real(5))) return 0;
                break;
            case 15:
                // A payload of exactly 5 bytes passes the check above and gives an empty label.
                if (!storeLabel(run, line, column, r, 5)) return 0;
                break;
            }
        } else {
            if (r.type < 22 || r.type > 25) continue;
            if (!r.has(0, 4)) return 0;
            // In this format the line comes first and the column is a single byte, at most 255, so
            // only the line needs a bound.
            const int32_t line = r.word(0), column = r.byte(3);
            if (line >= kLotusLines) return outsideSheet();
            switch (r.type) {
            case 24:
                if (!r.has(4, 2)) return 0;
                if (!storeNumber(run, line, column, decodeWk3SmallNumber(static_cast<int16_t>(r.word(4))))) return 0;
                break;
            case 23:
            case 25: {
                if (!r.has(4, 10)) return 0;
                uint8_t ten[10];
                std::memcpy(ten, r.payload + 4, sizeof ten);
                if (!storeNumber(run, line, column, decodeExtended10(ten))) return 0;
                break;
            }
            case 22:
                if (!storeLabel(run, line, column, r, 4)) return 0;
                break;
            }
        }
    }
}
