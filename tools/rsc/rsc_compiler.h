#pragma once
// The resource compiler: text sources in, one library file's bytes out.
#include <string>
#include <vector>

namespace rsc {

struct Source {
    std::string name;  // shown in messages as "name:line: ..."
    std::string text;
};

struct Result {
    bool ok = false;
    std::string bytes;                // the library file when ok
    std::string header;               // C++ names of the named ids when ok
    std::vector<std::string> errors;  // "file:line: message", in source order
};

Result compile(const std::vector<Source> &sources);

// Reads the files, compiles them and writes the library to outPath (through a
// temporary file, so a failed run leaves no half-written library), and the
// names header to headerPath when one is given. Either path may be empty. A
// header that would not change is left alone, so what includes it is not
// built again.
Result compileFiles(const std::vector<std::string> &paths, const std::string &outPath,
                    const std::string &headerPath = {});

}  // namespace rsc
