#include "platform/pf_fontfile.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <type_traits>

namespace {

// fontconfig is reached through its shared library at run time: Qt loads it
// already, and the programs need no link of their own against it.
struct Fontconfig {
    void *library = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternAddString) patternAddString = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcObjectSetCreate) objectSetCreate = nullptr;
    decltype(&FcObjectSetAdd) objectSetAdd = nullptr;
    decltype(&FcObjectSetDestroy) objectSetDestroy = nullptr;
    decltype(&FcFontList) fontList = nullptr;
    decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
    decltype(&FcInitLoadConfigAndFonts) loadConfig = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;

    Fontconfig() {
        library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        bool all = true;
        auto get = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            all = all && fn;
        };
        get(patternCreate, "FcPatternCreate");
        get(patternAddString, "FcPatternAddString");
        get(patternGetString, "FcPatternGetString");
        get(patternDestroy, "FcPatternDestroy");
        get(objectSetCreate, "FcObjectSetCreate");
        get(objectSetAdd, "FcObjectSetAdd");
        get(objectSetDestroy, "FcObjectSetDestroy");
        get(fontList, "FcFontList");
        get(fontSetDestroy, "FcFontSetDestroy");
        get(loadConfig, "FcInitLoadConfigAndFonts");
        get(configDestroy, "FcConfigDestroy");
        if (!all) {
            dlclose(library);
            library = nullptr;
        }
    }
    ~Fontconfig() {
        if (library) dlclose(library);
    }
    Fontconfig(const Fontconfig &) = delete;
    Fontconfig &operator=(const Fontconfig &) = delete;
};

}  // namespace

std::vector<PfFontFile> pfType1FontFiles() {
    std::vector<PfFontFile> files;
    Fontconfig fc;
    if (!fc.library) return files;
    // A configuration of our own, so that nothing of it outlives the call.
    FcConfig *config = fc.loadConfig();
    FcPattern *pattern = fc.patternCreate();
    FcObjectSet *objects = fc.objectSetCreate();
    if (config && pattern && objects &&
        fc.patternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8 *>("Type 1")) &&
        fc.objectSetAdd(objects, FC_FILE) && fc.objectSetAdd(objects, FC_POSTSCRIPT_NAME)) {
        if (FcFontSet *set = fc.fontList(config, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8 *file = nullptr, *name = nullptr;
                if (fc.patternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
                if (fc.patternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch) name = nullptr;
                files.push_back({reinterpret_cast<const char *>(file),
                                 name ? reinterpret_cast<const char *>(name) : std::string()});
            }
            fc.fontSetDestroy(set);
        }
    }
    if (objects) fc.objectSetDestroy(objects);
    if (pattern) fc.patternDestroy(pattern);
    if (config) fc.configDestroy(config);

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
