/*
 * Checks a chunked file format: a big-endian magic number, then chunks made of a two-byte id, a
 * four-byte payload length and the payload. Expected bytes are built by small string helpers and
 * compared with what the writer left, or written to a scratch file and walked with the reader.
 * Reading starts with the magic, then vyrChunkRead is called until it returns 0; a successful call
 * leaves the file at the start of a payload. Later tests bring in misbehaving handlers, damaged
 * lengths and a stream that cannot be written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "layer/core/vyrchunk.h"

using testpaths::readFile;
using testpaths::scratchDir;
using testpaths::writeFile;

namespace {

constexpr uint32_t kMagic = 0x51394728;

// Braces with two chars give a two-byte string even when one is zero, and shifting makes the order
// independent of the host: 258 becomes 01 02.
std::string be16(uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
// The length counts the payload alone, without the six header bytes.
std::string chunk(uint16_t id, const std::string &payload) {
    return be16(id) + be32(static_cast<uint32_t>(payload.size())) + payload;
}
std::string header(uint16_t id, uint32_t length) { return be16(id) + be32(length); }

int16_t wantAll(uint16_t) { return 1; }
// A nonzero result hands the chunk out: 3 & 1 is 1, while 4 & 1 is 0 and the chunk is skipped.
int16_t wantOdd(uint16_t id) { return static_cast<int16_t>(id & 1); }

// A chunk file opened for reading over the given bytes.
struct Reader {
    // Stops before the magic, so a test calls vyrChunkMagic before ids().
    explicit Reader(const std::string &content, VyrChunkFilter filter = wantAll) {
        path = scratchDir() + "/in.chk";
        writeFile(path, content);
        EXPECT_EQ(vyrFileOpen(&file, path.c_str(), 'r'), 1);
        // Points into this object, so a Reader must not be copied or moved.
        chunks.file = &file;
        chunks.reading = 1;
        chunks.filter = filter;
    }
    ~Reader() { vyrFileClose(&file); }
    // Ids of the chunks handed out, each payload read by `handle`.
    template <typename Handle>
    std::vector<uint16_t> ids(Handle handle) {
        std::vector<uint16_t> found;
        uint16_t id = 0;
        // The handler need not use up the payload, because the next call finds the next header by
        // itself.
        while (vyrChunkRead(&chunks, &id)) {
            found.push_back(id);
            handle(id);
        }
        return found;
    }
    std::vector<uint16_t> ids() {
        return ids([](uint16_t) {});
    }
    std::string path;
    VyrFile file{};
    VyrChunkFile chunks;
};

}  // namespace

TEST(ChunkFile, WrittenFileHasTheLayoutAndReadsBack) {
    std::string path = scratchDir() + "/out.chk";
    VyrFile file{};
    ASSERT_EQ(vyrFileCreate(&file, path.c_str()), 1);
    VyrChunkFile out;
    out.file = &file;
    ASSERT_EQ(vyrChunkMagic(&out, kMagic), 1);
    // Begin cannot know the length yet; End fills it in once the payload is written.
    ASSERT_EQ(vyrChunkBegin(&out, 0x0102), 1);
    // 258 goes out as 01 02 here and as 02 01 in the next call; with 4 bytes for the long, 8 for
    // the double and 5 for the string, the payload has 21.
    ASSERT_EQ(vyrFileWriteWordBE(out.file, 258), 1);
    ASSERT_EQ(vyrFileWriteWord(&file, 258), 1);
    ASSERT_EQ(vyrFileWriteLong(&file, 0xA1B2C3D4), 1);
    ASSERT_EQ(vyrFileWriteDouble(&file, -0.5), 1);
    ASSERT_EQ(vyrFileWriteStrZ(&file, "name"), 1);
    ASSERT_EQ(vyrChunkEnd(&out), 1);
    ASSERT_EQ(vyrChunkBegin(&out, 9), 1);  // empty payload
    ASSERT_EQ(vyrChunkEnd(&out), 1);
    ASSERT_EQ(vyrChunkBegin(&out, 0x0102), 1);
    ASSERT_EQ(vyrFileWriteLongBE(&file, 7), 1);
    ASSERT_EQ(vyrChunkEnd(&out), 1);
    ASSERT_EQ(vyrFileClose(&file), 1);

    const std::string payload1 = be16(258) + std::string("\x02\x01", 2) + std::string("\xD4\xC3\xB2\xA1", 4) +
                                 std::string("\0\0\0\0\0\0\xE0\xBF", 8) + std::string("name\0", 5);
    EXPECT_EQ(readFile(path), be32(kMagic) + chunk(0x0102, payload1) + chunk(9, "") + chunk(0x0102, be32(7)));

    VyrFile in{};
    ASSERT_EQ(vyrFileOpen(&in, path.c_str(), 'r'), 1);
    VyrChunkFile chunks;
    chunks.file = &in;
    chunks.reading = 1;
    chunks.filter = wantAll;
    ASSERT_EQ(vyrChunkMagic(&chunks, kMagic), 1);
    uint16_t id = 0;
    ASSERT_EQ(vyrChunkRead(&chunks, &id), 1);
    EXPECT_EQ(id, 0x0102);
    uint16_t be = 0, le = 0;
    uint32_t l = 0;
    double d = 0;
    char name[8];
    ASSERT_TRUE(vyrFileReadWordBE(&in, &be) && vyrFileReadWord(&in, &le) && vyrFileReadLong(&in, &l) &&
                vyrFileReadDouble(&in, &d) && vyrFileReadStrZ(&in, name, sizeof name));
    EXPECT_EQ(be, 258);
    EXPECT_EQ(le, 258);
    EXPECT_EQ(l, 0xA1B2C3D4u);
    EXPECT_EQ(d, -0.5);
    EXPECT_STREQ(name, "name");
    ASSERT_EQ(vyrChunkRead(&chunks, &id), 1);
    EXPECT_EQ(id, 9);
    ASSERT_EQ(vyrChunkRead(&chunks, &id), 1);
    EXPECT_EQ(id, 0x0102);
    ASSERT_EQ(vyrFileReadLongBE(&in, &l), 1);
    EXPECT_EQ(l, 7u);
    EXPECT_EQ(vyrChunkRead(&chunks, &id), 0);
    EXPECT_EQ(vyrChunkRead(&chunks, &id), 0);
    vyrFileClose(&in);
}

// Writers that place a chunk of known length themselves lay the header the
// begin-and-end pair leaves, and the reader finds the chunk.
TEST(ChunkFile, HeaderOfAKnownLengthIsTheOneBeginAndEndLeave) {
    // The last length has four different bytes, so a wrong byte order would show.
    for (uint32_t length : {0u, 5u, 0x01020304u}) {
        uint8_t laid[kVyrChunkHeaderSize];
        vyrChunkHeader(laid, 0xA1B2, length);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(laid), sizeof laid), header(0xA1B2, length)) << length;
    }
    uint8_t laid[kVyrChunkHeaderSize];
    vyrChunkHeader(laid, 0x0004, 3);
    Reader r(be32(kMagic) + std::string(reinterpret_cast<const char *>(laid), sizeof laid) + "abc" + chunk(7, "x"));
    ASSERT_EQ(vyrChunkMagic(&r.chunks, kMagic), 1);
    EXPECT_EQ(r.ids(), (std::vector<uint16_t>{4, 7}));
}

TEST(ChunkFile, MagicDecidesBeforeAnyChunk) {
    Reader right(be32(kMagic));
    EXPECT_EQ(vyrChunkMagic(&right.chunks, kMagic), 1);
    EXPECT_TRUE(right.ids().empty());  // only the magic: no chunks

    Reader wrong(be32(0x21157007) + chunk(1, "x"));
    EXPECT_EQ(vyrChunkMagic(&wrong.chunks, kMagic), 0);
    // These two bytes are the first half of the right magic, yet a file that ends inside it is
    // refused.
    Reader shortFile("\x51\x39");
    EXPECT_EQ(vyrChunkMagic(&shortFile.chunks, kMagic), 0);
}

TEST(ChunkFile, FilterSkipsChunksAndRepeatsArriveInOrder) {
    std::string content = be32(kMagic) + chunk(2, "") + chunk(1, "a") + chunk(4, "skipped") + chunk(3, "bb") +
                          chunk(1, "ccc") + chunk(6, "");
    Reader in(content, wantOdd);
    ASSERT_EQ(vyrChunkMagic(&in.chunks, kMagic), 1);
    std::vector<std::string> payloads;
    auto ids = in.ids([&](uint16_t) {
        char buffer[8] = {};
        // Both are file offsets, so their difference is the payload length: 2 for "bb".
        int32_t length = in.chunks.chunkEnd - in.chunks.chunkStart;
        ASSERT_EQ(vyrFileRead(&in.file, buffer, length), 1);
        payloads.emplace_back(buffer, static_cast<size_t>(length));
    });
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 3, 1}));
    EXPECT_EQ(payloads, (std::vector<std::string>{"a", "bb", "ccc"}));
}

TEST(ChunkFile, HandlerReadingShortOrLongDoesNotDesynchronise) {
    const std::string content =
        be32(kMagic) + chunk(1, "12345678") + chunk(2, be32(0x11223344)) + chunk(3, "") + chunk(4, "tail");
    // Wherever a handler leaves the position, the next read must start at the end of the chunk
    // handed out. Twelve bytes from the first chunk take its 8 and 4 of the next header's 6. The
    // file has 44 bytes, so the 64-byte read cannot be met, and that failure must not end the
    // list.
    struct Case {
        const char *name;
        void (*handle)(VyrFile *, uint16_t);
    } cases[] = {
        {"reads nothing", [](VyrFile *, uint16_t) {}},
        {"reads part", [](VyrFile *f, uint16_t) {
             char c;
             vyrFileRead(f, &c, 1);
         }},
        {"reads into the next chunk", [](VyrFile *f, uint16_t) {
             char buffer[12];
             vyrFileRead(f, buffer, sizeof buffer);
         }},
        {"reads past the end of the file", [](VyrFile *f, uint16_t) {
             char buffer[64];
             vyrFileRead(f, buffer, sizeof buffer);
         }},
        {"seeks away", [](VyrFile *f, uint16_t) { vyrFileSeek(f, 0, 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reader in(content);
        ASSERT_EQ(vyrChunkMagic(&in.chunks, kMagic), 1);
        EXPECT_EQ(in.ids([&](uint16_t id) { c.handle(&in.file, id); }), (std::vector<uint16_t>{1, 2, 3, 4}));
    }
}

// The list ends at a damaged header as at the end of the file; the file's
// error then tells a file cut short from one whose last chunk ends it.
TEST(ChunkFile, DamagedHeadersEndTheList) {
    const uint8_t cut = kVyrFileReadFailed, whole = kVyrFileOk;
    // The payload must fit in the rest of the file: with 3 bytes left, length 3 is accepted and 4
    // ends the list. Skipped chunks are measured too. A rejected length of 6 takes in the whole
    // header of chunk 3, so that id is not seen and the file ends without an error.
    struct Case {
        const char *name;
        std::string content;
        VyrChunkFilter filter;
        std::vector<uint16_t> ids;
        uint8_t error;
    } cases[] = {
        {"length past the end", chunk(1, "ok") + header(2, 100) + "short", wantAll, {1}, cut},
        {"length one past the end", chunk(1, "ok") + header(2, 4) + "abc", wantAll, {1}, cut},
        {"length exactly to the end", chunk(1, "ok") + header(2, 3) + "abc", wantAll, {1, 2}, whole},
        {"rejected chunk past the end", chunk(1, "ok") + header(2, 9) + chunk(3, ""), wantOdd, {1}, cut},
        {"rejected chunk to the end", chunk(1, "ok") + header(2, 6) + chunk(3, ""), wantOdd, {1}, whole},
        {"writer's open placeholder", chunk(1, "ok") + header(2, 0xFFFFFFFF) + "abc", wantAll, {1}, cut},
        {"top bit set", chunk(1, "ok") + header(2, 0x80000000) + chunk(3, ""), wantAll, {1}, cut},
        {"truncated header", chunk(1, "ok") + std::string("\0\2\0\0\0", 5), wantAll, {1}, cut},
        {"one stray byte", chunk(1, "ok") + "x", wantAll, {1}, cut},
        {"rejected empty chunk before a good one", header(2, 0) + chunk(3, "z"), wantOdd, {3}, whole},
        {"nothing after the magic", "", wantAll, {}, whole},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reader in(be32(kMagic) + c.content, c.filter);
        ASSERT_EQ(vyrChunkMagic(&in.chunks, kMagic), 1);
        EXPECT_EQ(in.ids(), c.ids);
        EXPECT_EQ(in.file.error, c.error);
        uint16_t id = 77;
        EXPECT_EQ(vyrChunkRead(&in.chunks, &id), 0) << "the list stays ended";
        EXPECT_EQ(id, 77);
    }
}

TEST(ChunkFile, LyingLengthFailsWithoutAWildSeek) {
    // The claimed length is positive as a signed number, and with the payload at offset 10 its end
    // is 0x7FFFFFFA, which still fits in 32 bits; a test of the sign would let it through, so it
    // must be held against the file size.
    Reader in(be32(kMagic) + header(5, 0x7FFFFFF0) + "payload");
    ASSERT_EQ(vyrChunkMagic(&in.chunks, kMagic), 1);
    uint16_t id = 0;
    EXPECT_EQ(vyrChunkRead(&in.chunks, &id), 0);
    EXPECT_EQ(in.file.error, kVyrFileReadFailed);
    // Magic, header and payload add up to 17 bytes, and the position must not go beyond them.
    EXPECT_LE(vyrFileTell(&in.file), 4 + 6 + 7);
}

TEST(ChunkFile, EndWithoutBeginDoesNothing) {
    std::string path = scratchDir() + "/out.chk";
    VyrFile file{};
    ASSERT_EQ(vyrFileCreate(&file, path.c_str()), 1);
    VyrChunkFile out;
    out.file = &file;
    // No chunk is open, so there is no length to fill in: the call succeeds and writes nothing.
    EXPECT_EQ(vyrChunkEnd(&out), 1);
    ASSERT_EQ(vyrChunkMagic(&out, kMagic), 1);
    EXPECT_EQ(vyrChunkEnd(&out), 1);
    ASSERT_EQ(vyrFileClose(&file), 1);
    EXPECT_EQ(readFile(path), be32(kMagic));
}

TEST(ChunkFile, WritingToAReadOnlyStreamFails) {
    std::string path = scratchDir() + "/ro.chk";
    writeFile(path, "");
    VyrFile file{};
    ASSERT_EQ(vyrFileOpen(&file, path.c_str(), 'r'), 1);
    VyrChunkFile out;
    // The reading flag keeps its default, as for a writer, so the refusal comes from the stream
    // opened with 'r'.
    out.file = &file;
    EXPECT_EQ(vyrChunkMagic(&out, kMagic), 0);
    EXPECT_EQ(vyrChunkBegin(&out, 1), 0);
    EXPECT_EQ(file.error, kVyrFileWriteFailed);
    vyrFileClose(&file);
}
