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

// The client keeps a backing image: the layer draws into it at any time, and
// painting only shows it. What needs the layer's own repaint is kept apart.
class PfClientWidget : public QWidget {
public:
    PfClientWidget(PfWindow *self, QWidget *parent);
    QImage &backingImage();
    void invalidate(const QRegion &r);
    void detach() { self_ = nullptr; }
    void setTimer(int id, int periodMs);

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

private:
    bool dropInfo(const QDropEvent *e, PfDropInfo *info) const;
    void ensureImage();
    void keyEvent(QKeyEvent *e, bool release);
    void mouseEvent(QMouseEvent *e, PfMouseAction action);
    PfWindow *self_;
    QImage image_;
    QRegion invalid_;
    std::map<int, int> timers_;  // our id -> Qt's timer id
};

class PfFrameWidget : public QWidget {
public:
    explicit PfFrameWidget(PfWindow *self);
    void detach() { self_ = nullptr; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

private:
    PfWindow *self_;
};
