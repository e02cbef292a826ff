/*
 * Turns requests for program objects and file associations into desktop entries, written and
 * removed through the pfDesktop calls. An object is known by its id: creation removes the entry of
 * that id before writing the new one, and destruction takes the same id. File filters arrive as
 * one comma-separated string, split the same way for creating and for removing.
 */
#include "layer/core/vyrwps.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "platform/pf_desktop.h"
#include "platform/pf_system.h"
#include "platform/pf_text.h"
#include "layer/core/vyrmem.h"

namespace {
int32_t g_nextHandle = 1;

std::string text(const char *s) { return s ? s : ""; }

// Blanks around an item are cut and blank items dropped: "*.a, ,*.b" gives "*.a" and "*.b". Null
// gives an empty list.
std::vector<std::string> listOf(const char *s) {
    std::vector<std::string> out;
    std::istringstream in(text(s));
    std::string item;
    while (std::getline(in, item, ',')) {
        size_t b = item.find_first_not_of(' ');
        size_t e = item.find_last_not_of(' ');
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}
}  // namespace

std::string vyrWpsSetupString(const char *program, const char *startupDir, const char *objectId, const char *filters,
                              const char *types) {
    std::string s = "EXENAME=" + text(program) + ";STARTUPDIR=" + text(startupDir) + ";OBJECTID=" + text(objectId) +
                    ";ASSOCFILTER=" + text(filters) + ";ASSOCTYPE=" + text(types) + ";PROGTYPE=PM";
    return s.size() > 511 ? std::string() : s;
}

int32_t vyrWpsCreateProgram(const char *title, const char *program, const char *startupDir, const char *location,
                            const char *objectId, const char *filters, const char *types) {
    // Built here only for its length: the fixed keys keep it from being empty otherwise, so ""
    // means too long. The types count towards the limit although they are not written.
    if (vyrWpsSetupString(program, startupDir, objectId, filters, types).empty()) return 0;
    // Checked before the old entry is removed, so a call refused here leaves it in place.
    if (!program || program[0] != '/' || !objectId || !*objectId) return 0;
    PfDesktopEntry e;
    e.name = pfCharsetToUtf8(text(title).data(), text(title).size());
    e.program = program;
    e.directory = text(startupDir);
    e.objectId = objectId;
    e.patterns = listOf(filters);
    // Only the desktop and the applications menu: nothing here starts the program at login.
    bool onDesktop = location && std::strcmp(location, "<WP_DESKTOP>") == 0;
    pfDesktopRemove(objectId);  // an object of the same id is replaced
    if (pfDesktopWrite(e, onDesktop).empty()) return 0;
    // A running count from 1, which leaves 0 free to mean failure.
    return g_nextHandle++;
}

int vyrWpsDestroyObject(const char *objectId) {
    if (!objectId || std::strcmp(objectId, "<WP_DESKTOP>") == 0) return 0;
    return pfDesktopRemove(objectId) ? 1 : 0;
}

int vyrWpsDeleteAssocType(const char *) {
    // Types are not written as entries of their own: file associations go by pattern here.
    return 1;
}

int vyrWpsDeleteAssocFilter(const char *filter) {
    int any = 0;
    // Each pattern is tried even after one has succeeded; a single removal is enough for 1.
    for (const std::string &p : listOf(filter)) any |= pfDesktopRemovePattern(p) ? 1 : 0;
    return any;
}

void vyrNoOp() {}
void *vyrPassPtr(void *pointer) { return pointer; }

void vyrSysColor(int16_t item, VyrRgb *rgb) {
    if (item != 1 || !rgb) return;
    // Packed as 0xRRGGBB: 0xC0A080 gives 192, 160 and 128.
    uint32_t c = pfDialogBackground();
    rgb->red = static_cast<uint8_t>(c >> 16);
    rgb->green = static_cast<uint8_t>(c >> 8);
    rgb->blue = static_cast<uint8_t>(c);
}
