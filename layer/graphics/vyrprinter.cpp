/*
 * Prints one page through a platform print job, keeping the queue list, the caller's choices and
 * the drawing state in one record per context. vyrPrnOpen attaches that record and reads the
 * queues, later calls change the queue, file or title, vyrPrnStartJob turns these into a running
 * job, and vyrPrnEndJob finishes it and frees the record. The other entry points reach the record
 * through recordOf, so before opening or after a release they do nothing or answer zero or null. A
 * failed start releases the record too, so another try needs vyrPrnOpen again.
 */
#include "layer/graphics/vyrprinter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "platform/pf_print.h"

namespace {

constexpr const char *kDocumentName = "Print Job";
constexpr int16_t kHighestFontSlot = 253;

// The driver test is what makes the cast valid: another driver's driverState points to a record of
// a different type.
VyrPrinterState *recordOf(VyrVgc *vgc) {
    if (!vgc || vgc->driver != &vyrPrinterDriver || !vgc->driverState) return nullptr;
    return static_cast<VyrPrinterState *>(vgc->driverState);
}

// The drawing state, once a job has its page.
VyrGpiState *gpiOf(VyrVgc *vgc) {
    VyrPrinterState *s = recordOf(vgc);
    return s && vgc->ps ? &s->gpi : nullptr;
}

const char *orEmpty(const char *text) { return text ? text : ""; }

// A null field becomes an empty string first, since a std::string may not be assigned from a null
// pointer.
PfPrintQueue toPlatform(const VyrPrnQueue &q) {
    PfPrintQueue p;
    p.systemName = orEmpty(q.systemName);
    p.name = orEmpty(q.name);
    p.comment = orEmpty(q.comment);
    p.driver = orEmpty(q.driver);
    return p;
}

void freeQueues(VyrPrinterState *s) {
    for (int32_t i = 0; s->queues && i < s->queueCount; ++i) {
        VyrPrnQueue &q = s->queues[i];
        vyrFree(q.systemName);
        vyrFree(q.name);
        vyrFree(q.comment);
        vyrFree(q.driver);
    }
    vyrFree(s->queues);
    s->queues = nullptr;
    s->queueCount = 0;
}

// Releases whatever exists and detaches the record from the context, so
// that nothing is left pointing at it.
void releaseAll(VyrVgc *vgc, VyrPrinterState *s) {
    vyrArrayFree(&s->displayList);
    vgc->ps = nullptr;
    pfPrintJobClose(s->device);
    s->device = nullptr;
    gpiStateFree(&s->gpi);
    freeQueues(s);
    vyrFree(s->selectedQueue);
    vyrFree(s->fileName);
    vyrFree(s->title);
    vyrFree(s);
    // The driver pointer stays set. The null driverState alone makes recordOf refuse later calls
    // and lets vyrPrnOpen attach a new record; s itself is gone, so callers must not touch it
    // after this.
    vgc->driverState = nullptr;
}

bool copyQueue(const PfPrintQueue &from, VyrPrnQueue *to) {
    return vyrStrSet(&to->systemName, from.systemName.c_str()) && vyrStrSet(&to->name, from.name.c_str()) &&
           vyrStrSet(&to->comment, from.comment.c_str()) && vyrStrSet(&to->driver, from.driver.c_str());
}

bool readQueues(VyrPrinterState *s) {
    const std::vector<PfPrintQueue> system = pfPrintQueues();
    if (system.empty()) return true;
    // Keeps the byte count below within int32_t: with four 8-byte pointers an entry takes 32
    // bytes, so at most 67108863 queues pass.
    if (system.size() > static_cast<size_t>(INT32_MAX / sizeof(VyrPrnQueue))) return false;
    const auto count = static_cast<int32_t>(system.size());
    s->queues = static_cast<VyrPrnQueue *>(vyrMalloc(count * static_cast<int32_t>(sizeof(VyrPrnQueue))));
    if (!s->queues) return false;
    // Set before the copying, so that after a failure halfway freeQueues still reaches the strings
    // already copied.
    s->queueCount = count;
    for (int32_t i = 0; i < count; ++i)
        if (!copyQueue(system[static_cast<size_t>(i)], &s->queues[i])) return false;

    // The system's default queue, else the first it listed; a default it
    // does not list would select nothing that can print.
    const std::string wanted = pfPrintDefaultQueue();
    const char *selected = s->queues[0].systemName;
    for (int32_t i = 0; i < count; ++i)
        if (wanted == s->queues[i].systemName) selected = s->queues[i].systemName;
    if (!vyrStrSet(&s->selectedQueue, selected)) return false;

    // Sorting comes after the selection, because queues[0] must still be the system's first queue
    // there. From here on an index means a place in this order, which the display list shares.
    // Queues with equal comments keep the system's order, and empty comments come first.
    std::stable_sort(s->queues, s->queues + count, [](const VyrPrnQueue &a, const VyrPrnQueue &b) {
        return std::strcmp(a.comment, b.comment) < 0;
    });
    return true;
}

int32_t findQueue(const VyrPrinterState *s, const char *systemName) {
    if (!systemName) return -1;
    for (int32_t i = 0; i < s->queueCount; ++i)
        if (std::strcmp(s->queues[i].systemName, systemName) == 0) return i;
    return -1;
}

void pageSetup(VyrVgc *vgc, VyrPrinterState *s, int16_t scale) {
    const double k = scale > 0 ? scale : 100;
    const int dpi = pfPrintJobResolution(s->device);
    const double pelsPerCm = dpi / 2.54;
    const double unitsPerCm = vgc->unitsPerCm > 0 ? vgc->unitsPerCm : 600.0;
    // Device pixels per world unit: at 300 dpi, 600 units per cm and 50 percent, 300 / 2.54 =
    // 118.11, / 600 = 0.197, halved to 0.098.
    const double d = pelsPerCm / unitsPerCm * k / 100.0;
    vgc->scaleX = vgc->scaleY = vgc->textScaleX = vgc->textScaleY = d;
    vgc->zoom = k / 100.0;
    // unitsPerCm stays in world units: rounded boxes size their corners by it.
    vyrVgcRatio(d, &vgc->numX, &vgc->denX);
    vgc->numY = vgc->textNumX = vgc->textNumY = vgc->numX;
    vgc->denY = vgc->textDenX = vgc->textDenY = vgc->denX;
    vgc->deviceWidth = static_cast<int16_t>(pfPrintJobWidth(s->device));
    vgc->deviceHeight = static_cast<int16_t>(pfPrintJobHeight(s->device));
    vgc->deviceOffsetX = vgc->deviceOffsetY = 0;
    vgc->flipY = 1;
    // Set when the job's page and the world disagree on orientation: a 3000 x 2000 page with world
    // offsets 100 and 200 gives true != false, so 1; two wide or two upright ones give 0.
    vgc->landscape = static_cast<int16_t>((vgc->deviceWidth > vgc->deviceHeight) !=
                                          (vgc->worldOffsetX > vgc->worldOffsetY));
    // Fresh attribute caches and logical fonts, which are not recycled in a job.
    gpiStateFree(&s->gpi);
    // The last argument comes down to dpi / 72, about 4.17 at 300 dpi. vyrPrnOpen could only pass
    // 1.0, having no job to ask for a resolution.
    gpiStateInit(&s->gpi, 0, kHighestFontSlot, 2.54 / 72.0 * pelsPerCm);
}

void prnCleanup() { pfPrintForgetSettings(); }

void prnSetParam(VyrVgc *vgc, int16_t what, int32_t value) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s) return;
    switch (what) {
    case 0: vyrPrnJobProperties(vgc, value); break;
    case 1:
        // An index outside the list leaves the earlier selection as it was.
        if (value >= 0 && value < s->queueCount) vyrStrSet(&s->selectedQueue, s->queues[value].systemName);
        break;
    case 2: releaseAll(vgc, s); break;
    default: break;
    }
}

int16_t prnQueryParam(VyrVgc *vgc, int16_t) {
    const VyrArray *list = vyrPrnQueueList(vgc);
    return static_cast<int16_t>(list ? std::min<int32_t>(list->count, INT16_MAX) : 0);
}

}  // namespace

VyrDriver vyrPrinterDriver = [] {
    VyrDriver d{};
    d.version = 1;
    d.maxLineWidth = 1;
    d.wideLines = 1;
    d.cleanup = prnCleanup;
    d.setParam = prnSetParam;
    d.queryParam = prnQueryParam;
    vyrGpiInstallSlots<gpiOf>(d);
    return d;
}();

int vyrPrnOpen(VyrVgc *vgc) {
    if (!vgc || vgc->device != kVyrDevPrinter || vgc->driverState) return 0;
    auto *s = static_cast<VyrPrinterState *>(vyrMalloc(sizeof(VyrPrinterState)));
    if (!s) {
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    // The drawing state and the list are initialised before anything can fail, since releaseAll
    // frees both when readQueues gives up.
    gpiStateInit(&s->gpi, 0, kHighestFontSlot, 1.0);
    vyrArrayInit(&s->displayList, sizeof(VyrPrnListEntry));
    vgc->driverState = s;
    vgc->driver = &vyrPrinterDriver;
    if (!readQueues(s)) {
        releaseAll(vgc, s);
        vyrAlertBeep(kAlertOutOfMemory);
        return 0;
    }
    return 1;
}

const VyrArray *vyrPrnQueueList(VyrVgc *vgc) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s) return nullptr;
    VyrArray *list = &s->displayList;
    if (!vyrArrayResize(list, s->queueCount)) {
        vyrArrayFree(list);
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    for (int32_t i = 0; i < s->queueCount; ++i) {
        const VyrPrnQueue &q = s->queues[i];
        auto *entry = static_cast<VyrPrnListEntry *>(vyrArrayAt(list, i));
        // Borrowed from the queue entry, so the text must not be used once the record is released.
        entry->text = q.comment[0] ? q.comment : q.name;
        entry->isDefault = static_cast<int16_t>(s->selectedQueue && std::strcmp(q.systemName, s->selectedQueue) == 0);
    }
    return list;
}

int vyrPrnJobProperties(VyrVgc *vgc, int32_t n) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s || n < 0 || n >= s->queueCount) return 0;
    return pfPrintEditSettings(toPlatform(s->queues[n]));
}

int vyrPrnSetFile(VyrVgc *vgc, const char *fileName) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s) return 0;
    // Naming a file in the plain way withdraws an earlier vyrPrnSetNewFile, which is why that
    // function sets the flag only after calling this one.
    s->newFileOnly = 0;
    // An empty name is stored as null, because vyrPrnStartJob tests the pointer to tell whether
    // there is a file.
    return vyrStrSet(&s->fileName, fileName && fileName[0] ? fileName : nullptr);
}

int vyrPrnSetTitle(VyrVgc *vgc, const char *title) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s) return 0;
    return vyrStrSet(&s->title, title && title[0] ? title : nullptr);
}

int vyrPrnSetNewFile(VyrVgc *vgc, const char *fileName) {
    if (!vyrPrnSetFile(vgc, fileName)) return 0;
    recordOf(vgc)->newFileOnly = 1;
    return 1;
}

const char *vyrPrnFile(VyrVgc *vgc) {
    VyrPrinterState *s = recordOf(vgc);
    return s ? s->fileName : nullptr;
}

int vyrPrnStartJob(VyrVgc *vgc, const VyrRect *, int16_t scale, int16_t copies) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s || s->device) return 0;
    const int32_t index = findQueue(s, s->selectedQueue);
    // A missing queue is fatal only without a file; with one, the job is opened below with a null
    // queue.
    if (index < 0 && !s->fileName) {
        releaseAll(vgc, s);
        vyrAlertBeep(kAlertNoQueue);
        return 0;
    }
    PfPrintQueue queue;
    if (index >= 0) queue = toPlatform(s->queues[index]);
    s->device = pfPrintJobOpen(index >= 0 ? &queue : nullptr, orEmpty(s->fileName), copies,
                               vgc->worldOffsetX > vgc->worldOffsetY ? 1 : 0);
    if (s->device && s->newFileOnly) pfPrintJobKeepExisting(s->device);
    if (!s->device || !pfPrintJobStart(s->device, s->title ? s->title : kDocumentName)) {
        releaseAll(vgc, s);
        return 0;
    }
    // Until this is set gpiOf returns null, so the shared drawing code gets no state before the
    // job has started.
    vgc->ps = pfPrintJobSpace(s->device);
    pageSetup(vgc, s, scale);
    return 1;
}

int vyrPrnEndJob(VyrVgc *vgc, int16_t abort) {
    VyrPrinterState *s = recordOf(vgc);
    if (!s) return 0;
    // The result is taken before releaseAll closes the device. Without a started job it is 0, yet
    // the record is still released.
    const int result = s->device ? pfPrintJobEnd(s->device, abort != 0) : 0;
    releaseAll(vgc, s);
    return result;
}
