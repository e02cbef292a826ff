// zelkrsc [-o OUT.LIB] [--header OUT.h] source.rsc ...: compiles the sources
// of one resource library, and writes the names of their ids for the code.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/rsc/rsc_compiler.h"

int main(int argc, char **argv) {
    std::string out, header;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) out = argv[++i];
        else if (std::strcmp(argv[i], "--header") == 0 && i + 1 < argc) header = argv[++i];
        else sources.push_back(argv[i]);
    }
    if ((out.empty() && header.empty()) || sources.empty()) {
        std::fprintf(stderr, "usage: zelkrsc [-o OUT.LIB] [--header OUT.h] source.rsc ...\n");
        return 2;
    }
    rsc::Result r = rsc::compileFiles(sources, out, header);
    for (auto &e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return r.ok ? 0 : 1;
}
