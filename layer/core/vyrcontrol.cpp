/*
 * Paints the controls that the layer draws itself, answers their mouse input and passes list calls
 * on to the platform's list boxes. vyrControlRegister hands paintHook and mouseHook to the
 * platform. Both find the form through formOf, look the object up in the form's tree and return
 * false for what they leave to the system. The mouse side changes state bits in the tree first and
 * then invalidates the control, and painting reads those bits back. The list functions use the
 * handle that an attach call stored in the record, so attaching comes first.
 */
#include "layer/core/vyrcontrol.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "layer/graphics/vyrvgc.h"
#include "platform/pf_control.h"
#include "platform/pf_form.h"
#include "platform/pf_gfx.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrmem.h"

namespace {

// The image rows go through a buffer of 4-byte rows; small ones stay on the stack.
constexpr int32_t kStackImageBytes = 2000;

// Null when the window carries no form, when the form has no tree, or when the form names another
// window as its client. Both hooks depend on this test before they index the tree.
VyrForm *formOf(PfWindow *client) {
    auto *f = static_cast<VyrForm *>(pfWindowData(client));
    return f && f->tree && f->clientWindow == client ? f : nullptr;
}

bool isImage(const VyrObject &o) { return vyrObjType(o.type) == kObjTypeImage; }

// The type is tested before the pointer: spec is read through a different member for images and
// bound lists, so it means a user-draw record for this type alone.
bool isUserDraw(const VyrObject &o) { return vyrObjExtType(o.type) == kObjExtUserDraw && o.spec.userDraw; }

PfWindow *listClient(const VyrListHandle &h) { return h.client; }

// Sets colour and style on each call, so a caller need not know what line settings the previous
// drawing left behind.
void line(PfGfx *s, uint32_t rgb, std::initializer_list<PfGfxPoint> points) {
    pfGfxSetLine(s, rgb, 1, pfLineSolid, false);
    pfGfxPolyline(s, static_cast<int>(points.size()), points.begin());
}

PfGfxPoint pt(int x, int y) { return PfGfxPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// Draws a one-bit image centred in the control. A framed image has fixed colours and a 3-D frame;
// a plain one takes its colours from the record and turns white on black while selected.
void paintImage(const VyrObject &o, PfGfx *s, int w, int h) {
    const VyrImageRecord *image = o.spec.image;
    const bool framed = vyrObjExtType(o.type) == kObjExtFramedImage;
    const bool selected = (o.state & kObjStateSelected) != 0;
    uint32_t fg, bg;
    bool transparent = false;
    int shift = 0;
    pfGfxSetMix(s, kPfMixOverpaint);
    if (framed) {
        // Selected is passed twice, as pressed and as dark, so a chosen framed image looks sunken
        // and its ground matches the dark grey set below.
        vyrDraw3DFrame(s, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 1, selected, selected);
        fg = selected ? kVyrColourWhite : kVyrColourBlack;
        bg = selected ? kVyrColourDarkGrey : kVyrColourPaleGrey;
        shift = selected ? 1 : 0;
    } else {
        pfGfxClear(s, pfDialogBackground());
        // The colours below are read from the record, so a missing image must end here. The framed
        // branch has fixed colours and can leave that test until its frame is drawn.
        if (!image) return;
        fg = selected ? kVyrColourWhite : vyrRgbPack(image->foreground);
        bg = selected ? kVyrColourBlack : vyrRgbPack(image->background);
        // A selected image is drawn opaque; otherwise its black ground would not show.
        transparent = image->transparent != 0 && !selected;
        shift = (o.state & kObjStatePressed) ? 1 : 0;
    }
    if (!image || !image->data || image->widthBytes <= 0 || image->height <= 0) return;
    const int pixels = image->widthBytes * 8, lines = image->height;
    // Rows are padded to a multiple of 4 bytes: a width of 5 bytes gives a stride of 8, a width of
    // 4 stays at 4.
    const int32_t stride = (image->widthBytes + 3) / 4 * 4;
    const int32_t size = stride * lines;
    uint8_t onStack[kStackImageBytes];
    uint8_t *bits = onStack;
    // An image 4 bytes wide and 32 lines high takes 128 bytes and stays on the stack; one of 16
    // bytes by 126 lines takes 2016 and is allocated.
    if (size > kStackImageBytes) {
        bits = static_cast<uint8_t *>(vyrMalloc(size));
        if (!bits) return;  // without memory the image is not drawn
    }
    // The copy below fills widthBytes of a row, so the padding up to the stride gets its zeros
    // here.
    std::memset(bits, 0, static_cast<size_t>(size));
    const bool halfTone = (o.state & kObjStateDisabled) != 0;
    for (int r = 0; r < lines; ++r) {
        uint8_t *row = bits + static_cast<size_t>(r) * stride;
        std::memcpy(row, image->data + static_cast<size_t>(r) * image->widthBytes, static_cast<size_t>(image->widthBytes));
        // A disabled image loses every second pixel in a checkerboard: even rows keep the bits of
        // 0xAA, odd rows those of 0x55.
        if (halfTone)
            for (int b = 0; b < image->widthBytes; ++b) row[b] &= (r & 1) ? 0x55 : 0xAA;
    }
    // y grows upwards, so the shift is added to the left edge and taken from the bottom to move
    // the image right and down. A 32 by 32 image in a 40 by 40 control starts at (4, 4), and at
    // (5, 3) when shifted.
    const int left = (w - pixels) / 2 + shift, bottom = (h - lines) / 2 - shift;
    // Both rectangles name their last pixel, not the one after it, hence the -1. The target gives
    // its top edge first, which pairs it with row 0 of the source.
    const int16_t target[4] = {static_cast<int16_t>(left), static_cast<int16_t>(bottom + lines - 1),
                               static_cast<int16_t>(left + pixels - 1), static_cast<int16_t>(bottom)};
    const int16_t source[4] = {0, 0, static_cast<int16_t>(pixels - 1), static_cast<int16_t>(lines - 1)};
    pfGfxMonoImage(s, target, source, bits, stride, lines, transparent, fg, bg);
    if (bits != onStack) vyrFree(bits);
}

// The button is laid out in a box one pixel wider and higher than the
// window, so that the frame reaches its top and right borders.
void paintPushButton(VyrForm *f, int16_t n, PfGfx *s, int width, int height, bool pressed) {
    const VyrObject &o = f->tree[n];
    const bool dots = vyrObjExtType(o.type) == kObjExtDotsButton;
    const int w = width + 1, h = height + 1;
    pfGfxClear(s, kVyrColourPaleGrey);
    line(s, kVyrColourDarkGrey, {pt(0, h - 1), pt(w - 1, h - 1)});
    if (dots) line(s, kVyrColourDarkGrey, {pt(0, 0), pt(0, h - 1)});
    else line(s, kVyrColourWhite, {pt(0, 0), pt(w - 1, 0), pt(w - 1, h - 1)});
    // An 80 by 24 window gives a box of 81 by 25 and a frame of 79 by 23 from (1, 1). Its right
    // edge is then column 79 and its top edge row 23, the last ones inside the window.
    vyrDraw3DFrame(s, 1, 1, static_cast<int16_t>(w - 2), static_cast<int16_t>(h - 2), 0, pressed ? 1 : 0, 0);
    std::string text = dots ? std::string("..") : pfCtlText(f->clientWindow, n);
    if (text.size() > 80) text.resize(80);
    // A pressed button's label moves one pixel right and, as y grows upwards, one down.
    const int d = pressed ? 1 : 0;
    const uint32_t ink = (o.state & kObjStateDisabled) ? kVyrColourDarkGrey : kVyrColourBlack;
    pfGfxDrawLabel(s, 1 + d, 1 - d, w - 2, h - 2, text.c_str(), ink);
}

// Wraps the platform's space in a drawing context for the length of one callback. The context is
// closed and the update rectangle goes out of scope on return, so the callback must not keep
// either pointer.
bool paintUserDraw(VyrForm *, VyrObject &o, const PfPlainPaint &p, int w, int h) {
    VyrUserDrawRecord *rec = o.spec.userDraw;
    if (!rec->draw) return false;
    VyrVgc *vgc = vyrVgcOpen(kVyrDevScreen, kVyrOpenPresentationSpace, p.space, 0);
    if (!vgc) return false;
    // Origin at the object's top-left corner, the device as high as the object.
    vgc->flipY = 1;
    vgc->deviceWidth = static_cast<int16_t>(w);
    vgc->deviceHeight = static_cast<int16_t>(h);
    VyrRect update{static_cast<int16_t>(p.update.x), static_cast<int16_t>(p.update.y),
                   static_cast<int16_t>(p.update.w), static_cast<int16_t>(p.update.h)};
    rec->draw(vgc, &o, 0, 0, rec->userData, &update);
    vyrVgcClose(vgc);
    return true;
}

bool paintHook(const PfPlainPaint &p) {
    VyrForm *f = formOf(p.client);
    if (!f || !vyrFormHasObject(f, static_cast<int16_t>(p.id))) return false;
    auto n = static_cast<int16_t>(p.id);
    VyrObject &o = f->tree[n];
    const uint8_t ext = vyrObjExtType(o.type);
    bool ours;
    // Object 0 is painted here just when it is an info bar; a root of another kind is left to the
    // system.
    if (n == 0) ours = ext == kObjExtInfoBar;
    else if (ext == kObjExtUserDraw) ours = o.spec.userDraw && o.spec.userDraw->draw;
    else ours = ext == kObjExtInfoBar || ext == kObjExtPushButton || ext == kObjExtDotsButton || isImage(o);
    if (!ours || !p.space) return ours;  // first the question, then the paint
    const int w = pfGfxWidth(p.space), h = pfGfxHeight(p.space);
    if (n == 0) {
        // A black line along the top; below it a raised frame whose left,
        // bottom and right edges lie outside the window.
        pfGfxClear(p.space, kVyrColourPaleGrey);
        // In a window of 100 by 20 the outer frame spans columns 0 to 100 and rows -2 to 18. Its
        // top edge thus lies directly under the black line, which is row 19.
        vyrDraw3DFrame(p.space, 0, -2, static_cast<int16_t>(w + 1), static_cast<int16_t>(h + 1), 1, 0, 0);
        line(p.space, kVyrColourBlack, {pt(0, h - 1), pt(w - 1, h - 1)});
        return true;
    }
    switch (ext) {
    case kObjExtUserDraw: return paintUserDraw(f, o, p, w, h);
    case kObjExtInfoBar:
        vyrDraw3DFrame(p.space, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 1, 0, 0);
        return true;
    case kObjExtPushButton:
    case kObjExtDotsButton: paintPushButton(f, n, p.space, w, h, p.pressed); return true;
    default: paintImage(o, p.space, w, h); return true;
    }
}

// Selecting one image can change the state of others beside it, so the images under the same
// parent are repainted together, the clicked one included.
void repaintImageSiblings(VyrForm *f, int16_t n) {
    int16_t parent = vyrFormParentOf(f, n);
    if (parent < 0) {
        pfCtlInvalidate(f->clientWindow, n, nullptr);
        return;
    }
    int16_t c = f->tree[parent].head;
    // The walk ends at the parent's tail. The step count bounds it should the links run in a
    // circle: with a highest object of 5 it visits at most 6 objects.
    for (int steps = 0; c >= 0 && steps <= f->highestObject; ++steps) {
        if (isImage(f->tree[c])) pfCtlInvalidate(f->clientWindow, c, nullptr);
        if (c == f->tree[parent].tail) break;
        c = f->tree[c].next;
    }
}

// As from a push button: the form's callback decides.
void command(VyrForm *f, int16_t n) { pfSend(f->clientWindow, pmCommand, n, 0); }

// On an object that may end the dialog, a double click also presses the form's default object, so
// choosing and confirming take one gesture.
void doubleClick(VyrForm *f, const VyrObject &o) {
    if (o.flags & (kObjFlagExit | kObjFlagTouchExit)) pfCtlClick(f->clientWindow, f->defaultObject);
}

// True means the layer has dealt with the event. User-draw objects report to their record's
// callback, images select themselves and send a command.
bool mouseHook(const PfPlainMouse &m) {
    VyrForm *f = formOf(m.client);
    if (!f || !vyrFormHasObject(f, static_cast<int16_t>(m.id))) return false;
    auto n = static_cast<int16_t>(m.id);
    VyrObject &o = f->tree[n];
    if (isUserDraw(o)) {
        VyrUserDrawRecord *rec = o.spec.userDraw;
        switch (m.action) {
        case PfMouseAction::Down:
        case PfMouseAction::Up: {
            const int16_t down = m.action == PfMouseAction::Down ? 1 : 0;
            // The position is stored in the record before the callback runs, so the callback finds
            // it there as well as in its arguments.
            rec->lastX = static_cast<int16_t>(m.x);
            rec->lastY = static_cast<int16_t>(m.y);
            if (rec->event) rec->event(&o, down, 1, rec->lastX, rec->lastY, rec->userData);
            else if (down) command(f, n);  // fires on the press, not the release
            return true;
        }
        case PfMouseAction::Move:
            if (!rec->event) return false;
            // The third argument is 0 for a movement and 1 for a press or release, which is how
            // the callback tells a release from a move.
            rec->event(&o, 0, 0, static_cast<int16_t>(m.x), static_cast<int16_t>(m.y), rec->userData);
            return true;
        case PfMouseAction::DoubleClick: doubleClick(f, o); return true;
        }
        return false;
    }
    if (!isImage(o)) return false;
    const bool framed = vyrObjExtType(o.type) == kObjExtFramedImage;
    switch (m.action) {
    case PfMouseAction::Down:
        if (framed) o.state |= kObjStatePressed;
        // The selection is in the tree before the command goes out, so the form's callback reads
        // the new state. Sending comes last, and the object is not touched after it.
        vyrObjSelect(f, n, 1);
        repaintImageSiblings(f, n);
        command(f, n);
        return true;
    case PfMouseAction::Up:
        if (framed) {
            o.state &= static_cast<uint16_t>(~kObjStatePressed);
            pfCtlInvalidate(f->clientWindow, n, nullptr);
        }
        return true;
    case PfMouseAction::DoubleClick: doubleClick(f, o); return true;
    case PfMouseAction::Move: return true;
    }
    return false;
}

}  // namespace

// On failure the record keeps the handle it had before.
int vyrListAttach(VyrList *list, VyrForm *form, int16_t n) {
    if (!list || !form || !pfCtlExists(form->clientWindow, n)) return 0;
    list->control = VyrListHandle{form->clientWindow, n};
    return 1;
}

int vyrBoundListAttach(VyrBoundList *list, VyrForm *form, int16_t n) {
    if (!list || !vyrFormHasObject(form, n)) return 0;
    // The tree now points at the caller's record, even if the control test below fails. The record
    // must therefore live as long as the tree refers to it.
    form->tree[n].spec.record = list;
    if (!pfCtlExists(form->clientWindow, n)) return 0;
    list->control = VyrListHandle{form->clientWindow, n};
    return 1;
}

void vyrListClear(VyrList *list) {
    if (list) pfListClear(listClient(list->control), list->control.id);
}
void vyrBoundListClear(VyrBoundList *list) {
    if (list) pfListClear(listClient(list->control), list->control.id);
}

namespace {
// The system answers -1 when there is no list: a position of -1 never landed.
int insertAt(const VyrListHandle &h, int16_t position, const char *text) {
    // Without this branch an answer of -1 would equal the requested -1 and count as success. The
    // text is still handed on.
    if (position < 0) {
        pfListInsert(listClient(h), h.id, position, text ? text : "");
        return 0;
    }
    return pfListInsert(listClient(h), h.id, position, text ? text : "") == position ? 1 : 0;
}
}  // namespace

int vyrListInsert(VyrList *list, int16_t position, const char *text) {
    return list ? insertAt(list->control, position, text) : 0;
}
int vyrBoundListInsert(VyrBoundList *list, int16_t position, const char *text) {
    return list ? insertAt(list->control, position, text) : 0;
}

// The result is 1 even for a null list, so it does not tell whether an entry was selected.
int vyrListSelect(VyrList *list, int16_t index, int16_t on) {
    if (list) pfListSelect(listClient(list->control), list->control.id, index, on != 0);
    return 1;
}
int vyrBoundListSelect(VyrBoundList *list, int16_t index, int16_t on) {
    if (list) pfListSelect(listClient(list->control), list->control.id, index, on != 0);
    return 1;
}

int16_t vyrListGetSel(VyrList *list) {
    return list ? static_cast<int16_t>(pfListSelection(listClient(list->control), list->control.id)) : -1;
}
int16_t vyrBoundListGetSel(VyrBoundList *list) {
    return list ? static_cast<int16_t>(pfListSelection(listClient(list->control), list->control.id)) : -1;
}

void vyrListDelete(VyrList *list, int16_t index) {
    if (list) pfListDelete(listClient(list->control), list->control.id, index);
}
void vyrBoundListDelete(VyrBoundList *list, int16_t index) {
    if (list) pfListDelete(listClient(list->control), list->control.id, index);
}

// The sense is turned round for the platform: on = 0 asks it to lock. A caller that switches the
// list off must switch it on again after filling.
void vyrListLock(VyrList *list, int16_t on) {
    if (list) pfListLock(listClient(list->control), list->control.id, on == 0);
}
void vyrBoundListLock(VyrBoundList *list, int16_t on) {
    if (list) pfListLock(listClient(list->control), list->control.id, on == 0);
}

uint32_t vyrDialogBackground() { return pfDialogBackground(); }

// The bytes 0x12, 0x34, 0x56 give 0x123456; a null pointer gives 0, which is black.
uint32_t vyrRgbPack(const uint8_t *rgb) {
    if (!rgb) return 0;
    return uint32_t{rgb[0]} * 65536u + uint32_t{rgb[1]} * 256u + rgb[2];
}

void vyrDraw3DFrame(PfGfx *s, int16_t x, int16_t y, int16_t w, int16_t h, int16_t inner, int16_t pressed,
                    int16_t dark) {
    if (!s) return;
    const uint32_t fill = dark ? kVyrColourDarkGrey : kVyrColourPaleGrey;
    uint32_t topLeft, bottomRight;
    if (dark) {
        // Pressed swaps the two edge colours, which makes the same frame look sunken. The dark set
        // does this with black and pale grey, the light set with white and dark grey.
        topLeft = pressed ? kVyrColourBlack : kVyrColourPaleGrey;
        bottomRight = pressed ? kVyrColourPaleGrey : kVyrColourBlack;
    } else {
        topLeft = pressed ? kVyrColourDarkGrey : kVyrColourWhite;
        bottomRight = pressed ? kVyrColourWhite : kVyrColourDarkGrey;
    }
    pfGfxSetMix(s, kPfMixOverpaint);
    pfGfxSetFillColour(s, fill);
    pfGfxBox(s, x, y, x + w, y + h);
    // The order decides the shared corner. At (0, 0) with 10 by 6 this line runs up column 0 from
    // row 1 and along row 5; the next one overdraws (9, 5), runs down column 9 and back along row
    // 0.
    line(s, topLeft, {pt(x, y + 1), pt(x, y + h - 1), pt(x + w - 1, y + h - 1)});
    line(s, bottomRight, {pt(x + w - 1, y + h - 1), pt(x + w - 1, y), pt(x, y)});
    // Repeats the bottom and right edges one pixel further in, which makes the shadow two pixels
    // thick.
    if (inner) line(s, bottomRight, {pt(x + 1, y + 1), pt(x + w - 2, y + 1), pt(x + w - 2, y + h - 2)});
}

VyrWindow *vyrPassWindow(VyrWindow *window, int16_t) { return window; }

int vyrControlRegister() {
    pfSetPlainControlHooks(paintHook, mouseHook);
    return 1;
}
