// The colour palette and its file.
#include "app/drawing/palettefile.h"

#include <cctype>
#include <cstring>
#include <string>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

// Holds the colours shared by the program and reads or writes them as a palette file. The built-in
// colours are set at start-up; loadPalette then tries the user's file, the one in the program
// directory and the built-in colours again. Loading and saving both go through loadPaletteFile and
// savePaletteFile, which must agree on the byte layout. The two functions that ask for a path
// depend on a dialog registered through setPaletteFileDialog.
VyrRgb4 colourPalette[kPaletteSize];

namespace {
// Written in this order as big-endian longs before the colours. A file in which one of them
// differs is refused.
constexpr uint32_t kPaletteMagic1 = 0x7539AB77, kPaletteMagic2 = 0x15263748, kPaletteCount = 522;
constexpr const char *kPaletteFileName = "ZELK.PAL";

constexpr uint8_t kBaseColours[12][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {128, 255, 0},
                                         {0, 255, 0},   {0, 255, 128}, {0, 255, 255}, {0, 128, 255},
                                         {0, 0, 255},   {128, 0, 255}, {255, 0, 255}, {255, 0, 128}};

// While this is null, asking for a path fails as if the user had cancelled.
FileDialogFn g_fileDialog = nullptr;

// The defaults are in force until a file is read.
struct DefaultsAtStart {
    // Runs during static initialisation, so it must stay below colourPalette, which it fills.
    DefaultsAtStart() { buildDefaultPalette(); }
} g_defaultsAtStart;

int16_t paletteFilter(const char *name, int16_t) {
    const std::string ext = vyrPathGetExt(name ? name : "");
    if (ext.size() != 3) return 0;
    // The cast is needed because std::toupper is undefined for negative char values. Upper and
    // lower case are both accepted.
    return std::toupper(static_cast<unsigned char>(ext[0])) == 'P' &&
                   std::toupper(static_cast<unsigned char>(ext[1])) == 'A' &&
                   std::toupper(static_cast<unsigned char>(ext[2])) == 'L'
               ? 1
               : 0;
}

// The file dialog in the start directory with an empty name; 1 with the path chosen.
int askPalettePath(StringId prompt, std::string *path) {
    if (!g_fileDialog) return 0;
    const char *filters[1] = {vyrGetString(kStrPaletteFiles)};
    FileRequest request{};
    request.title = vyrGetString(prompt);
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = filters;
    request.filterCallback = paletteFilter;
    char directory[kFileDialogPathMax] = "", name[kFileDialogPathMax] = "";
    const std::string start = vyrProgramDir();
    // Copying one byte less than the buffer leaves its final zero in place, even if the directory
    // is too long.
    std::strncpy(directory, start.c_str(), sizeof directory - 1);
    // An empty name counts as a cancelled dialog, and *path stays untouched.
    if (!g_fileDialog(&request, directory, name) || !name[0]) return 0;
    *path = vyrPathChosen(directory, name);
    return 1;
}
}  // namespace

void buildDefaultPalette() {
    for (int i = 0; i < 64; ++i) {
        // Runs from white to black: entry 0 is 255, entry 32 is 255 - 129 = 126 and entry 63 is 0.
        const auto v = static_cast<uint8_t>(255 - i * 255 / 63);
        colourPalette[i] = VyrRgb4{v, v, v, 0};
    }
    for (int j = 0; j < 12; ++j) {
        // Each base colour gets 16 entries after the 64 greys, so colour 1 starts at entry 80 and
        // the last ends at 255.
        VyrRgb4 *block = colourPalette + 64 + 16 * j;
        // Mixes in white, from 80 percent at k = 0 to none at k = 8. A component of 128 starts at
        // 128 + 101 = 229 and reaches 128 in block[8], the pure colour.
        auto tint = [&](int c, int k) { return static_cast<uint8_t>(c + (255 - c) * (8 - k) / 10); };
        // Darkens from 7/8 down to 1/8, so 128 goes from 112 to 16 and the block stops short of
        // black.
        auto shade = [&](int c, int l) { return static_cast<uint8_t>(c * (7 - l) / 8); };
        const uint8_t *c = kBaseColours[j];
        for (int k = 0; k < 9; ++k) block[k] = VyrRgb4{tint(c[0], k), tint(c[1], k), tint(c[2], k), 0};
        for (int l = 0; l < 7; ++l) block[9 + l] = VyrRgb4{shade(c[0], l), shade(c[1], l), shade(c[2], l), 0};
    }
}

void loadPalette() {
    buildDefaultPalette();
    const std::string user = vyrUserConfigDir();
    // A user file that exists but can't be read falls through to the one in the program directory.
    if (!user.empty() && vyrFileExists(vyrPathJoin(user, kPaletteFileName).c_str()) &&
        loadPaletteFile(vyrPathJoin(user, kPaletteFileName).c_str()))
        return;
    const std::string shipped = vyrPathJoin(vyrProgramDir(), kPaletteFileName);
    if (!loadPaletteFile(shipped.c_str())) buildDefaultPalette();
}

int loadPaletteFile(const char *path) {
    if (!path || !*path) return 0;
    VyrFile file{};
    if (!vyrFileOpen(&file, path, 'r')) return 0;
    uint32_t a = 0, b = 0, n = 0;
    uint8_t bytes[4 * kPaletteSize];
    // The && chain stops at the first failed read or mismatch, and the file is closed either way.
    const bool good = vyrFileReadLongBE(&file, &a) && a == kPaletteMagic1 && vyrFileReadLongBE(&file, &b) &&
                      b == kPaletteMagic2 && vyrFileReadLongBE(&file, &n) && n == kPaletteCount &&
                      vyrFileRead(&file, bytes, sizeof bytes);
    vyrFileClose(&file);
    if (!good) return 0;
    // Read whole before anything changes: a short file leaves no trace.
    for (int i = 0; i < kPaletteSize; ++i)
        colourPalette[i] = VyrRgb4{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    return 1;
}

int savePaletteFile(const char *path) {
    if (!path || !*path) return 0;
    // The output replaces the file at path only through out.replace(), which runs after all writes
    // have succeeded.
    VyrFileBeside out(path);
    VyrFile *file = out.file();
    if (!file) return 0;
    uint8_t bytes[4 * kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) {
        bytes[4 * i] = colourPalette[i].red;
        bytes[4 * i + 1] = colourPalette[i].green;
        bytes[4 * i + 2] = colourPalette[i].blue;
        bytes[4 * i + 3] = colourPalette[i].zero;
    }
    const bool written = vyrFileWriteLongBE(file, kPaletteMagic1) && vyrFileWriteLongBE(file, kPaletteMagic2) &&
                         vyrFileWriteLongBE(file, kPaletteCount) && vyrFileWrite(file, bytes, sizeof bytes);
    return written && out.replace() ? 1 : 0;
}

// Uses the same place and name that loadPalette tries first, so a saved palette is found at the
// next load. Without a user directory nothing is written.
int saveUserPalette() {
    const std::string user = vyrUserConfigDir();
    return user.empty() ? 0 : savePaletteFile(vyrPathJoin(user, kPaletteFileName).c_str());
}

int loadPaletteFromFile() {
    std::string path;
    if (!askPalettePath(kStrLoadPalette, &path)) return 0;
    // Created after the dialog has closed, so the wait pointer covers just the reading.
    VyrWaitPointer wait;
    return loadPaletteFile(path.c_str());
}

int savePaletteToFile() {
    std::string path;
    if (!askPalettePath(kStrSavePalette, &path)) return 0;
    VyrWaitPointer wait;
    return savePaletteFile(path.c_str());
}

void setPaletteFileDialog(FileDialogFn dialog) { g_fileDialog = dialog; }
