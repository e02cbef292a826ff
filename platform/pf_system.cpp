#include "platform/pf_system.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cerrno>
#include <climits>

#include "platform/pf_fontfile.h"
#include "platform/pf_text_qt.h"
#include "platform/pf_thread.h"

namespace {
int g_argc = 1;
char g_arg0[] = "zelk";
char *g_argv[] = {g_arg0, nullptr};
// Every event, also one that a filter sees first, is received as a hand-off:
// another thread may have made it.
class PfApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        pfHandOffReceive();
        return QApplication::notify(receiver, event);
    }
};

std::unique_ptr<QApplication> g_app;
PfMessageBoxHook g_boxHook = nullptr;
std::atomic<bool> g_ending{false};
bool g_noDisplay = false;  // started without a display to show boxes on
bool g_offscreen = false;  // our session draws on the platform that shows nothing
bool g_cursorOverridden = false;
}

bool pfGuiStart(const char *applicationName) {
    // A write past the file-size limit then fails as on a full disk, and the
    // save says so, instead of the signal ending the program with every
    // unsaved window.
    std::signal(SIGXFSZ, SIG_IGN);
    if (g_app) return true;
    if (QCoreApplication::instance()) return true;  // someone else owns it (tests)
    pfFontConfigShare();
    // A fixed threshold: the allocator would otherwise raise it once a large
    // block is freed, and a worksheet's columns, grown step by step, would
    // then be copied within the heap and leave its holes resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Without a display the program still runs, for macros, with no one to answer.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        g_noDisplay = true;
    }
    g_app = std::make_unique<PfApplication>(g_argc, g_argv);
    if (applicationName) QCoreApplication::setApplicationName(QString::fromUtf8(applicationName));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    g_offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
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
    g_offscreen = false;
    pfFontConfigEnd();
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

bool pfNoOneToAnswer() {
    if (g_boxHook) return false;
    if (g_ending) return true;
    const char *mode = std::getenv("ZELK_MESSAGES");
    if (mode && std::string(mode) == "stderr") return true;
    return g_noDisplay || !pfGuiRunning();
}

void pfSetNoOneToAnswer() { g_ending = true; }

bool pfNoOneSees() { return g_offscreen && g_app && pfNoOneToAnswer(); }

int pfMessageBox(const std::string &title, const std::string &text, PfIcon icon,
                 const std::vector<std::string> &buttons, int defaultButton, int unattendedButton) {
    if (g_boxHook) return g_boxHook(title, text, buttons, defaultButton);
    if (pfNoOneToAnswer() || !pfIsGuiThread()) {
        const int answer = unattendedButton >= 0 ? unattendedButton : defaultButton;
        std::string line = title + (title.empty() ? "" : ": ") + pfCharsetToUtf8(text.data(), text.size());
        // A question shows the answer it was given in the person's place.
        if (buttons.size() > 1 && answer >= 0 && answer < static_cast<int>(buttons.size()))
            line += "\n-> " + pfCharsetToUtf8(buttons[answer].data(), buttons[answer].size());
        std::fprintf(stderr, "%s\n", line.c_str());
        return answer;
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
    // A short text makes a narrow box whose title bar cuts the title to "...":
    // keep room for the title beside the window manager's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int room = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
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

uint64_t pfMemoryCeiling() {
    uint64_t ceiling = UINT64_MAX;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) ceiling = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < ceiling)
            ceiling = limit.rlim_cur;
    }
    return ceiling;
}

void pfMemRelease(void *start, size_t bytes) {
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pageSize <= 0 || !start) return;
    const auto page = static_cast<uintptr_t>(pageSize);
    const auto from = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    // A refusal leaves the pages as they were, which is no harm.
    if (to > from) (void)madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
}

namespace {
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_signalsSeen = 0;
void (*g_endHandler)() = nullptr;
QPointer<QSocketNotifier> g_signalNotifier;
// The interpreter's handlers of SIGTERM and SIGINT while a macro runs.
void (*volatile g_macroTerm)(int) = nullptr;
void (*volatile g_macroInt)(int) = nullptr;
// The thread that runs the message loop and the macros.
pthread_t g_guiThread{};

void onEndSignal(int signal) {
    // The signal may reach any thread; the interpreter's handler works on
    // the state of the thread that runs the macro.
    if (!pthread_equal(pthread_self(), g_guiThread)) {
        pthread_kill(g_guiThread, signal);
        return;
    }
    if (g_signalsSeen) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signalsSeen = 1;
    const int saved = errno;
    const char byte = 1;
    if (write(g_signalPipe[1], &byte, 1) < 0) {
        // The pipe is full or gone: a signal is already waiting to be read.
    }
    errno = saved;
    void (*macro)(int) = signal == SIGTERM ? g_macroTerm : g_macroInt;
    if (macro) macro(signal);
}

void catchEndSignals() {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void drainSignalPipe() {
    char bytes[16];
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}
}  // namespace

void pfOnEndSignal(void (*handler)()) {
    g_endHandler = handler;
    if (g_signalPipe[0] < 0) {
        g_guiThread = pthread_self();
        if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        catchEndSignals();
    }
    if (!g_signalNotifier && QCoreApplication::instance()) {
        g_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_signalNotifier.data(), &QSocketNotifier::activated, [] {
            drainSignalPipe();
            if (g_endHandler) g_endHandler();
        });
    }
}

void pfKeepEndSignals(bool macroRunning) {
    if (g_signalPipe[0] < 0) return;
    auto foreign = [](int signal) -> void (*)(int) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO)) return nullptr;
        if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN || now.sa_handler == onEndSignal) return nullptr;
        return now.sa_handler;
    };
    g_macroTerm = macroRunning ? foreign(SIGTERM) : nullptr;
    g_macroInt = macroRunning ? foreign(SIGINT) : nullptr;
    catchEndSignals();
}

void pfCloseModalWindows() {
    if (!pfGuiRunning()) return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) w->close();
}
