/*
 * Writes and removes the launchers of objects as freedesktop desktop entries, with one MIME
 * package file for each file extension they handle. pfDesktopWrite turns names, paths and patterns
 * into the entry's syntax and writes the MIME files first, then the entry. What it writes carries
 * a mark, and the remove functions delete a file only when they find that mark in it. The folders
 * come from the XDG environment variables, or from HOME where those are unset or not absolute.
 */
#include "platform/pf_desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char kMark[] = "X-Zelk-ObjectId";
const char kMimeMark[] = "<!-- written by zelk for ";

std::string home() {
    const char *h = std::getenv("HOME");
    return h && *h ? h : "/";
}

std::string dataHome() {
    const char *d = std::getenv("XDG_DATA_HOME");
    return d && *d == '/' ? d : home() + "/.local/share";
}

// Creates each missing level in turn: for "/a/b" the steps are "/", "/a" and "/a/b", and doubled
// slashes are skipped. A level that exists already is no error.
bool makeDirs(const std::string &path) {
    std::string sofar;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) {
            if (sofar.empty()) sofar = "/";
            continue;
        }
        sofar += (sofar.empty() || sofar.back() == '/' ? "" : "/") + part;
        if (mkdir(sofar.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// A value of a desktop entry: nothing in it can end the line or start a key.
std::string escapeValue(const std::string &v) {
    std::string out;
    for (char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ';': out += "\\;"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
            break;
        }
    }
    return out;
}

// The program in the Exec key: quoted, with the characters the shell rules
// reserve escaped, and field codes doubled so that none is taken for one.
std::string execValue(const std::string &program) {
    std::string q = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        if (c == '%') q += '%';
        if (static_cast<unsigned char>(c) >= 0x20) q += c;
    }
    q += "\"";
    std::string out;
    for (char c : q) out += (c == '\\') ? std::string("\\\\") : std::string(1, c);
    return out + " %F";
}

// Slashes and dots become "-", so the result is a single file name. Different ids can meet in one
// name: "a.b" and "a/b" both give a-b.
std::string safeName(const std::string &s) {
    std::string out;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += ok ? c : '-';
    }
    while (!out.empty() && out.front() == '-') out.erase(out.begin());
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "program" : out;
}

std::string lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// "*.ZTF" gives the type application/x-zelk-ztf; patterns that are not a plain extension give none.
std::string mimeTypeOf(const std::string &pattern) {
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
    std::string ext = lower(pattern.substr(2));
    for (char c : ext)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    return "application/x-zelk-" + ext;
}

// The temporary file lies in the same folder, so the rename replaces the old file in one step and
// readers never see a half-written one. The inner block closes the file before that. chmod sets
// the mode regardless of the umask.
bool writeAtomically(const std::string &path, const std::string &text, mode_t mode) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    chmod(tmp.c_str(), mode);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// lstat does not follow links, so a symbolic link counts as no regular file and is never removed.
bool isRegularNoLink(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file is named by extension alone, "*.ZTF" giving zelk-ztf.xml, so objects with the same
// pattern share it and the last writer's text stands.
std::string mimePath(const std::string &pattern) {
    std::string type = mimeTypeOf(pattern);
    return type.empty() ? std::string() : pfDesktopMimeDir() + "/zelk-" + type.substr(std::string("application/x-zelk-").size()) + ".xml";
}

// An empty path is what mimePath gives for a pattern without a type; nothing is removed then.
bool removeIfOurs(const std::string &path, const std::string &mark) {
    if (path.empty() || !isRegularNoLink(path)) return false;
    if (readAll(path).find(mark) == std::string::npos) return false;
    return std::remove(path.c_str()) == 0;
}
}  // namespace

std::string pfDesktopApplicationsDir() { return dataHome() + "/applications"; }

std::string pfDesktopDesktopDir() {
    const char *d = std::getenv("XDG_DESKTOP_DIR");
    return d && *d == '/' ? d : home() + "/Desktop";
}

std::string pfDesktopMimeDir() { return dataHome() + "/mime/packages"; }

// Returns the entry's path, or "" on failure; MIME files written before the failure stay. Patterns
// without a type are passed over.
std::string pfDesktopWrite(const PfDesktopEntry &e, bool onDesktop) {
    std::string dir = onDesktop ? pfDesktopDesktopDir() : pfDesktopApplicationsDir();
    if (!makeDirs(dir)) return {};
    std::string path = dir + "/zelk-" + safeName(e.objectId) + ".desktop";
    std::string types;
    for (const auto &p : e.patterns) {
        std::string t = mimeTypeOf(p);
        if (t.empty()) continue;
        types += t + ";";
        if (!makeDirs(pfDesktopMimeDir())) return {};
        // The prefix application/x-zelk- has 19 characters, so substr(19) leaves the bare
        // extension: ztf from application/x-zelk-ztf.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kMimeMark) + safeName(e.objectId) +
                          " -->\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"" + t + "\">\n    <glob pattern=\"*." + t.substr(19) +
                          "\"/>\n  </mime-type>\n</mime-info>\n";
        if (!writeAtomically(mimePath(p), xml, 0644)) return {};
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapeValue(e.name) + "\n";
    text += "Exec=" + execValue(e.program) + "\n";
    if (!e.directory.empty()) text += "Path=" + escapeValue(e.directory) + "\n";
    text += "Terminal=false\n";
    if (!types.empty()) text += "MimeType=" + types + "\n";
    text += std::string(kMark) + "=" + escapeValue(e.objectId) + "\n";
    // A launcher on the desktop must be executable to be trusted by file managers.
    if (!writeAtomically(path, text, onDesktop ? 0755 : 0644)) return {};
    return path;
}

bool pfDesktopRemove(const std::string &objectId) {
    // The mark must match the line pfDesktopWrite makes, escaping included. Its line end keeps the
    // id 12 from matching the entry of 123.
    std::string mark = std::string(kMark) + "=" + escapeValue(objectId) + "\n";
    std::string name = "/zelk-" + safeName(objectId) + ".desktop";
    bool any = removeIfOurs(pfDesktopApplicationsDir() + name, mark);
    // The removal stands left of ||, so the desktop folder is tried even after a success in the
    // applications folder.
    any = removeIfOurs(pfDesktopDesktopDir() + name, mark) || any;
    return any;
}

// Only the common beginning of the mark is looked for, so the file goes whichever object wrote it
// last.
bool pfDesktopRemovePattern(const std::string &pattern) { return removeIfOurs(mimePath(pattern), kMimeMark); }
