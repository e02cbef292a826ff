// GEM metafiles made for the case, read into a drawing: the shapes the
// records make, the mapping of coordinates, and hostile records that must
// neither crash nor read past their limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/files/gemimport.h"
#include "layer/core/vyrfile.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/bytes.h"

namespace {

using testsupport::Bytes;

struct Gem {
    Bytes b;
    explicit Gem(std::vector<int16_t> window = {0, 0, 0, 0}, int16_t pageW = 0, int16_t pageH = 0) {
        const int16_t header[15] = {-1, 15, 101, 0, 0, 0, 0, 0, pageW, pageH,
                                    window[0], window[1], window[2], window[3], 0};
        for (int16_t w : header) b.le16(static_cast<uint16_t>(w));
    }
    Gem &rec(int16_t op, int16_t sub, std::vector<VyrPoint> pts, std::vector<int16_t> ints) {
        b.le16(static_cast<uint16_t>(op)).le16(static_cast<uint16_t>(pts.size())).le16(static_cast<uint16_t>(ints.size()));
        b.le16(static_cast<uint16_t>(sub));
        for (const VyrPoint &p : pts) b.le16(static_cast<uint16_t>(p.x)).le16(static_cast<uint16_t>(p.y));
        for (int16_t v : ints) b.le16(static_cast<uint16_t>(v));
        return *this;
    }
    Gem &esc(std::vector<int16_t> ints, std::vector<VyrPoint> pts = {}) { return rec(5, 99, pts, ints); }
    Gem &end() {
        b.le16(0xFFFF);
        return *this;
    }
};

class GemImport : public drawwintest::DrawingWindow {
protected:
    // Imports the bytes with the page's centre given; the file is left at
    // the position the import stopped.
    int32_t import(const std::string &bytes, int16_t cx, int16_t cy, int16_t fit = 0, int32_t limit = -1,
                   int32_t *stoppedAt = nullptr, int16_t ownText = 1) {
        const std::string p = testpaths::scratchDir() + "/pic.gem";
        testpaths::writeFile(p, bytes);
        VyrFile f{};
        EXPECT_TRUE(vyrFileOpen(&f, p.c_str(), 'r'));
        const int32_t r = importGemMetafile(window_, &f, nullptr, cx, cy, fit, ownText, limit);
        if (stoppedAt) *stoppedAt = vyrFileTell(&f);
        vyrFileClose(&f);
        loadPageDefaults(doc_);
        finishGroupEdit(doc_);
        return r;
    }
    std::vector<const GraphicObject *> objects() {
        std::vector<const GraphicObject *> out;
        const int32_t n = objListCount(doc_->objects, 1);
        for (int32_t i = 1; i <= n; ++i) out.push_back(static_cast<const GraphicObject *>(objListGet(doc_->objects, i)));
        return out;
    }
    // Centre and window of a picture whose points are page units as they stand.
    static constexpr int16_t kCx = 3000, kCy = 2400;
    static Gem ownPicture() { return Gem({-kCx, kCy - 1, kCx - 1, -kCy}, 2 * kCx / 6, 2 * kCy / 6); }
};

TEST_F(GemImport, AHeaderAndTheEndRecordGiveTheWordsReadAndNoObject) {
    EXPECT_EQ(import(Gem().end().b, 100, 100, 1), 16);
    EXPECT_TRUE(objects().empty()) << "the import group without members is dropped";
}

TEST_F(GemImport, DefaultFramesMapTheWholeSourceOntoTheStandardPageFlipped) {
    Gem g;
    g.rec(6, 0, {{0, 0}, {32767, 32767}}, {}).end();
    ASSERT_GT(import(g.b, 7710, 5100), 0);
    const auto obj = objects();
    ASSERT_EQ(obj.size(), 1u);
    VyrPoint p[2];
    expandPoints(obj[0], p);
    EXPECT_EQ(p[0].x, -7710);
    EXPECT_EQ(p[0].y, 5100) << "y grows upwards in the source";
    EXPECT_EQ(p[1].x, 7709);
    EXPECT_EQ(p[1].y, -5100);
}

TEST_F(GemImport, TheProgramsOwnShapesComeBackAsOneObjectEach) {
    Gem g = ownPicture();
    g.rec(138, 1, {}, {1000, 0, 0})   // fill red
        .rec(138, 2, {}, {0, 0, 1000})  // line blue
        .rec(23, 0, {}, {1})
        .esc({80})
        .esc({102, 7})
        .rec(11, 1, {{-100, -50}, {100, 50}}, {})
        .rec(6, 0, {{-100, -50}, {-100, 50}, {100, 50}, {100, -50}, {-100, -50}}, {})
        .esc({81})
        .rec(11, 10, {{10, 20}, {0, 0}}, {0, 0, 'H', 'i'})
        .esc({80})
        .rec(6, 0, {{0, 0}, {10, 10}, {20, 0}}, {})
        .rec(6, 0, {{0, 0}, {300, 400}}, {})  // a line: the pending polygon is dropped
        .esc({81})
        .esc({103, 15001, 3, 7})
        .end();
    ASSERT_GT(import(g.b, kCx, kCy), 0);
    const auto obj = objects();
    ASSERT_EQ(obj.size(), 4u);
    const GraphicObject *rect = obj[0], *text = obj[1], *line = obj[2], *group = obj[3];
    EXPECT_EQ(rect->type, kObjRect);
    EXPECT_EQ(rect->anchorX, -100);
    EXPECT_EQ(rect->value1, 200);
    EXPECT_EQ(objOutlineMode(rect), 1) << "filled and outlined travel as one object";
    EXPECT_EQ(objFillKind(rect), 1);
    EXPECT_EQ(rect->fillRgb.red, 255);
    EXPECT_EQ(rect->lineRgb.blue, 255);
    EXPECT_EQ(text->type, kObjText);
    EXPECT_STREQ(objectText(text), "Hi");
    EXPECT_EQ(line->type, kObjLine);
    EXPECT_EQ(line->value1, 300);
    EXPECT_EQ(group->type, kObjGroup);
    EXPECT_EQ(groupElementId(group), 15001);
    EXPECT_EQ(rect->groupId, groupOwnHandle(group)) << "the tagged rectangle is the group's member";
    EXPECT_EQ(text->groupId, 0);
}

TEST_F(GemImport, ForeignTextsAreConvertedWithTheirMarksAndKeptToTheTextLimit) {
    std::vector<int16_t> subscripts(600, 1);  // each becomes a mark and a digit
    Gem g = ownPicture();
    g.rec(8, 0, {{5, 5}}, {'H', 2, 'O'}).rec(8, 0, {{0, 0}}, subscripts).end();
    ASSERT_GT(import(g.b, kCx, kCy, 0, -1, nullptr, 0), 0);
    const auto obj = objects();
    ASSERT_EQ(obj.size(), 2u);
    EXPECT_STREQ(objectText(obj[0]), "H_2O");
    EXPECT_EQ(std::string(objectText(obj[1])).substr(0, 4), "_1_1");
    EXPECT_LE(std::string(objectText(obj[1])).size(), 255u);
}

TEST_F(GemImport, AttributesOutsideTheirTablesAreIgnored) {
    Gem g = ownPicture();
    g.rec(14, 0, {}, {300, 1000, 0, 0})  // no such colour entry
        .rec(14, 0, {}, {5})               // too few values
        .rec(17, 0, {}, {-3})
        .rec(25, 0, {}, {999})
        .rec(15, 0, {}, {3})
        .rec(15, 0, {}, {7})
        .esc({120, 'A', 'r', 'i', 'a', 'l'})
        .rec(21, 0, {}, {5})  // no fifth font in the table
        .rec(16, 0, {}, {})   // a width without its point
        .rec(9, 0, {{0, 0}, {10, 0}, {10, 10}}, {})
        .esc({102, 0})          // no group
        .esc({103, 1, 1, -4})   // a group id that names no group
        .rec(6, 0, {{0, 0}, {5, 5}, {9, 1}, {2, 2}, {3, 3}}, {0x0101})  // flags for two points only
        .end();
    ASSERT_GT(import(g.b, kCx, kCy), 0);
    const auto obj = objects();
    ASSERT_EQ(obj.size(), 2u);
    EXPECT_EQ(obj[0]->type, kObjPolyline);
    EXPECT_EQ(objLineType(obj[0]), 1) << "line type 7 becomes 1";
    EXPECT_EQ(obj[0]->groupId, 0);
    EXPECT_EQ(obj[1]->type, kObjPath);
    const uint8_t *flags = pathFlags(obj[1]);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[4], 0) << "points past the values carry no flag";
}

TEST_F(GemImport, CountsBeyondWhatRemainsEndTheImportWithinItsLimit) {
    const std::string good = ownPicture().rec(6, 0, {{0, 0}, {1, 1}}, {}).end().b;
    Gem claims = ownPicture();
    claims.b.le16(6).le16(30000).le16(0).le16(0).le16(1).le16(1);  // 30000 points announced, one given
    Gem negative = ownPicture();
    negative.b.le16(6).le16(2).le16(static_cast<uint16_t>(-5)).le16(0);
    Gem badHeader;
    badHeader.b.s[0] = 0;
    // A picture without its end record, followed by bytes of another chunk
    // that would read as more records.
    std::string unended = ownPicture().rec(6, 0, {{0, 0}, {1, 1}}, {}).b;
    const auto limit = static_cast<int32_t>(unended.size());
    unended += Gem().rec(6, 0, {{5, 5}, {6, 6}}, {}).end().b;
    const struct {
        const char *what;
        std::string bytes;
        int32_t limit;
        int32_t result;
    } cases[] = {
        {"sound", good, -1, static_cast<int32_t>(good.size() / 2)},
        {"more points than bytes", claims.b, -1, kGemImportReadError},
        {"a negative count", negative.b, -1, kGemImportReadError},
        {"no header", badHeader.b, -1, kGemImportReadError},
        {"no end record before the limit", unended, limit, kGemImportReadError},
        {"a cut header", good.substr(0, 20), -1, kGemImportReadError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        objListClear(doc_->objects);
        int32_t at = 0;
        EXPECT_EQ(import(c.bytes, kCx, kCy, 0, c.limit, &at), c.result);
        if (c.limit >= 0) {
            EXPECT_LE(at, c.limit);
        }
    }
}

// A picture whose chunk claims more than the file holds, cut short after
// whole records: the records it holds are read, and the cut is an error.
TEST_F(GemImport, APictureCutShortReadsTheRecordsItHolds) {
    Gem cut = ownPicture();
    for (int16_t i = 0; i < 3; ++i) cut.rec(6, 0, {{static_cast<int16_t>(100 * i), 0}, {static_cast<int16_t>(100 * i + 50), 50}}, {});
    const auto whole = static_cast<int32_t>(cut.b.s.size());
    cut.b.le16(6);  // half a record
    int32_t at = 0;
    EXPECT_EQ(import(cut.b.s, kCx, kCy, 0, whole + 100000, &at), kGemImportReadError);
    EXPECT_EQ(objListCount(doc_->objects, 0), 3);
    EXPECT_EQ(at, whole + 2) << "the file is left where the reading stopped";

    // A whole picture with more of the file after it: the file is left
    // right after its end record, whatever was read ahead.
    objListClear(doc_->objects);
    const std::string sound = ownPicture().rec(6, 0, {{0, 0}, {1, 1}}, {}).end().b;
    EXPECT_EQ(import(sound + std::string(5000, 'x'), kCx, kCy, 0, -1, &at), static_cast<int32_t>(sound.size() / 2));
    EXPECT_EQ(at, static_cast<int32_t>(sound.size()));
}

// A stream over bytes in memory that counts what is read from it.
struct CountedBytes {
    std::string bytes;
    size_t at = 0;
    size_t delivered = 0;
};

ssize_t countedRead(void *cookie, char *buffer, size_t size) {
    auto *c = static_cast<CountedBytes *>(cookie);
    const size_t n = std::min(size, c->bytes.size() - std::min(c->at, c->bytes.size()));
    std::memcpy(buffer, c->bytes.data() + c->at, n);
    c->at += n;
    c->delivered += n;
    return static_cast<ssize_t>(n);
}

int countedSeek(void *cookie, off64_t *offset, int whence) {
    auto *c = static_cast<CountedBytes *>(cookie);
    const auto base = static_cast<off64_t>(whence == SEEK_SET ? 0 : whence == SEEK_CUR ? c->at : c->bytes.size());
    if (base + *offset < 0) return -1;
    c->at = static_cast<size_t>(base + *offset);
    *offset = static_cast<off64_t>(c->at);
    return 0;
}

// A chunk that claims far more than the file holds: the picture's records
// are read once, not the file's tail again for every record after it.
TEST_F(GemImport, AClaimBeyondTheFileReadsTheFileOnce) {
    Gem g = ownPicture();
    for (int i = 0; i < 30000; ++i) g.rec(32, 0, {}, {1});
    const std::string bytes = g.end().b.s;
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended);
        CountedBytes counted{ended ? bytes : bytes.substr(0, bytes.size() - 2)};
        cookie_io_functions_t io{};
        io.read = countedRead;
        io.seek = countedSeek;
        VyrFile f{};
        f.stream = fopencookie(&counted, "r", io);
        ASSERT_NE(f.stream, nullptr);
        f.open = 1;
        const int32_t r = importGemMetafile(window_, &f, nullptr, kCx, kCy, 0, 1, INT32_MAX);
        EXPECT_EQ(r, ended ? static_cast<int32_t>(bytes.size() / 2) : kGemImportReadError);
        EXPECT_LE(counted.delivered, 2 * bytes.size() + 65536) << "the tail was read again and again";
        std::fclose(f.stream);
        loadPageDefaults(doc_);
        finishGroupEdit(doc_);
    }
}

TEST_F(GemImport, AShapeOfTooManyPointsIsCutOnlyWhenTheUserAgrees) {
    Gem g = ownPicture();
    std::vector<VyrPoint> many(1500);
    for (size_t i = 0; i < many.size(); ++i) many[i] = VyrPoint{static_cast<int16_t>(i), 0};
    g.rec(6, 0, many, {}).rec(6, 0, {{0, 0}, {9, 9}}, {}).end();
    drawwintest::answers() = {0};  // Yes
    ASSERT_GT(import(g.b, kCx, kCy), 0);
    auto obj = objects();
    ASSERT_EQ(obj.size(), 2u);
    EXPECT_EQ(obj[0]->value1, 2 * 1024);
    objListClear(doc_->objects);
    drawwintest::answers() = {1};  // No
    EXPECT_EQ(import(g.b, kCx, kCy), kGemImportCancelled);
    EXPECT_TRUE(objects().empty());
}

}  // namespace
