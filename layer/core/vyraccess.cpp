/*
 * Lets callers read and change what a form displays by object number, updating the object's record
 * in the tree and, through the pfCtl, pfSpin and pfNotebook calls, the control with the same
 * number. Most functions begin with objectOf and do nothing, or return 0, when the form has no
 * such object. State bits are read from the tree, while texts and numbers are read back from the
 * control. The state setters compare the bits before and after and pass on only what
 * controlFollows allows. Spin buttons take a path of their own, in which the record's limits and
 * value are shared by vyrObjSetLimits, vyrObjSetInt and vyrObjGetInt.
 */
#include "layer/core/vyraccess.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "layer/core/vyrnum.h"
#include "layer/core/vyrrect.h"

namespace {

// The null result is what callers test before touching the tree, so the index is formed only once
// vyrFormHasObject has accepted it.
VyrObject *objectOf(VyrForm *form, int16_t n) { return vyrFormHasObject(form, n) ? &form->tree[n] : nullptr; }

PfWindow *clientOf(VyrForm *form) { return form ? form->clientWindow : nullptr; }

// The control follows the record unless the form is open and nothing changed.
bool controlFollows(const VyrForm *form, uint16_t before, uint16_t after) { return !form->open || before != after; }

// Only these fields have their editable flag switched by vyrObjEnable. A formatted text that
// carries an extended type is not counted.
bool isEditField(const VyrObject &o) {
    uint8_t type = vyrObjType(o.type);
    return (type == kObjTypeFormattedText || type == kObjTypeBoxFormattedText) && vyrObjExtType(o.type) == kObjExtNone;
}

// The second test matters as much as the first: callers dereference spec.spin right after this
// returns true.
bool isSpin(const VyrObject &o) { return vyrObjExtType(o.type) == kObjExtSpin && o.spec.spin; }

// Expects a checked object number, since it indexes the tree directly. vyrObjSelect checks both
// the object and each sibling before calling it.
void setSelected(VyrForm *form, int16_t n, bool on) {
    VyrObject &o = form->tree[n];
    uint16_t before = o.state;
    if (on) o.state |= kObjStateSelected;
    else o.state &= static_cast<uint16_t>(~kObjStateSelected);
    if (controlFollows(form, before, o.state)) pfCtlSetCheck(clientOf(form), n, on ? 1 : 0);
}

// The control's text, at most 79 characters, as the number readers take it.
std::string shortText(VyrForm *form, int16_t n) {
    std::string t = pfCtlText(clientOf(form), n);
    if (t.size() > 79) t.resize(79);
    return t;
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
int16_t clamp16(int32_t v) {
    if (v < INT16_MIN) return INT16_MIN;
    if (v > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(v);
}

}  // namespace

int vyrObjIsSelected(VyrForm *form, int16_t n) {
    VyrObject *o = objectOf(form, n);
    return o && (o->state & kObjStateSelected) ? 1 : 0;
}

int vyrObjIsFixedScale(VyrForm *form, int16_t n) {
    VyrObject *o = objectOf(form, n);
    return o && (o->state & kObjStateFixedScale) ? 1 : 0;
}

// Radio behaviour applies only when switching on an object that has a parent. Switching a radio
// button off leaves its siblings alone, so a group can end up with none selected.
void vyrObjSelect(VyrForm *form, int16_t n, int16_t on) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    int16_t parent = vyrFormParentOf(form, n);
    if (on && (o->flags & kObjFlagRadio) && parent >= 0) {
        // The siblings from the next one on, wrapping from the last to the first.
        int16_t s = n;
        // With siblings 4, 5, 6 and n = 5 the walk visits 6, wraps to 4 and stops on reaching 5
        // again. The step limit ends the loop even if the links never lead back to n.
        for (int steps = 0; steps <= form->highestObject; ++steps) {
            // The tail has to be recognised before next is followed, because the last sibling's
            // next does not lead to the first one.
            s = s == form->tree[parent].tail ? form->tree[parent].head : form->tree[s].next;
            if (!vyrFormHasObject(form, s) || s == n) break;
            if (form->tree[s].flags & kObjFlagRadio) setSelected(form, s, false);
        }
    }
    setSelected(form, n, on != 0);
}

// The selected and third bits exclude each other here, so each case sets one and clears the other,
// or clears both. The control counts differently from the caller: -1 is passed to it as check
// value 2.
void vyrObjSetTriState(VyrForm *form, int16_t n, int16_t v) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    uint16_t before = o->state;
    int check;
    switch (v) {
    case 0:
        o->state &= static_cast<uint16_t>(~(kObjStateSelected | kObjStateThird));
        check = 0;
        break;
    case 1:
        o->state = static_cast<uint16_t>((o->state | kObjStateSelected) & ~kObjStateThird);
        check = 1;
        break;
    case -1:
        o->state = static_cast<uint16_t>((o->state | kObjStateThird) & ~kObjStateSelected);
        check = 2;
        break;
    default: return;  // no state to show
    }
    if (controlFollows(form, before, o->state)) pfCtlSetCheck(clientOf(form), n, check);
}

int16_t vyrObjGetTriState(VyrForm *form, int16_t n) {
    VyrObject *o = objectOf(form, n);
    if (!o) return 0;
    // Tested before the selected bit, so the third state wins if both bits are set.
    if (o->state & kObjStateThird) return -1;
    return (o->state & kObjStateSelected) ? 1 : 0;
}

// For plain edit fields the editable flag moves together with the disabled bit. Only the state
// word decides whether the control is told; the flag is updated even when that word stays the
// same.
void vyrObjEnable(VyrForm *form, int16_t n, int16_t on) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    uint16_t before = o->state;
    if (on) {
        o->state &= static_cast<uint16_t>(~kObjStateDisabled);
        if (isEditField(*o)) o->flags |= kObjFlagEditable;
    } else {
        o->state |= kObjStateDisabled;
        if (isEditField(*o)) o->flags &= static_cast<uint16_t>(~kObjFlagEditable);
    }
    if (controlFollows(form, before, o->state)) pfCtlEnable(clientOf(form), n, on != 0);
}

void vyrObjEnableList(VyrForm *form, const int16_t *list, int16_t on) {
    if (!list) return;
    for (; *list >= 0; ++list) vyrObjEnable(form, *list, on);
}

// Visibility lives in the flags, not in the state word, so controlFollows is not consulted and the
// control is told on each call.
void vyrObjShow(VyrForm *form, int16_t n, int16_t visible) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    if (visible) o->flags &= static_cast<uint16_t>(~kObjFlagHidden);
    else o->flags |= kObjFlagHidden;
    pfCtlShow(clientOf(form), n, visible != 0);
}

void vyrObjSetText(VyrForm *form, int16_t n, const char *text) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    if (vyrObjExtType(o->type) == kObjExtFormTitle) pfWindowSetTitle(form->frameWindow, text ? text : "");
    else pfCtlSetText(clientOf(form), n, text ? text : "");
}

// The buffer is made an empty string before the object is looked up, so a caller that gave room
// finds a terminated text even when 0 is returned.
int16_t vyrObjGetText(VyrForm *form, int16_t n, char *buffer, int16_t max) {
    if (max < 0) max = 80;
    if (!buffer || max == 0) return 0;
    buffer[0] = '\0';
    if (!objectOf(form, n) || !pfCtlExists(clientOf(form), n)) return 0;
    std::string t = pfCtlText(clientOf(form), n);
    // One byte is kept for the terminating zero: with max 10, a text of 9 characters is copied
    // whole and one of 10 is cut to 9.
    size_t length = t.size() < static_cast<size_t>(max) ? t.size() : static_cast<size_t>(max) - 1;
    std::memcpy(buffer, t.data(), length);
    buffer[length] = '\0';
    return static_cast<int16_t>(length);
}

void vyrObjSelectText(VyrForm *form, int16_t n) {
    if (objectOf(form, n)) pfCtlSelectAll(clientOf(form), n);
}

void vyrObjSetTextLimit(VyrForm *form, int16_t n, int16_t limit) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    uint8_t type = vyrObjType(o->type);
    if (type == kObjTypeFormattedText || type == kObjTypeBoxFormattedText) pfCtlSetTextLimit(clientOf(form), n, limit);
}

int vyrObjSelectAll(VyrForm *form, int16_t n) {
    VyrObject *o = objectOf(form, n);
    if (!o || vyrObjExtType(o->type) != kObjExtMultiLine) return 0;
    return pfCtlSelectAll(clientOf(form), n) ? 1 : 0;
}

void vyrObjSetCursor(VyrForm *form, int16_t n, int16_t position) {
    if (!objectOf(form, n)) return;
    pfCtlSetCursor(clientOf(form), n, position);
}

double vyrObjGetReal(VyrForm *form, int16_t n) {
    if (!objectOf(form, n) || !pfCtlExists(clientOf(form), n)) return 0;
    return vyrAtof(shortText(form, n).c_str());
}

// The format must take exactly one double. Longer output is cut to 99 characters before it goes to
// vyrObjSetText.
void vyrObjSetRealf(VyrForm *form, int16_t n, const char *format, double value) {
    if (!format) return;
    char text[100];
    std::snprintf(text, sizeof text, format, value);
    vyrObjSetText(form, n, text);
}

// A spin button is asked for its number; other objects have their text parsed. Parsing stops at
// the first character that does not fit, so "12 mm" gives 12, and a text without a leading number
// gives 0.
int32_t vyrObjGetInt(VyrForm *form, int16_t n) {
    VyrObject *o = objectOf(form, n);
    if (!o || !pfCtlExists(clientOf(form), n)) return 0;
    if (isSpin(*o)) {
        VyrSpinRecord *spin = o->spec.spin;
        int32_t v = pfSpinValue(clientOf(form), n);
        int32_t clamped = v < spin->lower ? spin->lower : v > spin->upper ? spin->upper : v;
        // Writing the value back makes the control show what the caller receives. With limits 1 to
        // 10 and 15 in the control, 10 is shown, stored and returned.
        if (clamped != v) vyrObjSetInt(form, n, clamped);
        spin->value = clamp16(clamped);
        return clamped;
    }
    std::string t = shortText(form, n);
    errno = 0;
    long v = std::strtol(t.c_str(), nullptr, 10);
    // strtol already saturates to the range of long; these two tests narrow that to 32 bits where
    // long is wider.
    if (v < INT32_MIN) return INT32_MIN;
    if (v > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The value is narrowed to 16 bits for a spin record but is not compared with the limits here;
// vyrObjGetInt does that when reading.
void vyrObjSetInt(VyrForm *form, int16_t n, int32_t value) {
    VyrObject *o = objectOf(form, n);
    if (!o) return;
    if (isSpin(*o)) {
        VyrSpinRecord *spin = o->spec.spin;
        spin->value = clamp16(value);
        // Limits go first, so the control receives the value with the current range already in
        // place, including one left in the record by vyrObjSetLimits.
        pfSpinSetLimits(clientOf(form), n, spin->lower, spin->upper);
        pfSpinSetValue(clientOf(form), n, spin->value);
        return;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%li", static_cast<long>(value));
    vyrObjSetText(form, n, text);
}

void vyrObjSetLimits(VyrForm *form, int16_t n, int16_t lower, int16_t upper) {
    VyrObject *o = objectOf(form, n);
    if (!o || !isSpin(*o)) return;
    o->spec.spin->lower = lower;
    o->spec.spin->upper = upper;
}

// A null foreground keeps the present colour, whereas a null background changes the image by
// making it transparent. Each colour given must have three bytes, which are copied into the
// record.
void vyrObjSetImage(VyrForm *form, int16_t n, const uint8_t *foreground, const uint8_t *background) {
    VyrObject *o = objectOf(form, n);
    if (!o || vyrObjType(o->type) != kObjTypeImage || !o->spec.image) return;
    VyrImageRecord *image = o->spec.image;
    if (foreground) std::memcpy(image->foreground, foreground, 3);
    if (background) {
        std::memcpy(image->background, background, 3);
        image->transparent = 0;
    } else {
        image->transparent = 1;
    }
    if (form->open) pfCtlInvalidate(clientOf(form), n, nullptr);
}

void vyrObjSetUserDraw(VyrForm *form, int16_t n, VyrUserDrawFn draw, VyrUserEventFn event, void *userData) {
    VyrObject *o = objectOf(form, n);
    if (!o || vyrObjExtType(o->type) != kObjExtUserDraw || !o->spec.userDraw) return;
    o->spec.userDraw->draw = draw;
    o->spec.userDraw->event = event;
    o->spec.userDraw->userData = userData;
}

int16_t vyrObjGetListSel(VyrForm *form, int16_t n) {
    VyrObject *o = objectOf(form, n);
    if (!o || vyrObjExtType(o->type) != kObjExtNotebook || !o->spec.notebook) return 0;
    return o->spec.notebook->currentPage;
}

// The caller counts pages by position in the list, but the control knows them by id, so the
// position is range-checked and translated. The record's currentPage is not written here.
void vyrObjNotebookTurn(VyrForm *form, int16_t n, int16_t page) {
    VyrObject *o = objectOf(form, n);
    if (!o || vyrObjExtType(o->type) != kObjExtNotebook || !o->spec.notebook) return;
    VyrArray *pages = &o->spec.notebook->pages;
    if (page < 0 || page >= pages->count) return;
    auto *p = static_cast<VyrNotebookPage *>(vyrArrayAt(pages, page));
    pfNotebookTurnTo(clientOf(form), n, p->id);
}

int vyrObjFocus(VyrForm *form, int16_t n) {
    if (!objectOf(form, n)) return 0;
    return pfCtlFocus(clientOf(form), n) ? 1 : 0;
}

void vyrObjSetPos(VyrForm *form, int16_t n, int16_t x, int16_t y) {
    if (!objectOf(form, n)) return;
    VyrObject &o = form->tree[n];
    // The difference must be taken before the record is overwritten. The control is then shifted
    // by it from its present place, so its rectangle need not share the tree's origin: moving x
    // from 10 to 25 adds 15 to both.
    const int dx = x - o.x, dy = y - o.y;
    if (dx == 0 && dy == 0) return;
    o.x = x;
    o.y = y;
    if (!pfCtlExists(clientOf(form), n)) return;
    const PfRect r = pfCtlRect(clientOf(form), n);
    pfCtlMove(clientOf(form), n, r.x + dx, r.y + dy);
}

// Objects without the exit flag are ignored, and the earlier default stays.
void vyrObjSetDefault(VyrForm *form, int16_t n) {
    if (!objectOf(form, n) || !(form->tree[n].flags & kObjFlagExit)) return;
    // The old default gives up its mark before the new one gets it, so two buttons are not marked
    // at once. Object 0 is the root, hence a number above 0 means there is a default.
    if (form->defaultObject > 0) pfCtlSetDefault(clientOf(form), form->defaultObject, false);
    form->defaultObject = n;
    pfCtlSetDefault(clientOf(form), n, true);
}

void vyrObjRedraw(VyrForm *form, int16_t n) {
    if (!objectOf(form, n) || !form->open) return;
    pfCtlInvalidate(clientOf(form), n, nullptr);
}

void vyrObjRedrawRect(VyrForm *form, int16_t n, const VyrRect *rect) {
    if (!objectOf(form, n) || !form->open) return;
    if (!rect) {
        pfCtlInvalidate(clientOf(form), n, nullptr);
        return;
    }
    // The control's own coordinates are top-left too.
    PfRect r{rect->x, rect->y, rect->w, rect->h};
    pfCtlInvalidate(clientOf(form), n, &r);
}

void vyrObjFlushPaint(VyrForm *form, int16_t n) {
    if (!objectOf(form, n) || !form->open) return;
    pfCtlFlushPaint(clientOf(form), n);
}

void vyrObjClientPos(VyrForm *form, int16_t n, int16_t *x, int16_t *y) {
    int ox = 0, oy = 0;
    if (!vyrFormObjectOffset(form, n, &ox, &oy)) return;
    int16_t border = vyrFormBorder(form);
    const VyrObject &o = form->tree[n];
    if (x) *x = static_cast<int16_t>(ox - border);
    // Turns a top-down offset into a distance from the bottom: with a root 200 high, an object at
    // offset 50 with height 20 and no border, the result is 200 - 50 - 20 = 130.
    if (y) *y = static_cast<int16_t>(form->tree[0].h - oy - o.h - border);
}
