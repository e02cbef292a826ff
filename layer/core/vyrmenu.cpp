/*
 * Turns a menu tree from the resources into a window's menu bar and shortcut keys, keeps the item
 * states current and routes chosen commands. vyrWinLoadMenu parses the tree into a MenuTemplate
 * owned by the window, vyrWinShowMenu builds the bar from it, and vyrWinFreeMenu takes both down.
 * Item ids below windowMenuBase are put to the window and then to the desk as events, while those
 * from it on are the layer's own and end in windowMenuAction. Popups are separate, but share a
 * tracking flag with the desk's menu commands.
 */
#include "layer/core/vyrmenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/pf_menu.h"
#include "platform/pf_window.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrobject.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "layer/core/vyrpath.h"

namespace {
constexpr int kMaxDisplay = 79;

// The built menu of a window: what the bar is made from, and its keys.
struct MenuTemplate {
    std::vector<PfMenuEntry> titles;
    int windowTitleId = 0;
    // The window's accelEntries points into this vector, so it must not change once the menu is
    // loaded.
    std::vector<PfAccel> accels;
    std::string resourceName;
};

// The window owns this object through an untyped pointer: vyrWinLoadMenu hands it over and
// vyrWinFreeMenu deletes it.
MenuTemplate *templateOf(VyrWindow *w) { return static_cast<MenuTemplate *>(w->menuTemplate); }

bool isBlank(char c) { return c == ' '; }

std::string trimRight(std::string s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
    return s;
}

bool startsWith(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares addresses without looking into w, so it can be asked about a window that an event
// handler may already have destroyed.
bool windowExists(VyrWindow *w) {
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i)
        if (vyrArrayPtr(list, i) == w) return true;
    return false;
}

// Returns a copy in window-list order, so callers can raise or move windows without walking the
// live list. The front window is at the end, which the arranging functions below rely on.
std::vector<VyrWindow *> openDocuments() {
    std::vector<VyrWindow *> out;
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i) {
        auto *w = static_cast<VyrWindow *>(vyrArrayPtr(list, i));
        if (w->kind == 1 && w->isOpen) out.push_back(w);
    }
    return out;
}

void nextWindow() {
    auto docs = openDocuments();
    // Raises the rearmost document, so repeated calls go round all of them.
    if (docs.size() > 1) vyrWinTop(docs.front());
}

void tileWindows() {
    auto docs = openDocuments();
    int n = static_cast<int>(docs.size());
    if (n < 2) return;
    // A near-square grid with columns rounded up, so there is a cell for each window. Five windows
    // give 2 rows and (5 + 1) / 2 = 3 columns, with one cell left empty.
    int rows = vyrRound(std::sqrt(static_cast<double>(n)));
    int columns = (n + rows - 1) / rows;
    PfRect screen = pfScreenRect();
    int cw = (screen.w - 16) / columns, ch = (screen.h - 16) / rows;
    // Counting down from the end puts the front window in the top left cell.
    int k = n - 1;
    for (int r = 0; r < rows && k >= 0; ++r)
        for (int c = 0; c < columns && k >= 0; ++c, --k)
            pfFrameSetScreenRect(docs[k]->frameWindow,
                                 PfRect{screen.x + cw * c + 8, screen.y + ch * r + 8, cw - 8, ch - 8});
}

void cascadeWindows() {
    auto docs = openDocuments();
    int n = static_cast<int>(docs.size());
    if (n < 2) return;
    PfRect screen = pfScreenRect();
    // The windows keep their order on screen; the one in front takes the last
    // step, so that each step leaves the title bar of the window behind in sight.
    const int step = std::max(16, pfFrameMargins().top);
    // All windows get one size, reduced by the total of the steps so the last still fits. With 3
    // windows and a step of 30, that one starts at 68 and is 76 narrower than the screen, ending 8
    // short of its edge.
    const int w = screen.w - 16 - step * (n - 1), h = screen.h - 16 - step * (n - 1);
    for (int k = 0; k < n; ++k) {
        const int at = 8 + step * (n - 1 - k);
        pfFrameSetScreenRect(docs[n - 1 - k]->frameWindow, PfRect{screen.x + at, screen.y + at, w, h});
    }
}

// The actions of the layer's window-menu items, by offset from the base.
void windowMenuAction(VyrWindow *w, int offset) {
    VyrArray *docs = vyrDocumentList();
    switch (offset) {
    case 0:
        if (vyrWinDesk()) vyrWinSendEvent(vyrWinDesk(), evWindowMenuBase, 0, 0);
        break;
    case 2:
        if (w) vyrWinSendEvent(w, evHelp, 0, 0);
        break;
    case 3: vyrHelpIndex(); break;
    case 4: vyrHelpContents(); break;
    case 6: nextWindow(); break;
    case 7: tileWindows(); break;
    case 8: cascadeWindows(); break;
    default:
        // Offsets from 10 on pick a document by its place in the list, so 12 is the third. The
        // bound ignores an entry whose document has gone, and offsets without a case do nothing.
        if (offset >= 10 && offset - 10 < docs->count)
            vyrWinTop(static_cast<VyrWindow *>(vyrArrayPtr(docs, offset - 10)));
        break;
    }
}

std::string documentEntryText(VyrWindow *doc) {
    std::string name;
    vyrPathSplit(std::string(doc->fileName), nullptr, &name);
    // 25 characters and three dots make 28 again, so no entry is longer than the limit.
    if (name.size() > 28) name = name.substr(0, 25) + "...";
    return name;
}

// Removes the document entries from the window menu and appends them anew from the document list.
// Entry ids are base + 10 plus the list index, the same numbering that windowMenuAction decodes.
void rebuildDocumentEntries(VyrWindow *w) {
    MenuTemplate *t = templateOf(w);
    if (!t || !w->menuBar) return;
    int base = w->windowMenuBase;
    // Covers the separator at base + 9 and the first twelve entries.
    for (int id = base + 9; id <= base + 21; ++id) pfMenuItemRemove(w->frameWindow, id);
    // Entries beyond the twelfth have ids of their own too, so remove those as well.
    for (int id = base + 22; pfMenuItemExists(w->frameWindow, id); ++id) pfMenuItemRemove(w->frameWindow, id);
    VyrArray *docs = vyrDocumentList();
    // Leaves before the separator is added, so an empty list does not end the menu with a stray
    // line.
    if (docs->count == 0) return;
    PfMenuEntry sep;
    sep.id = base + 9;
    sep.separator = true;
    pfMenuItemAppend(w->frameWindow, t->windowTitleId, sep);
    for (int32_t i = 0; i < docs->count; ++i) {
        PfMenuEntry e;
        e.id = base + 10 + i;
        e.text = documentEntryText(static_cast<VyrWindow *>(vyrArrayPtr(docs, i)));
        pfMenuItemAppend(w->frameWindow, t->windowTitleId, e);
    }
}

// Asks a window for an item's state bits: 1 enabled, 2 checked, 4 unchecked. Bit 8 passes the
// question to the desk, whose answer then replaces the window's entirely.
int16_t askState(VyrWindow *w, int16_t id) {
    int32_t s = vyrWinSendEvent(w, evQueryMenuState, id, 0) & 0xFFFF;
    if ((s & 8) && vyrWinDesk() && w != vyrWinDesk()) s = vyrWinSendEvent(vyrWinDesk(), evQueryMenuState, id, 0) & 0xFFFF;
    return static_cast<int16_t>(s);
}

bool hasWindowMenu(VyrWindow *w) { return w && w->kind == 1 && w->menuTemplate; }

// Drop-downs and their items as the tree lays them out.
struct TreeView {
    VyrObject *tree;
    std::vector<int16_t> children(int16_t parent) const {
        std::vector<int16_t> out;
        if (parent < 0) return out;
        // The last child's next leads back to the parent, which ends the walk. With head 4 under
        // parent 3, 4 leading to 5 and 5 to 3, the result is 4 and 5.
        for (int16_t c = tree[parent].head; c >= 0 && c != parent; c = tree[c].next) out.push_back(c);
        return out;
    }
    const char *text(int16_t i) const {
        // The low byte of type says what the object is; the high byte is the mask that ext
        // returns.
        uint8_t type = tree[i].type & 0xFF;
        if ((type == kObjTypeString || type == kObjTypeTitle || type == kObjTypeButton) && tree[i].spec.text)
            return tree[i].spec.text;
        return "";
    }
    uint8_t ext(int16_t i) const { return static_cast<uint8_t>(tree[i].type >> 8); }
};

// An object without mask bits belongs to every menu, and mask 0 takes everything. Otherwise one
// shared bit is enough: ext 5 passes mask 4, ext 1 does not.
bool takenByMask(uint8_t ext, int16_t mask) { return ext == 0 || mask == 0 || (ext & mask) != 0; }
}  // namespace

// Splits a raw menu text into its label and shortcut. "Save ^S" becomes "Save", a tab, the
// localised Ctrl name and "+S", with character S and the control modifier. A text starting with
// '-' is a separator and gets no display text, and null counts as empty.
VyrMenuText vyrMenuParseText(const char *raw, bool isTitle) {
    VyrMenuText out;
    const char *text = raw ? raw : "";
    while (isBlank(*text)) ++text;
    if (*text == '-') {
        out.separator = true;
        return out;
    }
    std::string s(text);
    size_t marker = std::string::npos;
    char kind = 0;
    // The order of this list decides, not the position in the text: a '^' wins over a '~' that
    // stands before it.
    for (char k : {'\x07', '^', '~', '#'}) {
        size_t at = s.find(k);
        if (at != std::string::npos) {
            marker = at;
            kind = k;
            break;
        }
    }
    if (!kind) {
        // Searched from the end, so the last F followed by a digit is the one moved behind the
        // tab.
        for (size_t i = s.size(); i-- > 0;)
            if (s[i] == 'F' && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
                marker = i;
                kind = 'F';
                break;
            }
    }
    std::string display;
    if (kind) {
        std::string label = trimRight(s.substr(0, marker));
        const char *after = s.c_str() + marker + 1;
        switch (kind) {
        case '^':
            display = label + "\t" + vyrGetString(kStrKeyCtrl) + "+" + after;
            // A marker with nothing after it is displayed but registers no key.
            out.hasAccel = *after != '\0';
            out.modifiers = pfControl;
            if (startsWith(after, "Ins")) out.key = static_cast<int>(PfKey::Insert);
            else if (startsWith(after, "Del")) out.key = static_cast<int>(PfKey::Delete);
            else out.character = upper(*after);
            break;
        case '\x07':
            display = label + "\t" + vyrGetString(kStrKeyAlt) + "+" + after;
            out.hasAccel = *after != '\0';
            out.modifiers = pfAlt;
            out.character = upper(*after);
            break;
        // Only Ins and Del become accelerators with Shift; anything else is just shown.
        case '~':
            display = label + "\t" + vyrGetString(kStrKeyShift) + "+" + after;
            out.modifiers = pfShift;
            if (startsWith(after, "Ins")) {
                out.hasAccel = true;
                out.key = static_cast<int>(PfKey::Insert);
            } else if (startsWith(after, "Del")) {
                out.hasAccel = true;
                out.key = static_cast<int>(PfKey::Delete);
            }
            break;
        case '#':
            if (startsWith(after, "ESC")) {
                display = label + "\tEsc";
                out.hasAccel = true;
                out.key = static_cast<int>(PfKey::Escape);
            } else {
                // A '#' without ESC is ordinary text and stays in the label.
                display = s;
            }
            break;
        case 'F':
            // Sets the display only and leaves the accelerator fields alone.
            display = label + "\t" + s.substr(marker);
            break;
        }
    } else {
        display = s;
    }
    if (isTitle) {
        size_t b = display.find_first_not_of(' ');
        display = b == std::string::npos ? std::string() : trimRight(display.substr(b));
    }
    size_t bracket = display.find('[');
    // Comes after the marker search, so this '~' is not mistaken for the Shift marker.
    if (bracket != std::string::npos) display[bracket] = '~';
    // The limit covers the label and the shortcut text together, so a long label can lose the end
    // of its shortcut.
    if (display.size() > kMaxDisplay) display.resize(kMaxDisplay);
    out.display = display;
    return out;
}

// Builds the window's template from the tree, keeping only the titles and items that the mask
// takes. Returns 1 on success and 0 otherwise. Nothing is on screen yet: vyrWinShowMenu does that.
int vyrWinLoadMenu(VyrWindow *w, const char *name, int16_t treeIndex, int16_t mask) {
    if (!w) return 0;
    VyrObject *tree = vyrRsrcTree(name, treeIndex);
    if (!tree) return 0;
    // Done only once the tree is found, so an unknown resource leaves the old menu in place, while
    // any later failure leaves the window without one.
    vyrWinFreeMenu(w);  // a second load replaces the first
    vyrArrayFree(&w->menuItemIds);
    vyrArrayInit(&w->menuItemIds, sizeof(int16_t));
    w->accelCount = 0;
    w->accelTable = nullptr;
    w->accelEntries = nullptr;
    // Common exit for failures: reports, empties the window's menu fields and releases the
    // resource. The half-built template is deleted with its unique_ptr.
    auto fail = [&](StringId alert, const char *arg) {
        if (alert) {
            if (arg) vyrAlert(alert, 1, arg);
            else vyrAlertBeep(alert);
        }
        vyrArrayFree(&w->menuItemIds);
        w->accelCount = 0;
        w->accelTable = nullptr;
        vyrRsrcRelease(name);
        return 0;
    };
    TreeView t{tree};
    // The root's first child leads to the titles and its last child holds the drop-downs.
    int16_t bar = tree[0].head;
    int16_t active = bar >= 0 ? tree[bar].head : -1;
    std::vector<int16_t> titles = t.children(active);
    std::vector<int16_t> dropDowns = t.children(tree[0].tail);
    if (titles.size() < 2) return fail(kAlertBadMenu, nullptr);
    // Title k belongs to drop-down k, so each title needs a partner.
    if (titles.size() > dropDowns.size()) return fail(kAlertBadMenu, nullptr);

    auto tpl = std::make_unique<MenuTemplate>();
    tpl->resourceName = name ? name : "";
    size_t estimate = 0;
    // Starts at 1: the first title and its drop-down are left out, which is why two titles are the
    // least accepted.
    for (size_t k = 1; k < titles.size(); ++k) {
        bool isWindowMenu = k + 1 == titles.size();
        if (!takenByMask(t.ext(titles[k]), mask)) continue;
        PfMenuEntry title;
        title.id = titles[k];
        title.text = vyrMenuParseText(t.text(titles[k]), true).display;
        int takenInWindowMenu = 0;
        for (int16_t item : t.children(dropDowns[k])) {
            uint8_t ext = t.ext(item);
            bool taken = takenByMask(ext, mask);
            // In the window menu, items with mask bits are dropped once six have been taken,
            // separators included; items without mask bits still go in.
            if (taken && isWindowMenu && ext != 0 && takenInWindowMenu >= 6) taken = false;
            if (!taken) continue;
            if (isWindowMenu) ++takenInWindowMenu;
            VyrMenuText mt = vyrMenuParseText(t.text(item), false);
            PfMenuEntry e;
            e.id = item;
            e.separator = mt.separator;
            e.text = mt.display;
            if (!mt.separator) {
                int16_t id = item;
                // Separators have no state, so only real items are listed for vyrWinUpdateMenu.
                if (!vyrArrayInsert(&w->menuItemIds, w->menuItemIds.count, &id)) return fail(kAlertOutOfMemory, nullptr);
                if (mt.hasAccel)
                    tpl->accels.push_back(PfAccel{mt.modifiers, static_cast<PfKey>(mt.key), mt.character, item});
            }
            title.items.push_back(std::move(e));
            ++estimate;
        }
        ++estimate;
        tpl->titles.push_back(std::move(title));
    }
    if (estimate == 0) return fail(kAlertBadMenu, nullptr);
    int16_t last = titles.back();
    std::vector<int16_t> windowItems = t.children(dropDowns[titles.size() - 1]);
    w->windowMenuTitle = last;
    // Taken from the tree itself, so the base is the drop-down's first item even when the mask
    // left that item out.
    w->windowMenuBase = windowItems.empty() ? static_cast<int16_t>(0) : windowItems.front();
    tpl->windowTitleId = last;
    w->windowMenuTitle = last;
    w->windowMenuBase = windowItems.empty() ? static_cast<int16_t>(0) : windowItems.front();
    // The window owns the template from here on. The pointer to its accelerators is taken only
    // now, when the vector has stopped growing.
    w->menuTemplate = tpl.release();
    MenuTemplate *built = templateOf(w);
    w->accelCount = static_cast<int16_t>(built->accels.size());
    w->accelEntries = built->accels.empty() ? nullptr : built->accels.data();
    if (w->accelCount) {
        pfAccelSet(w->frameWindow, built->accels);
        w->accelTable = built;
    }
    w->menuBar = nullptr;
    return 1;
}

// Builds or removes the bar. Hiding keeps the template and its keys, so the menu can be shown
// again without loading it.
int vyrWinShowMenu(VyrWindow *w, int16_t show) {
    if (!w || !w->menuTemplate) return 0;
    if (show) {
        if (!pfMenuBarSet(w->frameWindow, templateOf(w)->titles)) {
            vyrAlert(kAlertSystemRequest, 1, "[WinCreateMenu]");
            return 0;
        }
        // Must be set before the next two calls, which both return at once while there is no bar.
        w->menuBar = w->frameWindow;
        rebuildDocumentEntries(w);
        vyrWinUpdateMenu(w);
    } else {
        pfMenuBarRemove(w->frameWindow);
        w->menuBar = nullptr;
    }
    return 1;
}

// Takes the menu off the window and can be called when there is none. The bar goes before its
// marker is cleared, and the keys before the template that holds their table.
void vyrWinFreeMenu(VyrWindow *w) {
    if (!w) return;
    vyrArrayFree(&w->menuItemIds);
    if (w->menuBar) pfMenuBarRemove(w->frameWindow);
    w->menuBar = nullptr;
    if (w->accelTable) pfAccelSet(w->frameWindow, {});
    w->accelEntries = nullptr;
    w->accelCount = 0;
    w->accelTable = nullptr;
    std::unique_ptr<MenuTemplate> old(templateOf(w));
    w->menuTemplate = nullptr;
}

void vyrWinUpdateMenu(VyrWindow *w) {
    if (!w || !w->menuBar) return;
    for (int32_t i = 0; i < w->menuItemIds.count; ++i) {
        int16_t id = *static_cast<int16_t *>(vyrArrayAt(&w->menuItemIds, i));
        if (id >= w->windowMenuBase) continue;  // the layer's own items follow below
        int16_t s = askState(w, id);
        // The last argument is 1 for checked, 0 for unchecked and -1 when the answer says neither.
        // So 3 means enabled and checked, 4 disabled and unchecked, 1 enabled with no word on the
        // check mark.
        pfMenuItemSetState(w->frameWindow, id, (s & 1) != 0, (s & 2) ? 1 : ((s & 4) ? 0 : -1));
    }
    int base = w->windowMenuBase;
    VyrArray *docs = vyrDocumentList();
    for (int32_t i = 0; i < docs->count; ++i) {
        // Every entry stays choosable, so the user can switch documents from the menu.
        bool active = vyrArrayPtr(docs, i) == vyrWinActive();
        pfMenuItemSetState(w->frameWindow, base + 10 + i, true, active ? 1 : 0);
    }
    for (int off : {0, 2, 3, 4, 6, 7, 8})
        pfMenuItemSetState(w->frameWindow, base + off, vyrWinOwnItemState(w, static_cast<int16_t>(base + off)) != 0, -1);
}

// Only next, tile and cascade can be unavailable, as they need more than one window. Without a
// window the id is already the offset.
int vyrWinOwnItemState(VyrWindow *w, int16_t id) {
    int offset = w ? id - w->windowMenuBase : id;
    if (offset == 6 || offset == 7 || offset == 8) return vyrWinCount(1, -1, 1) > 1 ? 1 : 0;
    return 1;
}

// Says whether a command may run now. A null window means the desk; the layer's own items are
// decided here, the others by bit 1 of askState.
int vyrWinCommandState(VyrWindow *w, int16_t id) {
    if (!w) w = vyrWinDesk();
    if (!w) return 0;
    if (hasWindowMenu(w) && id >= w->windowMenuBase) return vyrWinOwnItemState(w, id);
    return askState(w, id) & 1;
}

// Runs a command if it is enabled, so a key cannot trigger a greyed item. It and
// vyrMenuClientCommand pass ids to each other on opposite tests of windowMenuBase, so a command
// does not bounce between them.
void vyrWinCommand(VyrWindow *w, int16_t id) {
    if (!w) w = vyrWinDesk();
    if (!w) return;
    if (!vyrWinCommandState(w, id)) return;
    if (w != vyrWinDesk() && hasWindowMenu(w) && id >= w->windowMenuBase) {
        vyrMenuClientCommand(w, id);
    } else if ((vyrWinSendEvent(w, evCommand, id, 0) & 0xFFFF) == 0 && w != vyrWinDesk()) {
        vyrWinCommand(vyrWinDesk(), id);
    }
    // The command may have closed w, so its address is looked up before the window is used again.
    if (windowExists(w)) vyrWinUpdateMenu(w);
}

void vyrMenuClientCommand(VyrWindow *w, int16_t id) {
    if (!w) return;
    if (!hasWindowMenu(w) || id < w->windowMenuBase) {
        vyrWinCommand(w, id);
        return;
    }
    windowMenuAction(w, id - w->windowMenuBase);
    if (windowExists(w)) vyrWinUpdateMenu(w);
}

namespace {
// True just while vyrPopupTrack waits in the platform's tracking call.
bool g_tracking = false;
int16_t g_trackedId = -1;
}

// The desk's ids are offsets already, with no base to subtract. During popup tracking the id is
// only noted: a choice numbered 7 must not tile the windows.
void vyrMenuDeskCommand(int16_t id) {
    if (g_tracking) {
        g_trackedId = id;
        return;
    }
    windowMenuAction(vyrWinDesk(), id);
}

// Needed when the document list changes: entries name documents by index, so an old one would
// raise the wrong window.
void vyrMenuRebuildWindowMenus() {
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i) {
        auto *w = static_cast<VyrWindow *>(vyrArrayPtr(list, i));
        if (w->menuBar) {
            rebuildDocumentEntries(w);
            vyrWinUpdateMenu(w);
        }
    }
}

// Returns a popup the caller must pass to vyrPopupDelete, or null after an alert; a half-made one
// is freed here.
VyrPopup *vyrPopupCreate() {
    auto *p = static_cast<VyrPopup *>(vyrMalloc(sizeof(VyrPopup)));
    if (!p) {
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    p->menu = pfPopupCreate();
    if (!p->menu) {
        vyrAlertBeep(kAlertNoSystemObject);
        vyrFree(p);
        return nullptr;
    }
    return p;
}

int vyrPopupAddItem(VyrPopup *p, const char *text, int16_t id, int16_t enabled) {
    if (!p) return 0;
    PfMenuEntry e;
    e.id = id;
    e.text = text ? text : "";
    e.separator = !e.text.empty() && e.text[0] == '-';
    if (!pfPopupAdd(p->menu, e, enabled != 0)) {
        vyrAlertBeep(kAlertNoSystemObject);
        return 0;
    }
    return 1;
}

int16_t vyrPopupTrack(VyrPopup *p, int16_t x, int16_t y) {
    if (!p) return -1;
    // Raised before the call because commands can arrive while it runs. The flag is shared, so
    // popups are tracked one at a time.
    g_tracking = true;
    g_trackedId = -1;
    int chosen = pfPopupTrack(p->menu, x, y);
    g_tracking = false;
    return static_cast<int16_t>(chosen);
}

void vyrPopupDelete(VyrPopup *p) {
    if (!p) return;
    // The platform's menu goes first, since its handle is stored in the block freed next.
    pfPopupDelete(p->menu);
    vyrFree(p);
}
