// The chart-definition record. Reading is bounded: every count is checked
// against the bytes left before memory is taken, every string against its
// field, and values that would derail the renderers are brought into range.
// A failed read leaves through an exception caught at the one recovery point.
#include "app/plot/chartids.h"
#include "app/chart/chartrecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "layer/core/vyralert.h"
#include "layer/graphics/vyrfont.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int kSeries = kChartSeriesCount + 1;  // entries 0..32
// A version 12 record holds 17 entries in each series table, later ones hold kSeries.
constexpr int kSeriesV12 = 17;
// Counts the terminator: the writer cuts an axis title to 131 characters, and the reader fails on
// a longer one.
constexpr int kAxisTitleSize = 132;
constexpr int kFontNameSize = kVyrFontNameMax;
// Every font a record names: series, surface, titles, chart, legend, axes.
constexpr int kMaxFontNames = kSeries + 1 + 3 + 1 + 1 + 2 * kChartAxisCount;
constexpr int16_t kMaxSubdivisions = 99;
constexpr int16_t kMaxDecimals = 15;
constexpr int16_t kMinPolygonSides = 3, kMaxPolygonSides = 64;
constexpr int16_t kMaxFontSize = 999;
// Counts are stored as signed 16-bit words, and the reader takes a negative one for damage, so
// this is the largest that survives the round trip.
constexpr int32_t kMaxWord = 32767;
// One less than the eight slots that start, step and tolerance have in the record.
constexpr int16_t kMaxFitParameters = 7;

// ---- Writing.

class Out {
public:
    explicit Out(VyrFile *f) : f_(f) {}
    // ok_ stays false once a write has failed, and the test in front skips the writes that follow.
    // The callers can therefore write field after field and ask ok() once at the end.
    void w(int16_t v) { ok_ = ok_ && vyrFileWriteWordBE(f_, static_cast<uint16_t>(v)); }
    void l(int32_t v) { ok_ = ok_ && vyrFileWriteLongBE(f_, static_cast<uint32_t>(v)); }
    void d(double v) { ok_ = ok_ && vyrFileWriteDouble(f_, v); }
    // A row of a matrix in one write: a data matrix holds hundreds of thousands of values.
    void doubles(const double *values, int32_t n) { ok_ = ok_ && vyrFileWriteDoubles(f_, values, n); }
    void c(VyrRgb v) {
        // The fourth byte is padding. In::c reads four bytes as well and drops the last, so both
        // sides have to keep it.
        const uint8_t b[4] = {v.red, v.green, v.blue, 0};
        ok_ = ok_ && vyrFileWrite(f_, b, 4);
    }
    // A byte takes a whole word in the record: 200 is stored as 00 C8. In::b reads the word back
    // and narrows it.
    void b(uint8_t v) { w(v); }
    void s(const char *text) { ok_ = ok_ && vyrFileWriteStrZ(f_, text ? text : ""); }
    void fixed(const std::string &text, int32_t width) {
        if (width <= 0) return;
        // The field starts as zeros and takes at most width - 1 characters, so it ends in a zero:
        // with width 8 a longer name keeps its first seven. Width 0 writes nothing, which matches
        // what In::fixed reads.
        std::vector<char> field(static_cast<size_t>(width), '\0');
        std::memcpy(field.data(), text.data(), std::min<size_t>(text.size(), static_cast<size_t>(width - 1)));
        ok_ = ok_ && vyrFileWrite(f_, field.data(), width);
    }
    // A count the record's 16-bit fields cannot hold fails the record
    // rather than writing one that reads back as something else.
    void fail() { ok_ = false; }
    bool ok() const { return ok_; }

private:
    VyrFile *f_;
    bool ok_ = true;
};

std::string fontNameOf(int16_t font) {
    char name[kVyrFontNameMax] = {};
    vyrFontName(font, name);
    return name;
}

// Calls visit for every font field in the order the font table is collected.
template <typename Chart, typename Visit>
void forEachFont(Chart &c, Visit visit) {
    // A font field that writeBody or writeAxis stores must be visited here too, or its name may be
    // missing from the table and the field would be written as index 0. kMaxFontNames counts the
    // same fields and has to grow with them.
    for (auto &f : c.seriesFont) visit(f);
    visit(c.surfaceSettings.font);
    for (auto &t : c.titleStyle) visit(t.font);
    visit(c.chartFont);
    visit(c.legendTextStyle.font);
    for (auto &a : c.axes) {
        visit(a.labelFont);
        visit(a.titleFont);
    }
}

struct FontTable {
    std::vector<std::string> names;
    int16_t indexOf(int16_t font) const {
        const std::string n = fontNameOf(font);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int16_t>(i);
        // A name that is not in the table falls back to the first entry, so the index stays one
        // the reader accepts.
        return 0;
    }
};

// The order of the writes is the file layout. Reader::body must take the same fields in the same
// order for the current version, so a field added here needs a matching read there, guarded by a
// new version number.
void writeBody(Out &o, const ChartDef &c, const FontTable &fonts) {
    auto f = [&](int16_t font) { o.w(fonts.indexOf(font)); };
    for (int16_t v : {c.optionBitsA, c.optionBitsB, c.curveOption, c.pointsOnly, c.xyVariant, c.showSymbols}) o.w(v);
    for (int16_t v : c.displaySwitches) o.w(v);
    for (int16_t v : {c.histogramData, c.valueLabelStyle, c.labelFormat, c.projectionMode, c.kindOption, c.flagWord2,
                      c.curveCount, c.curveOrder, c.valueDecimals})
        o.w(v);
    for (int16_t v : c.viewAngles) o.w(v);
    o.c(c.wallColour1);
    o.c(c.wallColour2);
    for (const VyrRgb &v : c.seriesLineColour) o.c(v);
    for (const auto &table : c.seriesLineStyle)
        for (int16_t v : table) o.w(v);
    for (int16_t v : c.seriesFont) f(v);
    for (int16_t v : c.seriesFontSize) o.w(v);
    for (const VyrRgb &v : c.seriesFillColour) o.c(v);
    for (int16_t v : c.seriesFillStyle) o.w(v);
    o.w(c.xyCount);
    for (int16_t v : c.lastSceneExtents) o.w(v);
    for (int16_t v : {c.kind, c.subkind, c.lastKind, c.lastSubkind}) o.w(v);
    // viewSettings[0] is written twice because the layout has two places for it; the reader keeps
    // the second.
    for (double v : {c.symbolSize, c.ribbonValue1, c.ribbonValue2, c.lengthOption, c.barProportion1, c.barProportion2,
                     c.barValue, c.viewpoint[0], c.viewpoint[1], c.viewpoint[2], c.viewSettings[0], c.viewSettings[0],
                     c.viewSettings[1], c.viewSettings[2], c.viewSettings[3]})
        o.d(v);
    const int32_t k = c.elementCount();
    // fail() does not leave the function; it turns the remaining writes into no-ops, and
    // writeChartDef then returns 0.
    if (k > kMaxWord) o.fail();
    o.w(static_cast<int16_t>(k));
    auto place = [&](const ChartPlace &p) {
        o.d(p.x);
        o.d(p.y);
        o.w(p.moved);
    };
    // Exactly k places have to follow the count. Where elementEntries is shorter, default places
    // fill the rest.
    for (int32_t i = 0; i < k; ++i)
        place(i < static_cast<int32_t>(c.elementEntries.size()) ? c.elementEntries[static_cast<size_t>(i)]
                                                                 : ChartPlace());
    for (const ChartPlace &p : c.titlePositions) place(p);
    for (const ChartOffset &p : c.elementOffsets) {
        o.w(p.x);
        o.w(p.y);
    }
    o.d(c.widthOption);
    o.d(c.proportionOption);
    o.w(c.angleUnit);
    const ChartSurfaceSettings &s = c.surfaceSettings;
    o.w(s.word1);
    f(s.font);
    o.w(s.word2);
    o.d(s.value1);
    for (int16_t v : s.words) o.w(v);
    o.d(s.value2);
    o.w(s.word3);
    o.d(s.value3);
    o.d(s.value4);
    o.w(c.roseSettings[0]);
    o.w(c.roseSettings[1]);
    for (int16_t v : {c.elementOption, c.spareWord, c.surfaceOption, c.rescaleRequest}) o.w(v);
    for (const ChartTextStyle &t : c.titleStyle) {
        f(t.font);
        o.w(t.size);
    }
    f(c.chartFont);
    o.w(c.chartFontSize);
    // Cut to one less than the field size, because the reader counts the terminator too and would
    // fail the whole record on a longer title. A missing title is written as an empty string.
    for (const auto &t : c.titles) o.s(t ? t->substr(0, kChartTitleSize - 1).c_str() : "");
    o.b(c.titleAlignAbove);
    o.b(c.titleAlignBelow);
    o.d(c.fitFrom);
    o.d(c.fitTo);
    for (int16_t v : {c.percentValues, c.valueLabelMode, c.pointChartMode, c.columnOption, c.columnShape,
                      c.polygonSides, c.startAngle, c.direction})
        o.w(v);
    // The reader expects a settings block after any nonzero nonlinearFit. A chart that has the
    // flag but no settings is therefore written with 0.
    const bool fit = c.nonlinearFit != 0 && c.fitSettings;
    o.w(fit ? c.nonlinearFit : 0);
    char formula[kChartFitFormulaSize];
    std::memcpy(formula, c.fitFormula, sizeof formula);
    // The array may be filled to its last byte; forcing a zero there gives the string write an
    // end.
    formula[kChartFitFormulaSize - 1] = '\0';
    o.s(formula);
    if (fit) {
        const FitSettings &f = c.fitSettings->settings;
        o.l(f.iterationLimit);
        o.w(f.parameterCount);
        // All eight slots are written whatever parameterCount says, so the block has a fixed
        // length.
        for (int i = 0; i < 8; ++i) {
            o.d(f.start[i]);
            o.d(f.step[i]);
            o.d(f.tolerance[i]);
        }
    }
    o.w(c.filled);
    // The colours are apart from the fonts and sizes above because the reader expects them here,
    // and just from version 18 on.
    for (const ChartTextStyle &t : c.titleStyle) o.c(t.colour);
    f(c.legendTextStyle.font);
    o.w(c.legendTextStyle.size);
    o.c(c.legendTextStyle.colour);
}

// Mirrors Reader::axis field by field, and readChartDef reads the axes in the order they are
// written. Changing one side alone shifts everything that follows.
void writeAxis(Out &o, const ChartAxis &a, const FontTable &fonts) {
    for (double v : {a.placement[0], a.placement[1], a.placement[2], a.length, a.minimum, a.maximum, a.scaleExtra[0],
                     a.scaleExtra[1], a.scaleExtra[2], a.tickStep, a.tickLength})
        o.d(v);
    o.w(a.scaleMode);
    o.d(a.originValue);
    for (int16_t v : {a.subdivisions, a.lineStyleA.width, a.lineStyleA.type, a.scaleCount, a.lineStyleB.width,
                      a.lineStyleB.type, a.gridLines, a.logarithmic, a.decimalPoint, a.ticksPositive, a.labelSide,
                      a.farSideCopy, a.scaled})
        o.w(v);
    for (const ChartOffset &p : a.anchors) {
        o.w(p.x);
        o.w(p.y);
    }
    o.w(a.wallBox);
    o.w(fonts.indexOf(a.labelFont));
    o.w(a.labelFontSize);
    o.w(a.labelOption);
    o.w(fonts.indexOf(a.titleFont));
    o.w(a.titleFontSize);
    o.w(a.titleOption);
    o.d(a.labelDistance);
    o.w(a.logKind);
    o.d(a.valueA);
    o.d(a.valueB);
    o.w(a.wordA);
    o.d(a.refLine1);
    o.d(a.refLine2);
    o.b(a.refLinePen.width);
    o.b(a.refLinePen.style);
    // An axis without a title is written as an empty string, which the reader turns back into no
    // title.
    o.s(a.titleText ? a.titleText->substr(0, kAxisTitleSize - 1).c_str() : "");
    o.d(a.valueLine);
    o.b(a.valueLinePen.width);
    o.b(a.valueLinePen.style);
    o.w(a.exponentLabels);
    o.d(a.wallThickness);
    for (int16_t v : a.polarWords) o.w(v);
    o.c(a.lineStyleA.colour);
    o.c(a.labelColour);
    o.c(a.titleColour);
    o.c(a.lineStyleB.colour);
}

void writeData(Out &o, const ChartDef &c) {
    if (c.kind == kKindTable) {
        const ChartStrings &m = c.stringMatrix;
        const bool whole = m.cells.size() == (static_cast<size_t>(m.lines) + 1) * (static_cast<size_t>(m.columns) + 1);
        const int32_t lines = whole ? m.lines : 0, columns = whole ? m.columns : 0;
        if (lines > kMaxWord || columns > kMaxWord || m.nameWidth > kMaxWord) return o.fail();
        o.w(static_cast<int16_t>(lines));
        o.w(static_cast<int16_t>(columns));
        o.w(static_cast<int16_t>(m.nameWidth));
        // At the limit of 32767 lines and columns the product is 32768 * 32768, or 2^30, which
        // still fits 32 bits.
        for (int32_t i = 0; i < (lines + 1) * (columns + 1); ++i) o.s(whole ? m.cells[static_cast<size_t>(i)].c_str() : "");
        for (int32_t i = 0; i <= lines; ++i)
            o.fixed(i < static_cast<int32_t>(m.lineLabels.size()) ? m.lineLabels[static_cast<size_t>(i)] : "", m.nameWidth);
        for (int32_t i = 0; i <= columns; ++i)
            o.fixed(i < static_cast<int32_t>(m.columnNames.size()) ? m.columnNames[static_cast<size_t>(i)] : "",
                    m.nameWidth);
        return;
    }
    // A chart whose data copy failed is written with an empty matrix: the
    // reader still expects one value of the single corner cell.
    const ChartData &d = c.data;
    const bool have = !d.empty();
    const int32_t lines = have ? d.rowCount : 0, columns = have ? d.columnCount : 0;
    if (lines > kMaxWord || columns > kMaxWord || d.nameWidth > kMaxWord) return o.fail();
    o.w(static_cast<int16_t>(lines));
    o.w(static_cast<int16_t>(columns));
    o.w(static_cast<int16_t>(d.nameWidth));
    if (have) {
        // The rows are reached through separate pointers, so the matrix goes out row by row, each
        // with the extra column 0.
        for (int32_t r = 0; r <= lines; ++r) o.doubles(d.rows[static_cast<size_t>(r)], columns + 1);
    } else {
        o.d(0.0);
    }
    for (int32_t i = 0; i <= lines; ++i)
        o.fixed(i < static_cast<int32_t>(d.rowLabels.size()) ? d.rowLabels[static_cast<size_t>(i)] : "", d.nameWidth);
    for (int32_t i = 0; i <= columns; ++i)
        o.fixed(i < static_cast<int32_t>(d.columnNames.size()) ? d.columnNames[static_cast<size_t>(i)] : "",
                d.nameWidth);
    const ChartGrid &g = c.grid;
    // A grid goes out just when its value count fits its rows and columns. Otherwise two zero
    // words stand for it, and the reader stops there.
    const bool grid = g.present() && g.rows > 0 && g.columns > 0 &&
                      g.values.size() == (static_cast<size_t>(g.rows) + 1) * (static_cast<size_t>(g.columns) + 1);
    if (grid && (g.rows > kMaxWord || g.columns > kMaxWord)) return o.fail();
    o.w(static_cast<int16_t>(grid ? g.rows : 0));
    o.w(static_cast<int16_t>(grid ? g.columns : 0));
    if (!grid) return;
    for (double v : g.values) o.d(v);
    for (const auto &t : {g.x, g.y, g.extra}) {
        // The length word includes the terminator, so 32766 characters is the most it can
        // describe. A missing text has length 1, since the reader refuses anything below that.
        const std::string text = t ? t->substr(0, kMaxWord - 1) : std::string();
        o.w(static_cast<int16_t>(text.size() + 1));
        o.s(text.c_str());
    }
}

// ---- Reading.

struct RecordFailed {
    // Set when the matrix could not be allocated, so that readChartDef also reports lack of memory
    // and not just an unreadable record.
    bool noMemory;
};

class In {
public:
    In(VyrFile *f, int64_t limit) : f_(f), left_(limit) {}
    // The record must still hold n bytes.
    void need(int64_t n) {
        if (n < 0 || n > left_) fail();
    }
    [[noreturn]] void fail() { throw RecordFailed{false}; }
    int16_t w() {
        // The bytes are checked before the read and taken off after it. left_ is therefore what
        // the record may still use, even when the file itself goes on with other data.
        need(2);
        int16_t v;
        if (!vyrFileReadWordBE(f_, &v)) fail();
        left_ -= 2;
        return v;
    }
    int32_t l() {
        need(4);
        int32_t v;
        if (!vyrFileReadLongBE(f_, &v)) fail();
        left_ -= 4;
        return v;
    }
    double d() {
        need(8);
        double v;
        if (!vyrFileReadDouble(f_, &v)) fail();
        left_ -= 8;
        return v;
    }
    void doubles(double *out, int32_t n) {
        // Widened to 64 bits before multiplying, so that a large count cannot wrap into a small
        // number of bytes and pass the check.
        need(int64_t{n} * 8);
        if (n > 0 && !vyrFileReadDoubles(f_, out, n)) fail();
        left_ -= int64_t{n} * 8;
    }
    VyrRgb c() {
        uint8_t b[4];
        raw(b, 4);
        return VyrRgb{b[0], b[1], b[2]};
    }
    uint8_t b() { return static_cast<uint8_t>(w()); }
    void raw(void *out, int32_t n) {
        need(n);
        if (n > 0 && !vyrFileRead(f_, out, n)) fail();
        left_ -= n;
    }
    // A zero-terminated string that must fit a field of `size` bytes.
    std::string s(int32_t size) {
        std::string out;
        for (;;) {
            char ch;
            raw(&ch, 1);
            if (ch == '\0') return out;
            // size counts the terminator: with size 4 the text abc is accepted and a fourth
            // character fails the record.
            if (static_cast<int32_t>(out.size()) + 1 >= size) fail();
            out.push_back(ch);
        }
    }
    // A fixed field of `width` bytes, up to its first zero byte.
    std::string fixed(int32_t width) {
        std::string field(static_cast<size_t>(width), '\0');
        raw(field.data(), width);
        // Cuts at the first zero byte. A field filled to its end without one is kept whole, since
        // the string supplies its own terminator.
        field.resize(std::strlen(field.c_str()));
        return field;
    }
    int64_t left() const { return left_; }

private:
    VyrFile *f_;
    int64_t left_;
};

int16_t legacyFont(int16_t number) {
    // Records before version 20 hold font numbers instead of names. The numbers listed here are
    // turned into a style and a family, 1013 into style 1 and family 3 for example; the rest take
    // style 0 and family 4.
    int16_t style = 0, family = 4;
    switch (number) {
    case 14: case 1011: family = 3; break;
    case 1004: style = 2; break;
    case 1005: style = 1; break;
    case 1006: style = 3; break;
    case 1012: style = 2; family = 3; break;
    case 1013: style = 1; family = 3; break;
    case 1014: style = 3; family = 3; break;
    default: break;
    }
    return vyrFontFind(style, family, "*");
}

class Reader {
public:
    Reader(In &in, ChartDef &c, int16_t version) : in_(in), c_(c), v_(version) {}

    void header() {
        // Versions before 20 have no name table; f() then translates the numbers through
        // legacyFont.
        if (v_ < 20) return;
        const int16_t n = in_.w();
        // A table can have no more names than the chart has font fields, so a larger count marks a
        // damaged record.
        if (n < 0 || n > kMaxFontNames) in_.fail();
        in_.need(n);  // at least a terminator each
        // Each name is looked up among the fonts of the running program, because font numbers need
        // not be the same where the record was written.
        for (int16_t i = 0; i < n; ++i) fonts_.push_back(vyrFontFind(0, 0, in_.s(kFontNameSize).c_str()));
    }

    int16_t f() {
        const int16_t value = in_.w();
        if (v_ < 20) return legacyFont(value);
        // The index must lie inside the table just read. A record with an empty table therefore
        // fails at its first font field.
        if (value < 0 || value >= static_cast<int16_t>(fonts_.size())) in_.fail();
        return fonts_[static_cast<size_t>(value)];
    }

    void body() {
        ChartDef &c = c_;
        // For version 12 the loops below fill the first 17 entries and leave the others as the
        // definition had them.
        const int series = v_ == 12 ? kSeriesV12 : kSeries;
        for (int16_t *p : {&c.optionBitsA, &c.optionBitsB, &c.curveOption, &c.pointsOnly, &c.xyVariant, &c.showSymbols})
            *p = in_.w();
        for (int16_t &v : c.displaySwitches) v = in_.w();
        // Older records lack this word, and the definition keeps the value it came with.
        if (v_ >= 15) c.histogramData = in_.w();
        for (int16_t *p : {&c.valueLabelStyle, &c.labelFormat, &c.projectionMode, &c.kindOption, &c.flagWord2,
                           &c.curveCount, &c.curveOrder, &c.valueDecimals})
            *p = in_.w();
        for (int16_t &v : c.viewAngles) v = in_.w();
        c.wallColour1 = in_.c();
        c.wallColour2 = in_.c();
        for (int i = 0; i < series; ++i) c.seriesLineColour[i] = in_.c();
        for (auto &table : c.seriesLineStyle)
            for (int i = 0; i < series; ++i) table[i] = in_.w();
        for (int i = 0; i < series; ++i) c.seriesFont[i] = f();
        for (int i = 0; i < series; ++i) c.seriesFontSize[i] = in_.w();
        if (v_ >= 16) {
            for (int i = 0; i < series; ++i) c.seriesFillColour[i] = in_.c();
            for (int i = 0; i < series; ++i) c.seriesFillStyle[i] = in_.w();
        } else {
            for (int i = 0; i < series; ++i) {
                // Before version 16 there was no fill entry: the series fill in their line colour,
                // and the fill style becomes -1.
                c.seriesFillColour[i] = c.seriesLineColour[i];
                c.seriesFillStyle[i] = -1;
            }
        }
        c.xyCount = in_.w();
        for (int16_t &v : c.lastSceneExtents) v = in_.w();
        for (int16_t *p : {&c.kind, &c.subkind, &c.lastKind, &c.lastSubkind}) *p = in_.w();
        c.symbolSize = in_.d();
        c.ribbonValue1 = in_.d();
        c.ribbonValue2 = in_.d();
        c.lengthOption = in_.d();
        // Version 17 itself is refused in readChartDef, so in practice this and the other tests
        // against 17 mean 18 and later.
        if (v_ >= 17) {
            c.barProportion1 = in_.d();
            c.barProportion2 = in_.d();
        } else {
            c.barProportion1 = c.barProportion2 = 75.0;
        }
        c.barValue = in_.d();
        for (double &v : c.viewpoint) v = in_.d();
        c.viewSettings[0] = in_.d();
        c.viewSettings[0] = in_.d();  // the later copy counts
        for (int i = 1; i < 4; ++i) c.viewSettings[i] = in_.d();

        const int16_t k = in_.w();
        if (k < 0) in_.fail();
        // An element takes 22 bytes, 18 for its place and 4 for its offset, so a count of 10 needs
        // 220 bytes. Checking this first keeps a false count from sizing the two vectors.
        in_.need(int64_t{k} * (8 + 8 + 2 + 2 + 2));
        c.elementEntries.assign(static_cast<size_t>(k), ChartPlace());
        auto place = [&](ChartPlace &p) {
            p.x = in_.d();
            p.y = in_.d();
            p.moved = in_.w();
        };
        for (ChartPlace &p : c.elementEntries) place(p);
        for (ChartPlace &p : c.titlePositions) place(p);
        c.elementOffsets.assign(static_cast<size_t>(k), ChartOffset());
        for (ChartOffset &p : c.elementOffsets) {
            p.x = in_.w();
            p.y = in_.w();
        }

        c.widthOption = in_.d();
        c.proportionOption = in_.d();
        c.angleUnit = in_.w();
        ChartSurfaceSettings &s = c.surfaceSettings;
        s.word1 = in_.w();
        s.font = f();
        s.word2 = in_.w();
        s.value1 = in_.d();
        for (int16_t &v : s.words) v = in_.w();
        // Version 12 has two more doubles in this group; they are read and dropped to stay in step
        // with the layout.
        if (v_ == 12) in_.d();
        s.value2 = in_.d();
        if (v_ == 12) in_.d();
        s.word3 = in_.w();
        s.value3 = in_.d();
        s.value4 = in_.d();
        c.roseSettings[0] = in_.w();
        c.roseSettings[1] = in_.w();
        for (int16_t *p : {&c.elementOption, &c.spareWord, &c.surfaceOption, &c.rescaleRequest}) *p = in_.w();
        for (ChartTextStyle &t : c.titleStyle) {
            t.font = f();
            t.size = in_.w();
        }
        c.chartFont = f();
        c.chartFontSize = in_.w();
        for (auto &t : c.titles) t = in_.s(kChartTitleSize);
        c.titleAlignAbove = in_.b();
        c.titleAlignBelow = in_.b();
        c.fitFrom = in_.d();
        c.fitTo = in_.d();
        for (int16_t *p : {&c.percentValues, &c.valueLabelMode, &c.pointChartMode, &c.columnOption, &c.columnShape,
                           &c.polygonSides, &c.startAngle, &c.direction, &c.nonlinearFit})
            *p = in_.w();
        const std::string formula = in_.s(kChartFitFormulaSize);
        // Cleared first so that no tail of an earlier formula remains. The string read above is
        // shorter than the field, which leaves a zero at the end.
        std::memset(c.fitFormula, 0, sizeof c.fitFormula);
        std::memcpy(c.fitFormula, formula.data(), formula.size());
        // The block exists just for a nonzero flag. Its eight slots are read whatever
        // parameterCount says; that count is brought into range later, in bound().
        if (c.nonlinearFit != 0) {
            c.fitSettings = std::make_unique<FitRecord>();
            FitSettings &f = c.fitSettings->settings;
            f.iterationLimit = in_.l();
            f.parameterCount = in_.w();
            for (int i = 0; i < 8; ++i) {
                f.start[i] = in_.d();
                f.step[i] = in_.d();
                f.tolerance[i] = in_.d();
            }
        }
        c.filled = in_.w();
        const VyrRgb standard = chartDefaults().defaultColour;
        if (v_ >= 18) {
            for (ChartTextStyle &t : c.titleStyle) t.colour = in_.c();
            c.legendTextStyle.font = f();
            c.legendTextStyle.size = in_.w();
            c.legendTextStyle.colour = in_.c();
        } else {
            for (ChartTextStyle &t : c.titleStyle) t.colour = standard;
            // Without a legend style of its own, an older chart shows its legend in the chart font
            // and size, both read above.
            c.legendTextStyle = ChartTextStyle{c.chartFont, c.chartFontSize, standard};
        }
    }

    void axis(ChartAxis &a) {
        for (double *p : {&a.placement[0], &a.placement[1], &a.placement[2], &a.length, &a.minimum, &a.maximum,
                          &a.scaleExtra[0], &a.scaleExtra[1], &a.scaleExtra[2], &a.tickStep, &a.tickLength})
            *p = in_.d();
        a.scaleMode = in_.w();
        if (v_ >= 21) {
            a.originValue = in_.d();
        } else {
            // Older records have a single word here, which is dropped; the axis then starts at its
            // minimum, already read above.
            in_.w();
            a.originValue = a.minimum;
        }
        a.subdivisions = in_.w();
        a.lineStyleA.width = in_.w();
        a.lineStyleA.type = v_ >= 17 ? in_.w() : int16_t{1};
        a.scaleCount = in_.w();
        a.lineStyleB.width = in_.w();
        a.lineStyleB.type = in_.w();
        for (int16_t *p : {&a.gridLines, &a.logarithmic, &a.decimalPoint, &a.ticksPositive, &a.labelSide,
                           &a.farSideCopy, &a.scaled})
            *p = in_.w();
        for (ChartOffset &p : a.anchors) {
            p.x = in_.w();
            p.y = in_.w();
        }
        a.wallBox = in_.w();
        a.labelFont = f();
        a.labelFontSize = in_.w();
        a.labelOption = in_.w();
        // Older records have no title font fields, so the definition's present values stay.
        if (v_ >= 17) {
            a.titleFont = f();
            a.titleFontSize = in_.w();
            a.titleOption = in_.w();
        }
        a.labelDistance = in_.d();
        a.logKind = in_.w();
        a.valueA = in_.d();
        // An older record stores one value, which then serves for both.
        a.valueB = v_ >= 17 ? in_.d() : a.valueA;
        a.wordA = in_.w();
        a.refLine1 = in_.d();
        a.refLine2 = in_.d();
        a.refLinePen.width = in_.b();
        a.refLinePen.style = in_.b();
        std::string title = in_.s(kAxisTitleSize);
        // An empty string means that the axis has no title, the reverse of what writeAxis does
        // with a missing one.
        if (title.empty())
            a.titleText.reset();
        else
            a.titleText = std::move(title);
        a.valueLine = in_.d();
        a.valueLinePen.width = in_.b();
        a.valueLinePen.style = in_.b();
        a.exponentLabels = in_.w();
        a.wallThickness = in_.d();
        for (int16_t &v : a.polarWords) v = in_.w();
        if (v_ >= 18) {
            a.lineStyleA.colour = in_.c();
            a.labelColour = in_.c();
            a.titleColour = in_.c();
            a.lineStyleB.colour = in_.c();
        } else {
            const VyrRgb standard = chartDefaults().defaultColour;
            a.lineStyleA.colour = a.labelColour = a.titleColour = a.lineStyleB.colour = standard;
        }
        if (v_ < 20) {
            // Widths from before version 20 get a lower limit: a stored 2 becomes 6 for the first
            // style, while 9 stays 9. For the second style just values below 1 change.
            a.lineStyleA.width = std::max<int16_t>(a.lineStyleA.width, 6);
            a.lineStyleB.width = std::max<int16_t>(a.lineStyleB.width, 1);
        }
    }

    void table() {
        ChartTableSettings &t = c_.tableSettings;
        t.tableScale = in_.d();
        for (double &v : t.values) v = in_.d();
        for (int16_t *p : {&t.tableFontSize, &t.tableWordA, &t.tableFrame, &t.tableOption, &t.tableSplitA,
                           &t.tableSplitB, &t.tableOption2, &t.tableWordB})
            *p = in_.w();
    }

    // Lines, columns and the name width, each checked, and the bytes the
    // fixed names take.
    void counts(int32_t *lines, int32_t *columns, int32_t *width, int64_t bytesPerCell) {
        *lines = in_.w();
        *columns = in_.w();
        *width = in_.w();
        if (*lines < 0 || *columns < 0 || *width < 0) in_.fail();
        const int64_t cells = (int64_t{*lines} + 1) * (int64_t{*columns} + 1);
        in_.need(cells * bytesPerCell + (int64_t{*lines} + int64_t{*columns} + 2) * *width);
    }

    void data() {
        ChartDef &c = c_;
        int32_t lines, columns, width;
        if (c.kind == kKindTable) {
            // A string cell takes at least its terminator, so one byte a cell is the least the
            // record must still hold.
            counts(&lines, &columns, &width, 1);
            ChartStrings &m = c.stringMatrix;
            m.clear();
            m.lines = lines;
            m.columns = columns;
            m.nameWidth = width;
            m.cells.resize((static_cast<size_t>(lines) + 1) * (static_cast<size_t>(columns) + 1));
            // A cell is at most a record's length; the bytes left bound it.
            for (std::string &cell : m.cells) cell = in_.s(static_cast<int32_t>(std::min<int64_t>(in_.left(), 1 << 30)));
            for (int32_t i = 0; i <= lines; ++i) m.lineLabels.push_back(in_.fixed(width));
            for (int32_t i = 0; i <= columns; ++i) m.columnNames.push_back(in_.fixed(width));
            // A table record ends with its names; no number matrix and no grid follow.
            return;
        }
        counts(&lines, &columns, &width, 8);
        ChartData &d = c.data;
        // The counts fitted the record, so a failure here is a lack of memory and is reported as
        // such.
        if (!d.allocate(lines, columns)) throw RecordFailed{true};
        d.nameWidth = width;
        for (int32_t r = 0; r <= lines; ++r) in_.doubles(d.rows[static_cast<size_t>(r)], columns + 1);
        for (int32_t i = 0; i <= lines; ++i) d.rowLabels[static_cast<size_t>(i)] = in_.fixed(width);
        for (int32_t i = 0; i <= columns; ++i) d.columnNames[static_cast<size_t>(i)] = in_.fixed(width);
        ChartGrid &g = c.grid;
        g.clear();
        // The initialisers in one declaration run from left to right, so rows is read first, as it
        // was written.
        const int16_t rows = in_.w(), gridColumns = in_.w();
        if (rows < 0 || gridColumns < 0) in_.fail();
        // Zero in either count means no grid, and nothing more follows in the record.
        if (rows == 0 || gridColumns == 0) return;
        const int64_t cells = (int64_t{rows} + 1) * (int64_t{gridColumns} + 1);
        // Besides the values there must be room for the three length words of the texts: 4 rows
        // and 5 columns need 30 * 8 + 6 = 246 bytes.
        in_.need(cells * 8 + 3 * 2);
        g.values.resize(static_cast<size_t>(cells));
        g.rows = rows;
        g.columns = gridColumns;
        for (double &v : g.values) v = in_.d();
        for (auto *t : {&g.x, &g.y, &g.extra}) {
            const int16_t n = in_.w();
            if (n < 1) in_.fail();
            std::string text(static_cast<size_t>(n), '\0');
            in_.raw(text.data(), n);
            // The stored length includes the terminator, so the last byte must be zero; anything
            // else shows that length and text do not belong together.
            if (text.back() != '\0') in_.fail();
            text.resize(std::strlen(text.c_str()));
            *t = std::move(text);
        }
    }

    // Values the renderers divide by or loop over are brought into range.
    void bound() {
        ChartDef &c = c_;
        // The fallback has to be positive itself, hence the fixed 10 when the defaults hold no
        // usable size.
        const int16_t fallbackSize = chartDefaults().chartFontSize > 0 ? chartDefaults().chartFontSize : 10;
        auto size = [&](int16_t &v) {
            // A size of 0 or less becomes the fallback and 2000 becomes 999. The upper limit is
            // tested second, so it holds for the fallback as well.
            if (v <= 0) v = fallbackSize;
            if (v > kMaxFontSize) v = kMaxFontSize;
        };
        for (int16_t &v : c.seriesFontSize) size(v);
        for (ChartTextStyle &t : c.titleStyle) size(t.size);
        size(c.chartFontSize);
        size(c.legendTextStyle.size);
        size(c.tableSettings.tableFontSize);
        // The lower limit is -1 and not 0, so a stored -1 passes unchanged.
        c.valueDecimals = std::clamp<int16_t>(c.valueDecimals, -1, kMaxDecimals);
        c.polygonSides = std::clamp<int16_t>(c.polygonSides, kMinPolygonSides, kMaxPolygonSides);
        if (c.fitSettings) {
            FitSettings &f = c.fitSettings->settings;
            // Seven at most, which keeps an index up to and including the count inside the eight
            // slots.
            f.parameterCount = std::clamp<int16_t>(f.parameterCount, 0, kMaxFitParameters);
            if (f.iterationLimit < 1) f.iterationLimit = FitSettings().iterationLimit;
        }
        for (ChartAxis &a : c.axes) {
            size(a.labelFontSize);
            size(a.titleFontSize);
            a.subdivisions = std::clamp<int16_t>(a.subdivisions, 0, kMaxSubdivisions);
            a.scaleCount = std::clamp<int16_t>(a.scaleCount, 0, kMaxDecimals);
            // 0 asks for an automatic step; a negative or broken one means nothing.
            if (!std::isfinite(a.tickStep) || a.tickStep < 0.0) a.tickStep = 0.0;
        }
    }

    void kinds() {
        ChartDef &c = c_;
        // Records before version 15 number some kinds differently. The tests after this first one
        // look at the converted kind, not at the one that was read.
        if (v_ < 15) {
            if (isBandKind(c.kind, c.subkind)) {
                c.kind = kKindSpecial;
                c.subkind = kSpecialBubble;
            }
            if (isSpecial(c.kind, c.subkind, kSpecialRadarLines)) {
                // Old radar line charts get zeros throughout the second line style table, and the
                // switch word keeps nothing but bit 0, the one that turns symbols on.
                for (int16_t &v : c.seriesLineStyle[1]) v = 0;
                c.optionBitsA = 1;
            } else if (isSpecial(c.kind, c.subkind, kSpecialRadarFilled) || isBubble(c.kind, c.subkind)) {
                --c.subkind;
            }
        }
        // Subkinds that are no more become the first of their kind.
        if (isKind(c.kind, c.subkind, kKindLine, kLineUnused) || isKind(c.kind, c.subkind, kKindLine3d, kLine3dUnused) ||
            isKind(c.kind, c.subkind, kKindProfile, kProfileUnused) || isKind(c.kind, c.subkind, kKindPolar, kPolarUnused))
            c.subkind = kFirstSubkind;
    }

private:
    In &in_;
    ChartDef &c_;
    int16_t v_;
    // Turns a font index of the record into this program's font number; it stays empty for
    // versions before 20.
    std::vector<int16_t> fonts_;
};

}  // namespace

int writeChartDef(const ChartDef *chart, VyrFile *file) {
    if (!chart || !file) return 0;
    FontTable fonts;
    try {
        // Collects each distinct name once, in the order the fields are visited. A chart that uses
        // one font throughout has a table of one name, and its font fields are all written as 0.
        forEachFont(*chart, [&](int16_t font) {
            const std::string n = fontNameOf(font).substr(0, kFontNameSize - 1);
            if (std::find(fonts.names.begin(), fonts.names.end(), n) == fonts.names.end()) fonts.names.push_back(n);
        });
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    Out o(file);
    // Version, name count and names come first because the reader needs the version to choose the
    // layout and the names to resolve the font fields of the body.
    o.w(kChartRecordVersion);
    o.w(static_cast<int16_t>(fonts.names.size()));
    for (const std::string &n : fonts.names) o.s(n.c_str());
    writeBody(o, *chart, fonts);
    for (const ChartAxis &a : chart->axes) writeAxis(o, a, fonts);
    const ChartTableSettings &t = chart->tableSettings;
    for (double v : {t.tableScale, t.values[0], t.values[1], t.values[2]}) o.d(v);
    for (int16_t v : {t.tableFontSize, t.tableWordA, t.tableFrame, t.tableOption, t.tableSplitA, t.tableSplitB,
                      t.tableOption2, t.tableWordB})
        o.w(v);
    writeData(o, *chart);
    // The single place where the writer's result is looked at. On 0 the file may already hold part
    // of the record, and the caller has to deal with that.
    return o.ok() ? 1 : 0;
}

int readChartDef(ChartDef *chart, VyrFile *file, int32_t limit) {
    if (!chart || !file) return 0;
    const int32_t start = vyrFileTell(file);
    // A limit is the file position where the record ends. A negative one means the end of the
    // file, found by seeking there and back to the start.
    if (limit < 0) {
        if (start >= 0 && vyrFileSeek(file, 2, 0)) limit = vyrFileTell(file);
        if (start < 0 || limit < 0 || !vyrFileSeek(file, 0, start)) {
            vyrAlert(kAlertChartRecordUnreadable, 0);
            return 0;
        }
    }
    // With start 100 and limit 500 the record has 400 bytes. A limit before the start leaves none,
    // so the first read fails and takes the ordinary error path.
    In in(file, start >= 0 && limit >= start ? int64_t{limit} - start : 0);
    try {
        const int16_t version = in.w();
        // Versions from 12 to the current one are read, except 17. A newer record is refused
        // because its layout is unknown here.
        if (version < 12 || version == 17 || version > kChartRecordVersion) in.fail();
        Reader r(in, *chart, version);
        // The calls follow the layout, and some depend on earlier ones: font fields need the table
        // from header(), and data() chooses strings or numbers by the kind that body() read.
        // bound() comes last, when every value it limits has been read.
        r.header();
        r.body();
        for (ChartAxis &a : chart->axes) r.axis(a);
        r.table();
        r.kinds();
        r.data();
        r.bound();
        return 1;
    } catch (const RecordFailed &f) {
        if (f.noMemory) vyrAlertBeep(kAlertNoMemory);
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
    }
    // The matrices may be half filled, so they are emptied. Other fields read before the failure
    // keep their new values, so after a 0 the definition is not the one passed in.
    chart->data.clear();
    chart->grid.clear();
    chart->stringMatrix.clear();
    vyrAlert(kAlertChartRecordUnreadable, 0);
    return 0;
}
