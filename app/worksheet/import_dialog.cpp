// The import command and the options dialog.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/tablefile.h"
#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrfiletype.h"
#include "resources/zelk_ids.h"

namespace {

// Leads an import from the choice of a file to its reading: importCmdRun gets a path from
// worksheetTransferDialog, and importTableDialogRun lets the user set the options and passes both
// to importTableRun. The folder, the comma box and importDialogOptions outlive a dialog, so the
// next one starts from what they hold. A row number of the format list serves as the index into
// importFormats, which ties the list to the order of that table.
char g_directory[kFileDialogPathMax] = "";
// The comma box as the user left it. The stored separator is no guide: a CSV
// row sets it too, and a text file read after a CSV file would then be split
// at commas the user never asked for.
int16_t g_commaChosen = 0;

struct ImportPanel {
    VyrForm form;  // first, so that the callback finds the panel from the form
    VyrBoundList list;
};

// Enables the controls that fit the selected format. It acts only on the format list and the
// everyNth box, the two objects the other states depend on, and returns the object unchanged in
// every case.
int16_t panelCallback(VyrForm *form, int16_t object) {
    if (object != kImportObjFormats && object != kImportObjEveryNth) return object;
    auto *panel = reinterpret_cast<ImportPanel *>(form);
    int16_t row = vyrBoundListGetSel(&panel->list);
    // Without a valid selection the first format decides, so the index stays within the table.
    if (row < 0 || row >= importFormats.count) row = 0;
    const ImportFormatEntry &entry = importFormats.rows[row];
    vyrObjEnable(form, kImportObjComma, entry.separatorChoice);
    vyrObjEnable(form, kImportObjEveryNth, entry.reductionAllowed);
    // The minMax and n controls need both a format that allows reduction and a ticked box; a box
    // left ticked under another format does not enable them.
    const int16_t reduce = entry.reductionAllowed && vyrObjIsSelected(form, kImportObjEveryNth) ? 1 : 0;
    static const int16_t group[] = {kImportObjMinMax, kImportObjNLabel, kImportObjN, -1};
    vyrObjEnableList(form, group, reduce);
    return object;
}

}  // namespace


void importShownName(const char *path, char *buffer, size_t size) {
    std::string name;
    vyrPathSplit(std::string(path), nullptr, &name);
    // A name of 50 characters keeps its first 37 and gets three dots, 40 in all, which fits the
    // caller's 48 bytes with the closing zero.
    if (name.size() > 40) std::snprintf(buffer, size, "%.37s...", name.c_str());
    else std::snprintf(buffer, size, "%s", name.c_str());
}

// Returns 0 when the form cannot be set up or is left without OK, otherwise the result of
// importTableRun. The options are written only on OK, so cancelling keeps the earlier ones.
int16_t importTableDialogRun(VyrWindow *window, const char *path) {
    if (!vyrPathFits(path)) return 0;
    ImportPanel panel{};
    if (!vyrFormLoad(&panel.form, kImportFormBlock, kImportFormTree, panelCallback)) return 0;
    panel.form.helpPanel = kImportHelpPanel;
    char shown[48];
    importShownName(path, shown, sizeof shown);
    vyrObjSetText(&panel.form, kImportObjFileName, shown);

    vyrBoundListAttach(&panel.list, &panel.form, kImportObjFormats);
    for (int16_t k = 0; k < importFormats.count; ++k)
        if (!vyrBoundListInsert(&panel.list, k, vyrGetString(importFormats.rows[k].name))) {
            vyrFormFree(&panel.form);
            vyrAlertBeep(kAlertNoMemory);
            return 0;
        }
    vyrBoundListSelect(&panel.list, static_cast<int16_t>(importRowForFile(path)), 1);

    ImportOptions &o = importDialogOptions;
    vyrObjSelect(&panel.form, kImportObjComma, vyrFileType(path) == kFileTypeText && g_commaChosen ? 1 : 0);
    vyrObjSelect(&panel.form, kImportObjEveryNth, o.everyNth ? 1 : 0);
    vyrObjSelect(&panel.form, kImportObjMinMax, o.minMax ? 1 : 0);
    vyrObjSetInt(&panel.form, kImportObjN, o.n);
    // Called by hand once the list and boxes are set, so that the enabled states are right before
    // the user touches anything.
    panelCallback(&panel.form, kImportObjEveryNth);

    const int16_t exit = vyrFormDo(&panel.form, kImportObjFormats);
    if (exit == kImportObjOk) {
        const int16_t row = vyrBoundListGetSel(&panel.list);
        if (row >= 0 && row < importFormats.count) o.format = importFormats.rows[row].format;
        o.everyNth = static_cast<int16_t>(vyrObjIsSelected(&panel.form, kImportObjEveryNth));
        o.minMax = static_cast<int16_t>(vyrObjIsSelected(&panel.form, kImportObjMinMax));
        int32_t n = vyrObjGetInt(&panel.form, kImportObjN);
        // Clamped before the cast, as a larger number would not fit 16 bits: 40000 becomes 32767
        // and -5 becomes 0.
        o.n = static_cast<int16_t>(n < 0 ? 0 : n > 32767 ? 32767 : n);
        g_commaChosen = static_cast<int16_t>(vyrObjIsSelected(&panel.form, kImportObjComma) ? 1 : 0);
        o.separator = g_commaChosen ? ',' : 0;
        // These two rows fix the separator whatever the comma box says. They are positions in
        // importFormats, so reordering that table means changing them too. g_commaChosen is
        // already taken from the box and stays free of this.
        if (row == 2) o.separator = ',';
        if (row == 3) o.separator = ';';
    }
    // The controls must be read before this point, while the form still exists.
    vyrFormFree(&panel.form);
    if (exit != kImportObjOk) return 0;
    return importTableRun(window, path, o, 1);
}

// Null counts as an empty folder, and a path too long for the buffer is cut to fit.
void setWorksheetTransferDirectory(const char *directory) {
    std::snprintf(g_directory, sizeof g_directory, "%s", directory ? directory : "");
}

std::string worksheetTransferDialog(StringId title, StringId allFormats, StringId allFiles,
                                    const std::vector<StringId> &rowNames,
                                    int16_t (*filter)(const char *name, int16_t filterIndex)) {
    if (!hasWorksheetFileDialog()) return "";
    std::vector<std::string> names;
    names.reserve(2 + rowNames.size());
    names.emplace_back(vyrGetString(allFormats));
    names.emplace_back(vyrGetString(allFiles));
    for (StringId id : rowNames) names.emplace_back(vyrGetString(id));
    // The pointers refer to the strings in names, so they are collected only once that vector is
    // complete, and it must stay unchanged until the dialog returns. The first format name stands
    // at index 2, after the two general filters.
    std::vector<const char *> list;
    list.reserve(names.size());
    for (const std::string &n : names) list.push_back(n.c_str());

    FileRequest request{};
    request.title = vyrGetString(title);
    request.option = -1;
    request.filterCount = static_cast<int16_t>(list.size());
    request.filterNames = list.data();
    request.filterCallback = filter;
    char name[kFileDialogPathMax] = "";
    if (!askWorksheetFile(&request, g_directory, name) || !name[0]) return "";
    // Without a folder the name is returned as it is.
    return g_directory[0] ? vyrPathChosen(g_directory, name) : name;
}

void importCmdRun(VyrWindow *window) {
    std::vector<StringId> rows;
    for (int k = 0; k < importFormats.count; ++k) rows.push_back(importFormats.rows[k].name);
    const std::string path =
        worksheetTransferDialog(kStrImportTitle, kStrFilterImportable, kStrFilterAllFiles, rows, importFilterMatches);
    // An empty path means that no file was chosen, and the command ends without a message of its
    // own.
    if (!path.empty()) importTableDialogRun(window, path.c_str());
}
