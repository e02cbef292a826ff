#pragma once
// Shared pieces of the installer's tests: the alert library and the capture
// of alerts, zip members made byte by byte, and snapshots of folders.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/boxes.h"

namespace instest {

struct Alert {
    uint32_t id;
    std::vector<std::string> args;
};

// While it lives, the installer's test library is loaded and every message
// box is recorded instead of shown. Alerts are answered with the answer set
// for their id, else with their default button.
class AlertCapture {
public:
    AlertCapture();
    ~AlertCapture();
    AlertCapture(const AlertCapture &) = delete;
    AlertCapture &operator=(const AlertCapture &) = delete;

    bool ready() const { return ready_; }
    std::vector<Alert> alerts() const;
    std::vector<uint32_t> ids() const;
    // Boxes that were no alert of the library (internal errors, traces).
    std::vector<std::string> others() const;
    void clear();
    void answer(uint32_t id, int button);

private:
    testsupport::BoxRecorder boxes_;
    bool ready_ = false;
};

std::string hexId(uint32_t id);
std::string idsText(const std::vector<uint32_t> &ids);

// Little-endian fields.
std::string le16(uint32_t v);
std::string le32(uint32_t v);
std::string le64(uint64_t v);
std::string deflateRaw(const std::string &data, int level = 6);
uint32_t crcOf(const std::string &data);

// One zip member made by hand: a local header, its data and, when asked,
// a data descriptor. Fields left at -1 take the true values (zero in the
// header when a descriptor follows).
struct ZipMember {
    std::string name = "MEMBER.TXT";
    uint16_t flags = 0;
    uint16_t method = 8;
    std::string data{};
    std::string extra{};
    bool rawPayload = false;  // payload holds the bytes after the header as they stand
    std::string payload{};
    int64_t crc = -1, compressedSize = -1, size = -1;
    bool descriptor = false;  // sets flag bit 3 and appends a descriptor
    bool descriptorSignature = true;
    int64_t descriptorCrc = -1, descriptorSize = -1;
};
std::string zipBytes(const ZipMember &member);

// An attribute list of name/value entries, and the extra-field block that
// carries it, stored (method 0) or deflated (8).
std::string attributeList(const std::vector<std::pair<std::string, std::string>> &entries);
std::string attributeBlock(const std::string &list, uint16_t method, int64_t crc = -1, int64_t size = -1,
                           int blockSizeChange = 0);

// Every entry below root by relative path: files by content, folders as
// "<dir>", links as "<link:target>".
std::map<std::string, std::string> snapshot(const std::string &root);
// Names in one folder, sorted.
std::vector<std::string> names(const std::string &folder);

bool haveProgram(const char *name);
int shell(const std::string &command);

}  // namespace instest
