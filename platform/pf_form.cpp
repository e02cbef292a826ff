/*
 * Builds forms, windows holding numbered controls, on Qt widgets and turns what the user does in
 * them into messages for the form's window procedure. pfFormCreate makes a frame and a client,
 * pfFormAddControl puts widgets into the client under an id, and the pfCtl, pfList, pfSpin and
 * pfNotebook functions find a widget by that id and its recorded kind. Qt signals and events run
 * the other way, through notify and command, to the client record. Modal forms run a nested event
 * loop, while long work calls the poll functions to keep its form responsive. Calls naming an
 * unknown window or id do nothing or return an empty value.
 */
#include "platform/pf_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/pf_form_qt.h"
#include "platform/pf_system.h"
#include "platform/pf_text_qt.h"
#include "platform/pf_thread.h"

namespace {

// Both marks are dynamic properties of the widget itself, so a page's id or a control's font
// choice can be read back from the widget pointer alone.
const char kPageIdProperty[] = "pfPageId";
const char kSmallFontProperty[] = "pfSmallFont";

// The dialog font and the small font of the layer's controls: 8-point sans
// faces, matched by fontconfig.
QFont dialogFont() {
    QFont f(QStringLiteral("Sans"));
    f.setPointSize(8);
    return f;
}

QFont smallFont() {
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(8);
    return f;
}

// The dynamic_cast gives null for a window whose widget is not a form client. The control
// functions below rely on that null to ignore windows that are not forms.
PfFormClient *formClient(PfWindow *w) {
    w = pfClientOf(w);
    return w ? dynamic_cast<PfFormClient *>(w->widget) : nullptr;
}

QWidget *controlOf(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c ? c->control(id) : nullptr;
}

// "~" marks the mnemonic in the layer's texts; Qt marks it with "&".
QString toMnemonic(const char *text) {
    // Only the first "~" that has a character after it becomes the mnemonic; later ones, and one
    // at the very end, stay as they are. A literal "&" is doubled so that Qt shows it. "R&D ~List"
    // becomes "R&&D &List".
    QString s = pfToQString(text);
    QString out;
    bool marked = false;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s.at(i);
        if (c == QLatin1Char('&')) {
            out += QStringLiteral("&&");
        } else if (c == QLatin1Char('~') && !marked && i + 1 < s.size()) {
            out += QLatin1Char('&');
            marked = true;
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes toMnemonic: "&&" gives "&", and "&" before another character gives "~" and that
// character, so "R&&D &List" is "R&D ~List" again. A single "&" at the end is copied unchanged.
std::string fromMnemonic(const QString &s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s.at(i);
        if (c == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
            out += s.at(i) == QLatin1Char('&') ? QChar(QLatin1Char('&')) : QChar(QLatin1Char('~'));
            if (s.at(i) != QLatin1Char('&')) out += s.at(i);
        } else {
            out += c;
        }
    }
    return pfFromQString(out);
}

bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Gives 0 for a null page and also for a widget that was never numbered, since an unset property
// converts to 0.
int pageIdOf(QWidget *page) { return page ? page->property(kPageIdProperty).toInt() : 0; }

// Qt tells the keypad's Enter (Key_Enter) from the main one (Key_Return); isEnter accepts both.
// Keys without a case here become Key_unknown.
Qt::Key qtKeyOf(PfKey k) {
    switch (k) {
    case PfKey::Enter: return Qt::Key_Enter;
    case PfKey::NewLine: return Qt::Key_Return;
    case PfKey::F1: return Qt::Key_F1;
    case PfKey::Up: return Qt::Key_Up;
    case PfKey::Down: return Qt::Key_Down;
    case PfKey::Left: return Qt::Key_Left;
    case PfKey::Right: return Qt::Key_Right;
    case PfKey::Tab: return Qt::Key_Tab;
    case PfKey::BackTab: return Qt::Key_Backtab;
    case PfKey::Escape: return Qt::Key_Escape;
    case PfKey::Insert: return Qt::Key_Insert;
    case PfKey::Delete: return Qt::Key_Delete;
    case PfKey::Backspace: return Qt::Key_Backspace;
    case PfKey::Home: return Qt::Key_Home;
    case PfKey::End: return Qt::Key_End;
    case PfKey::PageUp: return Qt::Key_PageUp;
    case PfKey::PageDown: return Qt::Key_PageDown;
    case PfKey::Space: return Qt::Key_Space;
    default: return Qt::Key_unknown;
    }
}

// The text that goes with the synthesized key events: control characters for the keys that have
// one, empty for the cursor and function keys.
QString keyText(PfKey k) {
    switch (k) {
    case PfKey::Enter:
    case PfKey::NewLine: return QStringLiteral("\r");
    case PfKey::Tab: return QStringLiteral("\t");
    case PfKey::Escape: return QString(QChar(0x1B));
    case PfKey::Space: return QStringLiteral(" ");
    case PfKey::Backspace: return QString(QChar(0x08));
    default: return QString();
    }
}

Qt::KeyboardModifiers qtModifiers(int m) {
    Qt::KeyboardModifiers r;
    if (m & pfShift) r |= Qt::ShiftModifier;
    if (m & pfControl) r |= Qt::ControlModifier;
    if (m & pfAlt) r |= Qt::AltModifier;
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------

PfFormClient::PfFormClient(PfWindow *self, QWidget *parent) : PfClientWidget(self, parent), record_(self) {
    setFocusPolicy(Qt::ClickFocus);
}

PfFormClient::~PfFormClient() { detachForm(); }

// Cuts the form off from its window record: without record_, notify and command deliver nothing
// more. The signals must be disconnected here because the child widgets die in the QWidget
// destructor, after this class's members are gone, and their destroyed handler would still touch
// unpainted_. A modal loop in progress is ended with code 1. Running it twice does no harm:
// pfFormDestroy calls it, and the destructor does too.
void PfFormClient::detachForm() {
    record_ = nullptr;
    for (const Entry &e : controls_) QObject::disconnect(e.widget, nullptr, this, nullptr);
    if (loop) loop->exit(1);
}

// A new control counts as owing a paint until painted reports one. The destroyed handler keeps a
// pointer to a deleted widget from staying in unpainted_.
void PfFormClient::addControl(int id, QWidget *w, PfControlKind kind) {
    controls_.insert(id, Entry{w, kind});
    unpainted_.insert(w);
    QObject::connect(w, &QObject::destroyed, this, [this, w] { unpainted_.remove(w); });
}

// Settles the paint a control owes and counts it under the control's id. Widgets deeper inside a
// control are ignored, so only the direct children of the client are counted.
void PfFormClient::painted(QWidget *w) {
    if (w->parentWidget() != this) return;
    unpainted_.remove(w);
    if (int id = idOf(w); id >= 0) ++paints_[id];
}

QWidget *PfFormClient::control(int id) const {
    auto it = controls_.constFind(id);
    return it == controls_.constEnd() ? nullptr : it->widget;
}

// An unknown id also gives Plain, so callers that must tell the two apart have to check control as
// well.
PfControlKind PfFormClient::kind(int id) const {
    auto it = controls_.constFind(id);
    return it == controls_.constEnd() ? PfControlKind::Plain : it->kind;
}

// Climbs from a nested widget, such as the line edit inside a spin box, to the direct child of the
// client and looks that one up. Something focused inside a notebook page therefore yields the
// notebook's id. The result is -1 when the widget lies outside the client or its ancestor was
// never registered as a control.
int PfFormClient::idOf(QWidget *w) const {
    for (; w && w != this; w = w->parentWidget()) {
        if (w->parentWidget() != this) continue;
        for (auto it = controls_.constBegin(); it != controls_.constEnd(); ++it)
            if (it->widget == w) return it.key();
        return -1;
    }
    return -1;
}

// The event structure lives on the stack, so the procedure may use it only during the call. The
// call is synchronous, and the procedure may destroy the form before it returns.
void PfFormClient::notify(int id, PfNotify what, int value, int x, int y) {
    if (!record_) return;
    PfControlEvent ev{id, what, value, x, y};
    record_->deliver(pmControl, id, what, &ev);
}

void PfFormClient::command(int id) {
    if (record_) record_->deliver(pmCommand, id, 0, nullptr);
}

// Must run before the page goes into the tab widget, which takes over as its parent: the parent it
// has now is remembered as its home, to be restored when the page is taken out. The QPointer turns
// null if that home is deleted first.
int PfFormClient::addPage(QWidget *page) {
    pageHomes_.insert(page, QPointer<QWidget>(page->parentWidget()));
    int id = nextPageId_++;
    page->setProperty(kPageIdProperty, id);
    return id;
}

QWidget *PfFormClient::pageHome(QWidget *page) const { return pageHomes_.value(page).data(); }

void PfFormClient::forgetPage(QWidget *page) { pageHomes_.remove(page); }

// Gives the pages back to their own forms before the notebooks are deleted, since a page left
// inside would be deleted with its notebook.
void PfFormClient::releaseAllPages() {
    for (const Entry &e : controls_)
        if (e.kind == PfControlKind::Notebook) {
            auto *tw = static_cast<QTabWidget *>(e.widget);
            // Removing a tab changes the current page, which would otherwise send nfPageSelected
            // for each page taken out.
            QSignalBlocker block(tw);
            while (tw->count() > 0) {
                QWidget *page = tw->widget(0);
                tw->removeTab(0);
                QWidget *home = pageHome(page);
                forgetPage(page);
                // A page whose own form is gone stays with the notebook, which deletes it.
                if (home) {
                    page->hide();
                    page->setParent(home);
                }
            }
        }
}

// Qt calls this for Tab and Shift+Tab. The key is passed to the form's procedure as a pmChar
// message, and returning true, even for a detached form, tells Qt that the move was handled.
bool PfFormClient::focusNextPrevChild(bool next) {
    // The order is the tree's: the form's procedure chooses the control.
    if (!record_) return true;
    PfKeyInfo k{};
    k.key = next ? PfKey::Tab : PfKey::BackTab;
    k.modifiers = next ? 0 : pfShift;
    record_->deliver(pmChar, 0, 0, &k);
    return true;
}

// Installed on push buttons and list boxes. Only the key press is intercepted; the release goes on
// to the control as usual.
bool PfFormClient::eventFilter(QObject *watched, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        auto *w = qobject_cast<QWidget *>(watched);
        int id = idOf(w);
        if (id >= 0 && isEnter(k)) {
            if (kind(id) == PfControlKind::ListBox) {
                notify(id, nfListEnter);
                return true;
            }
            if (kind(id) == PfControlKind::PushButton) {
                // Enter is the form's, not the focused button's.
                QCoreApplication::sendEvent(this, e);
                return true;
            }
        }
    }
    return PfClientWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------

void PfTriStateBox::nextCheckState() {
    switch (checkState()) {
    case Qt::Unchecked: setCheckState(Qt::Checked); break;
    case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
    default: setCheckState(Qt::Unchecked); break;
    }
}

// Mouse tracking makes moves arrive without a button held down, so nfMouseMove also reports plain
// hovering. A control that gives no command takes no focus.
PfPlainControl::PfPlainControl(PfFormClient *form, int id, bool commandOnClick, QWidget *parent)
    : QWidget(parent), form_(form), id_(id), command_(commandOnClick) {
    setMouseTracking(true);
    setFocusPolicy(commandOnClick ? Qt::StrongFocus : Qt::NoFocus);
}

void PfPlainControl::setText(const QString &t) {
    text_ = t;
    update();
}

void PfPlainControl::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (!text_.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text_);
    }
}

// Positions are in the control's own pixels, measured from its top left corner.
void PfPlainControl::tell(QMouseEvent *e, PfNotify what) {
    if (!form_) return;
    QPoint pos = e->position().toPoint();
    form_->notify(id_, what, 0, pos.x(), pos.y());
}

void PfPlainControl::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    tell(e, nfMouseDown);
}

// The nfMouseUp handler may delete this control, so the QPointer is tested before a member is read
// again. The command follows only when the button is let go inside the control: pressing and
// dragging out cancels it.
void PfPlainControl::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    QPointer<PfPlainControl> self(this);
    tell(e, nfMouseUp);
    if (self && command_ && rect().contains(e->position().toPoint()) && form_) form_->command(id_);
}

// Qt sends the double click in place of the second press, so the form sees down, up, double click,
// up. The second release gives a command of its own where the control has one.
void PfPlainControl::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    tell(e, nfDoubleClick);
}

void PfPlainControl::mouseMoveEvent(QMouseEvent *e) { tell(e, nfMouseMove); }

// ---------------------------------------------------------------------------

namespace {
// Notebook tabs stand on the right with their texts upright, one below the
// other, so that a notebook's tabs all fit beside its pages.
class PfSideTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Every tab gets the width of the widest text, so the column has a straight edge. With texts
    // 40 and 70 pixels wide and a font 14 pixels high, each tab is 86 by 24.
    QSize tabSizeHint(int index) const override {
        const QFontMetrics fm(font());
        int widest = 0;
        for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(tabText(i)));
        (void)index;
        return QSize(widest + 16, fm.height() + 10);
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    // Only the tab's shape is left to the style, and the text is drawn here, because styles turn
    // the labels of tabs at the side.
    void paintEvent(QPaintEvent *) override {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            p.drawText(tabRect(i), Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
        }
    }
};

// A group box whose title stands on its frame's top line: the row of members
// below the title then has room inside the frame.
class PfGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        // Styles draw their own group frame below a title's whole height: an
        // etched line is drawn here instead.
        qDrawShadeRect(&p, rect().adjusted(0, fm.height() / 2, 0, 0), palette(), true, 1, 0);
        // Without a title the frame's line runs unbroken.
        if (title().isEmpty()) return;
        QString shown = title();
        // Drops the mnemonic marks so that the width measured is that of the text as shown:
        // "&File" is measured as "File", and "A && B" as "A & B".
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        // The title's background covers the frame line behind it, with 4 pixels to spare on both
        // sides. A title 50 pixels wide clears 8 to 66 and is drawn from 12 to 62.
        const QRect text(8, 0, fm.horizontalAdvance(shown) + 8, fm.height());
        p.fillRect(text, palette().color(QPalette::Window));
        style()->drawItemText(&p, text.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                              palette(), isEnabled(), title(), QPalette::WindowText);
    }
};

class PfNotebook : public QTabWidget {
public:
    // Scroll buttons and shortened texts are switched off, so the tabs stand in one column with
    // their full texts. East puts that column to the right of the pages.
    explicit PfNotebook(QWidget *parent) : QTabWidget(parent) {
        auto *bar = new PfSideTabBar(this);
        bar->setUsesScrollButtons(false);
        bar->setElideMode(Qt::ElideNone);
        setTabBar(bar);
        setTabPosition(QTabWidget::East);
    }
};
}  // namespace

// Makes two linked records, frame and client, with a widget for each. Nothing is made without a
// QApplication, and null is returned.
PfWindow *pfFormCreate(const PfFormSpec &spec, PfWinProc clientProc, void *clientData, PfWindow **clientOut) {
    if (!QApplication::instance()) return nullptr;
    auto frame = std::make_unique<PfWindow>();
    auto client = std::make_unique<PfWindow>();
    frame->isFrame = true;
    frame->client = client.get();
    client->frame = frame.get();
    client->proc = clientProc;
    client->data = clientData;
    frame->spec.title = spec.title;
    frame->spec.sizeable = false;
    frame->spec.systemPlaced = false;

    PfWindow *parent = pfClientOf(spec.parentClient);
    auto *fw = new PfFrameWidget(frame.get());
    // With a parent client the form becomes a child widget inside it, without window controls of
    // its own; this is also the shape a notebook page has. Otherwise it is a top-level dialog
    // window.
    if (parent && parent->widget) {
        frame->spec.controls = false;
        fw->setParent(parent->widget, Qt::Widget);
    } else {
        fw->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    }
    fw->setWindowTitle(pfToQString(spec.title.c_str()));
    fw->setFont(dialogFont());
    fw->setAutoFillBackground(false);
    auto *cw = new PfFormClient(client.get(), fw);
    // Sizes of zero or less become 1. The frame is fixed at the client's size, so the user cannot
    // resize the form.
    int w = spec.clientWidth > 0 ? spec.clientWidth : 1;
    int h = spec.clientHeight > 0 ? spec.clientHeight : 1;
    cw->setGeometry(0, 0, w, h);
    fw->setFixedSize(w, h);
    fw->move(spec.x, spec.y);
    frame->widget = fw;
    client->widget = cw;

    PfWindow *f = frame.release();
    PfWindow *c = client.release();
    // The widgets are attached and the client handed out before pmCreate, because the procedure
    // may add its controls while it handles that message.
    if (clientOut) *clientOut = c;
    c->deliver(pmCreate, 0, 0, nullptr);
    return f;
}

// The order matters: pages first go home while the notebooks still exist, then the form is
// detached so that tearing down its widgets sends no messages, and then the frame goes.
void pfFormDestroy(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    if (PfFormClient *c = formClient(frame->client)) {
        c->releaseAllPages();
        c->detachForm();
    }
    pfFrameDestroy(frame);
}

// An id can be used once per form; a second control with the same id is refused. In the cases
// below, signals are connected after the initial text or value is set, so building a control sends
// no notification.
bool pfFormAddControl(PfWindow *client, const PfControlSpec &s) {
    PfFormClient *c = formClient(client);
    if (!c || c->control(s.id)) return false;
    QWidget *w = nullptr;
    const int id = s.id;
    switch (s.kind) {
    case PfControlKind::Static: {
        auto *l = new QLabel(c);
        l->setTextFormat(Qt::PlainText);
        l->setText(pfToQString(s.text.c_str()));
        l->setAlignment((s.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        w = l;
        break;
    }
    case PfControlKind::GroupBox: {
        auto *g = new PfGroupBox(toMnemonic(s.text.c_str()), c);
        g->setFocusPolicy(Qt::NoFocus);
        w = g;
        break;
    }
    case PfControlKind::Edit: {
        auto *e = new QLineEdit(c);
        // The limit is set before the text, which is therefore cut to it. A limit of zero or less
        // means 32767, which is also Qt's default.
        e->setMaxLength(s.textLimit > 0 ? s.textLimit : 32767);
        e->setText(pfToQString(s.text.c_str()));
        e->setCursorPosition(0);
        // textChanged fires for changes made by code too, so a later pfCtlSetText that changes the
        // text also reaches the form as nfChanged.
        QObject::connect(e, &QLineEdit::textChanged, c, [c, id] { c->notify(id, nfChanged); });
        w = e;
        break;
    }
    case PfControlKind::MultiLine: {
        auto *m = new QPlainTextEdit(c);
        m->setReadOnly(s.readOnly);
        // Tab leaves the field as it does other controls, rather than being typed into the text.
        m->setTabChangesFocus(true);
        m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setPlainText(pfToQString(s.text.c_str()));
        w = m;
        break;
    }
    case PfControlKind::PushButton: {
        auto *b = new QPushButton(toMnemonic(s.text.c_str()), c);
        b->setAutoDefault(false);
        b->setDefault(s.defaultButton);
        // With TabFocus a mouse click leaves the focus where it was, while the keyboard can still
        // reach the button.
        if (s.noFocusOnClick) b->setFocusPolicy(Qt::TabFocus);
        QObject::connect(b, &QPushButton::clicked, c, [c, b, id] {
            // A button shown pressed (a palette's current tool) keeps the
            // state the layer gives it, not Qt's toggle.
            if (b->isCheckable()) b->setChecked(!b->isChecked());
            c->command(id);
        });
        b->installEventFilter(c);
        w = b;
        break;
    }
    case PfControlKind::CheckBox:
    case PfControlKind::TriStateBox: {
        QCheckBox *b = s.kind == PfControlKind::TriStateBox ? new PfTriStateBox(toMnemonic(s.text.c_str()), c)
                                                            : new QCheckBox(toMnemonic(s.text.c_str()), c);
        b->setTristate(s.kind == PfControlKind::TriStateBox);
        // clicked comes from the user or from pfCtlClick, not from setChecked, so pfCtlSetCheck
        // sends no nfClicked.
        QObject::connect(b, &QCheckBox::clicked, c, [c, id] { c->notify(id, nfClicked); });
        w = b;
        break;
    }
    case PfControlKind::Radio: {
        auto *r = new PfRadioButton(toMnemonic(s.text.c_str()), c);
        // Qt would treat the radio buttons of one parent as a single exclusive group. All of a
        // form's radio buttons share the client as parent, so checking one would clear those of
        // unrelated groups; the form clears the others itself.
        r->setAutoExclusive(false);
        QObject::connect(r, &QRadioButton::clicked, c, [c, id] { c->notify(id, nfClicked); });
        w = r;
        break;
    }
    case PfControlKind::ListBox: {
        auto *l = new QListWidget(c);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // A mouse press moves the current row before the selection: only once
        // the selection has moved can the form ask for it.
        QObject::connect(l, &QListWidget::itemSelectionChanged, c, [c, id] { c->notify(id, nfSelChanged); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, c, [c, id] { c->notify(id, nfListEnter); });
        l->installEventFilter(c);
        w = l;
        break;
    }
    case PfControlKind::DropDown: {
        auto *d = new QComboBox(c);
        d->setEditable(false);
        // Unlike a button's click, this also fires when code changes the selection, as
        // pfListSelect does.
        QObject::connect(d, &QComboBox::currentIndexChanged, c, [c, id] { c->notify(id, nfSelChanged); });
        w = d;
        break;
    }
    case PfControlKind::Spin: {
        auto *sp = new QSpinBox(c);
        sp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The range has to come first because setValue clamps to it. Qt starts with 0 to 99, so a
        // value of 150 in a range up to 200 would otherwise become 99.
        sp->setRange(s.lower, s.upper);
        sp->setValue(s.value);
        QObject::connect(sp, &QSpinBox::valueChanged, c, [c, id] { c->notify(id, nfChanged); });
        w = sp;
        break;
    }
    case PfControlKind::Notebook: {
        auto *t = new PfNotebook(c);
        // The form is told the page's id and not its index, because indexes shift when pages go.
        // An index of -1, when no page is left, is reported as 0.
        QObject::connect(t, &QTabWidget::currentChanged, c, [c, id, t](int index) {
            c->notify(id, nfPageSelected, index >= 0 ? pageIdOf(t->widget(index)) : 0);
        });
        w = t;
        break;
    }
    case PfControlKind::Plain: {
        // No signal is connected here: the control calls notify and command on the form itself.
        auto *p = new PfPlainControl(c, id, s.commandOnClick, c);
        p->setText(toMnemonic(s.text.c_str()));
        if (s.commandOnClick && s.noFocusOnClick) p->setFocusPolicy(Qt::TabFocus);
        w = p;
        break;
    }
    }
    // Reached with null only for a kind value that has no case above.
    if (!w) return false;
    if (s.smallFont) {
        w->setFont(smallFont());
        w->setProperty(kSmallFontProperty, true);
    }
    w->setGeometry(s.box.x, s.box.y, s.box.w > 0 ? s.box.w : 0, s.box.h > 0 ? s.box.h : 0);
    w->setEnabled(!s.disabled);
    w->setVisible(s.visible);
    // The control added last stands on top where boxes overlap.
    w->raise();
    c->addControl(id, w, s.kind);
    return true;
}

// The size is fixed anew, since the limits set at creation would otherwise hold the old one, and
// the client is stretched to fill the frame. An empty rectangle gives a 1 by 1 form.
void pfFormSetRect(PfWindow *frame, const PfRect &r) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return;
    int w = r.w > 0 ? r.w : 1, h = r.h > 0 ? r.h : 1;
    frame->widget->setFixedSize(w, h);
    frame->widget->move(r.x, r.y);
    if (frame->client && frame->client->widget) frame->client->widget->setGeometry(0, 0, w, h);
}

// Only a top-level form can have an owner; for a form embedded in another window this does
// nothing. A null owner removes the relation.
void pfFormSetOwner(PfWindow *frame, PfWindow *owner) {
    frame = pfFrameOf(frame);
    owner = pfFrameOf(owner);
    if (!frame || !frame->widget || !frame->widget->isWindow()) return;
    QWidget *ow = owner && owner->widget ? owner->widget->window() : nullptr;
    // Window handles exist once a widget is created; making them is cheap.
    frame->widget->winId();
    QWindow *h = frame->widget->windowHandle();
    if (!h) return;
    if (ow) {
        ow->winId();
        h->setTransientParent(ow->windowHandle());
    } else {
        h->setTransientParent(nullptr);
    }
}

void pfFormEnableWindow(PfWindow *frame, bool enabled) {
    frame = pfFrameOf(frame);
    if (frame && frame->widget) frame->widget->setEnabled(enabled);
}

bool pfFormWindowEnabled(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->widget && frame->widget->isEnabled();
}

// Blocks until pfFormEndModal or the end of the form leaves the loop, and returns 1 then. It
// returns 0 when the window is no form, when the form already runs a modal loop, or when the loop
// ended with another code.
int pfFormRunModal(PfWindow *client) {
    PfFormClient *c = formClient(client);
    if (!c || c->loop) return 0;
    QEventLoop loop;
    QPointer<PfFormClient> guard(c);
    c->loop = &loop;
    int r = loop.exec(QEventLoop::DialogExec);
    // The form may have been destroyed inside the loop, so it is reached through the guard. The
    // pointer is cleared because the loop object is local and ends with this call.
    if (guard && guard->loop == &loop) guard->loop = nullptr;
    return r == 1 ? 1 : 0;
}

void pfFormEndModal(PfWindow *client) {
    PfFormClient *c = formClient(client);
    if (c && c->loop) c->loop->exit(1);
}

bool pfFormInModal(PfWindow *client) {
    PfFormClient *c = formClient(client);
    return c && c->loop;
}

namespace {

// While a form is polled, the client areas of the windows it disables (the
// documents below it) wait for their paint: a drawing of many objects would
// otherwise be drawn again in the middle of the work the form follows, at a
// cost beyond the work's own. Their frames, menus and tools still paint;
// the client areas are painted once their windows are enabled again.
class PaintDeferral : public QObject {
public:
    // Null outside a poll, and then no paint is held back.
    QWidget *polling = nullptr;  // the window of the form polled now

    // Installed on the application, so it sees the events of every widget. A paint is held back
    // only for a client area whose top-level window is disabled and is not the window being
    // polled. Returning true swallows the event, so the client is noted in waiting_ to be painted
    // later.
    bool eventFilter(QObject *o, QEvent *e) override {
        const QEvent::Type t = e->type();
        if (t == QEvent::EnabledChange) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w->isWindow() && w->isEnabled()) release(w);
            return false;
        }
        if (t != QEvent::Paint || !polling) return false;
        auto *client = dynamic_cast<PfClientWidget *>(o);
        QWidget *top = client ? client->window() : nullptr;
        if (!top || top == polling || top->isEnabled()) return false;
        if (!waiting_.contains(client)) waiting_.append(client);
        return true;
    }

private:
    // The paint held back was of a region the client still owes: all of it
    // is asked for again.
    void release(QWidget *window) {
        // The index stays put after a removal, because the next entry moves into the freed place.
        // Entries whose widget has been deleted are dropped on the way.
        for (qsizetype i = 0; i < waiting_.size();) {
            QWidget *w = waiting_[i];
            if (!w || w->window() == window) {
                if (w) w->update();
                waiting_.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    QList<QPointer<QWidget>> waiting_;
};

// Marks the form polled for the length of one poll (polls may nest: a
// Cancel's confirmation runs its own loop inside one).
class Polling {
public:
    // Sets the polled window for the life of this object and keeps the previous one. If form A
    // polls and a confirmation B polls inside it, polling goes from A to B and back to A, then to
    // null.
    explicit Polling(PfWindow *client) {
        // One for the application, which takes it when it goes.
        static QPointer<PaintDeferral> deferral;
        if (!deferral) {
            deferral = new PaintDeferral;
            deferral->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(deferral);
        }
        deferral_ = deferral;
        before_ = deferral->polling;
        PfWindow *frame = pfFrameOf(client);
        if (frame && frame->widget) deferral->polling = frame->widget->window();
    }
    ~Polling() {
        if (deferral_) deferral_->polling = before_;
    }
    Polling(const Polling &) = delete;
    Polling &operator=(const Polling &) = delete;

private:
    QPointer<PaintDeferral> deferral_;
    QWidget *before_;
};

}  // namespace

// Delivers what is posted and then handles the waiting window events once, without blocking for
// more. The mark is an optional so that it can be left out, for a null client or an application
// without widgets, and still last to the end of the function when set.
void pfFormPoll(PfWindow *client) {
    if (!QCoreApplication::instance()) return;
    std::optional<Polling> polling;
    if (client && qobject_cast<QApplication *>(QCoreApplication::instance())) polling.emplace(client);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

// Raises pollWanted every few milliseconds while a loop polls often, so that
// the loop's steps need not read a clock. It ends once no poll has come for
// a while (the loop is done, or no longer polls often) and leaves a poll due
// then, so the next step starts it again.
constexpr auto kPollTick = std::chrono::milliseconds(4);
// 64 ticks of 4 ms: the ticker gives up after about a quarter of a second without an answered
// poll.
constexpr int kTickerIdleTicks = 64;
std::atomic<bool> g_tickerRuns{false};
unsigned g_pollHandOffsSeen = 0;

// Equal counters mean the last request was answered, so a new one is raised: with both at 5,
// pollWanted becomes 6, and the loop's next step sees the difference, polls and sets pollSeen to
// 6. While they differ the request is still open, and only the idle count grows.
void runTicker() {
    int idle = 0;
    for (;;) {
        std::this_thread::sleep_for(kPollTick);
        if (pfdetail::pollWanted.load() == pfdetail::pollSeen.load()) {
            pfdetail::pollWanted.fetch_add(1);
            idle = 0;
            continue;
        }
        if (++idle < kTickerIdleTicks) continue;
        // The flag is cleared before the counters are read again. If a poll answered the request
        // in between, this thread takes the flag back and goes on, unless a new ticker already
        // holds it, which the exchange reports by returning true. Otherwise the thread ends with
        // the request left open.
        g_tickerRuns.store(false);
        // A poll that came meanwhile may have found this ticker still running.
        if (pfdetail::pollWanted.load() != pfdetail::pollSeen.load() || g_tickerRuns.exchange(true)) return;
        idle = 0;
    }
}

// Whether a ticker runs now. A system that could not start one is not
// asked again at every step.
bool startTicker() {
    static bool refused = false;
    if (refused) return false;
    // The plain load is the cheap usual case. The exchange settles who starts the thread: only the
    // caller that finds false goes on to create it.
    if (g_tickerRuns.load() || g_tickerRuns.exchange(true)) return true;
    try {
        std::thread(runTicker).detach();
        return true;
    } catch (const std::system_error &) {
        g_tickerRuns.store(false);
        refused = true;
        return false;
    }
}

}  // namespace

void pfFormPollOftenDue(PfWindow *client) {
    if (!QCoreApplication::instance()) return;
    // Marks the request as answered before the ticker is checked, so a running ticker can raise
    // the next one.
    pfdetail::pollSeen.store(pfdetail::pollWanted.load(std::memory_order_acquire));
    // Without a ticker every step comes here and the clock below decides.
    if (!startTicker()) pfdetail::pollSeen.fetch_sub(1);
    // What was posted to the form itself (its buttons' messages) and what
    // other threads handed to this one (their alerts) is delivered at once;
    // the rest of the queue waits for the next poll.
    const unsigned posted = pfHandOffCount();
    // The count is stored before anything is delivered, so what is handed over during the delivery
    // shows up as new at the next step.
    if (posted != g_pollHandOffsSeen) {
        g_pollHandOffsSeen = posted;
        PfWindow *own = pfClientOf(client);
        if (own && own->widget) QCoreApplication::sendPostedEvents(own->widget);
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
    // Asking the window system costs a system call: a burst of posts asks it
    // once, the ticker's polls each time.
    static std::chrono::steady_clock::time_point asked{};
    const auto now = std::chrono::steady_clock::now();
    // Half a tick is 2 ms: with steps at 0, 1 and 4 ms, the first and third ask the window system
    // and the second returns here. The time is stored before the poll, so a nested call made soon
    // after is held off too.
    if (now - asked < kPollTick / 2) return;
    asked = now;
    pfFormPoll(client);
}

// ---------------------------------------------------------------------------

bool pfCtlExists(PfWindow *client, int id) { return controlOf(client, id) != nullptr; }

// The paint is marked as owed before the widget changes, so pfCtlFlushPaint can bring it to the
// screen without waiting for the event loop. List boxes and notebooks have no text to set.
void pfCtlSetText(PfWindow *client, int id, const char *text) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return;
    c->owePaint(w);
    if (!text) text = "";
    switch (c->kind(id)) {
    case PfControlKind::Static: static_cast<QLabel *>(w)->setText(pfToQString(text)); break;
    case PfControlKind::GroupBox: static_cast<QGroupBox *>(w)->setTitle(toMnemonic(text)); break;
    case PfControlKind::Edit: static_cast<QLineEdit *>(w)->setText(pfToQString(text)); break;
    case PfControlKind::MultiLine: static_cast<QPlainTextEdit *>(w)->setPlainText(pfToQString(text)); break;
    case PfControlKind::PushButton:
    case PfControlKind::CheckBox:
    case PfControlKind::TriStateBox:
    case PfControlKind::Radio: static_cast<QAbstractButton *>(w)->setText(toMnemonic(text)); break;
    // The drop-down is not editable, so this selects the entry with that text and leaves the
    // selection alone when there is none.
    case PfControlKind::DropDown: static_cast<QComboBox *>(w)->setCurrentText(pfToQString(text)); break;
    case PfControlKind::Spin: {
        bool ok = false;
        // Text that is no whole number leaves the value as it was; " 12 " sets 12. Numbers outside
        // the limits are clamped by the spin box.
        int v = pfToQString(text).trimmed().toInt(&ok);
        if (ok) static_cast<QSpinBox *>(w)->setValue(v);
        break;
    }
    case PfControlKind::Plain: static_cast<PfPlainControl *>(w)->setText(toMnemonic(text)); break;
    case PfControlKind::ListBox:
    case PfControlKind::Notebook: break;
    }
}

std::string pfCtlText(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return std::string();
    switch (c->kind(id)) {
    case PfControlKind::Static: return pfFromQString(static_cast<QLabel *>(w)->text());
    case PfControlKind::GroupBox: return fromMnemonic(static_cast<QGroupBox *>(w)->title());
    case PfControlKind::Edit: return pfFromQString(static_cast<QLineEdit *>(w)->text());
    case PfControlKind::MultiLine: return pfFromQString(static_cast<QPlainTextEdit *>(w)->toPlainText());
    case PfControlKind::PushButton:
    case PfControlKind::CheckBox:
    case PfControlKind::TriStateBox:
    case PfControlKind::Radio: return fromMnemonic(static_cast<QAbstractButton *>(w)->text());
    case PfControlKind::DropDown: return pfFromQString(static_cast<QComboBox *>(w)->currentText());
    case PfControlKind::Spin: return pfFromQString(static_cast<QSpinBox *>(w)->cleanText());
    case PfControlKind::ListBox: {
        // The selected entry's text: the current row can lag behind it, or have none.
        const QList<QListWidgetItem *> chosen = static_cast<QListWidget *>(w)->selectedItems();
        return chosen.isEmpty() ? std::string() : pfFromQString(chosen.front()->text());
    }
    case PfControlKind::Plain: return fromMnemonic(static_cast<PfPlainControl *>(w)->text());
    case PfControlKind::Notebook: return std::string();
    }
    return std::string();
}

// A text longer than the new limit is cut to it by the line edit.
void pfCtlSetTextLimit(PfWindow *client, int id, int limit) {
    PfFormClient *c = formClient(client);
    if (!c || c->kind(id) != PfControlKind::Edit || !c->control(id)) return;
    static_cast<QLineEdit *>(c->control(id))->setMaxLength(limit > 0 ? limit : 32767);
}

int pfCtlTextLimit(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    if (!c || c->kind(id) != PfControlKind::Edit || !c->control(id)) return 0;
    return static_cast<QLineEdit *>(c->control(id))->maxLength();
}

void pfCtlEnable(PfWindow *client, int id, bool enabled) {
    QWidget *w = controlOf(client, id);
    // Compares the control's own state, not that of the form around it: inside a form that is
    // disabled as a whole, an enabled control still counts as enabled. Setting the same state
    // again then owes no paint.
    if (!w || w->isEnabledTo(w->parentWidget()) == enabled) return;
    formClient(client)->owePaint(w);
    w->setEnabled(enabled);
}

bool pfCtlEnabled(PfWindow *client, int id) {
    QWidget *w = controlOf(client, id);
    return w && w->isEnabledTo(w->parentWidget());
}

// A control being hidden owes no paint, as there is nothing of it to draw.
void pfCtlShow(PfWindow *client, int id, bool visible) {
    QWidget *w = controlOf(client, id);
    if (!w) return;
    if (visible) formClient(client)->owePaint(w);
    w->setVisible(visible);
}

bool pfCtlVisible(PfWindow *client, int id) {
    QWidget *w = controlOf(client, id);
    // isHidden tells the control's own setting, so a control in a form not yet shown can already
    // count as visible.
    return w && !w->isHidden();
}

// For a three-state box 2 means partially checked and other non-zero values mean checked;
// elsewhere non-zero is simply on.
void pfCtlSetCheck(PfWindow *client, int id, int state) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return;
    c->owePaint(w);
    switch (c->kind(id)) {
    case PfControlKind::TriStateBox:
        static_cast<QCheckBox *>(w)->setCheckState(state == 2 ? Qt::PartiallyChecked
                                                              : state ? Qt::Checked : Qt::Unchecked);
        break;
    case PfControlKind::CheckBox:
    case PfControlKind::Radio: static_cast<QAbstractButton *>(w)->setChecked(state != 0); break;
    case PfControlKind::PushButton: {
        auto *b = static_cast<QPushButton *>(w);
        // A push button becomes checkable the first time it is shown pressed and stays so.
        // Releasing one that never was has no effect.
        if (state) b->setCheckable(true);
        b->setChecked(state != 0);
        break;
    }
    // The layer draws the state of the controls it paints: they show it only when painted again.
    case PfControlKind::Plain: w->update(); break;
    default: break;
    }
}

int pfCtlCheck(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return 0;
    switch (c->kind(id)) {
    case PfControlKind::TriStateBox:
    case PfControlKind::CheckBox: {
        Qt::CheckState s = static_cast<QCheckBox *>(w)->checkState();
        return s == Qt::PartiallyChecked ? 2 : s == Qt::Checked ? 1 : 0;
    }
    case PfControlKind::Radio:
    case PfControlKind::PushButton: return static_cast<QAbstractButton *>(w)->isChecked() ? 1 : 0;
    default: return 0;
    }
}

bool pfCtlSelectAll(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return false;
    if (c->kind(id) == PfControlKind::MultiLine) static_cast<QPlainTextEdit *>(w)->selectAll();
    else if (c->kind(id) == PfControlKind::Edit) static_cast<QLineEdit *>(w)->selectAll();
    else return false;
    return true;
}

// Moves the focus to the control whatever its kind, and places the cursor only in text fields.
// True therefore means that the control exists, not that it has a cursor.
bool pfCtlSetCursor(PfWindow *client, int id, int position) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return false;
    w->setFocus(Qt::OtherFocusReason);
    if (position < 0) position = 0;
    if (c->kind(id) == PfControlKind::Edit) {
        auto *e = static_cast<QLineEdit *>(w);
        e->setCursorPosition(position);
        e->deselect();
    } else if (c->kind(id) == PfControlKind::MultiLine) {
        auto *m = static_cast<QPlainTextEdit *>(w);
        QTextCursor cur = m->textCursor();
        // characterCount includes the document's closing paragraph mark, so the last valid
        // position is one less: "abc" counts 4 and allows up to 3, and an empty text counts 1 and
        // allows 0.
        cur.setPosition(std::min(position, static_cast<int>(m->document()->characterCount()) - 1));
        m->setTextCursor(cur);
    }
    return true;
}

// Without a selection both ends are the cursor position. With "cde" marked in "abcdef" they are 2
// and 5, the end being one past the last character. For other controls both are set to 0 and false
// is returned; either pointer may be null.
bool pfCtlSelection(PfWindow *client, int id, int *start, int *end) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    int s = 0, e = 0;
    bool ok = false;
    if (w && c->kind(id) == PfControlKind::Edit) {
        auto *le = static_cast<QLineEdit *>(w);
        if (le->hasSelectedText()) {
            s = le->selectionStart();
            e = s + static_cast<int>(le->selectedText().size());
        } else {
            s = e = le->cursorPosition();
        }
        ok = true;
    } else if (w && c->kind(id) == PfControlKind::MultiLine) {
        QTextCursor cur = static_cast<QPlainTextEdit *>(w)->textCursor();
        s = cur.selectionStart();
        e = cur.selectionEnd();
        ok = true;
    }
    if (start) *start = s;
    if (end) *end = e;
    return ok;
}

bool pfCtlFocus(PfWindow *client, int id) {
    QWidget *w = controlOf(client, id);
    if (!w) return false;
    // The Tab reason makes a line edit select its whole text, as when the user tabs into it;
    // pfCtlSetCursor uses another reason to avoid that.
    w->setFocus(Qt::TabFocusReason);
    return true;
}

void pfCtlSetDefault(PfWindow *client, int id, bool isDefault) {
    if (auto *b = qobject_cast<QPushButton *>(controlOf(client, id))) b->setDefault(isDefault);
}

// When the focus is in another window, or nowhere, the widget the form's own window remembers is
// used instead, so the answer holds while the form is inactive. It is -1 if neither lies inside
// this client.
int pfCtlFocused(PfWindow *client) {
    PfFormClient *c = formClient(client);
    if (!c) return -1;
    QWidget *f = QApplication::focusWidget();
    if (!f || !c->isAncestorOf(f)) f = c->window()->focusWidget();
    if (!f || !c->isAncestorOf(f)) return -1;
    return c->idOf(f);
}

// A button goes through Qt's click, so its state changes and the connected handlers run as for a
// real click. A plain control gets its command directly, without the mouse notifications.
void pfCtlClick(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (!w) return;
    if (auto *b = dynamic_cast<QAbstractButton *>(w)) b->click();
    else if (auto *p = dynamic_cast<PfPlainControl *>(w); p && p->commandOnClick()) c->command(id);
}

void pfCtlInvalidate(PfWindow *client, int id, const PfRect *rect) {
    QWidget *w = controlOf(client, id);
    if (!w) return;
    // The debt is recorded even when no update is requested, so that a later flush finds it and
    // clears it.
    formClient(client)->owePaint(w);
    if (pfNoOneSees()) return;  // settled by the next flush, without a paint
    if (rect) w->update(rect->x, rect->y, rect->w, rect->h);
    else w->update();
}

namespace {
// A control's paint where no one can see its form: owed no more, drawn never.
bool paintLeftOut(PfWindow *client, QWidget *w) {
    if (!pfNoOneSees()) return false;
    if (PfFormClient *c = formClient(client)) c->painted(w);
    return true;
}
}  // namespace

// Paints at once, whether or not a paint is owed; pfCtlFlushPaint does so only for a control that
// owes one. Use the flush after a series of changes, to avoid drawing the same state twice.
void pfCtlRepaintNow(PfWindow *client, int id) {
    QWidget *w = controlOf(client, id);
    if (w && w->isVisible() && !paintLeftOut(client, w)) w->repaint();
}

void pfCtlFlushPaint(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    QWidget *w = c ? c->control(id) : nullptr;
    if (w && c->owesPaint(w) && w->isVisible() && !paintLeftOut(client, w)) w->repaint();
}

bool pfFormOwesPaint(PfWindow *client) {
    PfFormClient *c = formClient(client);
    return c && c->owesAnyPaint();
}

int pfTestControlPaints(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c ? c->paints(id) : 0;
}

PfRect pfCtlRect(PfWindow *client, int id) {
    QWidget *w = controlOf(client, id);
    if (!w) return PfRect{0, 0, 0, 0};
    QRect g = w->geometry();
    return PfRect{g.x(), g.y(), g.width(), g.height()};
}

void pfCtlMove(PfWindow *client, int id, int x, int y) {
    if (QWidget *w = controlOf(client, id)) w->move(x, y);
}

bool pfCtlSmallFont(PfWindow *client, int id) {
    QWidget *w = controlOf(client, id);
    return w && w->property(kSmallFontProperty).toBool();
}

// Plain is also the answer for an unknown id or a window that is no form; pfCtlExists tells the
// difference.
PfControlKind pfCtlKind(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c ? c->kind(id) : PfControlKind::Plain;
}

// ---------------------------------------------------------------------------

namespace {
// The static_cast holds because the kind was recorded together with the widget. An unknown id has
// kind Plain and gives null here, as it does in dropOf, spinOf and notebookOf.
QListWidget *listOf(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c && c->kind(id) == PfControlKind::ListBox ? static_cast<QListWidget *>(c->control(id)) : nullptr;
}
QComboBox *dropOf(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c && c->kind(id) == PfControlKind::DropDown ? static_cast<QComboBox *>(c->control(id)) : nullptr;
}
}  // namespace

// At most one of the two lookups succeeds, as a control has a single kind; the list functions
// below use the same pattern.
void pfListClear(PfWindow *client, int id) {
    if (QListWidget *l = listOf(client, id)) l->clear();
    if (QComboBox *d = dropOf(client, id)) d->clear();
}

// Returns the index actually used: a position below 0 or past the end appends. For a control that
// is neither a list box nor a drop-down the result is -1.
int pfListInsert(PfWindow *client, int id, int position, const char *text) {
    QString t = pfToQString(text ? text : "");
    if (QListWidget *l = listOf(client, id)) {
        if (position < 0 || position > l->count()) position = l->count();
        QSignalBlocker block(l);
        l->insertItem(position, t);
        return position;
    }
    if (QComboBox *d = dropOf(client, id)) {
        if (position < 0 || position > d->count()) position = d->count();
        // Filling a list selects nothing, as it does for a list box.
        QSignalBlocker block(d);
        int current = d->currentIndex();
        d->insertItem(position, t);
        // Qt selects the first entry put into an empty drop-down, so the earlier state is restored
        // by hand. With entry 2 selected, inserting at 1 moves the selection to 3 and inserting at
        // 3 leaves it at 2; no selection stays none.
        d->setCurrentIndex(current < 0 ? -1 : (current >= position ? current + 1 : current));
        return position;
    }
    return -1;
}

void pfListDelete(PfWindow *client, int id, int index) {
    if (QListWidget *l = listOf(client, id)) {
        // takeItem hands over ownership of the entry, and the unique_ptr deletes it.
        if (index >= 0 && index < l->count()) std::unique_ptr<QListWidgetItem> gone(l->takeItem(index));
    }
    if (QComboBox *d = dropOf(client, id)) {
        if (index >= 0 && index < d->count()) d->removeItem(index);
    }
}

int pfListCount(PfWindow *client, int id) {
    if (QListWidget *l = listOf(client, id)) return l->count();
    if (QComboBox *d = dropOf(client, id)) return d->count();
    return 0;
}

std::string pfListText(PfWindow *client, int id, int index) {
    if (QListWidget *l = listOf(client, id)) {
        QListWidgetItem *item = l->item(index);
        return item ? pfFromQString(item->text()) : std::string();
    }
    if (QComboBox *d = dropOf(client, id)) {
        if (index >= 0 && index < d->count()) return pfFromQString(d->itemText(index));
    }
    return std::string();
}

// Switching off acts only on the entry that is selected or current; for another index nothing
// changes. Signals are not blocked, so the form receives nfSelChanged when the selection moves.
void pfListSelect(PfWindow *client, int id, int index, bool on) {
    if (QListWidget *l = listOf(client, id)) {
        if (index < 0 || index >= l->count()) return;
        if (on) l->setCurrentRow(index);
        else if (l->currentRow() == index || l->item(index)->isSelected()) l->setCurrentRow(-1);
    }
    if (QComboBox *d = dropOf(client, id)) {
        if (index < 0 || index >= d->count()) return;
        if (on) d->setCurrentIndex(index);
        else if (d->currentIndex() == index) d->setCurrentIndex(-1);
    }
}

int pfListSelection(PfWindow *client, int id) {
    if (QListWidget *l = listOf(client, id)) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) return i;
        return -1;
    }
    if (QComboBox *d = dropOf(client, id)) return d->currentIndex();
    return -1;
}

// Stops drawing while many entries are changed. The lock is a flag and not a count: one unlock
// ends it, however often it was set.
void pfListLock(PfWindow *client, int id, bool locked) {
    QWidget *w = listOf(client, id);
    if (!w) w = dropOf(client, id);
    if (!w) return;
    w->setUpdatesEnabled(!locked);
    if (!locked) w->update();
}

// ---------------------------------------------------------------------------

namespace {
QSpinBox *spinOf(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c && c->kind(id) == PfControlKind::Spin ? static_cast<QSpinBox *>(c->control(id)) : nullptr;
}
QTabWidget *notebookOf(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    return c && c->kind(id) == PfControlKind::Notebook ? static_cast<QTabWidget *>(c->control(id)) : nullptr;
}
}  // namespace

// A value outside the new limits is moved to the nearest one, and the form is then told with
// nfChanged.
void pfSpinSetLimits(PfWindow *client, int id, int lower, int upper) {
    if (QSpinBox *s = spinOf(client, id)) s->setRange(lower, upper);
}

void pfSpinSetValue(PfWindow *client, int id, int value) {
    if (QSpinBox *s = spinOf(client, id)) s->setValue(value);
}

int pfSpinValue(PfWindow *client, int id) {
    QSpinBox *s = spinOf(client, id);
    if (!s) return 0;
    // Takes in what is still being typed, so the value returned matches the text in the field.
    s->interpretText();
    return s->value();
}

// Returns the page's id, or 0 on failure; a form cannot be a page of its own notebook.
int pfNotebookAddPage(PfWindow *client, int id, PfWindow *pageClient, const char *tabText) {
    PfFormClient *c = formClient(client);
    QTabWidget *t = notebookOf(client, id);
    pageClient = pfClientOf(pageClient);
    if (!t || !pageClient || !pageClient->widget || pageClient->widget == c) return 0;
    QWidget *page = pageClient->widget;
    // Has to precede addTab, which gives the page a new parent: addPage records the old one as its
    // home.
    int pageId = c->addPage(page);
    // The first page added becomes current by itself, and the form should not take that for a
    // choice of the user.
    QSignalBlocker block(t);
    t->addTab(page, pfToQString(tabText ? tabText : ""));
    return pageId;
}

// Signals stay on, so a real change of page reaches the form as nfPageSelected. An unknown page id
// changes nothing.
void pfNotebookTurnTo(PfWindow *client, int id, int pageId) {
    QTabWidget *t = notebookOf(client, id);
    if (!t) return;
    for (int i = 0; i < t->count(); ++i)
        if (pageIdOf(t->widget(i)) == pageId) {
            t->setCurrentIndex(i);
            return;
        }
}

void pfNotebookDeleteAll(PfWindow *client, int id) {
    PfFormClient *c = formClient(client);
    QTabWidget *t = notebookOf(client, id);
    if (!t) return;
    // The form's procedure may destroy the form while it handles nfPageDeleted. The guard is
    // tested before the notebook, which is the form's child and would be gone too.
    QPointer<PfFormClient> guard(c);
    while (guard && t->count() > 0) {
        QWidget *page = t->widget(0);
        int pageId = pageIdOf(page);
        {
            // Blocks the page change that a removal causes, but only for the removal itself;
            // nfPageDeleted is sent after the page has gone home.
            QSignalBlocker block(t);
            t->removeTab(0);
        }
        QWidget *home = c->pageHome(page);
        c->forgetPage(page);
        if (home) {
            page->hide();
            page->setParent(home);
        }
        c->notify(id, nfPageDeleted, pageId);
    }
}

int pfNotebookPageCount(PfWindow *client, int id) {
    QTabWidget *t = notebookOf(client, id);
    return t ? t->count() : 0;
}

// ---------------------------------------------------------------------------

void pfTestPostKey(PfWindow *client, PfKey key, int modifiers) {
    // The key is queued and not sent, so a test can post it and then enter pfFormRunModal, whose
    // loop delivers it. It goes to the focused widget inside the form, or to the form itself when
    // there is none. The guard covers a form that is gone by then.
    PfFormClient *c = formClient(client);
    if (!c) return;
    QPointer<PfFormClient> guard(c);
    QMetaObject::invokeMethod(
        qApp,
        [guard, key, modifiers] {
            if (!guard) return;
            QWidget *target = guard->window()->focusWidget();
            if (!target || !guard->isAncestorOf(target)) target = guard;
            Qt::Key k = qtKeyOf(key);
            QKeyEvent press(QEvent::KeyPress, k, qtModifiers(modifiers), keyText(key));
            QCoreApplication::sendEvent(target, &press);
            QPointer<QWidget> still(target);
            if (!still) return;
            QKeyEvent release(QEvent::KeyRelease, k, qtModifiers(modifiers), keyText(key));
            QCoreApplication::sendEvent(target, &release);
        },
        Qt::QueuedConnection);
}

void pfTestPostClick(PfWindow *client, int id, int x, int y, bool doubleClick) {
    PfFormClient *c = formClient(client);
    if (!c) return;
    QPointer<PfFormClient> guard(c);
    QMetaObject::invokeMethod(
        qApp,
        [guard, id, x, y, doubleClick] {
            if (!guard) return;
            QWidget *w = guard->control(id);
            if (!w) return;
            // A negative x or y means the middle of the control.
            QPoint at = x < 0 || y < 0 ? w->rect().center() : QPoint(x, y);
            // A real click reaches the innermost widget, such as a list's viewport, so that one is
            // looked up and the point converted to its coordinates.
            QWidget *target = w->childAt(at);
            if (!target) target = w;
            QPoint local = target->mapFrom(w, at);
            QPoint global = target->mapToGlobal(local);
            // Mouse events sent by hand do not move the focus as real ones do, so it is set here
            // first, in keeping with the focus policy.
            if (target->focusPolicy() & Qt::ClickFocus) target->setFocus(Qt::MouseFocusReason);
            else if (w->focusPolicy() & Qt::ClickFocus) w->setFocus(Qt::MouseFocusReason);
            QPointer<QWidget> still(target);
            // Each event checks that the target still exists, because the handler of the one
            // before may have closed the form.
            auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
                if (!still) return;
                QMouseEvent e(type, QPointF(local), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &e);
            };
            send(QEvent::MouseButtonPress, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
            if (doubleClick) {
                send(QEvent::MouseButtonDblClick, Qt::LeftButton);
                send(QEvent::MouseButtonRelease, Qt::NoButton);
            }
        },
        Qt::QueuedConnection);
}

// The part of an entry that can be seen, in the list box's own coordinates, ready to be used as a
// point for pfTestPostClick. It is empty when the entry does not exist or is scrolled out of view.
PfRect pfTestListEntryRect(PfWindow *client, int id, int index) {
    QListWidget *l = listOf(client, id);
    QListWidgetItem *item = l ? l->item(index) : nullptr;
    if (!item) return PfRect{0, 0, 0, 0};
    QRect r = l->visualItemRect(item).intersected(l->viewport()->rect());
    if (r.isEmpty()) return PfRect{0, 0, 0, 0};
    QPoint at = l->viewport()->mapTo(l, r.topLeft());
    return PfRect{at.x(), at.y(), r.width(), r.height()};
}

void pfTestPostCall(void (*fn)(void *), void *argument) { pfPostToGuiThread(fn, argument); }

// Renders the frame with its controls into a PNG file. The path is read in the local 8-bit
// encoding, and false is returned when the file cannot be written.
bool pfFormGrab(PfWindow *frame, const char *path) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget || !path) return false;
    return frame->widget->grab().save(QString::fromLocal8Bit(path), "PNG");
}
