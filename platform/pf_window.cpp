/*
 * Builds the program's windows out of Qt widgets: a frame widget that holds a client widget and
 * optional scroll bars, each of the two tied to a PfWindow record. Qt's events are translated into
 * message codes and handed to the client's procedure through PfWindow::deliver, whose answer
 * decides what happens next. Drawing goes into an image kept by the client widget; invalid areas
 * are first repainted by the procedure with pmPaint, then the image is copied to the screen. Other
 * threads reach a client by its data pointer, through g_owners and its lock. On destruction the
 * records go at once and the widgets later, so handlers here check self_ before using it.
 */
#include "platform/pf_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QPainter>
#include <QTimerEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/pf_system.h"
#include "platform/pf_text_qt.h"
#include "platform/pf_thread.h"
#include "platform/pf_window_qt.h"

namespace {
// The clients that other threads may post to, by the data they carry. A
// client leaves before its window goes, under the same lock as every post,
// so a post never reaches a client that is being destroyed.
std::mutex g_ownersLock;
std::unordered_map<const void *, PfWindow *> g_owners;

// Counts events whose sender still waits for an answer. It is atomic because an event may be made
// on one thread and answered on another.
std::atomic<int> g_awaited{0};

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::User + 17);

// A sender that waits is answered once: by the procedure, or with 0 when the
// event is dropped unhandled (Qt deletes the events of a receiver that goes).
class PostedEvent : public QEvent {
public:
    PostedEvent(int c, intptr_t a, intptr_t b, PfReplyFunc d, void *ctx)
        : QEvent(kPostedType), code(c), p1(a), p2(b), done(d), context(ctx) {
        if (done) ++g_awaited;
    }
    ~PostedEvent() override {
        pfHandOffReceive();  // dropped undelivered, perhaps on the way out
        finish(0);
    }
    PostedEvent(const PostedEvent &) = delete;
    PostedEvent &operator=(const PostedEvent &) = delete;
    void finish(intptr_t answer) {
        PfReplyFunc d = done;
        if (!d) return;
        // Cleared before the call, so the finish(0) in the destructor finds nothing left to answer
        // once the procedure has replied.
        done = nullptr;
        --g_awaited;
        d(context, answer);  // the sender may be gone right after this
    }
    int code;
    intptr_t p1, p2;

private:
    PfReplyFunc done;
    void *context;
};

// The caller holds g_ownersLock. The entry is removed only while it still names this client, since
// another client given the same data may have taken the key over.
void forgetOwner(PfWindow *client) {
    if (!client || !client->data) return;
    auto it = g_owners.find(client->data);
    if (it != g_owners.end() && it->second == client) g_owners.erase(it);
}

int modifiersOf(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::ShiftModifier) r |= pfShift;
    if (m & Qt::ControlModifier) r |= pfControl;
    if (m & Qt::AltModifier) r |= pfAlt;
    return r;
}

// Only keys without a character of their own, and Space, are named here. A letter gives None and
// is told by its character in keyEvent, which also turns None into Other when there is no
// character either.
PfKey keyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return: return PfKey::NewLine;
    case Qt::Key_Enter: return PfKey::Enter;
    case Qt::Key_F1: return PfKey::F1;
    case Qt::Key_F2: return PfKey::F2;
    case Qt::Key_F3: return PfKey::F3;
    case Qt::Key_F4: return PfKey::F4;
    case Qt::Key_F5: return PfKey::F5;
    case Qt::Key_F6: return PfKey::F6;
    case Qt::Key_F7: return PfKey::F7;
    case Qt::Key_F8: return PfKey::F8;
    case Qt::Key_F9: return PfKey::F9;
    case Qt::Key_F10: return PfKey::F10;
    case Qt::Key_F11: return PfKey::F11;
    case Qt::Key_F12: return PfKey::F12;
    case Qt::Key_Up: return PfKey::Up;
    case Qt::Key_Down: return PfKey::Down;
    case Qt::Key_Left: return PfKey::Left;
    case Qt::Key_Right: return PfKey::Right;
    case Qt::Key_Tab: return PfKey::Tab;
    case Qt::Key_Backtab: return PfKey::BackTab;
    case Qt::Key_Escape: return PfKey::Escape;
    case Qt::Key_Insert: return PfKey::Insert;
    case Qt::Key_Delete: return PfKey::Delete;
    case Qt::Key_Backspace: return PfKey::Backspace;
    case Qt::Key_Home: return PfKey::Home;
    case Qt::Key_End: return PfKey::End;
    case Qt::Key_PageUp: return PfKey::PageUp;
    case Qt::Key_PageDown: return PfKey::PageDown;
    case Qt::Key_Space: return PfKey::Space;
    default: return PfKey::None;
    }
}
}  // namespace

namespace {
// What the window manager put around the windows shown so far. Before the
// first has been framed, an estimate: a title bar a little taller than a line
// of the dialog font and a thin border; nothing where no window manager runs.
bool g_marginsKnown = false;
// One set serves all frames: the window measured last by learnMargins replaces the values of the
// one before. The order is left, top, right, bottom.
PfMargins g_margins{0, 0, 0, 0};

PfMargins estimatedMargins() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return PfMargins{0, 0, 0, 0};
    // With a font 18 pixels high the estimate is a top margin of 28 and 1 on the other sides.
    const int title = QFontMetrics(QApplication::font()).height() + 10;
    return PfMargins{1, title, 1, 1};
}

QRect freeArea(const QWidget *w) {
    // Falls back from the widget's screen to the primary one, then to a fixed rectangle, so
    // callers need no case for a missing screen.
    QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

PfMargins pfFrameMargins() { return g_marginsKnown ? g_margins : estimatedMargins(); }

// Shrinks a window to the free area of its screen, frame included, and then moves it inside. With
// an area 1000 wide starting at 0 and side margins of 1, a window 1200 wide becomes 998 wide and
// is placed at x = 1. Frameless, maximized, full-screen and minimized windows are left alone.
void pfFitTopLevel(QWidget *w) {
    if (!w || !w->isWindow() || (w->windowFlags() & Qt::FramelessWindowHint)) return;
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QRect area = freeArea(w);
    const PfMargins m = pfFrameMargins();
    const QRect g = w->geometry();
    const int maxW = std::max(1, area.width() - m.left - m.right);
    const int maxH = std::max(1, area.height() - m.top - m.bottom);
    // The widget's minimum size is respected, but is itself capped by the area, so a large minimum
    // cannot push the window off the screen.
    const int nw = std::max(std::min(g.width(), maxW), std::min(w->minimumWidth(), maxW));
    const int nh = std::max(std::min(g.height(), maxH), std::min(w->minimumHeight(), maxH));
    // The title bar first: a frame too large for the area keeps its top-left corner on it.
    const int x = std::max(std::min(g.x(), area.x() + area.width() - m.right - nw), area.x() + m.left);
    const int y = std::max(std::min(g.y(), area.y() + area.height() - m.bottom - nh), area.y() + m.top);
    if (QRect(x, y, nw, nh) != g) w->setGeometry(x, y, nw, nh);
}

void pfFitShownTopLevel(QWidget *w) {
    // Not at once: until the window manager has placed it, a new window's
    // geometry is not where it will be, and a move would pin it there.
    QPointer<QWidget> self(w);
    for (int ms : {50, 250})
        QTimer::singleShot(ms, w, [self] {
            if (self && self->isVisible()) pfFitTopLevel(self);
        });
}
// ---------------------------------------------------------------------------

PfClientWidget::PfClientWidget(PfWindow *self, QWidget *parent) : QWidget(parent), self_(self) {
    // The paint handler covers all exposed pixels from the image, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt would report moves only while a button is held, and pmMouseMove would
    // be missing in between.
    setMouseTracking(true);
    setAcceptDrops(true);
}

// All or nothing: a single URL that is not a local file refuses the whole drop, and so does an
// empty list.
bool PfClientWidget::dropInfo(const QDropEvent *e, PfDropInfo *info) const {
    const QMimeData *m = e->mimeData();
    if (!m || !m->hasUrls()) return false;
    for (const QUrl &u : m->urls()) {
        if (!u.isLocalFile()) return false;
        info->paths.push_back(pfFromQString(u.toLocalFile()));
    }
    info->modifiers = modifiersOf(e->modifiers());
    return !info->paths.empty();
}

// The program's timer ids are mapped to the ids Qt hands out. Setting an id again replaces its
// timer, and a period of 0 or less just stops it.
void PfClientWidget::setTimer(int id, int periodMs) {
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        killTimer(it->second);
        timers_.erase(it);
    }
    if (periodMs > 0) timers_[id] = startTimer(periodMs);
}

void PfClientWidget::timerEvent(QTimerEvent *e) {
    for (auto &[id, qtId] : timers_)
        if (qtId == e->timerId()) {
            // The procedure may set or stop timers here, which changes timers_ under the loop. The
            // return right after keeps the iterator from being used again.
            if (self_) self_->deliver(pmTimer, id, 0, nullptr);
            return;
        }
    QWidget::timerEvent(e);
}

void PfClientWidget::wheelEvent(QWheelEvent *e) {
    wheel(e->angleDelta(), e->modifiers());
    e->accept();
}

// Turns wheel movement into line-scroll messages, 120 units to a notch. What does not fill a notch
// stays in wheelRest_ for the next event: three moves of 50 make 150, which is one notch with 30
// left over. At 3 lines per notch that sends three line messages and then one scEndScroll.
void PfClientWidget::wheel(QPoint angle, Qt::KeyboardModifiers modifiers) {
    if (!self_) return;
    // Shift turns the wheel sideways, as a second wheel would.
    if ((modifiers & Qt::ShiftModifier) && angle.x() == 0) angle = QPoint(angle.y(), 0);
    wheelRest_ += angle;
    const int perNotch = std::max(1, QApplication::wheelScrollLines());
    for (int axis = 0; axis < 2; ++axis) {
        int &rest = axis ? wheelRest_.ry() : wheelRest_.rx();
        const int notches = rest / 120;
        if (notches == 0) continue;
        rest -= notches * 120;
        // Turning away from the user (positive) scrolls up or left.
        const int cmd = notches > 0 ? scLineUp : scLineDown;
        const int msg = axis ? pmVScroll : pmHScroll;
        // self_ is tested at each step because the procedure may destroy the window while it
        // handles a line message. The widget itself outlives that, as its deletion is deferred.
        for (int i = 0, n = std::abs(notches) * perNotch; i < n && self_; ++i) self_->deliver(msg, cmd, 0, nullptr);
        if (self_) self_->deliver(msg, scEndScroll, 0, nullptr);
    }
}

void PfClientWidget::dragEnterEvent(QDragEnterEvent *e) { dragMoveEvent(e); }

void PfClientWidget::dragMoveEvent(QDragMoveEvent *e) {
    PfDropInfo info;
    // A nonzero answer from the procedure accepts the drag at this position. Entering asks the
    // same question, through dragEnterEvent.
    if (self_ && dropInfo(e, &info) && self_->deliver(pmDragOver, 0, 0, &info)) e->acceptProposedAction();
    else e->ignore();
}

void PfClientWidget::dropEvent(QDropEvent *e) {
    PfDropInfo info;
    if (!self_ || !dropInfo(e, &info)) return;
    e->acceptProposedAction();
    self_->deliver(pmDrop, 0, 0, &info);
}

// Brings the image to the size imageSize() asks for. The old pixels keep their place from the
// top-left corner and new space starts white, so what was drawn before survives a resize.
void PfClientWidget::ensureImage() {
    const QSize want = imageSize();
    if (image_.size() == want) return;
    QImage next(want, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

QImage &PfClientWidget::backingImage() {
    ensureImage();
    return image_;
}

// A true result tells the caller to draw nothing. The whole client is then marked invalid, so that
// the skipped drawing is made up by a full repaint if the window is seen later.
bool PfClientWidget::drawingLeftOut() {
    if (!pfNoOneSees()) return false;
    invalid_ = QRegion(rect());
    pixelsLeftOut_ = true;
    return true;
}

void PfClientWidget::invalidate(const QRegion &r) {
    invalid_ += r.intersected(rect());
    // Qt gets one enclosing rectangle, which may be larger than the region. That costs no extra
    // painting by the procedure, because paintEvent asks it only for what is in invalid_; the rest
    // is copied from the image.
    update(r.boundingRect());
}

// Scrolling carries stale pixels along, so the record of what is stale must move with them. If
// rows 50 to 59 of an area are invalid and it scrolls by dy = -10, rows 40 to 49 are invalid
// afterwards. What leaves the area is dropped.
void PfClientWidget::moveInvalid(const QRect &area, int dx, int dy) {
    const QRegion inside = invalid_.intersected(area);
    if (inside.isEmpty()) return;
    invalid_ -= inside;
    invalid_ += inside.translated(dx, dy).intersected(area);
}

void PfClientWidget::paintEvent(QPaintEvent *e) {
    const bool leftOut = pfNoOneSees();
    if (!leftOut) ensureImage();
    if (!leftOut && pixelsLeftOut_) {
        // Someone looks after all: what was left out is painted next.
        pixelsLeftOut_ = false;
        invalid_ = QRegion(rect());
        update();
    }
    QRegion todo = invalid_.intersected(e->region());
    if (!todo.isEmpty()) {
        // Taken out before the procedure runs, so that anything it invalidates while painting
        // stays recorded for the next paint.
        invalid_ -= todo;
        PfPaintInfo info;
        // A region cut up by many scrolls is shown as one rectangle: a window
        // may take only so many rectangles of one paint.
        if (todo.rectCount() > kPfPaintRectsMax) todo = todo.boundingRect();
        for (const QRect &r : todo) info.rects.push_back(PfRect{r.x(), r.y(), r.width(), r.height()});
        if (self_) self_->deliver(pmPaint, 0, 0, &info);
    }
    if (leftOut) {
        // The procedure was still asked to paint, but its pixels went nowhere, so everything
        // counts as invalid again.
        invalid_ = QRegion(rect());
        pixelsLeftOut_ = true;
        return;
    }
    QPainter p(this);
    // The screen is filled from the image alone; the procedure's drawing has to be in it by now.
    for (const QRect &r : e->region()) p.drawImage(r.topLeft(), image_, r);
}

void PfClientWidget::resizeEvent(QResizeEvent *) {
    if (!pfNoOneSees()) ensureImage();
    // A new size makes the whole client invalid, not just the added strip, since the contents may
    // depend on the size. The procedure hears of it only when both sides are above zero.
    invalid_ = QRegion(rect());
    if (self_ && width() > 0 && height() > 0) self_->deliver(pmSize, width(), height(), nullptr);
}

void PfClientWidget::keyEvent(QKeyEvent *e, bool release) {
    if (!self_) return;
    PfKeyInfo k{};
    k.key = keyOf(e->key());
    k.release = release;
    k.modifiers = modifiersOf(e->modifiers());
    QString t = e->text();
    // Control codes and 0x7F are not passed on as characters. Ctrl+A, whose text is code 1,
    // therefore arrives without a character, and as PfKey::Other because keyOf does not name it.
    if (!t.isEmpty() && t.at(0).unicode() >= 0x20 && t.at(0).unicode() != 0x7F) {
        std::string bytes = pfFromQString(t.left(1));
        if (!bytes.empty()) {
            k.hasCharacter = true;
            k.character = static_cast<uint8_t>(bytes[0]);
        }
    } else if (k.key == PfKey::Enter || k.key == PfKey::NewLine) {
        k.hasCharacter = true;
        k.character = '\r';
    }
    if (k.key == PfKey::None && e->key() != 0 && !k.hasCharacter) k.key = PfKey::Other;
    // Pressing F1 is sent as pmHelp in place of pmChar; its release still goes out as an ordinary
    // pmChar.
    if (k.key == PfKey::F1 && !release) {
        self_->deliver(pmHelp, 0, 0, nullptr);
        return;
    }
    // A key the procedure answers with 0 is ignored, so Qt offers it to the parent widget.
    if (!self_->deliver(pmChar, 0, 0, &k)) e->ignore();
}

void PfClientWidget::keyPressEvent(QKeyEvent *e) { keyEvent(e, false); }
void PfClientWidget::keyReleaseEvent(QKeyEvent *e) { keyEvent(e, true); }

bool PfClientWidget::event(QEvent *e) {
    if (e->type() == kPostedType) {
        auto *pe = static_cast<PostedEvent *>(e);
        // The procedure may destroy this window: nothing of it is touched after.
        pe->finish(self_ ? self_->deliver(pe->code, pe->p1, pe->p2, nullptr) : 0);
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Tab belongs to the window, not to Qt's focus chain.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QWidget::event(e);
}

void PfClientWidget::mouseEvent(QMouseEvent *e, PfMouseAction action) {
    if (!self_) return;
    PfMouseInfo m{};
    switch (e->button()) {
    case Qt::LeftButton: m.button = 1; break;
    case Qt::RightButton: m.button = 2; break;
    case Qt::MiddleButton: m.button = 3; break;
    default: m.button = 0; break;
    }
    m.action = action;
    QPoint pos = e->position().toPoint();
    m.x = pos.x();
    // The procedure's y counts upwards from the bottom row, Qt's downwards from the top: in a
    // client 100 high, Qt's y = 0 becomes 99 and 99 becomes 0. While the mouse is captured, values
    // can lie outside the client.
    m.y = height() - 1 - pos.y();
    m.modifiers = modifiersOf(e->modifiers());
    self_->deliver(action == PfMouseAction::Move ? pmMouseMove : pmButton, 0, 0, &m);
}

void PfClientWidget::mousePressEvent(QMouseEvent *e) { mouseEvent(e, PfMouseAction::Down); }
void PfClientWidget::mouseReleaseEvent(QMouseEvent *e) { mouseEvent(e, PfMouseAction::Up); }
void PfClientWidget::mouseDoubleClickEvent(QMouseEvent *e) { mouseEvent(e, PfMouseAction::DoubleClick); }
void PfClientWidget::mouseMoveEvent(QMouseEvent *e) { mouseEvent(e, PfMouseAction::Move); }

// ---------------------------------------------------------------------------

PfFrameWidget::PfFrameWidget(PfWindow *self) : QWidget(nullptr), self_(self) {}

void PfFrameWidget::closeEvent(QCloseEvent *e) {
    // The layer decides whether and how a window closes.
    e->ignore();
    if (self_ && self_->client) self_->client->deliver(pmClose, 0, 0, nullptr);
}

void PfFrameWidget::learnMargins() {
    if (!isWindow() || !isVisible() || (windowFlags() & Qt::FramelessWindowHint)) return;
    const QRect f = frameGeometry(), g = geometry();
    // Equal rectangles mean that the window manager has not framed the window yet, so there is
    // nothing to learn and the estimate stays in use.
    if (f == g) return;
    // Each margin is the distance from the outer frame to the widget: a frame at 100,100 around a
    // widget at 101,128 gives left 1 and top 28.
    g_margins = PfMargins{g.x() - f.x(), g.y() - f.y(), f.right() - g.right(), f.bottom() - g.bottom()};
    g_marginsKnown = true;
}

void PfFrameWidget::fitOnScreen() {
    // Measured first, so that the fit below works with the real margins as soon as they exist.
    learnMargins();
    pfFitTopLevel(this);
}

void PfFrameWidget::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!fitPending_ || !isWindow()) return;
    // Cleared at once, so only the first show after a request fits the window; later shows leave
    // it where the user put it.
    fitPending_ = false;
    fitOnScreen();
    // The window manager frames the window after it is mapped: fit again once
    // the title bar's real height is known.
    QPointer<PfFrameWidget> self(this);
    for (int ms : {50, 250})
        QTimer::singleShot(ms, this, [self] {
            if (self && self->isVisible()) self->fitOnScreen();
        });
}

void PfFrameWidget::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    learnMargins();
}

void PfFrameWidget::moveEvent(QMoveEvent *) {
    learnMargins();
    // The message carries no position. The procedure can ask pfClientScreenRect for it.
    if (self_ && self_->client) self_->client->deliver(pmMove, 0, 0, nullptr);
}

void PfFrameWidget::changeEvent(QEvent *e) {
    if (e->type() == QEvent::WindowStateChange && self_ && self_->client) {
        bool minimized = windowState() & Qt::WindowMinimized;
        bool was = static_cast<QWindowStateChangeEvent *>(e)->oldState() & Qt::WindowMinimized;
        // Only a change into or out of the minimized state is reported; maximizing alone sends
        // nothing.
        if (minimized != was) self_->client->deliver(pmMinimize, minimized ? 1 : 0, 0, nullptr);
    }
    QWidget::changeEvent(e);
}

bool PfFrameWidget::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
        bool on = e->type() == QEvent::WindowActivate;
        // activeSent holds the last state told to the client, so the same state is not sent twice
        // in a row.
        if (self_ && self_->client && on != self_->activeSent) {
            self_->activeSent = on;
            self_->client->deliver(pmActivate, on ? 1 : 0, 0, nullptr);
        }
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------------------

intptr_t PfWindow::deliver(int code, intptr_t p1, intptr_t p2, const void *data) {
    // pfFrameDestroy clears proc before it lets go of the widgets, so a message that comes after
    // pmDestroy ends here with 0.
    if (!proc) return 0;
    PfMessage m{code, p1, p2, data};
    return proc(this, m);
}

// Makes the two records and their widgets, and sends pmCreate before returning. Only the client
// gets the procedure; the frame holds the specification, the scroll bars and their thumb sizes.
// The window stays hidden until pfWindowShow, and the result must be given back with
// pfFrameDestroy. Without a QApplication nothing is made and the result is null.
PfWindow *pfFrameCreate(const PfFrameSpec &spec, PfWinProc clientProc, void *clientData, PfWindow **clientOut) {
    if (!QApplication::instance()) return nullptr;
    auto *frame = new PfWindow;
    auto *client = new PfWindow;
    frame->isFrame = true;
    frame->client = client;
    client->frame = frame;
    client->proc = clientProc;
    frame->spec = spec;
    pfWindowSetData(client, clientData);

    auto *fw = new PfFrameWidget(frame);
    frame->widget = fw;
    Qt::WindowFlags flags = Qt::Window;
    // Without controls the window is a bare tool window, with no title bar or border from the
    // window manager.
    if (!spec.controls) flags = Qt::Tool | Qt::FramelessWindowHint;
    fw->setWindowFlags(flags);
    fw->setWindowTitle(pfToQString(spec.title.c_str()));

    auto *grid = new QGridLayout(fw);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *cw = new PfClientWidget(client, fw);
    client->widget = cw;
    grid->addWidget(cw, 0, 0);
    auto makeBar = [frame, client, fw](bool vertical) {
        auto *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, fw);
        // An empty range lets the thumb fill the bar until pfScrollBarSet gives real values.
        bar->setRange(0, 0);
        bar->setPageStep(1000);
        int msg = vertical ? pmVScroll : pmHScroll;
        // The window decides where it scrolls to: a request goes to its
        // procedure and the bar is set from the answer.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, fw, [frame, client, bar, msg, vertical](int action) {
            // pfScrollBarSet raises this flag while it changes the bar, so its own changes are not
            // taken for requests by the user.
            if (frame->settingBars) return;
            int thumb = vertical ? frame->vThumb : frame->hThumb;
            int span = 1000 - thumb;
            // Qt has already moved sliderPosition by the action here, so this is the place asked
            // for, in thousandths of the travel. With a thumb of 200 the travel is 800, and
            // position 400 gives 500. A thumb of 1000 leaves no travel, and the value is 0.
            int value = span > 0 ? bar->sliderPosition() * 1000 / span : 0;
            int cmd = 0;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: cmd = scLineUp; break;
            case QAbstractSlider::SliderSingleStepAdd: cmd = scLineDown; break;
            case QAbstractSlider::SliderPageStepSub: cmd = scPageUp; break;
            case QAbstractSlider::SliderPageStepAdd: cmd = scPageDown; break;
            case QAbstractSlider::SliderMove: cmd = scTrack; break;
            default: return;
            }
            client->deliver(msg, cmd, value, nullptr);
            // Qt applies the action after this signal: let it apply the value the window set.
            if (cmd != scTrack) bar->setSliderPosition(bar->value());
        });
        // Dragging sends scTrack many times; letting go sends the final position once, under its
        // own code.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, fw, [frame, client, bar, msg, vertical] {
            int thumb = vertical ? frame->vThumb : frame->hThumb;
            int span = 1000 - thumb;
            int value = span > 0 ? bar->sliderPosition() * 1000 / span : 0;
            client->deliver(msg, scSliderReleased, value, nullptr);
        });
        return bar;
    };
    if (spec.vScroll) {
        frame->vbar = makeBar(true);
        grid->addWidget(frame->vbar, 0, 1);
    }
    if (spec.hScroll) {
        frame->hbar = makeBar(false);
        grid->addWidget(frame->hbar, 1, 0);
    }
    if (!spec.sizeable && spec.controls) fw->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    if (spec.controls) {
        QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                       : QRect(0, 0, 1024, 768);
        // Starts at two thirds of the free area each way: 1920 by 1080 gives 1280 by 720.
        fw->resize(avail.width() * 2 / 3, avail.height() * 2 / 3);
    }
    // The client has its real size from the start, shown or not.
    grid->activate();
    // Stored before pmCreate is sent, so the procedure can already use the caller's variable
    // during that message.
    if (clientOut) *clientOut = client;
    client->deliver(pmCreate, 0, 0, nullptr);
    return frame;
}

// Takes the frame itself, unlike most calls here, which accept either record. Both records are
// deleted before it returns, so neither pointer may be used afterwards.
void pfFrameDestroy(PfWindow *frame) {
    if (!frame) return;
    PfWindow *client = frame->client;
    {
        // Held only for the removal. The procedure and the replies further down run without it, so
        // they can call pfPostToOwner, which takes the same lock and would otherwise block
        // forever.
        std::lock_guard<std::mutex> lock(g_ownersLock);
        forgetOwner(client);
    }
    if (client) {
        // The last message the procedure gets. It is sent while both records and widgets still
        // exist, so the handler can still use them.
        client->deliver(pmDestroy, 0, 0, nullptr);
        client->proc = nullptr;
    }
    frame->proc = nullptr;
    // Widgets may be inside one of their own event handlers: let Qt delete them,
    // cut loose from the records that go now. What was posted to the client
    // is dropped, which answers its waiting senders with 0.
    if (client && client->widget) {
        static_cast<PfClientWidget *>(client->widget)->detach();
        QCoreApplication::removePostedEvents(client->widget);
    }
    if (frame->widget) {
        static_cast<PfFrameWidget *>(frame->widget)->detach();
        frame->widget->hide();
        // The client widget and the scroll bars are children of the frame widget and go with it.
        frame->widget->deleteLater();
    }
    delete client;
    delete frame;
}

void pfWindowSetData(PfWindow *w, void *data) {
    if (!w) return;
    // A frame's data is only stored. It is not entered in g_owners, so other threads cannot post
    // by it.
    if (w->isFrame) {
        w->data = data;
        return;
    }
    std::lock_guard<std::mutex> lock(g_ownersLock);
    // Must come before the data changes, because the old entry is looked up by the old pointer.
    forgetOwner(w);
    w->data = data;
    if (!data) return;
    try {
        // If another client already uses this data, the entry moves to this one, and posts to that
        // owner arrive here from now on. Null data registers nothing.
        g_owners[data] = w;
    } catch (const std::bad_alloc &) {
        // Unreachable from other threads then; the window itself still works.
    }
}

void *pfWindowData(PfWindow *w) { return w ? w->data : nullptr; }
// This and pfClientOf turn either record of a window into the one needed. The calls below start
// with one of them, so they take a frame or a client alike, and null stays null.
PfWindow *pfFrameOf(PfWindow *client) { return client ? (client->isFrame ? client : client->frame) : nullptr; }
PfWindow *pfClientOf(PfWindow *frame) { return frame ? (frame->isFrame ? frame->client : frame) : nullptr; }

void pfWindowSetTitle(PfWindow *frame, const char *title) {
    frame = pfFrameOf(frame);
    if (frame && frame->widget) frame->widget->setWindowTitle(pfToQString(title ? title : ""));
}

std::string pfWindowTitle(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->widget ? pfFromQString(frame->widget->windowTitle()) : std::string();
}

void pfWindowShow(PfWindow *frame, bool visible) {
    frame = pfFrameOf(frame);
    if (frame && frame->widget) frame->widget->setVisible(visible);
}

bool pfWindowVisible(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->widget && frame->widget->isVisible();
}

void pfWindowActivate(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return;
    frame->widget->raise();
    frame->widget->activateWindow();
}

bool pfWindowIsActive(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->widget && frame->widget->isActiveWindow();
}

bool pfWindowHasHScroll(PfWindow *frame) { frame = pfFrameOf(frame); return frame && frame->hbar; }
bool pfWindowHasVScroll(PfWindow *frame) { frame = pfFrameOf(frame); return frame && frame->vbar; }
bool pfWindowSizeable(PfWindow *frame) { frame = pfFrameOf(frame); return frame && frame->spec.controls && frame->spec.sizeable; }

// Screen coordinates with y counting downwards from the top, unlike the y of mouse messages.
PfRect pfClientScreenRect(PfWindow *client) {
    client = pfClientOf(client);
    if (!client || !client->widget) return PfRect{0, 0, 0, 0};
    QPoint tl = client->widget->mapToGlobal(QPoint(0, 0));
    return PfRect{tl.x(), tl.y(), client->widget->width(), client->widget->height()};
}

namespace {
// A hidden frame lays out its children only when shown, so sizes read before
// then are stale: lay it out now. Not again from inside a layout pass.
void layOutNow(QWidget *fw) {
    // Activating a layout can resize the client, which sends pmSize; a procedure that asks for
    // sizes then would come back here. The flag ends that loop and leaves the running pass to
    // finish.
    static bool busy = false;
    if (busy || !fw || !fw->layout()) return;
    busy = true;
    fw->layout()->invalidate();
    fw->layout()->activate();
    busy = false;
}
}  // namespace

// Places the window so that its client area covers r, by working back from where the client sits
// in the frame. With a menu bar of 25 above it and a scroll bar of 15 beside it, asking for 400 by
// 300 at 100,100 sets the frame to 415 by 325 at 100,75.
void pfClientSetScreenRect(PfWindow *client, const PfRect &r) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    QWidget *fw = client->frame->widget;
    QWidget *cw = client->widget;
    // The window manager's decorations lie outside the frame's geometry; the
    // menu bar's height may depend on the width, so measure again after each try.
    layOutNow(fw);
    for (int tries = 0; tries < 3; ++tries) {
        QPoint offset = cw->mapTo(fw, QPoint(0, 0));
        QSize extra = fw->size() - cw->size();
        fw->setGeometry(r.x - offset.x(), r.y - offset.y(), r.w + extra.width(), r.h + extra.height());
        layOutNow(fw);
        // Done when the size is right and the client has not shifted within the frame. If the menu
        // bar changed its height with the new width, the next try uses the new offset.
        if (cw->size() == QSize(r.w, r.h) && cw->mapTo(fw, QPoint(0, 0)) == offset) break;
    }
    // The screen has the last word, so the client may end up smaller than r or elsewhere. The fit
    // is asked for again at the next show, when the real frame can be measured.
    pfFitTopLevel(fw);
    static_cast<PfFrameWidget *>(fw)->fitWhenShown();
    layOutNow(fw);
}

int pfClientWidth(PfWindow *client) { client = pfClientOf(client); return client && client->widget ? client->widget->width() : 0; }
int pfClientHeight(PfWindow *client) { client = pfClientOf(client); return client && client->widget ? client->widget->height() : 0; }

// The value is in thousandths of the travel and the thumb in thousandths of the whole bar. A thumb
// of 250 with value 500 gives the range 0 to 750 and the position 375. Values out of range are
// clamped, and a window without that bar ignores the call.
void pfScrollBarSet(PfWindow *frame, bool vertical, int value, int thumb) {
    frame = pfFrameOf(frame);
    if (!frame) return;
    QScrollBar *bar = vertical ? frame->vbar : frame->hbar;
    if (!bar) return;
    thumb = std::clamp(thumb, 1, 1000);
    value = std::clamp(value, 0, 1000);
    (vertical ? frame->vThumb : frame->hThumb) = thumb;
    frame->settingBars = true;
    bar->setRange(0, 1000 - thumb);
    bar->setPageStep(thumb);
    bar->setValue(value * (1000 - thumb) / 1000);
    frame->settingBars = false;
}

void pfScrollBarGet(PfWindow *frame, bool vertical, int *value, int *thumb) {
    frame = pfFrameOf(frame);
    QScrollBar *bar = frame ? (vertical ? frame->vbar : frame->hbar) : nullptr;
    int t = frame ? (vertical ? frame->vThumb : frame->hThumb) : 1000;
    int span = 1000 - t;
    // The inverse of pfScrollBarSet, rounded down both ways, so a value may come back one lower:
    // with a thumb of 250, 333 is stored as 249 and read as 332.
    if (value) *value = bar && span > 0 ? bar->value() * 1000 / span : 0;
    if (thumb) *thumb = t;
}

// Shifts the pixels of an area by dx, dy and has only the uncovered strip repainted. Scrolling
// rows 0 to 99 by dy = -10 copies rows 10 to 99 onto 0 to 89 and invalidates rows 90 to 99.
void pfScrollPixels(PfWindow *client, const PfRect &area, int dx, int dy) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    auto *cw = static_cast<PfClientWidget *>(client->widget);
    // What a graphics space drew must be in the image before its pixels move,
    // and only one painter may work on it.
    if (cw->drawingLeftOut()) return;
    // Sent, not posted, so whoever still holds drawing for this image has handled the event before
    // the next line touches the pixels.
    QEvent willChange(kPfImageWillChange);
    QCoreApplication::sendEvent(cw, &willChange);
    QImage &img = cw->backingImage();
    QRect a = QRect(area.x, area.y, area.w, area.h).intersected(img.rect());
    if (a.isEmpty()) return;
    QRect src = a.translated(-dx, -dy).intersected(a);
    // A move by the whole area keeps nothing: copying an empty rectangle
    // would copy the whole image and paint it over the rest of the window.
    if (!src.isEmpty()) {
        // Copied out first, because source and target overlap in the same image.
        QImage moved = img.copy(src);
        QPainter p(&img);
        p.drawImage(src.topLeft() + QPoint(dx, dy), moved);
    }
    QRegion uncovered = QRegion(a) - QRegion(src.translated(dx, dy));
    // The older invalid parts move before the uncovered strip is added; the other way round, the
    // new strip would be shifted as well.
    cw->moveInvalid(a, dx, dy);
    cw->invalidate(uncovered);
    // The whole area must be shown afresh, though most of it comes from the image without a
    // pmPaint.
    cw->update(a);
}

namespace {
// Menu bar and scroll bars: what the frame widget holds beside the client.
QSize innerExtra(PfWindow *frame) {
    if (!frame || !frame->widget || !frame->client || !frame->client->widget) return QSize(0, 0);
    layOutNow(frame->widget);
    return frame->widget->size() - frame->client->widget->size();
}
// Only a top-level window with controls has a title bar and border from the window manager; for
// others the margins count as 0.
bool decorated(PfWindow *frame) { return frame && frame->spec.controls && frame->widget && frame->widget->isWindow(); }
}  // namespace

// What to add to the client's width to get the full outer width: the scroll bar beside it plus the
// window manager's borders. The borders are an estimate until a window has been framed.
int pfFrameExtraWidth(PfWindow *frame) {
    frame = pfFrameOf(frame);
    const PfMargins m = decorated(frame) ? pfFrameMargins() : PfMargins{0, 0, 0, 0};
    return innerExtra(frame).width() + m.left + m.right;
}

int pfFrameExtraHeight(PfWindow *frame) {
    frame = pfFrameOf(frame);
    const PfMargins m = decorated(frame) ? pfFrameMargins() : PfMargins{0, 0, 0, 0};
    return innerExtra(frame).height() + m.top + m.bottom;
}

int pfFrameClientLeft(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget || !frame->client || !frame->client->widget) return 0;
    layOutNow(frame->widget);
    // Measured from the outer edge of the window manager's frame, not from the frame widget.
    return frame->client->widget->mapTo(frame->widget, QPoint(0, 0)).x() + (decorated(frame) ? pfFrameMargins().left : 0);
}

int pfFrameClientTop(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget || !frame->client || !frame->client->widget) return 0;
    layOutNow(frame->widget);
    return frame->client->widget->mapTo(frame->widget, QPoint(0, 0)).y() + (decorated(frame) ? pfFrameMargins().top : 0);
}

void pfClientResize(PfWindow *client, int width, int height) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    QWidget *fw = client->frame->widget;
    // Whatever surrounds the client is added so that the client itself gets the size asked for.
    // Unlike pfClientSetScreenRect, this makes one pass and does not fit the result to the screen.
    const QSize extra = innerExtra(client->frame);
    fw->resize(width + extra.width(), height + extra.height());
    layOutNow(fw);
}

bool pfWindowMinimized(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->widget && frame->widget->isMinimized();
}

void pfWindowMinimize(PfWindow *frame, bool minimized) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget) return;
    // Both calls also make a hidden window visible, and showNormal ends a maximized state too.
    if (minimized) frame->widget->showMinimized();
    else frame->widget->showNormal();
}

bool pfWindowMaximized(PfWindow *frame) {
    frame = pfFrameOf(frame);
    return frame && frame->widget && frame->widget->isMaximized();
}

uint64_t pfWindowSystemId(PfWindow *frame) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->widget || !frame->widget->isWindow()) return 0;
    // Asking for the id makes Qt create the native window if there is none yet.
    return static_cast<uint64_t>(frame->widget->winId());
}

std::string pfWindowSystemName() { return QGuiApplication::platformName().toStdString(); }

int64_t pfDisplayRequests() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c) return -1;
    // The sequence number of a request of no effect counts every request
    // before it; each of these asks adds one.
    static int64_t asked = 0;
    const int64_t sequence = xcb_no_operation(c).sequence;
    // Takes the requests made by this function back out. If 100 came before the first call, its
    // own is number 101 and the result is 100; after 5 more, the next is number 107 and the result
    // is 105. The value is -1 without an X11 connection.
    return sequence - ++asked;
}

PfRect pfScreenRect() {
    const QRect r = freeArea(nullptr);
    return PfRect{r.x(), r.y(), r.width(), r.height()};
}

void pfInvalidate(PfWindow *client, const PfRect *r) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    auto *cw = static_cast<PfClientWidget *>(client->widget);
    // A null rectangle stands for the whole client. The repaint comes later through paintEvent,
    // not during this call.
    cw->invalidate(r ? QRegion(r->x, r->y, r->w, r->h) : QRegion(cw->rect()));
}

// Draws straight into the image and has that part shown. Nothing is marked invalid, so the fill by
// itself causes no pmPaint.
void pfFillRect(PfWindow *client, const PfRect &r, uint32_t rgb) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    auto *cw = static_cast<PfClientWidget *>(client->widget);
    if (cw->drawingLeftOut()) return;
    QEvent willChange(kPfImageWillChange);
    QCoreApplication::sendEvent(cw, &willChange);
    QPainter p(&cw->backingImage());
    p.fillRect(QRect(r.x, r.y, r.w, r.h), QColor::fromRgb(rgb));
    p.end();
    cw->update(QRect(r.x, r.y, r.w, r.h));
}

uint32_t pfPixel(PfWindow *client, int x, int y) {
    client = pfClientOf(client);
    if (!client || !client->widget) return 0;
    auto *cw = static_cast<PfClientWidget *>(client->widget);
    QImage &img = cw->backingImage();
    if (!img.valid(x, y)) return 0;
    // The mask drops the alpha byte that the image stores with each pixel. Since 0 is also the
    // answer for a point outside the image, black and outside look the same.
    return img.pixel(x, y) & 0xFFFFFFu;
}

void pfSetFocus(PfWindow *client) {
    client = pfClientOf(client);
    if (client && client->widget) client->widget->setFocus(Qt::MouseFocusReason);
}

bool pfHasFocus(PfWindow *client) {
    client = pfClientOf(client);
    return client && client->widget && client->widget->hasFocus();
}

void pfCapture(PfWindow *client, bool on) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    // From here the client gets the mouse events even when the pointer is outside it, until the
    // matching call with on = false.
    if (on) client->widget->grabMouse();
    else client->widget->releaseMouse();
}

// Uses the record directly, without g_ownersLock, so the caller must know that the window still
// exists. True means queued, not handled, and no answer comes back.
bool pfPost(PfWindow *w, int code, intptr_t p1, intptr_t p2) {
    w = pfClientOf(w);
    if (!w || !w->widget || !QCoreApplication::instance()) return false;
    auto *e = new (std::nothrow) PostedEvent(code, p1, p2, nullptr, nullptr);
    if (!e) return false;
    // Must come before the post, so that the counter has grown by the time the event can be seen
    // in the queue.
    pfHandOffPublish();
    QCoreApplication::postEvent(w->widget, e);
    return true;
}

// Posts to whichever client carries this data. On false, done is not called and context stays with
// the caller. On true, done is called once, with the procedure's answer or with 0 if the window
// goes first; that may happen on the GUI thread before this call has even returned.
bool pfPostToOwner(const void *owner, int code, intptr_t p1, intptr_t p2, PfReplyFunc done, void *context) {
    if (!owner) return false;
    std::lock_guard<std::mutex> lock(g_ownersLock);
    auto it = g_owners.find(owner);
    if (it == g_owners.end() || !it->second->widget || !QCoreApplication::instance()) return false;
    auto *e = new (std::nothrow) PostedEvent(code, p1, p2, done, context);
    if (!e) return false;
    pfHandOffPublish();
    // The lock is still held here, so the client cannot leave g_owners between the lookup and the
    // post. Qt owns the event from now on.
    QCoreApplication::postEvent(it->second->widget, e);
    return true;
}

int pfAwaitedCount() { return g_awaited.load(); }

void pfTimerSet(PfWindow *client, int id, int periodMs) {
    client = pfClientOf(client);
    if (client && client->widget) static_cast<PfClientWidget *>(client->widget)->setTimer(id, periodMs);
}

void pfSimulateWheel(PfWindow *client, int horizontal, int vertical, int modifiers) {
    client = pfClientOf(client);
    if (!client || !client->widget) return;
    Qt::KeyboardModifiers m;
    if (modifiers & pfShift) m |= Qt::ShiftModifier;
    if (modifiers & pfControl) m |= Qt::ControlModifier;
    if (modifiers & pfAlt) m |= Qt::AltModifier;
    // Takes the same path as a real wheel, including the remainder kept in wheelRest_, so 120 is
    // one notch and smaller steps add up over several calls.
    static_cast<PfClientWidget *>(client->widget)->wheel(QPoint(horizontal, vertical), m);
}

intptr_t pfSimulateDrag(PfWindow *client, const PfDropInfo &info, bool drop) {
    client = pfClientOf(client);
    // Goes straight to the procedure with the given paths, without the check for local files that
    // a real drag passes, and returns its answer.
    return client ? client->deliver(drop ? pmDrop : pmDragOver, 0, 0, &info) : 0;
}

intptr_t pfSend(PfWindow *w, int code, intptr_t p1, intptr_t p2, const void *data) {
    if (!w) return 0;
    // Runs the procedure at once on the calling thread, where pfPost would queue. The record is
    // used as given: a frame from pfFrameCreate has no procedure and answers 0.
    return w->deliver(code, p1, p2, data);
}

int pfRunLoop() {
    if (!QCoreApplication::instance()) return -1;
    // Returns when the loop is told to exit, with 0 after pfPostQuit; -1 above means there was no
    // application to run.
    return QCoreApplication::exec();
}

// The exit is queued behind the events already waiting, so they are handled first. Calling exit
// directly before the loop runs would have no effect.
void pfPostQuit() {
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void pfProcessEvents() {
    if (!QCoreApplication::instance()) return;
    // Messages already posted are delivered first, then other pending events are handled for up to
    // 50 ms. Procedures run inside this call, so the caller's windows may have changed or gone
    // when it returns.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
