#pragma once
// Print queues and print jobs over the system's printing support (CUPS).
// Each queue keeps, for the rest of the process, the page settings the user
// chose for it; a job prints one page on a queue, or writes it as a PDF file
// when the user names one (the way out when no printer is set up).
//
// A job's page is a presentation space (pf_gfx.h) of the printable area in
// pels at the job's resolution, drawn on in the PM orientation; ending the
// job hands the page to the queue or the file, as many times as copies were
// asked for when the file has to make them itself.
#include <string>
#include <vector>

struct PfGfx;
struct PfPrintJob;

struct PfPrintQueue {
    std::string systemName;  // the system's own name, handed back unchanged
    std::string name;        // the same in the layer's character set, whole
    std::string comment;     // the description the user gave it; may be empty
    std::string driver;      // make and model of the queue's driver; may be empty
};

// The queues in the order the system lists them, and the system's default
// queue by its systemName ("" when there is none).
std::vector<PfPrintQueue> pfPrintQueues();
std::string pfPrintDefaultQueue();

// Tests and runs without a spooler stand in queues of their own for the
// system's (null: the system's again). A job on a stand-in queue can only
// write a file.
void pfPrintSetStandInQueues(const std::vector<PfPrintQueue> *queues, const std::string &defaultQueue);

// Page settings as the job-properties dialog shows them.
struct PfPrintSettings {
    double paperWidthMm = 0, paperHeightMm = 0;  // the paper upright
    bool landscape = false;
};

// The job-properties dialog of a queue: it starts from the settings kept
// for the queue and, when the user accepts it, they are kept for it (with
// its driver) in place of the earlier ones. 1 accepted, 0 cancelled or not
// shown.
int pfPrintEditSettings(const PfPrintQueue &queue);
// The settings kept for a queue, or the defaults of a new job when none are
// kept for it with this driver.
PfPrintSettings pfPrintSettingsOf(const PfPrintQueue &queue);
// Forgets every queue's kept settings.
void pfPrintForgetSettings();

// Tests answer the dialog without a person: the hook may change the
// settings and returns true to accept them.
using PfPrintSettingsHook = bool (*)(const PfPrintQueue &queue, PfPrintSettings *settings);
void pfPrintSetSettingsHook(PfPrintSettingsHook hook);

// A job on a queue (pdfFile empty) or into a PDF file (then queue may be
// null, or the queue whose settings the page takes). Null when the page
// cannot be had, or the queue is not one the system can print on.
// A file's page is turned to wideDrawing (1 landscape, 0 portrait; -1 as
// the queue has it) unless settings are kept for its queue: a file has no
// paper to feed, and the page then shows the drawing upright.
PfPrintJob *pfPrintJobOpen(const PfPrintQueue *queue, const std::string &pdfFile, int copies, int wideDrawing = -1);
int pfPrintJobWidth(const PfPrintJob *job);   // printable area, pels
int pfPrintJobHeight(const PfPrintJob *job);
int pfPrintJobResolution(const PfPrintJob *job);  // dots per inch, both directions
int pfPrintJobCopies(const PfPrintJob *job);
// The page, white until drawn on.
PfGfx *pfPrintJobSpace(PfPrintJob *job);
// Starts the document under a name: 1, or 0 when the queue or the file
// cannot take it.
int pfPrintJobStart(PfPrintJob *job, const std::string &documentName);
// Ends the document: the page goes to the queue or the file; 1, or 0 when
// the queue refused the job or the file could not be written. A file is
// replaced only by a whole page: a failure or an abort (which gives 1)
// leaves the old file as it was and nothing half written. A job ends once;
// ending one that never started gives 0.
int pfPrintJobEnd(PfPrintJob *job, bool abort);
// A file's page then never replaces a file of its name: the job's end fails
// when one is there.
void pfPrintJobKeepExisting(PfPrintJob *job);
// Releases the job; one that was started and not ended prints nothing.
void pfPrintJobClose(PfPrintJob *job);  // accepts null
