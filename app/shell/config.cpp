/*
 * Loads and saves the program's settings as a magic number followed by tagged chunks. One
 * template, chunkFields, names the fields of each chunk in order, and a Reader or a Writer passed
 * to it decides the direction, so both sides share one layout. The values go straight into
 * appSettings and a few worksheet globals, without a staging copy. Reading prefers the user's file
 * and falls back to the one in the program's folder, while writing goes to the path configFilePath
 * gives, through a second file that replaces the old one only when complete.
 */
#include "app/shell/config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/worksheet/export.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrchunk.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmouse.h"
#include "layer/graphics/vyrfont.h"
#include "app/shell/settings.h"
#include "app/shell/startup.h"
#include "resources/zelk_ids.h"

namespace {

// The chunks of the file; they are written in kChunkOrder.
enum : uint16_t {
    // These numbers are the tags stored in the file, so changing one makes existing files lose
    // that chunk's settings.
    kChunkChartTitles = 9,
    kChunkWorksheet = 12,
    kChunkStartup = 14,
    kChunkSeriesStyles = 18,
    kChunkPage = 26,
    kChunkChart = 27,
    kChunkDrawing = 28,
    kChunkDirectories = 30,
    kChunkExport = 31,
    kChunkScreen = 32,
    kChunkClipboard = 33,
};
// Also the list configChunkFilter accepts. A new chunk needs an entry here as well as a case in
// chunkFields: without the entry it is neither written nor let through the filter.
constexpr uint16_t kChunkOrder[] = {kChunkDirectories, kChunkScreen, kChunkStartup, kChunkDrawing,
                                    kChunkWorksheet, kChunkChart, kChunkPage, kChunkClipboard,
                                    kChunkExport, kChunkSeriesStyles, kChunkChartTitles};

// Reads fields; a damaged one ends the reading: each returns false then.
struct Reader {
    // Has the same member names and parameters as Writer, which is what lets chunkFields work with
    // either. A new kind of field must be added to both.
    VyrFile *f;
    bool word(int16_t &v) { return vyrFileReadWordBE(f, &v) != 0; }
    bool text(char *field, int32_t size) { return vyrFileReadStrZ(f, field, size) != 0; }
    // The file holds the font's name rather than its index, so the setting still finds its font
    // when the indexes differ in a later run. An unknown name is no damage: mapConfigFont supplies
    // a substitute.
    bool font(int16_t &index) {
        char name[kVyrFontNameMax];
        if (!vyrFileReadStrZ(f, name, sizeof name)) return false;
        index = mapConfigFont(name);
        return true;
    }
    // Reads into a local buffer first, so a failed read leaves the colour as it was. Stored bytes
    // 82, 26, 28 become red 28, green 26, blue 82.
    bool rgb(uint8_t c[3]) {
        uint8_t b[3];
        if (!vyrFileRead(f, b, 3)) return false;
        c[0] = b[2];  // stored blue, green, red
        c[1] = b[1];
        c[2] = b[0];
        return true;
    }
    bool real(double &v) { return vyrFileReadDouble(f, &v) != 0; }
};

// Writes the same fields; a failed write ends the writing.
struct Writer {
    VyrFile *f;
    // The parameters are references that are not const, although nothing is changed here, to match
    // Reader. For the same reason text takes a size it ignores.
    bool word(int16_t &v) { return vyrFileWriteWordBE(f, static_cast<uint16_t>(v)) != 0; }
    bool text(char *field, int32_t) { return vyrFileWriteStrZ(f, field) != 0; }
    bool font(int16_t &index) {
        char name[kVyrFontNameMax] = "";
        vyrFontName(index, name);
        return vyrFileWriteStrZ(f, name) != 0;
    }
    // The mirror of Reader::rgb: the two swaps must stay inverse, or red and blue change places
    // with each save and load.
    bool rgb(uint8_t c[3]) {
        uint8_t b[3] = {c[2], c[1], c[0]};
        return vyrFileWrite(f, b, 3) != 0;
    }
    bool real(double &v) { return vyrFileWriteDouble(f, v) != 0; }
};

// The one list of every chunk's fields, which the reader and the writer both walk.
template <typename Fields>
bool chunkFields(uint16_t id, Fields &io) {
    // The order of the calls is the file format: fields carry no tags of their own, so inserting,
    // removing or moving one shifts all that follow it in the chunk. Each && stops at the first
    // failure, and fields read before it keep their new values.
    AppSettings &s = appSettings;
    switch (id) {
    case kChunkDirectories:
        return io.text(s.documentsDirectory, kSettingDirMax) && io.text(s.styleSheetDirectory, kSettingDirMax) &&
               io.text(s.tableDirectory, kSettingDirMax) && io.text(s.commandFileDirectory, kSettingDirMax);
    case kChunkScreen: return io.word(s.screenRenderMode) && io.word(s.screenResolution);
    case kChunkStartup: return io.word(s.startupDocument);
    case kChunkDrawing:
        // The drawing defaults follow this font and size (the drawing module reads them from here).
        return io.word(s.drawingWindowValue[0]) && io.word(s.drawingWindowValue[1]) &&
               io.word(s.drawingWindowValue[2]) && io.word(s.drawingTextSize) && io.word(s.toolReturn) &&
               io.font(s.drawingTextFont);
    case kChunkWorksheet:
        return io.word(autoTitlesSetting) && io.word(worksheetFontSize) && io.word(s.worksheetSwitch) &&
               io.text(s.worksheetText, sizeof s.worksheetText) && io.font(worksheetFontId);
    case kChunkChart:
        if (!io.word(s.autoChartRedraw) || !io.word(s.chartTextSize) || !io.font(s.chartTextFont) ||
            !io.rgb(s.chartColour1) || !io.rgb(s.chartColour2))
            return false;
        for (double &g : s.chartGeometry)
            if (!io.real(g)) return false;
        return true;
    case kChunkPage:
        return io.word(s.drawingTextFont) && io.word(s.drawingTextSize) && io.word(s.measurementUnit) &&
               io.word(s.pageOrientation) && io.word(s.paperFormat);
    case kChunkClipboard:
        return io.word(s.clipboardColourDepth) && io.word(s.clipboardResolution) &&
               io.word(s.clipboardMetafileOffer) && io.word(s.clipboardBitmapOffer);
    case kChunkExport:
        // The worksheet's export dialog keeps the row it preselects.
        return io.word(s.bitmapExportDepth) && io.word(s.bitmapExportResolution) && io.word(s.fileDialogOption) &&
               io.word(s.lastPictureExportFormat) && io.word(exportLastRow) && io.word(s.pictureExportOption);
    case kChunkSeriesStyles:
        // Style and fill of one series lie together: five words and two colours, 16 bytes, then
        // the next series. The number of series isn't stored, so a different kSeriesCount changes
        // the length of the chunk.
        for (int i = 0; i < kSeriesCount; ++i) {
            SeriesStyle &st = s.seriesStyles[i];
            if (!io.word(st.markerSymbol) || !io.word(st.markerSize) || !io.word(st.lineWidth) ||
                !io.word(st.lineType) || !io.word(s.seriesFills[i].pattern) || !io.rgb(st.lineColour) ||
                !io.rgb(s.seriesFills[i].colour))
                return false;
        }
        return true;
    case kChunkChartTitles:
        for (ChartTitleSetting &t : s.chartTitles)
            if (!io.text(t.text, sizeof t.text) || !io.word(t.font) || !io.word(t.size) || !io.word(t.alignment))
                return false;
        return true;
    // Reached only when reading, since every id in kChunkOrder has its own case. Returning true
    // keeps an unknown chunk from counting as damage.
    default: return true;  // not ours: skipped
    }
}

bool readChunk(uint16_t id, Reader &r) {
    if (!chunkFields(id, r)) return false;
    // The directories are put to use only once all four texts have been read; a chunk that breaks
    // off among them never gets this far.
    if (id == kChunkDirectories) applyRememberedDirectories();
    return true;
}

bool writeChunks(VyrChunkFile &c, Writer &w) {
    // Each chunk must be closed before the next begins. The first failure ends the loop, and the
    // caller then keeps the old file.
    for (uint16_t id : kChunkOrder)
        if (!vyrChunkBegin(&c, id) || !chunkFields(id, w) || !vyrChunkEnd(&c)) return false;
    return true;
}

// Runs after the chunks are read, because they would overwrite the adapted values. It runs when no
// file exists too, so the built-in defaults are adapted as well.
void adaptColourDepths() {
    appSettings.bitmapExportDepth = adaptColourDepth(appSettings.bitmapExportDepth);
    appSettings.clipboardColourDepth = adaptColourDepth(appSettings.clipboardColourDepth);
}
}  // namespace

std::string configFilePath() {
    std::string dir = vyrUserConfigDir();
    return dir.empty() ? defaultConfigFilePath() : dir + "/ZELK.CFG";
}

std::string defaultConfigFilePath() {
    char start[kStartDirectoryMax];
    getStartDirectory(start);
    std::string dir = start;
    // Adds a slash only where one is needed: "/opt/zelk" and "/opt/zelk/" both give
    // "/opt/zelk/ZELK.CFG". An empty start directory gives the bare name, which is relative to the
    // current directory.
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "ZELK.CFG";
}

int16_t configChunkFilter(uint16_t id) {
    for (uint16_t known : kChunkOrder)
        if (id == known) return 1;
    return 0;
}

int16_t mapConfigFont(const char *name) {
    int16_t index = name && *name ? vyrFontFind(-1, -1, name) : 0;
    // Index 0 counts as not found, so a null, empty or unknown name ends up with a Helvetica font.
    return index > 0 ? index : vyrFontFind(0, kVyrFamilyHelvetica, "*");
}

void readConfigFile() {
    std::string path = configFilePath();
    // From here on path may be either file, and the alerts below name the one really in use.
    if (!vyrFileExists(path.c_str())) path = defaultConfigFilePath();
    if (!vyrFileExists(path.c_str())) {
        adaptColourDepths();
        return;
    }
    VyrFile file{};
    if (!vyrFileOpen(&file, path.c_str(), 'r')) return;
    VyrChunkFile chunks;
    chunks.file = &file;
    chunks.reading = 1;
    chunks.filter = configChunkFilter;
    if (!vyrChunkMagic(&chunks, kConfigMagic)) {
        // Closed before the renaming below, so that the file isn't open while its name changes. A
        // fallback copy in the program's folder stays in place; once the user's file is moved
        // aside, the next start falls back to that copy.
        vyrFileClose(&file);
        // Not ours or damaged at the start: kept aside once, never deleted.
        if (path == configFilePath()) {
            std::string aside = path + ".damaged";
            if (vyrFileRename(path, aside)) vyrAlert(kAlertConfigKeptAside, 1, aside.c_str());
        }
        adaptColourDepths();
        return;
    }
    uint16_t id = 0;
    Reader reader{&file};
    // Chunks may come in any order, since each is recognised by its id. When one is damaged, those
    // read before it stay in force and the rest keep the values they had.
    while (vyrChunkRead(&chunks, &id)) {
        if (!readChunk(id, reader)) {
            vyrFileClose(&file);
            vyrAlert(kAlertDamagedConfig, 1, path.c_str());
            adaptColourDepths();
            return;
        }
    }
    vyrFileClose(&file);
    adaptColourDepths();
}

int writeConfigFile() {
    vyrMouseShape(kPointerWait);
    std::string path = configFilePath();
    // Written beside the old file and renamed over it: a failed write keeps the old one.
    VyrFileBeside out(path);
    bool ok = out.file() != nullptr;
    if (ok) {
        VyrChunkFile chunks;
        chunks.file = out.file();
        Writer w{out.file()};
        // The magic number has to come first, as readConfigFile checks it before any chunk.
        ok = vyrChunkMagic(&chunks, kConfigMagic) && writeChunks(chunks, w);
    }
    // The old file is replaced only after every chunk was written, and a failed replacement is
    // reported like a failed write.
    if (ok) ok = out.replace(true);
    // The arrow comes back before the alert, so the user doesn't answer it with the wait pointer
    // showing.
    vyrMouseShape(kPointerArrow);
    if (!ok) {
        vyrAlert(kAlertCannotWriteConfig, 1, path.c_str());
        return 0;
    }
    return 1;
}
