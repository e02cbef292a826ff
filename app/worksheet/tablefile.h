#pragma once
#include <vector>
// Worksheet files: ZTF files written and read as tagged-chunk files, legacy
// KGE worksheets read, Save and Save As, and the one entry through which
// every caller opens or creates a worksheet window.
#include <cstdint>

#include "app/worksheet/import.h"
#include "layer/core/vyralert.h"
#include "app/shell/filerequest.h"

struct VyrWindow;

constexpr uint32_t kWorksheetFileMagic = 0x74513673;

// Opens the worksheet of a ZTF or KGE file (an empty path: a new one),
// brings an open one to the top, or imports any other file into a worksheet.
// `importDialog` 1 imports with the options dialog, 0 by the file's type.
// The worksheet window, or null after the failure was shown.
VyrWindow *openTableDocument(const char *path, int16_t importDialog);
// The first worksheet window whose document name is the path, case included.
VyrWindow *findTableByFileName(const char *path);

// Read into the fresh worksheet of a window made by newTableDocument; 1, or
// 0 after an alert naming the path.
int readTableFile(VyrWindow *window, const char *path);
// As readTableFile, also giving each column's widest text advance in the
// font it was read with (-1: no text, -2: not known), for applyTableFont.
int readTableFileMeasured(VyrWindow *window, const char *path, std::vector<int32_t> *widest);
// As readTableFileMeasured into the worksheet of the window make(argument)
// makes, on this thread while the file's first columns are being stored
// beside it. *made is that window (null when none was made), the caller's
// also when reading fails; 1, or 0 after an alert naming the path.
int readTableFileMaking(const char *path, VyrWindow *(*make)(void *), void *argument, VyrWindow **made,
                        std::vector<int32_t> *widest);
int readLegacyTableFile(VyrWindow *window, const char *path);

// Writes the worksheet as a ZTF file: to a temporary file beside the target,
// renamed over it once complete, so a failed save leaves the old file whole.
// 1, or 0 after an alert with the worksheet unchanged.
int saveTable(VyrWindow *window, const char *path);
// Asks for the file with the file dialog, then saves; 0 when cancelled.
int saveTableAs(VyrWindow *window);
// The file dialog every worksheet command asks (Save As, Import, Export):
// the shell's, handed over at start-up. Without it nothing is chosen (0).
void setWorksheetFileDialog(FileDialogFn dialog);
int hasWorksheetFileDialog();
int askWorksheetFile(FileRequest *request, char *directory, char *name);
// Imports a foreign file without the options dialog, by its file type.
int importByFileType(VyrWindow *window, const char *path);
// The Import command of a worksheet window: the file dialog, then the
// import with its options dialog.
void importCmd(VyrWindow *window);

// Tests only: the next save fails once this many bytes have reached its
// file, as a full disk would make it; a negative count switches that off.
void tableFileFailWriteAfter(int64_t bytes);
