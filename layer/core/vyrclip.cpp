#include "layer/core/vyrclip.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/pf_clip.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"

namespace {
VyrClipRenderCallback g_callback = nullptr;
std::map<std::string, int> g_atoms;  // registered names and their use counts
std::string g_transferFile;
std::string g_lastData;  // what flag 0 hands out stays alive until the next read

const char kPlainText[] = "VYRPlainText";
const char *const kMetafile = kVyrClipMetafile;
// The foreign worksheet format is the system's comma-separated text, which
// other programs offer and read under this type.
const char kCsv[] = "CSV";

// Private formats travel as MIME types of their own.
std::string mimeOf(const char *name) {
    if (!name) return {};
    if (std::strcmp(name, kPlainText) == 0) return "text/plain";
    if (std::strcmp(name, kMetafile) == 0) return "image/x-vyr-metafile";
    if (std::strcmp(name, kVyrClipWmf) == 0) return "image/x-wmf";
    if (std::strcmp(name, kVyrClipPng) == 0) return "image/png";
    if (std::strcmp(name, kCsv) == 0) return "text/csv";
    std::string m = "application/x-zelk-";
    for (const char *c = name; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.' ||
                     u == '_';
        if (plain) {
            m += static_cast<char>(u);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "+%02x", u);
            m += hex;
        }
    }
    return m;
}

// Other programs offer a Windows metafile under either name.
const char *const kWmfAlias = "image/wmf";

bool isPicture(const char *name) {
    return !std::strcmp(name, kMetafile) || !std::strcmp(name, kVyrClipWmf) || !std::strcmp(name, kVyrClipPng);
}

// The system's text formats are Unicode; the program's text is 8-bit.

bool known(const char *name) {
    if (!name) return false;
    if (!std::strcmp(name, kPlainText) || isPicture(name)) return true;
    return g_atoms.count(name) != 0;
}

void renderNow() { vyrClipNotify(2); }
void lostOwnership() {
    VyrClipRenderCallback cb = g_callback;
    g_callback = nullptr;
    if (cb) cb(1, nullptr);
}

uint32_t atomOf(const std::string &name) {
    // Stable small numbers: the position in the sorted table, from 0xC000 as system atoms are.
    uint32_t i = 0xC000;
    for (auto &[n, count] : g_atoms) {
        if (n == name) return i;
        ++i;
    }
    return 0;
}

bool writeTransfer(const std::string &bytes) {
    const char *path = vyrClipTransferFile();
    VyrFile f{};
    if (!*path || !vyrFileCreate(&f, path)) {
        vyrAlert(kAlertCannotWrite, 1, path);
        return false;
    }
    bool ok = bytes.empty() || vyrFileWrite(&f, bytes.data(), static_cast<int32_t>(bytes.size()));
    ok = vyrFileClose(&f) && ok;
    if (!ok) vyrAlert(kAlertCannotWrite, 1, path);
    return ok;
}
}  // namespace

const char *vyrClipTransferFile() {
    if (g_transferFile.empty()) g_transferFile = pfTempFile("zelk-clip");
    return g_transferFile.c_str();
}

void vyrClipEnd() {
    vyrClipNotify(4);
    if (!g_callback || !pfClipOwned()) return;
    vyrClipNotify(2);
    g_callback = nullptr;
    pfClipKeep();
}

void vyrClipTerm() {
    // A kept offer has let go of its owner already and stays on the clipboard.
    if (g_callback) vyrClipSetOwner(nullptr, 0);
    if (!g_transferFile.empty()) vyrFileDelete(g_transferFile.c_str());
    g_transferFile.clear();
}

uint32_t vyrClipRegisterFormat(const char *name) {
    if (!name || !*name) return 0;
    ++g_atoms[name];
    return atomOf(name);
}

void vyrClipUnregisterFormat(const char *name) {
    if (!name) return;
    auto it = g_atoms.find(name);
    if (it != g_atoms.end() && --it->second <= 0) g_atoms.erase(it);
}

uint32_t vyrClipFormatId(const char *name) {
    if (!name) return 0;
    if (!std::strcmp(name, kPlainText)) return 1;
    if (!std::strcmp(name, kMetafile)) return 3;
    return g_atoms.count(name) ? atomOf(name) : 0;
}

int vyrClipHasFormat(const char *name) {
    if (!known(name)) return 0;
    if (pfClipHas(mimeOf(name))) return 1;
    return !std::strcmp(name, kVyrClipWmf) && pfClipHas(kWmfAlias) ? 1 : 0;
}

int vyrClipSetOwner(VyrClipRenderCallback callback, int16_t) {
    if (!callback) {
        g_callback = nullptr;
        pfClipRelease();
        return 1;
    }
    // The old owner is forgotten first: it is not told that its offer went.
    g_callback = nullptr;
    if (!pfClipOffer({}, renderNow, lostOwnership)) return 0;
    g_callback = callback;
    return 1;
}

int vyrClipOfferFormat(const char *name) {
    if (!known(name) || !pfClipOwned()) return 0;
    pfClipAddFormat(mimeOf(name));
    return 1;
}

int vyrClipPutFile(const char *fileName, const char *formatName, int16_t flags) {
    uint32_t size = 0;
    if (!fileName || !vyrFileSize(fileName, &size) || size > 0x7FFFFFFF) {
        vyrAlert(kAlertCannotOpen, 1, fileName ? fileName : "");
        return 0;
    }
    std::string block;
    try {
        block.resize(static_cast<size_t>(size));
    } catch (...) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    VyrFile f{};
    if (!vyrFileOpen(&f, fileName, 'r')) {
        vyrAlert(kAlertCannotOpen, 1, fileName);
        return 0;
    }
    if (size > 0 && !vyrFileRead(&f, block.data(), static_cast<int32_t>(size))) {
        vyrFileClose(&f);
        vyrFileDelete(fileName);
        vyrAlert(kAlertCannotRead, 1, fileName);
        return 0;
    }
    vyrFileClose(&f);
    vyrFileDelete(fileName);
    // The system's text formats travel in the system's code page, which the
    // file already holds: the worksheet's writers convert at their edge.
    std::string data;
    if (flags == 1) {
        uint32_t n = static_cast<uint32_t>(block.size());
        char len[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
                       static_cast<char>((n >> 24) & 0xFF)};
        data.assign(len, 4);
        data += block;
    } else if (flags == 2) {
        data = block;
        data.push_back('\0');
    } else {
        data = block;
    }
    pfClipSetData(mimeOf(formatName), data);
    return 1;
}

int vyrClipGet(void *buffer, const char *formatName, int16_t flags) {
    if (!buffer || !known(formatName)) return 0;
    std::string data;
    if (!pfClipData(mimeOf(formatName), &data) &&
        (std::strcmp(formatName, kVyrClipWmf) != 0 || !pfClipData(kWmfAlias, &data)))
        return 0;
    std::string bytes;
    if (isPicture(formatName)) {
        bytes = data;
    } else if (flags == 1) {
        // Another program's data: the length must fit what is there.
        if (data.size() < 4) return 0;
        uint32_t n = static_cast<uint8_t>(data[0]) | static_cast<uint32_t>(static_cast<uint8_t>(data[1])) << 8 |
                     static_cast<uint32_t>(static_cast<uint8_t>(data[2])) << 16 |
                     static_cast<uint32_t>(static_cast<uint8_t>(data[3])) << 24;
        if (n > data.size() - 4) return 0;
        bytes = data.substr(4, n);
    } else if (flags == 2) {
        // Up to the first zero byte, or all of it when the terminator is missing.
        size_t z = data.find('\0');
        bytes = z == std::string::npos ? data : data.substr(0, z);
    } else {
        g_lastData = data;
        const char *p = g_lastData.data();
        std::memcpy(buffer, &p, sizeof p);
        return 1;
    }
    // Left in the other program's code page: the importer reading the file converts it.
    if (!writeTransfer(bytes)) return 0;
    std::snprintf(static_cast<char *>(buffer), kVyrClipFileMax, "%s", vyrClipTransferFile());
    return 1;
}

void vyrClipNotify(int16_t code) {
    if (g_callback) g_callback(code, nullptr);
}
