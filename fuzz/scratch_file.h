#pragma once
// One file of a fuzz run's own under the temporary folder, removed at its end.
#include <filesystem>
#include <random>
#include <string>

struct FuzzScratchFile {
    std::filesystem::path file;
    FuzzScratchFile(const std::string &stem, const std::string &extension) {
        std::random_device random;
        file = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(random()) + extension);
    }
    ~FuzzScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
};
