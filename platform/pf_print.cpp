#include "platform/pf_print.h"
#include "platform/pf_system.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryFile>
#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "platform/pf_gfx.h"
#include "platform/pf_gfx_qt.h"
#include "platform/pf_text_qt.h"

namespace {

// The page is painted as an image and handed to the printer whole: finer
// than this it would cost more memory than a printed chart gains.
constexpr int kMaxPageDpi = 300;
constexpr int kMaxPels = 32767;  // the layer's device coordinates are 16-bit
constexpr int kMaxCopies = 999;

struct KeptSettings {
    std::string driver;
    QPageLayout layout;
};

std::map<std::string, KeptSettings> g_kept;  // by the queue's system name
std::optional<std::vector<PfPrintQueue>> g_standIn;
std::string g_standInDefault;
PfPrintSettingsHook g_settingsHook = nullptr;

// Qt hands a queue's job to the spooler and drops its answer, so the page
// is written as PDF and handed to the spooler here, where a refusal can be seen.
QString qName(const std::string &utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A queue the system itself can print on.
bool isSystemQueue(const PfPrintQueue *queue) {
    if (!queue || g_standIn || queue->systemName.empty()) return false;
    return !QPrinterInfo::printerInfo(qName(queue->systemName)).isNull();
}

const QPageLayout *keptLayout(const PfPrintQueue &queue) {
    auto it = g_kept.find(queue.systemName);
    if (it == g_kept.end() || it->second.driver != queue.driver) return nullptr;
    return &it->second.layout;
}

// A printer set up for a queue: the queue's own defaults when the system
// knows it, then the settings kept for it. Null when no GUI session runs.
std::unique_ptr<QPrinter> printerFor(const PfPrintQueue *queue) {
    if (!QCoreApplication::instance()) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (isSystemQueue(queue))
        printer->setPrinterName(qName(queue->systemName));
    else
        printer->setOutputFormat(QPrinter::PdfFormat);
    if (queue)
        if (const QPageLayout *kept = keptLayout(*queue)) printer->setPageLayout(*kept);
    return printer;
}

PfPrintSettings settingsOf(const QPageLayout &layout) {
    PfPrintSettings s;
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    s.paperWidthMm = mm.width();
    s.paperHeightMm = mm.height();
    s.landscape = layout.orientation() == QPageLayout::Landscape;
    return s;
}

// The settings on a layout; a paper size that is no size keeps the layout's.
QPageLayout layoutOf(const PfPrintSettings &s, QPageLayout layout) {
    if (s.paperWidthMm > 0 && s.paperHeightMm > 0) {
        const QPageSize size(QSizeF(s.paperWidthMm, s.paperHeightMm), QPageSize::Millimeter, QString(),
                             QPageSize::FuzzyMatch);
        if (size.isValid()) layout.setPageSize(size, layout.minimumMargins());
    }
    layout.setOrientation(s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return layout;
}

}  // namespace

struct PfPrintJob {
    std::unique_ptr<QPrinter> printer;  // writes the page as PDF
    PfGfx *space = nullptr;
    QString file;       // the user's file; empty for a queue
    QString queueName;  // the queue's system name, for a queue
    std::unique_ptr<QTemporaryFile> spoolFile;  // the page on its way to the spooler or the file
    int dpi = 0;
    int width = 0, height = 0;
    int copies = 1;
    int pageCopies = 1;  // pages to paint: a file makes its copies itself
    bool started = false;
    bool ended = false;
    bool keepExisting = false;  // the file may not replace one of its name
};

std::vector<PfPrintQueue> pfPrintQueues() {
    if (g_standIn) return *g_standIn;
    std::vector<PfPrintQueue> queues;
    if (!QCoreApplication::instance()) return queues;
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &info : all) {
        PfPrintQueue q;
        const QByteArray id = info.printerName().toUtf8();
        q.systemName.assign(id.constData(), static_cast<size_t>(id.size()));
        q.name = pfFromQString(info.printerName());
        q.comment = pfFromQString(info.description());
        q.driver = pfFromQString(info.makeAndModel());
        queues.push_back(std::move(q));
    }
    return queues;
}

std::string pfPrintDefaultQueue() {
    if (g_standIn) return g_standInDefault;
    if (!QCoreApplication::instance()) return {};
    const QByteArray id = QPrinterInfo::defaultPrinterName().toUtf8();
    return std::string(id.constData(), static_cast<size_t>(id.size()));
}

void pfPrintSetStandInQueues(const std::vector<PfPrintQueue> *queues, const std::string &defaultQueue) {
    if (queues) {
        g_standIn = *queues;
        g_standInDefault = defaultQueue;
    } else {
        g_standIn.reset();
        g_standInDefault.clear();
    }
}

int pfPrintEditSettings(const PfPrintQueue &queue) {
    std::unique_ptr<QPrinter> printer = printerFor(&queue);
    if (!printer) return 0;
    QPageLayout chosen;
    if (g_settingsHook) {
        PfPrintSettings s = settingsOf(printer->pageLayout());
        if (!g_settingsHook(queue, &s)) return 0;
        chosen = layoutOf(s, printer->pageLayout());
    } else {
        // With no one to answer the page setup is left as it is.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || pfNoOneToAnswer()) return 0;
        QPageSetupDialog dialog(printer.get());
        if (dialog.exec() != QDialog::Accepted) return 0;
        chosen = printer->pageLayout();
    }
    g_kept[queue.systemName] = KeptSettings{queue.driver, chosen};
    return 1;
}

PfPrintSettings pfPrintSettingsOf(const PfPrintQueue &queue) {
    std::unique_ptr<QPrinter> printer = printerFor(&queue);
    return printer ? settingsOf(printer->pageLayout()) : PfPrintSettings{};
}

void pfPrintForgetSettings() { g_kept.clear(); }

void pfPrintSetSettingsHook(PfPrintSettingsHook hook) { g_settingsHook = hook; }

PfPrintJob *pfPrintJobOpen(const PfPrintQueue *queue, const std::string &pdfFile, int copies, int wideDrawing) {
    const bool toFile = !pdfFile.empty();
    if (!toFile && !isSystemQueue(queue)) return nullptr;
    std::unique_ptr<QPrinter> printer = printerFor(queue);
    if (!printer) return nullptr;
    auto job = std::make_unique<PfPrintJob>();
    job->copies = std::clamp(copies, 1, kMaxCopies);
    if (toFile) {
        job->file = qName(pdfFile);
        job->pageCopies = job->copies;
    } else {
        job->queueName = qName(queue->systemName);
    }
    // The page is written as PDF in either case, set up as the queue has it now.
    QPageLayout layout = printer->pageLayout();
    if (toFile && wideDrawing >= 0 && !(queue && keptLayout(*queue)))
        layout.setOrientation(wideDrawing ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QPrinter::ColorMode colour = printer->colorMode();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageLayout(layout);
    printer->setColorMode(colour);
    printer->setCopyCount(1);

    int dpi = std::min(printer->resolution(), kMaxPageDpi);
    QRect area;
    for (; dpi > 0; dpi = dpi * 3 / 4) {
        area = layout.paintRectPixels(dpi);
        if (area.width() <= kMaxPels && area.height() <= kMaxPels) break;
    }
    if (dpi <= 0 || area.width() <= 0 || area.height() <= 0) return nullptr;
    job->space = pfGfxOpenImage(area.width(), area.height());
    if (!job->space) return nullptr;
    pfGfxKeepTexts(job->space, true);
    job->dpi = dpi;
    job->width = area.width();
    job->height = area.height();
    job->printer = std::move(printer);
    return job.release();
}

int pfPrintJobWidth(const PfPrintJob *job) { return job ? job->width : 0; }
int pfPrintJobHeight(const PfPrintJob *job) { return job ? job->height : 0; }
int pfPrintJobResolution(const PfPrintJob *job) { return job ? job->dpi : 0; }
int pfPrintJobCopies(const PfPrintJob *job) { return job ? job->copies : 0; }

PfGfx *pfPrintJobSpace(PfPrintJob *job) { return job ? job->space : nullptr; }

int pfPrintJobStart(PfPrintJob *job, const std::string &documentName) {
    if (!job || job->started || job->ended) return 0;
    if (job->file.isEmpty()) {
        // The queue may have gone since the job was opened.
        if (QPrinterInfo::printerInfo(job->queueName).isNull()) return 0;
        auto spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zelk-print-XXXXXX.pdf"));
        if (!spool->open()) return 0;
        spool->close();
        job->printer->setOutputFileName(spool->fileName());
        job->spoolFile = std::move(spool);
    } else {
        // The page is written beside the file and takes its name only once
        // whole: a failed or aborted job leaves the old file as it was and
        // nothing half written. Whether the file can be written is known now.
        const QFileInfo target(job->file);
        if (target.exists() && (!target.isFile() || !target.isWritable())) return 0;
        auto part = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.zelk-print-XXXXXX.pdf"));
        if (!part->open()) return 0;
        part->close();
        job->printer->setOutputFileName(part->fileName());
        job->spoolFile = std::move(part);
    }
    job->printer->setDocName(qName(documentName));
    job->started = true;
    return 1;
}

namespace {
bool writePages(PfPrintJob *job) {
    const QImage *image = pfGfxImage(job->space);
    if (!image || image->isNull()) return false;
    QPainter painter;
    if (!painter.begin(job->printer.get())) return false;
    // Compressed as a photograph, lines and text would blur.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QRectF page(0, 0, job->printer->width(), job->printer->height());
    bool ok = true;
    // The texts go over the pels as text, so that the file holds its words.
    const QTransform toPage = QTransform::fromScale(page.width() / image->width(), page.height() / image->height());
    for (int i = 0; i < job->pageCopies && ok; ++i) {
        if (i > 0) ok = job->printer->newPage();
        if (!ok) break;
        painter.drawImage(page, *image);
        for (const PfKeptText &t : pfGfxKeptTexts(job->space)) {
            painter.save();
            if (t.clipped) painter.setClipPath(toPage.map(t.clip));
            painter.setTransform(t.transform * toPage);
            painter.setPen(t.colour);
            painter.drawGlyphRun(QPointF(0, 0), t.run);
            painter.restore();
        }
    }
    if (!painter.end()) ok = false;
    return ok && job->printer->printerState() != QPrinter::Error;
}

// The spooler's library is loaded when the first job is spooled: linked in,
// it and the score of libraries it needs would be loaded at every start.
using PrintFileFunc = int (*)(const char *, const char *, const char *, int, cups_option_t *);
PrintFileFunc printFileFunc() {
    static const PrintFileFunc func = [] {
        void *library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<PrintFileFunc>(dlsym(library, "cupsPrintFile")) : nullptr;
    }();
    return func;
}

// The spooler's answer: a job number, or 0 when it refused the job.
bool spool(PfPrintJob *job) {
    if (!job->spoolFile) return false;
    const QByteArray queue = job->queueName.toUtf8();
    const QByteArray file = QFile::encodeName(job->spoolFile->fileName());
    const QByteArray title = job->printer->docName().toUtf8();
    const QByteArray media = job->printer->pageLayout().pageSize().key().toUtf8();
    const QByteArray copies = QByteArray::number(job->copies);
    QByteArray names[] = {"copies", "Collate", "media"};
    QByteArray values[] = {copies, "True", media};
    cups_option_t options[3];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        if (values[i].isEmpty()) continue;
        options[n++] = cups_option_t{names[i].data(), values[i].data()};
    }
    const PrintFileFunc printFile = printFileFunc();
    return printFile && printFile(queue.constData(), file.constData(), title.constData(), n, options) > 0;
}

// The written page takes the user's file name, replacing the old file.
bool moveIntoPlace(PfPrintJob *job) {
    QTemporaryFile *part = job->spoolFile.get();
    if (!part) return false;
    const QFileInfo target(job->file);
    const QFileDevice::Permissions kept =
        target.exists() ? QFile::permissions(job->file)
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(part->fileName(), kept);
    const QByteArray from = QFile::encodeName(part->fileName()), to = QFile::encodeName(job->file);
    if (job->keepExisting) {
        // Taken only while no file has the name, whatever came meanwhile.
        if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) return false;
            if (QFileInfo::exists(job->file) || QFileInfo(job->file).isSymLink()) return false;
            if (std::rename(from.constData(), to.constData()) != 0) return false;
        }
    } else if (std::rename(from.constData(), to.constData()) != 0) {
        return false;
    }
    part->setAutoRemove(false);
    return true;
}
}  // namespace

int pfPrintJobEnd(PfPrintJob *job, bool abort) {
    if (!job || !job->started || job->ended) return 0;
    job->ended = true;
    bool ok = !abort && writePages(job);
    if (ok) ok = job->file.isEmpty() ? spool(job) : moveIntoPlace(job);
    // A page not printed is removed with its temporary file.
    job->spoolFile.reset();
    return abort || ok ? 1 : 0;
}

void pfPrintJobKeepExisting(PfPrintJob *job) {
    if (job) job->keepExisting = true;
}

void pfPrintJobClose(PfPrintJob *job) {
    if (!job) return;
    std::unique_ptr<PfPrintJob> owner(job);
    if (job->started && !job->ended) pfPrintJobEnd(job, true);
    pfGfxClose(job->space);
}
