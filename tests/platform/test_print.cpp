// Print queues and jobs: the job-properties dialog as a person answers it,
// settings kept per queue, and a job's page, copies and way to its file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pf_gfx.h"
#include "platform/pf_print.h"
#include "platform/pf_system.h"
#include "tests/support/test_paths.h"

namespace {

// Held at file scope because hookAccepts captures nothing; a test fills it before it installs the
// hook.
PfPrintSettings g_hookSettings;
// Answers in place of the dialog: it hands back g_hookSettings and reports acceptance, so
// pfPrintEditSettings returns 1 without a modal loop.
bool hookAccepts(const PfPrintQueue &, PfPrintSettings *s) {
    *s = g_hookSettings;
    return true;
}

PfPrintQueue standIn(const std::string &name, const std::string &driver = "Generic") {
    return PfPrintQueue{name, name, "", driver};
}

// Error output goes into the same text and the exit status is dropped, so a failed run shows up as
// missing fields, with the tool's message printed by the checks that stream info.
std::string pdfInfo(const std::string &pdf, const std::string &scratch) {
    const std::string out = scratch + "/pdfinfo.txt";
    const int rc = std::system(("/usr/bin/pdfinfo '" + pdf + "' >'" + out + "' 2>&1").c_str());
    (void)rc;
    return testpaths::readFile(out);
}

// A field of pdfinfo's report, trimmed.
std::string field(const std::string &info, const std::string &name) {
    std::istringstream lines(info);
    // The colon is part of the match, so a name fits only a whole label at the start of a line.
    // "Pages:   3" asked for "Pages" gives "3"; a label that is absent gives an empty string.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ":", 0) == 0) {
            std::string v = line.substr(name.size() + 1);
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
    return {};
}

bool havePdfInfo() { return std::ifstream("/usr/bin/pdfinfo").good(); }

class Print : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pfGuiStart("print test"));
        const std::vector<PfPrintQueue> queues{standIn("A"), standIn("B")};
        pfPrintSetStandInQueues(&queues, "A");
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        pfPrintSetSettingsHook(nullptr);
        pfPrintForgetSettings();
        pfPrintSetStandInQueues(nullptr, "");
        pfGuiStop();
    }

    // Runs the dialog the next modal loop shows through a person's steps.
    static void whenDialogShows(std::function<void(QDialog *)> steps) {
        // Must be called before the call that opens the dialog, since that call blocks until the
        // dialog closes. The timer then fires inside the modal loop, every 20 ms.
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, steps] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is up do nothing, and the timer keeps polling.
            if (!dialog) return;
            // Stopped before the steps run, so that they happen once even if they spin the event
            // loop. Deletion is deferred because this lambda is still running from the timer's own
            // signal.
            timer->stop();
            timer->deleteLater();
            steps(dialog);
        });
        timer->start();
    }

    std::string dir_;
};

TEST_F(Print, TheDialogKeepsWhatThePersonAccepted) {
    const PfPrintQueue a = standIn("A");
    EXPECT_FALSE(pfPrintSettingsOf(a).landscape);
    bool found = false;
    whenDialogShows([&found](QDialog *d) {
        auto *landscape = d->findChild<QRadioButton *>("landscape");
        // Only noted here and asserted after the dialog has closed: a fatal assertion would leave
        // just this lambda, skip accept() and keep the modal loop waiting.
        found = landscape != nullptr;
        if (landscape) landscape->click();
        d->accept();
    });
    EXPECT_EQ(pfPrintEditSettings(a), 1);
    ASSERT_TRUE(found) << "the page set-up dialog has no landscape button";
    EXPECT_TRUE(pfPrintSettingsOf(a).landscape);
    EXPECT_FALSE(pfPrintSettingsOf(standIn("B")).landscape);
    // Settings belong to name and driver together, so the same name under another driver starts
    // from the defaults.
    EXPECT_FALSE(pfPrintSettingsOf(standIn("A", "Other driver")).landscape);

    whenDialogShows([](QDialog *d) {
        if (auto *portrait = d->findChild<QRadioButton *>("portrait")) portrait->click();
        // The portrait click is thrown away with the dialog, so the landscape choice accepted
        // earlier must survive.
        d->reject();
    });
    EXPECT_EQ(pfPrintEditSettings(a), 0);
    EXPECT_TRUE(pfPrintSettingsOf(a).landscape);

    pfPrintForgetSettings();
    EXPECT_FALSE(pfPrintSettingsOf(a).landscape);
}

TEST_F(Print, AJobsPageFollowsTheQueuesSettingsAndMakesItsCopies) {
    // Paper 148 mm by 210 mm, turned to landscape, so the page is 210 mm across and 148 mm high.
    g_hookSettings = PfPrintSettings{148, 210, true};
    pfPrintSetSettingsHook(hookAccepts);
    const PfPrintQueue a = standIn("A");
    ASSERT_EQ(pfPrintEditSettings(a), 1);

    const std::string pdf = dir_ + "/a5.pdf";
    PfPrintJob *job = pfPrintJobOpen(&a, pdf, 3);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(pfPrintJobCopies(job), 3);
    const int dpi = pfPrintJobResolution(job);
    EXPECT_GT(dpi, 0);
    EXPECT_LE(dpi, 300);
    // The printable area lies within the paper, across it.
    const double widthMm = pfPrintJobWidth(job) * 25.4 / dpi;
    // Pixels to millimetres: at 300 dpi, 2480 pixels are 2480 * 25.4 / 300, about 210 mm.
    const double heightMm = pfPrintJobHeight(job) * 25.4 / dpi;
    EXPECT_LE(widthMm, 210.5);
    // An unturned page would be at most 148 mm wide and fail here; the gap up to 210 leaves room
    // for printer margins.
    EXPECT_GT(widthMm, 170);
    EXPECT_LE(heightMm, 148.5);
    EXPECT_GT(heightMm, 110);
    ASSERT_NE(pfPrintJobSpace(job), nullptr);
    EXPECT_EQ(pfGfxWidth(pfPrintJobSpace(job)), pfPrintJobWidth(job));
    ASSERT_EQ(pfPrintJobStart(job, "Print Job"), 1);
    EXPECT_EQ(pfPrintJobEnd(job, false), 1);
    pfPrintJobClose(job);

    // Placed after the checks on the job itself, so those run even where the tool is absent.
    if (!havePdfInfo()) GTEST_SKIP() << "poppler-utils are not installed";
    const std::string info = pdfInfo(pdf, dir_);
    // One page was drawn and three copies asked for, so the copies are written out as pages of the
    // file.
    EXPECT_EQ(field(info, "Pages"), "3") << info;
    double w = 0, h = 0;
    // Width and height start at zero, so a size that can't be parsed fails the checks below.
    std::sscanf(field(info, "Page size").c_str(), "%lf x %lf", &w, &h);
    // PDF sizes are in points, 72 to the inch: 210 mm is about 595.3 and 148 mm about 419.5.
    EXPECT_NEAR(w, 210 / 25.4 * 72, 1) << info;
    EXPECT_NEAR(h, 148 / 25.4 * 72, 1) << info;
    EXPECT_EQ(field(info, "Title"), "Print Job") << info;
}

TEST_F(Print, CopiesAreHeldToWhatAJobCanMake) {
    // Pairs of copies asked for and copies made: anything below 1 becomes 1, and 100000 is cut to
    // 999.
    const std::vector<std::pair<int, int>> cases{{0, 1}, {-5, 1}, {1, 1}, {12, 12}, {100000, 999}};
    for (const auto &[asked, made] : cases) {
        PfPrintJob *job = pfPrintJobOpen(nullptr, dir_ + "/copies.pdf", asked);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(pfPrintJobCopies(job), made) << asked;
        pfPrintJobClose(job);
    }
}

TEST_F(Print, AJobEndsOnceAndOnlyAfterItStarted) {
    const std::string pdf = dir_ + "/once.pdf";
    PfPrintJob *job = pfPrintJobOpen(nullptr, pdf, 1);
    ASSERT_NE(job, nullptr);
    // Ending a job that never started is refused and creates no file.
    EXPECT_EQ(pfPrintJobEnd(job, false), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ASSERT_EQ(pfPrintJobStart(job, "Print Job"), 1);
    EXPECT_EQ(pfPrintJobStart(job, "Print Job"), 0);
    EXPECT_EQ(pfPrintJobEnd(job, false), 1);
    EXPECT_EQ(pfPrintJobEnd(job, false), 0);
    EXPECT_TRUE(std::filesystem::exists(pdf));
    pfPrintJobClose(job);
    EXPECT_TRUE(std::filesystem::exists(pdf));

    // Closed while it runs, a job prints nothing.
    const std::string left = dir_ + "/left.pdf";
    job = pfPrintJobOpen(nullptr, left, 1);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(pfPrintJobStart(job, "Print Job"), 1);
    pfPrintJobClose(job);
    EXPECT_FALSE(std::filesystem::exists(left));
    pfPrintJobClose(nullptr);
}

// A job told to keep what exists fails rather than replace a file that came
// under its name while it ran, and leaves nothing of its own beside it.
TEST_F(Print, AJobThatKeepsWhatExistsReplacesNothing) {
    const std::string pdf = dir_ + "/taken.pdf";
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping" : "replacing");
        // Clears what the previous round left under this name, so both rounds start alike.
        std::filesystem::remove(pdf);
        PfPrintJob *job = pfPrintJobOpen(nullptr, pdf, 1);
        ASSERT_NE(job, nullptr);
        if (keep) pfPrintJobKeepExisting(job);
        ASSERT_EQ(pfPrintJobStart(job, "Print Job"), 1);
        // Written after the start, so the file appears while the job is running and the clash is
        // met at its end.
        testpaths::writeFile(pdf, "came meanwhile");
        EXPECT_EQ(pfPrintJobEnd(job, false), keep ? 0 : 1);
        pfPrintJobClose(job);
        EXPECT_EQ(testpaths::readFile(pdf) == "came meanwhile", keep);
        // The exact listing shows that neither outcome leaves a second file in the directory.
        EXPECT_EQ(testpaths::fileNames(dir_), std::vector<std::string>{"taken.pdf"});
    }
}

TEST_F(Print, AStandInQueueCanOnlyWriteAFile) {
    const PfPrintQueue a = standIn("A");
    EXPECT_EQ(pfPrintJobOpen(&a, "", 1), nullptr);
    EXPECT_EQ(pfPrintJobOpen(nullptr, "", 1), nullptr);
    const std::vector<PfPrintQueue> queues = pfPrintQueues();
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[1].systemName, "B");
    EXPECT_EQ(pfPrintDefaultQueue(), "A");
}

TEST_F(Print, WithoutStandInsTheSystemsQueuesAreListed) {
    pfPrintSetStandInQueues(nullptr, "");
    const std::vector<PfPrintQueue> queues = pfPrintQueues();
    const QList<QPrinterInfo> system = QPrinterInfo::availablePrinters();
    // Fatal on a mismatch because the loop indexes both lists with the same i; a machine without
    // printers passes with two empty lists.
    ASSERT_EQ(queues.size(), static_cast<size_t>(system.size()));
    for (size_t i = 0; i < queues.size(); ++i)
        EXPECT_EQ(QString::fromStdString(queues[i].systemName), system[static_cast<qsizetype>(i)].printerName());
    EXPECT_EQ(QString::fromStdString(pfPrintDefaultQueue()), QPrinterInfo::defaultPrinterName());
}

}  // namespace
