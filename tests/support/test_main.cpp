#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace {
std::string g_configDir;
void removeConfigDir() {
    std::error_code ec;
    if (!g_configDir.empty()) std::filesystem::remove_all(g_configDir, ec);
}
}  // namespace

int main(int argc, char **argv) {
    // Windows and painting work without a display on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The user's own settings are never read or written by a test: each test
    // program gets a configuration folder of its own.
    std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zelkcfg-XXXXXX";
    std::vector<char> dir(tmpl.begin(), tmpl.end());
    dir.push_back('\0');
    if (!std::getenv("XDG_CONFIG_HOME") && mkdtemp(dir.data())) {
        g_configDir = dir.data();
        setenv("XDG_CONFIG_HOME", dir.data(), 1);
        std::atexit(removeConfigDir);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
