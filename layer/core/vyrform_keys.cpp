// The keys a form window takes for itself, and the order in which the focus
// moves through its objects.
#include "pf_form.h"
#include "pf_window.h"
#include "vyraccess.h"
#include "vyrform.h"

namespace {

bool takesFocus(const VyrForm *f, int16_t n) {
    return vyrFormCanFocus(&f->tree[n]) && pfCtlExists(f->clientWindow, n) && pfCtlVisible(f->clientWindow, n);
}

// Pre-order, wrapping from the last object to the root.
int16_t following(const VyrForm *f, int16_t n) {
    int16_t next = vyrTreeNext(f->tree, n);
    return next < 0 || next > f->highestObject ? 0 : next;
}

void moveFocus(VyrForm *f, bool forward) {
    int16_t from = static_cast<int16_t>(pfCtlFocused(f->clientWindow));
    if (from < 0) from = 0;  // nothing focused yet: start at the root
    if (!vyrFormHasObject(f, from)) return;
    int16_t chosen = -1;
    int16_t n = from;
    for (int steps = 0; steps <= f->highestObject; ++steps) {
        n = following(f, n);
        if (n == from) break;
        if (!takesFocus(f, n)) continue;
        chosen = n;
        if (forward) break;  // backward keeps the last one before coming round
    }
    if (chosen >= 0) vyrObjFocus(f, chosen);
}

}  // namespace

int vyrFormCanFocus(const VyrObject *o) {
    if (!o || (o->state & kObjStateDisabled)) return 0;
    switch (vyrObjExtType(o->type)) {
    case kObjExtDropDown:
    case kObjExtListBox:
    case kObjExtMultiLine:
    case kObjExtSpin: return 1;
    default: return (o->flags & (kObjFlagSelectable | kObjFlagEditable)) ? 1 : 0;
    }
}

intptr_t vyrFormKey(VyrForm *f, const PfKeyInfo &k) {
    if (!f || k.release) return 0;
    switch (k.key) {
    case PfKey::Escape:
        f->exitObject = -1;
        pfPost(f->clientWindow, pmClose, 0, 0);
        return 1;
    case PfKey::Enter:
    case PfKey::NewLine: {
        if (f->ownerForm) return vyrFormKey(f->ownerForm, k);
        int16_t d = f->defaultObject;
        int16_t r = f->callback ? f->callback(f, d) : d;
        if (r == d) pfCtlClick(f->clientWindow, d);
        return 1;
    }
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
