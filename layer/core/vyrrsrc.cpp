/*
 * Loads the program's resource library, which holds string tables and dialog trees, and gives out
 * strings and trees from it. Opening reads the directory and then turns every entry's block into
 * memory: a string table is checked and copied, while a tree block goes through TreeLoader, which
 * verifies offsets and links, replaces offsets by pointers and converts boxes to pixels. Damage is
 * thrown as an exception inside the loaders and becomes a message and a failure result at the
 * outside. Library trees are shared by their users; a private copy is made by reading the file
 * again and must be freed by its holder.
 */
#include "layer/core/vyrrsrc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmouse.h"
#include "resources/layer_ids.h"

namespace {

// Pixel height of eight vertical dialog units, the height of one cell.
int16_t dialogFontHeight() { return vyrSysMetric(2); }

const char kDefective[] = "The lib file is either missing or defective.";
const char kOutOfMemory[] = "Out of memory!";
const char kStringName[] = "ZSTR";

// These are sizes in the file, not of the structures in memory. The six bytes before the directory
// hold the entry count at byte 4.
constexpr uint32_t kDirectoryStart = 6;
constexpr uint32_t kEntryBytes = 32;
constexpr uint32_t kHeaderBytes = 36;
constexpr uint32_t kObjectBytes = 24;
constexpr uint32_t kTextRecordBytes = 28;
constexpr uint32_t kIconRecordBytes = 34;
constexpr uint32_t kBitmapRecordBytes = 14;

// A damaged library: the reason reaches the user once, at the top.
struct Defective {};

struct StringTable {
    // Offsets count from the start of data, not from the start of the block.
    std::vector<uint32_t> offsets;
    std::vector<char> data;
};

// Everything a loaded tree block owns. Records live in vectors sized once,
// so the pointers into them stay valid.
struct TreeBlock {
    // Texts and pictures of the records point into this vector, so its size must not change after
    // loading.
    std::vector<uint8_t> bytes;  // the block without its header
    std::vector<VyrObject> objects;
    std::vector<VyrTextRecord> texts;
    std::vector<VyrIconRecord> icons;
    std::vector<VyrBitmapRecord> bitmaps;
    std::vector<VyrObject *> trees;
    std::vector<VyrNotebookRecord> notebooks;
    std::vector<VyrSpinRecord> spins;
    std::vector<VyrUserDrawRecord> userDraws;
    std::vector<VyrEditRecord> edits;
    // Each edit record points at the characters of one of these buffers.
    std::vector<std::vector<char>> editBuffers;
    std::vector<VyrImageRecord> images;

    TreeBlock() = default;
    // A copied block would have records that point into the original, so copying is ruled out.
    TreeBlock(const TreeBlock &) = delete;
    TreeBlock &operator=(const TreeBlock &) = delete;
    ~TreeBlock() {
        // The page arrays belong to the layer's own array type, which the vectors do not free.
        for (auto &n : notebooks) vyrArrayFree(&n.pages);
    }
};

struct Library {
    std::vector<VyrLibEntry> entries;
    std::string fileName;
    // Block offsets in the directory count from here.
    uint32_t directoryEnd = 0;
};
Library g_library;

// The name alone decides how a block is cast, loaded and freed, so it must not change while the
// entry holds a block.
bool isStringTable(const VyrLibEntry &e) { return std::strcmp(e.name, kStringName) == 0; }

// The entry's block goes back to an owner that frees it.
void freeEntryBlock(VyrLibEntry &e) {
    if (!e.block) return;
    if (isStringTable(e)) {
        std::unique_ptr<StringTable> table(static_cast<StringTable *>(e.block));
    } else {
        std::unique_ptr<TreeBlock> block(static_cast<TreeBlock *>(e.block));
        e.trees = nullptr;
    }
    e.block = nullptr;
}

// Every string and library tree handed out earlier becomes invalid here.
void freeLibrary() {
    for (auto &e : g_library.entries) freeEntryBlock(e);
    g_library.entries.clear();
    g_library.entries.shrink_to_fit();
}

// Little-endian fields of the file, every access checked against its size.
class Bytes {
public:
    // Only a reference is kept, so the vector must outlive this object.
    explicit Bytes(const std::vector<uint8_t> &b) : b_(b) {}
    uint64_t size() const { return b_.size(); }
    void need(uint64_t at, uint64_t count) const {
        // Compares with the remaining bytes instead of adding, so large values cannot wrap. With
        // 10 bytes, at = 8 and count = 4 ask for 4 where 2 remain, and it throws.
        if (at > b_.size() || count > b_.size() - at) throw Defective{};
    }
    uint16_t u16(uint64_t at) const {
        need(at, 2);
        return static_cast<uint16_t>(b_[at] | (b_[at + 1] << 8));
    }
    uint32_t u32(uint64_t at) const {
        need(at, 4);
        // The widening comes before the shift, because shifting a byte of 0x80 or more by 24 in
        // int would reach the sign bit.
        return static_cast<uint32_t>(b_[at]) | static_cast<uint32_t>(b_[at + 1]) << 8 |
               static_cast<uint32_t>(b_[at + 2]) << 16 | static_cast<uint32_t>(b_[at + 3]) << 24;
    }
    // Does no check of its own; callers pass the range to need first.
    const uint8_t *at(uint64_t at) const { return b_.data() + at; }

private:
    const std::vector<uint8_t> &b_;
};

// Reads the whole library file. False when it cannot be opened or read.
bool readLibraryFile(const std::string &name, std::vector<uint8_t> &bytes) {
    VyrFile file{};
    if (!vyrFileOpen(&file, name.c_str(), 'r')) return false;
    bool ok = vyrFileSeek(&file, 2, 0);
    // The position after seeking to the end is the size. An empty file counts as unreadable.
    int32_t size = ok ? vyrFileTell(&file) : -1;
    ok = size > 0 && vyrFileSeek(&file, 0, 0);
    if (ok) {
        bytes.assign(static_cast<size_t>(size), 0);
        ok = vyrFileRead(&file, bytes.data(), size);
    }
    vyrFileClose(&file);
    return ok;
}

int16_t s16(uint16_t v) { return static_cast<int16_t>(v); }

// The block holds count offsets of four bytes each, then the texts. With a count of 2 and a size
// of 20, 8 bytes are offsets and 12 are text.
StringTable *loadStringTable(const Bytes &file, uint64_t start, const VyrLibEntry &e) {
    VyrWaitPointer wait;
    if (e.count < 0) throw Defective{};
    uint64_t count = static_cast<uint64_t>(e.count);
    uint64_t size = e.blockSize;
    file.need(start, size);
    if (size < 4 * count) throw Defective{};
    auto table = std::make_unique<StringTable>();
    table->offsets.resize(count);
    for (uint64_t i = 0; i < count; ++i) table->offsets[i] = file.u32(start + 4 * i);
    const uint8_t *data = file.at(start + 4 * count);
    table->data.assign(data, data + (size - 4 * count));
    // A text is terminated when a zero byte follows its start within the table.
    int64_t lastZero = -1;
    for (int64_t k = static_cast<int64_t>(table->data.size()) - 1; k >= 0; --k)
        if (table->data[static_cast<size_t>(k)] == '\0') {
            lastZero = k;
            break;
        }
    // A single comparison shows that a zero byte follows the start. In the data "ab", zero, "cd"
    // the last zero is at 2, so offset 2 is an empty text and offset 3 is refused. Data without a
    // zero refuses every offset.
    for (uint32_t o : table->offsets)
        if (static_cast<int64_t>(o) > lastZero) throw Defective{};
    // Ownership passes to the entry, whose block freeEntryBlock deletes.
    return table.release();
}

// The tree block's header, and where each kind of record may be found.
struct Header {
    // The 18 words fill the 36 header bytes. The offsets in them count from the block's start,
    // header included, whereas TreeBlock::bytes begins after it; hence the subtractions of
    // kHeaderBytes below.
    uint16_t word[18];
    uint32_t objectsAt() const { return word[1]; }
    uint32_t textsAt() const { return word[2]; }
    uint32_t iconsAt() const { return word[3]; }
    uint32_t bitmapsAt() const { return word[4]; }
    uint32_t freeStringsAt() const { return word[5]; }
    uint32_t stringsAt() const { return word[6]; }
    uint32_t imagesAt() const { return word[7]; }
    uint32_t freeImagesAt() const { return word[8]; }
    uint32_t treeIndexAt() const { return word[9]; }
    uint32_t objectCount() const { return word[10]; }
    uint32_t treeCount() const { return word[11]; }
    uint32_t textCount() const { return word[12]; }
    uint32_t iconCount() const { return word[13]; }
    uint32_t bitmapCount() const { return word[14]; }
    uint32_t total() const { return word[17]; }
};

class TreeLoader {
public:
    TreeLoader(const Bytes &file, uint64_t start, TreeBlock &block) : file_(file), start_(start), b_(block) {}

    // The order matters: all areas are checked before anything is indexed, objects are read before
    // the trees that link them, and attachRecords comes last because it reads the records fixUp
    // has put in place.
    void load() {
        file_.need(start_, kHeaderBytes);
        for (int i = 0; i < 18; ++i) h_.word[i] = file_.u16(start_ + 2 * i);
        total_ = h_.total();
        // A smaller total would make the body length below wrap around.
        if (total_ < kHeaderBytes) throw Defective{};
        file_.need(start_, total_);
        section(h_.treeIndexAt(), h_.treeCount(), 4);
        section(h_.objectsAt(), h_.objectCount(), kObjectBytes);
        section(h_.textsAt(), h_.textCount(), kTextRecordBytes);
        section(h_.iconsAt(), h_.iconCount(), kIconRecordBytes);
        section(h_.bitmapsAt(), h_.bitmapCount(), kBitmapRecordBytes);
        // These areas have no count to check, but swapWords indexes with two of them, so each must
        // lie within the block.
        for (uint32_t at : {h_.freeStringsAt(), h_.stringsAt(), h_.imagesAt(), h_.freeImagesAt()})
            if (at < kHeaderBytes || at > total_) throw Defective{};

        const uint8_t *body = file_.at(start_ + kHeaderBytes);
        b_.bytes.assign(body, body + (total_ - kHeaderBytes));
        // Image words are stored high byte first; in memory they are byte rows.
        swapWords(h_.imagesAt(), h_.freeImagesAt());
        // The second run of pictures has no end offset of its own and extends to the end of the
        // block.
        swapWords(h_.freeImagesAt(), total_);
        // Found once, after the swapping has moved bytes, and then used by text for every string.
        lastZero_ = -1;
        for (int64_t k = static_cast<int64_t>(b_.bytes.size()) - 1; k >= 0; --k)
            if (b_.bytes[static_cast<size_t>(k)] == 0) {
                lastZero_ = k;
                break;
            }

        readRecords();
        readObjects();
        readTrees();
        int16_t fontHeight = dialogFontHeight();
        for (uint32_t i = 0; i < h_.objectCount(); ++i) {
            // The pointer must be in place before the box is converted, as convertBox looks at the
            // font of a text record.
            fixUp(i);
            convertBox(&b_.objects[i], fontHeight);
        }
        attachRecords();
    }

    // The box rule, for vyrRsrcConvertBox too.
    static void convertBox(VyrObject *o, int16_t fontHeight);

private:
    const Bytes &file_;
    uint64_t start_;
    TreeBlock &b_;
    Header h_{};
    uint32_t total_ = 0;
    int64_t lastZero_ = -1;
    // The spec values as stored, kept apart because fixUp overwrites the objects' spec with
    // pointers.
    std::vector<uint32_t> storedSpec_;
    std::vector<uint32_t> textOffsets_;    // three per text record
    std::vector<uint32_t> iconOffsets_;    // three per icon record
    std::vector<uint32_t> bitmapOffsets_;  // one per bitmap record
    // Several objects may name the same record; these flags have its offsets resolved only the
    // first time.
    std::vector<bool> textFixed_, iconFixed_, bitmapFixed_;

    uint64_t field(uint64_t offsetInBlock) const { return start_ + offsetInBlock; }

    void section(uint32_t at, uint32_t count, uint32_t size) const {
        // An area without records may carry any offset, since nothing is read from it.
        if (count == 0) return;
        if (at < kHeaderBytes || static_cast<uint64_t>(at) + static_cast<uint64_t>(count) * size > total_)
            throw Defective{};
    }

    void swapWords(uint32_t from, uint32_t to) {
        // An odd last byte stays where it is: from 36 to 41 the pairs 36/37 and 38/39 are swapped
        // and 40 is left alone.
        for (uint64_t k = from; k + 1 < to; k += 2)
            std::swap(b_.bytes[k - kHeaderBytes], b_.bytes[k + 1 - kHeaderBytes]);
    }

    // A text: inside the block and terminated within it.
    char *text(uint32_t offset) {
        if (offset < kHeaderBytes || offset >= total_) throw Defective{};
        int64_t k = offset - kHeaderBytes;
        // No zero byte follows a start behind the last one, so such a text would run out of the
        // block.
        if (k > lastZero_) throw Defective{};
        return reinterpret_cast<char *>(b_.bytes.data() + k);
    }

    // Picture bytes: inside the block.
    uint8_t *picture(uint32_t offset, int64_t bytes) {
        // A picture of zero bytes may start exactly at the end of the block.
        if (bytes < 0 || offset < kHeaderBytes || offset > total_ || bytes > total_ - offset) throw Defective{};
        return b_.bytes.data() + (offset - kHeaderBytes);
    }

    // The index of the record that a stored offset names.
    static uint32_t recordIndex(uint32_t offset, uint32_t at, uint32_t count, uint32_t size) {
        // The first test keeps the unsigned subtraction from wrapping. With records of 24 bytes
        // from 36, offset 84 is record 2 if there are at least three, and 85 falls between records
        // and is refused.
        if (offset < at || (offset - at) % size != 0 || (offset - at) / size >= count) throw Defective{};
        return (offset - at) / size;
    }

    // Fills in the plain numbers and sets the offsets aside. They are resolved when an object
    // refers to the record, so a record that no object uses is never checked further.
    void readRecords() {
        b_.texts.resize(h_.textCount());
        textOffsets_.resize(3 * static_cast<size_t>(h_.textCount()));
        textFixed_.assign(h_.textCount(), false);
        for (uint32_t i = 0; i < h_.textCount(); ++i) {
            uint64_t p = field(h_.textsAt() + static_cast<uint64_t>(i) * kTextRecordBytes);
            for (int k = 0; k < 3; ++k) textOffsets_[3 * i + k] = file_.u32(p + 4 * k);
            VyrTextRecord &t = b_.texts[i];
            t.font = s16(file_.u16(p + 12));
            t.fontId = s16(file_.u16(p + 14));
            t.justification = s16(file_.u16(p + 16));
            t.color = s16(file_.u16(p + 18));
            t.reserved = s16(file_.u16(p + 20));
            t.borderThickness = s16(file_.u16(p + 22));
            t.textLength = s16(file_.u16(p + 24));
            t.templateLength = s16(file_.u16(p + 26));
        }
        b_.icons.resize(h_.iconCount());
        iconOffsets_.resize(3 * static_cast<size_t>(h_.iconCount()));
        iconFixed_.assign(h_.iconCount(), false);
        for (uint32_t i = 0; i < h_.iconCount(); ++i) {
            uint64_t p = field(h_.iconsAt() + static_cast<uint64_t>(i) * kIconRecordBytes);
            for (int k = 0; k < 3; ++k) iconOffsets_[3 * i + k] = file_.u32(p + 4 * k);
            VyrIconRecord &c = b_.icons[i];
            // The order of this list is the order of the words in the file, from byte 12 of the
            // record on.
            int16_t *words[] = {&c.character, &c.charX, &c.charY, &c.iconX, &c.iconY, &c.iconW,
                                &c.iconH,     &c.textX, &c.textY, &c.textW, &c.textH};
            for (int k = 0; k < 11; ++k) *words[k] = s16(file_.u16(p + 12 + 2 * k));
        }
        b_.bitmaps.resize(h_.bitmapCount());
        bitmapOffsets_.resize(h_.bitmapCount());
        bitmapFixed_.assign(h_.bitmapCount(), false);
        for (uint32_t i = 0; i < h_.bitmapCount(); ++i) {
            uint64_t p = field(h_.bitmapsAt() + static_cast<uint64_t>(i) * kBitmapRecordBytes);
            bitmapOffsets_[i] = file_.u32(p);
            VyrBitmapRecord &m = b_.bitmaps[i];
            m.widthBytes = s16(file_.u16(p + 4));
            m.height = s16(file_.u16(p + 6));
            m.x = s16(file_.u16(p + 8));
            m.y = s16(file_.u16(p + 10));
            m.color = s16(file_.u16(p + 12));
        }
    }

    void readObjects() {
        b_.objects.resize(h_.objectCount());
        storedSpec_.resize(h_.objectCount());
        for (uint32_t i = 0; i < h_.objectCount(); ++i) {
            uint64_t p = field(h_.objectsAt() + static_cast<uint64_t>(i) * kObjectBytes);
            VyrObject &o = b_.objects[i];
            o.next = s16(file_.u16(p));
            o.head = s16(file_.u16(p + 2));
            o.tail = s16(file_.u16(p + 4));
            o.type = file_.u16(p + 6);
            o.flags = file_.u16(p + 8);
            o.state = file_.u16(p + 10);
            storedSpec_[i] = file_.u32(p + 12);
            o.spec.record = nullptr;
            // Object types that get no record later keep this stored number as their spec.
            o.spec.value = storedSpec_[i];
            o.x = s16(file_.u16(p + 16));
            o.y = s16(file_.u16(p + 18));
            o.w = s16(file_.u16(p + 20));
            o.h = s16(file_.u16(p + 22));
        }
    }

    void readTrees() {
        b_.trees.resize(h_.treeCount());
        for (uint32_t n = 0; n < h_.treeCount(); ++n) {
            // The index holds offsets of root objects, and each must hit the start of an object
            // exactly.
            uint32_t offset = file_.u32(field(h_.treeIndexAt() + 4 * static_cast<uint64_t>(n)));
            uint32_t root = recordIndex(offset, h_.objectsAt(), h_.objectCount(), kObjectBytes);
            checkTree(root);
            b_.trees[n] = &b_.objects[root];
        }
    }

    // The links from a root must form a proper tree within the objects that
    // follow it: every child list runs from head to tail, the tail leads back
    // to its parent, and no object is reached twice.
    void checkTree(uint32_t root) {
        // Links count from the root, not from the first object: with 10 objects and the root at 4,
        // valid links are 0 to 5.
        const int64_t limit = static_cast<int64_t>(h_.objectCount()) - root;
        auto link = [&](int64_t v) {
            if (v < 0 || v >= limit) throw Defective{};
            return v;
        };
        const VyrObject *tree = &b_.objects[root];
        if (tree[0].next != -1) throw Defective{};
        // Since a second visit throws, the walk ends even when the file links objects in a circle.
        std::vector<bool> seen(static_cast<size_t>(limit), false);
        // Pending parents wait in a vector instead of on the call stack, so deep nesting in a file
        // costs no recursion.
        std::vector<int64_t> parents{0};
        seen[0] = true;
        while (!parents.empty()) {
            int64_t p = parents.back();
            parents.pop_back();
            if (tree[p].head == -1 || tree[p].tail == -1) {
                // No children means -1 in both fields; just one of them at -1 is damage.
                if (tree[p].head != tree[p].tail) throw Defective{};
                continue;
            }
            int64_t tail = link(tree[p].tail);
            int64_t c = link(tree[p].head);
            for (;;) {
                if (seen[static_cast<size_t>(c)]) throw Defective{};
                seen[static_cast<size_t>(c)] = true;
                parents.push_back(c);
                if (c == tail) {
                    // For a root with children 1 and 2, head is 1, tail is 2, object 1 has next 2,
                    // and object 2 has next 0, the parent.
                    if (tree[c].next != p) throw Defective{};
                    break;
                }
                // Before the tail, next must name a sibling; -1 is refused by link.
                c = link(tree[c].next);
            }
        }
    }

    // The bytes 0x9E (the old sharp s) and 1-4 (the old arrows) become their
    // code-page 850 equivalents.
    static void adaptCharacters(char *s) {
        for (; *s; ++s) {
            unsigned char c = static_cast<unsigned char>(*s);
            // Works in place, one byte for one. Codes 1 to 4 become 24 to 27, and no output is
            // itself an input, so a second pass over the same text changes nothing.
            if (c == 0x9E) *s = static_cast<char>(0xE1);
            else if (c >= 1 && c <= 4) *s = static_cast<char>(c + 23);
        }
    }

    VyrTextRecord *textRecord(uint32_t offset) {
        uint32_t i = recordIndex(offset, h_.textsAt(), h_.textCount(), kTextRecordBytes);
        VyrTextRecord &t = b_.texts[i];
        if (!textFixed_[i]) {
            t.text = text(textOffsets_[3 * i]);
            t.templateText = text(textOffsets_[3 * i + 1]);
            t.validation = text(textOffsets_[3 * i + 2]);
            textFixed_[i] = true;
        }
        // This runs for each object that names the record, even when the record was resolved
        // before. The validation text is left as stored.
        adaptCharacters(t.text);
        adaptCharacters(t.templateText);
        return &t;
    }

    VyrBitmapRecord *bitmapRecord(uint32_t offset) {
        uint32_t i = recordIndex(offset, h_.bitmapsAt(), h_.bitmapCount(), kBitmapRecordBytes);
        VyrBitmapRecord &m = b_.bitmaps[i];
        if (!bitmapFixed_[i]) {
            // Tested separately because two negative sizes would give a positive product.
            if (m.widthBytes < 0 || m.height < 0) throw Defective{};
            m.data = picture(bitmapOffsets_[i], static_cast<int64_t>(m.widthBytes) * m.height);
            bitmapFixed_[i] = true;
        }
        return &m;
    }

    VyrIconRecord *iconRecord(uint32_t offset) {
        uint32_t i = recordIndex(offset, h_.iconsAt(), h_.iconCount(), kIconRecordBytes);
        VyrIconRecord &c = b_.icons[i];
        if (!iconFixed_[i]) {
            if (c.iconW < 0 || c.iconH < 0) throw Defective{};
            // Rows are rounded up to whole bytes: an icon 17 pixels wide and 16 high takes 3 * 16
            // = 48 bytes, for the mask and the data alike.
            int64_t bytes = (static_cast<int64_t>(c.iconW) + 7) / 8 * c.iconH;
            c.mask = picture(iconOffsets_[3 * i], bytes);
            c.data = picture(iconOffsets_[3 * i + 1], bytes);
            c.text = text(iconOffsets_[3 * i + 2]);
            iconFixed_[i] = true;
        }
        return &c;
    }

    void fixUp(uint32_t i) {
        VyrObject &o = b_.objects[i];
        uint32_t spec = storedSpec_[i];
        // Goes by the basic type and works from the stored value. Types not listed keep their
        // number.
        switch (vyrObjType(o.type)) {
        case kObjTypeText:
        case kObjTypeBoxText:
        case kObjTypeFormattedText:
        case kObjTypeBoxFormattedText: o.spec.textRecord = textRecord(spec); break;
        case kObjTypeImage: o.spec.bitmap = bitmapRecord(spec); break;
        case kObjTypeIcon: o.spec.icon = iconRecord(spec); break;
        case kObjTypeButton:
        case kObjTypeString:
        case kObjTypeTitle:
            o.spec.text = text(spec);
            adaptCharacters(o.spec.text);
            break;
        default: break;
        }
    }

    // Gives each object that needs one a record with run-time state. The extended type decides
    // first and the basic type only when no extended case applies; both passes must use the same
    // tests in the same order.
    void attachRecords() {
        size_t notebooks = 0, spins = 0, userDraws = 0, edits = 0, images = 0;
        for (auto &o : b_.objects) {
            uint8_t ext = vyrObjExtType(o.type), type = vyrObjType(o.type);
            if (ext == kObjExtNotebook) ++notebooks;
            else if (ext == kObjExtSpin) ++spins;
            else if (ext == kObjExtUserDraw) ++userDraws;
            else if (type == kObjTypeFormattedText || type == kObjTypeBoxFormattedText) ++edits;
            else if (type == kObjTypeImage) ++images;
        }
        // The exact counts are reserved so that push_back never moves the records: the objects
        // keep pointers to them.
        b_.notebooks.reserve(notebooks);
        b_.spins.reserve(spins);
        b_.userDraws.reserve(userDraws);
        b_.edits.reserve(edits);
        b_.editBuffers.reserve(edits);
        b_.images.reserve(images);
        for (auto &o : b_.objects) {
            uint8_t ext = vyrObjExtType(o.type), type = vyrObjType(o.type);
            if (ext == kObjExtNotebook) {
                VyrNotebookRecord n{};
                vyrArrayInit(&n.pages, static_cast<int32_t>(sizeof(VyrNotebookPage)));
                b_.notebooks.push_back(n);
                o.spec.notebook = &b_.notebooks.back();
            } else if (ext == kObjExtSpin) {
                b_.spins.push_back(VyrSpinRecord{0, 0, 100});
                o.spec.spin = &b_.spins.back();
            } else if (ext == kObjExtUserDraw) {
                b_.userDraws.push_back(VyrUserDrawRecord{nullptr, nullptr, nullptr, 0, 0});
                o.spec.userDraw = &b_.userDraws.back();
            } else if (type == kObjTypeFormattedText || type == kObjTypeBoxFormattedText) {
                const VyrTextRecord *t = o.spec.textRecord;
                // The buffer is as long as the longer of the two texts, plus the terminator. A
                // text of 2 characters with a validation of 10 gets 11 bytes, so the field can
                // grow.
                size_t length = std::max(std::strlen(t->text), std::strlen(t->validation));
                // The size including the terminator must fit the 16-bit field of the edit record.
                if (length >= 32767) throw Defective{};
                b_.editBuffers.emplace_back(length + 1, '\0');
                std::vector<char> &buffer = b_.editBuffers.back();
                std::strcpy(buffer.data(), t->text);
                b_.edits.push_back(VyrEditRecord{buffer.data(), static_cast<int16_t>(length + 1)});
                o.spec.edit = &b_.edits.back();
            } else if (type == kObjTypeImage) {
                const VyrBitmapRecord *m = o.spec.bitmap;
                VyrImageRecord r{};
                // The image shares its pixels with the block's bytes; nothing is copied.
                r.data = m->data;
                r.widthBytes = m->widthBytes;
                r.height = m->height;
                r.x = m->x;
                r.y = m->y;
                r.background[0] = r.background[1] = r.background[2] = 255;
                b_.images.push_back(r);
                o.spec.image = &b_.images.back();
            }
        }
    }
};

// Turns a stored box into pixels in three steps: to dialog units, a correction by object type,
// then scaling by the font height. The stored values are overwritten, so an object must pass
// through here only once.
void TreeLoader::convertBox(VyrObject *o, int16_t fontHeight) {
    auto halfCells = [](int16_t stored, int unit) {
        uint16_t v = static_cast<uint16_t>(stored);
        int cells = v & 0xFF;
        // The low byte counts cells, the high byte is a signed pixel offset. Stored 0x0203 with
        // unit 8 gives (24 + 2) / 2 = 13; 0xFF03 gives (24 - 1) / 2 = 11.
        int pixels = static_cast<int8_t>(v >> 8);
        return (unit * cells + pixels) / 2;
    };
    int x = halfCells(o->x, 8), w = halfCells(o->w, 8);
    int y = halfCells(o->y, 16), h = halfCells(o->h, 16);
    uint8_t ext = vyrObjExtType(o->type), type = vyrObjType(o->type);
    // The empty branches keep these objects out of the corrections by basic type at the end; their
    // boxes are still scaled.
    if (ext == kObjExtFormTitle && type == kObjTypeString) {
    } else if (ext == kObjExtPlaceholder || ext == kObjExtGroupBox || ext == kObjExtListBox ||
               ext == kObjExtMultiLine) {
    } else if (ext == kObjExtNotebook) {
        x -= 4;
        y -= 10;
        w += 8;
        h += 18;
    } else if (ext == kObjExtPushButton || ext == kObjExtDotsButton) {
        h += 1;
    } else if (ext == kObjExtDropDown) {
        y -= 3;
        h += 48;
    } else if (ext == kObjExtSpin) {
        y -= 2;
        h = 12;
    } else {
        switch (type) {
        case kObjTypeString: y -= 2; break;
        case kObjTypeText:
            // Text in font 5 is not moved up. Without a record the move applies.
            if (!o->spec.textRecord || o->spec.textRecord->font != 5) y -= 2;
            break;
        case kObjTypeFormattedText:
        case kObjTypeBoxFormattedText:
            x += 1;
            y -= 2;
            w -= 2;
            h = 8;
            break;
        case kObjTypeButton:
            y -= ext == kObjExtCheck ? 4 : 2;
            h = 12;
            break;
        default: break;
        }
    }
    // The font height stands for eight units in both directions. With 16, a width of 13 units
    // becomes 26 pixels; with 20 it becomes 260 / 8 = 32.
    int f = (o->state & kObjStateFixedScale) ? 16 : fontHeight;
    x = f * x / 8;
    y = f * y / 8;
    w = f * w / 8;
    h = f * h / 8;
    if (ext == kObjExtFramedImage) {
        // Added after scaling, so it is 8 pixels at every font height.
        w += 8;
        h += 8;
    }
    o->x = static_cast<int16_t>(x);
    o->y = static_cast<int16_t>(y);
    o->w = static_cast<int16_t>(w);
    o->h = static_cast<int16_t>(h);
}

TreeBlock *loadTreeBlock(const Bytes &file, uint64_t start) {
    VyrWaitPointer wait;
    // Should the loader throw, the half-built block is freed here; on success the caller takes it
    // over.
    auto block = std::make_unique<TreeBlock>();
    TreeLoader(file, start, *block).load();
    return block.release();
}

// Loads one entry's block; reports and returns false on failure.
bool loadBlock(const Bytes &file, VyrLibEntry &e) {
    // No exception leaves this function: the user gets the message here, so callers must not
    // report the failure again.
    try {
        uint64_t start = static_cast<uint64_t>(g_library.directoryEnd) + e.blockOffset;
        if (isStringTable(e)) {
            e.block = loadStringTable(file, start, e);
        } else {
            TreeBlock *b = loadTreeBlock(file, start);
            e.block = b;
            // Points into the block's own vector and is valid just as long as the block. The count
            // from the directory gives way to the number of trees really loaded.
            e.trees = b->trees.data();
            e.count = static_cast<int16_t>(b->trees.size());
            e.useCount = 1;
        }
        return true;
    } catch (Defective &) {
        vyrFatalInit(kDefective);
    } catch (std::bad_alloc &) {
        vyrFatalInit(kOutOfMemory);
    } catch (std::length_error &) {
        vyrFatalInit(kOutOfMemory);
    }
    return false;
}

// String tables are passed over, so their name finds nothing here.
VyrLibEntry *findTreeEntry(const char *name) {
    if (!name) return nullptr;
    for (auto &e : g_library.entries)
        if (!isStringTable(e) && std::strncmp(e.name, name, sizeof e.name) == 0 &&
            std::strlen(name) < sizeof e.name)
            return &e;
    return nullptr;
}

bool isLibraryBlock(const void *block) {
    for (auto &e : g_library.entries)
        if (e.block == block) return true;
    return false;
}

}  // namespace

// The object must still hold a box in the stored form, and its spec must be set if it is a text.
void vyrRsrcConvertBox(VyrObject *object) {
    if (!object) return;
    TreeLoader::convertBox(object, dialogFontHeight());
}

int vyrRsrcOpen(const char *fileName) {
    // The old library goes first, so after a failed open none is loaded.
    freeLibrary();
    // Remembered because vyrRsrcLoadCopy reads the file again.
    g_library.fileName = fileName ? fileName : "";
    std::vector<uint8_t> bytes;
    try {
        if (!readLibraryFile(g_library.fileName, bytes)) {
            vyrFatalInit(kDefective);
            return 0;
        }
        Bytes file(bytes);
        int16_t n = s16(file.u16(4));
        if (n < 0) throw Defective{};
        file.need(kDirectoryStart, static_cast<uint64_t>(n) * kEntryBytes);
        g_library.entries.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            uint64_t p = kDirectoryStart + static_cast<uint64_t>(i) * kEntryBytes;
            VyrLibEntry &e = g_library.entries[static_cast<size_t>(i)];
            std::memcpy(e.name, file.at(p), sizeof e.name);
            // Later lookups compare the name as a terminated string, so one that fills its field
            // completely is refused.
            if (!std::memchr(e.name, '\0', sizeof e.name)) throw Defective{};
            e.useCount = s16(file.u16(p + 10));
            e.resident = s16(file.u16(p + 12));
            e.block = nullptr;
            e.blockSize = file.u32(p + 18);
            e.blockOffset = file.u32(p + 22);
            e.group = file.u32(p + 26);
            e.count = s16(file.u16(p + 30));
        }
        // With 3 entries this is 6 + 96 = 102. It must be set before the first loadBlock, which
        // adds it to each block offset.
        g_library.directoryEnd = kDirectoryStart + static_cast<uint32_t>(n) * kEntryBytes;
        for (auto &e : g_library.entries) {
            if (!isStringTable(e)) e.trees = nullptr;
            if (!loadBlock(file, e)) {
                // Entries loaded before the failing one are released too; a library is never left
                // half loaded.
                freeLibrary();
                return 0;
            }
        }
    } catch (Defective &) {
        freeLibrary();
        vyrFatalInit(kDefective);
        return 0;
    } catch (std::bad_alloc &) {
        freeLibrary();
        vyrFatalInit(kOutOfMemory);
        return 0;
    }
    return 1;
}

const char *vyrGetString(StringId id) {
    uint16_t group = static_cast<uint16_t>(id >> 16);
    // Id 0x07B40017 means group 0x07B4 and index 23. A low half of 0x8000 or more turns negative
    // and is refused below.
    int16_t index = static_cast<int16_t>(id & 0xFFFF);
    for (auto &e : g_library.entries) {
        if (!isStringTable(e) || (e.group & 0xFFFF) != group) continue;
        // The first table of the group decides; a bad index is not looked for in later tables.
        if (index < 0 || index >= e.count || !e.block) break;
        const StringTable *t = static_cast<const StringTable *>(e.block);
        // Points into the library and lasts until it is closed or another is opened.
        return t->data.data() + t->offsets[static_cast<size_t>(index)];
    }
    vyrFatalInit("Internal error: String not found");
    // Callers get a readable text rather than null, so they can format the result without a test.
    return "Internal Error";
}

VyrObject *vyrRsrcTree(const char *blockName, int16_t n) {
    VyrLibEntry *e = findTreeEntry(blockName);
    if (!e) {
        vyrAlertBeep(kAlertNoBlock);
        return nullptr;
    }
    if (n < 0 || n >= e->count || !e->trees) {
        vyrFatalInit(kDefective);
        return nullptr;
    }
    // Every caller gets the same objects, so a change made through one is seen by the others. A
    // separate state needs vyrRsrcLoadCopy.
    ++e->useCount;
    return e->trees[n];
}

void vyrRsrcRelease(const char *blockName) {
    VyrLibEntry *e = findTreeEntry(blockName);
    if (!e) {
        vyrFatalInit(kDefective);
        return;
    }
    // Only counts; the block stays loaded until the library is closed or replaced.
    --e->useCount;
}

int vyrRsrcLoadCopy(VyrLibEntry *copy, const char *blockName) {
    if (!copy) return 0;
    VyrLibEntry *e = findTreeEntry(blockName);
    if (!e) {
        vyrAlertBeep(kAlertNoBlock);
        return 0;
    }
    *copy = *e;
    // The entry's fields were taken over whole, so its pointers are cleared at once: if loading
    // fails, the copy must not refer to the library's own block.
    copy->block = nullptr;
    copy->trees = nullptr;
    copy->count = 0;
    std::vector<uint8_t> bytes;
    try {
        // The file is read afresh because the library's block has already been changed in place,
        // with texts adapted and boxes converted.
        if (!readLibraryFile(g_library.fileName, bytes)) {
            vyrFatalInit(kDefective);
            return 0;
        }
    } catch (std::bad_alloc &) {
        vyrFatalInit(kOutOfMemory);
        return 0;
    }
    return loadBlock(Bytes(bytes), *copy) ? 1 : 0;
}

VyrObject *vyrRsrcCopyTree(VyrLibEntry *copy, int16_t n) {
    if (!copy || !copy->block || !copy->trees || n < 0 || n >= copy->count) {
        vyrFatalInit(kDefective);
        return nullptr;
    }
    // Trees count from 0. The pointer belongs to the copy and ends with vyrRsrcFreeCopy.
    return copy->trees[n];
}

void vyrRsrcFreeCopy(VyrLibEntry *copy) {
    // An entry of the library itself is not the caller's to free.
    if (!copy || !copy->block || isStringTable(*copy) || isLibraryBlock(copy->block)) return;
    // Clears the block pointer as well, so a second call for the same copy does nothing.
    freeEntryBlock(*copy);
    copy->count = 0;
}

// Copies made by vyrRsrcLoadCopy own their blocks and outlive this call.
int vyrRsrcClose() {
    freeLibrary();
    g_library.fileName.clear();
    g_library.directoryEnd = 0;
    return 1;
}
