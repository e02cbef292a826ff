// Save As: the application's file dialog chooses the worksheet file. The
// dialog belongs to the shell, which links this library: it is reached
// through the function the shell hands over.
#include <algorithm>
#include <cstring>
#include <string>

#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrfiletype.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "resources/zelk_ids.h"

namespace {
int16_t worksheetFileFilter(const char *name, int16_t) { return vyrFileType(name) == kFileTypeZtf ? 1 : 0; }
}  // namespace

int saveTableAs(VyrWindow *window) {
    const TableDoc *doc = tableDocOf(window);
    if (!doc || !hasWorksheetFileDialog()) return 0;
    const char *filters[1] = {vyrGetString(kStrFilterWorksheets)};
    FileRequest request{};
    request.title = vyrGetString(kStrSaveWorksheetTitle);
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = filters;
    request.filterCallback = worksheetFileFilter;

    // A titled worksheet starts in its file's folder with its file's name.
    std::string directory, name;
    if (doc->titled) {
        const std::string path = doc->name;
        vyrPathSplit(path, &directory, &name);
        if (directory.empty() && path[0] == '/') directory.assign(1, '/');  // the dialog takes "" for the current folder
    }
    char dirBuffer[kFileDialogPathMax] = {};
    char nameBuffer[kFileDialogPathMax] = {};
    std::memcpy(dirBuffer, directory.c_str(), std::min(directory.size(), sizeof dirBuffer - 1));
    std::memcpy(nameBuffer, name.c_str(), std::min(name.size(), sizeof nameBuffer - 1));
    if (!askWorksheetFile(&request, dirBuffer, nameBuffer)) return 0;

    std::string path = nameBuffer;
    if (path.empty()) return 0;
    path = vyrPathChosen(std::string(dirBuffer), path);
    // A name typed without extension would be listed by no worksheet dialog
    // and opened again as a foreign file.
    if (vyrPathGetExt(path).empty()) path = vyrPathSetExt(path, "ztf");
    // Another file of that name is replaced only when the user says so.
    if (vyrFileExists(path.c_str()) && vyrAlert(kAlertReplaceFile, 0, path.c_str()) == 0) return 0;
    return saveTable(window, path.c_str());
}
