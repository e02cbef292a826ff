// Duplicate, cut, copy, paste and paste into boxes.
#include "app/drawing/editcmds.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objdraw.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/objlist.h"
#include "app/drawing/selection.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "resources/zelk_ids.h"

namespace {
// Edits the selected records of a drawing through one shared list, objectClipboard, which
// copySelection fills and the paste functions append from. The pastes leave their copies selected,
// so placing them is just a matter of moving or scaling the selection, and resizeSelection does
// both. Pasting into boxes first works out all target rectangles, then deletes the old boxes, then
// pastes and fits once for each rectangle. Record lists are indexed from 1 and may hold deleted
// records, which is why records are looked up through liveAt.
constexpr int16_t kDefaultOffset = 200;
constexpr int16_t kPasteBoxesHelpPanel = 21170;
enum : int16_t {
    kFitHeight = 2, kFitCentre = 3, kFitWidth = 4, kFitStretch = 5, kFitSeries = 6,
    kSeriesHorizontal = 8, kSeriesVertical = 9, kSeriesPercent = 10, kSeriesNoRemainder = 11, kPasteBoxesOk = 14,
};

VyrRect g_sourceFrame{0, 0, 0, 0};

// Saturates instead of wrapping, so an intermediate 40000 becomes 32767 and not a negative
// coordinate.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Null stands for both a missing and a deleted record, so callers need only one test.
GraphicObject *liveAt(const ObjectList *list, int32_t i) {
    auto *o = static_cast<GraphicObject *>(objListGet(list, i));
    return o && !objListIsDeleted(o) ? o : nullptr;
}

void outOfMemory() { vyrAlertBeep(kAlertNoMemory); }

// Which records are selected now, directly or through a group: the commands
// that append copies read this, not the list that grows under them.
bool selectedIndices(const ObjectList *list, std::vector<int32_t> *out) {
    try {
        // The count is read once, and a null list gives an empty result that still counts as
        // success.
        for (int32_t i = 1, n = list ? list->count : 0; i <= n; ++i)
            if (GraphicObject *o = liveAt(list, i); o && isObjectSelected(o)) out->push_back(i);
    } catch (const std::bad_alloc &) {
        // The output may be partly filled here, so callers must drop it when the result is false.
        return false;
    }
    return true;
}

void visibleSelectionBounds(DrawingDoc *doc, VyrRect *box) {
    *box = {0, 0, 0, 0};
    selectionBounds(doc->objects, box, 1);
}

// The to box's centre and the selection's size give each fit mode's box.
VyrRect fittedBox(const VyrRect &sel, const VyrRect &box, int16_t mode) {
    // Mode 2 matches no branch below and returns the box unchanged, as do modes 0 and 1 when the
    // side they would divide by is not positive.
    VyrRect to = box;
    const int32_t cx = box.x + (box.w - 1) / 2, cy = box.y + (box.h - 1) / 2;
    if (mode == 3) {
        // A selection 40 wide centred on a box at x 100 with width 101 has its centre at 150 and
        // so starts at 130.
        to = {clamp16(cx - sel.w / 2), clamp16(cy - sel.h / 2), sel.w, sel.h};
    } else if (mode == 0 && sel.h > 0) {
        // The height is the box's and the width follows the selection's proportions, even past the
        // box. A 200 by 100 selection in a 100 by 100 box at x 0 becomes 200 wide and starts at
        // -50, overhanging equally on both sides.
        const int32_t w = vyrRound(static_cast<double>(sel.w) * box.h / sel.h);
        to.x = clamp16(box.x - (w - box.w) / 2);
        to.w = clamp16(w);
    } else if (mode == 1 && sel.w > 0) {
        const int32_t h = vyrRound(static_cast<double>(sel.h) * box.w / sel.w);
        to.y = clamp16(box.y - (h - box.h) / 2);
        to.h = clamp16(h);
    }
    return to;
}

// The options form; false when cancelled.
int16_t pasteBoxesCallback(VyrForm *form, int16_t object) {
    if (object >= kFitHeight && object <= kFitSeries) {
        const int16_t on = vyrObjIsSelected(form, kFitSeries) ? 1 : 0;
        const int16_t series[] = {kSeriesHorizontal, kSeriesVertical, kSeriesNoRemainder, kSeriesPercent, -1};
        vyrObjEnableList(form, series, on);
        return -1;
    }
    return object;
}

bool askPasteIntoBoxes(DrawingDoc *doc, PasteIntoBoxesSettings *s) {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCPANEL", 5, pasteBoxesCallback)) return false;
    form.helpPanel = kPasteBoxesHelpPanel;
    // The position in this table is the fitMode value, which differs from the object numbers: mode
    // 0 is object 2, mode 1 is object 4 and mode 3 is object 3. Reordering it changes the meaning
    // of the stored settings.
    static const int16_t kFitObjects[] = {kFitHeight, kFitWidth, kFitStretch, kFitCentre, kFitSeries};
    for (int16_t m = 0; m < 5; ++m) vyrObjSelect(&form, kFitObjects[m], s->fitMode == m ? 1 : 0);
    vyrObjSelect(&form, kSeriesVertical, s->vertical ? 1 : 0);
    vyrObjSelect(&form, kSeriesHorizontal, s->vertical ? 0 : 1);
    vyrObjSelect(&form, kSeriesNoRemainder, s->noRemainder ? 1 : 0);
    vyrObjSetInt(&form, kSeriesPercent, 100);
    // Called by hand so that the series controls match the initial choice before the first click;
    // any of the fit objects would serve.
    pasteBoxesCallback(&form, kFitHeight);
    (void)doc;
    const int16_t exit = vyrFormDo(&form, -1);
    // The settings are written only on OK, so cancelling keeps the previous choice.
    if (exit == kPasteBoxesOk) {
        for (int16_t m = 0; m < 5; ++m)
            if (vyrObjIsSelected(&form, kFitObjects[m])) s->fitMode = m;
        s->vertical = vyrObjIsSelected(&form, kSeriesVertical) ? 1 : 0;
        s->noRemainder = vyrObjIsSelected(&form, kSeriesNoRemainder) ? 1 : 0;
        // At least 1, because seriesCells divides by this percentage.
        s->percent = static_cast<int16_t>(std::clamp<int32_t>(vyrObjGetInt(&form, kSeriesPercent), 1, 100));
    }
    vyrFormFree(&form);
    return exit == kPasteBoxesOk;
}
}  // namespace

int32_t objectClipboardCount() { return objectClipboard ? objListCount(objectClipboard, 1) : 0; }
void clearObjectClipboard() {
    if (objectClipboard) objListClear(objectClipboard);
}
const VyrRect &clipboardSourceFrame() { return g_sourceFrame; }

int16_t duplicateSelection(DrawingDoc *doc) {
    if (!doc || !doc->objects) return 0;
    int16_t step = 0, originMode = 0;
    getSnapStep(doc, &step, &originMode);
    const VyrWaitPointer wait;
    ObjectList *list = doc->objects;
    objListCount(list, 1);
    // Indices are kept rather than pointers, and each record is looked up again after the list has
    // grown.
    std::vector<int32_t> sources;
    if (!selectedIndices(list, &sources)) {
        outOfMemory();
        return 0;
    }
    int16_t result = 1;
    for (int32_t i : sources) {
        GraphicObject *copy = copyObjectRecord(doc, list, list, i, 1);
        if (!copy) {
            outOfMemory();
            // Copies made so far stay in the drawing. The steps after the loop still run for them,
            // and only the result tells of the failure.
            result = 0;
            break;
        }
        if (copy->type != kObjGroup) updateObjectBounds(doc, copy);
        doc->lastCreated = copy;
        // A member selected only through its group is copied too but does not add to the count,
        // which covers direct selections.
        if (liveAt(list, i)->flags & kObjSelected) ++doc->selectionCount;
    }
    // The sources give their selection to the copies only now, so that the
    // members of a selected group that follow it were copied too.
    for (int32_t i : sources)
        if (GraphicObject *o = liveAt(list, i); o && (o->flags & kObjSelected)) selectObject(doc, o, 0);
    finishGroupEdit(doc);
    const int16_t d = step != 0 ? step : kDefaultOffset;
    // This moves the copies alone, since the sources have given up their selection by now.
    moveSelection(doc, d, d);
    doc->modified = 1;
    VyrRect area;
    visibleSelectionBounds(doc, &area);
    invalidateObjectRect(doc, &area);
    return result;
}

int16_t copySelection(DrawingDoc *doc, int16_t cut) {
    if (!doc || !doc->objects || !objectClipboard) return 0;
    // Taking the clipboard over does not tell this program that it lost it.
    vyrClipSetOwner(objectClipboardRender, 0);
    // Only format names are offered here. The objects themselves stay in objectClipboard for the
    // render callback registered above.
    vyrClipOfferFormat(kGraphicClipboardFormat);
    // Other programs take the objects as a Windows metafile or a PNG image.
    vyrClipOfferFormat(kVyrClipWmf);
    vyrClipOfferFormat(kVyrClipPng);
    // The old contents go before the selection is looked at, so copying with nothing selected
    // leaves an empty clipboard.
    clearObjectClipboard();
    ObjectList *list = doc->objects;
    for (int32_t i = 1, n = objListCount(list, 1); i <= n; ++i) {
        GraphicObject *o = liveAt(list, i);
        if (!o || !isObjectSelected(o)) continue;
        if (!copyObjectRecord(doc, list, objectClipboard, i, 0)) {
            outOfMemory();
            // Returning here skips the deletion below, so a cut that runs out of memory removes
            // nothing from the drawing. The clipboard keeps the records copied up to then.
            return 0;
        }
    }
    pageInnerRect(doc, &g_sourceFrame);
    if (cut) deleteSelection(doc);
    doc->modified = 1;
    return 1;
}

// Existing selections are not cleared here. A caller that wants to move or scale only the new
// copies must deselect first, or the old selection goes along.
int16_t pasteObjectClipboard(DrawingDoc *doc) {
    if (!doc || !doc->objects || !objectClipboard) return 0;
    int16_t result = 1;
    for (int32_t i = 1, n = objListCount(objectClipboard, 1); i <= n; ++i) {
        GraphicObject *copy = copyObjectRecord(doc, objectClipboard, doc->objects, i, 1);
        if (!copy) {
            outOfMemory();
            result = 0;
            break;
        }
        // Drops all flags but the two selection bits, so members of a pasted group stay selected
        // through it while only direct selections are counted.
        copy->flags &= kObjSelected | kObjSelectedByGroup;
        if (copy->flags & kObjSelected) ++doc->selectionCount;
        doc->lastCreated = copy;
    }
    doc->modified = 1;
    finishGroupEdit(doc);
    return result;
}

void pasteCmd(DrawingDoc *doc) {
    if (!doc) return;
    const VyrWaitPointer wait;
    deselectAll(doc);
    if (pasteObjectClipboard(doc)) {
        VyrRect sel{0, 0, 0, 0}, frame;
        selectionBounds(doc->objects, &sel, 0);
        pageInnerRect(doc, &frame);
        // Only a selection smaller than the frame in both directions is pulled inside. That also
        // means it cannot stick out at two opposite edges, so the paired tests below never compete
        // for one offset.
        if (sel.w < frame.w && sel.h < frame.h) {
            int32_t dx = 0, dy = 0;
            if (sel.x < frame.x) dx = frame.x - sel.x;
            // With a frame from 0 to 1000, a selection at 950 with width 100 ends at 1050 and gets
            // an offset of -50.
            if (sel.x + sel.w > frame.x + frame.w) dx = (frame.x + frame.w) - (sel.x + sel.w);
            if (sel.y < frame.y) dy = frame.y - sel.y;
            if (sel.y + sel.h > frame.y + frame.h) dy = (frame.y + frame.h) - (sel.y + sel.h);
            if (dx != 0 || dy != 0) {
                VyrRect to{clamp16(sel.x + dx), clamp16(sel.y + dy), sel.w, sel.h};
                // Both rectangles have the same size, so this only moves and never reaches the
                // chart question.
                resizeSelection(doc, &sel, &to);
            }
        }
    }
    VyrRect area;
    visibleSelectionBounds(doc, &area);
    invalidateObjectRect(doc, &area);
    doc->modified = 1;
}

int16_t resizeSelection(DrawingDoc *doc, const VyrRect *from, VyrRect *to) {
    if (!doc || !from || !to) return 0;
    const bool sized = from->w != to->w || from->h != to->h;
    // Asked before anything moves, so a refusal leaves the selection as it was.
    if (sized && !confirmChartEdit(doc)) return 0;
    const int32_t dx = to->x - from->x, dy = to->y - from->y;
    // The move comes first because the scaling below is anchored at the new corner.
    if (dx != 0 || dy != 0) moveSelection(doc, clamp16(dx), clamp16(dy));
    if (sized) {
        // Factors are taken between first and last coordinate, hence the minus one: from 101 to
        // 201 gives 200 / 100 = 2. A side of 1 counts as 2, which avoids a division by zero.
        const int32_t tw = to->w == 1 ? 2 : to->w, th = to->h == 1 ? 2 : to->h;
        const int32_t fw = from->w == 1 ? 2 : from->w, fh = from->h == 1 ? 2 : from->h;
        ScaleRecord s{1, 0, to->x, to->y, static_cast<double>(tw - 1) / (fw - 1),
                      static_cast<double>(th - 1) / (fh - 1)};
        scaleSelection(doc, &s);
    }
    // Overwrites the caller's target with the bounds actually reached, so a caller that still
    // needs the requested box must keep its own copy.
    selectionBounds(doc->objects, to, 0);
    return 1;
}

int16_t fitSelectionIntoBox(DrawingDoc *doc, const VyrRect *box, int16_t mode) {
    if (!doc || !box) return 0;
    VyrRect sel{0, 0, 0, 0};
    selectionBounds(doc->objects, &sel, 0);
    // Nothing to fit is a success, and leaving here also keeps empty sides out of the scaling.
    if (sel.w <= 0 || sel.h <= 0) return 1;
    VyrRect to = fittedBox(sel, *box, mode);
    return resizeSelection(doc, &sel, &to);
}

// Handed out by reference, so what the dialog writes is what the next call starts from.
PasteIntoBoxesSettings &pasteIntoBoxesSettings() {
    static PasteIntoBoxesSettings s{0, 1, 0, 100};
    return s;
}

// Cuts each box into cells with the clipboard's proportions, stepping by the given percentage of a
// cell, so below 100 the cells overlap. Boxes without a positive width and height are skipped in
// both passes, which keeps the divisions valid.
bool seriesCells(const std::vector<VyrRect> &boxes, const VyrRect &u, const PasteIntoBoxesSettings &s,
                 std::vector<VyrRect> *cells) {
    // An empty or flat clipboard has no proportions to divide by: square cells.
    const double a = u.w > 0 && u.h > 0 ? static_cast<double>(u.w) / u.h : 1.0;
    const double b = 1.0 / a;
    const double f = std::clamp<int16_t>(s.percent, 1, 100) / 100.0;
    int64_t capacity = 0;
    for (const VyrRect &box : boxes) {
        if (box.w <= 0 || box.h <= 0) continue;
        capacity += s.vertical ? vyrRound((static_cast<double>(box.h) / box.w) / b) + 1
                               : vyrRound((static_cast<double>(box.w) / box.h) / a) + 1;
    }
    // One limit for the cells of all boxes together. A box three cells long allows 3 + 1 = 4 cells
    // at 100 percent and 8 at 50.
    capacity = static_cast<int64_t>(capacity / f);
    try {
        cells->clear();
        // The cap limits only the memory taken in advance; the vector can still grow past it.
        cells->reserve(static_cast<size_t>(std::min<int64_t>(capacity, 1 << 20)));
        for (const VyrRect &box : boxes) {
            if (box.w <= 0 || box.h <= 0) continue;
            if (s.vertical) {
                // The lower bound of 1 makes every pass advance, so the loop ends even for extreme
                // proportions.
                const int32_t h = std::max(1, vyrRound(box.w * b)), step = std::max(1, vyrRound(h * f));
                // Vertical series start at the far y edge and step back towards box.y. With square
                // proportions at 100 percent, a box at 0, 0 of 100 by 340 gets cells at y 240, 140
                // and 40.
                int32_t y = box.y + box.h - h;
                while (static_cast<int64_t>(cells->size()) < capacity && box.y <= y + h - step) {
                    cells->push_back({box.x, clamp16(y), box.w, clamp16(h)});
                    y -= step;
                }
                const int32_t r = y + h - box.y;
                if (!s.noRemainder && static_cast<int64_t>(cells->size()) < capacity && r > 0) {
                    // The rest is divided by the fraction so that one step of the smaller cell
                    // fills it. In the box above r is 40, giving a centred 40 by 40 cell at x 30,
                    // y 0; at 50 percent a rest of 40 would give a height of 80.
                    const int32_t rh = vyrRound(r / f), rw = std::min<int32_t>(box.w, vyrRound(rh * a));
                    cells->push_back({clamp16(box.x + (box.w - rw) / 2), clamp16(y + h - rh), clamp16(rw), clamp16(rh)});
                }
            } else {
                const int32_t w = std::max(1, vyrRound(box.h * a)), step = std::max(1, vyrRound(w * f));
                int32_t x = box.x;
                // Tests the step, not the cell width, so overlapping cells may reach past the box.
                // A 250 by 100 box with square cells at 50 percent gets x 0, 50, 100, 150 and 200,
                // the last ending at 300.
                while (static_cast<int64_t>(cells->size()) < capacity && x + step <= box.x + box.w) {
                    cells->push_back({clamp16(x), box.y, clamp16(w), box.h});
                    x += step;
                }
                const int32_t r = box.x + box.w - x;
                if (!s.noRemainder && static_cast<int64_t>(cells->size()) < capacity && r > 0) {
                    const int32_t rw = vyrRound(r / f), rh = std::min<int32_t>(box.h, vyrRound(rw * b));
                    cells->push_back({clamp16(x), clamp16(box.y + (box.h - rh) / 2), clamp16(rw), clamp16(rh)});
                }
            }
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

int16_t pasteIntoBoxesWith(DrawingDoc *doc, const PasteIntoBoxesSettings &s) {
    if (!doc || !doc->objects || objectClipboardCount() == 0) return 0;
    const VyrWaitPointer wait;
    VyrRect area;
    // Taken before the deletion, so the repaint at the end also covers what the removed objects
    // occupied.
    visibleSelectionBounds(doc, &area);
    // Every box and cell is allocated before a single box is deleted.
    std::vector<VyrRect> boxes, cells;
    std::vector<int32_t> sources;
    bool ok = selectedIndices(doc->objects, &sources);
    try {
        if (ok) {
            for (int32_t i : sources) {
                const GraphicObject *o = liveAt(doc->objects, i);
                // Apart from the pass mark, the selected bit must be the only flag set; a record
                // with any other flag, such as selection through a group, supplies no box.
                if ((o->flags & ~kObjPassMark) == kObjSelected) boxes.push_back(o->bounds);
            }
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (ok && s.fitMode == 4) {
        VyrRect u{0, 0, 0, 0};
        // Records without a positive width and height are left out, so they do not distort the
        // proportions of the cells.
        for (int32_t i = 1, n = objectClipboard->count; i <= n; ++i)
            if (const GraphicObject *o = liveAt(objectClipboard, i); o && o->bounds.w > 0 && o->bounds.h > 0)
                vyrRectUnion(&u, &o->bounds);
        ok = seriesCells(boxes, u, s, &cells);
        // From here on the cells take the place of the boxes, and the paste loop needs no separate
        // series case.
        if (ok) boxes.swap(cells);
    }
    if (!ok) {
        outOfMemory();
        return 0;
    }
    // Each record is looked up again, since an earlier deletion may already have removed it.
    for (int32_t i : sources)
        if (GraphicObject *o = liveAt(doc->objects, i); o && isObjectSelected(o)) deleteObject(doc, o);
    doc->selectionCount = 0;
    // Series cells already carry the clipboard's proportions, so filling them completely is
    // enough.
    const int16_t mode = s.fitMode == 4 ? 2 : s.fitMode;
    for (const VyrRect &box : boxes) {
        // Boxes filled before memory ran out keep their contents, and pasteObjectClipboard has
        // already given the alert.
        if (!pasteObjectClipboard(doc)) break;
        fitSelectionIntoBox(doc, &box, mode);
        // Without this the next fit would move and scale the copies of the previous box as well.
        deselectAll(doc);
    }
    for (const VyrRect &box : boxes) vyrRectUnion(&area, &box);
    invalidateObjectRect(doc, &area);
    doc->modified = 1;
    return 1;
}

int16_t pasteIntoBoxes(DrawingDoc *doc) {
    if (!doc) return 0;
    PasteIntoBoxesSettings &s = pasteIntoBoxesSettings();
    if (!askPasteIntoBoxes(doc, &s)) return 0;
    return pasteIntoBoxesWith(doc, s);
}
