// Lays the library model out in the library file format and writes it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/rsc/rsc_compiler.h"
#include "tools/rsc/rsc_parser.h"

namespace rsc {
namespace {

// Turns parsed resource sources into one library image in memory and, on request, into a library
// file and a C++ header of id constants. compileFiles reads the sources and hands them to compile,
// which parses them into a single Library, lays out string tables and object-tree blocks as byte
// strings, and puts a directory in front of them. Offsets are worked out before any byte of a
// block is written, so the size constants must agree with the write sequences further down. Errors
// gather in the result's list, and each stage starts only if the list is still empty.
constexpr int kHeaderBytes = 36;
constexpr int kObjectBytes = 24;
constexpr int kTextRecordBytes = 28;
constexpr int kIconRecordBytes = 34;
constexpr int kBitmapRecordBytes = 14;
constexpr int kEntryBytes = 32;

// Growing byte buffer that writes numbers low byte first whatever the host's byte order:
// u32(0x12345678) appends 78 56 34 12. Wider values are cut to the field's width without notice,
// so range checks belong to the callers.
class Bytes {
public:
    void u8(unsigned v) { s_.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void raw(const std::string &b) { s_ += b; }
    size_t size() const { return s_.size(); }
    const std::string &str() const { return s_; }

private:
    std::string s_;
};

// One object in its written order, pointing into the block's trees, which must outlive it. A link
// of -1 means none and is written as 0xFFFF.
struct Flat {
    const Object *o;
    int16_t next = -1, head = -1, tail = -1;
    int record = -1;  // index among the records of its kind
};

// Pre-order, with the links as object numbers within the tree.
void flatten(const Object &o, int treeStart, std::vector<Flat> &out) {
    // The object is addressed by index, not by reference, because the recursive calls grow the
    // vector and may move its elements.
    int me = static_cast<int>(out.size());
    out.push_back(Flat{&o});
    int previous = -1;
    for (auto &c : o.children) {
        int child = static_cast<int>(out.size());
        flatten(c, treeStart, out);
        if (previous < 0) out[me].head = static_cast<int16_t>(child - treeStart);
        else out[previous].next = static_cast<int16_t>(child - treeStart);
        previous = child;
    }
    // The last child's next leads back to the parent, which is how a walk gets up again. For a
    // root with children A and B, where A holds C, the numbers are root 0, A 1, C 2, B 3; the root
    // gets head 1 and tail 3, A.next is 3, C.next is 1 and B.next is 0. The root's own next stays
    // -1.
    if (previous >= 0) {
        out[me].tail = static_cast<int16_t>(previous - treeStart);
        out[previous].next = static_cast<int16_t>(me - treeStart);
    }
}


// The names header: one constant per named id, in id order, with the start
// of its text so that a reader of the code sees what the id shows.
std::string idHeader(const Library &lib, const std::vector<Source> &sources) {
    std::string h = "#pragma once\n// The names of the string and alert ids and of the menu commands, written by zelkrsc from\n";
    // Only the file name goes in, so the header's text does not change with the directory the
    // sources are read from.
    for (auto &s : sources) h += "//   " + std::filesystem::path(s.name).filename().string() + "\n";
    h += "// Edit the sources, not this file.\n#include <cstdint>\n\nusing StringId = std::uint32_t;\n\n";
    for (auto &[id, def] : lib.strings) {
        // A string without a name gets no constant here but still takes its place in the string
        // table.
        if (def.name.empty()) continue;
        std::string text = def.bytes;
        if (def.alert) {
            const size_t at = text.find('@');
            // An alert shows the part between its first and second '@': "1@Disk full@OK" gives
            // "Disk full". Without a second '@' the length becomes huge and substr stops at the
            // end of the text; without a first one the text is empty.
            text = at == std::string::npos ? std::string() : text.substr(at + 1, text.find('@', at + 1) - at - 1);
        }
        // Control characters would break the one-line comment this text ends up in; a newline
        // would spill the rest into the code.
        for (char &c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
        // A text of 61 characters or more becomes 57 plus three dots, so the comment text stays
        // within 60.
        if (text.size() > 60) text = text.substr(0, 57) + "...";
        char value[16];
        std::snprintf(value, sizeof value, "0x%08X", id);
        h += "constexpr StringId " + def.name + " = " + value + ";  // " + (def.alert ? "alert: " : "") + text + "\n";
    }
    if (!lib.commands.empty()) {
        std::vector<const CommandDef *> commands;
        for (auto &c : lib.commands) commands.push_back(&c);
        // Sorts pointers, leaving the library's own list untouched; commands with equal numbers
        // keep their order from that list.
        std::stable_sort(commands.begin(), commands.end(),
                         [](const CommandDef *a, const CommandDef *b) { return a->number < b->number; });
        h += "\n// Menu commands: the object numbers of the named menu items.\n";
        for (const CommandDef *c : commands) {
            // The item as a reader finds it in the menu: no key marker, one blank between words.
            std::string text;
            for (char ch : c->text) {
                // The marker is dropped before the blank test, so blanks on both sides of it still
                // merge into one. "  [Open   file " comes out as "Open file" once the trailing
                // blank is removed.
                if (ch == '[') continue;
                if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
                if (ch == ' ' && (text.empty() || text.back() == ' ')) continue;
                text += ch;
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            h += "constexpr std::int16_t " + c->name + " = " + std::to_string(c->number) + ";  // " + text + "\n";
        }
    }
    return h;
}

// Writes through a temporary file renamed over the target.
bool writeWhole(const std::string &path, const std::string &bytes) {
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the test below also catches errors that show up only
        // then, as well as a failed open or write. The target has not been touched at that point.
        out.close();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

std::string where(const Where &w) { return w.file + ":" + std::to_string(w.line) + ": "; }

// Appends one finished block to out, or adds an error and returns false with out unchanged. The
// sections are header, tree index, objects, text records, icon records, bitmap records, strings
// and images, and their offsets count from the start of the block.
bool layoutTreeBlock(const Block &block, Bytes &out, std::vector<std::string> &errors) {
    std::vector<Flat> objs;
    std::vector<size_t> roots;
    for (auto &t : block.trees) {
        // The root's index is its position in the whole block, while the links made by flatten
        // count from the start of its own tree.
        roots.push_back(objs.size());
        flatten(t.root, static_cast<int>(objs.size()), objs);
    }
    // Numbers the records of each kind in object order. The writing loops below must visit objects
    // in the same order, since an object finds its record by this number alone.
    int nText = 0, nIcon = 0, nBitmap = 0;
    for (auto &f : objs) {
        uint8_t type = f.o->type;
        if (hasTextRecord(type)) f.record = nText++;
        else if (type == 31) f.record = nIcon++;
        else if (type == 23) f.record = nBitmap++;
    }

    // Texts and pictures, in object order.
    std::string strings, images;
    // Computed in 64 bits so that an oversized block gives a true total for the error message
    // instead of wrapping. One tree with a single plain-text object "OK" has objects at 40 and
    // strings at 64; its 3 string bytes are padded to 4, so images start at 68, which is also the
    // total.
    const int64_t objectsAt = kHeaderBytes + 4 * static_cast<int64_t>(roots.size());
    const int64_t textsAt = objectsAt + kObjectBytes * static_cast<int64_t>(objs.size());
    const int64_t iconsAt = textsAt + kTextRecordBytes * static_cast<int64_t>(nText);
    const int64_t bitmapsAt = iconsAt + kIconRecordBytes * static_cast<int64_t>(nIcon);
    const int64_t freeStringsAt = bitmapsAt + kBitmapRecordBytes * static_cast<int64_t>(nBitmap);
    // The two offsets are equal, so the section between the bitmap records and the strings takes
    // no bytes.
    const int64_t stringsAt = freeStringsAt;
    // Returns the text's offset in the block, so stringsAt must be final before the first call. An
    // empty text still takes one zero byte and has an offset of its own.
    auto addText = [&](const std::string &s) {
        uint32_t off = static_cast<uint32_t>(stringsAt + static_cast<int64_t>(strings.size()));
        strings += s;
        strings.push_back('\0');
        return off;
    };
    // Each object's texts, so that no two objects share one.
    std::vector<std::vector<uint32_t>> texts(objs.size());
    for (size_t i = 0; i < objs.size(); ++i) {
        const Object &o = *objs[i].o;
        if (hasPlainText(o.type)) texts[i] = {addText(o.text)};
        else if (hasTextRecord(o.type)) texts[i] = {addText(o.text), addText(o.templateText), addText(o.validation)};
        else if (o.type == 31) texts[i] = {addText(o.text)};
    }
    // The sections before the strings have even sizes, so this padding puts the images on an even
    // offset. It has to come after the last addText and before imagesAt is computed.
    if (strings.size() % 2) strings.push_back('\0');
    const int64_t imagesAt = stringsAt + static_cast<int64_t>(strings.size());
    std::vector<std::vector<uint32_t>> pictures(objs.size());
    auto addPicture = [&](const Bitmap &b) {
        uint32_t off = static_cast<uint32_t>(imagesAt + static_cast<int64_t>(images.size()));
        // Words are stored high byte first, so each byte pair trades places.
        for (size_t k = 0; k + 1 < b.rows.size(); k += 2) {
            images.push_back(static_cast<char>(b.rows[k + 1]));
            images.push_back(static_cast<char>(b.rows[k]));
        }
        return off;
    };
    for (size_t i = 0; i < objs.size(); ++i) {
        const Object &o = *objs[i].o;
        // Braced lists are evaluated left to right, so for type 31 the mask is stored first; the
        // icon record relies on index 0 being the mask and index 1 the picture.
        if (o.type == 23) pictures[i] = {addPicture(o.bitmap)};
        else if (o.type == 31) pictures[i] = {addPicture(o.mask), addPicture(o.bitmap)};
    }
    const int64_t freeImagesAt = imagesAt + static_cast<int64_t>(images.size());
    const int64_t total = freeImagesAt;
    // The header keeps offsets and the total in 16 bits. This test has to precede the writing
    // below, where they are narrowed; it also limits the object count enough for the 16-bit links.
    if (total > 65535) {
        errors.push_back(where(block.where) + "block " + block.name + " takes " + std::to_string(total) +
                         " bytes; a block holds at most 65535");
        return false;
    }

    Bytes b;
    b.u16(0);  // version
    b.u16(static_cast<unsigned>(objectsAt));
    b.u16(static_cast<unsigned>(textsAt));
    b.u16(static_cast<unsigned>(iconsAt));
    b.u16(static_cast<unsigned>(bitmapsAt));
    b.u16(static_cast<unsigned>(freeStringsAt));
    b.u16(static_cast<unsigned>(stringsAt));
    b.u16(static_cast<unsigned>(imagesAt));
    b.u16(static_cast<unsigned>(freeImagesAt));
    b.u16(kHeaderBytes);  // the tree index follows the header
    b.u16(static_cast<unsigned>(objs.size()));
    b.u16(static_cast<unsigned>(roots.size()));
    b.u16(static_cast<unsigned>(nText));
    b.u16(static_cast<unsigned>(nIcon));
    b.u16(static_cast<unsigned>(nBitmap));
    b.u16(0);
    b.u16(0);
    b.u16(static_cast<unsigned>(total));

    for (size_t r : roots) b.u32(static_cast<uint32_t>(objectsAt + kObjectBytes * static_cast<int64_t>(r)));

    for (size_t i = 0; i < objs.size(); ++i) {
        const Flat &f = objs[i];
        const Object &o = *f.o;
        b.u16(static_cast<uint16_t>(f.next));
        b.u16(static_cast<uint16_t>(f.head));
        b.u16(static_cast<uint16_t>(f.tail));
        b.u16(static_cast<unsigned>(o.type) | (static_cast<unsigned>(o.ext) << 8));
        b.u16(o.flags);
        b.u16(o.state);
        // The value is written as it stands for types with neither text nor picture; for the
        // others this field becomes the block offset of their string or record.
        uint32_t spec = o.value;
        if (hasPlainText(o.type)) spec = texts[i][0];
        else if (hasTextRecord(o.type)) spec = static_cast<uint32_t>(textsAt + kTextRecordBytes * f.record);
        else if (o.type == 31) spec = static_cast<uint32_t>(iconsAt + kIconRecordBytes * f.record);
        else if (o.type == 23) spec = static_cast<uint32_t>(bitmapsAt + kBitmapRecordBytes * f.record);
        b.u32(spec);
        b.u16(o.x);
        b.u16(o.y);
        b.u16(o.w);
        b.u16(o.h);
    }
    for (size_t i = 0; i < objs.size(); ++i) {
        const Object &o = *objs[i].o;
        if (!hasTextRecord(o.type)) continue;
        b.u32(texts[i][0]);
        b.u32(texts[i][1]);
        b.u32(texts[i][2]);
        b.u16(static_cast<uint16_t>(o.font));
        b.u16(0);  // font id
        b.u16(static_cast<uint16_t>(o.justification));
        b.u16(static_cast<uint16_t>(o.color));
        b.u16(0);
        b.u16(static_cast<uint16_t>(o.border));
        // Both lengths count the closing zero byte, so "OK" is written as 3.
        b.u16(static_cast<unsigned>(o.text.size() + 1));
        b.u16(static_cast<unsigned>(o.templateText.size() + 1));
    }
    for (size_t i = 0; i < objs.size(); ++i) {
        const Object &o = *objs[i].o;
        if (o.type != 31) continue;
        // A byte holds eight pixels across, so a widthBytes of 4 gives a width of 32. The size
        // comes from the picture and is written once for picture and mask together.
        int w = o.bitmap.widthBytes * 8, h = o.bitmap.height;
        b.u32(pictures[i][0]);
        b.u32(pictures[i][1]);
        b.u32(texts[i][0]);
        b.u16(static_cast<uint16_t>(o.character));
        b.u16(0);  // character x, y
        b.u16(0);
        b.u16(0);  // icon box
        b.u16(0);
        b.u16(static_cast<unsigned>(w));
        b.u16(static_cast<unsigned>(h));
        b.u16(0);  // text box, below the icon
        b.u16(static_cast<unsigned>(h));
        b.u16(static_cast<unsigned>(w));
        b.u16(8);
    }
    for (size_t i = 0; i < objs.size(); ++i) {
        const Object &o = *objs[i].o;
        if (o.type != 23) continue;
        b.u32(pictures[i][0]);
        b.u16(static_cast<unsigned>(o.bitmap.widthBytes));
        b.u16(static_cast<unsigned>(o.bitmap.height));
        b.u16(0);
        b.u16(0);
        b.u16(static_cast<uint16_t>(o.color));
    }
    b.raw(strings);
    b.raw(images);
    // Catches a record whose written fields no longer add up to its size constant, which would
    // shift the sections after it.
    if (static_cast<int64_t>(b.size()) != total) {
        errors.push_back(where(block.where) + "internal error: block " + block.name + " laid out wrongly");
        return false;
    }
    out.raw(b.str());
    return true;
}

// One string table: offsets, then the texts. Missing indices share an empty text.
std::string layoutStringTable(const std::vector<const StringDef *> &defs, int count) {
    // Offsets count from the start of the texts, not of the table. Indices 0 and 2 with texts "A"
    // and "B" and a count of 3 give offsets 1, 0 and 3; the zero byte placed first serves index 1.
    // Without gaps that byte is left out, as each slot is then filled. Every index must be below
    // count.
    std::string data;
    std::vector<uint32_t> offsets(static_cast<size_t>(count), 0);
    bool gaps = static_cast<int>(defs.size()) < count;
    if (gaps) data.push_back('\0');
    for (auto *d : defs) {
        offsets[d->id & 0xFFFF] = static_cast<uint32_t>(data.size());
        data += d->bytes;
        data.push_back('\0');
    }
    Bytes b;
    for (uint32_t o : offsets) b.u32(o);
    b.raw(data);
    return b.str();
}

// One directory line with its block's bytes. The count is the number of slots in a string table or
// of trees in a tree block, and tree blocks keep group 0.
struct Entry {
    std::string name;
    std::string block;
    uint32_t group = 0;
    int count = 0;
};

}  // namespace

Result compile(const std::vector<Source> &sources) {
    Result r;
    Library lib;
    // Parsing goes on after a faulty source, so one run reports the errors of them all.
    for (auto &s : sources) parseSource(s.name, s.text, lib, r.errors);
    if (!r.errors.empty()) return r;

    std::vector<Entry> entries;
    // String tables, one per group, in group order.
    std::map<uint32_t, std::vector<const StringDef *>> groups;
    // The high half of an id is its group and the low half its index: 0x00020005 is index 5 of
    // group 2. The pointers refer into lib, which must not change while they are in use.
    for (auto &[id, def] : lib.strings) groups[id >> 16].push_back(&def);
    for (auto &[group, defs] : groups) {
        // The last definition sets the table's size, which relies on the strings being visited in
        // ascending id order.
        int count = static_cast<int>((defs.back()->id & 0xFFFF) + 1);
        entries.push_back(Entry{"ZSTR", layoutStringTable(defs, count), group, count});
    }
    for (auto &blk : lib.blocks) {
        Bytes b;
        // A block that fails is skipped so that the remaining ones are still checked; the errors
        // stop the run after the loop.
        if (!layoutTreeBlock(blk, b, r.errors)) continue;
        entries.push_back(Entry{blk.name, b.str(), 0, static_cast<int>(blk.trees.size())});
    }
    if (!r.errors.empty()) return r;
    if (entries.size() > 32767) {
        r.errors.push_back("the library holds " + std::to_string(entries.size()) + " entries; at most 32767 fit");
        return r;
    }

    Bytes file;
    file.u32(0);
    file.u16(static_cast<unsigned>(entries.size()));
    // Block offsets count from the end of the directory. With two blocks of 100 and 50 bytes they
    // are 0 and 100, and the first block starts at byte 70 of the file, after 6 header bytes and
    // two 32-byte entries.
    uint64_t offset = 0;
    for (auto &e : entries) {
        // Names are padded with zeros or cut to ten bytes; one of ten bytes has no closing zero.
        for (size_t k = 0; k < 10; ++k) file.u8(k < e.name.size() ? static_cast<unsigned char>(e.name[k]) : 0);
        file.u16(0);  // use count
        file.u16(1);  // resident
        file.u32(0);
        file.u32(static_cast<uint32_t>(e.block.size()));
        file.u32(static_cast<uint32_t>(offset));
        file.u32(e.group);
        file.u16(static_cast<unsigned>(e.count));
        offset += e.block.size();
    }
    // The sum is kept in 64 bits, so this test still sees the true size although the entries above
    // hold 32-bit offsets. Nothing has reached the result yet.
    if (offset > 0x7FFFFFFFu) {
        r.errors.push_back("the library would be larger than 2 GiB");
        return r;
    }
    for (auto &e : entries) file.raw(e.block);
    r.bytes = file.str();
    r.header = idHeader(lib, sources);
    r.ok = true;
    return r;
}

// An empty outPath or headerPath skips that output. The library is written first, so a failure
// there leaves the header alone, whereas a header failure leaves the new library in place.
Result compileFiles(const std::vector<std::string> &paths, const std::string &outPath,
                    const std::string &headerPath) {
    std::vector<Source> sources;
    Result r;
    for (auto &p : paths) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            // Unreadable files are each reported, and nothing is compiled unless every path could
            // be opened.
            r.errors.push_back(p + ": cannot read the file");
            continue;
        }
        std::ostringstream s;
        s << in.rdbuf();
        sources.push_back(Source{p, s.str()});
    }
    if (!r.errors.empty()) return r;
    r = compile(sources);
    if (!r.ok) return r;
    if (!outPath.empty() && !writeWhole(outPath, r.bytes)) {
        r.ok = false;
        r.errors.push_back(outPath + ": cannot write the library");
        return r;
    }
    if (!headerPath.empty()) {
        std::ifstream old(headerPath, std::ios::binary);
        std::ostringstream was;
        if (old) was << old.rdbuf();
        // A header that already has the right content is not rewritten, so its time stamp stays
        // and builds that depend on it are not set off.
        if ((!old || was.str() != r.header) && !writeWhole(headerPath, r.header)) {
            r.ok = false;
            r.errors.push_back(headerPath + ": cannot write the header");
        }
    }
    return r;
}

}  // namespace rsc
