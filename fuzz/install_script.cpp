// fuzz-libs: installer_lib
// Bytes as an install script, run by the install worker against a target
// folder of its own, from a source folder with a few files and a zip. Nothing
// may be written outside the target but desktop entries in their own folders,
// and the source must stay as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "installer/inslog.h"
#include "installer/insscript.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"

namespace fs = std::filesystem;

namespace {

std::string g_root, g_source, g_target, g_data, g_desktop;
std::map<std::string, uintmax_t> g_sourceFiles;

int answerDefault(const std::string &, const std::string &, const std::vector<std::string> &, int def) { return def; }

void write(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A stored zip of one member, as the installer's "cc" extracts it.
std::string storedZip(const std::string &name, const std::string &data) {
    auto le16 = [](std::string &s, unsigned v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8 & 0xFF);
    };
    auto le32 = [&](std::string &s, uint32_t v) {
        le16(s, v & 0xFFFF);
        le16(s, v >> 16);
    };
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc = ~crc;
    std::string local;
    le32(local, 0x04034b50);
    for (unsigned v : {20u, 0u, 0u, 0u, 0u}) le16(local, v);
    le32(local, crc);
    le32(local, static_cast<uint32_t>(data.size()));
    le32(local, static_cast<uint32_t>(data.size()));
    le16(local, static_cast<unsigned>(name.size()));
    le16(local, 0);
    local += name + data;
    std::string central;
    le32(central, 0x02014b50);
    for (unsigned v : {20u, 20u, 0u, 0u, 0u, 0u}) le16(central, v);
    le32(central, crc);
    le32(central, static_cast<uint32_t>(data.size()));
    le32(central, static_cast<uint32_t>(data.size()));
    le16(central, static_cast<unsigned>(name.size()));
    for (unsigned v : {0u, 0u, 0u, 0u}) le16(central, v);
    le32(central, 0);
    le32(central, 0);
    central += name;
    std::string end;
    le32(end, 0x06054b50);
    for (unsigned v : {0u, 0u, 1u, 1u}) le16(end, v);
    le32(end, static_cast<uint32_t>(central.size()));
    le32(end, static_cast<uint32_t>(local.size()));
    le16(end, 0);
    return local + central + end;
}

bool under(const std::string &path, const std::string &folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Every entry of the sandbox lies in the target or the desktop folders, or is
// a source file as it was; a link anywhere is a fault too.
void checkSandbox() {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(g_root, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string p = it->path().string();
        if (it->is_symlink()) std::abort();
        if (under(p, g_target) || under(p, g_data) || under(p, g_desktop) || p == g_source) continue;
        auto found = g_sourceFiles.find(p);
        if (found == g_sourceFiles.end()) std::abort();
        if (it->is_regular_file() && fs::file_size(p) != found->second) std::abort();
    }
}

void emptyFolder(const std::string &folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pfSetMessageBoxHook(answerDefault);
    vyrRsrcOpen((pfProgramDir() + "/../bin/INSTALL.LIB").c_str());
    std::random_device seed;
    g_root = (fs::temp_directory_path() / ("zelk-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed())))
                 .string();
    // The target lies deep, so that a path that climbs out of it lands in the sandbox.
    g_source = g_root + "/source";
    g_target = g_root + "/a/b/c/target";
    g_data = g_root + "/data";
    g_desktop = g_root + "/desktop";
    fs::create_directories(g_source + "/SUB");
    write(g_source + "/A.TXT", "a text");
    write(g_source + "/B.DLL", "a library");
    write(g_source + "/ZELK.EXE", "a program");
    write(g_source + "/SUB/C.TXT", "in a folder");
    write(g_source + "/DATA.ZIP", storedZip("DATA.SRC", "zipped data"));
    write(g_source + "/NOTZIP.ZIP", "PK not a zip");
    for (const auto &e : fs::recursive_directory_iterator(g_source))
        g_sourceFiles[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
    for (const std::string &dir : {g_root + "/a/b/c", g_data, g_desktop}) g_sourceFiles[dir] = 0;
    g_sourceFiles[g_root + "/a"] = 0;
    g_sourceFiles[g_root + "/a/b"] = 0;
    setenv("XDG_DATA_HOME", g_data.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", g_desktop.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
        vyrRsrcClose();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    emptyFolder(g_target);
    emptyFolder(g_data);
    emptyFolder(g_desktop);
    InstallContext ctx{};
    std::snprintf(ctx.source, sizeof ctx.source, "%s", g_source.c_str());
    std::snprintf(ctx.target, sizeof ctx.target, "%s", g_target.c_str());
    ctx.update = static_cast<int16_t>(size > 0 && data[0] == 'u');
    if (insSplitLines(&ctx.lines, reinterpret_cast<const char *>(data), size, 0) == 1 && installLogOpen(&ctx))
        installThread(&ctx);
    installLogClose(&ctx);
    vyrArrayFree(&ctx.lines);
    vyrArrayFree(&ctx.oldLog);
    checkSandbox();
    return 0;
}
