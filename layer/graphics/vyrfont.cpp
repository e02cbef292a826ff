/*
 * Builds one process-wide list of the platform's font faces and answers lookups, name matching and
 * character measurements from it. screenEnumFonts has to succeed first: until then the lookups
 * report failure or fall back to index 0. The list and the metrics cache run in parallel, so one
 * font index addresses both. Measurements are made lazily at a fixed size and stored under a lock,
 * while character entries already measured are read without it.
 */
#include "layer/graphics/vyrfont.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_font.h"

namespace {

// A character entry packs advance, left edge and right gap (16 bits each)
// with a measured bit, so that a reader takes it in one atomic load.
constexpr uint64_t kMeasured = uint64_t{1} << 48;

// One per list entry, at the same index.
struct FontCache {
    uint64_t chars[256];  // 0: not measured yet
    int16_t measured;       // the font metrics below are valid
    int16_t metrics[5];
    // The platform's own face number, which runs ahead of the list index once a null face has been
    // skipped.
    int16_t platformFace;
};

constexpr double kCacheSize = 96.0;

VyrArray g_list{nullptr, static_cast<int32_t>(sizeof(VyrFontEntry)), 0};
bool g_built = false;
int16_t g_symbolIndex = 0;
FontCache *g_cache = nullptr;
// Measuring runs on worker threads too: one lock guards the cache entries.
std::mutex g_cacheMutex;
std::atomic<int32_t> g_measureCount{0};

// Clears all kVyrFontNameMax bytes first, so the result is terminated even when the name is cut at
// 31 characters, and a null name gives an empty string. The target must have room for the full
// size, however short the name.
void copyName(char *out, const char *name) {
    std::memset(out, 0, kVyrFontNameMax);
    for (int i = 0; name && i < kVyrFontNameMax - 1 && name[i]; ++i) out[i] = name[i];
}

// Saturates instead of wrapping: 40000.0 becomes 32767, not -25536.
int16_t clamp16(double v) {
    const int32_t r = vyrRound(v);
    return static_cast<int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
}

bool validFont(int16_t font) { return g_built && font >= 0 && font < g_list.count; }

const char *styledFace(int16_t style, const char *bold, const char *italic, const char *boldItalic,
                       const char *plain) {
    const bool b = (style & kVyrStyleBold) != 0;
    const bool i = (style & kVyrStyleItalic) != 0;
    return b && i ? boldItalic : i ? italic : b ? bold : plain;
}

}  // namespace

VyrArray *vyrFontList() { return g_built ? &g_list : nullptr; }

int32_t vyrFontCount() { return g_built ? g_list.count : 0; }

int16_t vyrSymbolFontIndex() { return g_symbolIndex; }

int screenEnumFonts() {
    if (g_built) return 1;
    g_symbolIndex = 0;
    const int n = pfFontCount();
    if (n <= 0) return 0;
    vyrArrayInit(&g_list, sizeof(VyrFontEntry));
    // Leaves an empty but usable list and g_built still false, so a later call starts over. The
    // symbol index is reset because the loop may already have set it.
    auto fail = [] {
        vyrAlertBeep(kAlertOutOfMemory);
        vyrArrayFree(&g_list);
        vyrArrayInit(&g_list, sizeof(VyrFontEntry));
        g_symbolIndex = 0;
        return 0;
    };
    // Font indices are int16_t, so the list stops at 32767 entries, the last at index 32766.
    for (int i = 0; i < n && g_list.count < 32767; ++i) {
        const PfFontFace *f = pfFontFace(i);
        if (!f) continue;
        VyrFontEntry e{};
        copyName(e.faceName, f->face);
        copyName(e.familyName, f->family);
        e.codePage = static_cast<int16_t>(f->codePage);
        // Keeps the low 16 bits as a signed value: 0x1FFFE is stored as -2.
        e.matchNumber = static_cast<int16_t>(f->matchNumber & 0xFFFF);
        e.flags = static_cast<uint8_t>(kVyrFontOutline | (f->fixedPitch ? kVyrFontFixedPitch : 0));
        if (!vyrArrayInsert(&g_list, g_list.count, &e)) return fail();
        // When several faces bear this name, the last one listed wins.
        if (std::strcmp(e.faceName, "Symbol Set") == 0) g_symbolIndex = static_cast<int16_t>(g_list.count - 1);
    }
    if (g_list.count == 0) return 0;
    auto *cache = static_cast<FontCache *>(vyrMalloc(static_cast<int32_t>(sizeof(FontCache) * g_list.count)));
    if (!cache) return fail();
    int16_t face = 0;
    // Must skip the same null faces as the first loop, or cache and list would drift apart. With
    // faces 0 and 2 present and 1 null, list index 1 gets platformFace 2.
    for (int i = 0; i < n && face < g_list.count; ++i) {
        if (!pfFontFace(i)) continue;
        FontCache &c = cache[face++];
        for (auto &entry : c.chars) entry = 0;
        c.measured = 0;
        c.platformFace = static_cast<int16_t>(i);
    }
    g_cache = cache;
    // Set only once list and cache both exist, because validFont relies on it before g_cache is
    // indexed.
    g_built = true;
    return 1;
}

int16_t vyrFontGet(int16_t index, VyrFontEntry *entry) {
    if (!validFont(index)) return -1;
    if (entry) std::memcpy(entry, vyrArrayAt(&g_list, index), sizeof(VyrFontEntry));
    return 0;
}

int16_t vyrFontName(int16_t index, char *name) {
    if (!validFont(index)) {
        if (name) name[0] = 0;
        return 0;
    }
    if (name) copyName(name, static_cast<const VyrFontEntry *>(vyrArrayAt(&g_list, index))->faceName);
    return 1;
}

// An exact, case-sensitive name match wins whatever the family. Otherwise only a name starting
// with '*' is matched, through the family's standard face; style matters for Helvetica and Times
// alone. Thus "*" with Times and the bold bit matches only "Times New Roman Bold".
int vyrFontMatch(int16_t style, int16_t family, const char *name, const char *face) {
    if (!name || !face) return 0;
    if (std::strcmp(name, face) == 0) return 1;
    if (name[0] != '*') return 0;
    const char *wanted = nullptr;
    switch (family) {
    case kVyrFamilyHelvetica:
        wanted = styledFace(style, "Helvetica Bold", "Helvetica Italic", "Helvetica Bold Italic", "Helvetica");
        break;
    case kVyrFamilyTimes:
        wanted = styledFace(style, "Times New Roman Bold", "Times New Roman Italic", "Times New Roman Bold Italic",
                            "Times New Roman");
        break;
    case kVyrFamilyCourier: wanted = "Courier"; break;
    case kVyrFamilySymbol: wanted = "Symbol Set"; break;
    default: return 0;
    }
    return std::strcmp(wanted, face) == 0;
}

// The first match in list order is returned. A result of 0 can mean either a match at index 0 or
// no match at all.
int16_t vyrFontFind(int16_t style, int16_t family, const char *name) {
    if (family == kVyrFamilyDefault || !g_built) return 0;
    for (int32_t i = 0; i < g_list.count; ++i)
        if (vyrFontMatch(style, family, name, static_cast<const VyrFontEntry *>(vyrArrayAt(&g_list, i))->faceName))
            return static_cast<int16_t>(i);
    return 0;
}

int16_t vyrFontResolve(int16_t index) { return validFont(index) ? index : 0; }

int vyrFontPlatformFace(int16_t index) { return validFont(index) ? g_cache[index].platformFace : 0; }

namespace {
// Each value goes through uint16_t before widening, since a negative one would otherwise
// sign-extend over its neighbours: -2 must occupy 16 bits as 0xFFFE. The measured bit keeps the
// entry distinct from 0 even when all three values are 0.
uint64_t pack(const int16_t v[3]) {
    return kMeasured | uint64_t{static_cast<uint16_t>(v[0])} | (uint64_t{static_cast<uint16_t>(v[1])} << 16) |
           (uint64_t{static_cast<uint16_t>(v[2])} << 32);
}
void unpack(uint64_t e, int16_t out[3]) {
    out[0] = static_cast<int16_t>(e & 0xFFFF);
    out[1] = static_cast<int16_t>((e >> 16) & 0xFFFF);
    out[2] = static_cast<int16_t>((e >> 32) & 0xFFFF);
}
}  // namespace

int vyrFontCachedChar(int16_t font, uint8_t character, int16_t out[3]) {
    if (!validFont(font) || !out) return 0;
    std::atomic_ref<uint64_t> entry(g_cache[font].chars[character]);
    // A measured entry never changes again (until the tests forget it): it
    // is read without the lock.
    uint64_t e = entry.load(std::memory_order_acquire);
    if (e & kMeasured) {
        unpack(e, out);
        return 1;
    }
    // Measured outside the lock: two threads may both measure, with one result.
    PfCharMetrics m;
    // A failed measurement leaves the entry at 0 and out untouched, so the next call tries again.
    if (!pfFontMeasureChar(g_cache[font].platformFace, kCacheSize, character, &m)) return 0;
    g_measureCount.fetch_add(1, std::memory_order_relaxed);
    const int16_t v[3] = {clamp16(m.advance), clamp16(m.leftEdge), clamp16(m.rightGap)};
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        // Looked at again under the lock, as another thread may have stored its result meanwhile;
        // that one is then kept and returned. Relaxed order is enough here because stores are made
        // under the same lock.
        e = entry.load(std::memory_order_relaxed);
        if (!(e & kMeasured)) {
            e = pack(v);
            entry.store(e, std::memory_order_release);
        }
    }
    unpack(e, out);
    return 1;
}

int vyrFontCachedMetrics(int16_t font, int16_t out[5]) {
    if (!validFont(font) || !out) return 0;
    FontCache &c = g_cache[font];
    {
        // The metrics span several words and cannot be loaded atomically, so even readers take the
        // lock and never see a half-written set. It is released before the slow platform call.
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        if (c.measured) {
            std::memcpy(out, c.metrics, sizeof c.metrics);
            return 1;
        }
    }
    PfFontMetrics m;
    if (!pfFontMeasure(c.platformFace, kCacheSize, &m)) return 0;
    g_measureCount.fetch_add(1, std::memory_order_relaxed);
    const int16_t v[5] = {clamp16(m.lowerAscent), clamp16(m.lowerDescent), clamp16(m.maxAscent),
                          clamp16(m.maxDescent), static_cast<int16_t>(m.slope)};
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    // Written without a second look at measured: a thread that got here first stored the same
    // font's metrics at the same size.
    std::memcpy(c.metrics, v, sizeof v);
    c.measured = 1;
    std::memcpy(out, c.metrics, sizeof c.metrics);
    return 1;
}

int32_t vyrFontMeasureCount() { return g_measureCount.load(std::memory_order_relaxed); }

// Leaves the list and platformFace alone, so font indices stay valid. A measurement under way in
// another thread can still store its result after this returns.
void vyrFontCacheForget() {
    if (!g_built) return;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    for (int32_t f = 0; f < g_list.count; ++f) {
        for (auto &entry : g_cache[f].chars) std::atomic_ref<uint64_t>(entry).store(0, std::memory_order_relaxed);
        g_cache[f].measured = 0;
    }
}
