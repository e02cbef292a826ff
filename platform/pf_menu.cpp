/*
 * Builds menu bars, accelerators and popup menus from the layer's plain descriptions. Bar items
 * and accelerators both end in sendCommand, which delivers pmCommand with the item's id to the
 * frame's client, whereas a popup returns the chosen id to its caller. The frame keeps maps from
 * ids to Qt actions and drop-downs; the item functions look ids up there and do nothing for
 * unknown ones, so the maps must change together with the menus. Functions given a window first
 * resolve it to its frame with pfFrameOf.
 */
#include "platform/pf_menu.h"

#include <algorithm>

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include "platform/pf_text_qt.h"
#include "platform/pf_window_qt.h"

namespace {
PfPopupHook g_popupHook = nullptr;

// "~" marks the mnemonic in the layer's texts; Qt uses "&".
QString menuText(const std::string &text) {
    QString q = pfToQString(text.c_str());
    // Plain ampersands are doubled before the tilde is turned into one, or the mnemonic would be
    // doubled too: "S~ave & exit" becomes "S&ave && exit". Only the first tilde counts.
    q.replace("&", "&&");
    int tilde = q.indexOf('~');
    if (tilde >= 0) q[tilde] = '&';
    return q;
}

void sendCommand(PfWindow *frame, int id) {
    if (frame && frame->client) frame->client->deliver(pmCommand, id, 0, nullptr);
}

// Registers the item under its id for the later state, text and removal calls; a repeated id
// leaves the map pointing at the last item added. A separator is registered only when its id is
// not 0.
QAction *addItem(PfWindow *frame, QMenu *menu, const PfMenuEntry &e) {
    if (e.separator) {
        QAction *a = menu->addSeparator();
        if (e.id) frame->actions[e.id] = a;
        return a;
    }
    QAction *a = menu->addAction(menuText(e.text));
    a->setData(e.id);
    int id = e.id;
    // The frame's widget as context ends the connection when the widget is destroyed, so the
    // captured frame is not used through it afterwards.
    QObject::connect(a, &QAction::triggered, frame->widget, [frame, id] { sendCommand(frame, id); });
    frame->actions[id] = a;
    return a;
}

QKeySequence sequenceOf(const PfAccel &a) {
    int mods = 0;
    if (a.modifiers & pfControl) mods |= Qt::ControlModifier;
    if (a.modifiers & pfAlt) mods |= Qt::AltModifier;
    if (a.modifiers & pfShift) mods |= Qt::ShiftModifier;
    int key = 0;
    switch (a.key) {
    case PfKey::Insert: key = Qt::Key_Insert; break;
    case PfKey::Delete: key = Qt::Key_Delete; break;
    case PfKey::Escape: key = Qt::Key_Escape; break;
    // Qt's key codes for capital letters and digits are their ASCII codes: 'S' is 0x53, Qt::Key_S.
    // The unsigned cast keeps characters above 127 from turning negative and spoiling the modifier
    // bits.
    default: key = static_cast<unsigned char>(a.character); break;
    }
    return QKeySequence(mods | key);
}
}  // namespace

bool pfMenuBarSet(PfWindow *frame, const std::vector<PfMenuEntry> &titles) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return false;
    // The old bar goes first, as its removal clears both maps, which the loop below fills anew.
    pfMenuBarRemove(frame);
    auto *bar = new QMenuBar(frame->widget);
    for (const PfMenuEntry &t : titles) {
        QMenu *m = bar->addMenu(menuText(t.text));
        frame->dropDowns[t.id] = m;
        for (const PfMenuEntry &item : t.items) addItem(frame, m, item);
    }
    frame->menuBar = bar;
    if (frame->widget->layout()) frame->widget->layout()->setMenuBar(bar);
    return true;
}

void pfMenuBarRemove(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->menuBar) return;
    if (frame->widget->layout()) frame->widget->layout()->setMenuBar(nullptr);
    frame->menuBar->hide();
    // Deletion is deferred because the call may come from a command of this very menu; until then
    // the bar is hidden. The maps are cleared now, since their pointers die with the bar.
    frame->menuBar->deleteLater();
    frame->menuBar = nullptr;
    frame->actions.clear();
    frame->dropDowns.clear();
}

bool pfMenuBarShown(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->menuBar;
}

void pfMenuItemSetState(PfWindow *frame, int id, bool enabled, int check) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    auto it = frame->actions.find(id);
    if (it == frame->actions.end()) return;
    it->second->setEnabled(enabled);
    // A negative check leaves the mark as it is, 1 sets it and any other value clears it. The item
    // becomes checkable first, as Qt ignores setChecked on one that is not.
    if (check >= 0) {
        it->second->setCheckable(true);
        it->second->setChecked(check == 1);
    }
}

bool pfMenuItemEnabled(PfWindow *frame, int id) {
    frame = pfFrameOf(frame);
    // Without a frame this is an empty iterator, which the test below never compares because it
    // checks frame first.
    auto it = frame ? frame->actions.find(id) : decltype(frame->actions.end()){};
    return frame && it != frame->actions.end() && it->second->isEnabled();
}

bool pfMenuItemChecked(PfWindow *frame, int id) {
    frame = pfFrameOf(frame);
    if (!frame) return false;
    auto it = frame->actions.find(id);
    return it != frame->actions.end() && it->second->isChecked();
}

bool pfMenuItemExists(PfWindow *frame, int id) {
    frame = pfFrameOf(frame);
    return frame && frame->actions.count(id) != 0;
}

std::string pfMenuItemText(PfWindow *frame, int id) {
    frame = pfFrameOf(frame);
    if (!frame) return {};
    auto it = frame->actions.find(id);
    if (it == frame->actions.end()) return {};
    QString t = it->second->text();
    // Back to the layer's notation: "&&" is a plain "&", a single "&" the mnemonic.
    QString out;
    // Undoes menuText: "S&ave && exit" comes back as "S~ave & exit". The pair must be tested
    // before the single sign and skipped whole, or "&&" would read as two mnemonics.
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&' && i + 1 < t.size() && t[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (t[i] == '&') {
            out += '~';
        } else {
            out += t[i];
        }
    }
    return pfFromQString(out);
}

void pfMenuItemSetText(PfWindow *frame, int id, const std::string &text) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    auto it = frame->actions.find(id);
    if (it != frame->actions.end()) it->second->setText(menuText(text));
}

void pfMenuItemRemove(PfWindow *frame, int id) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    auto it = frame->actions.find(id);
    if (it == frame->actions.end()) return;
    QAction *a = it->second;
    frame->actions.erase(it);
    // The map does not say which drop-down holds the action, so each is asked; removeAction does
    // nothing where it is absent. Deletion waits for the event loop, in case the item's own
    // command is removing it.
    for (auto &[tid, menu] : frame->dropDowns) menu->removeAction(a);
    a->deleteLater();
}

void pfMenuItemAppend(PfWindow *frame, int titleId, const PfMenuEntry &item) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    auto it = frame->dropDowns.find(titleId);
    if (it == frame->dropDowns.end()) return;
    addItem(frame, it->second, item);
}

void pfMenuItemTrigger(PfWindow *frame, int id) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    auto it = frame->actions.find(id);
    // Takes the same route as a click: the triggered signal, then sendCommand.
    if (it != frame->actions.end() && it->second->isEnabled()) it->second->trigger();
}

void pfAccelSet(PfWindow *frame, const std::vector<PfAccel> &accels) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return;
    for (QShortcut *s : frame->shortcuts) s->deleteLater();
    frame->shortcuts.clear();
    // Kept beside the shortcuts for pfAccelPress, which matches against this list without a real
    // key event.
    frame->accels = accels;
    for (const PfAccel &a : accels) {
        // A shortcut of its own, not an action's: the window is asked when the key comes.
        auto *s = new QShortcut(sequenceOf(a), frame->widget);
        s->setContext(Qt::WindowShortcut);
        int id = a.id;
        // Goes straight to the client, not through the menu item of the same id, so disabling that
        // item does not stop the accelerator here.
        QObject::connect(s, &QShortcut::activated, frame->widget, [frame, id] { sendCommand(frame, id); });
        frame->shortcuts.push_back(s);
    }
}

bool pfAccelPress(PfWindow *frame, int modifiers, PfKey key, char character) {
    frame = pfFrameOf(frame);
    if (!frame) return false;
    for (const PfAccel &a : frame->accels) {
        // Modifiers must match exactly, and the first match wins. The character counts only when
        // key is None; for Insert, Delete or Escape it is ignored.
        if (a.modifiers == modifiers && a.key == key && (key != PfKey::None || a.character == character)) {
            sendCommand(frame, a.id);
            return true;
        }
    }
    return false;
}

// items holds everything added, separators included, for the popup hook; ids holds only what can
// be chosen.
struct PfPopup {
    QMenu *menu = nullptr;
    std::vector<PfMenuEntry> items;
    std::map<QAction *, int> ids;
};

PfPopup *pfPopupCreate() {
    // A QMenu is a widget and cannot be made before the application exists.
    if (!QGuiApplication::instance()) return nullptr;
    auto *p = new PfPopup;
    p->menu = new QMenu();
    return p;
}

bool pfPopupAdd(PfPopup *p, const PfMenuEntry &item, bool enabled) {
    if (!p || !p->menu) return false;
    p->items.push_back(item);
    if (item.separator) {
        p->menu->addSeparator();
        return true;
    }
    QAction *a = p->menu->addAction(menuText(item.text));
    a->setEnabled(enabled);
    p->ids[a] = item.id;
    return true;
}

// A hook, when set, answers in place of the menu and nothing is shown. Otherwise exec runs its own
// event loop until the user chooses or dismisses, so other events are handled meanwhile. -1 means
// nothing was chosen.
int pfPopupTrack(PfPopup *p, int x, int y) {
    if (!p || !p->menu) return -1;
    if (g_popupHook) return g_popupHook(p->items);
    QAction *chosen = p->menu->exec(QPoint(x, y));
    if (!chosen) return -1;
    auto it = p->ids.find(chosen);
    return it == p->ids.end() ? -1 : it->second;
}

void pfPopupDelete(PfPopup *p) {
    if (!p) return;
    // The menu has no parent widget, so it is freed here.
    delete p->menu;
    delete p;
}

void pfSetPopupHook(PfPopupHook hook) { g_popupHook = hook; }

void pfFrameSetScreenRect(PfWindow *frame, const PfRect &r) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return;
    QWidget *w = frame->widget;
    // The rectangle is the frame the user sees: the window manager's title bar and border lie inside it.
    if (w->isMaximized()) w->showNormal();
    const PfMargins m = w->isWindow() && frame->spec.controls ? pfFrameMargins() : PfMargins{0, 0, 0, 0};
    // setGeometry places a top-level window's inside, without its frame, so the margins come off.
    // With margins of 4 left, right and bottom and 30 on top, a 400 by 300 frame at (100, 100)
    // gives an inside of 392 by 266 at (104, 130). A rectangle smaller than its margins still
    // leaves one pel each way.
    w->setGeometry(r.x + m.left, r.y + m.top, std::max(1, r.w - m.left - m.right), std::max(1, r.h - m.top - m.bottom));
    pfFitTopLevel(w);
}
