#pragma once
// Reads one source into the library model; errors are "file:line: message".
#include <string>
#include <vector>

#include "tools/rsc/rsc_model.h"

namespace rsc {

void parseSource(const std::string &file, const std::string &text, Library &lib, std::vector<std::string> &errors);

}  // namespace rsc
