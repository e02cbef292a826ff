#pragma once
// A test device whose slots log their calls, so that drawing operations can
// be checked without pixels. Each slot appends one line to the log, e.g.
//   polyline 3 (0,0) (10,0) (10,10)
//   box 0 0 9 9
// and a structured record with the attributes in force at the call.
#include <cstdint>
#include <string>
#include <vector>

#include "layer/graphics/vyrvgc.h"

struct RecordedCall {
    std::string slot;
    std::vector<int32_t> args;     // the scalar arguments in order
    std::vector<VyrPoint> points;  // point arguments (device coordinates)
    std::vector<uint8_t> flags;    // path flags
    std::string text;              // string arguments
    std::vector<int16_t> offsets;  // textAdvances offsets
    std::vector<uint8_t> bitmap;   // a bitmap record as handed over
    VyrFillAttr fill;              // the context's attributes at the call
    VyrLineAttr line;
    VyrTextAttr textAttr;
    int16_t deviceLineWidth;
    int16_t mix;
    std::string logLine;  // the log line
};

class RecordingDevice {
public:
    // Every slot present; the capability words say the device draws
    // everything itself (maxLineWidth 32000, all flags 1).
    RecordingDevice();
    ~RecordingDevice();
    RecordingDevice(const RecordingDevice &) = delete;
    RecordingDevice &operator=(const RecordingDevice &) = delete;

    // Makes the context draw on this device.
    void attach(VyrVgc *vgc);
    // vyrVgcOpen(device) (no driver open for indices 1-8), then attach.
    VyrVgc *open(int16_t device = 1);

    // Capabilities of a device that can only draw thin lines, polygons and
    // boxes (and clip paths): what the emulations need.
    void makeMinimal();

    std::string log() const;  // all lines, each ending in "\n"
    std::vector<std::string> lines() const;
    // Lines whose slot name is the given one.
    std::vector<const RecordedCall *> callsOf(const std::string &slot) const;
    int count(const std::string &slot) const;
    void clear() { calls.clear(); }

    VyrDriver driver;
    std::vector<RecordedCall> calls;
    int16_t openResult = 1;
    int16_t closeResult = 1;
    int16_t resolution = 72;     // queryParam 1
    int16_t quality = 100;       // curveQuality
    int16_t steps = 100;         // gradientSteps
    int32_t devQueryResult = 0;  // devQuery
    int cleanups = 0;

    // The last device made: devQuery, devSetParam and cleanup report to it,
    // and a context opened through the driver table (devices 0 and 9)
    // attaches to it.
    static RecordingDevice *current;

    void record(VyrVgc *vgc, RecordedCall call);
};
