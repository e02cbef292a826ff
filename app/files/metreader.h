#pragma once
// The state of one OS/2 metafile import, shared by the structured-field
// reader (metimport.cpp) and the drawing orders (metorders.cpp).
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/files/picturebuild.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrect.h"

struct VyrProgress;

namespace metfile {

// A bounded view of bytes already read: reads past its end give 0 and clear ok.
class Cursor {
public:
    Cursor(const uint8_t *bytes, int32_t size) : p_(bytes), n_(size < 0 ? 0 : size) {}
    bool ok() const { return ok_; }
    int32_t left() const { return n_ - i_; }
    int32_t used() const { return i_; }
    const uint8_t *here() const { return p_ + i_; }
    uint8_t u8() {
        if (i_ >= n_) {
            ok_ = false;
            return 0;
        }
        return p_[i_++];
    }
    void skip(int32_t count) {
        if (count < 0 || count > left()) {
            ok_ = false;
            i_ = n_;
            return;
        }
        i_ += count;
    }
    uint16_t be16() {
        const uint16_t hi = u8();
        return static_cast<uint16_t>(hi << 8 | u8());
    }
    int16_t le16() {
        const uint16_t lo = u8();
        return static_cast<int16_t>(lo | static_cast<uint16_t>(u8()) << 8);
    }
    int32_t le32() {
        const uint32_t lo = static_cast<uint16_t>(le16());
        return static_cast<int32_t>(lo | static_cast<uint32_t>(static_cast<uint16_t>(le16())) << 16);
    }
    // A number of a format byte: 2 bytes for format 4, else 4.
    int32_t num(uint8_t format) { return format == 4 ? le16() : le32(); }

private:
    const uint8_t *p_;
    int32_t n_, i_ = 0;
    bool ok_ = true;
};

// The class byte of every structured field's introducer.
constexpr uint8_t kFieldClass = 0xD3;

// Points a path keeps: what one drawing object can hold.
constexpr int32_t kPathMax = kObjMaxCoords / 2;
constexpr uint8_t kFlagCurve = 1;
constexpr uint8_t kFlagMove = 2;

struct SavedPath {
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
    bool stroke = false;
};

struct Reader {
    Reader(VyrWindow *w, DrawingDoc *d, VyrFile *f) : window(w), doc(d), file(f), build(w, d) {}

    VyrWindow *window;
    DrawingDoc *doc;
    VyrFile *file;
    PictureBuilder build;
    VyrProgress *progress = nullptr;
    SavedPath saved;
    bool error = false, cancelled = false;
    bool inArea = false, pathOpen = false, transformActive = false;
    uint8_t coordinateFormat = 0, transformFormat = 0, geometricFormat = 0;
    int32_t pathId = 0;
    VyrRgb4 savedFill{};
    char typefaces[256][33] = {};
    VyrRgb colours[256] = {};
    // The current path; a removed point leaves its flag for the next one.
    std::vector<VyrPoint> points;
    std::vector<uint8_t> flags;
    int32_t count = 0;
    int32_t xLeft = 0, yBottom = 0, zNear = 0, width = 0, height = 0, depth = 0;
    int32_t unitsX = 0, unitsY = 0, unitsZ = 0;
    int32_t m11 = 0, m12 = 0, m21 = 0, m22 = 0, m31 = 0, m32 = 0;
    double inverse[4] = {};
    VyrPoint current{}, previous{};
    int32_t arcP = 0, arcQ = 0, arcR = 0, arcS = 0;
    int16_t offsetX = 0, offsetY = 0;
    double determinant = 0.0;
    double gpsPerCm = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    int32_t orderCount = 0;

    DrawAttr &attrs() { return doc->attrs; }

    VyrPoint mapPoint(int32_t x, int32_t y) const;
    void unmapPoint(VyrPoint page, int32_t *x, int32_t *y) const;
    int32_t readLength(Cursor &c) const;
    VyrRgb4 lookupColour(int32_t index) const;

    // Path operations.
    void append(VyrPoint p, uint8_t flag);
    void removeLast();
    void resetPath();
    // An object of n points of the path (a curve when any flag is set).
    void makeObject(int32_t from, int32_t n);
};

// Reads the graphics data of a field whose data is `length` bytes; false on error.
bool readGraphicsData(Reader &r, int32_t length);

}  // namespace metfile
