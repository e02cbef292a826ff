#pragma once
// Writing a worksheet, or its selection, as plain text, CSV, DIF or a LaTeX
// table. The text/CSV writer also renders the worksheet clipboard.
#include <cstdint>
#include <string>

#include "layer/core/vyralert.h"

struct VyrWindow;
struct VyrFile;
struct TableDoc;

struct ExportFormatEntry {
    StringId name;
    int16_t format;
    bool (*filter)(const char *fileName);
};

constexpr int kExportFormatCount = 4;
extern const ExportFormatEntry exportFormats[kExportFormatCount];

// Format codes of the rows.
constexpr int16_t kExportText = 0;
constexpr int16_t kExportDif = 1;
constexpr int16_t kExportCsv = 2;
constexpr int16_t kExportLatex = 3;

bool filterTextExport(const char *fileName);
bool filterCsvExport(const char *fileName);
bool filterDifExport(const char *fileName);
bool filterTexExport(const char *fileName);

struct ExportOptions {
    int16_t format = 0;
    int16_t selectionOnly = 0;
    int16_t noTitles = 0;
    int16_t decimalPoint = 1;
    int16_t lfOnly = 0;
    int16_t progress = 1;
    int16_t frame = 1;
    int16_t columnRules = 1;
    int16_t lineRules = 1;
    int16_t decimalAlign = 1;
    int16_t centeredTitles = 1;
    int16_t centeredData = 0;
};

// The dialog's options, kept while the program runs; they start as the defaults.
extern ExportOptions exportDialogOptions;
ExportOptions defaultExportOptions();
// The row last chosen in the dialog; the shell keeps it in its configuration.
extern int16_t exportLastRow;

// Menu command 33 of a worksheet window.
void exportCmd(VyrWindow *window);
int16_t exportOptionsDialog(ExportOptions &options);
// 0 any export format, 1 every file, 2 + k export format k.
int16_t exportFileFilter(const char *fileName, int16_t filterIndex);

// The command asks for the file through the import's dialog (import.h), in
// the folder the two commands share.

// The `csv` argument of the text writers: cells separated by blanks, by commas
// (CSV) or by tabs (what other programs' spreadsheets read as cells).
constexpr int16_t kTextBlanks = 0;
constexpr int16_t kTextCsv = 1;
constexpr int16_t kTextTabs = 2;

// Writers: 1 on success; on failure 0 and the partial file is deleted.
// The file is written beside the target and renamed over it once complete,
// so a failed export leaves an existing file as it was.
int16_t exportText(VyrWindow *window, const char *path, const ExportOptions &options, int16_t csv);
int16_t exportDif(VyrWindow *window, const char *path, const ExportOptions &options);
int16_t exportLatex(VyrWindow *window, const char *path, const ExportOptions &options);
// The same on a document without a window (no progress form or pointer).
int16_t exportTextDoc(const TableDoc *doc, const char *path, const ExportOptions &options, int16_t csv);
int16_t exportDifDoc(const TableDoc *doc, const char *path, const ExportOptions &options);
int16_t exportLatexDoc(const TableDoc *doc, const char *path, const ExportOptions &options);
// The text writer on a document without a window, blank lines included: a
// copied range keeps its shape for the programs that read it.
int16_t exportTextEveryLine(const TableDoc *doc, const char *path, const ExportOptions &options, int16_t csv);

void countExportLinesColumns(VyrWindow *window, const ExportOptions &options, int32_t &lines, int32_t &columns);
void countExportDocLinesColumns(const TableDoc *doc, const ExportOptions &options, int32_t &lines,
                                int32_t &columns);

// DIF items, appended to `out`. Strings are written in double quotes with
// each quote inside doubled.
void difWriteHeaderItem(std::string &out, const char *topic, long number, const char *text, const char *lineEnd);
void difWriteSpecial(std::string &out, const char *word, const char *lineEnd);
// The shortest text that reads back as the same double.
void difWriteNumber(std::string &out, double value, const char *lineEnd);
// A cell that is a number as a whole: its own digits, without blanks and
// with a decimal point.
void difWriteNumberText(std::string &out, const char *text, const char *lineEnd);
void difWriteString(std::string &out, const char *text, const char *lineEnd);

// The cell's text made safe for a LaTeX table: the characters LaTeX treats
// specially are escaped and the letters above ASCII become LaTeX accents.
void latexEscapeCell(VyrWindow *window, int32_t line, int32_t column, std::string &out);
void latexEscapeText(const char *text, std::string &out);

constexpr int16_t kExportHelpPanel = 22103;

// The options dialog's form and objects.
constexpr const char *kExportFormBlock = "RSCTABLE";
constexpr int16_t kExportFormTree = 2;
enum : int16_t {
    kExportObjColumnRules = 3,
    kExportObjDecimalAlign = 4,
    kExportObjCenteredTitles = 5,
    kExportObjLineRules = 6,
    kExportObjFrame = 7,
    kExportObjCenteredData = 8,
    kExportObjFormats = 9,
    kExportObjSelectionOnly = 11,
    kExportObjNoTitles = 12,
    kExportObjDecimalPoint = 13,
    kExportObjLfOnly = 14,
    kExportObjOk = 15,
};

// Tests only: the next export fails once this many bytes have reached its
// file, as a full disk would make it; a negative count switches that off.
void exportFailWriteAfter(int64_t bytes);
// Tests only: the text writer takes every cell the general way, a line at a
// time on the calling thread, as a reference for the usual way.
void exportCellByCell(bool on);
