/*
 * Runs two modal dialogs: one picks a printer or a PDF file with scale and copies, the other shows
 * object counts and edits the drawing's description. For printing, the list rows follow the
 * printer context's queue list one to one and a last row stands for the PDF file, so a row number
 * doubles as the queue index. While the form runs, printCallback reacts to the user through the
 * PrintDialog record; the caller's values are written only after OK. The last confirmed name
 * outlives the dialog in g_rememberedPrinter and guides the next preselection.
 */
#include "app/drawing/printdlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/objlist.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrprinter.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {

constexpr int16_t kPrintHelpPanel = 11009, kInfoHelpPanel = 10401;
// Names are stored and compared up to this length, so a longer queue name still matches its
// shortened copy.
constexpr int kPrinterNameMax = 40;
constexpr int32_t kMaxDrawingObjects = 16000;
constexpr int16_t kMinScale = 10, kMaxScale = 200, kMaxCopies = 999;

// Print dialog objects.
enum : int16_t { kPrinterList = 3, kScaleField = 6, kDestination = 8, kCopiesField = 9, kPrintOk = 10,
                 kPrinterSetup = 13 };
// Information dialog objects.
enum : int16_t { kCountsText = 2, kLimitText = 3, kDescriptionField = 5, kInfoOk = 6, kLockedChoice = 9 };

char g_rememberedPrinter[kPrinterNameMax + 1] = "";
// Null until setPrintFileDialog sets it; while it is null the PDF row cannot be confirmed, as
// askPdfFile returns 0.
FileDialogFn g_fileDialog = nullptr;

struct PrintDialog {
    VyrForm form;  // first: the callback finds the record through its form
    VyrList printers;
    VyrVgc *vgc;
    int32_t queueCount;  // rows before the PDF file's
    // Starts as the context's file and is replaced by each choice askPdfFile accepts. It goes back
    // to the context only when the dialog ends with OK on the PDF row.
    std::string pdfFile;
};

bool isFileRow(const PrintDialog *d, int16_t row) { return row == d->queueCount; }

// The PDF row lies just past the queues: with 3 queues, row 3 is out of range here and gets the
// PDF row's text. A missing list or a negative row gets it too.
const char *rowName(const PrintDialog *d, int16_t row) {
    const VyrArray *list = vyrPrnQueueList(d->vgc);
    if (!list || row < 0 || row >= list->count) return vyrGetString(kStrPrintToPdfRow);
    return static_cast<const VyrPrnListEntry *>(list->data)[row].text;
}

bool sameName(const char *a, const char *b) { return std::strncmp(a, b, kPrinterNameMax) == 0; }

// The remembered printer, else the default, else the first.
int16_t preselection(const VyrArray *list, const char *fileRowName) {
    const auto *entries = static_cast<const VyrPrnListEntry *>(list->data);
    if (g_rememberedPrinter[0]) {
        for (int32_t i = 0; i < list->count; ++i)
            if (sameName(entries[i].text, g_rememberedPrinter)) return static_cast<int16_t>(i);
        // The PDF row's index equals the queue count, because it is inserted after the last queue.
        if (sameName(fileRowName, g_rememberedPrinter)) return static_cast<int16_t>(list->count);
    }
    for (int32_t i = 0; i < list->count; ++i)
        if (entries[i].isDefault) return static_cast<int16_t>(i);
    // With no queues at all, index 0 is the PDF row itself.
    return 0;
}

void showDestination(PrintDialog *d, int16_t row) {
    const bool file = isFileRow(d, row);
    vyrObjSetText(&d->form, kDestination, file ? vyrGetString(kStrPrintToPdfNote) : "");
    // A PDF file has no printer to set up.
    vyrObjEnable(&d->form, kPrinterSetup, file ? 0 : 1);
}

bool isPdfName(const std::string &name) {
    const std::string ext = vyrPathGetExt(name);
    // The length is tested first, as the loop reads exactly three characters. Setting bit 0x20
    // makes ASCII capitals small, so PDF and Pdf match as well: 'P' is 0x50 and becomes 0x70, 'p'.
    if (ext.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if ((ext[i] | 0x20) != "pdf"[i]) return false;
    return true;
}

// The file the page goes to: 1 with its path, 0 when the user gave none
// or would not replace the one there.
int askPdfFile(PrintDialog *d) {
    if (!g_fileDialog) return 0;
    const char *filters[2] = {vyrGetString(kStrPdfFilesFilter), vyrGetString(kStrPictureFilterAllFiles)};
    FileRequest request{};
    request.title = vyrGetString(kStrPrintToPdfTitle);
    request.option = -1;
    request.filterCount = 2;
    request.filterNames = filters;
    request.filterCallback = [](const char *name, int16_t filter) -> int16_t {
        // Index 1 is the filter for all files and lets each name through; index 0 keeps PDF names.
        return filter == 1 || isPdfName(name ? name : "") ? 1 : 0;
    };
    char directory[kFileDialogPathMax] = "", name[kFileDialogPathMax] = "";
    if (!d->pdfFile.empty()) {
        // The earlier path is split at its last slash to fill in the proposal: out/plan.pdf gives
        // the directory out and the name plan.pdf. Both parts must fit their buffers with the
        // closing zero, else both stay empty.
        const size_t slash = d->pdfFile.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : d->pdfFile.substr(0, slash);
        const std::string base = slash == std::string::npos ? d->pdfFile : d->pdfFile.substr(slash + 1);
        if (dir.size() < sizeof directory && base.size() < sizeof name) {
            std::memcpy(directory, dir.c_str(), dir.size() + 1);
            std::memcpy(name, base.c_str(), base.size() + 1);
        }
    }
    if (!g_fileDialog(&request, directory, name) || !name[0]) return 0;
    std::string path = vyrPathChosen(std::string(directory), std::string(name));
    // The ending is added before the length and existence tests, so that these look at the final
    // path.
    if (vyrPathGetExt(path).empty()) path = vyrPathSetExt(path, "pdf");
    if (!vyrPathFits(path.c_str())) return 0;
    if (vyrFileExists(path.c_str()) && vyrAlert(kAlertReplaceFile, 0, path.c_str()) == 0) return 0;
    d->pdfFile = path;
    return 1;
}

int16_t printCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<PrintDialog *>(form);
    const int16_t row = vyrListGetSel(&d->printers);
    switch (object) {
    case kPrinterList: showDestination(d, row); return -1;
    case kPrinterSetup:
        // The row is passed on as a queue index, which neither the PDF row nor an empty selection
        // has.
        if (row >= 0 && !isFileRow(d, row)) vyrVgcSetParam(d->vgc, 0, row);
        return -1;
    case kPrintOk:
        // Without a file's name there is nothing to print on: the dialog stays.
        if (isFileRow(d, row) && !askPdfFile(d)) return -1;
        return object;
    default: return object;
    }
}

int16_t clampScale(int32_t scale) {
    // Below the minimum the scale becomes 100, not 10: 5 gives 100, while 250 gives 200.
    if (scale < kMinScale) return 100;
    return static_cast<int16_t>(scale > kMaxScale ? kMaxScale : scale);
}

int16_t clampCopies(int32_t copies) {
    if (copies < 1) return 1;
    return static_cast<int16_t>(copies > kMaxCopies ? kMaxCopies : copies);
}

}  // namespace

int16_t printDialog(VyrVgc *printer, int16_t *printerIndex, int16_t *scale, int16_t *copies) {
    PrintDialog d{};
    d.vgc = printer;
    if (const char *file = vyrPrnFile(printer)) d.pdfFile = file;
    if (!vyrFormLoad(&d.form, "RSCPRINT", 0, printCallback)) return 0;
    d.form.helpPanel = kPrintHelpPanel;
    vyrObjSetInt(&d.form, kCopiesField, *copies);
    vyrObjSetInt(&d.form, kScaleField, *scale);
    const VyrArray *list = vyrPrnQueueList(printer);
    if (!list) {
        vyrFormFree(&d.form);
        return 0;
    }
    // Fixes the PDF row's index; it must be set before showDestination or the callback compares a
    // row with it.
    d.queueCount = list->count;
    const char *fileRow = vyrGetString(kStrPrintToPdfRow);
    bool filled = vyrListAttach(&d.printers, &d.form, kPrinterList) != 0;
    if (filled) vyrListLock(&d.printers, 0);
    for (int32_t i = 0; filled && i < list->count; ++i)
        filled = vyrListInsert(&d.printers, static_cast<int16_t>(i),
                               static_cast<const VyrPrnListEntry *>(list->data)[i].text) != 0;
    if (filled) filled = vyrListInsert(&d.printers, static_cast<int16_t>(list->count), fileRow) != 0;
    // A list filled only in part is given up, and the caller's values stay as they were. The rows
    // are cleared while the form still exists.
    if (!filled) {
        vyrListClear(&d.printers);
        vyrAlertBeep(kAlertListNotFilled);
        vyrFormFree(&d.form);
        return 0;
    }
    const int16_t chosen = preselection(list, fileRow);
    vyrListLock(&d.printers, 1);
    vyrListSelect(&d.printers, chosen, 1);
    showDestination(&d, chosen);

    const int16_t exit = vyrFormDo(&d.form, kScaleField);
    const int16_t row = vyrListGetSel(&d.printers);
    // A negative row is not the PDF row, so the callback lets OK through; it then ends here like a
    // cancel.
    if (exit == kPrintOk && row >= 0) {
        *scale = clampScale(vyrObjGetInt(&d.form, kScaleField));
        *copies = clampCopies(vyrObjGetInt(&d.form, kCopiesField));
        *printerIndex = row;
        // The name is cut to 40 characters here, which is why sameName compares no more than that.
        std::snprintf(g_rememberedPrinter, sizeof g_rememberedPrinter, "%s", rowName(&d, row));
        // A queue row passes null in place of a path, so a file chosen for the PDF row is not
        // handed over with a real printer.
        vyrPrnSetFile(printer, isFileRow(&d, row) ? d.pdfFile.c_str() : nullptr);
        vyrListClear(&d.printers);
        vyrFormFree(&d.form);
        return 1;
    }
    vyrVgcSetParam(printer, 2, 0);
    vyrListClear(&d.printers);
    vyrFormFree(&d.form);
    return 0;
}

const char *rememberedPrinterName() { return g_rememberedPrinter; }
void forgetRememberedPrinter() { g_rememberedPrinter[0] = 0; }

void setPrintFileDialog(FileDialogFn dialog) { g_fileDialog = dialog; }

void drawingObjectCounts(DrawingDoc *doc, int32_t *objects, int32_t *groups) {
    // List indices run from 1. Groups are counted record by record and the rest are objects: 12
    // records with 2 groups give 10 objects. A null document or list gives zeros.
    const int32_t n = doc && doc->objects ? objListCount(doc->objects, 1) : 0;
    int32_t g = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const auto *o = static_cast<const GraphicObject *>(objListGet(doc->objects, i));
        if (o && o->type == kObjGroup) ++g;
    }
    *objects = n - g;
    *groups = g;
}

int16_t drawingInfoDialog(DrawingDoc *doc) {
    if (!doc) return 0;
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCOPT", 0, nullptr)) return 0;
    form.helpPanel = kInfoHelpPanel;
    int32_t objects = 0, groups = 0;
    drawingObjectCounts(doc, &objects, &groups);
    char text[256];
    std::snprintf(text, sizeof text, vyrGetString(kStrInfoCounts), static_cast<int>(objects),
                  vyrGetString(objects == 1 ? kStrInfoObject : kStrInfoObjects), static_cast<int>(groups),
                  vyrGetString(groups == 1 ? kStrInfoGroup : kStrInfoGroups));
    vyrObjSetText(&form, kCountsText, text);
    std::snprintf(text, sizeof text, vyrGetString(kStrInfoLimit), static_cast<int>(kMaxDrawingObjects));
    vyrObjSetText(&form, kLimitText, text);
    vyrObjSelect(&form, kLockedChoice, doc->drawLockedNormally ? 1 : 0);
    // A description read from a file need not end in a zero.
    const auto *bytes = static_cast<const char *>(doc->description.data);
    const std::string shown = bytes ? std::string(bytes, strnlen(bytes, static_cast<size_t>(doc->description.count)))
                                    : std::string();
    // One less than the size used to read the text back below, which leaves room for the closing
    // zero.
    vyrObjSetTextLimit(&form, kDescriptionField, INT16_MAX - 1);
    vyrObjSetText(&form, kDescriptionField, shown.c_str());

    const int16_t exit = vyrFormDo(&form, kDescriptionField);
    if (exit != kInfoOk) {
        vyrFormFree(&form);
        return 0;
    }
    std::string edited(INT16_MAX, '\0');
    // Cutting to the returned length drops the unused zeros, so the comparison with shown sees the
    // text alone.
    edited.resize(static_cast<size_t>(vyrObjGetText(&form, kDescriptionField, edited.data(), INT16_MAX)));
    // An untouched text keeps the description whole, even one too long for the field.
    if (edited != shown) {
        VyrArray &d = doc->description;
        // The stored size includes the closing zero: a text of 5 characters takes 6 bytes. When
        // the array cannot be resized nothing is copied, and the locked choice is still applied.
        const auto size = static_cast<int32_t>(edited.size() + 1);
        if (vyrArrayResize(&d, size)) std::memcpy(d.data, edited.c_str(), static_cast<size_t>(size));
        else vyrAlertBeep(kAlertNoMemory);
    }
    // The choice is read before the form that holds it is freed.
    const int16_t locked = vyrObjIsSelected(&form, kLockedChoice) ? 1 : 0;
    vyrFormFree(&form);
    if (locked != doc->drawLockedNormally) {
        doc->drawLockedNormally = locked;
        vyrWinRedraw(doc->window, nullptr);
    }
    return 1;
}
