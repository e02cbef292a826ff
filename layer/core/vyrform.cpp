/*
 * Turns an object tree into a window with controls and runs it as a dialog. vyrFormInit makes the
 * window and walks the tree, giving each control its object's index as id; vyrFormProc gets the
 * platform's messages with those ids and leads them back to the tree and the form's callback.
 * Forms without a parent window share a stack while open, which settles which windows are enabled
 * and which owns which; forms inside a parent window stay off it. A form must be initialised
 * before it is opened, and closing merely hides it: vyrFormDestroy takes the windows away.
 */
#include "layer/core/vyrform.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrformkeys.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"

namespace {

// Open forms without a parent window, the newest at index 0. The elements are pointers, so a form
// has to leave the stack before its memory goes.
VyrArray g_stack{nullptr, sizeof(VyrForm *), 0};

// Trees have at most 32767 objects: no walk takes longer than that.
constexpr int kMaxSteps = 32768;

VyrForm *stackAt(int32_t i) { return static_cast<VyrForm *>(vyrArrayPtr(&g_stack, i)); }

int32_t stackIndex(const VyrForm *form) {
    for (int32_t i = 0; i < g_stack.count; ++i)
        if (stackAt(i) == form) return i;
    return -1;
}

void enableDocuments(bool on) {
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i) {
        auto *w = static_cast<VyrWindow *>(vyrArrayPtr(list, i));
        if (w && w->kind == 1) pfFormEnableWindow(w->frameWindow, on);
    }
}

PfWindow *documentOwner() {
    VyrWindow *active = vyrWinActive();
    return active && active->kind == 1 ? active->frameWindow : nullptr;
}

bool hasPlainText(uint8_t type) {
    return type == kObjTypeButton || type == kObjTypeString || type == kObjTypeTitle;
}

// The text an object's spec holds, by its type; empty for the types whose
// spec is no text.
const char *specText(const VyrObject &o) {
    // The type decides which member of the spec may be read. A missing record or text ends as "",
    // so callers need no null check.
    uint8_t type = vyrObjType(o.type);
    const char *t = nullptr;
    if (hasPlainText(type)) t = o.spec.text;
    else if (type == kObjTypeText || type == kObjTypeBoxText) t = o.spec.textRecord ? o.spec.textRecord->text : nullptr;
    else if (type == kObjTypeFormattedText || type == kObjTypeBoxFormattedText) t = o.spec.edit ? o.spec.edit->buffer : nullptr;
    return t ? t : "";
}

// A static text shows its first "[" (a mnemonic mark the control cannot show)
// only when a second one follows it.
void dropBracket(char *text) {
    if (!text) return;
    char *p = std::strchr(text, '[');
    // The move takes the terminating zero along: "[Name" becomes "Name", while "[[x" stays as it
    // is.
    if (p && p[1] != '[') std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

// Changes the first mark in the tree's own text, "[Save" becoming "~Save". The length stays the
// same, so the buffer needs no extra room.
void markMnemonic(char *text) {
    if (!text) return;
    if (char *p = std::strchr(text, '[')) *p = '~';
}

// What the object becomes; false when the control cannot be made. Objects
// that get no control succeed with nothing made.
bool buildControl(VyrForm *f, int16_t n, int left, int top) {
    VyrObject &o = f->tree[n];
    uint8_t ext = vyrObjExtType(o.type), type = vyrObjType(o.type);
    // F is the height of one row, the same metric that vyrFormTitleHeight gives for the title row.
    const int F = vyrSysMetric(2);
    PfControlSpec s;
    // The control's id is the object's index, which lets controlEvent go from an event straight to
    // its object in the tree.
    s.id = n;
    s.box = PfRect{left, top, o.w, o.h};
    s.visible = (o.flags & kObjFlagHidden) == 0;
    s.disabled = (o.state & kObjStateDisabled) != 0;
    s.smallFont = (o.flags & kObjFlagSmallFont) != 0;
    s.noFocusOnClick = (o.flags & kObjFlagNoFocus) != 0;

    // With these extended types the basic type below chooses the control; any other extended type
    // chooses it by itself.
    bool byType = ext == kObjExtNone || ext == kObjExtCheck || ext == kObjExtFormTitle || ext == kObjExtFramedImage;
    if (ext == kObjExtFormTitle && type == kObjTypeString) return true;
    if (!byType) {
        switch (ext) {
        case kObjExtInfoBar:
        case kObjExtUserDraw: s.kind = PfControlKind::Plain; break;
        case kObjExtMultiLine:
            s.kind = PfControlKind::MultiLine;
            s.readOnly = (o.flags & kObjFlagEditable) == 0;
            break;
        case kObjExtNotebook: s.kind = PfControlKind::Notebook; break;
        case kObjExtSpin:
            s.kind = PfControlKind::Spin;
            if (o.spec.spin) {
                s.lower = o.spec.spin->lower;
                s.upper = o.spec.spin->upper;
                s.value = o.spec.spin->value;
            }
            break;
        case kObjExtGroupBox:
            s.kind = PfControlKind::GroupBox;
            s.text = hasPlainText(type) ? specText(o) : "";
            s.box.y -= 4;  // its bottom edge rises by 4
            break;
        case kObjExtListBox: s.kind = PfControlKind::ListBox; break;
        case kObjExtPushButton:
            s.kind = PfControlKind::Plain;
            s.commandOnClick = true;
            s.text = specText(o);
            s.box.w += 5;
            break;
        case kObjExtDotsButton:
            s.kind = PfControlKind::Plain;
            s.commandOnClick = true;
            s.text = "..";
            s.box.x -= 1;
            s.box.w += 2;
            break;
        case kObjExtDropDown:
            // The dropped list's share is taken off the height below: with F = 16 that is 96 - 6 =
            // 90, so a box 106 high leaves a field of 16.
            s.kind = PfControlKind::DropDown;
            s.box.x -= 1;
            s.box.w += 1;
            // The box holds the dropped list below the field and was raised to
            // centre the field on its row: the field itself ends where the row does.
            s.box.h -= F * 48 / 8 - F * 3 / 8;
            break;
        default: return true;
        }
    } else {
        switch (type) {
        case kObjTypeString:
            s.kind = PfControlKind::Static;
            // Must come before specText, which hands out the same buffer that is changed here.
            dropBracket(o.spec.text);
            s.text = specText(o);
            break;
        case kObjTypeText:
            s.kind = PfControlKind::Static;
            s.text = specText(o);
            if (o.spec.textRecord) {
                s.centred = o.spec.textRecord->justification == 2;
                if (o.spec.textRecord->font == 5) s.smallFont = true;
            }
            break;
        case kObjTypeFormattedText:
        case kObjTypeBoxFormattedText:
            s.kind = PfControlKind::Edit;
            s.text = specText(o);
            s.textLimit = o.spec.edit ? o.spec.edit->size : 0;
            // The field's margin lies outside its box on the left and right;
            // its height is the row's.
            s.box.x -= 2;
            s.box.w += 4;
            break;
        case kObjTypeButton:
            markMnemonic(o.spec.text);
            s.text = specText(o);
            // The exit flag wins over the check look and gives a push button. On a check object
            // the default flag asks for three states instead of a default button, and it is tested
            // before the radio flag.
            if (ext == kObjExtCheck && !(o.flags & kObjFlagExit)) {
                if (o.flags & kObjFlagDefault) s.kind = PfControlKind::TriStateBox;
                else if (o.flags & kObjFlagRadio) s.kind = PfControlKind::Radio;
                else s.kind = PfControlKind::CheckBox;
                // The box starts half a row above its row and is a row and a half
                // high; the control takes the one row at its middle, in line
                // with the texts and fields of its row and clear of its neighbours.
                s.box.y += (s.box.h - F) / 2;
                // Set after the shift above, which needs the old height: with F = 16 and a box 24
                // high, y grows by 4 and the height becomes 16.
                s.box.h = F;
            } else {
                s.kind = PfControlKind::PushButton;
                s.defaultButton = (o.flags & kObjFlagDefault) != 0;
            }
            if (o.flags & kObjFlagSmallFont) {
                s.box.y += 2;  // its bottom edge stays
                s.box.h -= 2;
            }
            break;
        case kObjTypeImage: s.kind = PfControlKind::Plain; break;
        default: return true;
        }
    }
    if (s.kind == PfControlKind::CheckBox || s.kind == PfControlKind::TriStateBox || s.kind == PfControlKind::Radio) {
        // The third state counts for a tri-state box alone, where it goes before the selected
        // state; on the other kinds it is passed over. The check is set after the control is
        // added, since it is addressed by the control's id.
        int check = (o.state & kObjStateThird) && s.kind == PfControlKind::TriStateBox ? 2
                    : (o.state & kObjStateSelected) ? 1 : 0;
        if (!pfFormAddControl(f->clientWindow, s)) return false;
        pfCtlSetCheck(f->clientWindow, n, check);
        return true;
    }
    if (s.kind == PfControlKind::PushButton && (o.state & kObjStateSelected)) {
        // A button selected before its form opens shows pressed from the start.
        if (!pfFormAddControl(f->clientWindow, s)) return false;
        pfCtlSetCheck(f->clientWindow, n, 1);
        return true;
    }
    return pfFormAddControl(f->clientWindow, s);
}

// Walks the tree once, making the controls and filling in the form's highestObject, defaultObject
// and helpObject. Border and title are what the client area leaves out of the root box.
struct Builder {
    VyrForm *f;
    int16_t border, title;
    int steps = 0;
    bool failed = false;

    // Pre-order: the object, then each child with its subtree.
    void visit(int16_t n, int ox, int oy, int depth) {
        // The limits on steps and depth end the walk, and the recursion, when damaged links form a
        // loop. The failure makes vyrFormInit drop the whole window.
        if (failed || ++steps > kMaxSteps || depth > 256) {
            failed = true;
            return;
        }
        VyrObject &o = f->tree[n];
        // The highest index reached becomes the upper bound that vyrFormHasObject checks against.
        if (n > f->highestObject) f->highestObject = n;
        // The root gets no control, and its x and y are left out of the sums because they place
        // the window. Children add up their offsets from the root, which are then turned into
        // client coordinates: with a title row of 16, y = 20 becomes 4.
        if (n != 0) {
            ox += o.x;
            oy += o.y;
            if (!buildControl(f, n, ox - border, oy - title - border)) {
                failed = true;
                return;
            }
        }
        // An object with both flags counts as the default one. When several objects carry the same
        // flag, the last one visited stays.
        if (o.flags & kObjFlagDefault) f->defaultObject = n;
        else if (o.flags & kObjFlagHelp) f->helpObject = n;
        if (o.head < 0) return;
        // The tail's next leads back to the parent, so the loop has to stop at the tail; following
        // that link would visit the parent again.
        for (int16_t c = o.head;;) {
            visit(c, ox, oy, depth + 1);
            if (failed || c == o.tail) return;
            c = f->tree[c].next;
            if (c < 0) return;
        }
    }
};

const char *titleOf(const VyrObject *tree) {
    int steps = 0;
    // The whole type value is compared, extended part included, so an ordinary string is not taken
    // for the title. The first match in tree order is used.
    for (int16_t i = 0; i >= 0 && steps < kMaxSteps; i = vyrTreeNext(tree, i), ++steps)
        if (tree[i].type == 0x131C) return tree[i].spec.text ? tree[i].spec.text : "";
    return "";
}

void turnedTo(VyrForm *f, int16_t n, int pageId) {
    VyrObject &o = f->tree[n];
    if (vyrObjExtType(o.type) != kObjExtNotebook || !o.spec.notebook) return;
    VyrNotebookRecord *nb = o.spec.notebook;
    VyrArray *pages = &nb->pages;
    // The index may be -1 after a turn to an unknown page, hence the range check before the page
    // that was in front is marked closed.
    if (nb->currentPage >= 0 && nb->currentPage < pages->count) {
        auto *left = static_cast<VyrNotebookPage *>(vyrArrayAt(pages, nb->currentPage));
        if (left->form) left->form->open = 0;
    }
    // The event names a page by id while the record keeps its index in the array. If no page has
    // the id, -1 stays and no page counts as in front.
    nb->currentPage = -1;
    for (int32_t i = 0; i < pages->count; ++i) {
        auto *p = static_cast<VyrNotebookPage *>(vyrArrayAt(pages, i));
        if (p->id == pageId) {
            nb->currentPage = static_cast<int16_t>(i);
            if (p->form) p->form->open = 1;
            break;
        }
    }
}

void pageDeleted(VyrForm *f, int16_t n, int pageId) {
    VyrObject &o = f->tree[n];
    if (vyrObjExtType(o.type) != kObjExtNotebook || !o.spec.notebook) return;
    VyrArray *pages = &o.spec.notebook->pages;
    for (int32_t i = 0; i < pages->count; ++i) {
        auto *p = static_cast<VyrNotebookPage *>(vyrArrayAt(pages, i));
        // Marks the page's form as closed and leaves its record in the array, so the other pages
        // keep their indexes.
        if (p->id == pageId && p->form) p->form->open = 0;
    }
}

void pushButton(VyrForm *f, int16_t n) {
    // The callback may answer with another object than the one pressed: given 5 it can return 7,
    // and the form ends with 7 if that has the exit flag. A negative number, or an object without
    // the flag, keeps the form open.
    int16_t r = f->callback ? f->callback(f, n) : n;
    if (r >= 0 && vyrFormHasObject(f, r) && (f->tree[r].flags & kObjFlagExit)) {
        // Stored before the close is posted, because closeRequest ends the modal loop without
        // setting a result.
        f->exitObject = r;
        pfPost(f->clientWindow, pmClose, 0, 0);
    }
}

void controlEvent(VyrForm *f, const PfControlEvent &e) {
    if (!vyrFormHasObject(f, static_cast<int16_t>(e.id))) return;
    auto n = static_cast<int16_t>(e.id);
    VyrObject &o = f->tree[n];
    switch (e.what) {
    case nfSelChanged:
    case nfChanged:
        if (f->callback) f->callback(f, n);
        break;
    // The callback hears of the list first and is then asked about the default object. That object
    // is pressed if the answer is the object itself; any other answer refuses. Without a callback
    // it is pressed at once.
    case nfListEnter: {
        if (f->callback) f->callback(f, n);
        int16_t d = f->defaultObject;
        int16_t r = f->callback ? f->callback(f, d) : d;
        if (r == d) {
            f->exitObject = r;
            pfCtlClick(f->clientWindow, d);
        }
        break;
    }
    case nfClicked: {
        if (pfCtlKind(f->clientWindow, n) == PfControlKind::Radio) vyrObjSelect(f, n, 1);
        int check = pfCtlCheck(f->clientWindow, n);
        // Both bits are cleared first, so at most one is set afterwards: check 0 leaves none, 1
        // sets selected, 2 sets third, matching what buildControl showed.
        o.state &= static_cast<uint16_t>(~(kObjStateSelected | kObjStateThird));
        if (check == 1) o.state |= kObjStateSelected;
        else if (check == 2) o.state |= kObjStateThird;
        // Called after the state is updated, so the callback sees the new one. Its answer is
        // dropped, so it cannot end the form through its return value here.
        if ((o.flags & kObjFlagTouchExit) && f->callback) f->callback(f, n);
        break;
    }
    case nfPageSelected: turnedTo(f, n, e.value); break;
    case nfPageDeleted: pageDeleted(f, n, e.value); break;
    default: break;
    }
}

// A notebook page asks the form that shows it: that one knows which page is in front.
void showHelp(VyrForm *f) {
    VyrForm *top = f;
    // Climbs to the outermost owner; the test against f and the limit of 64 steps keep a circular
    // chain from holding the loop.
    for (int steps = 0; top->ownerForm && top->ownerForm != f && steps < 64; ++steps) top = top->ownerForm;
    vyrFormShowHelp(top);
}

void closeRequest(VyrForm *f) {
    int steps = 0;
    // Notebook pages are deleted while the client window still stands, before the modal loop is
    // told to end.
    for (int16_t i = 0; i >= 0 && steps < kMaxSteps; i = vyrTreeNext(f->tree, i), ++steps)
        if (vyrObjExtType(f->tree[i].type) == kObjExtNotebook) pfNotebookDeleteAll(f->clientWindow, i);
    pfFormEndModal(f->clientWindow);
}

}  // namespace

int16_t vyrTreeNext(const VyrObject *tree, int16_t i) {
    if (!tree || i < 0) return -1;
    if (tree[i].head >= 0) return tree[i].head;
    // Without a child, the walk climbs until a next link leads to a sibling and not back to a
    // parent, which is known by its tail. For a root 0 with children 1 and 2, where 1 has the
    // child 3, the order is 0, 1, 3, 2, then -1: from 3 the link leads to 1, whose tail is 3, so
    // the next of 1 is taken.
    for (int steps = 0; steps < kMaxSteps && i > 0; ++steps) {
        int16_t next = tree[i].next;
        if (next < 0) return -1;
        if (tree[next].tail != i) return next;
        i = next;  // back at the parent: its own next follows
    }
    return -1;
}

int vyrFormHasObject(const VyrForm *form, int16_t n) {
    // Before the controls are built highestObject is 0, so no object but the root passes.
    return form && form->tree && n >= 0 && n <= form->highestObject ? 1 : 0;
}

// Follows the next links across the siblings until one leads to an object whose tail is the last
// sibling: that is the parent. Gives -1 for the root and for links that leave the known range.
int16_t vyrFormParentOf(const VyrForm *form, int16_t n) {
    if (!vyrFormHasObject(form, n) || n == 0) return -1;
    const VyrObject *tree = form->tree;
    for (int steps = 0; steps <= form->highestObject; ++steps) {
        int16_t next = tree[n].next;
        if (next < 0 || next > form->highestObject) return -1;
        if (tree[next].tail == n) return next;
        n = next;
    }
    return -1;
}

// The window manager draws the title bar and border around the client, not in
// it: of the root box only the tree's title row, row 0, stays off the client.
int16_t vyrFormBorder(const VyrForm *) { return 0; }

int16_t vyrFormTitleHeight(const VyrForm *form) {
    return form && !form->parentWindow ? vyrSysMetric(2) : 0;
}

int vyrFormObjectOffset(const VyrForm *form, int16_t n, int *x, int *y) {
    int sx = 0, sy = 0;
    if (!vyrFormHasObject(form, n)) return 0;
    // Sums the positions up to the root, whose own position is left out: an object at (10, 20) in
    // a group at (5, 30) gives (15, 50). If the climb breaks off, n is not 0 and the caller's
    // variables stay untouched.
    for (int steps = 0; n > 0 && steps <= form->highestObject; ++steps) {
        sx += form->tree[n].x;
        sy += form->tree[n].y;
        n = vyrFormParentOf(form, n);
    }
    if (n != 0) return 0;
    if (x) *x = sx;
    if (y) *y = sy;
    return 1;
}

int32_t vyrFormStackCount() { return g_stack.count; }

VyrForm *vyrFormStackAt(int32_t i) { return i >= 0 && i < g_stack.count ? stackAt(i) : nullptr; }

int vyrFormRegister() {
    // Qt needs no window classes: the form window is made by the platform.
    vyrArrayInit(&g_stack, sizeof(VyrForm *));
    // Forms exist only with the layer's controls: they paint and hear their mouse from the start.
    return vyrControlRegister();
}

void vyrFormTerm() { vyrArrayFree(&g_stack); }

int vyrFormLoad(VyrForm *form, const char *blockName, int16_t n, VyrFormCallback callback) {
    if (!form) return 0;
    // The name is kept in the form because vyrFormFree needs it later to release the resource.
    std::snprintf(form->blockName, sizeof form->blockName, "%s", blockName ? blockName : "");
    form->loaded = 0;
    VyrObject *tree = blockName ? vyrRsrcTree(blockName, n) : nullptr;
    if (!tree) {
        form->treeIndex = -1;
        return 0;
    }
    form->treeIndex = n;
    if (!vyrFormInit(form, tree, callback, nullptr)) {
        // The tree was already taken from the resource, so a failed start gives it back here;
        // loaded stays 0 and vyrFormFree will not release it again.
        vyrRsrcRelease(form->blockName);
        return 0;
    }
    form->loaded = 1;
    return 1;
}

int vyrFormInit(VyrForm *form, VyrObject *tree, VyrFormCallback callback, VyrWindow *parent) {
    if (!form || !tree) return 0;
    // The fields are set without a look at their old values, so a form that still has its windows
    // must go through vyrFormDestroy before it is initialised again.
    form->tree = tree;
    form->callback = callback;
    form->parentWindow = parent;
    form->open = 0;
    form->exitObject = -1;
    form->ownerForm = nullptr;
    form->defaultObject = 0;
    form->helpObject = 0;
    form->highestObject = 0;
    form->frameWindow = nullptr;
    form->clientWindow = nullptr;
    form->accelEntries = nullptr;
    form->accelCount = 0;
    form->accelTable = nullptr;

    const char *title = titleOf(tree);
    int16_t border = vyrFormBorder(form), titleHeight = vyrFormTitleHeight(form);
    if (!parent) {
        PfRect screen = pfScreenRect();
        // A form of its own is centred and the result is stored in the tree: a width of 400 on a
        // screen of 1920 gives x = 760. A form inside a parent window keeps the tree's position.
        tree->x = static_cast<int16_t>((screen.w - tree->w) / 2);
        tree->y = static_cast<int16_t>((screen.h - tree->h) / 2);
    }
    PfFormSpec spec;
    spec.title = title;
    spec.parentClient = parent ? parent->clientWindow : nullptr;
    spec.x = tree->x;
    spec.y = tree->y;
    spec.clientWidth = tree->w - 2 * border;
    spec.clientHeight = tree->h - titleHeight - 2 * border;
    PfWindow *client = nullptr;
    PfWindow *frame = pfFormCreate(spec, vyrFormProc, nullptr, &client);
    if (!frame) {
        vyrDebug("cannot create master window");
        return 0;
    }
    form->frameWindow = frame;
    form->clientWindow = client;
    // vyrFormProc finds its form through this pointer, so it is set before any control exists that
    // could send an event.
    pfWindowSetData(client, form);
    if (!parent) pfFormSetOwner(frame, documentOwner());

    Builder b{form, border, titleHeight};
    b.visit(0, 0, 0, 0);
    if (b.failed) vyrDebug("cannot create a control");
    // A form of its own fails whole without its accelerator table: no window remains.
    if (b.failed || (!parent && !vyrFormAccelBuild(form))) {
        pfFormDestroy(frame);
        // With the pointers cleared, a later vyrFormOpen or vyrFormDestroy returns at once instead
        // of using the destroyed window.
        form->frameWindow = nullptr;
        form->clientWindow = nullptr;
        form->accelCount = 0;
        form->accelTable = nullptr;
        return 0;
    }
    return 1;
}

void vyrFormDestroy(VyrForm *form) {
    if (!form || !form->frameWindow) return;
    // A form that goes while shown leaves the stack first.
    if (form->open || stackIndex(form) >= 0) vyrFormClose(form);
    int steps = 0;
    for (int16_t i = 0; i >= 0 && i <= form->highestObject && steps < kMaxSteps; i = vyrTreeNext(form->tree, i), ++steps) {
        VyrObject &o = form->tree[i];
        if (vyrObjExtType(o.type) == kObjExtNotebook && o.spec.notebook) {
            // The control's pages go before their array is freed, because pageDeleted reads that
            // array when it handles a deleted page.
            pfNotebookDeleteAll(form->clientWindow, i);
            vyrArrayFree(&o.spec.notebook->pages);
            o.spec.notebook->currentPage = 0;
        }
    }
    vyrFormAccelFree(form);
    // Cut off first, so that a message arriving during the destruction finds no form and is
    // answered with 0.
    pfWindowSetData(form->clientWindow, nullptr);
    pfFormDestroy(form->frameWindow);
    form->frameWindow = nullptr;
    form->clientWindow = nullptr;
    form->open = 0;
}

void vyrFormFree(VyrForm *form) {
    if (!form || !form->loaded) return;
    vyrFormDestroy(form);
    vyrRsrcRelease(form->blockName);
    form->loaded = 0;
}

int vyrFormOpen(VyrForm *form) {
    if (!form || !form->frameWindow) return 0;
    // A form already on the stack is not put there twice; opening it again shows and activates it.
    if (!form->parentWindow && stackIndex(form) < 0) {
        if (!vyrArrayInsert(&g_stack, 0, &form)) {
            vyrAlertBeep(kAlertOutOfMemory);
            return 0;
        }
        // The form that was on top is now at index 1. It is disabled and becomes the new form's
        // owner, which leaves the newest form as the one that takes input.
        if (g_stack.count > 1) {
            VyrForm *below = stackAt(1);
            pfFormEnableWindow(below->frameWindow, false);
            pfFormSetOwner(form->frameWindow, below->frameWindow);
        }
        enableDocuments(false);
    }
    pfWindowShow(form->frameWindow, true);
    if (!form->parentWindow) pfWindowActivate(form->frameWindow);
    form->open = 1;
    return 1;
}

void vyrFormClose(VyrForm *form) {
    if (!form || !form->frameWindow) return;
    pfWindowShow(form->frameWindow, false);
    form->open = 0;
    if (form->parentWindow) return;
    // The form leaves from wherever it stands, also when forms close out of order.
    int32_t i = stackIndex(form);
    if (i < 0) return;
    vyrArrayRemove(&g_stack, i);
    // When the top form goes, the next one takes input again. A form leaving from further down
    // enables nothing, since a newer one still stands above it.
    if (i == 0) {
        if (g_stack.count > 0) pfFormEnableWindow(stackAt(0)->frameWindow, true);
    } else {
        // The form that showed above it now shows above the one below it.
        VyrForm *above = stackAt(i - 1);
        // After the removal index i holds the form that was below. With A, B, C from the newest
        // down, closing B at 1 leaves C at 1, and A gets C as its owner; if nothing is below, the
        // active document window takes that part.
        VyrForm *below = i < g_stack.count ? stackAt(i) : nullptr;
        pfFormSetOwner(above->frameWindow, below ? below->frameWindow : documentOwner());
    }
    // Documents wait until no form is left open above them.
    if (g_stack.count == 0) enableDocuments(true);
}

int16_t vyrFormDo(VyrForm *form, int16_t focusObject) {
    // A result of 0 means the form could not be opened. Otherwise the result is exitObject, which
    // vyrFormInit sets to -1 and an exit object replaces with its number.
    if (!vyrFormOpen(form)) return 0;
    if (focusObject > 0 && vyrFormHasObject(form, focusObject) && !(form->tree[focusObject].state & kObjStateDisabled))
        vyrObjFocus(form, focusObject);
    else
        vyrObjFocus(form, form->defaultObject);
    if (pfNoOneToAnswer()) {
        // No one to answer (a macro without a display, a test run): the form
        // is answered at once, as Enter would, by its default button when it
        // has one that ends it, and otherwise as Escape.
        const int16_t d = form->defaultObject;
        const int16_t r = d > 0 ? (form->callback ? form->callback(form, d) : d) : -1;
        // The same test as in pushButton: the callback's answer ends the form with a result only
        // if it is an object with the exit flag.
        form->exitObject = r > 0 && vyrFormHasObject(form, r) && (form->tree[r].flags & kObjFlagExit) ? r : -1;
    } else {
        pfFormRunModal(form->clientWindow);
    }
    vyrFormClose(form);
    return form->exitObject;
}

void vyrFormPoll(VyrForm *form) {
    if (form && form->clientWindow) pfFormPoll(form->clientWindow);
}

intptr_t vyrFormProc(PfWindow *client, const PfMessage &m) {
    auto *f = static_cast<VyrForm *>(pfWindowData(client));
    if (!f || !f->tree) return 0;
    switch (m.code) {
    case pmCommand: {
        auto n = static_cast<int16_t>(m.p1);
        if (!vyrFormHasObject(f, n)) return 1;
        // An accelerator merely presses the button here; it does not run the callback itself in
        // this branch.
        if (m.p2 == 1) {
            pfCtlClick(client, n);  // an accelerator presses the button
            return 1;
        }
        // Help is dealt with before the callback is asked. A helpObject of 0 means there is none,
        // hence the test for 0.
        if (n != 0 && n == f->helpObject) {
            showHelp(f);
            return 1;
        }
        pushButton(f, n);
        return 1;
    }
    case pmControl:
        if (m.data) controlEvent(f, *static_cast<const PfControlEvent *>(m.data));
        return 1;
    case pmChar:
        return m.data ? vyrFormKey(f, *static_cast<const PfKeyInfo *>(m.data)) : 0;
    case pmClose:
        closeRequest(f);
        return 1;
    case pmPaint: {
        uint32_t background = pfDialogBackground();
        // Fills just the rectangles the platform reports as needing paint.
        for (const PfRect &r : static_cast<const PfPaintInfo *>(m.data)->rects) pfFillRect(client, r, background);
        return 1;
    }
    case pmButton: {
        const auto *b = static_cast<const PfMouseInfo *>(m.data);
        // A press in a form inside a window brings that window to the top, unless it is the active
        // one already.
        if (b && b->button == 1 && b->action == PfMouseAction::Down && f->parentWindow &&
            vyrWinActive() != f->parentWindow)
            vyrWinTop(f->parentWindow);
        return 1;
    }
    case pmHelp:
        showHelp(f);
        return 1;
    default: return 0;
    }
}
