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
#include "platform/pf_system.h"
#include "app/shell/settings.h"
#include "app/shell/startup.h"
#include "resources/zelk_ids.h"

namespace {

// A damaged field ends the reading; each reader returns false then.
struct Reader {
    VyrFile *f;
    bool word(int16_t *v) { return vyrFileReadWordBE(f, v) != 0; }
    bool text(char *field, int32_t size) { return vyrFileReadStrZ(f, field, size) != 0; }
    bool font(int16_t *index) {
        char name[kVyrFontNameMax];
        if (!vyrFileReadStrZ(f, name, sizeof name)) return false;
        *index = mapConfigFont(name);
        return true;
    }
    bool rgb(uint8_t out[3]) {
        uint8_t b[3];
        if (!vyrFileRead(f, b, 3)) return false;
        out[0] = b[2];  // stored blue, green, red
        out[1] = b[1];
        out[2] = b[0];
        return true;
    }
    bool real(double *v) { return vyrFileReadDouble(f, v) != 0; }
};

struct Writer {
    VyrFile *f;
    bool ok = true;
    void word(int16_t v) { ok = ok && vyrFileWriteWordBE(f, static_cast<uint16_t>(v)); }
    void text(const char *t) { ok = ok && vyrFileWriteStrZ(f, t); }
    void font(int16_t index) {
        char name[kVyrFontNameMax] = "";
        vyrFontName(index, name);
        text(name);
    }
    void rgb(const uint8_t c[3]) {
        uint8_t b[3] = {c[2], c[1], c[0]};
        ok = ok && vyrFileWrite(f, b, 3);
    }
    void real(double v) { ok = ok && vyrFileWriteDouble(f, v); }
};

bool readChunk(uint16_t id, Reader &r) {
    AppSettings &s = appSettings;
    switch (id) {
    case 30:
        if (!r.text(s.documentsDirectory, kSettingDirMax) || !r.text(s.styleSheetDirectory, kSettingDirMax) ||
            !r.text(s.tableDirectory, kSettingDirMax) || !r.text(s.commandFileDirectory, kSettingDirMax))
            return false;
        applyRememberedDirectories();
        return true;
    case 32: return r.word(&s.screenRenderMode) && r.word(&s.screenResolution);
    case 14: return r.word(&s.startupDocument);
    case 28:
        // The drawing defaults follow this font and size (the drawing module reads them from here).
        return r.word(&s.drawingWindowValue[0]) && r.word(&s.drawingWindowValue[1]) &&
               r.word(&s.drawingWindowValue[2]) && r.word(&s.drawingTextSize) && r.word(&s.toolReturn) &&
               r.font(&s.drawingTextFont);
    case 12:
        return r.word(&autoTitlesSetting) && r.word(&worksheetFontSize) && r.word(&s.worksheetSwitch) &&
               r.text(s.worksheetText, sizeof s.worksheetText) && r.font(&worksheetFontId);
    case 27:
        if (!r.word(&s.autoChartRedraw) || !r.word(&s.chartTextSize) || !r.font(&s.chartTextFont) ||
            !r.rgb(s.chartColour1) || !r.rgb(s.chartColour2))
            return false;
        for (double &g : s.chartGeometry)
            if (!r.real(&g)) return false;
        return true;
    case 26:
        return r.word(&s.drawingTextFont) && r.word(&s.drawingTextSize) && r.word(&s.measurementUnit) &&
               r.word(&s.pageOrientation) && r.word(&s.paperFormat);
    case 33:
        return r.word(&s.clipboardColourDepth) && r.word(&s.clipboardResolution) &&
               r.word(&s.clipboardMetafileOffer) && r.word(&s.clipboardBitmapOffer);
    case 31:
        // The worksheet's export dialog keeps the row it preselects.
        return r.word(&s.bitmapExportDepth) && r.word(&s.bitmapExportResolution) && r.word(&s.fileDialogOption) &&
               r.word(&s.lastPictureExportFormat) && r.word(&exportLastRow) && r.word(&s.pictureExportOption);
    case 18:
        for (int i = 0; i < kSeriesCount; ++i) {
            SeriesStyle &st = s.seriesStyles[i];
            if (!r.word(&st.markerSymbol) || !r.word(&st.markerSize) || !r.word(&st.lineWidth) ||
                !r.word(&st.lineType) || !r.word(&s.seriesFills[i].pattern) || !r.rgb(st.lineColour) ||
                !r.rgb(s.seriesFills[i].colour))
                return false;
        }
        return true;
    case 9:
        for (ChartTitleSetting &t : s.chartTitles)
            if (!r.text(t.text, sizeof t.text) || !r.word(&t.font) || !r.word(&t.size) || !r.word(&t.alignment))
                return false;
        return true;
    default: return true;
    }
}

void writeChunks(VyrChunkFile &c, Writer &w) {
    const AppSettings &s = appSettings;
    auto chunk = [&](uint16_t id, auto body) {
        w.ok = w.ok && vyrChunkBegin(&c, id);
        body();
        w.ok = w.ok && vyrChunkEnd(&c);
    };
    chunk(30, [&] {
        w.text(s.documentsDirectory);
        w.text(s.styleSheetDirectory);
        w.text(s.tableDirectory);
        w.text(s.commandFileDirectory);
    });
    chunk(32, [&] {
        w.word(s.screenRenderMode);
        w.word(s.screenResolution);
    });
    chunk(14, [&] { w.word(s.startupDocument); });
    chunk(28, [&] {
        for (int16_t v : s.drawingWindowValue) w.word(v);
        w.word(s.drawingTextSize);
        w.word(s.toolReturn);
        w.font(s.drawingTextFont);
    });
    chunk(12, [&] {
        w.word(autoTitlesSetting);
        w.word(worksheetFontSize);
        w.word(s.worksheetSwitch);
        w.text(s.worksheetText);
        w.font(worksheetFontId);
    });
    chunk(27, [&] {
        w.word(s.autoChartRedraw);
        w.word(s.chartTextSize);
        w.font(s.chartTextFont);
        w.rgb(s.chartColour1);
        w.rgb(s.chartColour2);
        for (double g : s.chartGeometry) w.real(g);
    });
    chunk(26, [&] {
        w.word(s.drawingTextFont);
        w.word(s.drawingTextSize);
        w.word(s.measurementUnit);
        w.word(s.pageOrientation);
        w.word(s.paperFormat);
    });
    chunk(33, [&] {
        w.word(s.clipboardColourDepth);
        w.word(s.clipboardResolution);
        w.word(s.clipboardMetafileOffer);
        w.word(s.clipboardBitmapOffer);
    });
    chunk(31, [&] {
        w.word(s.bitmapExportDepth);
        w.word(s.bitmapExportResolution);
        w.word(s.fileDialogOption);
        w.word(s.lastPictureExportFormat);
        w.word(exportLastRow);
        w.word(s.pictureExportOption);
    });
    chunk(18, [&] {
        for (int i = 0; i < kSeriesCount; ++i) {
            const SeriesStyle &st = s.seriesStyles[i];
            w.word(st.markerSymbol);
            w.word(st.markerSize);
            w.word(st.lineWidth);
            w.word(st.lineType);
            w.word(s.seriesFills[i].pattern);
            w.rgb(st.lineColour);
            w.rgb(s.seriesFills[i].colour);
        }
    });
    chunk(9, [&] {
        for (const ChartTitleSetting &t : s.chartTitles) {
            w.text(t.text);
            w.word(t.font);
            w.word(t.size);
            w.word(t.alignment);
        }
    });
}

void adaptColourDepths() {
    appSettings.bitmapExportDepth = adaptColourDepth(appSettings.bitmapExportDepth);
    appSettings.clipboardColourDepth = adaptColourDepth(appSettings.clipboardColourDepth);
}
}  // namespace

std::string configFilePath() {
    std::string dir = pfUserConfigDir();
    return dir.empty() ? defaultConfigFilePath() : dir + "/ZELK.CFG";
}

std::string defaultConfigFilePath() {
    char start[kStartDirectoryMax];
    getStartDirectory(start);
    std::string dir = start;
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "ZELK.CFG";
}

int16_t configChunkFilter(uint16_t id) {
    switch (id) {
    case 9: case 12: case 14: case 18: case 26: case 27: case 28: case 30: case 31: case 32: case 33: return 1;
    default: return 0;
    }
}

int16_t mapConfigFont(const char *name) {
    int16_t index = name && *name ? vyrFontFind(-1, -1, name) : 0;
    return index > 0 ? index : vyrFontFind(0, kVyrFamilyHelvetica, "*");
}

void readConfigFile() {
    std::string path = configFilePath();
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
        vyrFileClose(&file);
        // Not ours or damaged at the start: kept aside once, never deleted.
        if (path == configFilePath()) {
            std::string aside = path + ".damaged";
            if (pfRename(path, aside)) vyrAlert(kAlertConfigKeptAside, 1, aside.c_str());
        }
        adaptColourDepths();
        return;
    }
    uint16_t id = 0;
    Reader reader{&file};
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
    std::string temp = path + ".new" + std::to_string(pfProcessId());
    VyrFile file{};
    bool ok = vyrFileCreate(&file, temp.c_str()) != 0;
    if (ok) {
        VyrChunkFile chunks;
        chunks.file = &file;
        Writer w{&file};
        w.ok = vyrChunkMagic(&chunks, kConfigMagic) != 0;
        writeChunks(chunks, w);
        ok = w.ok;
        ok = vyrFileClose(&file) && ok;
    }
    if (ok) ok = pfRename(temp, path);
    vyrMouseShape(kPointerArrow);
    if (!ok) {
        vyrFileDelete(temp.c_str());
        vyrAlert(kAlertCannotWriteConfig, 1, path.c_str());
        return 0;
    }
    return 1;
}
