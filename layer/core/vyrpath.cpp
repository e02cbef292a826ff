/*
 * Splits, joins and resolves paths and swaps their extensions. The std::string functions do the
 * work; their char overloads convert the arguments, call them and write the result through
 * putPath, which cuts it to the buffer. Those functions take only '/' as a separator, while
 * vyrPathResolve, which does its own joining, also takes a backslash and a leading drive.
 */
#include "layer/core/vyrpath.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "layer/core/vyralert.h"
#include "resources/layer_ids.h"

namespace {

constexpr size_t kPathChars = kVyrPathMax - 1;

void putPath(char *out, const std::string &s) {
    // The caller's buffer should hold kVyrPathMax bytes; a longer result is cut without notice.
    const size_t n = std::min(s.size(), kPathChars);
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }


bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The offset of the extension's dot in the last component, or npos when
// the component has no dot followed by at most 3 characters.
size_t extensionDot(const std::string &path) {
    // Looking for a dot and a slash together keeps a directory's dot out: in "/a.b/file" the last
    // match is the slash. "file." still counts, with an empty extension.
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.' || path.size() - dot - 1 > 3) return std::string::npos;
    return dot;
}

}  // namespace

void vyrPathSplit(const std::string &path, std::string *directory, std::string *name) {
    // Both "name" and "/name" leave the directory empty, and joining the parts again gives "/name"
    // for either.
    const size_t slash = path.rfind('/');
    if (directory) *directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (name) *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string vyrPathJoin(const std::string &directory, const std::string &name) {
    std::string s = directory;
    if (s.empty() || s.back() != '/') s += '/';
    return s + name;
}

bool vyrPathSameName(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Folds only ASCII letters; bytes from 128 up must match exactly.
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
    }
    return true;
}

std::string vyrPathChosen(const std::string &directory, const std::string &name) {
    return !name.empty() && name[0] == '/' ? name : vyrPathJoin(directory, name);
}

std::string vyrPathGetExt(const std::string &path) {
    const size_t dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string vyrPathSetExt(const std::string &path, const std::string &extension) {
    std::string p = path;
    // With "zgf", "a.html" becomes "a.html.zgf", as four characters after the dot are no extension
    // here.
    const size_t dot = extensionDot(p);
    if (dot == std::string::npos) p += '.';
    else if (vyrPathSameName(p.substr(dot + 1), extension)) return p;  // Linux names: "a.zgf" is not "a.ZGF"
    else p.resize(dot + 1);
    return p + extension;
}

void vyrPathSplit(const char *path, char *directory, char *name) {
    std::string dir, base;
    vyrPathSplit(std::string(path ? path : ""), &dir, &base);
    if (directory) putPath(directory, dir);
    if (name) putPath(name, base);
}

char *vyrPathJoin(char *out, const char *directory, const char *name) {
    if (!out) return out;
    putPath(out, vyrPathJoin(std::string(directory ? directory : ""), std::string(name ? name : "")));
    return out;
}

char *vyrPathGetExt(const char *path, char *extension) {
    if (!extension) return extension;
    putPath(extension, vyrPathGetExt(std::string(path ? path : "")));
    return extension;
}

char *vyrPathSetExt(char *path, const char *extension) {
    if (!path) return path;
    putPath(path, vyrPathSetExt(std::string(path), std::string(extension ? extension : "")));
    return path;
}

int vyrPathIsFloppy(const char *path) {
    if (!path) return 0;
    const char drive = path[0];
    return (drive == 'A' || drive == 'a' || drive == 'B' || drive == 'b') && path[1] == ':' ? 3 : 0;
}

void vyrPathResolve(char *out, const char *base, const char *relative) {
    if (!out) return;
    std::string rel = relative ? relative : "";
    std::string o = base ? base : "";
    if (!rel.empty() && isSeparator(rel[0])) rel.erase(0, 1);
    // Each component below brings its own '/', so one at the end of the base would be doubled. A
    // base of "/" becomes empty here.
    if (!o.empty() && isSeparator(o.back())) o.pop_back();
    // Only a leading letter and colon is a drive; elsewhere a colon is part of a name.
    const bool drive = o.size() >= 2 && isDriveLetter(o[0]) && o[1] == ':';
    size_t pos = 0;
    while (pos < rel.size()) {
        size_t end = pos;
        while (end < rel.size() && !isSeparator(rel[end])) ++end;
        const std::string component = rel.substr(pos, end - pos);
        if (component == "..") {
            // Going up from "/a/b" cuts at the last separator and leaves "/a". With no separator
            // left, a drive keeps its two characters and anything else becomes empty.
            const size_t cut = o.find_last_of("/\\");
            if (cut != std::string::npos) o.resize(cut);
            else o.resize(drive ? 2 : 0);
        } else if (component != ".") {
            o += '/';
            o += component;
        }
        pos = end < rel.size() ? end + 1 : end;
    }
    // An empty result stands for the root, and a bare drive gets its slash: "C:\x" with ".." ends
    // as "C:/".
    if (o.empty()) o.push_back('/');
    else if (drive && o.size() == 2) o += '/';
    putPath(out, o);
}

int vyrPathFits(const char *path) {
    // Same limit as putPath, so a path that passes is not cut there; null passes too.
    if (!path || std::strlen(path) <= kPathChars) return 1;
    vyrAlert(kAlertPathTooLong, 1, path, static_cast<int>(kPathChars));
    return 0;
}
