#pragma once
// The Qt side of forms, for platform sources only.
#include <QCheckBox>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QWidget>

#include "platform/pf_form.h"
#include "platform/pf_window_qt.h"

// The client of a form window: its controls by id. Focus moves and the keys
// that Qt's dialogs would take for themselves are left to the form's procedure.
class PfFormClient : public PfClientWidget {
public:
    PfFormClient(PfWindow *self, QWidget *parent);
    ~PfFormClient() override;

    // Cuts the controls loose from the record before it goes.
    void detachForm();
    // The form client's window record, null once detached.
    PfWindow *record() const { return record_; }
    void addControl(int id, QWidget *w, PfControlKind kind);
    QWidget *control(int id) const;
    PfControlKind kind(int id) const;
    // The id of the control that holds w (w itself or an ancestor below this client), -1 for none.
    int idOf(QWidget *w) const;
    void notify(int id, PfNotify what, int value = 0, int x = 0, int y = 0);
    void command(int id);
    // Notebook pages keep where they came from, to go back there when removed.
    int addPage(QWidget *page);
    QWidget *pageHome(QWidget *page) const;
    void forgetPage(QWidget *page);
    void releaseAllPages();
    // Paint still owed to a control: set when the layer changes its look,
    // cleared whenever it paints (from the loop or at once).
    void owePaint(QWidget *w) {
        unpainted_.insert(w);
        pfdetail::paintOwings.fetch_add(1, std::memory_order_relaxed);
    }
    bool owesPaint(QWidget *w) const { return unpainted_.contains(w); }
    bool owesAnyPaint() const { return !unpainted_.isEmpty(); }
    void painted(QWidget *w);
    int paints(int id) const { return paints_.value(id); }

    QEventLoop *loop = nullptr;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Entry {
        QWidget *widget;
        PfControlKind kind;
    };
    PfWindow *record_;
    QHash<int, Entry> controls_;
    QHash<QWidget *, QPointer<QWidget>> pageHomes_;
    QSet<QWidget *> unpainted_;
    QHash<int, int> paints_;
    int nextPageId_ = 1;
};

// Radio buttons stay as they are when clicked: the layer selects them and
// clears their siblings.
class PfRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// Three-state boxes step off, on, third state, off.
class PfTriStateBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

// A client area that the layer paints itself; until it does, the area shows
// its text on the button colour. Mouse input is told to the form.
class PfPlainControl : public QWidget {
public:
    PfPlainControl(PfFormClient *form, int id, bool commandOnClick, QWidget *parent);
    void setText(const QString &t);
    QString text() const { return text_; }
    bool commandOnClick() const { return command_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void tell(QMouseEvent *e, PfNotify what);
    QPointer<PfFormClient> form_;
    int id_;
    bool command_;
    QString text_;
};
