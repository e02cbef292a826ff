#pragma once
// Reading foreign tables into a worksheet: text and CSV, DIF, dBase III,
// Excel (BIFF) and Lotus (WKS, WK1, WK3).
//
// Every importer works on the whole file in memory through a bounded reader,
// so no count, length or offset from the file is trusted before it is checked
// against what remains. The window-level importers open the file, run the
// reader on the window's document and do the end steps; the *Data functions
// below do the reading alone and serve tests and the fuzz targets as well.
#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <string>
#include <vector>

#include "layer/core/vyralert.h"

struct VyrWindow;
struct TableDoc;
struct VyrProgress;

constexpr int16_t kImportText = 0;
constexpr int16_t kImportDif = 1;
constexpr int16_t kImportLotus = 2;
constexpr int16_t kImportDbase = 3;
constexpr int16_t kImportExcel = 4;

struct ImportFormatEntry {
    StringId name;
    int16_t format;
    int16_t reductionAllowed;
    int16_t separatorChoice;
    bool (*detector)(const char *path);
};

constexpr int kImportFormatCount = 9;
struct ImportFormatTable {
    int16_t count;
    ImportFormatEntry rows[kImportFormatCount];
};
extern const ImportFormatTable importFormats;

struct ImportOptions {
    int16_t format;
    int16_t separator;  // 0: automatic
    int16_t everyNth;
    int16_t minMax;
    int16_t n;
    int16_t titleLine;
    int16_t progress;
};

// The dialog's options, kept while the program runs.
extern ImportOptions importDialogOptions;

bool detectPlainTextImport(const char *path);
bool detectCsvImport(const char *path);
bool detectDifImport(const char *path);
bool detectLotusImport(const char *path);
bool detectLotusWksImport(const char *path);
bool detectDbaseImport(const char *path);
bool detectExcelImport(const char *path);

constexpr int16_t kImportHelpPanel = 22102;

// The state of one import, shared by the readers.
struct ImportRun {
    TableDoc *doc = nullptr;
    VyrWindow *window = nullptr;  // cells go through setCell when set
    const char *path = "";
    ImportOptions options{};
    VyrProgress *progress = nullptr;
    int16_t cutAsked = 0;   // the question about long texts was answered "cut"
    int16_t cancelled = 0;  // progress cancelled or cut refused
    int16_t progressPercent = -1;
    int32_t startLine = 1, startColumn = 1;  // the caret cell
    size_t total = 0;  // bytes of the file, for the progress form
    int32_t usedColumns = -1;  // once widened in steps: the columns really used
    int32_t usedLines = -1;    // once lengthened in steps: the last line written + 10

    // Grows the worksheet to hold the cell; 0 after the alert of resizeTable.
    int ensure(int32_t line, int32_t column);
    int store(int32_t line, int32_t column, const char *text);
    // Cuts the text to `limit` characters in place, asking once per import;
    // 0 when the user refused.
    int cut(std::string &text, size_t limit);
    // 0 once the progress form was cancelled.
    int advance(size_t at);
    // Gives back the lines and columns grown ahead but not used.
    void trim();
};

// Readers on bytes in memory. Each returns 1/0 as its importer.
int importTextData(ImportRun &run, const uint8_t *data, size_t size);
int importDifData(ImportRun &run, const uint8_t *data, size_t size);
int importDbaseData(ImportRun &run, const uint8_t *data, size_t size);
int importExcelData(ImportRun &run, const uint8_t *data, size_t size);
int importLotusData(ImportRun &run, const uint8_t *data, size_t size);

// Window-level importers and the dispatcher.
int16_t importText(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw);
int16_t importDif(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw);
int16_t importDbase(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw);
int16_t importExcel(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw);
int16_t importLotus(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw);
// The dispatcher, the options dialog and the file-dialog filter under the
// names the worksheet files call; each forwards to its *Run or Matches twin.
int16_t importTable(VyrWindow *window, const char *path, const ImportOptions *options, int16_t redraw);
int16_t importTableDialog(VyrWindow *window, const char *path);
int16_t importFileFilter(const char *name, int16_t filterIndex);
// Their work.
int16_t importTableRun(VyrWindow *window, const char *path, const ImportOptions &options, int16_t redraw);
int16_t importTableDialogRun(VyrWindow *window, const char *path);
int16_t importFilterMatches(const char *name, int16_t filterIndex);
// The dispatcher on a document without a window (no caret, pointer or redraw).
int16_t importTableDoc(TableDoc *doc, const char *path, const ImportOptions &options);
// The options used when a file is opened without the dialog.
ImportOptions importOptionsForFile(const char *path);

// The Import command (menu command 32); importCmd calls it. It runs the
// file dialog the shell hands over, then the options dialog.
void importCmdRun(VyrWindow *window);
// The file dialog of the Import and Export commands, which share one folder:
// the filters "all of these formats", "every file", then the rows' names.
// The chosen file's full path, "" when cancelled or before the shell hands
// its dialog over.
// The remembered folder of tables, where that dialog starts; "" for the
// current directory.
void setWorksheetTransferDirectory(const char *directory);
std::string worksheetTransferDialog(StringId title, StringId allFormats, StringId allFiles,
                                    const std::vector<StringId> &rowNames,
                                    int16_t (*filter)(const char *name, int16_t filterIndex));
// A file's name as the dialog shows it: without its folder, cut to 40 characters.
void importShownName(const char *path, char *buffer, size_t size);

// The options dialog's form and objects.
constexpr const char *kImportFormBlock = "RSCTABLE";
constexpr int16_t kImportFormTree = 1;
enum : int16_t {
    kImportObjFileName = 3,
    kImportObjFormats = 4,
    kImportObjEveryNth = 6,
    kImportObjMinMax = 7,
    kImportObjNLabel = 8,
    kImportObjN = 9,
    kImportObjComma = 10,
    kImportObjOk = 11,
};
// The row the dialog preselects for a file.
int importRowForFile(const char *path);

// Text lines and fields.
struct ImportTextReader {
    const uint8_t *data;
    size_t size;
    size_t pos;
};
// The next line without its line end and leading blanks; false at the end.
bool readTextLine(ImportTextReader &reader, std::string &line);

struct TextFieldCursor {
    size_t pos = 0;
    // Fields whose doubled quotes were made single; they live as long as the
    // cursor, so the views of one line stay valid together.
    std::forward_list<std::string> unquoted;
};
// The next field of the line, or false when it has no more. A new line
// starts with a fresh cursor.
bool nextTextField(TextFieldCursor &cursor, const std::string &line, int16_t separator, std::string &field);

// Line reduction: the extremes of each column of the open group.
struct ImportExtremes {
    std::vector<double> minimum, maximum;
    void note(int32_t column, double value);
    void reset();
    bool any() const;
};
int16_t writeMinMaxCells(ImportRun &run, const ImportExtremes &extremes, int32_t line, int32_t column,
                         int32_t arrayIndex);

// Numbers as text with all the digits a double holds (never more than a cell takes).
void formatImportNumber(char *buffer, size_t size, double value);

// Binary numbers of the spreadsheet formats.
double decodeRkNumber(uint32_t rk);
double decodeWk3SmallNumber(int16_t w);
double decodeExtended10(uint8_t bytes[10]);
void fixLotusLabel(std::string &text);
