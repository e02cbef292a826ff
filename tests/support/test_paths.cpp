/*
 * Gives tests their folders and plain file access. The three fixed folders come from preprocessor
 * macros, while scratch folders are created on request and noted in one shared list, whose
 * destructor deletes them when the program ends.
 */
#include "tests/support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace testpaths {
std::string dataDir() { return ZELK_TEST_DATA_DIR; }
std::string binDir() { return ZELK_BIN_DIR; }
std::string sourceDir() { return ZELK_SOURCE_DIR; }

namespace {
struct ScratchDirs {
    std::vector<fs::path> dirs;
    ~ScratchDirs() {
        std::error_code ec;
        for (auto &d : dirs) fs::remove_all(d, ec);
    }
};
ScratchDirs scratch;
}

std::string scratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "zelktest-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer with a
    // terminator. On failure the caller gets an empty string and nothing is noted for removal.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return {};
    scratch.dirs.emplace_back(buf.data());
    return buf.data();
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> fileNames(const std::string &dir) {
    std::vector<std::string> v;
    for (const auto &e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    // A directory iterator promises no order, so sorting makes the result comparable.
    std::sort(v.begin(), v.end());
    return v;
}
}
