/*
 * Keeps a window's scroll positions, scroll bars, inner areas and docked forms in step with its
 * client size. A new size enters through vyrWinSized, which may first snap the frame to whole
 * units, then moves the areas, docks the forms, tells the window's handler, refreshes the bars and
 * pulls back a scroll position that has run past the end. Bar commands enter through
 * vyrWinScrollRequest and become relative steps for vyrWinScroll. Scroll positions and extents
 * count units, areas count pixels, and bars run on a fixed scale. The snapping flag and size
 * counter are shared by all windows.
 */
#include "layer/core/vyrwingeom.h"

#include <cstdlib>
#include <cstring>

#include "platform/pf_form.h"
#include "platform/pf_window.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrobject.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrpath.h"

namespace {
VyrWinHeightHook g_heightHook = nullptr;
// Set while the snap's own resize runs, so that a nested vyrWinSized takes the size as it is and
// doesn't snap again.
bool g_snapping = false;
unsigned g_applied = 0;  // sizes taken on, to tell whether a resize reported itself

int32_t maxX(VyrWindow *w) { return vyrWinMaxScroll(w->unitWidth, w->extentX, w->workArea.w); }
int32_t maxY(VyrWindow *w) { return vyrWinMaxScroll(w->unitHeight, w->extentY, w->workArea.h); }

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Value and thumb of one bar on the fixed 0..1000 scale.
void barOf(int32_t position, int32_t work, int32_t unit, int32_t extent, int *value, int *thumb) {
    // Units count as visible only when whole. With work 400, unit 20 and extent 100, 20 are
    // visible and the room is 80, so position 40 gives value 500 and thumb 200.
    int32_t visible = unit > 0 ? work / unit : 0;
    int64_t room = int64_t{extent} - visible;
    if (room > 0) {
        *value = static_cast<int>(int64_t{position} * 1000 / room);
        *thumb = extent > 0 ? static_cast<int>(int64_t{visible} * 1000 / extent) : 1000;
    } else {
        *value = 0;
        *thumb = 1000;
    }
}

// Moves the area's contents by d units or repaints it whole when the jump is larger.
void shiftArea(VyrWindow *w, const VyrRect &area, int32_t d, int32_t unit, bool vertical) {
    // Multiplied in 64 bits, as a long jump times the unit may not fit 32. Scrolling forward moves
    // the contents the other way, hence the negated offsets below.
    int64_t pixels = int64_t{d} * unit;
    int32_t size = vertical ? area.h : area.w;
    if (std::llabs(pixels) >= size) {
        vyrWinRedraw(w, &area);
        return;
    }
    PfRect r{area.x, area.y, area.w, area.h};
    if (vertical) pfScrollPixels(w->clientWindow, r, 0, static_cast<int>(-pixels));
    else pfScrollPixels(w->clientWindow, r, static_cast<int>(-pixels), 0);
}

void updateContexts(VyrWindow *w) {
    if (g_heightHook) g_heightHook(w, w->clientArea.h);
}
}  // namespace

// Highest scroll position in units, 0 when everything fits or the unit is unset. Unit 20, extent
// 100 and work size 400 give (2000 - 400) / 20 = 80.
int32_t vyrWinMaxScroll(int32_t unit, int32_t extent, int32_t workSize) {
    if (unit <= 0) return 0;
    int64_t m = (int64_t{unit} * extent - workSize) / unit;
    return m < 0 ? 0 : static_cast<int32_t>(m);
}

void vyrWinSetHeightHook(VyrWinHeightHook hook) { g_heightHook = hook; }
void vyrWinDockChildren(VyrWindow *w) {
    if (!w) return;
    for (int32_t i = 0; i < w->children.count; ++i) {
        auto *form = static_cast<VyrForm *>(vyrArrayPtr(&w->children, i));
        if (!form || !form->tree || !form->frameWindow) continue;
        // The root object holds the form's own place and size; docking overrides parts of it. Mode
        // 0x104 with a 30 high root in an 800 by 600 client gives x 0, y 570, width 800, height
        // 30.
        const VyrObject &root = form->tree[0];
        int mode = form->dockingMode;
        PfRect r{root.x, root.y, root.w, root.h};
        if ((mode & 0xFF) == 4) {
            r.x = 0;
            r.y = w->clientArea.h - root.h;
        }
        if (mode & 0x100) r.w = w->clientArea.w;
        // Must follow the choice of r.y, from which the height is measured.
        if (mode & 0x200) {
            // Down to the bottom edge.
            r.h = w->clientArea.h - r.y;
        }
        pfFormSetRect(form->frameWindow, r);
    }
}

void vyrWinScroll(VyrWindow *w, int32_t dx, int32_t dy) {
    if (!w) return;
    // A step of 0 leaves that axis alone, without clamping it.
    int32_t newX = dx == 0 ? w->scrollX : clamp(w->scrollX + dx, 0, maxX(w));
    int32_t newY = dy == 0 ? w->scrollY : clamp(w->scrollY + dy, 0, maxY(w));
    int16_t changed = 0;
    if (newY != w->scrollY) {
        int32_t d = newY - w->scrollY;
        // Stored before the area is shifted, so that painting set off by the shift finds the new
        // position.
        w->scrollY = newY;
        shiftArea(w, w->vScrollArea, d, w->unitHeight, true);
        changed |= 1;
    }
    if (newX != w->scrollX) {
        int32_t d = newX - w->scrollX;
        w->scrollX = newX;
        shiftArea(w, w->hScrollArea, d, w->unitWidth, false);
        changed |= 2;
    }
    // Sent even when neither position changed. The change bits match the bar bits of
    // vyrWinUpdateScrollBars, and the final 1 asks for the value without the thumb.
    vyrWinSendEvent(w, evScroll, w->scrollX, w->scrollY);
    if (changed) vyrWinUpdateScrollBars(w, changed, 1);
}

// In which, 1 is the vertical bar and 2 the horizontal; in what, 1 is the value and 2 the thumb.
// The part not asked for is read from the bar and written back unchanged.
void vyrWinUpdateScrollBars(VyrWindow *w, int16_t which, int16_t what) {
    if (!w) return;
    for (int bit = 1; bit <= 2; bit <<= 1) {
        if (!(which & bit)) continue;
        bool vertical = bit == 1;
        if (vertical && !(w->createFlags & kWinVScroll)) continue;
        if (!vertical && !(w->createFlags & kWinHScroll)) continue;
        int value, thumb;
        if (vertical) barOf(w->scrollY, w->workArea.h, w->unitHeight, w->extentY, &value, &thumb);
        else barOf(w->scrollX, w->workArea.w, w->unitWidth, w->extentX, &value, &thumb);
        int oldValue, oldThumb;
        pfScrollBarGet(w->frameWindow, vertical, &oldValue, &oldThumb);
        pfScrollBarSet(w->frameWindow, vertical, (what & 1) ? value : oldValue, (what & 2) ? thumb : oldThumb);
    }
}

// Converts between frame and client rectangles. The extra sizes cover both sides together, while
// left and top cover just the near edges. in and out may be the same rectangle.
void vyrWinCalcFrameRect(VyrWindow *w, const VyrRect *in, VyrRect *out, int16_t toClient) {
    if (!w || !in || !out) return;
    int ew = pfFrameExtraWidth(w->frameWindow), eh = pfFrameExtraHeight(w->frameWindow);
    // Title bar, border and menu bar lie above and left of the client, scroll bars right and below it.
    const int left = pfFrameClientLeft(w->frameWindow), top = pfFrameClientTop(w->frameWindow);
    *out = *in;
    if (toClient) {
        out->x = static_cast<int16_t>(in->x + left);
        out->y = static_cast<int16_t>(in->y + top);
        out->w = static_cast<int16_t>(in->w - ew);
        out->h = static_cast<int16_t>(in->h - eh);
    } else {
        out->x = static_cast<int16_t>(in->x - left);
        out->y = static_cast<int16_t>(in->y - top);
        out->w = static_cast<int16_t>(in->w + ew);
        out->h = static_cast<int16_t>(in->h + eh);
    }
}

void vyrWinSetRect(VyrWindow *w, const VyrRect *r) {
    if (!w || !r) return;
    pfClientSetScreenRect(w->clientWindow, PfRect{r->x, r->y, r->w, r->h});
}

void vyrWinGetSize(VyrWindow *w, int16_t *width, int16_t *height) {
    if (!w) return;
    int cw, ch;
    if (w->kind == 0) {
        PfRect s = pfScreenRect();
        cw = s.w;
        ch = s.h;
    } else {
        cw = pfClientWidth(w->clientWindow);
        ch = pfClientHeight(w->clientWindow);
    }
    if (width) *width = static_cast<int16_t>(cw);
    if (height) *height = static_cast<int16_t>(ch);
}

// Takes the position alone: vyrWinSized needs the old width and height to work out its
// differences.
void vyrWinMoved(VyrWindow *w) {
    if (!w) return;
    PfRect r = pfClientScreenRect(w->clientWindow);
    w->clientArea.x = static_cast<int16_t>(r.x);
    w->clientArea.y = static_cast<int16_t>(r.y);
}

void vyrWinSized(VyrWindow *w, int16_t width, int16_t height) {
    if (!w || width == 0 || height == 0) return;
    // The frame snaps to whole units and the minimum size once the system has sized it.
    if (w->kind == 1 && !g_snapping && (w->createFlags & kWinSizeable) && w->unitWidth > 0 && w->unitHeight > 0 &&
        !pfWindowMinimized(w->frameWindow) && !pfWindowMaximized(w->frameWindow) && w->clientArea.w > 0 && w->clientArea.h > 0) {
        int32_t pw = width < w->minClientWidth ? w->minClientWidth : width;
        int32_t ph = height < w->minClientHeight ? w->minClientHeight : height;
        // Rounds the work area to the nearest unit. With unit 10, work 400, client 420 and a new
        // width of 447, (5 + 427) / 10 gives 43 units, so the client becomes 420 + 430 - 400 =
        // 450.
        int32_t workW = ((w->unitWidth / 2 + w->workArea.w + pw - w->clientArea.w) / w->unitWidth) * w->unitWidth;
        int32_t workH = ((w->unitHeight / 2 + w->workArea.h + ph - w->clientArea.h) / w->unitHeight) * w->unitHeight;
        pw = w->clientArea.w + workW - w->workArea.w;
        ph = w->clientArea.h + workH - w->workArea.h;
        // Rounding can fall below the minimum, so whole units are added back. In the same window a
        // minimum of 444 rounds to 440, and one more unit makes 450.
        if (pw < w->minClientWidth) pw += w->unitWidth * ((w->minClientWidth - pw + w->unitWidth - 1) / w->unitWidth);
        if (ph < w->minClientHeight) ph += w->unitHeight * ((w->minClientHeight - ph + w->unitHeight - 1) / w->unitHeight);
        if (pw != width || ph != height) {
            const unsigned before = g_applied;
            g_snapping = true;
            pfClientResize(w->clientWindow, pw, ph);
            g_snapping = false;
            // A size message of its own may have told the new size already. The
            // system may also have applied it at once and tell nothing more:
            // then the client's real size is the one to go on with.
            if (g_applied != before) return;
            width = static_cast<int16_t>(pfClientWidth(w->clientWindow));
            height = static_cast<int16_t>(pfClientHeight(w->clientWindow));
            if (width == 0 || height == 0) return;
        }
    }
    ++g_applied;
    // Taken before clientArea changes. Adding the same difference to each area keeps its distance
    // from the client's edges.
    int16_t dw = static_cast<int16_t>(width - w->clientArea.w);
    int16_t dh = static_cast<int16_t>(height - w->clientArea.h);
    for (VyrRect *a : {&w->workArea, &w->hScrollArea, &w->vScrollArea}) {
        a->w = static_cast<int16_t>(a->w + dw);
        a->h = static_cast<int16_t>(a->h + dh);
    }
    w->clientArea.w = width;
    w->clientArea.h = height;
    // Hook and docking read the new clientArea, and evSize comes after them, so the handler finds
    // the forms in place. The bars come last and show extents the handler may have changed.
    updateContexts(w);
    vyrWinDockChildren(w);
    vyrWinSendEvent(w, evSize, width, height);
    vyrWinUpdateScrollBars(w, 3, 3);
    // A larger window can leave the position past the end. With extent 100 and 30 units visible
    // the bound is 70, so position 80 gives a step of -10.
    int32_t cx = 0, cy = 0;
    if (w->unitWidth > 0 && w->scrollX > 0) {
        int32_t bound = w->extentX - w->workArea.w / w->unitWidth;
        if (bound < 0) bound = 0;
        if (w->scrollX > bound) cx = bound - w->scrollX;
    }
    if (w->unitHeight > 0 && w->scrollY > 0) {
        int32_t bound = w->extentY - w->workArea.h / w->unitHeight;
        if (bound < 0) bound = 0;
        if (w->scrollY > bound) cy = bound - w->scrollY;
    }
    if (cx || cy) vyrWinScroll(w, cx, cy);
}

void vyrWinScrollRequest(VyrWindow *w, int vertical, int command, int position) {
    if (!w) return;
    int32_t unit = vertical ? w->unitHeight : w->unitWidth;
    int32_t work = vertical ? w->workArea.h : w->workArea.w;
    int32_t page = unit > 0 ? work / unit : 0;
    int32_t by = 0;
    switch (command) {
    case scLineUp: by = -1; break;
    case scLineDown: by = 1; break;
    case scPageUp: by = -page; break;
    case scPageDown: by = page; break;
    // Turns the 0 to 1000 slider position back into units, then into a step from the current
    // position: with a maximum of 80, position 500 means unit 40.
    case scSliderReleased: {
        int32_t max = vertical ? maxY(w) : maxX(w);
        int32_t target = max > 0 ? static_cast<int32_t>(int64_t{max} * position / 1000) : 0;
        by = target - (vertical ? w->scrollY : w->scrollX);
        break;
    }
    default: return;
    }
    if (vertical) vyrWinScroll(w, 0, by);
    else vyrWinScroll(w, by, 0);
}

void vyrWinMinimized(VyrWindow *w, int minimized) {
    if (!w || w->kind != 1) return;
    if (minimized) {
        std::string name;
        vyrPathSplit(std::string(w->fileName), nullptr, &name);
        pfWindowSetTitle(w->frameWindow, name.c_str());
    } else {
        // A copy is passed so that the argument doesn't point into the window's own fileName
        // during the call.
        char name[kVyrFileNameMax];
        std::memcpy(name, w->fileName, sizeof name);
        vyrWinSetTitle(w, name);
    }
}
