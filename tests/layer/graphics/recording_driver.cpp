/*
 * Turns the calls a context makes on its driver into records and log lines that a test can
 * compare. Slots that receive a context find their RecordingDevice through driverState, build a
 * RecordedCall and hand it to record, which adds the context's attributes and the log line. Slots
 * without a context go to RecordingDevice::current instead. A device must therefore exist before a
 * context is opened through the driver table, and it must outlive the contexts attached to it.
 */
#include "tests/layer/graphics/recording_driver.h"

#include <cstring>
#include <sstream>

// Points to a device without owning it. When the newest device is destroyed this becomes null; an
// older device that still lives does not get it back.
RecordingDevice *RecordingDevice::current = nullptr;

namespace {

// The answer is null for a context that has no device attached, so callers test it before use.
RecordingDevice *deviceOf(VyrVgc *vgc) { return static_cast<RecordingDevice *>(vgc->driverState); }

// The braces after c zero the attribute fields. record fills them in later, but slotDevQuery and
// slotDevSetParam bypass it and leave them zero.
RecordedCall make(const char *slot, std::initializer_list<int32_t> args) {
    RecordedCall c{};
    c.slot = slot;
    c.args = args;
    return c;
}

// A null pointer adds no points, while the count stays in args: a call with n = 3 and no points is
// still told apart from one with n = 0.
void addPoints(RecordedCall &c, int16_t n, const VyrPoint *points) {
    if (points)
        for (int i = 0; i < n; ++i) c.points.push_back(points[i]);
}

void addFlags(RecordedCall &c, int16_t n, const uint8_t *flags) {
    if (flags)
        for (int i = 0; i < n; ++i) c.flags.push_back(flags[i]);
}

// Calls on a context without a device are dropped silently.
void logIt(VyrVgc *vgc, RecordedCall c) {
    if (RecordingDevice *d = deviceOf(vgc)) d->record(vgc, std::move(c));
}

int16_t slotOpen(VyrVgc *vgc, int16_t flags, void *, int32_t param) {
    // Opened through the driver table: the context is not attached yet.
    if (!vgc->driverState) vgc->driverState = RecordingDevice::current;
    RecordingDevice *d = deviceOf(vgc);
    // The device has to be set before this line, or the open call itself would be missing from the
    // log. With no device at all the slot still answers 1.
    logIt(vgc, make("open", {flags, param}));
    return d ? d->openResult : 1;
}
int16_t slotClose(VyrVgc *vgc) {
    RecordingDevice *d = deviceOf(vgc);
    logIt(vgc, make("close", {}));
    return d ? d->closeResult : 1;
}
// This slot gets no context and is counted in cleanups, not logged, so it adds no line to the
// expected log.
void slotCleanup() {
    if (RecordingDevice::current) ++RecordingDevice::current->cleanups;
}
void slotSetParam(VyrVgc *vgc, int16_t what, int32_t value) { logIt(vgc, make("setParam", {what, value})); }
int16_t slotQueryParam(VyrVgc *vgc, int16_t what) {
    logIt(vgc, make("queryParam", {what}));
    RecordingDevice *d = deviceOf(vgc);
    // Only parameter 1 has an answer, the resolution. Other parameters, and a context without a
    // device, give 0.
    return what == 1 && d ? d->resolution : 0;
}
void slotSetColourRep(VyrVgc *vgc, int16_t i, int16_t r, int16_t g, int16_t b) {
    logIt(vgc, make("setColourRep", {i, r, g, b}));
}
void slotMetaRect(VyrVgc *vgc, int16_t a, int16_t b, int16_t c, int16_t d) {
    logIt(vgc, make("metaRect", {a, b, c, d}));
}
void slotDefineFont(VyrVgc *vgc, int16_t font, const char *face) {
    RecordedCall c = make("defineFont", {font});
    c.text = face ? face : "";
    logIt(vgc, std::move(c));
}
void slotBeginArea(VyrVgc *vgc) { logIt(vgc, make("beginArea", {})); }
void slotEndArea(VyrVgc *vgc) { logIt(vgc, make("endArea", {})); }
void slotSetTag(VyrVgc *vgc, int16_t tag) { logIt(vgc, make("setTag", {tag})); }
// This query and slotGradientSteps leave no line in the log, so tests need not expect them between
// drawing calls.
int16_t slotCurveQuality(VyrVgc *vgc) {
    RecordingDevice *d = deviceOf(vgc);
    return d ? d->quality : 100;
}
int16_t slotGradientSteps(VyrVgc *vgc) {
    RecordingDevice *d = deviceOf(vgc);
    return d ? d->steps : 100;
}
void pathCall(const char *slot, VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    RecordedCall c = make(slot, {n});
    addFlags(c, n, flags);
    addPoints(c, n, points);
    logIt(vgc, std::move(c));
}
void slotClipPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    pathCall("clipPath", vgc, n, flags, points);
}
void slotFillPath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    pathCall("fillPath", vgc, n, flags, points);
}
void slotStrokePath(VyrVgc *vgc, int16_t n, const uint8_t *flags, const VyrPoint *points) {
    pathCall("strokePath", vgc, n, flags, points);
}
void slotPolyline(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    RecordedCall c = make("polyline", {n});
    addPoints(c, n, points);
    logIt(vgc, std::move(c));
}
void slotPolygon(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t zero) {
    RecordedCall c = make("polygon", {n, zero});
    addPoints(c, n, points);
    logIt(vgc, std::move(c));
}
void slotBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    logIt(vgc, make("box", {x1, y1, x2, y2}));
}
void slotRoundBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    logIt(vgc, make("roundBox", {x1, y1, x2, y2}));
}
void slotFillRoundBox(VyrVgc *vgc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    logIt(vgc, make("fillRoundBox", {x1, y1, x2, y2}));
}
void slotArcPie(VyrVgc *vgc, int16_t pie, int16_t cx, int16_t cy, int16_t rx, int16_t ry, int16_t s, int16_t e) {
    logIt(vgc, make("arcPie", {pie, cx, cy, rx, ry, s, e}));
}
void slotDrawText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    RecordedCall c = make("drawText", {x, y});
    c.text = text ? text : "";
    logIt(vgc, std::move(c));
}
void slotTextAdvances(VyrVgc *vgc, int16_t x, int16_t y, const char *text, const int16_t *offsets) {
    RecordedCall c = make("textAdvances", {x, y});
    c.text = text ? text : "";
    // One offset is read for each byte of the text, so the caller's array must be at least that
    // long. Null offsets leave the list empty, and the log line then has no "at" part.
    if (offsets)
        for (size_t i = 0; i < c.text.size(); ++i) c.offsets.push_back(offsets[i]);
    logIt(vgc, std::move(c));
}
void slotMarkedText(VyrVgc *vgc, int16_t x, int16_t y, const char *text) {
    RecordedCall c = make("markedText", {x, y});
    c.text = text ? text : "";
    logIt(vgc, std::move(c));
}
void slotMarker(VyrVgc *vgc, int16_t x, int16_t y) { logIt(vgc, make("marker", {x, y})); }
void slotBitmap(VyrVgc *vgc, int16_t x, int16_t y, const uint8_t *record, int32_t size) {
    RecordedCall c = make("bitmap", {x, y, size});
    // The bytes are copied, so the caller may free the record afterwards. They appear only in the
    // bitmap field: the log line shows just the position and the size.
    if (record && size > 0) c.bitmap.assign(record, record + size);
    logIt(vgc, std::move(c));
}
int16_t slotPolymarker(VyrVgc *vgc, int16_t n, const VyrPoint *points, int16_t filled) {
    RecordedCall c = make("polymarker", {n, filled});
    addPoints(c, n, points);
    logIt(vgc, std::move(c));
    // The answer is twice the number of points, 6 for three points; slotPixels answers in the same
    // way.
    return static_cast<int16_t>(2 * n);
}
int16_t slotPixels(VyrVgc *vgc, int16_t n, const VyrPoint *points) {
    RecordedCall c = make("pixels", {n});
    addPoints(c, n, points);
    logIt(vgc, std::move(c));
    return static_cast<int16_t>(2 * n);
}
// There is no context whose attributes could be copied, so the call skips record and writes its
// own log line, such as "devQuery 5" for what = 5.
int32_t slotDevQuery(int16_t what) {
    RecordingDevice *d = RecordingDevice::current;
    if (!d) return 0;
    RecordedCall c = make("devQuery", {what});
    c.logLine = "devQuery " + std::to_string(what);
    d->calls.push_back(std::move(c));
    return d->devQueryResult;
}
int32_t slotDevSetParam(int16_t what, int32_t value) {
    RecordingDevice *d = RecordingDevice::current;
    if (!d) return 0;
    RecordedCall c = make("devSetParam", {what, value});
    c.logLine = "devSetParam " + std::to_string(what) + " " + std::to_string(value);
    d->calls.push_back(std::move(c));
    return value;
}

}  // namespace

RecordingDevice::RecordingDevice() {
    // The driver member has no initializer of its own. Clearing it first makes a slot that is not
    // assigned below null instead of a stray pointer.
    std::memset(&driver, 0, sizeof driver);
    driver.version = 1;
    driver.maxLineWidth = 32000;
    driver.wideLines = 1;
    driver.wideDashedLines = 1;
    driver.lineEnds = 1;
    driver.gradientFill = 1;
    driver.hatchFill = 1;
    driver.open = slotOpen;
    driver.close = slotClose;
    driver.cleanup = slotCleanup;
    driver.setParam = slotSetParam;
    driver.queryParam = slotQueryParam;
    driver.setColourRep = slotSetColourRep;
    driver.metaRect = slotMetaRect;
    driver.defineFont = slotDefineFont;
    driver.beginArea = slotBeginArea;
    driver.endArea = slotEndArea;
    driver.setTag = slotSetTag;
    driver.curveQuality = slotCurveQuality;
    driver.gradientSteps = slotGradientSteps;
    driver.clipPath = slotClipPath;
    driver.fillPath = slotFillPath;
    driver.strokePath = slotStrokePath;
    driver.polyline = slotPolyline;
    driver.polygon = slotPolygon;
    driver.box = slotBox;
    driver.roundBox = slotRoundBox;
    driver.fillRoundBox = slotFillRoundBox;
    driver.arcPie = slotArcPie;
    driver.drawText = slotDrawText;
    driver.textAdvances = slotTextAdvances;
    driver.markedText = slotMarkedText;
    driver.marker = slotMarker;
    driver.bitmap = slotBitmap;
    driver.polymarker = slotPolymarker;
    driver.pixels = slotPixels;
    driver.devQuery = slotDevQuery;
    driver.devSetParam = slotDevSetParam;
    current = this;
}

RecordingDevice::~RecordingDevice() {
    // Destroying an older device must not clear the pointer when a newer one has taken it over.
    if (current == this) current = nullptr;
}

// The context borrows both pointers. Contexts attached to the same device share one driver record
// and one list of calls.
void RecordingDevice::attach(VyrVgc *vgc) {
    vgc->driver = &driver;
    vgc->driverState = this;
}

VyrVgc *RecordingDevice::open(int16_t device) {
    VyrVgc *vgc = vyrVgcOpen(device, 0, nullptr, 0);
    // Attaching comes after the opening, so for a device index without a driver no open line
    // reaches the log. A failed opening is passed on as null.
    if (vgc) attach(vgc);
    return vgc;
}

// Changes the driver record in place, so contexts already attached lose these slots too. Nothing
// here puts them back.
void RecordingDevice::makeMinimal() {
    driver.maxLineWidth = 1;
    driver.wideLines = 0;
    driver.wideDashedLines = 0;
    driver.lineEnds = 0;
    driver.gradientFill = 0;
    driver.hatchFill = 0;
    driver.fillPath = nullptr;
    driver.strokePath = nullptr;
    driver.roundBox = nullptr;
    driver.fillRoundBox = nullptr;
    driver.arcPie = nullptr;
    driver.markedText = nullptr;
    driver.marker = nullptr;
    driver.textAdvances = nullptr;
}

void RecordingDevice::record(VyrVgc *vgc, RecordedCall call) {
    // The attributes are copied by value, so later changes to the context do not alter what was
    // recorded.
    call.fill = vgc->fill;
    call.line = vgc->line;
    call.textAttr = vgc->text;
    call.deviceLineWidth = vgc->deviceLineWidth;
    call.mix = vgc->mix;
    std::ostringstream s;
    s << call.slot;
    for (int32_t a : call.args) s << ' ' << a;
    for (const VyrPoint &p : call.points) s << " (" << p.x << ',' << p.y << ')';
    if (!call.flags.empty()) {
        s << " flags";
        // A uint8_t would be printed as a character; the cast makes it a number.
        for (uint8_t f : call.flags) s << ' ' << int(f);
    }
    // For these four slots an empty string is written as "", as in drawText 0 0 "", so that a call
    // with empty text stays visible in the log.
    if (!call.text.empty() || call.slot == "drawText" || call.slot == "textAdvances" || call.slot == "markedText" ||
        call.slot == "defineFont")
        s << " \"" << call.text << '"';
    if (!call.offsets.empty()) {
        s << " at";
        for (int16_t o : call.offsets) s << ' ' << o;
    }
    call.logLine = s.str();
    calls.push_back(std::move(call));
}

std::string RecordingDevice::log() const {
    std::string out;
    for (const RecordedCall &c : calls) out += c.logLine + "\n";
    return out;
}

std::vector<std::string> RecordingDevice::lines() const {
    std::vector<std::string> out;
    for (const RecordedCall &c : calls) out.push_back(c.logLine);
    return out;
}

// The pointers lead into calls. Another recorded call may move the elements and clear removes
// them, so use the result before either happens.
std::vector<const RecordedCall *> RecordingDevice::callsOf(const std::string &slot) const {
    std::vector<const RecordedCall *> out;
    for (const RecordedCall &c : calls)
        if (c.slot == slot) out.push_back(&c);
    return out;
}

int RecordingDevice::count(const std::string &slot) const { return static_cast<int>(callsOf(slot).size()); }
