/*
 * Provides file, folder and drive access over C streams and the platform layer, with success
 * mostly told as 1 or 0 and stream errors kept in the VyrFile. The number readers and writers go
 * through vyrFileRead and vyrFileWrite and fix the byte order, so files do not depend on the
 * machine. Drive numbers are positions in the list that roots() returns. VyrFileBeside saves a
 * file whole: its constructor opens a new file in the target's folder, the caller fills it through
 * file(), and replace() renames it over the target. The directory search and two switches are
 * shared by the whole process.
 */
#include "layer/core/vyrfile.h"

#include <atomic>
#include <bit>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/pf_fs.h"
#include "platform/pf_system.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrpath.h"

namespace {

// Returns 0 so that a caller can record the error and leave in one statement. It accepts a null
// file; succeed does not and is called after that has been ruled out.
int fail(VyrFile *file, uint8_t code) {
    if (file) file->error = code;
    return 0;
}

int succeed(VyrFile *file) {
    file->error = kVyrFileOk;
    return 1;
}

bool isOpen(const VyrFile *file) { return file && file->open && file->stream; }

// Copies text into a buffer of size bytes only when it fits whole.
int copyWhole(char *buffer, int32_t size, const std::string &text) {
    if (!buffer || size <= 0) return 0;
    // The terminator counts: three characters need a size of 4. Text that is too long gives an
    // empty string and not a cut one, since a shortened path would name something else.
    if (text.size() + 1 > static_cast<size_t>(size)) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

// A file of 4 GB or more shows as 4294967295 instead of wrapping to a small number.
uint32_t clampSize(uint64_t size) { return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size); }

uint32_t packTime(const PfFileTime &t) {
    // The packed year holds 1980 to 2107; anything outside shows as an edge.
    if (t.year < 1980) return vyrPackFileTime(1 | 1 << 5, 0);
    // The year has 7 bits, 0 to 127 counted from 1980, so a later year is held at 2107 while month
    // and day stay as they are. Years before 1980 have become 1 January 1980, midnight.
    int year = t.year > 2107 ? 2107 : t.year;
    // 15 March 2024 gives 15 + 3 * 32 + 44 * 512 = 22639.
    auto date = static_cast<uint16_t>((t.day & 31) | (t.month & 15) << 5 | (year - 1980) << 9);
    // Seconds are stored in steps of two, so an odd one is lost: 13:45:30 gives 15 + 45 * 32 + 13
    // * 2048 = 28079.
    auto time = static_cast<uint16_t>(((t.second / 2) & 31) | (t.minute & 63) << 5 | (t.hour & 31) << 11);
    return vyrPackFileTime(date, time);
}

bool hasWildcard(const char *path) { return std::strpbrk(path, "*?[") != nullptr; }

}  // namespace

// Mode w opens an existing file for reading and writing and keeps its contents; it fails when
// there is none, as creating is the job of vyrFileCreate. Mode a creates a missing file, and other
// letters read.
int vyrFileOpen(VyrFile *file, const char *path, char mode) {
    if (!file) return 0;
    // The fields are reset first, so a failed open leaves a closed record. A stream still held
    // here would be forgotten without being closed, so close the record before using it again.
    file->open = 0;
    file->stream = nullptr;
    const char *streamMode = "rb";
    if (mode == 'w' || mode == 'W') streamMode = "rb+";
    else if (mode == 'a' || mode == 'A') streamMode = "a";
    // A folder opens as a stream too, and then every read fails.
    PfFileStatus status;
    if (!path || (pfFileStatus(path, &status) && status.isDirectory)) return fail(file, kVyrFileOpenFailed);
    file->stream = std::fopen(path, streamMode);
    if (!file->stream) return fail(file, kVyrFileOpenFailed);
    file->open = 1;
    return succeed(file);
}

// An existing file is emptied. The stream can also be read, after a seek back.
int vyrFileCreate(VyrFile *file, const char *path) {
    if (!file) return 0;
    file->open = 0;
    file->stream = path ? std::fopen(path, "wb+") : nullptr;
    if (!file->stream) return fail(file, kVyrFileOpenFailed);
    file->open = 1;
    return succeed(file);
}

// A null or already closed record counts as success, so closing twice does no harm. The fields are
// cleared even when fclose fails, because the stream is gone in that case too.
int vyrFileClose(VyrFile *file) {
    if (!file) return 1;
    // Buffered bytes reach the disk only now: a failure here is a failed write.
    bool flushed = true;
    if (file->open && file->stream) flushed = std::fclose(file->stream) == 0;
    file->open = 0;
    file->stream = nullptr;
    file->error = flushed ? kVyrFileOk : kVyrFileWriteFailed;
    return flushed ? 1 : 0;
}

int vyrFileDelete(const char *path) { return pfRemoveFile(path) ? 1 : 0; }

// Besides moving, a seek is what C requires between writing and reading on one stream, so callers
// that switch direction need it even when the position is right.
int vyrFileSeek(VyrFile *file, int16_t origin, int32_t offset) {
    if (!isOpen(file)) return fail(file, kVyrFileSeekFailed);
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return fail(file, kVyrFileSeekFailed);
    }
    if (std::fseek(file->stream, offset, whence) != 0) return fail(file, kVyrFileSeekFailed);
    return succeed(file);
}

int32_t vyrFileTell(VyrFile *file) {
    if (!isOpen(file)) {
        fail(file, kVyrFileSeekFailed);
        return -1;
    }
    long position = std::ftell(file->stream);
    // The result has 32 bits, so a position beyond 2147483647 is reported as a failure and not
    // cut.
    if (position < 0 || position > INT32_MAX) {
        fail(file, kVyrFileSeekFailed);
        return -1;
    }
    succeed(file);
    return static_cast<int32_t>(position);
}

// A count of 0 succeeds on an open file, even with null bytes. A short write is a failure, though
// part of the data may already be in the stream.
int vyrFileWrite(VyrFile *file, const void *bytes, int32_t count) {
    if (!isOpen(file) || count < 0 || (count > 0 && !bytes)) return fail(file, kVyrFileWriteFailed);
    if (count > 0 && std::fwrite(bytes, 1, static_cast<size_t>(count), file->stream) != static_cast<size_t>(count))
        return fail(file, kVyrFileWriteFailed);
    return succeed(file);
}

// Unlike writing, a count of 0 fails. So does reaching the end early: the bytes that did arrive
// are then in the buffer and the position has moved past them.
int vyrFileRead(VyrFile *file, void *buffer, int32_t count) {
    if (!isOpen(file) || count <= 0 || !buffer) return fail(file, kVyrFileReadFailed);
    if (std::fread(buffer, 1, static_cast<size_t>(count), file->stream) != static_cast<size_t>(count))
        return fail(file, kVyrFileReadFailed);
    return succeed(file);
}

// Gives the number of bytes read, which can be less than asked for, or -1 for bad arguments. The
// record's error field is not touched; streamBytes relies on 0 at the end of the file.
int32_t vyrFileReadAt(VyrFile *file, int64_t offset, void *buffer, int32_t count) {
    if (!isOpen(file) || count < 0 || (count > 0 && !buffer)) return -1;
    return static_cast<int32_t>(pfFileReadAt(file->stream, offset, buffer, static_cast<size_t>(count)));
}

int vyrFileWriteAt(VyrFile *file, int64_t offset, const void *bytes, int32_t count) {
    if (!isOpen(file) || count < 0 || (count > 0 && !bytes)) return 0;
    return pfFileWriteAt(file->stream, offset, bytes, static_cast<size_t>(count)) ? 1 : 0;
}

void vyrFileStartWriteback(VyrFile *file, int64_t offset, int64_t count) {
    if (isOpen(file)) pfFileStartWriteback(file->stream, offset, count);
}

int vyrFileHold(const char *path) { return pfFileHold(path); }

// Takes the handle that vyrFileHold gave. VyrFileBeside::replace also passes -1 here when it held
// nothing.
void vyrFileReleaseAside(int handle) { pfFileReleaseAside(handle); }

// Copies from the current position of one file to that of the other, 10000 bytes as 4096, 4096 and
// 1808. A failure leaves the blocks already written in the target, and a count of 0 or less
// succeeds.
int vyrFileCopyBytes(VyrFile *target, VyrFile *source, int32_t count) {
    unsigned char block[4096];
    while (count > 0) {
        int32_t n = count < static_cast<int32_t>(sizeof block) ? count : static_cast<int32_t>(sizeof block);
        if (!vyrFileRead(source, block, n)) return 0;
        if (!vyrFileWrite(target, block, n)) return 0;
        count -= n;
    }
    return 1;
}

void vyrFileBlockStart(VyrFileBlock *block, VyrFile *file) {
    block->file = file;
    block->used = 0;
    block->failed = 0;
}

// A failed write marks the block for good: later flushes and requests for room fail too, so a
// caller can fill many pieces and check the last flush. That last flush is also what brings the
// remaining bytes to the file.
int vyrFileBlockFlush(VyrFileBlock *block) {
    if (block->failed) return 0;
    if (block->used > 0 && !vyrFileWrite(block->file, block->bytes, block->used)) block->failed = 1;
    block->used = 0;
    return block->failed ? 0 : 1;
}

// The room is counted as used at once, so the caller must fill it completely before the next
// request or flush. With 10 bytes left, a request for 12 flushes first and returns the start of
// the block. A count that is negative or larger than the block gives null without marking it
// failed.
uint8_t *vyrFileBlockRoomAfterFlush(VyrFileBlock *block, int32_t count) {
    if (block->failed || count < 0 || count > kVyrFileBlockSize) return nullptr;
    if (count > kVyrFileBlockSize - block->used && !vyrFileBlockFlush(block)) return nullptr;
    uint8_t *room = block->bytes + block->used;
    block->used += count;
    return room;
}

// High byte first: 0x1234 is written as 12 34.
int vyrFileWriteWordBE(VyrFile *file, uint16_t value) {
    const unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return vyrFileWrite(file, b, 2);
}

// The value is assigned after a complete read, so it keeps its old contents on failure. The other
// integer readers do the same.
int vyrFileReadWordBE(VyrFile *file, uint16_t *value) {
    unsigned char b[2];
    if (!vyrFileRead(file, b, 2)) return 0;
    *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return 1;
}

// Reads through the unsigned version and reinterprets the bits, so FF FE becomes -2.
int vyrFileReadWordBE(VyrFile *file, int16_t *value) {
    uint16_t v;
    if (!vyrFileReadWordBE(file, &v)) return 0;
    *value = static_cast<int16_t>(v);
    return 1;
}

// Low byte first: 0x1234 is written as 34 12.
int vyrFileWriteWord(VyrFile *file, uint16_t value) {
    const unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return vyrFileWrite(file, b, 2);
}

int vyrFileReadWord(VyrFile *file, uint16_t *value) {
    unsigned char b[2];
    if (!vyrFileRead(file, b, 2)) return 0;
    *value = static_cast<uint16_t>(b[1] << 8 | b[0]);
    return 1;
}

int vyrFileReadWord(VyrFile *file, int16_t *value) {
    uint16_t v;
    if (!vyrFileReadWord(file, &v)) return 0;
    *value = static_cast<int16_t>(v);
    return 1;
}

int vyrFileWriteLongBE(VyrFile *file, uint32_t value) {
    const unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return vyrFileWrite(file, b, 4);
}

// The bytes are widened to 32 unsigned bits before shifting; as plain int, a first byte of 0x80 or
// more would be shifted into the sign.
int vyrFileReadLongBE(VyrFile *file, uint32_t *value) {
    unsigned char b[4];
    if (!vyrFileRead(file, b, 4)) return 0;
    *value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
    return 1;
}

int vyrFileReadLongBE(VyrFile *file, int32_t *value) {
    uint32_t v;
    if (!vyrFileReadLongBE(file, &v)) return 0;
    *value = static_cast<int32_t>(v);
    return 1;
}

int vyrFileWriteLong(VyrFile *file, uint32_t value) {
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return vyrFileWrite(file, b, 4);
}

int vyrFileReadLong(VyrFile *file, uint32_t *value) {
    unsigned char b[4];
    if (!vyrFileRead(file, b, 4)) return 0;
    *value = uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | uint32_t{b[0]};
    return 1;
}

int vyrFileReadLong(VyrFile *file, int32_t *value) {
    uint32_t v;
    if (!vyrFileReadLong(file, &v)) return 0;
    *value = static_cast<int32_t>(v);
    return 1;
}

// Writes the bit pattern low byte first on any machine: 1.0 is 3FF0000000000000 and becomes six
// zero bytes, then F0 and 3F.
int vyrFileWriteDouble(VyrFile *file, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
    return vyrFileWrite(file, b, 8);
}

int vyrFileWriteDoubles(VyrFile *file, const double *values, int32_t count) {
    // The limit of 268435455 values keeps count * 8 within 32 bits. Zero values are refused here,
    // unlike in vyrFileWrite.
    if (count <= 0 || count > INT32_MAX / 8 || !values) return fail(file, kVyrFileWriteFailed);
    // On a little-endian machine the array already has the file's layout, so one write gives the
    // same bytes as the loop below.
    if constexpr (std::endian::native == std::endian::little) return vyrFileWrite(file, values, count * 8);
    for (int32_t i = 0; i < count; ++i)
        if (!vyrFileWriteDouble(file, values[i])) return 0;
    return 1;
}

namespace {
// The value of 8 bytes in the little-endian order the double writers use,
// loaded as they lie in memory.
uint64_t littleEndian(uint64_t loaded) {
    if constexpr (std::endian::native == std::endian::little) return loaded;
    // Takes the lowest byte first and pushes it upwards, which reverses the eight bytes on a
    // big-endian machine.
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = swapped << 8 | ((loaded >> (8 * i)) & 0xFF);
    return swapped;
}
}  // namespace

// The value is stored even on failure: it becomes 0.0, or is made up from the bytes that arrived,
// so test the result before using it.
int vyrFileReadDouble(VyrFile *file, double *value) {
    uint64_t bits = 0;
    const int ok = vyrFileRead(file, &bits, 8);
    *value = std::bit_cast<double>(littleEndian(bits));
    return ok;
}

// Reads straight into the caller's array and then corrects the byte order in place. A failed read
// may already have replaced the first values.
int vyrFileReadDoubles(VyrFile *file, double *values, int32_t count) {
    if (count <= 0 || count > INT32_MAX / 8 || !values) return fail(file, kVyrFileReadFailed);
    const int ok = vyrFileRead(file, values, count * 8);
    if constexpr (std::endian::native != std::endian::little)
        for (int32_t i = 0; i < count; ++i)
            values[i] = std::bit_cast<double>(littleEndian(std::bit_cast<uint64_t>(values[i])));
    return ok;
}

int vyrFileReadDoubleBE(VyrFile *file, double *value) {
    unsigned char b[8] = {};
    int ok = vyrFileRead(file, b, 8);
    uint64_t bits = 0;
    // The first byte of the file ends up highest, the reverse of vyrFileReadDouble.
    for (int i = 0; i < 8; ++i) bits = bits << 8 | b[i];
    *value = std::bit_cast<double>(bits);
    return ok;
}

namespace {

// Stops at the first failure, so some of the four words may already be in the file.
int writeFourBE(VyrFile *file, int16_t a, int16_t b, int16_t c, int16_t d) {
    return vyrFileWriteWordBE(file, static_cast<uint16_t>(a)) && vyrFileWriteWordBE(file, static_cast<uint16_t>(b)) &&
           vyrFileWriteWordBE(file, static_cast<uint16_t>(c)) && vyrFileWriteWordBE(file, static_cast<uint16_t>(d));
}

// Stops at the first failure; the fields read before it have already changed.
int readFourBE(VyrFile *file, int16_t *a, int16_t *b, int16_t *c, int16_t *d) {
    return vyrFileReadWordBE(file, a) && vyrFileReadWordBE(file, b) && vyrFileReadWordBE(file, c) &&
           vyrFileReadWordBE(file, d);
}

}  // namespace

int vyrFileWriteRectBE(VyrFile *file, const VyrRect *rect) {
    return writeFourBE(file, rect->x, rect->y, rect->w, rect->h);
}

// A box takes the same 8 bytes as a rectangle but holds two corners where that holds a size. The
// file does not tell them apart, so it must be read back into the type that was written.
int vyrFileWriteRectBE(VyrFile *file, const VyrBox *box) {
    return writeFourBE(file, box->x1, box->y1, box->x2, box->y2);
}

int vyrFileReadRectBE(VyrFile *file, VyrRect *rect) {
    return readFourBE(file, &rect->x, &rect->y, &rect->w, &rect->h);
}

int vyrFileReadRectBE(VyrFile *file, VyrBox *box) {
    return readFourBE(file, &box->x1, &box->y1, &box->x2, &box->y2);
}

// The terminator is written too, so a null or empty text still takes one byte and vyrFileReadStrZ
// finds the end.
int vyrFileWriteStrZ(VyrFile *file, const char *text) {
    if (!text) text = "";
    size_t length = std::strlen(text) + 1;
    if (length > INT32_MAX) return fail(file, kVyrFileWriteFailed);
    return vyrFileWrite(file, text, static_cast<int32_t>(length));
}

// No terminator is written, so the reader must know the length from elsewhere; a null or empty
// text writes nothing and succeeds.
int vyrFileWriteStr(VyrFile *file, const char *text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    if (length > INT32_MAX) return fail(file, kVyrFileWriteFailed);
    return vyrFileWrite(file, text, static_cast<int32_t>(length));
}

// With size 4, the text abc and its terminator fit. For abcd the fourth character is where the
// terminator must go: the buffer then holds abc, the call fails, and the stream stands after the
// d.
int vyrFileReadStrZ(VyrFile *file, char *buffer, int32_t size) {
    if (!buffer || size <= 0) return fail(file, kVyrFileReadFailed);
    for (int32_t i = 0; i < size; ++i) {
        char c;
        if (!vyrFileRead(file, &c, 1)) {
            buffer[i] = '\0';
            return 0;
        }
        if (c == '\0' || i == size - 1) {
            buffer[i] = '\0';
            // A character where the terminator must go: longer than the caller allows.
            return c == '\0' ? 1 : fail(file, kVyrFileReadFailed);
        }
        buffer[i] = c;
    }
    return 0;
}

// The line end stays in the buffer, and a longer line arrives in parts: with size 4, hello comes
// as hel and then lo with its line end. The record's error field is not changed.
int vyrFileGets(VyrFile *file, char *buffer, int32_t size) {
    if (!isOpen(file) || !buffer || size <= 1) return 0;
    // With room for a character, fgets answers null only when it read nothing.
    if (!std::fgets(buffer, size, file->stream)) {
        buffer[0] = '\0';
        return 0;
    }
    return 1;
}

// A file counts when it is a regular one and can be opened for reading, so a folder or a file
// without read permission gives 0.
int vyrFileExists(const char *path) {
    PfFileStatus status;
    if (!path || !pfFileStatus(path, &status) || !status.isRegular) return 0;
    std::FILE *stream = std::fopen(path, "r");
    if (!stream) return 0;
    std::fclose(stream);
    return 1;
}

// A path with a wildcard is answered by the first entry the search finds. The record's name is not
// filled in.
int vyrFileInfo(const char *path, VyrFindData *record) {
    if (!path || !record) return 0;
    PfFileStatus status;
    if (hasWildcard(path)) {
        PfDirSearch search;
        PfDirEntry entry;
        if (!search.start(path) || !search.next(&entry)) return 0;
        status = entry.status;
    } else if (!pfFileStatus(path, &status)) {
        return 0;
    }
    record->size = clampSize(status.size);
    record->dateTime = packTime(status.modified);
    record->directory = 0;
    return 1;
}

int vyrFileSize(const char *path, uint32_t *size) {
    VyrFindData record;
    if (!size || !vyrFileInfo(path, &record)) return 0;
    *size = record.size;
    return 1;
}

namespace {

// The one directory search of the process; the file dialog and the
// installer's script thread may both use it.
std::mutex g_findLock;
PfDirSearch &findHandle() {
    static PfDirSearch search;
    return search;
}

}  // namespace

// A nonzero first starts a search; later calls pass 0 and continue it, and the pattern is then
// ignored. The lock covers a single call while the position is shared, so a new start ends
// whatever search was running.
int vyrDirFind(VyrFindData *find, const char *pattern, int16_t flags, int16_t first) {
    if (!find) return 0;
    std::lock_guard<std::mutex> lock(g_findLock);
    PfDirSearch &search = findHandle();
    bool ok = first ? (pattern && search.start(pattern)) : search.isOpen();
    PfDirEntry entry;
    while (ok && (ok = search.next(&entry))) {
        if (entry.status.isDirectory && !(flags & kVyrFindWithDirs)) continue;
        // Entries that are neither folders nor regular files, such as devices and sockets, are
        // skipped.
        if (!entry.status.isDirectory && !entry.status.isRegular) continue;
        // A name too long for the record is cut, with one byte kept for the terminator.
        size_t n = entry.name.size() < sizeof find->name - 1 ? entry.name.size() : sizeof find->name - 1;
        std::memcpy(find->name, entry.name.data(), n);
        find->name[n] = '\0';
        find->size = entry.status.isDirectory ? 0 : clampSize(entry.status.size);
        find->dateTime = packTime(entry.status.modified);
        find->directory = entry.status.isDirectory ? kVyrFindDirectory : 0;
        return 1;
    }
    // Closing at the end makes a further call with first = 0 fail as well, until a new search is
    // started.
    search.close();
    find->size = 0;
    find->dateTime = 0;
    return 0;
}

namespace {

constexpr size_t kMaxDrives = 32;

// The list is read afresh on each call, so a drive number holds while the set of mounted file
// systems stays the same. The cap lets vyrDriveMap give each drive one of its 32 bits.
std::vector<std::string> roots() {
    std::vector<std::string> list = pfFileSystemRoots();
    if (list.size() > kMaxDrives) list.resize(kMaxDrives);
    return list;
}

// The character after the folder must be a slash or the end, or /media/usb2 would count as lying
// in /media/usb. The root folder ends in its own slash and needs its own test.
bool isUnder(const std::string &path, const std::string &folder) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The deepest root that holds an absolute path.
int rootOf(const std::vector<std::string> &list, const std::string &path) {
    int best = -1;
    size_t bestLength = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // With the roots / and /media/usb, the path /media/usb/a matches both, and the longer one
        // wins.
        if (isUnder(path, list[i]) && (best < 0 || list[i].size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = list[i].size();
        }
    }
    return best;
}

// Puts the current folder in front and resolves no dots, which is enough for finding the root. An
// unknown current folder gives an empty string, which matches no root.
std::string absolute(const char *path) {
    if (path[0] == '/') return path;
    std::string current;
    if (!pfCurrentDir(&current)) return {};
    if (current.back() != '/') current += '/';
    return current + path;
}

}  // namespace

// 0 is the first drive and also the answer when the current folder or its root cannot be found.
int16_t vyrDriveGet() {
    std::string current;
    if (!pfCurrentDir(&current)) return 0;
    int drive = rootOf(roots(), current);
    return static_cast<int16_t>(drive < 0 ? 0 : drive);
}

// The current folder belongs to the process, so this changes how relative paths resolve in its
// other threads too.
int vyrDriveSet(int16_t drive) {
    std::vector<std::string> list = roots();
    if (drive < 0 || static_cast<size_t>(drive) >= list.size()) return 0;
    return pfSetCurrentDir(list[static_cast<size_t>(drive)].c_str()) ? 1 : 0;
}

uint32_t vyrDriveMap() {
    size_t n = roots().size();
    // Three roots give binary 111, which is 7. 32 is handled apart because shifting a 32-bit value
    // by 32 is undefined.
    return n >= 32 ? UINT32_MAX : (uint32_t{1} << n) - 1;
}

int vyrDrivePath(int16_t drive, char *buffer, int32_t size) {
    std::vector<std::string> list = roots();
    if (drive < 0 || static_cast<size_t>(drive) >= list.size()) {
        copyWhole(buffer, size, "");
        return 0;
    }
    return copyWhole(buffer, size, list[static_cast<size_t>(drive)]);
}

// Slashes at the end are removed, except for the single one of the root folder.
int vyrDirGet(char *buffer, int32_t size) {
    std::string current;
    if (!pfCurrentDir(&current)) {
        copyWhole(buffer, size, "");
        return 0;
    }
    while (current.size() > 1 && current.back() == '/') current.pop_back();
    return copyWhole(buffer, size, current);
}

int vyrDirSet(const char *path) {
    if (!path || !*path) return 0;
    if (path[0] == '/') return pfSetCurrentDir(path) ? 1 : 0;
    char base[kVyrPathMax];
    // Resolving in a path buffer would cut a long result; the system then
    // resolves against the current directory itself.
    if (!vyrDirGet(base, sizeof base) || std::strlen(base) + std::strlen(path) + 2 > sizeof base)
        return pfSetCurrentDir(path) ? 1 : 0;
    char resolved[kVyrPathMax];
    vyrPathResolve(resolved, base, path);
    return pfSetCurrentDir(resolved) ? 1 : 0;
}

int vyrDirCreate(const char *path) { return pfMakeDir(path) ? 1 : 0; }

int vyrDirDelete(const char *path) { return pfRemoveDir(path) ? 1 : 0; }

// The label is the last part of the root's path, BACKUP for /media/BACKUP, cut to 11 characters,
// so the buffer needs 12 bytes. The root folder has an empty label and still gives 1. The path
// itself must exist.
int vyrVolumeLabel(const char *path, char *label) {
    if (!label) return 0;
    label[0] = '\0';
    PfFileStatus status;
    if (!path || !*path || !pfFileStatus(path, &status)) return 0;
    std::string full = absolute(path);
    std::vector<std::string> list = roots();
    int drive = rootOf(list, full);
    if (drive < 0) return 0;
    const std::string &root = list[static_cast<size_t>(drive)];
    std::string name = root == "/" ? std::string() : root.substr(root.rfind('/') + 1);
    if (name.size() > 11) name.resize(11);
    std::memcpy(label, name.c_str(), name.size() + 1);
    return 1;
}

// Here 0 means the current folder's file system and drives count from 1, so 1 is the drive that
// vyrDriveSet calls 0. A result of 0 stands for a failure as well as for a full disk.
uint64_t vyrDiskFree(int16_t drive) {
    std::string path = ".";
    if (drive > 0) {
        std::vector<std::string> list = roots();
        if (static_cast<size_t>(drive) > list.size()) return 0;
        path = list[static_cast<size_t>(drive) - 1];
    } else if (drive < 0) {
        return 0;
    }
    uint64_t bytes = 0;
    return pfFreeBytes(path.c_str(), &bytes) ? bytes : 0;
}

// The user has already been shown an alert naming the file when this returns 0: the source if it
// could not be opened, otherwise the target.
int vyrFileCopy(const char *source, const char *target) {
    switch (pfCopyFile(source, target)) {
    case PfCopyResult::Ok:
        return 1;
    case PfCopyResult::SourceNotFound:
    case PfCopyResult::SourceDenied:
        vyrAlert(kAlertCannotOpen, 1, source ? source : "");
        return 0;
    case PfCopyResult::TargetNotFound:
    case PfCopyResult::TargetDenied:
        vyrAlert(kAlertCannotOpen, 1, target ? target : "");
        return 0;
    case PfCopyResult::Failed:
        break;
    }
    vyrAlert(kAlertCannotWrite, 1, target ? target : "");
    return 0;
}

// The date is in the low half and the time in the high half, so comparing two packed values as
// plain numbers does not tell which is older.
uint32_t vyrPackFileTime(uint16_t date, uint16_t time) { return uint32_t{date} | uint32_t{time} << 16; }

std::string vyrProgramDir() { return pfProgramDir(); }
std::string vyrUserConfigDir() { return pfUserConfigDir(); }
int vyrFileRename(const std::string &from, const std::string &to) { return pfRename(from, to) ? 1 : 0; }

namespace {
namespace fs = std::filesystem;

// The first switch makes new VyrFileBeside objects fail, the second makes them use a named file.
// They are atomic because they can be set while another thread saves.
std::atomic<bool> g_tempNamesFail{false};
std::atomic<bool> g_unnamedRefused{false};

constexpr char kTempPrefix[] = ".zelk-";
constexpr char kTempSuffix[] = ".tmp";
// Must agree with the %016llx in freeNameBeside, as isTempName recognises leftovers by this
// length.
constexpr size_t kTempHexDigits = 16;

// A hidden name in the target's folder that no file, folder or link has; ""
// when none is found.
std::string freeNameBeside(const fs::path &folder) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "%s%016llx%s", kTempPrefix, static_cast<unsigned long long>(random()),
                      kTempSuffix);
        const fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
        std::error_code ec;
        // The link itself is examined and not its target, so a link that leads nowhere also counts
        // as a taken name.
        if (!fs::exists(fs::symlink_status(candidate, ec)) && ec != std::errc::permission_denied)
            return candidate.string();
    }
    return {};
}

bool isTempName(const std::string &name) {
    const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
    // The length is checked first, which keeps both comparisons within the name: 6 characters, 16
    // digits and 4 characters make 26.
    if (name.size() != prefix + kTempHexDigits + suffix || name.compare(0, prefix, kTempPrefix) != 0 ||
        name.compare(prefix + kTempHexDigits, suffix, kTempSuffix) != 0)
        return false;
    // The name generator writes lower-case digits, so a name with a capital A to F is not one of
    // these and is left alone.
    for (size_t i = prefix; i < prefix + kTempHexDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The plain files of a save's own hidden names that a killed save left in
// the folder: only those older than a day, which no running save still writes.
void removeLeftovers(const fs::path &folder) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
    // The count bounds how long a save can spend in a very large folder; what is not reached stays
    // for a later save.
    for (int seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        const std::string name = it->path().filename().string();
        if (!isTempName(name)) continue;
        // Has its own error code, since one in ec would end the loop: a file that cannot be
        // examined or removed is passed over.
        std::error_code e;
        if (!fs::is_regular_file(it->symlink_status(e)) || e) continue;
        const auto written = fs::last_write_time(it->path(), e);
        if (!e && now - written > std::chrono::hours(24)) fs::remove(it->path(), e);
    }
}

// The file at the end of the links that the name leads through; "" for a
// loop of links.
std::string endOfLinks(const std::string &target) {
    // Saving over the file at the end keeps the links, where a rename onto the first name would
    // replace the link. A name that does not exist yet comes back unchanged.
    fs::path at(target);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return {};
        // A relative link counts from its own folder: a/link leading to ../b gives a/../b.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return {};
}

// The open file's bytes from its start, or nothing when it cannot be read or
// is larger than `limit`.
std::optional<std::vector<char>> streamBytes(VyrFile *file, uintmax_t limit) {
    std::vector<char> bytes;
    char block[65536];
    for (int64_t at = 0;;) {
        const int32_t n = vyrFileReadAt(file, at, block, sizeof block);
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        // Tested before the bytes are added, so the result never grows beyond the limit.
        if (bytes.size() + static_cast<size_t>(n) > limit) return std::nullopt;
        bytes.insert(bytes.end(), block, block + n);
        at += n;
    }
}

// The whole file, or nothing when it cannot be read or is larger than `limit`.
std::optional<std::vector<char>> fileBytes(const std::string &path, uintmax_t limit) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    // The size rules out large files before they are opened; streamBytes checks again, as the file
    // may grow in between.
    if (ec || size > limit) return std::nullopt;
    VyrFile file{};
    if (!vyrFileOpen(&file, path.c_str(), 'r')) return std::nullopt;
    auto bytes = streamBytes(&file, limit);
    vyrFileClose(&file);
    return bytes;
}
}  // namespace

void vyrFileTempBesideFails(bool fails) { g_tempNamesFail = fails; }
void vyrFileUnnamedRefused(bool unnamedRefused) { g_unnamedRefused = unnamedRefused; }

// A constructor cannot return a failure, so the caller must test file() for null before writing.
VyrFileBeside::VyrFileBeside(const std::string &target, bool named) {
    target_ = endOfLinks(target);
    if (target_.empty() || g_tempNamesFail) return;
    const fs::path folder = fs::path(target_).parent_path();
    removeLeftovers(folder);
    // A file without a name is preferred because a killed process leaves nothing of it in the
    // folder. When the platform cannot make one, or a name is asked for, the named way below is
    // taken.
    std::FILE *stream = named || g_unnamedRefused ? nullptr : pfFileCreateUnnamed(folder.string());
    if (stream) {
        unnamed_ = true;
    } else {
        temp_ = freeNameBeside(folder);
        if (temp_.empty()) return;
        // Opened for reading as well, since replace() reads the new bytes back to compare them.
        stream = std::fopen(temp_.c_str(), "wb+");
        if (!stream) {
            temp_.clear();
            return;
        }
    }
    file_.stream = stream;
    file_.open = 1;
    file_.error = kVyrFileOk;
}

VyrFileBeside::~VyrFileBeside() { discard(); }

VyrFile *VyrFileBeside::file() { return file_.open ? &file_ : nullptr; }

// Leaves the named file in place so that another writer can fill it; replace() opens it again
// afterwards.
bool VyrFileBeside::close() {
    if (!file_.open) return true;
    // An unnamed file would be gone with its stream.
    if (unnamed_) return false;
    return vyrFileClose(&file_) != 0;
}

// Closing comes before deleting, and for an unnamed file closing alone removes it. With nothing
// left to undo this does nothing, so the destructor may call it after a successful replace().
void VyrFileBeside::discard() {
    if (file_.open) vyrFileClose(&file_);
    if (!temp_.empty()) vyrFileDelete(temp_.c_str());
    temp_.clear();
    unnamed_ = false;
}

// Ends the save: 1 means the target holds the new bytes, 0 that the new file was thrown away and
// the target left as it was. In both cases the object has no file left.
int VyrFileBeside::replace(bool keepSame) {
    // Written by another writer under its name: opened again to be written out.
    if (!file_.open && (temp_.empty() || !vyrFileOpen(&file_, temp_.c_str(), 'r'))) {
        discard();
        return 0;
    }
    // Bytes still in the stream's buffer must reach the file first, or the comparison could miss
    // the end of it.
    if (keepSame && std::fflush(file_.stream) == 0) {
        constexpr uintmax_t kCompareBytes = uintmax_t{1} << 20;
        // New contents of more than 1 MiB are not compared and go straight to the replacement.
        const auto written = streamBytes(&file_, kCompareBytes);
        if (written) {
            // The old file is read up to the new length, as a longer one differs anyway. When both
            // are equal the target is not touched and keeps its time of change.
            const auto old = fileBytes(target_, written->size());
            if (old && *old == *written) {
                discard();
                return 1;
            }
        }
    }
    // The bytes on their way to the disk before the new name points at them,
    // and no space reserved ahead of them: after a power cut the name holds
    // the old file or the new one, never a hole.
    if (!pfFileWriteOut(file_.stream)) {
        discard();
        return 0;
    }
    if (unnamed_) {
        // The name is given after the bytes are written out. If that fails, temp_ is emptied so
        // that discard() does not delete a file this object never made.
        temp_ = freeNameBeside(fs::path(target_).parent_path());
        if (temp_.empty() || !pfFileGiveName(file_.stream, temp_)) {
            temp_.clear();
            discard();
            return 0;
        }
        unnamed_ = false;
    }
    // Closed before the rename because closing can still report a failed write, and the old file
    // must survive that.
    if (!vyrFileClose(&file_)) {
        discard();
        return 0;
    }
    // Below this the pages go quickly enough where they are.
    constexpr uintmax_t kReleaseAsideBytes = uintmax_t{8} << 20;
    std::error_code ec;
    const fs::file_status old = fs::status(target_, ec);
    const bool exists = !ec && fs::exists(old);
    // Done before the rename, so the new file has the old one's permissions from the moment it
    // takes the name. A failure here does not stop the save.
    if (exists) fs::permissions(temp_, old.permissions(), ec);
    // The terms run from left to right, so the last one tests the error of file_size and not of
    // the calls before it.
    const bool large = exists && fs::is_regular_file(old) && fs::file_size(target_, ec) >= kReleaseAsideBytes && !ec;
    // The hold must be taken before the rename, as the name leads to the new file afterwards. It
    // is released below whether or not the rename worked.
    const int held = large ? vyrFileHold(target_.c_str()) : -1;
    const int renamed = vyrFileRename(temp_, target_);
    vyrFileReleaseAside(held);
    if (!renamed) {
        discard();
        return 0;
    }
    // The temporary name no longer exists; clearing it leaves the destructor nothing to delete.
    temp_.clear();
    return 1;
}

int vyrProcessId() { return pfProcessId(); }
