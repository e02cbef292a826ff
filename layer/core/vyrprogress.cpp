/*
 * Shows a form with a percentage bar, a line of text and a Cancel button while a long job runs.
 * Opening loads a private copy of the resource block, sets up a form on its tree and stores the
 * record in the form's user data, where the callback finds it again. An update compares the new
 * values with those in the record, repaints the objects that differ and polls the form, so a
 * confirmed Cancel sets a flag that the job sees as a 0 result. For files the percentage comes
 * from the read or write position. Closing releases everything in the reverse order of opening.
 */
#include "layer/core/vyrprogress.h"

#include <cstdio>
#include <cstring>

#include "layer/graphics/vyrvgc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrpath.h"
#include "platform/pf_form.h"

namespace {

constexpr const char kBlock[] = "RSCVYR";

// Cancel first asks the user, and only answer 1 sets the flag; the job itself learns of it from
// the result of its next vyrProgressSet.
int16_t progressCallback(VyrForm *form, int16_t object) {
    if (object != kProgressCancel) return object;
    auto *p = static_cast<VyrProgress *>(form->userData);
    if (p && vyrAlertIdArrow(kAlertProgressCancel) == 1) p->cancelled = 1;
    return -1;  // the owner closes the form
}

// Both corners are inside the box. A box whose right or bottom edge lies before its left or top
// one draws nothing, which drawBar relies on at 0 and 100 percent.
void fillBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const VyrRgb4 &rgb) {
    if (x2 < x1 || y2 < y1) return;
    VyrFillAttr fill = vyrFillDefault;
    fill.interior = 1;
    fill.perimeter = 0;
    fill.rgb = rgb;
    vgc->fill = fill;
    VyrBox box{x1, y1, x2, y2};
    vyrVgcBar(vgc, &box);
}

void drawBar(VyrVgc *vgc, VyrObject *object, int16_t, int16_t, void *userData, const VyrRect *) {
    auto *p = static_cast<VyrProgress *>(userData);
    if (!p || !object) return;
    const int16_t w = object->w, h = object->h;
    // The record starts at -1 percent, so a paint before the first update must be clamped to 0.
    int percent = p->percent < 0 ? 0 : p->percent > 100 ? 100 : p->percent;
    vgc->mix = kVyrMixReplace;
    vgc->line = vyrLineSolid;
    const VyrPoint outline[5] = {{0, 0}, {static_cast<int16_t>(w - 1), 0},
                                 {static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)},
                                 {0, static_cast<int16_t>(h - 1)}, {0, 0}};
    vyrVgcPolyline(vgc, 5, outline);
    // The outline takes one pixel on each side. With w = 202 and 50 percent, done is 50 * 200 /
    // 100 = 100: the first box covers 1 to 100 and the white one 101 to 200.
    const auto done = static_cast<int16_t>(percent * (w - 2) / 100);
    fillBox(vgc, 1, 1, done, static_cast<int16_t>(h - 2), VyrRgb4{0, 150, 80, 0});
    fillBox(vgc, static_cast<int16_t>(done + 1), 1, static_cast<int16_t>(w - 2), static_cast<int16_t>(h - 2),
            vyrRgbWhite);
    vgc->mix = kVyrMixTransparent;
    vgc->text = vyrTextDefault;
    vgc->text.font = vyrFontFind(0, kVyrFamilyHelvetica, "*");
    vgc->text.size = 14;
    char label[16];
    std::snprintf(label, sizeof label, "%i%%", percent);
    int16_t width = 0;
    vyrVgcTextWidth(vgc, label, &width, nullptr, nullptr);
    vyrVgcText(vgc, static_cast<int16_t>((w - width) / 2), static_cast<int16_t>(3 * h / 4), label);
}

// Relies on the object numbers from title to Cancel being consecutive.
void flushAll(VyrProgress *p) {
    for (int16_t n = kProgressTitle; n <= kProgressCancel; ++n) vyrObjFlushPaint(&p->form, n);
}

}  // namespace

VyrProgress *vyrProgressOpen(VyrWindow *owner, const char *title, int16_t value) {
    auto *p = static_cast<VyrProgress *>(vyrMalloc(sizeof(VyrProgress)));
    if (!p) {
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    p->owner = owner;
    p->value = value;
    p->percent = -1;  // the first vyrProgressSet paints the bar
    p->paintOwings = ~pfFormPaintOwings();  // the first vyrProgressSet looks
    p->text[0] = 0;
    if (!vyrRsrcLoadCopy(&p->block, kBlock)) {
        vyrFree(p);
        return nullptr;
    }
    p->tree = vyrRsrcCopyTree(&p->block, 1);
    // Each failure path releases just what has been acquired so far; the form is destroyed only
    // after vyrFormInit has succeeded.
    if (!p->tree || !vyrFormInit(&p->form, p->tree, progressCallback, nullptr)) {
        vyrRsrcFreeCopy(&p->block);
        vyrFree(p);
        return nullptr;
    }
    p->form.userData = p;
    vyrObjSetText(&p->form, kProgressTitle, title ? title : "");
    vyrObjSetText(&p->form, kProgressMessage, "");
    vyrObjSetUserDraw(&p->form, kProgressBar, drawBar, nullptr, p);
    if (!vyrFormOpen(&p->form)) {
        vyrFormDestroy(&p->form);
        vyrRsrcFreeCopy(&p->block);
        vyrFree(p);
        return nullptr;
    }
    flushAll(p);
    // Going from -1 to 0 percent counts as a change, so this call paints the bar; the empty text
    // equals the one already stored.
    vyrProgressSet(p, 0, "");
    return p;
}

void vyrProgressUpdate(VyrProgress *p, int16_t percent, const char *text) {
    // The count is read before flushing. If it moves on meanwhile, the older value is stored and
    // the next call looks again.
    const uint32_t owings = pfFormPaintOwings();
    if (owings != p->paintOwings) {
        const bool open = p->form.open;
        if (open && pfFormOwesPaint(p->form.clientWindow)) flushAll(p);
        // What could not paint yet (a hidden form) is asked again next time.
        if (!open || !pfFormOwesPaint(p->form.clientWindow)) p->paintOwings = owings;
    }
    if (text && !vyrProgressShowsText(p, text)) {
        // The copy is cut to 81 characters, the same length vyrProgressShowsText compares, so a
        // longer text is not taken for a new one on each call.
        std::snprintf(p->text, sizeof p->text, "%s", text);
        p->showsFileText = false;
        vyrObjSetText(&p->form, kProgressMessage, p->text);
        vyrObjFlushPaint(&p->form, kProgressMessage);
    }
    if (percent != p->percent) {
        // Stored before the redraw because drawBar reads it from the record. The count of
        // unchanged calls starts again here.
        p->percent = percent;
        p->updates = 0;
        vyrObjRedraw(&p->form, kProgressBar);
        vyrObjFlushPaint(&p->form, kProgressBar);
        vyrFormPoll(&p->form);
    } else if (p->updates > 100 && p->form.clientWindow) {
        pfFormPollOften(p->form.clientWindow);
    }
}

void vyrProgressClose(VyrProgress *p) {
    if (!p) {
        vyrMouseShape(kPointerArrow);
        return;
    }
    // The form works on a tree inside the copied block, so it must be gone before the block is
    // freed.
    vyrFormClose(&p->form);
    vyrFormDestroy(&p->form);
    vyrRsrcFreeCopy(&p->block);
    vyrFree(p);
}

VyrProgress *vyrProgressOpenFile(VyrWindow *owner, VyrFile *file, const char *path, int16_t value) {
    uint32_t size = 0;
    // A file of 49999 bytes gets a form only when bit 0 of the floppy test is set; one of 50000
    // bytes always qualifies.
    if (!file || !path || !vyrFileSize(path, &size) || size == 0 ||
        (size < 50000 && !(vyrPathIsFloppy(path) & 1))) {
        vyrMouseShape(kPointerWait);
        return nullptr;
    }
    char title[300];
    std::snprintf(title, sizeof title, vyrGetString(kAlertProgressFileTitle), path);
    VyrProgress *p = vyrProgressOpen(owner, title, value);
    if (!p) {
        vyrMouseShape(kPointerWait);
        return nullptr;
    }
    p->file = file;
    p->fileSize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    vyrProgressFile(p);
    vyrMouseShape(kPointerArrow);
    return p;
}

int vyrProgressFile(VyrProgress *p) {
    if (!p) return 1;
    int32_t at = p->file ? vyrFileTell(p->file) : 0;
    if (at < 0) at = 0;
    // The added 1 keeps the divisor above zero for files under 100 bytes. For 250000 bytes it is
    // 2501, so position 125000 gives 49 and the end gives 99.
    int32_t percent = at / (p->fileSize / 100 + 1);
    // Only a position beyond the recorded size can exceed 100.
    if (percent > 100) percent = 100;
    // The message is looked up once, and again only after the owner showed another.
    const int r = vyrProgressSet(p, static_cast<int16_t>(percent),
                                 p->showsFileText ? nullptr : vyrGetString(kAlertProgressFileText));
    // Set after the call, because vyrProgressUpdate clears the flag whenever it takes a new text.
    p->showsFileText = true;
    return r;
}
