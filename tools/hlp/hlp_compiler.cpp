/*
 * Turns help sources into panels and panels into the bytes of the help file. hlpParse appends to
 * the caller's lists, so it can be called for one source after another and still notice an id used
 * in an earlier one. hlpWrite then packs the collected panels in list order and checks nothing, so
 * it relies on parses that reported no error.
 */
#include "tools/hlp/hlp_compiler.h"

#include <cstdlib>
#include <set>
#include <sstream>

namespace {
void put16(std::string &out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

bool hlpParse(const std::string &fileName, const std::string &source, std::vector<HlpPanel> &panels,
              std::vector<HlpError> &errors) {
    std::set<int> seen;
    for (const auto &p : panels) seen.insert(p.id);
    size_t before = errors.size();
    std::istringstream in(source);
    std::string line;
    int number = 0;
    HlpPanel *current = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (line.rfind("panel ", 0) == 0) {
            std::istringstream head(line.substr(6));
            std::string idText;
            head >> idText;
            char *end = nullptr;
            long id = std::strtol(idText.c_str(), &end, 10);
            std::string title;
            std::getline(head, title);
            title = trim(title);
            // A character left over behind the digits, as in "7x", makes *end nonzero.
            if (idText.empty() || *end || id < 1 || id > 32767) {
                errors.push_back({fileName, number, "a panel id is a number from 1 to 32767"});
                current = nullptr;
                continue;
            }
            // The faults from here on still let the panel be added, so its text lines are not
            // reported as stray.
            if (title.empty()) errors.push_back({fileName, number, "the panel has no title"});
            if (!seen.insert(static_cast<int>(id)).second) errors.push_back({fileName, number, "panel " + idText + " is defined twice"});
            if (title.size() > 200) errors.push_back({fileName, number, "the title is longer than 200 bytes"});
            panels.push_back({static_cast<int16_t>(id), title, {}});
            // Growing the vector can move its elements, so the pointer is renewed right after each
            // push_back.
            current = &panels.back();
            continue;
        }
        if (!current) {
            if (!trim(line).empty()) errors.push_back({fileName, number, "text before the first panel"});
            continue;
        }
        current->text += trim(line);
        current->text += '\n';
    }
    // Drops blank lines at both ends of a text. Panels from earlier sources are already trimmed
    // and stay as they are.
    for (auto &p : panels) p.text = trim(p.text);
    // The list may hold errors of earlier sources, so only its growth counts.
    return errors.size() == before;
}

std::string hlpWrite(const std::vector<HlpPanel> &panels) {
    std::string out = "ZHLP";
    put16(out, 1);
    put32(out, static_cast<uint32_t>(panels.size()));
    for (const auto &p : panels) {
        put16(out, static_cast<uint16_t>(p.id));
        put16(out, static_cast<uint16_t>(p.title.size()));
        out += p.title;
        put32(out, static_cast<uint32_t>(p.text.size()));
        out += p.text;
    }
    return out;
}
