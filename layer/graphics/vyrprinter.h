#pragma once
// The printer (device 2): lists the system's print queues, lets the caller
// choose one and edit its job properties, and prints one page through the
// shared presentation-space drawing code. With no printer set up the page
// goes to a PDF file the user names. The print command drives it so:
//
//   vyrVgcOpen(2, ...); set unitsPerCm (600) and the world offsets (half the
//   page's width and height); vyrPrnOpen; optionally the print dialog
//   (vyrPrnQueueList, setParam 0 job properties of a queue, setParam 1
//   choose a queue, vyrPrnSetFile; cancelled: setParam 2 releases
//   everything); vyrPrnStartJob; draw; vyrPrnEndJob; vyrVgcClose.
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrrect.h"
#include "layer/graphics/vyrscreen.h"
#include "layer/graphics/vyrvgc.h"

struct PfPrintJob;

// One queue as the system describes it.
struct VyrPrnQueue {
    char *systemName;  // the system's own name of the queue
    char *name;        // the same in the layer's character set, whole
    char *comment;     // may be empty
    char *driver;      // the queue's driver; may be empty
};

// An entry of the display list: the text points into the queue list.
struct VyrPrnListEntry {
    const char *text;
    int16_t isDefault;
};

// The context's private record: the shared drawing state first, so that
// the drawing code takes the record as its own.
struct VyrPrinterState {
    VyrGpiState gpi;
    PfPrintJob *device;      // the print job, once the device is open
    VyrArray displayList;    // VyrPrnListEntry, the queues as the dialog shows them
    char *selectedQueue;     // system name of the chosen queue; null when none
    VyrPrnQueue *queues;     // sorted by comment
    int32_t queueCount;
    char *fileName;          // the PDF file the page goes to instead; null for the queue
    char *title;             // the job's and the PDF file's title; null for a general one
    int16_t newFileOnly;     // the file may not replace one of its name
};

extern VyrDriver vyrPrinterDriver;

// Reads the queues and selects the system's default one (else the first
// listed). 1, or 0 after an alert (out of memory); a system without queues
// still opens, for a file to be named. The context must be a printer
// context without a record.
int vyrPrnOpen(VyrVgc *vgc);

// The display list (one entry per queue in the sorted order, its comment or
// its name when that is empty, the selected queue flagged), rebuilt on each
// call; null when there is no record, and after the out-of-memory alert.
// The queryParam slot rebuilds it and answers its number of entries.
const VyrArray *vyrPrnQueueList(VyrVgc *vgc);

// The job-properties dialog of queue n of the list: 1 when the user
// accepted it (the settings are then kept for the queue), else 0. The
// setParam slot's 0 calls it.
int vyrPrnJobProperties(VyrVgc *vgc, int32_t n);

// Names the PDF file the page is written to in place of the queue (null:
// the queue again). 1, or 0 without a record or memory.
int vyrPrnSetFile(VyrVgc *vgc, const char *fileName);
// Titles the job and its PDF file (null: a general title). 1, or 0 without
// a record or memory.
int vyrPrnSetTitle(VyrVgc *vgc, const char *title);
// The same for a file that may not replace one of its name: the job's end
// fails when one is there by then.
int vyrPrnSetNewFile(VyrVgc *vgc, const char *fileName);
// The PDF file named for the page, null when none (or no record).
const char *vyrPrnFile(VyrVgc *vgc);

// Opens the device for the selected queue (or the file), starts the
// document "Print Job" and sets up the scaling for scale percent. 1, or 0
// with everything released (alert 0x07B4000F when there is neither a queue
// nor a file).
int vyrPrnStartJob(VyrVgc *vgc, const VyrRect *page, int16_t scale, int16_t copies);

// Ends (or aborts) the document and releases the device, the lists and the
// record. 1, or 0 when the queue or the file did not take the page, or no
// job was started.
int vyrPrnEndJob(VyrVgc *vgc, int16_t abort);
