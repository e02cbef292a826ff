// The font tables of PostScript output: the system's Type 1 font files and
// the font map, and the copying of a font file into the output.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_fontfile.h"
#include "layer/graphics/vyrps.h"

namespace {

constexpr int32_t kHeaderBytes = 4096;
constexpr size_t kNameChars = kVyrPsNameMax - 1;

VyrArray g_fontFiles{nullptr, sizeof(VyrPsFontFile), 0};
VyrArray g_fontMap{nullptr, sizeof(VyrPsFontMapEntry), 0};
// The map is loaded by whichever thread first needs it.
std::mutex g_mapLock;
// So are the system's font files: most runs write no PostScript, and the
// list reads the header of every Type 1 file installed.
std::mutex g_filesLock;
std::atomic<bool> g_filesPending{false};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Letters and "-": what the font map's names are made of.
bool isMapNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

// Characters PostScript reads as part of a name: a name written after "/"
// or in a comment can then never end the line or start other code.
bool isPsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && !std::strchr("()<>[]{}/%", c);
}

void copyName(char out[kVyrPsNameMax], std::string_view name) {
    const size_t n = name.size() < kNameChars ? name.size() : kNameChars;
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

// A name fit for the output: every other character becomes "-".
std::string psSafe(std::string_view name) {
    std::string s(name.substr(0, kNameChars));
    for (char &c : s)
        if (!isPsNameChar(c)) c = '-';
    return s;
}

void freeFontFiles() {
    for (int32_t i = 0; i < g_fontFiles.count; ++i)
        vyrFree(static_cast<VyrPsFontFile *>(vyrArrayAt(&g_fontFiles, i))->path);
    vyrArrayFree(&g_fontFiles);
}

// One map line: 1 an entry, 0 a line to skip, -1 the end of the map.
int mapLine(const char *line, VyrPsFontMapEntry *entry) {
    if (!isMapNameChar(line[0])) return 0;
    size_t i = 0;
    while (line[i] && isMapNameChar(line[i]) && i < kNameChars) ++i;
    const std::string_view pm(line, i);
    if (!isBlank(line[i])) return -1;
    while (isBlank(line[i])) ++i;
    if (!isMapNameChar(line[i])) return -1;
    const size_t start = i;
    while (line[i] && isMapNameChar(line[i]) && i - start < kNameChars) ++i;
    copyName(entry->pmName, pm);
    copyName(entry->postScriptName, std::string_view(line + start, i - start));
    entry->resident = std::strstr(line, "#res") ? 1 : 0;
    return 1;
}

// With the map's lock held.
int32_t readMap(const char *path) {
    VyrFile file{};
    if (!vyrFileOpen(&file, path, 'r')) return -1;
    vyrArrayFree(&g_fontMap);
    char line[256];
    while (vyrFileGets(&file, line, sizeof line)) {
        VyrPsFontMapEntry entry{};
        const int r = mapLine(line, &entry);
        if (r < 0) break;
        if (r == 0) continue;
        if (!vyrArrayInsert(&g_fontMap, 0, &entry)) {
            vyrAlertBeep(kAlertOutOfMemory);
            break;
        }
    }
    vyrFileClose(&file);
    return g_fontMap.count;
}

// Where a name starts after a key such as "/FullName", or npos.
size_t after(std::string_view text, std::string_view key) {
    const size_t at = text.find(key);
    return at == std::string_view::npos ? at : at + key.size();
}

}  // namespace

int vyrPsFontHeader(const uint8_t *bytes, int32_t size, char fullName[kVyrPsNameMax],
                    char postScriptName[kVyrPsNameMax]) {
    if (!bytes || size <= 0 || !fullName || !postScriptName) return 0;
    const std::string_view text(reinterpret_cast<const char *>(bytes), static_cast<size_t>(size));
    size_t p = after(text, "/FullName");
    if (p == std::string_view::npos) return 0;
    while (p < text.size() && isBlank(text[p])) ++p;
    if (p >= text.size() || text[p] != '(') return 0;
    ++p;
    std::string full;
    while (p < text.size() && full.size() < kNameChars && text[p] != ')' && text[p] != '\r' && text[p] != '\n') {
        full += isBlank(text[p]) ? '-' : text[p];
        ++p;
    }
    if (full.empty()) return 0;

    std::string name;
    p = after(text, "/FontName");
    if (p != std::string_view::npos) {
        while (p < text.size() && isBlank(text[p])) ++p;
        if (p < text.size() && text[p] == '/') ++p;
        while (p < text.size() && name.size() < kNameChars && isPsNameChar(text[p])) name += text[p++];
    }
    copyName(fullName, full);
    copyName(postScriptName, name.empty() ? psSafe(full) : name);
    return 1;
}

namespace {
int addFontFile(const char *path) {
    if (!path) return 0;
    uint32_t size = 0;
    VyrFile file{};
    if (!vyrFileSize(path, &size) || size == 0 || !vyrFileOpen(&file, path, 'r')) return 0;
    const int32_t n = size < static_cast<uint32_t>(kHeaderBytes) ? static_cast<int32_t>(size) : kHeaderBytes;
    uint8_t header[kHeaderBytes];
    const int read = vyrFileRead(&file, header, n);
    vyrFileClose(&file);
    VyrPsFontFile entry{};
    if (!read || !vyrPsFontHeader(header, n, entry.fullName, entry.postScriptName)) return 0;
    if (!vyrStrSet(&entry.path, path) || !vyrArrayInsert(&g_fontFiles, 0, &entry)) {
        vyrFree(entry.path);
        vyrAlertBeep(kAlertOutOfMemory);
        return -1;
    }
    return 1;
}

void listPendingFontFiles() {
    if (!g_filesPending.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(g_filesLock);
    if (!g_filesPending.load(std::memory_order_relaxed)) return;
    // Out of memory keeps the list built so far.
    for (const PfFontFile &f : pfType1FontFiles())
        if (addFontFile(f.path.c_str()) < 0) break;
    g_filesPending.store(false, std::memory_order_release);
}
}  // namespace

int vyrFontListAddFile(const char *path) {
    listPendingFontFiles();
    return addFontFile(path);
}

void vyrFontListInit() {
    freeFontFiles();
    g_filesPending = true;
}

void vyrFontListFree() {
    g_filesPending = false;
    freeFontFiles();
    std::lock_guard<std::mutex> lock(g_mapLock);
    vyrArrayFree(&g_fontMap);
}

VyrArray *vyrPsFontFiles() {
    listPendingFontFiles();
    return &g_fontFiles;
}

int32_t vyrFontMapRead(const char *path) {
    if (!path) return -1;
    std::lock_guard<std::mutex> lock(g_mapLock);
    return readMap(path);
}

int32_t vyrFontMapCount() {
    std::lock_guard<std::mutex> lock(g_mapLock);
    return g_fontMap.count;
}

void vyrPsFontLookup(const char *pmName, char postScriptName[kVyrPsNameMax], int16_t *resident) {
    std::string pm(pmName ? pmName : "");
    for (char &c : pm)
        if (isBlank(c)) c = '-';
    pm = pm.substr(0, kNameChars);
    {
        std::lock_guard<std::mutex> lock(g_mapLock);
        if (g_fontMap.count == 0) readMap("PSFMAP.TXT");
        for (int32_t i = 0; i < g_fontMap.count; ++i) {
            const auto *e = static_cast<const VyrPsFontMapEntry *>(vyrArrayAt(&g_fontMap, i));
            if (pm == e->pmName) {
                copyName(postScriptName, e->postScriptName);
                *resident = e->resident;
                return;
            }
        }
    }
    listPendingFontFiles();
    for (int32_t i = 0; i < g_fontFiles.count; ++i) {
        const auto *f = static_cast<const VyrPsFontFile *>(vyrArrayAt(&g_fontFiles, i));
        if (pm == f->fullName) {
            copyName(postScriptName, f->postScriptName);
            *resident = 0;
            return;
        }
    }
    copyName(postScriptName, psSafe(pm));
    *resident = 1;
}

namespace {

// Reads from a font file, counting what is left of it, so that no length
// the file states is trusted beyond its end.
struct FontReader {
    VyrFile file{};
    uint32_t left = 0;

    bool read(void *buffer, uint32_t n) {
        if (n > left || !vyrFileRead(&file, buffer, static_cast<int32_t>(n))) return false;
        left -= n;
        return true;
    }
};

enum class Copy { ok, readFailed, writeFailed };

Copy copyBytes(FontReader &in, VyrFile *out, uint32_t n) {
    uint8_t block[4096];
    while (n > 0) {
        const uint32_t k = n < sizeof block ? n : static_cast<uint32_t>(sizeof block);
        if (!in.read(block, k)) return Copy::readFailed;
        if (!vyrFileWrite(out, block, static_cast<int32_t>(k))) return Copy::writeFailed;
        n -= k;
    }
    return Copy::ok;
}

Copy copyHex(FontReader &in, VyrFile *out, uint32_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    uint8_t block[40];
    char line[82];
    while (n > 0) {
        const uint32_t k = n < sizeof block ? n : static_cast<uint32_t>(sizeof block);
        if (!in.read(block, k)) return Copy::readFailed;
        for (uint32_t i = 0; i < k; ++i) {
            line[2 * i] = kDigits[block[i] >> 4];
            line[2 * i + 1] = kDigits[block[i] & 15];
        }
        line[2 * k] = '\r';
        line[2 * k + 1] = '\n';
        if (!vyrFileWrite(out, line, static_cast<int32_t>(2 * k + 2))) return Copy::writeFailed;
        n -= k;
    }
    return Copy::ok;
}

// Segments: 0x80, a type (1 text, 2 binary, 3 end), for 1 and 2 a 32-bit
// little-endian length and the data. A file that ends before the end
// segment, or holds anything else, is malformed.
Copy copySegments(FontReader &in, VyrFile *out) {
    for (;;) {
        uint8_t head[2];
        if (!in.read(head, 2) || head[0] != 0x80) return Copy::readFailed;
        if (head[1] == 3) return Copy::ok;
        if (head[1] != 1 && head[1] != 2) return Copy::readFailed;
        uint8_t b[4];
        if (!in.read(b, 4)) return Copy::readFailed;
        const uint32_t length = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        if (length > in.left) return Copy::readFailed;
        const Copy r = head[1] == 1 ? copyBytes(in, out, length) : copyHex(in, out, length);
        if (r != Copy::ok) return r;
    }
}

}  // namespace

int vyrPsCopyFont(VyrFile *out, const char *fontPath) {
    if (!out || !fontPath) return -1;
    FontReader in;
    if (!vyrFileSize(fontPath, &in.left) || !vyrFileOpen(&in.file, fontPath, 'r')) {
        vyrAlert(kAlertFontOpen, 1, fontPath);
        return 0;
    }
    Copy r = Copy::ok;
    if (in.left > 0) {
        uint8_t first = 0;
        if (!vyrFileRead(&in.file, &first, 1) || !vyrFileSeek(&in.file, 0, 0)) r = Copy::readFailed;
        else if (first == 0x80) r = copySegments(in, out);
        else r = copyBytes(in, out, in.left);
    }
    vyrFileClose(&in.file);
    if (r == Copy::readFailed) {
        vyrAlert(kAlertFontRead, 1, fontPath);
        return 0;
    }
    return r == Copy::ok ? 1 : -1;
}
