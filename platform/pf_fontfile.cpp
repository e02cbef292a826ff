#include "platform/pf_fontfile.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace {
std::mutex g_configLock;
bool g_shared = false;  // the process's configuration is shared with the toolkit, and ended with it
}  // namespace

void pfFontConfigShare() {
    std::lock_guard<std::mutex> lock(g_configLock);
    g_shared = true;
}

void pfFontConfigEnd() {
    std::lock_guard<std::mutex> lock(g_configLock);
    if (!g_shared) return;
    // The toolkit destroys the configuration with its font database, if it
    // made one; what is left (all of it, when it did not) goes now.
    FcFini();
    g_shared = false;
}

std::vector<PfFontFile> pfType1FontFiles() {
    std::vector<PfFontFile> files;
    // The process's configuration where it is shared with the toolkit: one of
    // our own would parse every configuration file and font cache a second
    // time. Otherwise one of our own, so that nothing of it outlives the call.
    FcConfig *config = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_configLock);
        config = g_shared ? FcConfigReference(nullptr) : FcInitLoadConfigAndFonts();
    }
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetCreate();
    if (config && pattern && objects &&
        FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("Type 1")) &&
        FcObjectSetAdd(objects, FC_FILE) && FcObjectSetAdd(objects, FC_POSTSCRIPT_NAME)) {
        if (FcFontSet *set = FcFontList(config, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8 *file = nullptr, *name = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
                if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch) name = nullptr;
                files.push_back({reinterpret_cast<const char *>(file),
                                 name ? reinterpret_cast<const char *>(name) : std::string()});
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    if (config) FcConfigDestroy(config);

    std::sort(files.begin(), files.end(), [](const PfFontFile &a, const PfFontFile &b) { return a.path < b.path; });
    // A font installed under two paths (a link, or a second format) counts once.
    std::set<std::string> seen;
    std::vector<PfFontFile> unique;
    for (auto &f : files) {
        if (!f.postScriptName.empty() && !seen.insert(f.postScriptName).second) continue;
        unique.push_back(std::move(f));
    }
    return unique;
}
