#pragma once
// The application's own file dialog: file-system roots, named filters, the
// directories and files of the current directory with their sizes, a name
// field, an optional check box and the preview of drawing files.
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/filerequest.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrwin.h"

struct VyrVgc;

constexpr int16_t kFileDialogHelpPanel = 21002;

// Objects of the dialog's tree "RSCFSEL" 0.
enum : int16_t {
    kFselTitle = 1,
    kFselName = 3,
    kFselDriveLabel = 4,
    kFselDrives = 5,
    kFselFilterLabel = 6,
    kFselFilters = 7,
    kFselParent = 9,
    kFselDirectory = 10,
    kFselFiles = 11,
    kFselPreview = 13,
    kFselOk = 14,
    kFselCancel = 15,
    kFselOption = 17,
};

void initFileRequest(FileRequest *request);
// The check box starts in the file-dialog option setting and leaves its
// state there on OK.
// In: the directory to start in (empty: the current one) and the proposed
// name, each in a buffer of kFileDialogPathMax bytes. 1 on OK, with the
// directory the dialog ended in and the name typed or chosen; 0 otherwise,
// both buffers untouched. The current directory is the same afterwards.
int fileDialog(FileRequest *request, char *directory, char *name);

// One entry of the file list.
struct FileEntry {
    int16_t directory;  // 1 for a directory
    std::string name;
    uint32_t size;      // bytes; 0 for directories
    uint32_t dateTime;  // packed as the directory search gives it
};

// " ", character 7 for a directory or a blank, " ", the name (29 characters
// or more: its first 25 and "..."), and for files ", N KB" in units of 1000
// bytes rounded up.
std::string fileEntryDisplay(const FileEntry &entry);
// Directories first, each group in the byte order of the names.
void sortFileEntries(std::vector<FileEntry> &entries);
// The current directory as the dialog shows it: whole up to 42 characters,
// else the longest tail from a "/" that fits, else ".".
std::string directoryDisplay(const std::string &path);

// The preview area of an object of width w and height h: a drawing's block
// (or none) drawn centred on white, anything else the dialog's background.
// The context is the object's, its device origin the object's top-left corner.
void drawFilePreview(VyrVgc *vgc, int16_t w, int16_t h, int16_t isDrawing, const uint8_t *block, int32_t size);

// Filters of the shell's own requests (the style files have theirs in stylefile.h).
int16_t openDocumentFilter(const char *name, int16_t index);  // all documents, all files, ZGF, GEM, KTL, worksheets
int16_t importWorksheetFilter(const char *name, int16_t index);
int16_t commandFileFilter(const char *name, int16_t index);
int16_t directoryChooserFilter(const char *name, int16_t index);
