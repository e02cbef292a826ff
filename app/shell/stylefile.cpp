/*
 * Reads and writes the line or fill styles of the settings as a bare run of 32 records, with no
 * header or count, so the position in the file alone says which series a record belongs to. The
 * exported functions hand a record routine and the matching array of appSettings to two shared
 * templates, which open the file, walk the records and raise the alerts. The read and write
 * routines of a record have to keep the same field order.
 */
#include "app/shell/stylefile.h"

#include <string>

#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrfiletype.h"
#include "app/shell/settings.h"
#include "resources/zelk_ids.h"

namespace {

// Colours are stored blue, green, red.
bool readColour(VyrFile *f, uint8_t rgb[3]) {
    uint8_t b[3];
    if (!vyrFileRead(f, &b[0], 1)) return false;
    rgb[2] = b[0];
    if (!vyrFileRead(f, &b[1], 1)) return false;
    rgb[1] = b[1];
    if (!vyrFileRead(f, &b[2], 1)) return false;
    rgb[0] = b[2];
    return true;
}

// Mirrors readColour: red 255, green 127, blue 0 goes out as the bytes 0, 127, 255.
bool writeColour(VyrFile *f, const uint8_t rgb[3]) {
    uint8_t b[3] = {rgb[2], rgb[1], rgb[0]};
    return vyrFileWrite(f, b, 3) != 0;
}

// Each field goes into its series as soon as it is read: a short file keeps what it held.
bool readLine(VyrFile *f, SeriesStyle &s) {
    return vyrFileReadWord(f, &s.markerSymbol) && vyrFileReadWord(f, &s.markerSize) &&
           vyrFileReadWord(f, &s.lineWidth) && vyrFileReadWord(f, &s.lineType) && readColour(f, s.lineColour);
}

bool readFill(VyrFile *f, SeriesFill &s) { return vyrFileReadWord(f, &s.pattern) && readColour(f, s.colour); }

bool writeLine(VyrFile *f, const SeriesStyle &s) {
    return vyrFileWriteWord(f, static_cast<uint16_t>(s.markerSymbol)) &&
           vyrFileWriteWord(f, static_cast<uint16_t>(s.markerSize)) &&
           vyrFileWriteWord(f, static_cast<uint16_t>(s.lineWidth)) &&
           vyrFileWriteWord(f, static_cast<uint16_t>(s.lineType)) && writeColour(f, s.lineColour);
}

bool writeFill(VyrFile *f, const SeriesFill &s) {
    return vyrFileWriteWord(f, static_cast<uint16_t>(s.pattern)) && writeColour(f, s.colour);
}

// Fills the live array directly, so when a file ends early the series before the break already
// carry new values although the result is 0. A null path raises the same alert as a file that will
// not open, with an empty name.
template <typename Record>
int readRecords(const char *path, bool (*one)(VyrFile *, Record &), Record (&records)[kSeriesCount]) {
    VyrFile f{};
    if (!path || !vyrFileOpen(&f, path, 'r')) {
        vyrAlert(kAlertCannotOpenFile, 1, path ? path : "");
        return 0;
    }
    for (Record &r : records)
        if (!one(&f, r)) {
            vyrFileClose(&f);
            vyrAlert(kAlertCannotReadFile, 1, path);
            return 0;
        }
    vyrFileClose(&f);
    return 1;
}

// Written beside the target and renamed over it: a failed write keeps the old file.
template <typename Record>
int writeRecords(const char *path, bool (*one)(VyrFile *, const Record &), const Record (&records)[kSeriesCount]) {
    // Unlike in readRecords, a null path fails without an alert.
    if (!path) return 0;
    VyrFileBeside out(path);
    VyrFile *f = out.file();
    if (!f) {
        vyrAlert(kAlertCannotOpenFile, 1, path);
        return 0;
    }
    bool ok = true;
    // Once a record fails, the && keeps later ones from being written, and the rename below is
    // skipped.
    for (const Record &r : records) ok = ok && one(f, r);
    if (ok) ok = out.replace();
    if (!ok) {
        vyrAlert(kAlertCannotWriteFile, 1, path);
        return 0;
    }
    return 1;
}
}  // namespace

int readLineStyleFile(const char *path) { return readRecords(path, readLine, appSettings.seriesStyles); }
int writeLineStyleFile(const char *path) { return writeRecords(path, writeLine, appSettings.seriesStyles); }
int readFillStyleFile(const char *path) { return readRecords(path, readFill, appSettings.seriesFills); }
int writeFillStyleFile(const char *path) { return writeRecords(path, writeFill, appSettings.seriesFills); }

// The file type alone decides; the second argument is ignored.
int16_t filterLineStyleFile(const char *name, int16_t) { return vyrFileType(name) == 13 ? 1 : 0; }
int16_t filterFillStyleFile(const char *name, int16_t) { return vyrFileType(name) == 12 ? 1 : 0; }
