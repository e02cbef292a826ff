#pragma once
#include <string>
#include <vector>

// Where tests find their fixtures, the built programs and a scratch folder.
namespace testpaths {
std::string dataDir();          // tests/data in the source tree
std::string binDir();           // the program directory of the build
std::string sourceDir();
// A fresh empty folder under the system's temporary folder, removed at exit.
std::string scratchDir();
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &bytes);
// The names of the entries of a folder, sorted.
std::vector<std::string> fileNames(const std::string &dir);
}
