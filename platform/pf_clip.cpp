/*
 * Puts data on the system clipboard through Qt, with the bytes made only when they are asked for.
 * pfClipOffer hands Qt an OfferedData and keeps a pointer to it in g_ours; a request runs the
 * owner's render hook, which answers through pfClipSetData. The dataChanged connection made by
 * watch notices when other data has replaced ours, drops the hooks and calls the lost hook.
 * pfTempFile stands apart from this and creates an empty temporary file.
 */
#include "platform/pf_clip.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QVariant>

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace {
PfClipRender g_render = nullptr;
PfClipLost g_lost = nullptr;
bool g_rendering = false;

// Data that is made when asked for: the owner renders all its formats at once.
class OfferedData : public QMimeData {
public:
    QStringList offered;
    std::map<QString, QByteArray> rendered;
    QStringList formats() const override { return offered; }
    bool hasFormat(const QString &m) const override { return offered.contains(m); }

protected:
    QVariant retrieveData(const QString &m, QMetaType) const override {
        if (!offered.contains(m)) return QVariant();
        // The hook fills rendered through pfClipSetData, so the map is searched again afterwards.
        // g_rendering keeps a hook that reads the clipboard from starting itself again; such a
        // read gets only what is there so far. A format the hook leaves out gives an empty
        // QVariant and is asked for again next time.
        if (!rendered.count(m) && g_render && !g_rendering) {
            g_rendering = true;
            g_render();
            g_rendering = false;
        }
        auto it = rendered.find(m);
        return it == rendered.end() ? QVariant() : QVariant(it->second);
    }
};

OfferedData *g_ours = nullptr;  // owned by the clipboard once set

QClipboard *board() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

void watch() {
    // One connection per clipboard: a new session brings a new clipboard object.
    static QPointer<QClipboard> watched;
    if (!board() || watched == board()) return;
    watched = board();
    QObject::connect(board(), &QClipboard::dataChanged, [] {
        QClipboard *b = board();
        if (g_ours && b->mimeData() != g_ours) {
            g_ours = nullptr;
            // The lost hook is copied out and called last, so that a pfClipOffer made inside it
            // keeps the hooks it sets.
            PfClipLost lost = g_lost;
            g_render = nullptr;
            g_lost = nullptr;
            if (lost) lost();
        }
    });
}
}  // namespace

bool pfClipOffer(const std::vector<std::string> &mimeTypes, PfClipRender render, PfClipLost lost) {
    QClipboard *b = board();
    if (!b) return false;
    watch();
    // The previous owner is forgotten before the clipboard changes hands.
    g_render = nullptr;
    g_lost = nullptr;
    g_ours = nullptr;
    auto *data = new OfferedData;
    for (const auto &m : mimeTypes) data->offered << QString::fromStdString(m);
    // Set before setMimeData, whose dataChanged signal has to find our own data there; the hooks
    // follow only after the handover.
    g_ours = data;
    b->setMimeData(data);
    g_render = render;
    g_lost = lost;
    return true;
}

void pfClipAddFormat(const std::string &mimeType) {
    if (g_ours && !g_ours->offered.contains(QString::fromStdString(mimeType)))
        g_ours->offered << QString::fromStdString(mimeType);
}

void pfClipSetData(const std::string &mimeType, const std::string &bytes) {
    if (!g_ours) return;
    QString m = QString::fromStdString(mimeType);
    if (!g_ours->offered.contains(m)) g_ours->offered << m;
    g_ours->rendered[m] = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void pfClipRelease() {
    g_render = nullptr;
    g_lost = nullptr;
    // With the hooks gone, clear() reports no loss. Data that another program has put there
    // meanwhile is left alone.
    if (g_ours && board() && board()->mimeData() == g_ours) {
        g_ours = nullptr;
        board()->clear();
    }
    g_ours = nullptr;
}

void pfClipKeep() {
    g_render = nullptr;
    g_lost = nullptr;
}

bool pfClipOwned() { return g_ours != nullptr; }

bool pfClipHas(const std::string &mimeType) {
    QClipboard *b = board();
    const QMimeData *d = b ? b->mimeData() : nullptr;
    return d && d->hasFormat(QString::fromStdString(mimeType));
}

bool pfClipData(const std::string &mimeType, std::string *bytes) {
    QClipboard *b = board();
    const QMimeData *d = b ? b->mimeData() : nullptr;
    QString m = QString::fromStdString(mimeType);
    if (!d || !d->hasFormat(m)) return false;
    QByteArray a = d->data(m);
    if (mimeType == "text/plain" && a.isEmpty()) a = d->text().toUtf8();
    bytes->assign(a.constData(), static_cast<size_t>(a.size()));
    return true;
}

void pfClipSetForeign(const std::string &mimeType, const std::string &bytes) {
    QClipboard *b = board();
    if (!b) return;
    watch();
    auto *d = new QMimeData;
    d->setData(QString::fromStdString(mimeType), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    b->setMimeData(d);
}

std::string pfTempFile(const char *prefix) {
    const char *dir = std::getenv("TMPDIR");
    // With TMPDIR unset or empty and the prefix "abc" this gives /tmp/abc-XXXXXX; mkstemp replaces
    // the six X in place, hence the writable buffer with its own end mark.
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/" + (prefix ? prefix : "zelk") + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) return {};
    close(fd);
    return buf.data();
}
