/*
 * Decodes the first member of a zip archive from a file or from memory, checking sizes and CRC on
 * the way. A Reader first parses the local header, then extract picks one of three routes:
 * inflating, copying a known number of stored bytes, or scanning stored bytes for the descriptor
 * that ends them. All three fill a window that flushOutput checks, sums and passes on. Failures
 * travel as a ZipError to the two public extraction functions, which turn them into result codes.
 * The file version publishes its output by a final rename, after everything else has succeeded.
 */
#include "installer/zipextract.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "installer/inspath.h"
#include "platform/pf_fs.h"
#include "platform/pf_inflate.h"
#include "platform/pf_xattr.h"

namespace {

constexpr size_t kBlock = 32768;  // input buffer and output window
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr uint16_t kExtraAttributes = 0x0009;
constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// Serves both as an input or output size not known and as an inflate limit not known, so counters
// holding it must not be reduced.
constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();

// Thrown to the recovery point of an extraction with its result.
struct ZipError {
    ZipResult code;
};

// May be called only beneath the try blocks of the two public extraction functions, where the code
// becomes the return value.
[[noreturn]] void fail(ZipResult code) { throw ZipError{code}; }

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The halves are widened to unsigned before shifting, so a high byte of 0x80 or more cannot
// overflow a signed int. The bytes 50 4B 03 04 give 0x04034B50 on any host byte order.
uint32_t le32(const uint8_t *p) { return uint32_t{le16(p)} | uint32_t{le16(p + 2)} << 16; }
uint64_t le64(const uint8_t *p) { return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32; }

class Input {
public:
    virtual ~Input() = default;
    // Up to `size` bytes; 0 at the end, -1 when the read failed.
    virtual long read(uint8_t *buffer, size_t size) = 0;
};

class FileInput final : public Input {
public:
    explicit FileInput(std::FILE *file) : file_(file) {}
    long read(uint8_t *buffer, size_t size) override {
        size_t n = std::fread(buffer, 1, size, file_);
        // An error after some bytes were read is not reported at once. Those bytes are delivered
        // first and the next call, which gets none, returns -1.
        if (n == 0 && std::ferror(file_)) return -1;
        return static_cast<long>(n);
    }

private:
    std::FILE *file_;
};

class MemoryInput final : public Input {
public:
    // Null data counts as empty input whatever size was passed.
    MemoryInput(const uint8_t *data, size_t size) : data_(data), left_(data ? size : 0) {}
    long read(uint8_t *buffer, size_t size) override {
        size_t n = std::min(size, left_);
        if (n > 0) std::memcpy(buffer, data_, n);
        data_ += n;
        left_ -= n;
        return static_cast<long>(n);
    }

private:
    const uint8_t *data_;
    size_t left_;
};

class Output {
public:
    virtual ~Output() = default;
    virtual bool write(const uint8_t *bytes, size_t count) = 0;
};

class FileOutput final : public Output {
public:
    explicit FileOutput(std::FILE *file) : file_(file) {}
    // Goes on behind a partial write; one that writes nothing has failed.
    bool write(const uint8_t *bytes, size_t count) override {
        while (count > 0) {
            size_t n = std::fwrite(bytes, 1, count, file_);
            if (n == 0) return false;
            bytes += n;
            count -= n;
        }
        return true;
    }

private:
    std::FILE *file_;
};

class MemoryOutput final : public Output {
public:
    explicit MemoryOutput(std::vector<uint8_t> *bytes) : bytes_(bytes) {}
    bool write(const uint8_t *bytes, size_t count) override {
        // Without a vector the bytes are dropped, but the reader has already summed them, so a
        // null target still gives a full check.
        if (bytes_) bytes_->insert(bytes_->end(), bytes, bytes + count);
        return true;
    }

private:
    std::vector<uint8_t> *bytes_;
};

struct Inflater {
    PfInflater stream;
    Inflater() {
        // Throwing from the constructor means that code holding an Inflater can use its stream
        // without asking again whether it started.
        if (stream.started() == PfInflateResult::NoMemory) fail(kZipNoMemory);
        if (stream.started() != PfInflateResult::Ok) fail(kZipDamaged);
    }
};

struct Member {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    bool zip64 = false;       // sizes in the extra field; descriptors hold 8-byte sizes
    bool descriptor = false;  // CRC and sizes follow the data
    std::vector<uint8_t> attributes;
};

// Reads strictly forward: readHeader must run once before extract, which continues at the position
// the header left. The input is held by reference and must outlive the reader.
class Reader {
public:
    Reader(Input &input, uint64_t inputSize) : input_(input), inputSize_(inputSize), buffer_(kBlock), window_(kBlock) {}

    Member readHeader();
    void extract(const Member &member, Output &output);

private:
    void extractAttributes(const uint8_t *block, size_t length, Member *member);
    void inflateMember(uint64_t limit);
    void copyStored(uint64_t count);
    void scanStored(size_t descriptorLength);
    void readDescriptor(bool zip64, uint32_t *crc, uint64_t *size);
    void flushOutput();

    // Moves the unread bytes to the front and reads behind them until the
    // buffer is full or the input ends; false when nothing was added.
    bool refillInput();
    size_t available() const { return fill_ - position_; }
    // The count must not exceed the buffer size, since a full buffer cannot take more. A refill
    // moves the unread bytes, so pointers into the buffer must be taken after this call.
    bool ensure(size_t count) {
        while (available() < count)
            if (!refillInput()) return false;
        return true;
    }

    Input &input_;
    uint64_t inputSize_;
    std::vector<uint8_t> buffer_;
    // position_ <= fill_ <= buffer size holds throughout; the bytes between the two are read but
    // not yet consumed.
    size_t fill_ = 0;
    size_t position_ = 0;
    std::vector<uint8_t> window_;
    size_t windowFill_ = 0;
    // Bytes already handed to the output. Those still waiting in the window are not included, and
    // the same goes for crc_.
    uint64_t written_ = 0;
    uint64_t expectedSize_ = kUnknown;  // output beyond it is refused as soon as it appears
    uint32_t crc_ = 0;
    Output *output_ = nullptr;
};

bool Reader::refillInput() {
    if (position_ > 0) {
        // The regions can overlap, which memmove allows and memcpy does not.
        std::memmove(buffer_.data(), buffer_.data() + position_, available());
        fill_ -= position_;
        position_ = 0;
    }
    size_t before = fill_;
    while (fill_ < buffer_.size()) {
        long n = input_.read(buffer_.data() + fill_, buffer_.size() - fill_);
        if (n < 0) fail(kZipInputEnded);
        if (n == 0) break;
        fill_ += static_cast<size_t>(n);
    }
    return fill_ > before;
}

Member Reader::readHeader() {
    refillInput();
    const uint8_t *b = buffer_.data();
    // Without the two letters the input is no zip at all; from here on a malformed header is
    // reported as damage instead.
    if (fill_ < 2 || b[0] != 'P' || b[1] != 'K') fail(kZipNotZip);
    // The local header with its name and extra field lies in the first block.
    if (fill_ < 30 || le32(b) != kLocalSignature) fail(kZipDamaged);
    const size_t nameLength = le16(b + 26);
    const size_t extraLength = le16(b + 28);
    // Both lengths are 16 bits wide, so the sum is at most 131100 and cannot overflow. It can
    // exceed the 32768-byte buffer, and such a header is refused.
    const size_t dataStart = 30 + nameLength + extraLength;
    if (dataStart > fill_) fail(kZipDamaged);

    Member m;
    m.flags = le16(b + 6);
    m.method = le16(b + 8);
    if (m.flags & kFlagEncrypted) fail(kZipNotZip);
    if (m.method != kMethodStored && m.method != kMethodDeflated) fail(kZipNotZip);
    m.crc = le32(b + 14);
    m.compressedSize = le32(b + 18);
    m.size = le32(b + 22);
    m.descriptor = (m.flags & kFlagDescriptor) != 0;

    // Blocks of the extra field: id, data size, data. Padding that does not
    // make a whole block is left alone; a block of ours that overruns is not.
    const uint8_t *extra = b + 30 + nameLength;
    size_t at = 0;
    bool attributesSeen = false;
    // at never passes extraLength, because a block that overruns leaves the loop, so the unsigned
    // subtraction cannot wrap.
    while (extraLength - at >= 4) {
        const uint16_t id = le16(extra + at);
        const size_t length = le16(extra + at + 2);
        const uint8_t *data = extra + at + 4;
        const size_t left = extraLength - at - 4;
        if (length > left) {
            if (id == kExtraAttributes || id == kExtraZip64) fail(kZipDamaged);
            break;
        }
        // The first attribute block counts and later ones are ignored; the zip64 block below is
        // treated the same way.
        if (id == kExtraAttributes && !attributesSeen) {
            attributesSeen = true;
            extractAttributes(data, length, &m);
        } else if (id == kExtraZip64 && !m.zip64) {
            m.zip64 = true;
            size_t used = 0;
            // A 64-bit value is present only for a size whose 32-bit field is all ones, with the
            // uncompressed size first. If only the compressed size is marked, its value therefore
            // starts at offset 0 of the block.
            if (m.size == 0xFFFFFFFFu) {
                if (length - used < 8) fail(kZipDamaged);
                m.size = le64(data + used);
                used += 8;
            }
            if (m.compressedSize == 0xFFFFFFFFu) {
                if (length - used < 8) fail(kZipDamaged);
                m.compressedSize = le64(data + used);
            }
        }
        at += 4 + length;
    }
    position_ = dataStart;

    // Sizes the header vouches for must fit the input before anything is written.
    const bool storedSizes = m.method == kMethodStored && (!m.descriptor || m.compressedSize != 0 || m.size != 0);
    if (storedSizes && m.compressedSize != m.size) fail(kZipDamaged);
    if ((!m.descriptor || storedSizes) && inputSize_ != kUnknown) {
        // The comparison avoids a wrap when the input is shorter than the header. A 100-byte input
        // with data starting at 35 has room for 65 bytes, so a stated size of 66 is refused.
        const uint64_t room = inputSize_ > dataStart ? inputSize_ - dataStart : 0;
        if (m.compressedSize > room) fail(kZipInputEnded);
    }
    return m;
}

void Reader::extractAttributes(const uint8_t *block, size_t length, Member *member) {
    // The fixed part takes 10 bytes: 4 for the unpacked size, 2 for the method and 4 for the CRC.
    if (length < 10) fail(kZipDamaged);
    const uint32_t size = le32(block);
    const uint16_t method = le16(block + 4);
    const uint32_t crc = le32(block + 6);
    const uint8_t *data = block + 10;
    const size_t dataLength = length - 10;
    if (method != kMethodStored && method != kMethodDeflated) fail(kZipNotZip);
    // The list is decoded in the window: at most one window, and at least its length word.
    if (size < 4 || size > kBlock) fail(kZipDamaged);
    std::vector<uint8_t> list(size);
    if (method == kMethodStored) {
        if (dataLength < size) fail(kZipDamaged);
        std::memcpy(list.data(), data, size);
    } else {
        Inflater z;
        size_t used = 0, made = 0;
        // The window is free to use as scratch space because extraction has not begun; extract
        // later resets its fill count.
        const PfInflateResult r = z.stream.inflate(data, dataLength, window_.data(), window_.size(), true, &used, &made);
        if (r == PfInflateResult::NoMemory) fail(kZipNoMemory);
        // Data that runs past the block, or a list of another length, is damage.
        if (r != PfInflateResult::End || z.stream.totalOut() != size) fail(kZipDamaged);
        std::memcpy(list.data(), window_.data(), size);
    }
    if (pfCrc32(0, list.data(), size) != crc) fail(kZipDamaged);
    // Parsing without a target only validates the list. Malformed attributes thus stop the job
    // before an output file is created.
    if (!zipParseAttributes(list.data(), list.size(), nullptr)) fail(kZipDamaged);
    member->attributes = std::move(list);
}

void Reader::flushOutput() {
    if (windowFill_ == 0) return;
    // Checked before writing, so surplus bytes never reach the output. With 40000 bytes expected
    // and 32768 written, 7232 may follow and a window holding 7233 is damage. Since written_
    // cannot pass the expected size, the subtraction cannot wrap.
    if (expectedSize_ != kUnknown && windowFill_ > expectedSize_ - written_) fail(kZipDamaged);
    crc_ = pfCrc32(crc_, window_.data(), windowFill_);
    if (!output_->write(window_.data(), windowFill_)) fail(kZipWriteError);
    written_ += windowFill_;
    windowFill_ = 0;
}

void Reader::inflateMember(uint64_t limit) {
    Inflater z;
    uint64_t remaining = limit;
    bool outputBound = false;  // the last call stopped for want of room, not of input
    for (;;) {
        // Emptying a full window guarantees room for at least one byte, so the inflater is never
        // called without output space.
        if (windowFill_ == window_.size()) flushOutput();
        if (available() == 0 && remaining > 0) refillInput();
        // Input is capped at the member's end so that bytes behind it are not taken for deflate
        // data. For 40000 compressed bytes after a 35-byte header, a full first buffer feeds 32733
        // and the next one 7267.
        const size_t feed = static_cast<size_t>(std::min<uint64_t>(available(), remaining));
        // No input is acceptable right after a call that filled the window, as the inflater may
        // still hold output. Otherwise the stream cannot go on: either the input ran out, or the
        // stated size was used up before the stream ended.
        if (feed == 0 && !outputBound) fail(remaining > 0 ? kZipInputEnded : kZipDamaged);
        size_t used = 0, made = 0;
        const size_t room = window_.size() - windowFill_;
        const PfInflateResult r =
            z.stream.inflate(buffer_.data() + position_, feed, window_.data() + windowFill_, room, false, &used, &made);
        // Only the bytes really used are consumed, so once the stream ends the position is just
        // behind it, where a descriptor is read next.
        position_ += used;
        if (remaining != kUnknown) remaining -= used;
        windowFill_ += made;
        outputBound = made == room;
        if (r == PfInflateResult::End) break;
        if (r == PfInflateResult::NoMemory) fail(kZipNoMemory);
        if (r == PfInflateResult::Damaged) fail(kZipDamaged);
    }
    flushOutput();
    // A stream shorter than its stated size is as wrong as a longer one.
    if (limit != kUnknown && remaining != 0) fail(kZipDamaged);
}

void Reader::copyStored(uint64_t count) {
    while (count > 0) {
        if (available() == 0 && !refillInput()) fail(kZipInputEnded);
        // The count is capped at one block before it is narrowed to size_t, so a huge 64-bit size
        // is not truncated. All three values are at least 1 here, so each pass makes progress.
        size_t n = std::min({available(), window_.size() - windowFill_, static_cast<size_t>(std::min<uint64_t>(count, kBlock))});
        std::memcpy(window_.data() + windowFill_, buffer_.data() + position_, n);
        position_ += n;
        windowFill_ += n;
        count -= n;
        if (windowFill_ == window_.size()) flushOutput();
    }
    flushOutput();
}

// A stored member whose sizes only its descriptor holds ends where a
// descriptor follows whose CRC and sizes match everything before it.
void Reader::scanStored(size_t descriptorLength) {
    for (;;) {
        // A whole descriptor must still fit at the end of the data, so having fewer bytes left
        // means the member was never closed.
        if (!ensure(descriptorLength)) fail(kZipInputEnded);
        const uint8_t *p = buffer_.data() + position_;
        if (le32(p) == kDescriptorSignature) {
            const uint64_t count = written_ + windowFill_;
            // crc_ covers just the flushed bytes, so the sum is continued over the window into a
            // local value. crc_ itself must stay unchanged, because flushOutput adds these bytes
            // later.
            const uint32_t crc = pfCrc32(crc_, window_.data(), windowFill_);
            const bool wide = descriptorLength == 24;
            const uint64_t compressed = wide ? le64(p + 8) : le32(p + 8);
            const uint64_t size = wide ? le64(p + 16) : le32(p + 12);
            // The signature can occur inside the data by chance, so the CRC and both sizes must
            // agree as well. An empty member matches at once with a count of 0. The descriptor is
            // left unread for readDescriptor.
            if (le32(p + 4) == crc && compressed == count && size == count) break;
        }
        // Anything that is not the descriptor is data, moved one byte at a time because the
        // descriptor may start at any offset.
        window_[windowFill_++] = *p;
        ++position_;
        if (windowFill_ == window_.size()) flushOutput();
    }
    flushOutput();
}

void Reader::readDescriptor(bool zip64, uint32_t *crc, uint64_t *size) {
    // Its signature is optional; the sizes are 8 bytes wide for zip64 members.
    if (!ensure(4)) fail(kZipInputEnded);
    const bool signature = le32(buffer_.data() + position_) == kDescriptorSignature;
    // The length is 12 or 16 bytes with 4-byte sizes and 20 or 24 with 8-byte ones, the larger of
    // each pair including the signature.
    const size_t length = (signature ? 4 : 0) + 4 + (zip64 ? 16 : 8);
    if (!ensure(length)) fail(kZipInputEnded);
    const uint8_t *p = buffer_.data() + position_ + (signature ? 4 : 0);
    *crc = le32(p);
    *size = zip64 ? le64(p + 12) : le32(p + 8);
    position_ += length;
}

void Reader::extract(const Member &member, Output &output) {
    output_ = &output;
    crc_ = pfCrc32(0, nullptr, 0);
    written_ = 0;
    windowFill_ = 0;
    uint32_t expectedCrc = member.crc;
    uint64_t expectedSize = member.size;
    const bool storedSizes = member.method == kMethodStored && (member.compressedSize != 0 || member.size != 0);
    // When the size is known beforehand, flushOutput can stop an oversized member early. Otherwise
    // the size is compared only at the end, against the descriptor.
    expectedSize_ = !member.descriptor || storedSizes ? member.size : kUnknown;
    if (member.method == kMethodDeflated) {
        inflateMember(member.descriptor ? kUnknown : member.compressedSize);
    } else if (member.descriptor && !storedSizes) {
        scanStored(member.zip64 ? 24 : 16);
    } else {
        // Reached only when the header's size can be used; readHeader has already ensured that
        // both sizes are equal.
        copyStored(member.compressedSize);
    }
    // The descriptor's values replace those from the header, even if the header had usable sizes.
    // It must be read after the data, since it directly follows them.
    if (member.descriptor) readDescriptor(member.zip64, &expectedCrc, &expectedSize);
    // This catches members that came out too short, which the limit in flushOutput lets through.
    if (crc_ != expectedCrc || written_ != expectedSize) fail(kZipDamaged);
}

struct FileCloser {
    void operator()(std::FILE *file) const {
        if (file) std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Removes the temporary output unless it became the destination.
struct TempGuard {
    // Empty means there is nothing to remove: either no file was created yet or it has been
    // renamed to its destination.
    std::string path;
    ~TempGuard() {
        if (!path.empty()) insRemoveQuietly(path);
    }
};

}  // namespace

bool zipParseAttributes(const uint8_t *list, size_t size, std::vector<ZipAttribute> *entries) {
    if (entries) entries->clear();
    // An empty list gives false but also clears the entries, so a caller who ignores the result
    // simply gets no attributes.
    if (!list || size < 4) return false;
    const uint32_t total = le32(list);
    if (total < 4 || total > size) return false;
    size_t at = 4;
    // A total of 4 is the length word alone, a valid list without entries.
    if (total == 4) return true;
    for (;;) {
        if (total - at < 8) return false;
        const uint32_t next = le32(list + at);
        const uint8_t flags = list[at + 4];
        const size_t nameLength = list[at + 5];
        const size_t valueLength = le16(list + at + 6);
        // The 8 fixed bytes, the name, its terminator and the value: a 2-byte name with a 3-byte
        // value needs 14, so a list holding just that entry has a total of 18.
        const size_t need = 8 + nameLength + 1 + valueLength;
        if (nameLength == 0 || need > total - at) return false;
        const uint8_t *name = list + at + 8;
        // A null inside the name would cut it short wherever it is used as a C string, so the
        // terminator must be the first one.
        if (std::memchr(name, 0, nameLength) || name[nameLength] != 0) return false;
        if (entries) {
            entries->push_back(ZipAttribute{flags, std::string(reinterpret_cast<const char *>(name), nameLength),
                                            std::string(reinterpret_cast<const char *>(name + nameLength + 1), valueLength)});
        }
        if (next == 0) return true;
        // The offset is relative to this entry and must clear it completely. This rules out
        // overlapping entries and makes the loop advance, so it ends.
        if (next < need || next > total - at) return false;
        at += next;
    }
}

ZipResult unzipMember(const char *source, const char *destination) {
    try {
        PfFileStatus status;
        if (!source || !*source || !destination || !*destination) return kZipCannotOpen;
        if (!pfFileStatus(source, &status) || !status.isRegular) return kZipCannotOpen;
        const bool readOnly = !insOwnerWritable(source);
        FilePtr in(std::fopen(source, "rb"));
        if (!in) return kZipCannotOpen;
        FileInput input(in.get());
        Reader reader(input, status.size);
        Member member = reader.readHeader();

        const std::string target = destination;
        std::string folder = insFolderOf(target);
        // A bare file name has no folder part, so the temporary file goes into the current
        // directory.
        if (folder.empty()) folder.assign(1, '.');
        // Declared before the output file so that on an early return the file is closed first and
        // removed afterwards.
        TempGuard temp;
        FilePtr out(insCreateTemp(folder, "zelk-unzip", &temp.path));
        if (!out) return kZipCannotCreate;
        FileOutput output(out.get());
        reader.extract(member, output);
        in.reset();
        // release gives up ownership before the explicit close, so the file is not closed twice.
        // The result matters because buffered bytes may be written only now.
        if (std::fclose(out.release()) != 0) return kZipWriteError;

        std::vector<ZipAttribute> attributes;
        // The result can be ignored: a list that is present was validated by readHeader, and a
        // missing one leaves no entries.
        zipParseAttributes(member.attributes.data(), member.attributes.size(), &attributes);
        for (const ZipAttribute &a : attributes) {
            // Where the file system takes no such attributes the file is still good.
            if (pfSetUserXattr(temp.path.c_str(), kZipAttributePrefix + a.name, a.value.data(), a.value.size()) ==
                PfXattrResult::Failed)
                return kZipAttributes;
        }
        // Set after the attributes, which may need a writable file, and before the rename, so the
        // destination appears with its final mode.
        if (!insSetReadOnly(temp.path, readOnly)) return kZipWriteError;
        if (!insRenameOver(temp.path, target)) return kZipCannotCreate;
        // The temporary name no longer belongs to this function; clearing it keeps the guard from
        // trying to remove it.
        temp.path.clear();
        return kZipOk;
    } catch (const ZipError &e) {
        return e.code;
    } catch (const std::bad_alloc &) {
        return kZipNoMemory;
    }
}

ZipResult unzipMemberFromMemory(const uint8_t *zip, size_t size, std::vector<uint8_t> *member,
                                std::vector<uint8_t> *attributeList) {
    if (member) member->clear();
    if (attributeList) attributeList->clear();
    try {
        MemoryInput input(zip, size);
        Reader reader(input, size);
        Member m = reader.readHeader();
        MemoryOutput output(member);
        reader.extract(m, output);
        // Handed over only after the member passed its checks, so on failure the caller's list
        // stays empty.
        if (attributeList) *attributeList = std::move(m.attributes);
        return kZipOk;
    } catch (const ZipError &e) {
        // Blocks are appended before the final CRC comparison, so a failure can leave partial
        // output that must be discarded.
        if (member) member->clear();
        return e.code;
    } catch (const std::bad_alloc &) {
        if (member) member->clear();
        return kZipNoMemory;
    }
}
