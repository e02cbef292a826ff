// fuzz-libs: layer_core
// Loads bytes as a resource library, fetches strings, and walks every tree of
// every block, both the resident ones and private copies, touching each text
// and record the loader made.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pf_system.h"
#include "layer/core/vyrrsrc.h"

namespace {

int silentBox(const std::string &, const std::string &, const std::vector<std::string> &, int defaultButton) {
    return defaultButton;
}

// One scratch file per process, removed at exit.
struct TempFile {
    // Holds the file's name; empty means no file was made, which callers must test before use.
    std::string path;
    TempFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zelk-rsrc-fuzz-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        // mkstemp rewrites the XXXXXX in place, so it needs a writable buffer that ends in a zero
        // byte.
        buf.push_back('\0');
        int fd = mkstemp(buf.data());
        // On failure path stays empty, so the destructor has nothing to remove and the entry point
        // skips the input.
        if (fd < 0) return;
        // The stream takes over the descriptor, so closing the stream closes both; later runs
        // reopen the file by name.
        if (std::FILE *f = fdopen(fd, "w")) std::fclose(f);
        path = buf.data();
    }
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

const std::string &tempPath() {
    static const TempFile file;
    return file.path;
}

// Volatile, so the compiler has to carry out the reads that feed it; without that, the loads in
// touch and visit could be dropped as unused.
volatile size_t g_sink;

void touch(const char *text) { g_sink = g_sink + std::strlen(text); }
void touch(const uint8_t *bytes, long count) {
    for (long i = 0; i < count; ++i) g_sink = g_sink + bytes[i];
}

// The type decides which member of spec may be followed. The extended type is tested first,
// because an object with one of these three keeps its own record there whatever its basic type
// says.
void visit(const VyrObject &o) {
    g_sink = g_sink + static_cast<size_t>(o.x + o.y + o.w + o.h + o.flags + o.state);
    uint8_t ext = vyrObjExtType(o.type), type = vyrObjType(o.type);
    if (ext == kObjExtNotebook) {
        g_sink = g_sink + static_cast<size_t>(o.spec.notebook->pages.count + o.spec.notebook->currentPage);
    } else if (ext == kObjExtSpin) {
        g_sink = g_sink + static_cast<size_t>(o.spec.spin->upper);
    } else if (ext == kObjExtUserDraw) {
        g_sink = g_sink + static_cast<size_t>(o.spec.userDraw->lastX);
    } else if (type == kObjTypeFormattedText || type == kObjTypeBoxFormattedText) {
        touch(o.spec.edit->buffer);
        // The text and its terminator must fit the record's size: with size 10, a length of 9
        // passes and 10 aborts.
        if (static_cast<long>(std::strlen(o.spec.edit->buffer)) >= o.spec.edit->size) std::abort();
    } else if (type == kObjTypeImage) {
        touch(o.spec.image->data, static_cast<long>(o.spec.image->widthBytes) * o.spec.image->height);
    } else if (type == kObjTypeText || type == kObjTypeBoxText) {
        touch(o.spec.textRecord->text);
        touch(o.spec.textRecord->templateText);
        touch(o.spec.textRecord->validation);
    } else if (type == kObjTypeIcon) {
        const VyrIconRecord *c = o.spec.icon;
        // Rows are rounded up to whole bytes: a width of 33 gives (33 + 7) / 8 = 5 bytes, so 33 by
        // 32 reads 160 bytes from both mask and data.
        long bytes = (static_cast<long>(c->iconW) + 7) / 8 * c->iconH;
        touch(c->mask, bytes);
        touch(c->data, bytes);
        touch(c->text);
    } else if (type == kObjTypeButton || type == kObjTypeString || type == kObjTypeTitle) {
        touch(o.spec.text);
    }
}

// Pre-order, as the forms walk a tree.
void walk(const VyrObject *root) {
    int16_t cur = 0;
    for (;;) {
        visit(root[cur]);
        if (root[cur].head != -1) {
            cur = root[cur].head;
            continue;
        }
        // Climbs until a sibling is found. The last child's next holds its parent, recognised by
        // the parent's tail pointing back. With root 0 (head 1, tail 2), object 1 leads to 2 as a
        // sibling; 2 leads to 0, whose tail is 2, so the walk ends there.
        for (;;) {
            if (cur == 0) return;
            int16_t next = root[cur].next;
            bool toParent = root[next].tail == cur;
            cur = next;
            if (!toParent) break;
        }
    }
}

// Names of the directory entries as the bytes claim them.
std::vector<std::string> entryNames(const uint8_t *data, size_t size) {
    std::vector<std::string> names;
    if (size < 6) return names;
    // The count is a signed 16-bit little-endian number at offset 4; zero or a negative value
    // yields no names.
    int n = static_cast<int16_t>(data[4] | data[5] << 8);
    for (int i = 0; i < n && i < 64; ++i) {
        // Entries are 32 bytes each after a 6-byte header, so entry 1 starts at 38 and needs at
        // least 48 bytes of input for its name.
        size_t p = 6 + 32 * static_cast<size_t>(i);
        if (p + 10 > size) break;
        const char *name = reinterpret_cast<const char *>(data + p);
        // A name with no zero byte among its 10 bytes is left out, since building a string from it
        // would read on beyond the field.
        if (std::memchr(name, '\0', 10)) names.emplace_back(name);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    pfSetMessageBoxHook(silentBox);
    const std::string &path = tempPath();
    if (path.empty()) return 0;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The fetches and walks run only when the loader accepts the bytes; a refused input goes
    // straight to the close.
    if (vyrRsrcOpen(path.c_str())) {
        for (StringId id : {0x00000000u, 0x00000001u, 0x00100000u, 0x00100002u, 0x00110000u, 0x07B40000u,
                            0x07B4000Eu, 0x15370001u, 0x15370039u, 0x00010000u})
            touch(vyrGetString(id));
        for (const std::string &name : entryNames(data, size)) {
            if (name == "ZSTR") continue;
            for (int16_t n = 0; n < 256; ++n) {
                const VyrObject *root = vyrRsrcTree(name.c_str(), n);
                // The first index without a tree ends the block; 256 bounds the work for one name.
                if (!root) break;
                walk(root);
                // Pairs with the successful vyrRsrcTree call of this round, after the last use of
                // root.
                vyrRsrcRelease(name.c_str());
            }
            VyrLibEntry copy{};
            if (vyrRsrcLoadCopy(&copy, name.c_str())) {
                for (int16_t n = 0; n < copy.count && n < 256; ++n) walk(vyrRsrcCopyTree(&copy, n));
                vyrRsrcFreeCopy(&copy);
            }
        }
    }
    // Runs after a refused open too, so no library stays open into the next input.
    vyrRsrcClose();
    return 0;
}
