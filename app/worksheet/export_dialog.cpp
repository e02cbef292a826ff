// The export command and its options dialog.
#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/export.h"
#include "app/worksheet/import.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

namespace {

// The extension a name typed without one gets, so that the table dialogs list the file.
const char *formatExtension(int16_t format) {
    // The default covers plain text and any format value not listed here, matching the default
    // branch in exportCmd, which writes plain text.
    switch (format) {
    case kExportCsv: return "csv";
    case kExportDif: return "dif";
    case kExportLatex: return "tex";
    default: return "txt";
    }
}

struct ExportPanel {
    VyrForm form;  // first, so that the callback finds the panel from the form
    VyrBoundList list;
};

// These boxes apply to LaTeX output only. panelCallback enables or disables them together, yet
// they are also in kCheckBoxes, so their state is stored whatever format is chosen.
constexpr int16_t kLatexObjects[] = {kExportObjFrame,     kExportObjColumnRules,    kExportObjLineRules,
                                     kExportObjDecimalAlign, kExportObjCenteredTitles, kExportObjCenteredData};

// Ties one dialog box to one option through a member pointer, so that filling the dialog and
// reading it back walk the same table. A field listed here must be an int16_t.
struct CheckBox {
    int16_t object;
    int16_t ExportOptions::*field;
};
constexpr CheckBox kCheckBoxes[] = {
    {kExportObjSelectionOnly, &ExportOptions::selectionOnly},
    {kExportObjNoTitles, &ExportOptions::noTitles},
    {kExportObjDecimalPoint, &ExportOptions::decimalPoint},
    {kExportObjLfOnly, &ExportOptions::lfOnly},
    {kExportObjFrame, &ExportOptions::frame},
    {kExportObjColumnRules, &ExportOptions::columnRules},
    {kExportObjLineRules, &ExportOptions::lineRules},
    {kExportObjDecimalAlign, &ExportOptions::decimalAlign},
    {kExportObjCenteredTitles, &ExportOptions::centeredTitles},
    {kExportObjCenteredData, &ExportOptions::centeredData},
};

// Reacts only to the format list; other objects are handed back unchanged. The LaTeX boxes follow
// the selected row.
int16_t panelCallback(VyrForm *form, int16_t object) {
    if (object != kExportObjFormats) return object;
    auto *panel = reinterpret_cast<ExportPanel *>(form);
    const int16_t row = vyrBoundListGetSel(&panel->list);
    // The row is checked before it is used as an index, so a list without a selection disables the
    // boxes.
    const int16_t latex = row >= 0 && row < kExportFormatCount && exportFormats[row].format == kExportLatex ? 1 : 0;
    for (int16_t n : kLatexObjects) vyrObjEnable(form, n, latex);
    return object;
}

}  // namespace


// Returns 1 only for OK. A cancel, a failed load and a failed list insertion all give 0 and leave
// the options as they were.
int16_t exportOptionsDialog(ExportOptions &options) {
    ExportPanel panel{};
    if (!vyrFormLoad(&panel.form, kExportFormBlock, kExportFormTree, panelCallback)) return 0;
    panel.form.helpPanel = kExportHelpPanel;
    vyrBoundListAttach(&panel.list, &panel.form, kExportObjFormats);
    for (int16_t k = 0; k < kExportFormatCount; ++k)
        if (!vyrBoundListInsert(&panel.list, k, vyrGetString(exportFormats[k].name))) {
            // A partly filled list is given up as a whole: the rows must match exportFormats index
            // for index.
            vyrBoundListClear(&panel.list);
            vyrFormFree(&panel.form);
            vyrAlertBeep(kAlertNoMemory);
            return 0;
        }
    int16_t row = exportLastRow;
    // A remembered row outside the table falls back to the last format.
    if (row < 0 || row >= kExportFormatCount) row = kExportFormatCount - 1;
    vyrBoundListSelect(&panel.list, row, 1);
    for (const CheckBox &box : kCheckBoxes) vyrObjSelect(&panel.form, box.object, options.*box.field ? 1 : 0);
    // Called directly so that the LaTeX boxes fit the preselected row before the user touches the
    // list.
    panelCallback(&panel.form, kExportObjFormats);

    const int16_t exit = vyrFormDo(&panel.form, kExportObjFormats);
    if (exit == kExportObjOk) {
        const int16_t chosen = vyrBoundListGetSel(&panel.list);
        // Without a valid selection the previous format and row stay, while the check boxes are
        // still taken over.
        if (chosen >= 0 && chosen < kExportFormatCount) {
            exportLastRow = chosen;
            options.format = exportFormats[chosen].format;
        }
        for (const CheckBox &box : kCheckBoxes)
            options.*box.field = static_cast<int16_t>(vyrObjIsSelected(&panel.form, box.object) ? 1 : 0);
    }
    // The form is freed only after the boxes have been read from it.
    vyrFormFree(&panel.form);
    return exit == kExportObjOk ? 1 : 0;
}

void exportCmd(VyrWindow *window) {
    if (!tableDocOf(window)) return;
    // A reference to the shared options: settings accepted with OK last until the next export,
    // even if the file dialog is then cancelled.
    ExportOptions &options = exportDialogOptions;
    if (exportOptionsDialog(options) != 1) return;

    std::vector<StringId> rows;
    for (const ExportFormatEntry &e : exportFormats) rows.push_back(e.name);
    std::string path =
        worksheetTransferDialog(kStrExportTitle, kStrFilterImportable, kStrFilterAllFiles, rows, exportFileFilter);
    if (path.empty()) return;
    // With LaTeX chosen, "data" becomes "data.tex", while "data.dat" keeps its extension. This
    // comes before the length check because it can lengthen the path.
    if (vyrPathGetExt(path).empty()) path = vyrPathSetExt(path, formatExtension(options.format));
    if (!vyrPathFits(path.c_str())) return;
    // Often the file the data came from: it is replaced only when the user says so.
    if (vyrFileExists(path.c_str()) && vyrAlert(kAlertReplaceFile, 0, path.c_str()) == 0) return;

    int16_t ok = 0;
    switch (options.format) {
    case kExportCsv: ok = exportText(window, path.c_str(), options, 1); break;
    case kExportDif: ok = exportDif(window, path.c_str(), options); break;
    case kExportLatex: ok = exportLatex(window, path.c_str(), options); break;
    default: ok = exportText(window, path.c_str(), options, 0); break;
    }
    // The writers say nothing of their failures. A LaTeX table without data
    // is not written at all, which is no failure of the file.
    if (!ok && options.format == kExportLatex) {
        int32_t lines = 0, columns = 0;
        // Counted with the same options as the export, so an empty result ends the command without
        // an alert.
        countExportLinesColumns(window, options, lines, columns);
        if (lines == 0 || columns == 0) return;
    }
    if (!ok) vyrAlert(kAlertCannotWriteFile, 1, path.c_str());
}
