#pragma once
// The system clipboard: formats are MIME types, data may be offered now and
// rendered only when some program asks for it.
#include <cstdint>
#include <string>
#include <vector>

// Called on the GUI thread when data of an offered format is wanted; it
// answers by pfClipSetData for the formats it has.
using PfClipRender = void (*)();
// Called when another program has taken the clipboard.
using PfClipLost = void (*)();

// Empties the clipboard and makes this program its owner for the given formats.
bool pfClipOffer(const std::vector<std::string> &mimeTypes, PfClipRender render, PfClipLost lost);
void pfClipAddFormat(const std::string &mimeType);
void pfClipSetData(const std::string &mimeType, const std::string &bytes);
void pfClipRelease();
// Stops asking the owner but leaves what it rendered on the clipboard, where
// the system may keep it once the program has ended.
void pfClipKeep();
bool pfClipOwned();
bool pfClipHas(const std::string &mimeType);
// The clipboard's data of a format; false when there is none.
bool pfClipData(const std::string &mimeType, std::string *bytes);
// Puts data on the clipboard as another program would (tests).
void pfClipSetForeign(const std::string &mimeType, const std::string &bytes);

// A unique new file in the system's temporary folder; its path, or "" on failure.
std::string pfTempFile(const char *prefix);
