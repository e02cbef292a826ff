// zelkhlp -o OUT.HLP source.hlp ...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/hlp/hlp_compiler.h"

int main(int argc, char **argv) {
    std::string out;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A final -o without a file name counts as a source, which leaves out empty and leads to
        // the usage text.
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else sources.push_back(a);
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: zelkhlp -o OUT.HLP source.hlp ...\n");
        return 2;
    }
    std::vector<HlpPanel> panels;
    std::vector<HlpError> errors;
    for (const auto &s : sources) {
        std::ifstream in(s, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", s.c_str());
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The result is not needed here: errors collect over all sources, so one run can list the
        // faults of several files.
        hlpParse(s, text.str(), panels, errors);
    }
    for (const auto &e : errors) std::fprintf(stderr, "%s:%d: %s\n", e.file.c_str(), e.line, e.message.c_str());
    if (!errors.empty()) return 1;
    // The bytes go to a neighbouring file that is renamed at the end, so a failed write leaves an
    // existing help file untouched.
    std::string tmp = out + ".tmp";
    {
        // The enclosing braces close the stream, and so flush it, before the rename.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        std::string bytes = hlpWrite(panels);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!o) {
            std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot be written\n", out.c_str());
        return 1;
    }
    return 0;
}
