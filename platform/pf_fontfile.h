#pragma once
// The Type 1 font files installed on the system, as fontconfig knows them,
// for PostScript output that names or embeds them.
#include <string>
#include <vector>

struct PfFontFile {
    std::string path;
    std::string postScriptName;
};

// One file per PostScript name, in the order of their paths. Empty when the
// system's font configuration cannot be reached.
std::vector<PfFontFile> pfType1FontFiles();

// The process's font configuration, which the toolkit's font database reads
// too: shared from the start of a GUI session the platform owns (font files
// are then listed from it), and ended when the session has ended.
void pfFontConfigShare();
void pfFontConfigEnd();
