#pragma once
// What a caller hands the file dialog and gets back: the request, the filter
// callback and the length of the paths. The worksheet asks for files through
// this alone; the dialog itself is filedlg.h.
#include <cstdint>

#include "layer/core/vyrwin.h"  // kVyrFileNameMax

// Nonzero when the file is to be listed under the filter; it sees plain file
// names only (directories are always listed).
using FileFilterCallback = int16_t (*)(const char *name, int16_t filterIndex);

struct FileRequest {
    int16_t directoryMode;   // nonzero: OK with an empty name gives the directory alone
    const char *title;
    int16_t option;          // -1 hides the check box; on OK its state (0 or 1)
    int16_t initialFilter;
    int16_t filterCount;
    const char *const *filterNames;  // filterCount texts, in list order
    FileFilterCallback filterCallback;
    // The file of the document the command is for, or null: the dialog starts
    // in its folder before the folder the caller gives.
    const char *documentPath;
};

// Bytes of the caller's directory and name buffers: paths keep their full length.
constexpr int kFileDialogPathMax = kVyrFileNameMax;

// The dialog as callers are handed it: 1 on OK with the directory and the
// name filled in, 0 otherwise (fileDialog in filedlg.h).
using FileDialogFn = int (*)(FileRequest *request, char *directory, char *name);
