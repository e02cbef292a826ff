#pragma once
// The Qt side of platform windows, for other platform sources only.
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <map>
#include <vector>

#include "platform/pf_menu.h"
#include "platform/pf_window.h"

class QScrollBar;
class QMenuBar;
class QMenu;
class QAction;
class QShortcut;
class QKeyEvent;
class QMouseEvent;

struct PfWindow {
    bool isFrame = false;
    QWidget *widget = nullptr;
    PfWindow *frame = nullptr;   // for a client
    PfWindow *client = nullptr;  // for a frame
    PfWinProc proc = nullptr;
    void *data = nullptr;
    PfFrameSpec spec;
    QScrollBar *hbar = nullptr;
    QScrollBar *vbar = nullptr;
    bool activeSent = false;
    int hThumb = 1000, vThumb = 1000;
    bool settingBars = false;  // our own updates of a bar are no requests
    QMenuBar *menuBar = nullptr;
    std::map<int, QAction *> actions;  // menu items by command id
    std::map<int, QMenu *> dropDowns;  // drop-downs by title id
    std::vector<QShortcut *> shortcuts;
    std::vector<PfAccel> accels;

    intptr_t deliver(int code, intptr_t p1, intptr_t p2, const void *data);
};

// Sent to a client before the platform itself changes its backing image
// (scrolling pixels, filling): a graphics space drawing there ends its painter first.
inline const QEvent::Type kPfImageWillChange = static_cast<QEvent::Type>(QEvent::User + 18);

// The client keeps a backing image: the layer draws into it at any time, and
// painting only shows it. What needs the layer's own repaint is kept apart.
class PfClientWidget : public QWidget {
public:
    PfClientWidget(PfWindow *self, QWidget *parent);
    QImage &backingImage();
    // The size the backing image has whenever it is drawn on: the widget's.
    QSize imageSize() const { return size().expandedTo(QSize(1, 1)); }
    void invalidate(const QRegion &r);
    // Pixels of an area moved by dx, dy: what still waits for its repaint moves with them.
    void moveInvalid(const QRect &area, int dx, int dy);
    void detach() { self_ = nullptr; }
    void setTimer(int id, int periodMs);
    // Where no one can see the window (pfNoOneSees), its pixels are left out:
    // no backing image is made and nothing is drawn on it, and the whole of it
    // waits for the layer's repaint should anyone look after all. Paint
    // messages still reach the layer as they would.
    bool drawingLeftOut();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

public:
    // Wheel turns in eighths of a degree, as scroll requests of the window.
    void wheel(QPoint angle, Qt::KeyboardModifiers modifiers);

private:
    QPoint wheelRest_;  // turns smaller than a line, kept for the next event
    bool dropInfo(const QDropEvent *e, PfDropInfo *info) const;
    void ensureImage();
    void keyEvent(QKeyEvent *e, bool release);
    void mouseEvent(QMouseEvent *e, PfMouseAction action);
    PfWindow *self_;
    QImage image_;
    QRegion invalid_;
    bool pixelsLeftOut_ = false;
    std::map<int, int> timers_;  // our id -> Qt's timer id
};

class PfFrameWidget : public QWidget {
public:
    explicit PfFrameWidget(PfWindow *self);
    void detach() { self_ = nullptr; }

    // Keep the frame, title bar and border included, inside the screen's
    // free area, now and again once the window manager has framed it.
    void fitOnScreen();
    void fitWhenShown() { fitPending_ = true; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

private:
    void learnMargins();
    PfWindow *self_;
    bool fitPending_ = true;
};

// Moves and sizes a top-level widget so that its frame, the window manager's
// title bar and border included, lies inside the screen's free area.
void pfFitTopLevel(QWidget *w);
// The same for a window just shown, once the window manager has framed and
// placed it.
void pfFitShownTopLevel(QWidget *w);
