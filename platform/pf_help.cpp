/*
 * Reads a help file into memory as a list of panels and shows one page at a time, as HTML, in a
 * single text window. Panels, index and contents all end in showHtml, which pushes the page being
 * left onto g_history and records the new one in g_shown. Links in the index and contents come
 * back through pfHelpShow, while Back pops the history and shows the page without remembering it
 * again. The window is made on first need and deletes itself when closed, so it is reached through
 * a QPointer that then turns null. F1 in menus takes a separate path: an application-wide event
 * filter hands the item's id to a hook.
 */
#include "platform/pf_help.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/pf_window_qt.h"

namespace {
struct Panel {
    int id;
    QString title;
    QString text;
};

std::vector<Panel> g_panels;
QString g_title;
// Escape closes the help window; Alt+Left goes back to what it showed before.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    // QTextBrowser's own history knows nothing of pages set with setHtml, so Alt+Left is taken
    // here and sent to pfHelpBack before the base class sees it.
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        if (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier) {
            pfHelpBack();
            return;
        }
        QTextBrowser::keyPressEvent(e);
    }
};
QPointer<QTextBrowser> g_browser;
// A panel id, -1 for the index, -2 for the contents or 0 for nothing. It keeps its value when the
// user closes the window, so readers must also check that the window is visible.
int g_shown = 0;
std::vector<int> g_history;  // what was shown before, for Back
PfMenuHelpHook g_menuHook = nullptr;
QPointer<QWidget> g_owner;

// A bounded reader of the help file: every length is checked against what is left.
bool readFile(const char *fileName, std::vector<Panel> &out) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    // pos never passes data.size(), so the subtraction cannot wrap, however large a length the
    // file claims. A null s skips the bytes.
    auto take = [&](size_t n, std::string *s) {
        if (n > data.size() - pos) return false;
        if (s) s->assign(data, pos, n);
        pos += n;
        return true;
    };
    // Low byte first: the bytes 2C 01 give 0x012C, 300.
    auto u16 = [&](uint32_t *v) {
        std::string b;
        if (!take(2, &b)) return false;
        *v = static_cast<uint8_t>(b[0]) | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8;
        return true;
    };
    auto u32 = [&](uint32_t *v) {
        std::string b;
        if (!take(4, &b)) return false;
        *v = 0;
        for (int i = 3; i >= 0; --i) *v = (*v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
        return true;
    };
    // The header is the four-byte mark, a 16-bit version and a 32-bit panel count. Each panel
    // follows as id, title length, title, 32-bit text length and text, with lengths in bytes of
    // UTF-8, not characters. On failure, out may already hold the panels read so far.
    std::string magic;
    uint32_t version, count;
    if (!take(4, &magic) || magic != "ZHLP" || !u16(&version) || version != 1 || !u32(&count)) return false;
    if (count > data.size()) return false;  // each panel takes at least eight bytes
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id, titleLength, textLength;
        std::string title, text;
        if (!u16(&id) || !u16(&titleLength) || !take(titleLength, &title) || !u32(&textLength) || !take(textLength, &text))
            return false;
        // The id is taken as signed 16 bits: 0xFFF6 in the file becomes -10.
        out.push_back({static_cast<int16_t>(id), QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))});
    }
    return true;
}

// Blank lines part paragraphs: "a\n\nb" gives two, and further blank lines add no empty ones.
// Escaping comes before the tags are added, so that "<" in the help text shows as itself.
QString paragraphs(const QString &text) {
    QString html;
    for (const QString &p : text.split("\n\n", Qt::SkipEmptyParts)) html += "<p>" + p.toHtmlEscaped() + "</p>";
    return html;
}

QTextBrowser *browser() {
    if (!g_browser) {
        g_browser = new HelpBrowser(g_owner);
        g_browser->setWindowFlag(Qt::Window, true);
        g_browser->setAttribute(Qt::WA_DeleteOnClose);
        // Keeps the browser from trying to load a "panel:12" link as a document; anchorClicked
        // still comes, and its handler turns the path "12" into the panel id.
        g_browser->setOpenLinks(false);
        g_browser->resize(520, 420);
        QObject::connect(g_browser, &QTextBrowser::anchorClicked, [](const QUrl &url) {
            if (url.scheme() == "panel") pfHelpShow(url.path().toInt());
        });
        // A window opened later starts with nothing to go back to.
        QObject::connect(g_browser, &QObject::destroyed, [] { g_history.clear(); });
    }
    return g_browser;
}

void showHtml(const QString &html, int shown, const QString &title, bool remember = true) {
    QTextBrowser *b = browser();
    // Must run before g_shown is overwritten. A hidden window or the same page shown again adds
    // nothing, so Back never leads to the page already in view from here.
    if (remember && b->isVisible() && g_shown != 0 && g_shown != shown) g_history.push_back(g_shown);
    b->setHtml(html);
    b->setWindowTitle(title.isEmpty() ? g_title : title);
    g_shown = shown;
    b->show();
    b->raise();
    // Placed where the window manager likes, then kept on the screen as every other window is.
    pfFitShownTopLevel(b);
}

// The id is filled in before the title: the title comes last, so a "%1" within it is not taken for
// a place marker.
QString listOf(std::vector<const Panel *> panels) {
    QString html = "<ul>";
    for (const Panel *p : panels)
        html += QString("<li><a href=\"panel:%1\">%2</a></li>").arg(p->id).arg(p->title.toHtmlEscaped());
    return html + "</ul>";
}

// F1 while a menu is open belongs to the highlighted item.
class MenuHelpFilter : public QObject {
public:
    // Sees the key presses of the whole application, so anything but a menu with a highlighted
    // item is passed on. Returning true swallows the key; when the hook declines, F1 goes its
    // usual way.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1) {
            auto *menu = qobject_cast<QMenu *>(o);
            QAction *a = menu ? menu->activeAction() : nullptr;
            if (a && g_menuHook) {
                // addItem in the menu code stores the id as the action's data. Separators and
                // popup items carry none, give -1 and are left to Qt.
                int id = a->data().isValid() ? a->data().toInt() : -1;
                if (id >= 0 && g_menuHook(id)) return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};
QPointer<MenuHelpFilter> g_filter;
}  // namespace

bool pfHelpOpen(const char *title, const char *fileName) {
    // Read into a local list first, so a damaged file leaves the panels and title of the one
    // already open untouched.
    std::vector<Panel> panels;
    if (!fileName || !readFile(fileName, panels)) return false;
    g_panels = std::move(panels);
    g_title = QString::fromUtf8(title ? title : "");
    return true;
}

void pfHelpClose() {
    g_panels.clear();
    g_history.clear();
    if (g_browser) g_browser->close();
    g_shown = 0;
}

bool pfHelpIsOpen() { return !g_panels.empty(); }

namespace {
// The first panel with the id wins. An unknown id returns false without touching the window.
bool showPanel(int panel, bool remember) {
    for (const Panel &p : g_panels)
        if (p.id == panel) {
            showHtml("<h2>" + p.title.toHtmlEscaped() + "</h2>" + paragraphs(p.text), panel, p.title, remember);
            return true;
        }
    return false;
}

void showIndex(bool remember) {
    if (g_panels.empty()) return;
    std::vector<const Panel *> sorted;
    for (const Panel &p : g_panels) sorted.push_back(&p);
    // std::unique below drops only neighbours, so equal titles must be brought together first; the
    // stable sort keeps their file order, which decides whose id the index links to.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Panel *a, const Panel *b) {
        return QString::localeAwareCompare(a->title, b->title) < 0;
    });
    // A command and its dialog may share a title: the index names it once, for the first panel.
    sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const Panel *a, const Panel *b) { return a->title == b->title; }),
                 sorted.end());
    showHtml(listOf(sorted), -1, g_title, remember);
}

// The panels in file order, repeated titles included.
void showContents(bool remember) {
    if (g_panels.empty()) return;
    std::vector<const Panel *> ordered;
    for (const Panel &p : g_panels) ordered.push_back(&p);
    showHtml(listOf(ordered), -2, g_title, remember);
}
}  // namespace

bool pfHelpShow(int panel) { return showPanel(panel, true); }
void pfHelpShowIndex() { showIndex(true); }
void pfHelpShowContents() { showContents(true); }

bool pfHelpBack() {
    if (!g_browser || !g_browser->isVisible() || g_history.empty()) return false;
    const int to = g_history.back();
    // Popped before showing, and shown with remember false, or the page being left would be pushed
    // and Back would swing between two pages. After panels 5 and then 7 the history is [5]; Back
    // shows 5 and leaves it empty.
    g_history.pop_back();
    if (to == -1) showIndex(false);
    else if (to == -2) showContents(false);
    else showPanel(to, false);
    return true;
}

std::string pfHelpWindowTitle() { return g_browser ? g_browser->windowTitle().toStdString() : std::string(); }

void pfHelpSimulateKey(bool escape) {
    if (!g_browser) return;
    QKeyEvent press(QEvent::KeyPress, escape ? Qt::Key_Escape : Qt::Key_Left, escape ? Qt::NoModifier : Qt::AltModifier);
    // Delivered at once, through HelpBrowser::keyPressEvent, so the effect can be checked on
    // return; sendEvent does not take ownership of the event.
    QCoreApplication::sendEvent(g_browser, &press);
}

int pfHelpShownPanel() { return g_browser && g_browser->isVisible() ? g_shown : 0; }

void pfHelpSimulatePlacement(int x, int y) {
    if (g_browser) g_browser->move(x, y);
}

PfRect pfHelpFrameRect() {
    if (!g_browser || !g_browser->isVisible()) return PfRect{0, 0, 0, 0};
    const QRect f = g_browser->frameGeometry();
    return PfRect{f.x(), f.y(), f.width(), f.height()};
}

std::string pfHelpShownText() { return g_browser ? g_browser->toPlainText().toStdString() : std::string(); }

// Used as parent when the help window is next made; one that already exists keeps its old parent.
void pfHelpSetOwner(PfWindow *frame) {
    frame = pfFrameOf(frame);
    g_owner = frame ? frame->widget : nullptr;
}

void pfMenuSetHelpHook(PfMenuHelpHook hook) {
    g_menuHook = hook;
    // One filter serves every later hook, as it reads g_menuHook at each key. Without an
    // application only the hook is stored, and the filter waits for another call. The application
    // owns the filter, and the QPointer turns null if it deletes it.
    if (hook && !g_filter && QApplication::instance()) {
        g_filter = new MenuHelpFilter;
        g_filter->setParent(QApplication::instance());
        QApplication::instance()->installEventFilter(g_filter);
    } else if (!hook && g_filter) {
        if (QApplication::instance()) QApplication::instance()->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

bool pfMenuHelpKey(PfWindow *frame, int itemId) {
    frame = pfFrameOf(frame);
    if (!frame || !frame->actions.count(itemId) || !g_menuHook) return false;
    return g_menuHook(itemId);
}
