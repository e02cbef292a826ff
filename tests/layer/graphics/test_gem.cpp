// GEM metafile output, read back record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "layer/graphics/vyrgem.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "tests/support/test_paths.h"

namespace {

// --- A small reader of what the driver wrote -------------------------------

struct Record {
    // The four words that head a record in the file, in the order opcode, point count, integer
    // count, sub. The two counts are not kept, since the sizes of `points` and `ints` give them
    // back.
    int16_t opcode = 0, sub = 0;
    std::vector<VyrPoint> points;
    std::vector<int16_t> ints;
    size_t offset = 0;  // in words from the start of the file

    // "138/2 : 1000 0 0", "16 (1,0)", "11/10 (5,6) (0,0) : 0 0 65".
    std::string str() const {
        // The expectations below compare whole strings, so this form is fixed: sub is left out
        // when it is 0, and the colon appears only when integers follow. A record with neither
        // points nor integers prints as its bare head, such as "11/13".
        std::string s = std::to_string(opcode);
        if (sub) s += "/" + std::to_string(sub);
        for (const VyrPoint &p : points) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        if (!ints.empty()) {
            s += " :";
            for (int16_t v : ints) s += " " + std::to_string(v);
        }
        return s;
    }
};

// What `parse` found, kept even after a fault: the header and the records read before the fault
// stay usable. Tests rely on that when they read an output that is not closed yet, whose fault is
// "no end word".
struct Metafile {
    std::vector<int16_t> header;
    std::vector<Record> records;
    bool ended = false;
    std::string fault;  // empty when the structure is sound

    // `fromWord` is a word offset into the file, not a record index. It is meant to be a value
    // taken from `GemOutput::words()` between two calls, which falls on a record boundary.
    std::vector<std::string> strs(size_t fromWord = 0) const {
        std::vector<std::string> out;
        for (const Record &r : records)
            if (r.offset >= fromWord) out.push_back(r.str());
        return out;
    }
};

// Every count is checked against what remains; a fault ends the reading.
Metafile parse(const std::string &bytes) {
    Metafile m;
    if (bytes.size() % 2) {
        m.fault = "odd byte count";
        return m;
    }
    std::vector<int16_t> w(bytes.size() / 2);
    // Words are stored low byte first. Each char goes through uint8_t before it is joined, since a
    // negative char would otherwise spread its sign over the high byte; the bytes FF FF give
    // 65535, which the last cast turns into -1.
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    // Word 0 must be -1 and word 1 is the header's own length in words. The order of the tests
    // matters: the size comes before any indexing, and the lower limit of 15 removes negative
    // lengths before the cast to size_t.
    if (w.size() < 2 || w[0] != -1 || w[1] < 15 || static_cast<size_t>(w[1]) > w.size()) {
        m.fault = "bad header";
        return m;
    }
    m.header.assign(w.begin(), w.begin() + w[1]);
    size_t i = static_cast<size_t>(w[1]);
    while (i < w.size()) {
        // The end word is a single -1 where an opcode would stand, so it has to be looked for
        // before the four-word check, which would report it as a short record.
        if (w[i] == -1) {
            m.ended = true;
            // `ended` is still true here, so a test that wants a whole file checks both `ended`
            // and `fault`.
            if (i + 1 != w.size()) m.fault = "words after the end word";
            return m;
        }
        if (w.size() - i < 4) {
            m.fault = "short record";
            return m;
        }
        Record r;
        r.offset = i;
        r.opcode = w[i];
        const int np = w[i + 1], ni = w[i + 2];
        r.sub = w[i + 3];
        // A point takes two words and an integer one. With both counts at 32767 the sum is 98301,
        // which fits an int, and the subtraction cannot wrap because the check above left at least
        // four words.
        if (np < 0 || ni < 0 || static_cast<size_t>(2 * np + ni) > w.size() - i - 4) {
            m.fault = "record overruns the file";
            return m;
        }
        i += 4;
        // `i` moves on by two words a point and then by one word an integer, so after both loops
        // it stands on the next record's opcode.
        for (int k = 0; k < np; ++k, i += 2) r.points.push_back({w[i], w[i + 1]});
        for (int k = 0; k < ni; ++k) r.ints.push_back(w[i++]);
        m.records.push_back(r);
    }
    m.fault = "no end word";
    return m;
}

// The last attribute record starting with `head` before record `at`, as the
// importer would have applied it; "" when there is none.
std::string attrAt(const std::vector<std::string> &records, size_t at, const std::string &head) {
    // The test comes before the decrement, so the unsigned index runs from `at` - 1 down to 0 and
    // `at` == 0 looks at nothing. Record `at` itself is not examined.
    for (size_t k = at; k-- > 0;)
        if (records[k].rfind(head + " ", 0) == 0) return records[k];
    return "";
}

// Returns the list's size when nothing matches, so callers test for absence by comparing with
// size(). The blank added to the head keeps "9" from matching "9/13"; it also means that a record
// printed as a bare head is not found.
size_t indexOf(const std::vector<std::string> &records, const std::string &head, size_t from = 0) {
    for (size_t k = from; k < records.size(); ++k)
        if (records[k].rfind(head + " ", 0) == 0) return k;
    return records.size();
}

// --- Output into memory, optionally failing after a number of bytes -------

struct Sink {
    // Holds what the stream has passed on, not what the driver has been asked to write. Tests that
    // look here directly can therefore see when the driver hands its records over.
    std::string bytes;
    long budget = -1;  // bytes accepted before every write fails; -1: no limit
    int refused = 0;   // write attempts refused
    // One byte of buffer: an unbuffered stream of this kind reports failed
    // writes as done, a longer buffer would report them late.
    char buffer[1];
};

// The write callback of the stream built in `GemOutput`. A write that would pass the budget is
// refused whole, not cut to fit, so `bytes` never grows beyond the budget.
ssize_t sinkWrite(void *cookie, const char *buffer, size_t size) {
    auto *sink = static_cast<Sink *>(cookie);
    // A disk that refused a write refuses the rest.
    if (sink->refused > 0 || (sink->budget >= 0 && sink->bytes.size() + size > static_cast<size_t>(sink->budget))) {
        ++sink->refused;
        return -1;
    }
    sink->bytes.append(buffer, size);
    return static_cast<ssize_t>(size);
}

// These three go to `vyrGemBegin` and come back as header words 4 to 13: -5 6 700 800, then 2100
// 2970, then 0 1199 1599 0. Apart from the zeros the values all differ, so an exchanged pair shows
// in the header test.
const VyrBox kExtents{-5, 6, 700, 800};
const int16_t kPage[2] = {2100, 2970};
const VyrBox kWindow{0, 1199, 1599, 0};

// A context on device 1 with the driver attached in one mode, writing into
// memory so that a failure shows at the very word.
class GemOutput {
public:
    // Builds the whole chain from context to driver to stream to sink. The result of `vyrGemOpen`
    // is only stored, because a constructor cannot use ASSERT; tests that depend on it check
    // `opened` themselves.
    explicit GemOutput(int16_t mode, long budget = -1) {
        sink.budget = budget;
        cookie_io_functions_t io{};
        io.write = sinkWrite;
        file.stream = fopencookie(&sink, "w", io);
        // setvbuf has to come after the stream is opened and before anything is written to it. The
        // buffer lives in the sink, which must therefore outlive the stream; the destructor closes
        // the stream before the members go.
        std::setvbuf(file.stream, sink.buffer, _IOFBF, sizeof sink.buffer);
        file.open = 1;
        vgc = vyrVgcOpen(kVyrDevGem, 0, nullptr, 0);
        opened = vyrGemOpen(vgc, &file, mode);
        // The context's metaMode is separate from the mode given to `vyrGemOpen`. They are set
        // alike here, and the grouping test changes metaMode afterwards to tell the two apart.
        vgc->metaMode = mode;
    }
    // The driver is closed before the stream, because closing it still writes held records and the
    // end word. After `close()` the context pointer is null and only the stream is left to
    // release.
    ~GemOutput() {
        if (vgc) {
            vyrGemClose(vgc);
            vyrVgcClose(vgc);
        }
        std::fclose(file.stream);
    }
    // The stream's cookie is the address of this object's own `sink`. A copy would share that
    // stream, write into the other object's sink and close the stream a second time.
    GemOutput(const GemOutput &) = delete;
    GemOutput &operator=(const GemOutput &) = delete;

    // Begins and marks where the picture's own records start.
    int begin() {
        // Calling `words()` here also pushes out everything the driver holds. A test about when
        // records are handed over must bear that in mind or call `vyrGemBegin` itself, as the
        // write error test does.
        const int result = vyrGemBegin(vgc, &kExtents, kPage, &kWindow);
        mark = words();
        return result;
    }
    // Words written so far, the records the output still holds included.
    size_t words() {
        // The order matters: the driver first gives its records to the stream, and only then does
        // fflush pass the stream's last byte to the sink. After `close()` there is no driver left
        // to flush, but the sink can still be read.
        if (vgc) vyrGemFlush(vgc);
        std::fflush(file.stream);
        return sink.bytes.size() / 2;
    }
    // Closes driver and context but leaves the stream and the sink, so `read()` and `drawn()` work
    // afterwards. Setting `vgc` to null keeps the destructor from closing twice; drawing calls and
    // `errorFlag()` are no longer possible after this.
    int close() {
        const int result = vyrGemClose(vgc);
        EXPECT_EQ(vgc->driver, nullptr);
        EXPECT_EQ(vyrVgcClose(vgc), 1);
        vgc = nullptr;
        return result;
    }
    Metafile read() {
        words();
        return parse(sink.bytes);
    }
    // The records after those vyrGemBegin wrote.
    std::vector<std::string> drawn() { return read().strs(mark); }
    // The driver raises deviceWord2 at its first failed write. The word sits in the attached
    // driver record, so it can only be read between open and close.
    int16_t errorFlag() const { return vgc->driver->deviceWord2; }

    Sink sink;
    VyrFile file{};
    VyrVgc *vgc = nullptr;
    int opened = 0;
    // Word offset of the first record after those of `vyrGemBegin`. It stays 0 until `begin()` is
    // called, and `drawn()` would then return the initial attributes too.
    size_t mark = 0;
};

const VyrRgb4 kRed{255, 0, 0, 0};
const VyrRgb4 kWhite{255, 255, 255, 0};
const VyrRgb4 kBlack{0, 0, 0, 0};

const VyrPoint kSegment[2] = {{0, 0}, {10, 0}};
const VyrPoint kTriangle[3] = {{0, 0}, {10, 0}, {5, 8}};

}  // namespace

TEST(GemHeader, EmptyPictureIsHeaderInitialAttributesAndEndWord) {
    // Every record here comes from `vyrGemBegin` or the end of the file, since nothing is drawn.
    // The order is part of what is tested, and so are the repeated "32 : 1" records, one before
    // each group of attributes.
    const std::vector<std::string> mode0 = {
        "32 : 1", "32 : 1", "138/2 : 0 0 0", "23 : 1", "15 : 1", "16 (1,0)", "108 : 0 0", "32 : 1",
        "138 : 0 0 0", "21 : 1", "107 : 10", "106 : 0", "13 : 0", "39 : 0 0", "32 : 1", "23 : 1",
        "138/1 : 871 871 871"};
    // Export variants say that their texts are in the writer's GEM character set.
    std::vector<std::string> mode3 = mode0;
    mode3.insert(mode3.begin(), "5/99 : 121");
    // Indexed by mode and sized by the driver's own count. A mode added to the driver without a
    // list here would be compared with an empty list and fail.
    const std::vector<std::string> byMode[kVyrGemModeCount] = {
        mode0,
        {"5/99 : 121", "32 : 1", "32 : 1", "5/18500 : 17 0 0 0 0", "23 : 1", "15 : 1", "16 (1,0)", "108 : 0 0", "32 : 1",
         "5/18500 : 22 0 0 0 0", "21 : 1", "107 : 10", "106 : 0", "13 : 0", "39 : 0 0", "32 : 1", "23 : 4",
         "23 : 2", "24 : 1", "133 : 129", "5/18500 : 25 871 871 871 871"},
        {"5/99 : 121", "32 : 1", "32 : 1", "17 : 1", "23 : 1", "15 : 1", "16 (1,0)", "108 : 0 0", "32 : 1", "22 : 1",
         "21 : 1", "107 : 10", "106 : 0", "13 : 0", "39 : 0 0", "32 : 1", "23 : 2", "24 : 1", "25 : 0"},
        mode3,
        {"5/99 : 121", "32 : 1", "32 : 1", "17 : 1", "23 : 1", "15 : 1", "16 (1,0)", "108 : 0 0", "32 : 1", "21 : 1",
         "107 : 10", "106 : 0", "13 : 0", "39 : 0 0", "32 : 1", "23 : 4",
         "112 : 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    };
    for (int16_t mode = 0; mode < kVyrGemModeCount; ++mode) {
        SCOPED_TRACE(mode);
        GemOutput out(mode);
        // Must stop the test on failure, because everything after it works through the attached
        // driver.
        ASSERT_EQ(out.opened, 1);
        // Whatever the caller left in the context, a file starts from the defaults.
        out.vgc->line.rgb = kRed;
        // Interior 3 and size 99 differ from the defaults, as red does for the line. If
        // `vyrGemBegin` took over the context as it stands, they would appear as "23 : 3" and "107
        // : 99".
        out.vgc->fill.interior = 3;
        out.vgc->text.size = 99;
        ASSERT_EQ(out.begin(), 1);
        // Checks the context itself, not only the file. Later drawing compares the context with
        // what was written, so the two have to start out equal.
        EXPECT_EQ(out.vgc->text.size, 10);
        EXPECT_EQ(out.close(), 1);
        const Metafile m = out.read();
        EXPECT_EQ(m.fault, "");
        EXPECT_TRUE(m.ended);
        const std::vector<int16_t> header = {-1,   24,   101, 2, -5, 6, 700, 800, 2100, 2970, 0, 1199,
                                             1599, 0,    0,   0, 0,  0, 0,   0,   0,    0,    0, 0};
        EXPECT_EQ(m.header, header);
        // Takes all records from the start, not `drawn()`, because the initial attributes lie
        // before the mark.
        EXPECT_EQ(m.strs(), byMode[mode]);
    }
}

TEST(GemColours, LineColourFormByMode) {
    // Where a solid fill is written as another interior, a line restates the fill's own.
    struct Case {
        int16_t mode;
        // Colour bytes are written in thousandths, rounded to the nearest. In the second case 128
        // gives 501.96 and so 502, 64 gives 250.98 and so 251, and 1 gives 3.92 and so 4.
        VyrRgb4 rgb;
        std::vector<std::string> records;
    } cases[] = {
        {0, kRed, {"32 : 1", "138/2 : 1000 0 0", "6 (0,0) (10,0)"}},
        {0, {128, 64, 1, 0}, {"32 : 1", "138/2 : 502 251 4", "6 (0,0) (10,0)"}},
        {1, kRed, {"32 : 1", "5/18500 : 17 1000 0 0 333", "23 : 1", "6 (0,0) (10,0)"}},
        {2, kRed, {"32 : 1", "17 : 2", "23 : 1", "6 (0,0) (10,0)"}},
        {3, kRed, {"32 : 1", "138/2 : 1000 0 0", "6 (0,0) (10,0)"}},
        {4, kRed, {"32 : 1", "17 : 2", "23 : 1", "6 (0,0) (10,0)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.records[1]);
        GemOutput out(c.mode);
        out.begin();
        out.vgc->line.rgb = c.rgb;
        // Colour and index are both set, and the mode decides which one is written: modes 2 and 4
        // give "17 : 2", the others give the thousandths. Mode 1 adds a fourth number, 333 for
        // red, equal to the mean of 1000, 0 and 0.
        out.vgc->line.colourIndex = 2;
        vyrVgcPolyline(out.vgc, 2, kSegment);
        EXPECT_EQ(out.close(), 1);
        EXPECT_EQ(out.drawn(), c.records);
    }
}

TEST(GemColours, TextAndFillColourFormsByMode) {
    struct Case {
        int16_t mode;
        const char *text;  // the text colour record, "" for none
        const char *fill;  // the fill colour record, "" for none
    } cases[] = {
        {0, "138 : 1000 0 0", "138/1 : 1000 0 0"},
        {1, "5/18500 : 22 1000 0 0 333", "5/18500 : 25 1000 0 0 333"},
        {2, "22 : 2", "25 : 2"},
        {3, "138 : 1000 0 0", "138/1 : 1000 0 0"},
        {4, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        GemOutput out(c.mode);
        out.begin();
        out.vgc->text.rgb = out.vgc->fill.rgb = kRed;
        // Text and fill get the same colour, so the records can only be told apart by opcode and
        // position. Hence the separate search before the text and between text and polygon below.
        out.vgc->text.colourIndex = out.vgc->fill.colourIndex = 2;
        vyrVgcText(out.vgc, 1, 2, "x");
        vyrVgcPolygon(out.vgc, 3, kTriangle);
        out.close();
        const auto drawn = out.drawn();
        const size_t text = indexOf(drawn, "11/10");
        const size_t polygon = indexOf(drawn, "9");
        // Checked before the ranges are used: `polygon` equal to the size would mean that no
        // polygon was written, and the searches below would then run to the end of the list.
        ASSERT_LT(polygon, drawn.size());
        // Looks through records `from` up to but not including `to`.
        const auto has = [&](size_t from, size_t to, const std::string &r) {
            for (size_t k = from; k < to; ++k)
                if (drawn[k] == r) return true;
            return false;
        };
        if (*c.text) {
            // The text colour must already stand before the text record; a colour written after it
            // would come too late for a reader that applies records in order.
            EXPECT_TRUE(has(0, text, c.text));
        } else {
            EXPECT_EQ(text, 1u) << "only the writing mode precedes the text";
        }
        if (*c.fill) {
            // The search starts after the text, so this also shows that the fill colour waits for
            // the first filled object and is not written along with the text.
            EXPECT_TRUE(has(text, polygon, c.fill));
        } else {
            for (size_t k = text + 1; k < polygon; ++k) EXPECT_EQ(drawn[k].rfind("25 ", 0), std::string::npos);
        }
    }
}

TEST(GemWritingMode, RepeatsUntilEveryGroupHasBeenWritten) {
    GemOutput out(0);
    out.begin();
    vyrVgcPolyline(out.vgc, 2, kSegment);
    vyrVgcPolyline(out.vgc, 2, kSegment);
    // A marker in mode 0 needs both the fill and the line group. Once it has been drawn, the
    // repeating of "32 : 1" ends, and the second marker and the third polyline appear without it.
    out.vgc->markerType = 3;
    out.vgc->markerSize = 120;
    vyrVgcMarker(out.vgc, 50, 60);
    vyrVgcMarker(out.vgc, 70, 80);
    vyrVgcPolyline(out.vgc, 2, kSegment);
    // A changed mix brings the writing mode back once, as "32 : 3". The second line in the same
    // mix needs no record, because by now the groups have all been written.
    out.vgc->mix = kVyrMixXor;
    vyrVgcPolyline(out.vgc, 2, kSegment);
    vyrVgcPolyline(out.vgc, 2, kSegment);
    out.close();
    EXPECT_EQ(out.drawn(), (std::vector<std::string>{
                               "32 : 1", "6 (0,0) (10,0)", "32 : 1", "6 (0,0) (10,0)",
                               // the marker: fill group, line group, then its own records
                               "32 : 1", "32 : 1", "18 : 3", "19 (0,120)", "5/99 (50,60) : 107",
                               "5/99 (70,80) : 107", "6 (0,0) (10,0)", "32 : 3", "6 (0,0) (10,0)",
                               "6 (0,0) (10,0)"}));
}

TEST(GemWritingMode, ModesWithoutMarkerRecordsRepeatItAlways) {
    GemOutput out(1);
    out.begin();
    out.vgc->markerType = 3;
    out.vgc->markerSize = 120;
    vyrVgcMarker(out.vgc, 50, 60);
    vyrVgcPolyline(out.vgc, 2, kSegment);
    vyrVgcPolyline(out.vgc, 2, kSegment);
    out.close();
    const auto drawn = out.drawn();
    // `indexOf` returning the size means that no such record exists.
    EXPECT_EQ(indexOf(drawn, "5/99"), drawn.size()) << "markers are drawn as their shapes";
    EXPECT_EQ(indexOf(drawn, "18"), drawn.size());
    // Guards the `end() - 3` that follows, which would be undefined for a shorter list.
    ASSERT_GE(drawn.size(), 3u);
    // The "32 : 1" between two like lines is the point: in mode 1 the marker before them did not
    // end the repeating, as it does in mode 0.
    EXPECT_EQ(std::vector<std::string>(drawn.end() - 3, drawn.end()),
              (std::vector<std::string>{"6 (0,0) (10,0)", "32 : 1", "6 (0,0) (10,0)"}));
}

TEST(GemAttributes, LikeObjectsStateTheirAttributesOnce) {
    GemOutput out(0);
    out.begin();
    out.vgc->markerType = 1;
    out.vgc->markerSize = 50;
    vyrVgcMarker(out.vgc, 0, 0);  // every group written: no writing mode from here on
    // Counts what stands after the first marker, so that only the loop's records are compared.
    // Reading here flushes the driver but does not end the output.
    const size_t before = out.drawn().size();
    const VyrBox box{1, 2, 30, 40};
    for (int i = 0; i < 20; ++i) {
        vyrVgcPolyline(out.vgc, 2, kSegment);
        vyrVgcPolygon(out.vgc, 3, kTriangle);
        vyrVgcBar(out.vgc, &box);
        vyrVgcText(out.vgc, 5, 5, "t");
        vyrVgcArc(out.vgc, 0, 0, 10, 10, 0, 900);
        vyrVgcPie(out.vgc, 0, 0, 10, 10, 0, 900);
    }
    out.close();
    const auto drawn = out.drawn();
    // Twenty rounds of six objects give 120 records when each object writes just itself. One
    // attribute stated again anywhere would raise the count.
    ASSERT_EQ(drawn.size() - before, 120u);
    for (size_t k = before; k < drawn.size(); ++k)
        EXPECT_EQ(drawn[k].rfind("11/", 0) == 0 || drawn[k].rfind("6 ", 0) == 0 || drawn[k].rfind("9 ", 0) == 0,
                  true)
            << drawn[k];
}

TEST(GemAttributes, ASymbolAfterOtherObjectsStatesWhatTheyChanged) {
    // Each symbol after the first states only what differs from the
    // attributes last written, whoever wrote them.
    GemOutput out(0);
    out.begin();
    const VyrRgb4 blue{0, 0, 255, 0};
    out.vgc->line.rgb = out.vgc->fill.rgb = kRed;
    out.vgc->markerType = 3;
    out.vgc->markerSize = 120;
    vyrVgcMarker(out.vgc, 1, 1);
    vyrVgcMarker(out.vgc, 2, 2);
    out.vgc->line.rgb = blue;
    vyrVgcPolyline(out.vgc, 2, kSegment);
    // Back to red, while the last line record in the file says blue. The next symbol must
    // therefore write "138/2 : 1000 0 0" although red is what the symbols before it had.
    out.vgc->line.rgb = kRed;
    vyrVgcMarker(out.vgc, 3, 3);
    out.vgc->fill.rgb = blue;
    vyrVgcPolygon(out.vgc, 3, kTriangle);
    out.vgc->fill.rgb = kRed;
    vyrVgcMarker(out.vgc, 4, 4);
    out.vgc->markerSize = 60;
    vyrVgcMarker(out.vgc, 5, 5);
    vyrVgcMarker(out.vgc, 6, 6);
    out.close();
    const auto drawn = out.drawn();
    // Cuts off the attributes that precede the first symbol, which other tests cover, and keeps
    // everything from that symbol on.
    const std::vector<std::string> symbolsOnly(drawn.begin() + static_cast<std::ptrdiff_t>(indexOf(drawn, "5/99")),
                                               drawn.end());
    EXPECT_EQ(symbolsOnly, (std::vector<std::string>{
                               "5/99 (1,1) : 107", "5/99 (2,2) : 107", "138/2 : 0 0 1000", "6 (0,0) (10,0)",
                               "138/2 : 1000 0 0", "5/99 (3,3) : 107", "138/1 : 0 0 1000", "9 (0,0) (10,0) (5,8)",
                               "138/1 : 1000 0 0", "5/99 (4,4) : 107", "19 (0,60)", "5/99 (5,5) : 107",
                               "5/99 (6,6) : 107"}));
}

TEST(GemAttributes, LineGroupStatesWhatChanged) {
    GemOutput out(0);
    out.begin();
    out.vgc->line.type = 3;
    out.vgc->line.width = 12;
    out.vgc->line.startEnd = 1;
    out.vgc->line.endEnd = 2;
    // Interior 0 with an unchanged colour is stated as "23 : 0". When the colour has changed as
    // well, a fill with interior 0 is stated as solid, as the test of the other interiors shows.
    out.vgc->fill.interior = 0;
    vyrVgcPolyline(out.vgc, 2, kSegment);
    // Both line ends share one record, so changing one of them writes the pair again, "108 : 1 0",
    // while type and width are not repeated.
    out.vgc->line.endEnd = 0;
    vyrVgcPolyline(out.vgc, 2, kSegment);
    out.close();
    EXPECT_EQ(out.drawn(), (std::vector<std::string>{"32 : 1", "23 : 0", "15 : 3", "16 (12,0)", "108 : 1 2",
                                                     "6 (0,0) (10,0)", "32 : 1", "108 : 1 0", "6 (0,0) (10,0)"}));
}

TEST(GemAttributes, TextGroupStatesWhatChanged) {
    GemOutput out(0);
    out.begin();
    out.vgc->text.size = 12;
    out.vgc->text.style = 8;
    out.vgc->text.angle = 900;
    vyrVgcText(out.vgc, 1, 2, "a");
    // Same attributes as for the first text, so only the writing mode comes again; it repeats
    // because the other groups have not been written yet.
    vyrVgcText(out.vgc, 1, 2, "b");
    out.close();
    EXPECT_EQ(out.drawn(), (std::vector<std::string>{"32 : 1", "107 : 12", "106 : 8", "13 : 900",
                                                     "11/10 (1,2) (0,0) : 0 0 97", "32 : 1",
                                                     "11/10 (1,2) (0,0) : 0 0 98"}));
}

TEST(GemFills, SolidFillsByMode) {
    struct Case {
        int16_t mode;
        VyrRgb4 rgb;
        // Compared by searching backwards from the polygon, so it makes no difference whether a
        // record was written for this fill or has stood since `vyrGemBegin`.
        std::vector<std::string> state;  // what the reader holds at the polygon
        const char *always;              // a record repeated before every fill, or ""
    } cases[] = {
        {0, kWhite, {"23 : 1", "138/1 : 1000 1000 1000"}, ""},
        {2, kWhite, {"23 : 2", "24 : 0", "25 : 0"}, ""},
        {2, kBlack, {"23 : 2", "24 : 8", "25 : 1"}, ""},
        {1, kWhite, {"23 : 2", "24 : 0", "133 : 0"}, "133 : 0"},
        {1, kBlack, {"23 : 2", "24 : 8", "133 : 1000"}, "133 : 1000"},
        {4, kBlack, {"23 : 4", "112 : 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}, "112 : 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " grey " << int(c.rgb.red));
        GemOutput out(c.mode);
        out.begin();
        out.vgc->fill.rgb = c.rgb;
        // White takes index 0 and black index 1, which the mode 2 cases expect as "25 : 0" and "25
        // : 1".
        out.vgc->fill.colourIndex = c.rgb.red ? 0 : 1;
        vyrVgcPolygon(out.vgc, 3, kTriangle);
        vyrVgcPolygon(out.vgc, 3, kTriangle);
        out.close();
        // Read from the start of the file, because part of the state may come from the initial
        // records. In mode 2 these already hold "23 : 2" and "25 : 0", which is what a white fill
        // needs.
        const auto records = out.read().strs();
        const size_t first = indexOf(records, "9");
        const size_t second = indexOf(records, "9", first + 1);
        // Covers the first polygon too: if none were found, the second search would start past the
        // end and return the size as well.
        ASSERT_LT(second, records.size());
        for (const std::string &s : c.state) {
            // The head is everything up to the first blank, so "138/1 : 1000 1000 1000" is looked
            // up as "138/1".
            const std::string head = s.substr(0, s.find(' '));
            EXPECT_EQ(attrAt(records, first, head), s);
            EXPECT_EQ(attrAt(records, second, head), s);
        }
        if (*c.always) {
            // The record directly before the second, identical polygon. In modes 1 and 4 the grey
            // or the pattern has to be given anew for each fill, even when nothing changed.
            EXPECT_EQ(records[second - 1], c.always);
        } else {
            EXPECT_EQ(records[second - 1], "32 : 1") << "nothing but the writing mode repeats";
        }
    }
}

TEST(GemFills, InteriorsOtherThanSolid) {
    struct Case {
        int16_t mode;
        // The style is not always written as it stands: style 3 of interior 2 becomes "24 : 11",
        // while style 5 of interior 3 stays "24 : 5".
        int16_t interior, style;
        std::vector<std::string> records;  // everything before the polygon
    } cases[] = {
        {0, 2, 3, {"32 : 1", "23 : 2", "24 : 11", "138/1 : 1000 0 0"}},
        {0, 3, 5, {"32 : 1", "23 : 3", "24 : 5", "138/1 : 1000 0 0"}},
        {0, 4, 0, {"32 : 1", "23 : 4", "5/99 : 118 255 0 0 45 0 0 255 1", "138/1 : 1000 0 0"}},
        // Elsewhere a gradient is a solid fill of its first colour.
        {2, 4, 0, {"32 : 1", "23 : 2", "24 : 5", "25 : 2"}},
        {3, 4, 0, {"32 : 1", "23 : 1", "138/1 : 1000 0 0"}},
        // A hollow interior whose colour changed is stated as solid.
        {0, 0, 0, {"32 : 1", "23 : 1", "138/1 : 1000 0 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " interior " << c.interior);
        GemOutput out(c.mode);
        out.begin();
        out.vgc->fill.interior = c.interior;
        out.vgc->fill.style = c.style;
        out.vgc->fill.rgb = kRed;
        out.vgc->fill.colourIndex = 2;
        // Second colour, angle and kind are set in every case but are written only by the gradient
        // in mode 0. Its record 118 holds the first colour, the angle, the second colour and the
        // kind: 255 0 0, 45, 0 0 255, 1. These colours are plain bytes, not thousandths.
        out.vgc->fill.rgb2 = {0, 0, 255, 0};
        out.vgc->fill.gradientAngle = 45;
        out.vgc->fill.gradientKind = 1;
        vyrVgcPolygon(out.vgc, 3, kTriangle);
        out.close();
        auto expected = c.records;
        expected.push_back("9 (0,0) (10,0) (5,8)");
        EXPECT_EQ(out.drawn(), expected);
    }
}

TEST(GemFills, GradientInModeOneIsAGreyPatternOfItsFirstColour) {
    GemOutput out(1);
    out.begin();
    out.vgc->fill.interior = 4;
    out.vgc->fill.rgb = kBlack;
    vyrVgcPolygon(out.vgc, 3, kTriangle);
    out.close();
    const auto records = out.read().strs();
    const size_t at = indexOf(records, "9");
    EXPECT_EQ(attrAt(records, at, "23"), "23 : 2");
    EXPECT_EQ(attrAt(records, at, "24"), "24 : 8");
    // Fixes the order too: the grey comes first, then the colour, then the polygon. Black gives
    // 1000 here but zeros in the colour record, because the grey value grows with darkness.
    EXPECT_EQ(records[at - 2], "133 : 1000");
    EXPECT_EQ(records[at - 1], "5/18500 : 25 0 0 0 0");
}

TEST(GemShapes, RecordsPerSlotInModeZero) {
    GemOutput out(0);
    out.begin();
    out.vgc->markerType = 1;
    out.vgc->markerSize = 50;
    // Drawing a marker first writes all attribute groups, so each shape below gives exactly one
    // record, without a writing mode before it.
    vyrVgcMarker(out.vgc, 0, 0);
    const size_t before = out.drawn().size();
    const VyrBox box{1, 2, 30, 40};
    vyrVgcBar(out.vgc, &box);
    vyrVgcRoundBox(out.vgc, &box);
    vyrVgcRoundBoxFill(out.vgc, &box);
    // Centre and radii are written as two points and the angles as two integers, all unchanged:
    // 450 and 900 come back as they went in.
    vyrVgcPie(out.vgc, 100, 200, 30, 20, 450, 900);
    vyrVgcArc(out.vgc, 100, 200, 30, 20, 3700, 3700);  // equal angles: the whole ellipse
    vyrVgcPolygon(out.vgc, 3, kTriangle);
    vyrVgcPolyline(out.vgc, 3, kTriangle);
    out.close();
    const auto drawn = out.drawn();
    EXPECT_EQ(std::vector<std::string>(drawn.begin() + static_cast<long>(before), drawn.end()),
              (std::vector<std::string>{"11/1 (1,2) (30,40)", "11/8 (1,2) (30,40)", "11/9 (1,2) (30,40)",
                                        "11/7 (100,200) (30,20) : 450 900", "11/6 (100,200) (30,20) : 0 3600",
                                        "9 (0,0) (10,0) (5,8)", "6 (0,0) (10,0) (5,8)"}));
}

TEST(GemShapes, PiesTakeTheFillGroupAndArcsTheLineGroup) {
    GemOutput out(0);
    out.begin();
    // The line is red before the pie is drawn, yet "138/2 : 1000 0 0" is expected only after it.
    // That shows that the pie leaves the line group alone.
    out.vgc->line.rgb = kRed;
    out.vgc->fill.rgb = kBlack;
    vyrVgcPie(out.vgc, 0, 0, 5, 5, 0, 900);
    vyrVgcArc(out.vgc, 0, 0, 5, 5, 0, 900);
    out.close();
    EXPECT_EQ(out.drawn(), (std::vector<std::string>{"32 : 1", "138/1 : 0 0 0", "11/7 (0,0) (5,5) : 0 900",
                                                     "32 : 1", "138/2 : 1000 0 0", "11/6 (0,0) (5,5) : 0 900"}));
}

TEST(GemShapes, BoxesAndRoundedRectanglesByMode) {
    const VyrBox box{1, 2, 30, 40};
    struct Case {
        int16_t mode;
        // Compared as prefixes, since the points of a path are not what is tested here. In mode 2
        // the vertical coordinates change places: the box 1, 2, 30, 40 is written as (1,40)
        // (30,2).
        const char *bar, *round, *filledRound;  // the first record of each, after the attributes
    } cases[] = {
        {0, "11/1 (1,2) (30,40)", "11/8 (1,2) (30,40)", "11/9 (1,2) (30,40)"},
        {1, "11/1 (1,2) (30,40)", "11/13 (0,0)", "11/13 (0,0)"},
        {2, "11/1 (1,40) (30,2)", "11/8 (1,40) (30,2)", "11/9 (1,40) (30,2)"},
        {3, "11/1 (1,2) (30,40)", "6/13", "9/13"},
        {4, "11/1 (1,2) (30,40)", "6/13", "9/13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        GemOutput out(c.mode);
        out.begin();
        vyrVgcBar(out.vgc, &box);
        // Flushing between the shapes gives the offset where each one starts, so that the records
        // of one shape can be separated from those of the next.
        const size_t afterBar = out.words();
        vyrVgcRoundBox(out.vgc, &box);
        const size_t afterRound = out.words();
        vyrVgcRoundBoxFill(out.vgc, &box);
        out.close();
        const Metafile m = out.read();
        // Skips the attribute records and returns the first that draws. An empty string means that
        // nothing was drawn, and it matches none of the expected prefixes.
        const auto firstOutput = [](const std::vector<std::string> &records) {
            for (const std::string &r : records)
                if (r.rfind("11/", 0) == 0 || r.rfind("6/", 0) == 0 || r.rfind("9/", 0) == 0) return r;
            return std::string();
        };
        EXPECT_EQ(firstOutput(m.strs(out.mark)), c.bar);
        EXPECT_EQ(firstOutput(m.strs(afterBar)).rfind(c.round, 0), 0u) << firstOutput(m.strs(afterBar));
        EXPECT_EQ(firstOutput(m.strs(afterRound)).rfind(c.filledRound, 0), 0u) << firstOutput(m.strs(afterRound));
    }
}

TEST(GemShapes, MarkersAreOwnRecordsOnlyInModeZero) {
    for (int16_t mode = 0; mode < kVyrGemModeCount; ++mode) {
        SCOPED_TRACE(mode);
        GemOutput out(mode);
        out.begin();
        out.vgc->markerType = 3;
        out.vgc->markerSize = 120;
        vyrVgcMarker(out.vgc, 50, 60);
        // Only the size changes, so in mode 0 the second marker is preceded by a single record,
        // "19 (0,60)".
        out.vgc->markerSize = 60;
        vyrVgcMarker(out.vgc, 50, 60);
        out.close();
        const auto drawn = out.drawn();
        if (mode == 0) {
            EXPECT_EQ(std::vector<std::string>(drawn.end() - 3, drawn.end()),
                      (std::vector<std::string>{"5/99 (50,60) : 107", "19 (0,60)", "5/99 (50,60) : 107"}));
        } else {
            EXPECT_EQ(indexOf(drawn, "5/99"), drawn.size());
            EXPECT_EQ(indexOf(drawn, "19"), drawn.size());
            // Opcodes 6 and 9, with or without a sub, are the records for lines and areas. The
            // first character is enough to tell them from the attributes, none of which starts
            // with either digit here.
            const auto shape = [](const std::string &r) { return r[0] == '6' || r[0] == '9'; };
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), shape)) << "the marker's shape";
        }
    }
}

TEST(GemPaths, FlagBytesTwoToAWordFirstInTheLowByte) {
    const VyrPoint three[3] = {{0, 0}, {5, 5}, {9, 0}};
    // Three flags fill one and a half words: 2 and 0 make 2, and the last 1 is completed with a
    // zero byte, giving "2 1".
    const uint8_t threeFlags[3] = {2, 0, 1};
    const VyrPoint four[4] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    // 1 and 0 make 1, and 0 and 2 make 2 * 256 = 512. With the bytes the other way round the two
    // words would be 256 and 2.
    const uint8_t fourFlags[4] = {1, 0, 0, 2};
    struct Case {
        int16_t mode;
        std::vector<std::string> stroke, fill;
    } cases[] = {
        {0, {"6/13 (0,0) (5,5) (9,0) : 2 1"}, {"9/13 (0,0) (1,1) (2,1) (3,0) : 1 512"}},
        {1,
         {"11/13 (0,0)", "6/13 (0,0) (5,5) (9,0) : 2 1", "11/13"},
         {"11/13 (0,0)", "9/13 (0,0) (1,1) (2,1) (3,0) : 1 512", "11/13"}},
        {2, {"6/13 (0,0) (5,5) (9,0) : 2 1"}, {"9/13 (0,0) (1,1) (2,1) (3,0) : 1 512"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        GemOutput out(c.mode);
        out.begin();
        vyrVgcStrokePath(out.vgc, 3, threeFlags, three);
        const size_t afterStroke = out.words();
        vyrVgcFillPath(out.vgc, 4, fourFlags, four);
        out.close();
        const Metafile m = out.read();
        auto stroke = m.strs(out.mark);
        // The records from `afterStroke` on are the tail of this list, so shortening it by their
        // number leaves just the stroke's own.
        stroke.resize(stroke.size() - m.strs(afterStroke).size());
        auto fill = m.strs(afterStroke);
        // What follows the attribute records.
        const auto output = [](std::vector<std::string> records) {
            const auto isOutput = [](const std::string &r) { return r.find("/13") != std::string::npos; };
            // Removes only what comes before the first path record. Anything that followed the
            // path would stay in the list and fail the comparison.
            records.erase(records.begin(), std::find_if(records.begin(), records.end(), isOutput));
            return records;
        };
        EXPECT_EQ(output(stroke), c.stroke);
        EXPECT_EQ(output(fill), c.fill);
    }
}

TEST(GemText, CharactersAreIntegersAfterTwoZerosMarkupKept) {
    GemOutput out(0);
    out.begin();
    vyrVgcText(out.vgc, 100, 200, "A_2");
    // The byte E9 must come out as 233. Taken as a signed char it would be written as -23.
    vyrVgcTextMarked(out.vgc, -3, 4, "x^\xE9");
    std::string longText(1500, 'w');
    vyrVgcText(out.vgc, 0, 0, longText.c_str());
    out.close();
    const Metafile m = out.read();
    const auto drawn = m.strs(out.mark);
    // Index 1, because "32 : 1" stands before each of these texts. The underscore is written as 95
    // like any other character, and the caret of the marked text as 94.
    EXPECT_EQ(drawn[1], "11/10 (100,200) (0,0) : 0 0 65 95 50");
    EXPECT_EQ(drawn[3], "11/10 (-3,4) (0,0) : 0 0 120 94 233");
    const Record &last = m.records.back();
    EXPECT_EQ(last.sub, 10);
    // The text of 1500 characters is cut to the driver's limit; the two zeros before the
    // characters are counted on top of it.
    ASSERT_EQ(last.ints.size(), 2u + kVyrGemTextMax);
    EXPECT_EQ(last.ints.back(), 'w');
}

TEST(GemFonts, DefinitionsAreWrittenOnceAndTextNamesTheirPositions) {
    GemOutput out(0);
    out.begin();
    // Positions follow the order of definition and not the font number: 7 gets position 0, 3 gets
    // position 1, the repeated 7 nothing new, and 9 gets position 2.
    vyrVgcDefineFont(out.vgc, 7, "Times");
    vyrVgcDefineFont(out.vgc, 3, "Courier");
    vyrVgcDefineFont(out.vgc, 7, "Times");
    vyrVgcDefineFont(out.vgc, 9, std::string(40, 'N').c_str());
    out.vgc->text.font = 3;
    vyrVgcText(out.vgc, 0, 0, "a");
    out.vgc->text.font = 7;
    vyrVgcText(out.vgc, 0, 0, "b");
    const auto *state = static_cast<const VyrGemState *>(out.vgc->driverState);
    // Read before the close, while the driver's state is still attached. Three fonts from four
    // calls shows that the repeated definition was recognised.
    EXPECT_EQ(state->nextFont, 3);
    out.close();
    const auto drawn = out.drawn();
    std::vector<std::string> fonts;
    for (const std::string &r : drawn)
        if (r.rfind("5/99 : 120", 0) == 0) fonts.push_back(r);
    std::string thirtyOne = "5/99 : 120";
    // A face name is cut to the driver's maximum, so of the forty letters N, code 78, only that
    // many appear.
    for (int i = 0; i < kVyrGemFaceNameMax; ++i) thirtyOne += " 78";
    EXPECT_EQ(fonts, (std::vector<std::string>{"5/99 : 120 84 105 109 101 115", "5/99 : 120 67 111 117 114 105 101 114",
                                               thirtyOne}));
    // Font 3 was defined second and is named as position 1, font 7 was defined first and becomes
    // position 0 for the second text.
    EXPECT_EQ(attrAt(drawn, indexOf(drawn, "11/10"), "21"), "21 : 1");
    EXPECT_EQ(attrAt(drawn, drawn.size(), "21"), "21 : 0");
}

// The header's font record was written before any font was defined and so
// named a font, not a position; a text in the font at that same position
// must state it again.
TEST(GemFonts, FontRecordsBeforeTheDefinitionsAreNotTrustedAfterThem) {
    GemOutput out(0);
    out.begin();
    vyrVgcDefineFont(out.vgc, 5, "Helvetica");
    // Font 1 receives position 1, the same number as in the initial "21 : 1". Comparing numbers
    // alone would find nothing changed and leave the record out.
    vyrVgcDefineFont(out.vgc, 1, "Courier");
    out.vgc->text.font = 1;
    vyrVgcText(out.vgc, 0, 0, "a");
    out.close();
    const auto drawn = out.drawn();
    const size_t text = indexOf(drawn, "11/10");
    // 67 is the letter C, so this finds the definition of Courier, the second of the two.
    const size_t lastDefinition = indexOf(drawn, "5/99 : 120 67");
    ASSERT_LT(text, drawn.size());
    EXPECT_LT(lastDefinition, text);
    EXPECT_LT(lastDefinition, indexOf(drawn, "21", lastDefinition)) << "the font is stated after the definitions";
    EXPECT_EQ(attrAt(drawn, text, "21"), "21 : 1");
}

TEST(GemFonts, OtherModesWriteFontIndices) {
    GemOutput out(1);
    out.begin();
    vyrVgcDefineFont(out.vgc, 7, "Times");
    out.vgc->text.font = 7;
    vyrVgcText(out.vgc, 0, 0, "a");
    out.close();
    const auto drawn = out.drawn();
    // Mode 1 names the font by the number it was defined with, 7, where mode 0 would name its
    // position, 0.
    EXPECT_EQ(attrAt(drawn, drawn.size(), "21"), "21 : 7");
}

TEST(GemGrouping, AreaGroupAndTagRecordsFollowMetaMode) {
    struct Case {
        int16_t metaMode;
        std::vector<std::string> records;
    } cases[] = {
        {0, {"5/99 : 80", "5/99 : 102 42", "5/99 : 103 1 2 3 4", "5/99 : 81", "14 : 5 1000 500 0"}},
        {1, {"5/99 : 102 42", "14 : 5 1000 500 0"}},
        {2, {"5/99 : 102 42", "14 : 5 1000 500 0"}},
        {3, {"14 : 5 1000 500 0"}},
        {4, {"5/99 : 102 42", "14 : 5 1000 500 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.metaMode);
        // These slots go by the context's metaMode, not by the driver's mode.
        GemOutput out(0);
        // Set before `begin()` and different from the driver's mode 0, so that a slot which looked
        // at the wrong one of the two would give the records of case 0 every time.
        out.vgc->metaMode = c.metaMode;
        out.begin();
        vyrVgcBeginArea(out.vgc);
        vyrVgcSetTag(out.vgc, 42);
        vyrVgcMetaRect(out.vgc, 1, 2, 3, 4);
        vyrVgcEndArea(out.vgc);
        // Called through the driver record directly. Its record appears with every metaMode, also
        // with 3, where the tag, the group and the rectangle are all left out.
        out.vgc->driver->setColourRep(out.vgc, 5, 1000, 500, 0);
        EXPECT_EQ(out.close(), 1);
        EXPECT_EQ(out.drawn(), c.records);
    }
}

TEST(GemDriver, EachOutputWorksOnItsOwnCopyOfTheRecord) {
    GemOutput a(0), b(2), c(1);
    ASSERT_EQ(a.opened + b.opened + c.opened, 3);
    for (const GemOutput *o : {&a, &b, &c}) {
        const VyrDriver *d = o->vgc->driver;
        EXPECT_NE(d, &vyrGemDriver);
        EXPECT_EQ(d->outFile.stream, o->file.stream);
        EXPECT_EQ(d->version, 1);
        EXPECT_EQ(d->maxLineWidth, 1);
        EXPECT_EQ(d->wideLines + d->wideDashedLines + d->lineEnds + d->unusedWord + d->gradientFill + d->hatchFill,
                  6);
        EXPECT_EQ(d->close, nullptr);
        // Marked and plain text share one function, which is why markup characters reach the file
        // as they are.
        EXPECT_EQ(d->markedText, d->drawText);
        EXPECT_NE(d->polyline, nullptr);
    }
    // deviceWord1 carries the mode the output was opened with, each in its own copy of the record.
    EXPECT_EQ(a.vgc->driver->deviceWord1, 0);
    EXPECT_EQ(b.vgc->driver->deviceWord1, 2);
    EXPECT_NE(b.vgc->driver->roundBox, nullptr);
    // An empty slot means that the mode has no record of its own for the shape, which is then
    // drawn from lines and areas. Mode 2 keeps the rounded box but not the marker, mode 1 has
    // neither.
    EXPECT_EQ(b.vgc->driver->marker, nullptr);
    EXPECT_EQ(c.vgc->driver->roundBox, nullptr);
    EXPECT_EQ(c.vgc->driver->fillRoundBox, nullptr);
    EXPECT_NE(a.vgc->driver->marker, nullptr);

    // One output failing leaves the others, and the static record, alone.
    a.sink.budget = 0;
    EXPECT_EQ(a.begin(), 0);
    EXPECT_EQ(a.errorFlag(), 1);
    EXPECT_EQ(b.begin(), 1);
    EXPECT_EQ(b.errorFlag(), 0);
    // The static record must stay as it was, since later opens copy it. A mode, an error flag, a
    // stream or an emptied slot left there would pass into every later output.
    EXPECT_EQ(vyrGemDriver.deviceWord1, 0);
    EXPECT_EQ(vyrGemDriver.deviceWord2, 0);
    EXPECT_EQ(vyrGemDriver.outFile.stream, nullptr);
    EXPECT_NE(vyrGemDriver.marker, nullptr);
    EXPECT_NE(vyrGemDriver.roundBox, nullptr);
    EXPECT_NE(vyrGemDriver.fillRoundBox, nullptr);
    EXPECT_EQ(a.close(), 0);
    EXPECT_EQ(b.close(), 1);
}

TEST(GemDriver, OpenRefusesWhatItCannotServeAndAttachesNothing) {
    VyrFile file{};
    VyrVgc *vgc = vyrVgcOpen(kVyrDevGem, 0, nullptr, 0);
    ASSERT_NE(vgc, nullptr);
    EXPECT_EQ(vyrGemOpen(vgc, &file, -1), 0);
    EXPECT_EQ(vyrGemOpen(vgc, &file, kVyrGemModeCount), 0);
    EXPECT_EQ(vyrGemOpen(vgc, nullptr, 0), 0);
    EXPECT_EQ(vyrGemOpen(nullptr, &file, 0), 0);
    // Makes the next allocation fail, so that the open gives up halfway. The checks after it
    // require that neither a driver nor a state is left attached.
    vyrMemFailNext();
    EXPECT_EQ(vyrGemOpen(vgc, &file, 0), 0);
    EXPECT_EQ(vgc->driver, nullptr);
    EXPECT_EQ(vgc->driverState, nullptr);
    // Without the driver there is nothing to begin or close.
    EXPECT_EQ(vyrGemBegin(vgc, &kExtents, kPage, &kWindow), 0);
    EXPECT_EQ(vyrGemClose(vgc), 0);

    ASSERT_EQ(vyrGemOpen(vgc, &file, 0), 1);
    VyrDriver *first = vgc->driver;
    EXPECT_EQ(vyrGemOpen(vgc, &file, 1), 0) << "a second open would lose the first";
    EXPECT_EQ(vgc->driver, first);
    EXPECT_EQ(vyrGemBegin(vgc, nullptr, kPage, &kWindow), 0);
    // The close reports failure but still detaches the driver, so a caller need not try again and
    // must not do so.
    EXPECT_EQ(vyrGemClose(vgc), 0) << "the file was never open";
    EXPECT_EQ(vgc->driver, nullptr);
    // A closed output draws nothing, and its context closes without a device.
    vyrVgcPolyline(vgc, 2, kSegment);
    EXPECT_EQ(vyrVgcClose(vgc), 1);
}

// The first failed write stops all output at the hand-over it falls in,
// whichever it is; nothing is written after it, not even the end word. The
// header and the records vyrGemBegin writes reach the file before it
// returns; a picture this small is then held until the output closes.
TEST(GemWriteErrors, OutputStopsAtTheFirstFailedWrite) {
    // Draws objects of several kinds with as many different attribute changes, so that the failure
    // can fall into many sorts of records. It never flushes, since the picture has to stay held
    // until the close.
    const auto draw = [](VyrVgc *vgc) {
        vyrVgcDefineFont(vgc, 4, "Nimbus");
        vgc->line.rgb = kRed;
        vyrVgcPolyline(vgc, 3, kTriangle);
        vgc->fill.interior = 4;
        vyrVgcPolygon(vgc, 3, kTriangle);
        vyrVgcText(vgc, 1, 1, "hi");
        vgc->markerType = 2;
        vyrVgcMarker(vgc, 3, 3);
    };
    // A run without a limit supplies the complete output, with which each broken one is compared.
    GemOutput whole(0);
    whole.begin();
    draw(whole.vgc);
    ASSERT_EQ(whole.close(), 1);
    const std::string full = whole.sink.bytes;
    ASSERT_EQ(whole.read().fault, "");
    const long words = static_cast<long>(full.size() / 2);
    const auto beginWords = static_cast<long>(whole.mark);
    // Where each of the output's writes begins, in words: the header, the
    // rest of what vyrGemBegin wrote, the picture with the end word.
    const std::vector<long> starts = {0, kVyrGemHeaderWords, beginWords};

    // Tries every budget short of the whole output by at least one word, so each run must fail
    // somewhere.
    for (long accepted = 0; accepted < words; ++accepted) {
        SCOPED_TRACE(accepted);
        GemOutput out(0, 2 * accepted);
        // Called directly, because `begin()` would flush the driver and the stream. The result
        // depends only on the header: with 24 header words and 30 accepted, the call returns 1
        // although the records after the header failed and the error flag is set.
        EXPECT_EQ(vyrGemBegin(out.vgc, &kExtents, kPage, &kWindow), accepted >= kVyrGemHeaderWords ? 1 : 0);
        EXPECT_EQ(out.errorFlag(), accepted < beginWords ? 1 : 0);
        draw(out.vgc);
        EXPECT_EQ(out.errorFlag(), accepted < beginWords ? 1 : 0) << "the picture is held until the close";
        EXPECT_EQ(out.vgc->driver->outFile.stream, out.file.stream);
        EXPECT_EQ(out.close(), 0);
        // What reached the file is the output's beginning, up to the write
        // the failure fell in (of which the stream may have passed on a
        // byte before the refusal).
        const std::string &got = out.sink.bytes;
        // Finds the last write that begins at or before `accepted`. With 30 accepted, the first
        // start above it is `beginWords`, and the one before that is the end of the header. The
        // step back is always possible because the list starts with 0.
        const long failed = *(std::upper_bound(starts.begin(), starts.end(), accepted) - 1);
        // What arrived must be an unbroken beginning of the full output, with no gap and nothing
        // from a later write.
        EXPECT_EQ(got, full.substr(0, got.size()));
        EXPECT_GE(static_cast<long>(got.size()), 2 * failed);
        EXPECT_LE(static_cast<long>(got.size()), 2 * accepted);
        // The stream itself may retry the failing write once; a driver that
        // went on would be refused at every later one.
        EXPECT_LE(out.sink.refused, 2) << "nothing is tried after the first failure";
    }
}

// A picture larger than the output's block reaches the file a block at a
// time, long before it ends; a block the file refuses stops the output at
// once, and nothing of it or after it follows.
TEST(GemWriteErrors, ARefusedBlockStopsALongPictureThere) {
    // One and a half blocks: the first block of lines fits, the second goes over the limit and is
    // refused.
    const long budget = 3 * long{kVyrFileBlockSize} / 2;
    GemOutput out(0, budget);
    ASSERT_EQ(out.begin(), 1);
    // Taken from the sink after `begin()` has flushed, so everything beyond it comes from the
    // lines.
    const size_t begun = out.sink.bytes.size();
    int lines = 0;
    // The upper limit only keeps the loop from running for ever if the error flag is never raised.
    for (; out.errorFlag() == 0 && lines < 40000; ++lines) {
        vyrVgcPolyline(out.vgc, 2, kSegment);
        // A line takes 8 words and the "32 : 1" before it 5, so about 130000 bytes have been drawn
        // by now.
        if (lines == 5000) {
            EXPECT_GT(out.sink.bytes.size(), begun) << "a block went to the file before the close";
        }
    }
    ASSERT_EQ(out.errorFlag(), 1);
    // The first block whole (short of a record), perhaps a byte of the second.
    const std::string reached = out.sink.bytes;
    // The allowance of 64 bytes covers the space left at the end of a block when the next record
    // no longer fits.
    EXPECT_GE(reached.size(), begun + kVyrFileBlockSize - 64);
    EXPECT_LE(reached.size(), begun + kVyrFileBlockSize + 1);
    // Drawing goes on after the failure on purpose; these lines must neither reach the sink nor
    // cause further attempts.
    for (int i = 0; i < 1000; ++i) vyrVgcPolyline(out.vgc, 2, kSegment);
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(out.sink.bytes, reached) << "nothing follows the refused block, not even the end word";
    EXPECT_LE(out.sink.refused, 2);

    GemOutput whole(0);
    whole.begin();
    // The same number of lines without a limit. The length of this output shows how much had been
    // drawn when the flag rose.
    for (int i = 0; i < lines; ++i) vyrVgcPolyline(whole.vgc, 2, kSegment);
    ASSERT_EQ(whole.close(), 1);
    EXPECT_EQ(reached, whole.sink.bytes.substr(0, reached.size()));
    // It stopped when the second block was full, not before or later.
    EXPECT_GE(whole.sink.bytes.size(), begun + 2 * kVyrFileBlockSize - 64);
    // Closing adds the end word, and the last line may reach past the block's edge, so the length
    // is only near two blocks.
    EXPECT_LE(whole.sink.bytes.size(), begun + 2 * kVyrFileBlockSize + 64);
}

TEST(GemWriteErrors, AFileThatRefusesWritesFailsAtBeginAndClose) {
    const std::string path = testpaths::scratchDir() + "/readonly.gem";
    testpaths::writeFile(path, "x");
    VyrFile file{};
    // Opened for reading, so the open succeeds and the failure comes from the writes.
    ASSERT_EQ(vyrFileOpen(&file, path.c_str(), 'r'), 1);
    VyrVgc *vgc = vyrVgcOpen(kVyrDevGem, 0, nullptr, 0);
    ASSERT_EQ(vyrGemOpen(vgc, &file, 0), 1);
    EXPECT_EQ(vyrGemBegin(vgc, &kExtents, kPage, &kWindow), 0);
    EXPECT_EQ(vgc->driver->deviceWord2, 1);
    EXPECT_EQ(vyrGemBegin(vgc, &kExtents, kPage, &kWindow), 0) << "the flag stays set";
    vyrVgcPolyline(vgc, 2, kSegment);
    EXPECT_EQ(vyrGemClose(vgc), 0);
    vyrVgcClose(vgc);
    vyrFileClose(&file);
    // The file still holds its single byte, so none of the attempts changed it.
    EXPECT_EQ(testpaths::readFile(path), "x");
}

// A full disk shows only when the stream's buffer is flushed: the output
// must still not be reported as written.
TEST(GemWriteErrors, AFullDiskIsAFailureEvenWhenOnlyTheBufferKnowsIt) {
    VyrFile file{};
    if (vyrFileCreate(&file, "/dev/full") != 1) GTEST_SKIP() << "no /dev/full";
    VyrVgc *vgc = vyrVgcOpen(kVyrDevGem, 0, nullptr, 0);
    ASSERT_EQ(vyrGemOpen(vgc, &file, 0), 1);
    // The result is not checked, because the failure may still be hidden in the stream's buffer at
    // this point. Only the result of the close is required to report it.
    vyrGemBegin(vgc, &kExtents, kPage, &kWindow);
    vyrVgcPolyline(vgc, 2, kSegment);
    EXPECT_EQ(vyrGemClose(vgc), 0);
    vyrVgcClose(vgc);
    vyrFileClose(&file);
}

TEST(GemFile, APictureWrittenToDiskReadsBackWhole) {
    const std::string path = testpaths::scratchDir() + "/picture.gem";
    VyrFile file{};
    ASSERT_EQ(vyrFileCreate(&file, path.c_str()), 1);
    VyrVgc *vgc = vyrVgcOpen(kVyrDevGem, 0, nullptr, 0);
    ASSERT_EQ(vyrGemOpen(vgc, &file, 0), 1);
    vgc->metaMode = 0;
    ASSERT_EQ(vyrGemBegin(vgc, &kExtents, kPage, &kWindow), 1);
    vyrVgcDefineFont(vgc, 2, "Helvetica");
    vyrVgcSetTag(vgc, 7);
    vyrVgcBeginArea(vgc);
    // As many points as one record holds.
    constexpr int kRecordPoints = 1024;
    std::vector<VyrPoint> many(kRecordPoints);
    // x and y have opposite signs, so a reader or writer that slips by one word gives a value with
    // the wrong sign. Index 1023 is far within the range of int16_t.
    for (int i = 0; i < kRecordPoints; ++i) many[i] = {static_cast<int16_t>(i), static_cast<int16_t>(-i)};
    std::vector<uint8_t> flags(many.size(), 0);
    vyrVgcFillPath(vgc, static_cast<int16_t>(many.size()), flags.data(), many.data());
    vyrVgcPolyline(vgc, static_cast<int16_t>(many.size()), many.data());
    vyrVgcEndArea(vgc);
    vyrVgcMetaRect(vgc, 1, 0, 7, 0);
    vgc->text.font = 2;
    vyrVgcText(vgc, 10, 20, "Zelk");
    EXPECT_EQ(vyrGemClose(vgc), 1);
    vyrVgcClose(vgc);
    ASSERT_EQ(vyrFileClose(&file), 1);

    const Metafile m = parse(testpaths::readFile(path));
    EXPECT_EQ(m.fault, "");
    EXPECT_TRUE(m.ended);
    // Within what a reader of these files keeps of one record.
    for (const Record &r : m.records) {
        // 1024 points with their flags still fit, because the flags take half as many words as
        // there are points.
        EXPECT_LE(r.points.size(), 1024u);
        EXPECT_LE(r.ints.size(), 1024u);
    }
    const auto all = m.strs();
    const size_t path9 = indexOf(all, "9/13");
    ASSERT_LT(path9, all.size());
    EXPECT_EQ(m.records[path9].points.size(), static_cast<size_t>(kRecordPoints));
    // 1024 flag bytes, two to a word, make 512 integers.
    EXPECT_EQ(m.records[path9].ints.size(), static_cast<size_t>(kRecordPoints / 2));
    EXPECT_EQ(m.records[path9].points[1000].y, -1000);
    EXPECT_EQ(all.back(), "11/10 (10,20) (0,0) : 0 0 90 101 108 107");
    // Searched from just before the text, which is the last record. Font 2 was the first to be
    // defined and is therefore position 0.
    EXPECT_EQ(attrAt(all, all.size() - 1, "21"), "21 : 0");
}

namespace {
// Area of a closed polygon, whichever way round its points run. The last point is joined to the
// first by the modulo; an empty list gives 0 without reaching it. For a square with side 1000 the
// sum is 2000000 and the result 1000000.
double shoelace(const std::vector<VyrPoint> &p) {
    double a = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const VyrPoint u = p[k], v = p[(k + 1) % p.size()];
        a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
    }
    return std::abs(a) / 2;
}
}  // namespace

// Lines and areas of more points than a reader keeps of one record are
// written whole in several records: the line's pieces share their joining
// points and give back every point; the area's pieces cover its square
// exactly.
TEST(GemFile, LongLinesAndAreasAreWrittenWholeInRecordsAReaderKeeps) {
    const std::string path = testpaths::scratchDir() + "/long.gem";
    VyrFile file{};
    ASSERT_EQ(vyrFileCreate(&file, path.c_str()), 1);
    VyrVgc *vgc = vyrVgcOpen(kVyrDevGem, 0, nullptr, 0);
    ASSERT_EQ(vyrGemOpen(vgc, &file, 0), 1);
    vgc->metaMode = 0;
    ASSERT_EQ(vyrGemBegin(vgc, &kExtents, kPage, &kWindow), 1);
    std::vector<VyrPoint> line(3000);
    // Neighbouring points always differ, so a piece that began at the wrong point would fail the
    // comparison of the joining points.
    for (int i = 0; i < 3000; ++i) line[i] = {static_cast<int16_t>(i / 2), static_cast<int16_t>(i % 7)};
    vyrVgcPolyline(vgc, 3000, line.data());
    // A square given by 4000 points along its sides.
    std::vector<VyrPoint> square;
    // Each side stops one step before its corner, and the next side starts there. The 4000 points
    // thus hold each corner once and no point twice.
    for (int16_t k = 0; k < 1000; ++k) square.push_back({k, 0});
    for (int16_t k = 0; k < 1000; ++k) square.push_back({1000, k});
    for (int16_t k = 0; k < 1000; ++k) square.push_back({static_cast<int16_t>(1000 - k), 1000});
    for (int16_t k = 0; k < 1000; ++k) square.push_back({0, static_cast<int16_t>(1000 - k)});
    vyrVgcPolygon(vgc, 4000, square.data());
    EXPECT_EQ(vyrGemClose(vgc), 1);
    vyrVgcClose(vgc);
    ASSERT_EQ(vyrFileClose(&file), 1);

    const Metafile m = parse(testpaths::readFile(path));
    EXPECT_EQ(m.fault, "");
    std::vector<VyrPoint> drawn;
    double area = 0;
    int pieces = 0;
    // Started at the opposite extremes, so the first point sets all four limits.
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (const Record &r : m.records) {
        EXPECT_LE(r.points.size(), 1024u);
        if (r.opcode == 6) {
            // From the second piece on, the first point must repeat the last one of the piece
            // before. The repeated point is then dropped, so that joining the pieces gives the
            // original count of 3000.
            if (!drawn.empty()) {
                ASSERT_FALSE(r.points.empty());
                EXPECT_EQ(r.points.front().x, drawn.back().x);
                EXPECT_EQ(r.points.front().y, drawn.back().y);
                drawn.pop_back();
            }
            drawn.insert(drawn.end(), r.points.begin(), r.points.end());
        } else if (r.opcode == 9) {
            area += shoelace(r.points);
            ++pieces;
            for (const VyrPoint &p : r.points) {
                x1 = std::min<int32_t>(x1, p.x), x2 = std::max<int32_t>(x2, p.x);
                y1 = std::min<int32_t>(y1, p.y), y2 = std::max<int32_t>(y2, p.y);
            }
        }
    }
    EXPECT_EQ(drawn.size(), line.size());
    // At 1024 points a record, 4000 points cannot fit into fewer than four.
    EXPECT_GT(pieces, 3);
    const double box = double(x2 - x1) * (y2 - y1);
    EXPECT_GT(box, 0);
    // A gap between the pieces would make the sum smaller than the box and an overlap would make
    // it larger. With 1000000 as the box, the tolerance is a single unit of area.
    EXPECT_NEAR(area, box, box * 1e-6);
}
