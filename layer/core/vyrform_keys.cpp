// The keys a form window takes for itself, the order in which the focus
// moves through its objects, its Alt-letter accelerators, notebook pages and
// help.
#include <cstring>
#include <vector>

#include "platform/pf_control.h"
#include "platform/pf_form.h"
#include "platform/pf_help.h"
#include "platform/pf_window.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrformkeys.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrprogress.h"
#include "layer/graphics/vyrvgc.h"

namespace {

// Bounds the tree walks below, so that links forming a loop cannot hang them. Non-negative object
// numbers run from 0 to 32767, so a sound tree is never cut short.
constexpr int kMaxSteps = 32768;

// The tree alone does not decide: a control that is missing or hidden in the client is skipped
// too. The number is not checked here, so n must lie within the tree.
bool takesFocus(const VyrForm *f, int16_t n) {
    return vyrFormCanFocus(&f->tree[n]) && pfCtlExists(f->clientWindow, n) && pfCtlVisible(f->clientWindow, n);
}

// Pre-order, wrapping from the last object to the root.
int16_t following(const VyrForm *f, int16_t n) {
    int16_t next = vyrTreeNext(f->tree, n);
    return next < 0 || next > f->highestObject ? 0 : next;
}

// Both directions walk forward, because the tree gives only a next object. With focusable objects
// 2, 5 and 7 in that order and the focus on 5, forward stops at 7, while backward passes 7, wraps
// through the root and ends with 2. If nothing else can take the focus, it stays where it is.
void moveFocus(VyrForm *f, bool forward) {
    int16_t from = static_cast<int16_t>(pfCtlFocused(f->clientWindow));
    if (from < 0) from = 0;  // nothing focused yet: start at the root
    if (!vyrFormHasObject(f, from)) return;
    int16_t chosen = -1;
    int16_t n = from;
    // The count ends the walk after one round even when the links never lead back to the starting
    // object.
    for (int steps = 0; steps <= f->highestObject; ++steps) {
        n = following(f, n);
        if (n == from) break;
        if (!takesFocus(f, n)) continue;
        chosen = n;
        if (forward) break;  // backward keeps the last one before coming round
    }
    if (chosen >= 0) vyrObjFocus(f, chosen);
}

// Alt+Insert in an editable field: a character from the table goes in at the
// start of the selection.
void insertFromTable(VyrForm *f) {
    auto n = static_cast<int16_t>(pfCtlFocused(f->clientWindow));
    if (!vyrFormHasObject(f, n) || !(f->tree[n].flags & kObjFlagEditable)) return;
    int start = 0, end = 0;
    pfCtlSelection(f->clientWindow, n, &start, &end);
    char text[257];
    int16_t length = vyrObjGetText(f, n, text, 256);
    int chosen = vyrCharTable(vyrFontFind(0, kVyrFamilyHelvetica, "*"));
    // Checked again because the table ran in between: a result of 0 or less means no character was
    // chosen, and the object or client may be gone by now.
    if (chosen <= 0 || !vyrFormHasObject(f, n) || !f->clientWindow) return;
    vyrObjFocus(f, n);
    if (start < 0) start = 0;
    if (start > length) start = length;
    // The tail moves up one place together with its terminating zero, and selected text is kept,
    // not replaced: "abcd" with start 2 moves three bytes and becomes "abXcd".
    std::memmove(text + start + 1, text + start, static_cast<size_t>(length - start) + 1);
    text[start] = static_cast<char>(chosen);
    vyrObjSetText(f, n, text);
    pfCtlSetSelection(f->clientWindow, n, start, end);
}

const char *titleText(const VyrForm *f) {
    int steps = 0;
    // Compares the whole type, not just its basic part, and takes the first match in pre-order.
    // The text returned still belongs to the tree.
    for (int16_t i = 0; i >= 0 && i <= f->highestObject && steps < kMaxSteps; i = vyrTreeNext(f->tree, i), ++steps)
        if (f->tree[i].type == 0x131C) return f->tree[i].spec.text;
    return nullptr;
}

// The letter after "~" in a button's text, or 0.
char mnemonicOf(const VyrObject &o) {
    if (vyrObjType(o.type) != kObjTypeButton || !o.spec.text) return 0;
    const char *tilde = std::strchr(o.spec.text, '~');
    if (!tilde) return 0;
    // "E~xit" and "E~Xit" both give 'x'. A digit after the tilde, or a tilde at the very end,
    // gives 0, and only the first tilde counts.
    auto c = static_cast<unsigned char>(tilde[1]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? static_cast<char>(c) : 0;
}

}  // namespace

int vyrFormCanFocus(const VyrObject *o) {
    if (!o || (o->state & kObjStateDisabled)) return 0;
    // These four kinds take the focus whatever their flags say; others need to be selectable or
    // editable.
    switch (vyrObjExtType(o->type)) {
    case kObjExtDropDown:
    case kObjExtListBox:
    case kObjExtMultiLine:
    case kObjExtSpin: return 1;
    default: return (o->flags & (kObjFlagSelectable | kObjFlagEditable)) ? 1 : 0;
    }
}

// Returns 1 for a key the form has used up and 0 for one left to others, such as Insert without
// Alt.
intptr_t vyrFormKey(VyrForm *f, const PfKeyInfo &k) {
    if (!f || k.release) return 0;
    switch (k.key) {
    case PfKey::Escape:
        // A page closed on its own would leave the notebook's form running.
        if (f->ownerForm) return vyrFormKey(f->ownerForm, k);
        // Set before the close is posted, so the result is in place when that message is handled.
        f->exitObject = -1;
        pfPost(f->clientWindow, pmClose, 0, 0);
        return 1;
    case PfKey::Insert:
        if (!(k.modifiers & pfAlt)) return 0;
        insertFromTable(f);
        return 1;
    case PfKey::Enter:
    case PfKey::NewLine: {
        if (f->ownerForm) return vyrFormKey(f->ownerForm, k);
        int16_t d = f->defaultObject;
        // The callback is asked before the click and can veto it: with default object 3, returning
        // 3 clicks it, while -1 or 5 does not. The key counts as used either way.
        int16_t r = f->callback ? f->callback(f, d) : d;
        if (r == d) pfCtlClick(f->clientWindow, d);
        return 1;
    }
    // Unlike Escape and Enter, the focus keys are not passed to the owner, so on a notebook page
    // they circle within that page.
    case PfKey::Tab:
        moveFocus(f, (k.modifiers & pfShift) == 0);
        return 1;
    case PfKey::Right:
    case PfKey::Down:
        moveFocus(f, true);
        return 1;
    case PfKey::BackTab:
    case PfKey::Left:
    case PfKey::Up:
        moveFocus(f, false);
        return 1;
    default: return 0;
    }
}

int vyrFormAccelBuild(VyrForm *f) {
    if (!f || !f->tree || !f->frameWindow || f->parentWindow) return 0;
    std::vector<PfFormAccel> table;
    int steps = 0;
    // Entries follow pre-order, and a letter used by two buttons is entered twice.
    for (int16_t i = 0; i >= 0 && i <= f->highestObject && steps < kMaxSteps; i = vyrTreeNext(f->tree, i), ++steps)
        if (char c = mnemonicOf(f->tree[i])) table.push_back(PfFormAccel{c, i});
    // The table lives with the frame: it goes when the form's windows do.
    pfFormSetAccels(f->frameWindow, table);
    // The record owns no table memory: accelTable merely holds the frame as a mark that entries
    // exist.
    f->accelEntries = nullptr;
    f->accelCount = static_cast<int16_t>(table.size());
    f->accelTable = table.empty() ? nullptr : f->frameWindow;
    return 1;
}

void vyrFormAccelFree(VyrForm *f) {
    if (!f) return;
    if (f->frameWindow) pfFormSetAccels(f->frameWindow, {});
    f->accelEntries = nullptr;
    f->accelCount = 0;
    f->accelTable = nullptr;
}

int vyrFormAddPage(VyrForm *form, int16_t notebook, VyrForm *page) {
    if (!vyrFormHasObject(form, notebook) || !page || !page->clientWindow || page == form) return 0;
    VyrObject &o = form->tree[notebook];
    if (vyrObjExtType(o.type) != kObjExtNotebook || !o.spec.notebook) return 0;
    VyrNotebookRecord *nb = o.spec.notebook;
    // Set ahead of the add, so the page already counts as owned while it runs; both failure paths
    // below clear it again.
    page->ownerForm = form;
    const char *title = page->tree ? titleText(page) : nullptr;
    int id = pfNotebookAddPage(form->clientWindow, notebook, page->clientWindow, title ? title : "");
    if (id <= 0) {
        page->ownerForm = nullptr;
        return 0;
    }
    VyrNotebookPage entry{page, id};
    // Inserting at the count appends. On failure the page just added to the control is removed, so
    // the control and the record keep the same pages.
    if (!vyrArrayInsert(&nb->pages, nb->pages.count, &entry)) {
        vyrAlertBeep(kAlertOutOfMemory);
        pfNotebookRemovePage(form->clientWindow, notebook, id);
        page->ownerForm = nullptr;
        return 0;
    }
    if (title) {
        auto length = static_cast<int32_t>(std::strlen(title));
        if (length > nb->longestTab) nb->longestTab = length;
    }
    // The longest title so far sizes the tabs: F = 15 and 9 characters give a width of 67, rounded
    // down, and a height of 23, rounded up from 22.5.
    const int F = vyrSysMetric(2);
    pfNotebookSetTabSize(form->clientWindow, notebook, F * nb->longestTab / 2, (3 * F + 1) / 2);
    return 1;
}

void vyrFormShowHelp(VyrForm *form) {
    if (!form || !form->tree) return;
    int16_t panel = form->helpPanel;
    for (int16_t i = 0; i <= form->highestObject; ++i) {
        VyrObject &o = form->tree[i];
        if (vyrObjExtType(o.type) != kObjExtNotebook || !o.spec.notebook) continue;
        VyrNotebookRecord *nb = o.spec.notebook;
        if (nb->currentPage < 0 || nb->currentPage >= nb->pages.count) continue;
        auto *p = static_cast<VyrNotebookPage *>(vyrArrayAt(&nb->pages, nb->currentPage));
        if (p && p->form) {
            // The first notebook with a valid current page decides, and its panel replaces the
            // form's own even when it is 0.
            panel = p->form->helpPanel;
            break;
        }
    }
    if (form->frameWindow && pfHelpIsOpen()) pfHelpSetOwner(form->frameWindow);
    vyrHelpShow(panel);
}
