/*
 * Helps installer tests check the alerts a run shows, build zip and attribute bytes with chosen
 * fields, and look at the folders left on disk. AlertCapture hooks the shared message boxes and
 * opens an alert library; box texts are parsed once to pick an answer and again when a test asks
 * for the alerts. The answers sit in one global map behind a mutex and are emptied whenever a
 * capture is made, so captures share them. In the byte builders a negative override means the real
 * value is used, while other values are written as given.
 */
#include "tests/installer/ins_support.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/pf_system.h"
#include "tests/support/bytes.h"
#include "tests/support/test_paths.h"
#include "layer/core/vyrrsrc.h"

namespace fs = std::filesystem;

namespace instest {

namespace {

std::mutex g_lock;
std::map<uint32_t, int> g_answers;

// The test library's alerts show "A" and their id on the first line and
// their arguments on the next ones.
bool parseAlert(const std::string &text, Alert *alert) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Text without a newline still gives one line, so lines[0] exists; a newline at the end gives
    // a last, empty argument.
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    const std::string &head = lines[0];
    // Example: "A00000102" followed by a line "disk" gives id 0x102 and the argument "disk".
    // Exactly eight upper-case hex digits are required, so stoul cannot throw and the id fits 32
    // bits.
    if (head.size() != 9 || head[0] != 'A' || head.find_first_not_of("0123456789ABCDEF", 1) != std::string::npos)
        return false;
    *alert = Alert{static_cast<uint32_t>(std::stoul(head.substr(1), nullptr, 16)), {lines.begin() + 1, lines.end()}};
    return true;
}

// Boxes that are not alerts, and alerts without a stored answer, get their default button.
int answerById(const testsupport::Box &box) {
    Alert a;
    if (!parseAlert(box.text, &a)) return box.defaultButton;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_answers.find(a.id);
    return it == g_answers.end() ? box.defaultButton : it->second;
}

const std::string &libraryPath() {
    // The tool runs once per process. If it fails, the empty path is kept and later captures are
    // not ready either.
    static const std::string path = [] {
        std::string out = testpaths::scratchDir() + "/INSTALLTEST.LIB";
        std::string cmd = testpaths::binDir() + "/../tools/zelkrsc -o " + out + " " + testpaths::dataDir() +
                          "/installer/alerts.rsc";
        return std::system(cmd.c_str()) == 0 ? out : std::string();
    }();
    return path;
}

}  // namespace

AlertCapture::AlertCapture() {
    {
        // The inner block releases the lock before the library is built and opened.
        std::lock_guard<std::mutex> lock(g_lock);
        g_answers.clear();
    }
    testsupport::boxAnswerBy() = answerById;
    ready_ = !libraryPath().empty() && vyrRsrcOpen(libraryPath().c_str()) == 1;
}

AlertCapture::~AlertCapture() {
    if (ready_) vyrRsrcClose();
}

// Parses the whole box record anew at each call; each box appears either here or in others(), not
// in both.
std::vector<Alert> AlertCapture::alerts() const {
    std::vector<Alert> out;
    for (const testsupport::Box &b : testsupport::boxesSoFar()) {
        Alert a;
        if (parseAlert(b.text, &a)) out.push_back(a);
    }
    return out;
}

std::vector<uint32_t> AlertCapture::ids() const {
    std::vector<uint32_t> out;
    for (auto &a : alerts()) out.push_back(a.id);
    return out;
}

std::vector<std::string> AlertCapture::others() const {
    std::vector<std::string> out;
    for (const testsupport::Box &b : testsupport::boxesSoFar()) {
        Alert a;
        if (!parseAlert(b.text, &a)) out.push_back(b.text);
    }
    return out;
}

// Empties the box record only; stored answers stay.
void AlertCapture::clear() { testsupport::clearBoxes(); }

void AlertCapture::answer(uint32_t id, int button) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_answers[id] = button;
}

std::string hexId(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", id);
    return text;
}

std::string idsText(const std::vector<uint32_t> &ids) {
    std::string s;
    for (uint32_t id : ids) s += (s.empty() ? "" : " ") + hexId(id);
    return "[" + s + "]";
}

std::string le16(uint32_t v) { return testsupport::Bytes().le16(static_cast<uint16_t>(v)).s; }
std::string le32(uint32_t v) { return testsupport::Bytes().le32(v).s; }
// Low half first: 0x0000000100000002 becomes 02 00 00 00 01 00 00 00.
std::string le64(uint64_t v) { return le32(static_cast<uint32_t>(v)) + le32(static_cast<uint32_t>(v >> 32)); }

std::string deflateRaw(const std::string &data, int level) {
    z_stream s{};
    // Negative window bits give a bare deflate stream without the zlib header and trailer, the
    // form zip members hold.
    deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so a single deflate call with Z_FINISH can complete; total_out then
    // trims the rest.
    std::string out(deflateBound(&s, data.size()) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

uint32_t crcOf(const std::string &data) {
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
}

// Writes one local header with its data and no central directory. The checksum is taken from
// m.data even when a raw payload is stored in its place.
std::string zipBytes(const ZipMember &m) {
    const std::string payload = m.rawPayload ? m.payload : m.method == 8 ? deflateRaw(m.data) : m.data;
    const uint32_t crc = crcOf(m.data);
    // Flag 8 tells a reader that the checksum and sizes follow the data.
    const uint16_t flags = static_cast<uint16_t>(m.flags | (m.descriptor ? 8 : 0));
    // For 5 bytes of data and no override the size field is 5, or 0 when a descriptor follows; an
    // override of 9 is written in both cases.
    auto pick = [&](int64_t given, uint64_t actual) {
        return given >= 0 ? static_cast<uint32_t>(given) : m.descriptor ? 0u : static_cast<uint32_t>(actual);
    };
    std::string z = le32(0x04034B50) + le16(20) + le16(flags) + le16(m.method) + le32(0) +
                    le32(pick(m.crc, crc)) + le32(pick(m.compressedSize, payload.size())) +
                    le32(pick(m.size, m.data.size())) + le16(static_cast<uint32_t>(m.name.size())) +
                    le16(static_cast<uint32_t>(m.extra.size())) + m.name + m.extra + payload;
    if (m.descriptor) {
        // The format allows a descriptor with or without this signature, so the member chooses.
        if (m.descriptorSignature) z += le32(0x08074B50);
        z += le32(m.descriptorCrc >= 0 ? static_cast<uint32_t>(m.descriptorCrc) : crc);
        z += le32(static_cast<uint32_t>(payload.size()));
        z += le32(m.descriptorSize >= 0 ? static_cast<uint32_t>(m.descriptorSize) : static_cast<uint32_t>(m.data.size()));
    }
    return z;
}

std::string attributeList(const std::vector<std::pair<std::string, std::string>> &entries) {
    std::string body;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto &[name, value] = entries[i];
        // Example: name "AB" and value "xyz" make 10 bytes, padded to 12 so that the entry with
        // its 4-byte offset fills 16. The name length has one byte, so names must stay within 255.
        std::string entry = std::string(1, '\0') + static_cast<char>(name.size()) +
                            le16(static_cast<uint32_t>(value.size())) + name + std::string(1, '\0') + value;
        while ((entry.size() + 4) % 4 != 0) entry += '\0';
        // Distance to the next entry, counted from this field; 0 marks the last one.
        const uint32_t next = i + 1 < entries.size() ? static_cast<uint32_t>(entry.size() + 4) : 0;
        body += le32(next) + entry;
    }
    // The total counts its own 4 bytes: one 16-byte entry gives 20.
    return le32(static_cast<uint32_t>(body.size() + 4)) + body;
}

std::string attributeBlock(const std::string &list, uint16_t method, int64_t crc, int64_t size, int blockSizeChange) {
    const std::string data = method == 8 ? deflateRaw(list) : list;
    const std::string body = le32(size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(list.size())) +
                             le16(method) + le32(crc >= 0 ? static_cast<uint32_t>(crc) : crcOf(list)) + data;
    // blockSizeChange alters only the declared length: a 30-byte body with -2 declares 28 but
    // still carries 30.
    return le16(0x0009) + le16(static_cast<uint32_t>(static_cast<int>(body.size()) + blockSizeChange)) + body;
}

std::map<std::string, std::string> snapshot(const std::string &root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // An error ends the walk and keeps what was found, so an absent root gives an empty map.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(root).string();
        // Links are tested first because is_directory follows them and would report a link to a
        // folder as the folder.
        if (it->is_symlink()) out[rel] = "<link:" + fs::read_symlink(it->path()).string() + ">";
        else if (it->is_directory()) out[rel] = "<dir>";
        else out[rel] = testpaths::readFile(it->path().string());
    }
    return out;
}

std::vector<std::string> names(const std::string &folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto &entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes the result comparable.
    std::sort(out.begin(), out.end());
    return out;
}

bool haveProgram(const char *name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what system() gives, which on POSIX is a wait status: exit code 1 shows as 256, and 0
// still means success.
int shell(const std::string &command) { return std::system(command.c_str()); }

}  // namespace instest
