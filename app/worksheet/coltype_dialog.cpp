// The column-type dialog, the definitions it remembers, and the command that
// assigns a definition's roles to the worksheet's columns.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/worksheet/coltype.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrpath.h"
#include "platform/pf_form.h"
#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablewin.h"
#include "resources/zelk_ids.h"

ColumnTypeSettings columnTypeSettings;

namespace {

constexpr const char *kColumnTypeBlock = "RSCTABLE";
constexpr int16_t kColumnTypeTree = 3;
constexpr int16_t kColumnTypeHelp = 21210;
enum : int16_t {
    kObjList = 2,
    kObjDefinition = 3,
    kObjForward = 4,
    kObjSelectedOnly = 5,
    kObjOk = 6,
    kObjAdd = 8,
    kObjDelete = 9,
};
constexpr const char *kColumnTypeFileName = "ZCOLTYPE.TXT";

// The remembered definitions: read once, kept until the program ends.
VyrArray g_list{nullptr, sizeof(char *), 0};
bool g_listRead = false;
// Changes not yet written: a cancelled dialog keeps its additions and
// deletions in the list, and the next confirmed dialog writes them.
bool g_listChanged = false;

struct ColumnTypePanel {
    VyrForm form;  // first, so that the callback finds the panel from the form
    VyrBoundList list;
};

std::string inFolder(const std::string &folder, const char *name) {
    return folder.empty() ? name : vyrPathJoin(folder, name);
}

std::string definitionText(VyrForm *form) {
    char text[kColumnTypeTextMax + 1] = "";
    vyrObjGetText(form, kObjDefinition, text, sizeof text);
    return text;
}

// The field may hold the focus already, when gaining it would select its
// text, so the text is selected outright.
void focusDefinition(VyrForm *form) {
    vyrObjFocus(form, kObjDefinition);
    pfCtlSelectAll(form->clientWindow, kObjDefinition);
}

const char *entryAt(int32_t i) { return static_cast<const char *>(vyrArrayPtr(&g_list, i)); }

void removeEntry(int32_t i) {
    vyrFree(vyrArrayPtr(&g_list, i));
    vyrArrayRemove(&g_list, i);
}

// Appends to the list and to the list box at the same index; on a failure
// of either nothing of the entry stays.
void addEntry(ColumnTypePanel *panel, const std::string &text) {
    const int32_t at = g_list.count;
    if (!addColumnTypeDefinition(&g_list, text.c_str())) return;  // already reported
    if (!vyrBoundListInsert(&panel->list, static_cast<int16_t>(at), text.c_str())) {
        removeEntry(at);
        vyrAlertBeep(kAlertNoMemory);
        return;
    }
    g_listChanged = true;
}

void deleteSelected(ColumnTypePanel *panel) {
    const int16_t sel = vyrBoundListGetSel(&panel->list);
    if (sel < 0 || sel >= g_list.count) return;
    if (vyrAlert(kAlertDeleteDefinition, 0) != 1) return;
    removeEntry(sel);
    g_listChanged = true;
    vyrBoundListDelete(&panel->list, sel);
    vyrObjEnable(&panel->form, kObjDelete, g_list.count > 0 ? 1 : 0);
}

int16_t panelCallback(VyrForm *form, int16_t object) {
    auto *panel = reinterpret_cast<ColumnTypePanel *>(form);
    switch (object) {
    case kObjList: {
        const int16_t sel = vyrBoundListGetSel(&panel->list);
        if (sel >= 0 && sel < g_list.count) {
            vyrObjSetText(form, kObjDefinition, entryAt(sel));
            vyrObjEnable(form, kObjDelete, 1);
        }
        return object;
    }
    case kObjDefinition: vyrObjEnable(form, kObjAdd, definitionText(form).empty() ? 0 : 1); return object;
    case kObjAdd: {
        const std::string text = definitionText(form);
        if (!text.empty()) addEntry(panel, text);
        focusDefinition(form);
        return -1;
    }
    case kObjDelete: deleteSelected(panel); return -1;
    case kObjOk: {
        int16_t roles[kColumnTypeRolesMax], count, repeatStart;
        if (parseColumnTypeDefinition(roles, &count, &repeatStart, definitionText(form).c_str())) return object;
        vyrAlert(kAlertBadDefinition, 1);
        focusDefinition(form);
        return -1;
    }
    default: return object;
    }
}

}  // namespace

std::string columnTypeFileToRead() {
    const std::string own = columnTypeFileToWrite();
    if (vyrFileExists(own.c_str())) return own;
    return inFolder(vyrProgramDir(), kColumnTypeFileName);
}

std::string columnTypeFileToWrite() {
    const std::string folder = vyrUserConfigDir();
    return inFolder(folder.empty() ? vyrProgramDir() : folder, kColumnTypeFileName);
}

VyrArray *columnTypeList() { return &g_list; }

void forgetColumnTypeList() {
    freeColumnTypeList(&g_list);
    vyrArrayInit(&g_list, sizeof(char *));
    g_listRead = false;
    g_listChanged = false;
}

int columnTypeDialog(char *definition, int16_t *forward, int16_t *selectedOnly) {
    if (g_list.count == 0 && !g_listRead) {
        VyrWaitPointer wait;
        vyrArrayInit(&g_list, sizeof(char *));
        readColumnTypeFile(&g_list, columnTypeFileToRead().c_str());
        g_listRead = true;
    }
    ColumnTypePanel panel{};
    if (!vyrFormLoad(&panel.form, kColumnTypeBlock, kColumnTypeTree, panelCallback)) return 0;
    panel.form.helpPanel = kColumnTypeHelp;
    vyrBoundListAttach(&panel.list, &panel.form, kObjList);
    for (int32_t i = 0; i < g_list.count; ++i)
        if (!vyrBoundListInsert(&panel.list, static_cast<int16_t>(i), entryAt(i))) {
            vyrFormFree(&panel.form);
            vyrAlertBeep(kAlertNoMemory);
            return 0;
        }
    vyrObjSetTextLimit(&panel.form, kObjDefinition, kColumnTypeTextMax);
    vyrObjSetText(&panel.form, kObjDefinition, "");
    vyrObjEnable(&panel.form, kObjAdd, 0);
    vyrObjEnable(&panel.form, kObjDelete, 0);
    vyrObjSelect(&panel.form, kObjForward, *forward ? 1 : 0);
    vyrObjSelect(&panel.form, kObjSelectedOnly, *selectedOnly ? 1 : 0);

    const int16_t exit = vyrFormDo(&panel.form, kObjDefinition);
    if (exit == kObjOk) {
        vyrObjGetText(&panel.form, kObjDefinition, definition, kColumnTypeTextMax + 1);
        *forward = static_cast<int16_t>(vyrObjIsSelected(&panel.form, kObjForward));
        *selectedOnly = static_cast<int16_t>(vyrObjIsSelected(&panel.form, kObjSelectedOnly));
    }
    vyrFormFree(&panel.form);
    if (exit != kObjOk) return 0;
    if (g_listChanged) {
        VyrWaitPointer wait;
        // A failed write is shown; the list stays marked for the next one.
        if (writeColumnTypeFile(&g_list, columnTypeFileToWrite().c_str())) g_listChanged = false;
    }
    return 1;
}

void columnTypesCmd(VyrWindow *window) {
    TableDoc *doc = tableDocOf(window);
    if (!doc) return;
    char definition[kColumnTypeTextMax + 1] = "";
    if (!columnTypeDialog(definition, &columnTypeSettings.forward, &columnTypeSettings.selectedOnly)) return;
    int16_t roles[kColumnTypeRolesMax], count, repeatStart;
    if (!parseColumnTypeDefinition(roles, &count, &repeatStart, definition)) {
        vyrAlert(kAlertBadDefinition, 1);
        return;
    }
    assignColumnTypes(doc, roles, count, repeatStart, columnTypeSettings.forward, columnTypeSettings.selectedOnly);
    // Every column lost its type first, so every mark may have changed.
    for (int32_t c = 1; c < doc->columnCount; ++c) redrawColumnMark(window, c);
}
