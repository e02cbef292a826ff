#include "platform/pf_system.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <sys/stat.h>
#include <cerrno>
#include <climits>

#include "platform/pf_text_qt.h"

namespace {
int g_argc = 1;
char g_arg0[] = "zelk";
char *g_argv[] = {g_arg0, nullptr};
std::unique_ptr<QApplication> g_app;
PfMessageBoxHook g_boxHook = nullptr;
bool g_cursorOverridden = false;
}

bool pfGuiStart(const char *applicationName) {
    if (g_app) return true;
    if (QCoreApplication::instance()) return true;  // someone else owns it (tests)
    g_app = std::make_unique<QApplication>(g_argc, g_argv);
    if (applicationName) QCoreApplication::setApplicationName(QString::fromUtf8(applicationName));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Qt adopts the user's locale; files must always see "1.5".
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

void pfGuiStop() {
    // Widgets handed to Qt for deletion go now, not with the process.
    if (g_app) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (g_cursorOverridden) {
        QGuiApplication::restoreOverrideCursor();
        g_cursorOverridden = false;
    }
    g_app.reset();
}

bool pfGuiRunning() { return QCoreApplication::instance() != nullptr; }

bool pfIsGuiThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::string pfProgramDir() {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return ".";
    buf[n] = '\0';
    std::string path(buf);
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void pfSetMessageBoxHook(PfMessageBoxHook hook) { g_boxHook = hook; }

int pfMessageBox(const std::string &title, const std::string &text, PfIcon icon,
                 const std::vector<std::string> &buttons, int defaultButton) {
    if (g_boxHook) return g_boxHook(title, text, buttons, defaultButton);
    const char *mode = std::getenv("ZELK_MESSAGES");
    if ((mode && std::string(mode) == "stderr") || !pfGuiRunning() || !pfIsGuiThread()) {
        std::fprintf(stderr, "%s%s%s\n", title.c_str(), title.empty() ? "" : ": ",
                     pfCharsetToUtf8(text.data(), text.size()).c_str());
        return defaultButton;
    }
    QMessageBox box;
    box.setWindowTitle(pfToQString(title.c_str()));
    box.setText(pfToQString(text.c_str()));
    switch (icon) {
    case PfIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PfIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PfIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case PfIcon::None: break;
    }
    std::vector<QPushButton *> made;
    for (const auto &label : buttons) made.push_back(box.addButton(pfToQString(label.c_str()), QMessageBox::AcceptRole));
    if (defaultButton >= 0 && defaultButton < static_cast<int>(made.size())) box.setDefaultButton(made[defaultButton]);
    if (!made.empty()) box.setEscapeButton(made.back());
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return static_cast<int>(i);
    return defaultButton;
}

void pfBeep(int, int) {
    // Qt has no tone of a chosen pitch; the system bell stands in.
    if (pfGuiRunning()) QApplication::beep();
}

void pfSetCursor(PfCursor shape) {
    if (!pfGuiRunning()) return;
    Qt::CursorShape q = Qt::ArrowCursor;
    switch (shape) {
    case PfCursor::Arrow: q = Qt::ArrowCursor; break;
    case PfCursor::Wait: q = Qt::WaitCursor; break;
    case PfCursor::Text: q = Qt::IBeamCursor; break;
    case PfCursor::Size: q = Qt::SizeAllCursor; break;
    case PfCursor::Move: q = Qt::SizeAllCursor; break;
    case PfCursor::SizeNwse: q = Qt::SizeFDiagCursor; break;
    case PfCursor::SizeNesw: q = Qt::SizeBDiagCursor; break;
    case PfCursor::SizeWe: q = Qt::SizeHorCursor; break;
    case PfCursor::SizeNs: q = Qt::SizeVerCursor; break;
    case PfCursor::Cross: q = Qt::CrossCursor; break;
    case PfCursor::Hand: q = Qt::PointingHandCursor; break;
    }
    if (g_cursorOverridden) QGuiApplication::changeOverrideCursor(QCursor(q));
    else QGuiApplication::setOverrideCursor(QCursor(q));
    g_cursorOverridden = true;
}

int pfCursorBlinkMs() {
    // Qt gives the full on-and-off cycle.
    int cycle = pfGuiRunning() ? QApplication::cursorFlashTime() : 1000;
    return cycle > 1 ? cycle / 2 : 500;
}

int pfScrollRepeatMs() { return 50; }

uint32_t pfDialogBackground() {
    if (!pfGuiRunning()) return 0xEFEFEF;
    return QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFFu;
}

std::string pfUserConfigDir() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home) return {};
        base = std::string(home) + "/.config";
    }
    mkdir(base.c_str(), 0700);
    std::string dir = base + "/zelk";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return dir;
}

bool pfRename(const std::string &from, const std::string &to) { return std::rename(from.c_str(), to.c_str()) == 0; }

int pfProcessId() { return static_cast<int>(getpid()); }
