/*
 * Connects the controls a form's layer paints itself to that layer, by an event filter on the
 * whole application. The filter finds the form and control id of a widget, then passes paints and
 * mouse input to the two hooks and turns Alt-letter keys into pmCommand from the table of the
 * form's window. The remaining functions work on single controls of a form client, draw labels, or
 * find out whether a message box is answered without a person. The test functions queue synthetic
 * events that pass through the same filter once the loop runs.
 */
#include "platform/pf_control.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "platform/pf_form_qt.h"
#include "platform/pf_gfx_qt.h"
#include "platform/pf_system.h"
#include "platform/pf_text_qt.h"

namespace {

PfPlainPaintHook g_paintHook = nullptr;
PfPlainMouseHook g_mouseHook = nullptr;
const char kPressedProperty[] = "pfPlainPressed";
const char kPageIdProperty[] = "pfPageId";

// Null when the window has no client or its widget is no PfFormClient, so callers can pass on what
// they were given and test only the result.
PfFormClient *formClient(PfWindow *w) {
    w = pfClientOf(w);
    return w ? dynamic_cast<PfFormClient *>(w->widget) : nullptr;
}

// The record of a form client widget: its window, whose data the layer set.
struct Owner {
    PfFormClient *form = nullptr;
    PfWindow *client = nullptr;
    // 0 is the form client itself, above 0 a plain control, -1 nothing found.
    int id = -1;
};

// The answer is all or nothing: a plain control whose parent is no form client, or a form without
// a record, gives an empty Owner, so callers need to test only client.
Owner ownerOf(QObject *o) {
    Owner r;
    auto *w = qobject_cast<QWidget *>(o);
    if (!w) return r;
    if (auto *f = dynamic_cast<PfFormClient *>(w)) {
        r.form = f;
        r.id = 0;
    } else if (dynamic_cast<PfPlainControl *>(w)) {
        r.form = dynamic_cast<PfFormClient *>(w->parentWidget());
        if (r.form) r.id = r.form->idOf(w);
    }
    if (!r.form || r.id < 0) return Owner{};
    r.client = r.form->record();
    if (!r.client) return Owner{};
    return r;
}

// Alt-letter tables by form frame widget.
QHash<const QWidget *, std::vector<PfFormAccel>> &accelTables() {
    static QHash<const QWidget *, std::vector<PfFormAccel>> map;
    return map;
}

// Shift may be down as well, but Ctrl with Alt is refused. Qt's key codes for letters do not
// depend on Shift, so Alt+C and Alt+Shift+C both give 'c': Key_C - Key_A is 2, and 'a' + 2 is 'c'.
bool altLetter(const QKeyEvent *k, char *letter) {
    if ((k->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier) return false;
    int key = k->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) *letter = static_cast<char>('a' + (key - Qt::Key_A));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9) *letter = static_cast<char>('0' + (key - Qt::Key_0));
    else return false;
    return true;
}

// Installed on the application, it sees events of widgets that have nothing to do with forms, so
// each handler first checks what it was given and returns false to let the event go on. Returning
// true ends the event before the widget gets it.
class ControlFilter : public QObject {
public:
    // The application may outlive this object at the end of the process.
    ~ControlFilter() override {
        if (QCoreApplication *app = QCoreApplication::instance()) app->removeEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *e) override {
        switch (e->type()) {
        case QEvent::Paint:
            // The form client is told of a paint of any direct child, whether or not the hook then
            // paints it.
            if (auto *w = qobject_cast<QWidget *>(watched))
                if (auto *f = dynamic_cast<PfFormClient *>(w->parentWidget())) f->painted(w);
            return paint(watched, static_cast<QPaintEvent *>(e));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return mouse(watched, static_cast<QMouseEvent *>(e));
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: return key(watched, static_cast<QKeyEvent *>(e));
        default: return false;
        }
    }

private:
    // The hook runs twice: once with a null space, to ask whether it paints this control at all,
    // and then with an image to draw on. That way no image is made for controls the hook does not
    // want. Whenever false is returned, the widget paints itself as usual.
    static bool paint(QObject *watched, QPaintEvent *e) {
        if (!g_paintHook) return false;
        Owner o = ownerOf(watched);
        if (!o.client) return false;
        // A form no one can see is not drawn: a long job's progress form
        // would spend its time on pels nobody looks at.
        if (pfNoOneSees()) return true;
        auto *w = static_cast<QWidget *>(watched);
        if (w->width() <= 0 || w->height() <= 0) return false;
        QRect r = e->rect();
        PfPlainPaint p{o.client, o.id, nullptr, PfRect{r.x(), r.y(), r.width(), r.height()},
                       w->property(kPressedProperty).toBool()};
        if (!g_paintHook(p)) return false;
        PfGfx *space = pfGfxOpenImage(w->width(), w->height());
        if (!space) return false;
        p.space = space;
        bool done = g_paintHook(p);
        if (done) {
            // The image is drawn before pfGfxClose gives up the space it came from. The whole
            // image is passed, but Qt clips the painter to the region being repainted.
            QImage shown = *pfGfxImage(space);
            QPainter painter(w);
            painter.drawImage(0, 0, shown);
        }
        pfGfxClose(space);
        return done;
    }

    static bool mouse(QObject *watched, QMouseEvent *e) {
        if (!dynamic_cast<PfPlainControl *>(watched)) return false;
        auto *w = static_cast<QWidget *>(watched);
        // The hook may destroy the control, for instance by closing its form. The guard then turns
        // null and the event is reported as taken, so that Qt does not deliver it to a widget that
        // is gone.
        QPointer<QWidget> guard(w);
        PfMouseAction action = PfMouseAction::Move;
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
            e->type() == QEvent::MouseButtonDblClick) {
            // Other buttons are left to the control. Moves do not come through this check and
            // reach the hook whatever button is held.
            if (e->button() != Qt::LeftButton) return false;
            action = e->type() == QEvent::MouseButtonPress     ? PfMouseAction::Down
                     : e->type() == QEvent::MouseButtonRelease ? PfMouseAction::Up
                                                               : PfMouseAction::DoubleClick;
            // Qt sends a double click as press, release, double click, release, so the double
            // click counts as pressed too: the property goes true, false, true, false. It is set
            // before the hook is called, and a repaint is asked for only when it changes.
            bool pressed = action != PfMouseAction::Up;
            if (w->property(kPressedProperty).toBool() != pressed) {
                w->setProperty(kPressedProperty, pressed);
                w->update();
            }
        }
        Owner o = ownerOf(watched);
        if (!o.client || !g_mouseHook) return false;
        QPoint at = e->position().toPoint();
        bool taken = g_mouseHook(PfPlainMouse{o.client, o.id, action, at.x(), at.y()});
        return taken || !guard;
    }

    // Alt with a letter or digit in a window that has a table is always consumed here, even when
    // the letter is not in it. Each stroke arrives twice, as ShortcutOverride and then as
    // KeyPress; only the second sends the command, so it is sent once.
    static bool key(QObject *watched, QKeyEvent *e) {
        char letter = 0;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !altLetter(e, &letter)) return false;
        QWidget *top = w->window();
        auto it = accelTables().constFind(top);
        if (it == accelTables().constEnd()) return false;
        // The override takes the key from the shortcuts (the buttons' own
        // mnemonics); the press that follows is the table's.
        e->accept();
        if (e->type() == QEvent::ShortcutOverride) return true;
        int id = -1;
        // The first entry wins when a letter occurs twice. The id is copied out, so the table is
        // no longer in use when deliver runs and the form may change it.
        for (const PfFormAccel &a : *it)
            if (a.letter == letter) {
                id = a.id;
                break;
            }
        if (id < 0) return true;
        // The command goes to the first direct child of the window that is a form client with a
        // record. The loop ends right after deliver, because the handler may change or destroy the
        // children being walked.
        for (QObject *child : top->children())
            if (auto *f = dynamic_cast<PfFormClient *>(child); f && f->record()) {
                f->record()->deliver(pmCommand, id, 1, nullptr);
                break;
            }
        return true;
    }
};

ControlFilter &filter() {
    static ControlFilter f;
    return f;
}

void installFilter() {
    if (QCoreApplication *app = QCoreApplication::instance()) app->installEventFilter(&filter());
}
// Qt runs installFilter when the application object is constructed, so no caller has to start the
// filter.
Q_COREAPP_STARTUP_FUNCTION(installFilter)

QFont labelFont() {
    QFont f(QStringLiteral("Sans"));
    f.setPointSize(8);
    return f;
}

}  // namespace

// A null hook switches its part off: paints and mouse events then go to the controls themselves.
void pfSetPlainControlHooks(PfPlainPaintHook paint, PfPlainMouseHook mouse) {
    g_paintHook = paint;
    g_mouseHook = mouse;
}

// The table is stored under the frame's widget, while key() looks under the top-level window of
// the widget with the focus; it takes effect only where these are the same.
void pfFormSetAccels(PfWindow *frame, const std::vector<PfFormAccel> &accels) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return;
    QWidget *w = frame->widget;
    if (accels.empty()) {
        accelTables().remove(w);
        return;
    }
    bool known = accelTables().contains(w);
    accelTables().insert(w, accels);
    // The entry goes away with its widget, because a later widget at the same address would
    // otherwise inherit the table. The pointer serves only as a key here. Replacing an existing
    // table adds no second connection.
    if (!known) QObject::connect(w, &QObject::destroyed, [w] { accelTables().remove(w); });
}

int pfFormAccelCount(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return 0;
    auto it = accelTables().constFind(frame->widget);
    return it == accelTables().constEnd() ? 0 : static_cast<int>(it->size());
}

namespace {
// The kind is checked before the cast, since static_cast would not notice a control of another
// type.
QTabWidget *notebookOf(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c && c->kind(id) == PfControlKind::Notebook ? static_cast<QTabWidget *>(c->control(id)) : nullptr;
}
}  // namespace

void pfNotebookSetTabSize(PfWindow *client, int id, int width, int height) {
    QTabWidget *t = notebookOf(client, id);
    if (!t) return;
    // The properties keep the size as it was asked for, while the style sheet uses at least 1.
    // After a width of 0, pfNotebookTabSize reports 0 although the tabs are styled 1 pixel wide.
    t->setProperty("pfTabWidth", width);
    t->setProperty("pfTabHeight", height);
    t->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: %1px; max-width: %1px; min-height: %2px; }")
                                   .arg(width > 0 ? width : 1)
                                   .arg(height > 0 ? height : 1));
}

void pfNotebookTabSize(PfWindow *client, int id, int *width, int *height) {
    QTabWidget *t = notebookOf(client, id);
    if (width) *width = t ? t->property("pfTabWidth").toInt() : 0;
    if (height) *height = t ? t->property("pfTabHeight").toInt() : 0;
}

void pfNotebookRemovePage(PfWindow *client, int id, int pageId) {
    PfFormClient *c = formClient(client);
    QTabWidget *t = notebookOf(client, id);
    if (!t) return;
    for (int i = 0; i < t->count(); ++i) {
        QWidget *page = t->widget(i);
        // Pages are found by their id, because tab indexes shift when a page is removed.
        if (page->property(kPageIdProperty).toInt() != pageId) continue;
        {
            // Removing the front tab makes another one current; the blocked signals keep that from
            // being reported as a change of page.
            QSignalBlocker block(t);
            t->removeTab(i);
        }
        // The home is asked for before forgetPage drops the page from the form client's records.
        // removeTab does not delete the page, so it can be given back to that parent.
        QWidget *home = c->pageHome(page);
        c->forgetPage(page);
        if (home) {
            page->hide();
            page->setParent(home);
        }
        return;
    }
}

// 0 also stands for a control that is no notebook and for a page that carries no id.
int pfNotebookCurrentPage(PfWindow *client, int id) {
    QTabWidget *t = notebookOf(client, id);
    QWidget *page = t ? t->currentWidget() : nullptr;
    return page ? page->property(kPageIdProperty).toInt() : 0;
}

// Out-of-range positions are clamped, not refused. In an edit field holding "abc", 1 to 10 becomes
// 1 to 3, and an end before the start gives an empty selection at the start. Other kinds of
// control return false.
bool pfCtlSetSelection(PfWindow *client, int id, int start, int end) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return false;
    if (start < 0) start = 0;
    if (end < start) end = start;
    if (c->kind(id) == PfControlKind::Edit) {
        auto *e = static_cast<QLineEdit *>(w);
        int length = static_cast<int>(e->text().size());
        start = std::min(start, length);
        end = std::min(end, length);
        e->setSelection(start, end - start);
        return true;
    }
    if (c->kind(id) == PfControlKind::MultiLine) {
        auto *m = static_cast<QPlainTextEdit *>(w);
        // characterCount includes the final paragraph mark, so the last valid position is one
        // less: 3 for "abc", 0 for an empty text.
        int last = static_cast<int>(m->document()->characterCount()) - 1;
        QTextCursor cur = m->textCursor();
        // The first call places the anchor and the second moves only the caret, which ends up at
        // the end of the selection.
        cur.setPosition(std::min(start, last));
        cur.setPosition(std::min(end, last), QTextCursor::KeepAnchor);
        m->setTextCursor(cur);
        return true;
    }
    return false;
}

void pfGfxDrawLabel(PfGfx *gfx, int x, int y, int w, int h, const char *text, uint32_t rgb) {
    QPainter *p = pfGfxPainter(gfx);
    if (!p || !text || w <= 0 || h <= 0) return;
    QString t = pfToQString(text);
    t.remove(QLatin1Char('~'));
    // The y axis points up here, so the top row of the box is y + h - 1: with y 10 and h 20 that
    // is row 29, which pfGfxImageY turns into a row of the image.
    int top = pfGfxImageY(gfx, y + h - 1);
    QRect box(x, top, w, h);
    // The painter belongs to the space, so its font and pen are put back for later drawing.
    p->save();
    p->setFont(labelFont());
    p->setPen(QColor::fromRgb(rgb));
    p->drawText(box, Qt::AlignCenter, t);
    p->restore();
    pfGfxTouched(gfx, box);
}

bool pfMessageBoxAnswered(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
                          int defaultButton, int unattendedButton, int *answer) {
    // pfMessageBox answers through its hook, standard error or the box of its
    // own; that last one is kept off the screen and closed at once, so that
    // the caller shows its own window instead.
    class Catcher : public QObject {
    public:
        bool caught = false;
        bool eventFilter(QObject *o, QEvent *e) override {
            // Only the first message box shown during the call is caught. It is still in the
            // middle of being shown, so done(0) is queued and runs from the event loop; the guard
            // covers a box that is gone by then.
            if (e->type() == QEvent::Show && !caught) {
                if (auto *box = qobject_cast<QMessageBox *>(o)) {
                    caught = true;
                    box->setAttribute(Qt::WA_DontShowOnScreen);
                    QPointer<QMessageBox> guard(box);
                    QMetaObject::invokeMethod(
                        box, [guard] { if (guard) guard->done(0); }, Qt::QueuedConnection);
                }
            }
            return false;
        }
    } catcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (app) app->installEventFilter(&catcher);
    int r = pfMessageBox(title, text, PfIcon::None, buttons, defaultButton, unattendedButton);
    if (app) app->removeEventFilter(&catcher);
    // The value in r comes from closing the box, not from an answer, so it is dropped and *answer
    // stays as it was.
    if (catcher.caught) return false;
    if (answer) *answer = r;
    return true;
}

void pfTestPostChar(PfWindow *client, char character, int modifiers) {
    PfFormClient *c = formClient(client);
    if (!c) return;
    QPointer<PfFormClient> guard(c);
    // The work is queued, so the function returns before the key is delivered. The form may be
    // destroyed in between, which the guard notices.
    QMetaObject::invokeMethod(
        qApp,
        [guard, character, modifiers] {
            if (!guard) return;
            QWidget *target = guard->window()->focusWidget();
            // With no focus widget, or one outside this form, the form client itself gets the key.
            if (!target || !guard->isAncestorOf(target)) target = guard;
            int key = 0;
            char ch = character;
            if (ch >= 'a' && ch <= 'z') key = Qt::Key_A + (ch - 'a');
            else if (ch >= 'A' && ch <= 'Z') key = Qt::Key_A + (ch - 'A');
            else if (ch >= '0' && ch <= '9') key = Qt::Key_0 + (ch - '0');
            else key = static_cast<unsigned char>(ch);
            Qt::KeyboardModifiers mods;
            if (modifiers & pfShift) mods |= Qt::ShiftModifier;
            if (modifiers & pfControl) mods |= Qt::ControlModifier;
            if (modifiers & pfAlt) mods |= Qt::AltModifier;
            QString text = QString(QLatin1Char(ch));
            QPointer<QWidget> still(target);
            // The order is that of a real key stroke: override, press, release. sendEvent passes
            // the application's filters, so an Alt-letter reaches key() as it would from the
            // keyboard. The target is tested again after each step, because a handler may have
            // destroyed it.
            QKeyEvent override(QEvent::ShortcutOverride, key, mods, text);
            override.ignore();
            QCoreApplication::sendEvent(target, &override);
            if (!still) return;
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            QCoreApplication::sendEvent(target, &press);
            if (!still) return;
            QKeyEvent release(QEvent::KeyRelease, key, mods, text);
            QCoreApplication::sendEvent(target, &release);
        },
        Qt::QueuedConnection);
}

void pfTestPostMouse(PfWindow *client, int id, PfMouseAction action, int x, int y) {
    PfFormClient *c = formClient(client);
    if (!c) return;
    QPointer<PfFormClient> guard(c);
    QMetaObject::invokeMethod(
        qApp,
        [guard, id, action, x, y] {
            if (!guard) return;
            QWidget *w = guard->control(id);
            if (!w) return;
            QPointF local(x, y);
            QPointF global = w->mapToGlobal(local);
            QEvent::Type type = action == PfMouseAction::Down          ? QEvent::MouseButtonPress
                                : action == PfMouseAction::Up          ? QEvent::MouseButtonRelease
                                : action == PfMouseAction::DoubleClick ? QEvent::MouseButtonDblClick
                                                                       : QEvent::MouseMove;
            Qt::MouseButton button = action == PfMouseAction::Move ? Qt::NoButton : Qt::LeftButton;
            // These are the buttons held after the event, so a release has none. A move is sent as
            // one without a button down.
            Qt::MouseButtons held = action == PfMouseAction::Up || action == PfMouseAction::Move ? Qt::NoButton
                                                                                                 : Qt::LeftButton;
            QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        },
        Qt::QueuedConnection);
}
