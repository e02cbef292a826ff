// fuzz-libs: installer_lib
// Reads bytes as a zip file's first member, and any attribute list it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "installer/zipextract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> member, list;
    ZipResult r = unzipMemberFromMemory(data, size, &member, &list);
    if (r == kZipOk && !list.empty()) {
        // What the reader let through must split cleanly.
        std::vector<ZipAttribute> entries;
        if (!zipParseAttributes(list.data(), list.size(), &entries)) std::abort();
    }
    if (r != kZipOk && !member.empty()) std::abort();  // a failed member leaves nothing
    // The same bytes as an attribute list of their own.
    zipParseAttributes(data, size, nullptr);
    return 0;
}
