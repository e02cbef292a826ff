#pragma once
// The help compiler: text panels to the help file the program shows.
//
// Source: lines "panel ID TITLE" start a panel; the lines after it, up to the
// next panel, are its text, blank lines between paragraphs; "#" at the start
// of a line is a comment. Output: "ZHLP", version 1 (16-bit), the panel
// count (32-bit), then per panel its id (16-bit signed), title (16-bit length
// and bytes) and text (32-bit length and bytes); little-endian, UTF-8 texts.
#include <cstdint>
#include <string>
#include <vector>

struct HlpPanel {
    int16_t id;
    std::string title;
    std::string text;
};

struct HlpError {
    std::string file;
    int line;
    std::string message;
};

// Adds the panels of one source; false with errors appended when it is faulty.
bool hlpParse(const std::string &fileName, const std::string &source, std::vector<HlpPanel> &panels,
              std::vector<HlpError> &errors);
std::string hlpWrite(const std::vector<HlpPanel> &panels);
