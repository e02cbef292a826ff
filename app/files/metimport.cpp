// OS/2 metafile import: the structured fields, the coordinate system and
// the tables the drawing orders use. Each field's data is read whole and
// its handler works within it, so a field shorter or longer than the layout
// its handler knows never moves the reading out of step.
#include "app/files/metimport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/drawing/drawdoc.h"
#include "app/files/metreader.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "resources/zelk_ids.h"

namespace metfile {

namespace {

// Reads an OS/2 metafile field by field and turns its drawing orders into objects of the window's
// drawing. importMetafile sets up a Reader and starts a picture under this group id, then
// readFields runs until the end field, a cancellation or an error. The descriptor, colour and font
// fields fill the Reader's tables, scale and transform. mapPoint, readLength and lookupColour work
// from that state, so those fields must come before the graphics data that relies on them. Path
// points gather through append, and makeObject hands them to the builder. Handlers report bad data
// through the Reader's error flag, which is tested after each field.
constexpr int16_t kImportGroup = -1;

constexpr VyrRgb kDefaultColours[8] = {{255, 255, 255}, {0, 0, 255},   {255, 0, 0},   {255, 0, 255},
                                       {0, 255, 0},     {0, 255, 255}, {255, 255, 0}, {255, 255, 255}};

// NaN becomes 0, and values outside 16 bits stop at the nearest end: 40000 gives 32767.
int16_t clamp16(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int16_t>(std::clamp<int32_t>(vyrRound(v), -32768, 32767));
}

VyrRgb4 rgb4(VyrRgb c) { return VyrRgb4{c.red, c.green, c.blue, 0}; }

// Walks the entries while counting the bytes they should take: 3 for the start, 15 for an entry
// that sets a colour, 10 for another kind. A table with one colour is therefore 18 bytes long, and
// a count that misses the field's length is an error.
void colourTable(Reader &r, Cursor c) {
    const int32_t length = c.left();
    c.skip(3);
    int32_t counted = 3;
    while (c.ok() && counted < length) {
        c.u8();
        if (c.u8() == 1) {
            c.skip(3);
            const uint16_t start = c.be16();
            c.skip(5);
            const uint8_t red = c.u8(), green = c.u8(), blue = c.u8();
            // A start index of 256 or more has no place in the table and is passed over without
            // failing the import.
            if (c.ok() && start < 256) r.colours[start] = VyrRgb{red, green, blue};
            counted += 15;
        } else {
            c.skip(8);
            counted += 10;
        }
    }
    if (!c.ok() || counted != length) r.error = true;
}

// A field of up to 24 bytes carries no typeface name and leaves the table unchanged. A longer one
// has 48 bytes ahead of the 32-byte name, so it needs at least 80.
void mapCodedFont(Reader &r, Cursor c) {
    const int32_t length = c.left();
    c.skip(2 + 2 + 1 + 1 + 8);
    c.skip(2 + 1);
    const uint8_t lcid = c.u8();
    if (length > 24) c.skip(20);
    c.skip(2 + 4);
    if (length > 24) {
        c.skip(2 + 1 + 1);
        if (c.left() < 32) {
            r.error = true;
            return;
        }
        // A name that fills its 32 bytes gets its terminator here.
        std::memcpy(r.typefaces[lcid], c.here(), 32);
        r.typefaces[lcid][32] = '\0';
    }
    if (!c.ok()) r.error = true;
}

void setInverse(Reader &r) {
    // Worked out in double, since 65536 * 65536 already exceeds 32 bits. With a zero determinant
    // the inverse is not updated, so the determinant must be tested before the inverse is used.
    r.determinant = double(r.m11) * r.m22 - double(r.m21) * r.m12;
    if (r.determinant != 0.0) {
        r.inverse[0] = r.m22 / r.determinant;
        r.inverse[1] = -double(r.m12) / r.determinant;
        r.inverse[2] = -double(r.m21) / r.determinant;
        r.inverse[3] = r.m11 / r.determinant;
    }
}

void pictureDescriptor(Reader &r, Cursor c) {
    c.skip(2);
    const uint8_t format = c.u8();
    const uint8_t base = c.u8();
    const int32_t ux = c.num(format), uy = c.num(format), uz = c.num(format);
    const int32_t xl = c.num(format), xr = c.num(format), yb = c.num(format), yt = c.num(format);
    const int32_t zn = c.num(format), zf = c.num(format);
    // No units per base gives no scale: the picture cannot be placed.
    if (!c.ok() || ux <= 0 || uy <= 0) {
        r.error = true;
        return;
    }
    // Base 1 counts units per 10 cm, other values per 10 inches. With 1000 units and base 1 there
    // are 100 units per cm, and a scale of 600 / 100 = 6.
    const double baseCm = base == 1 ? 10.0 : 25.4;
    r.unitsX = ux;
    r.unitsY = uy;
    r.unitsZ = uz;
    r.gpsPerCm = ux / baseCm;
    r.scaleX = 600.0 / r.gpsPerCm;
    r.scaleY = 600.0 / (uy / baseCm);
    r.xLeft = xl;
    r.yBottom = yb;
    r.zNear = zn;
    // Subtracted in 64 bits because the bounds can lie further apart than 32 bits hold: 2000000000
    // less -2000000000 is cut to INT32_MAX.
    r.width = static_cast<int32_t>(std::clamp<int64_t>(int64_t{xr} - xl, INT32_MIN, INT32_MAX));
    r.height = static_cast<int32_t>(std::clamp<int64_t>(int64_t{yt} - yb, INT32_MIN, INT32_MAX));
    r.depth = static_cast<int32_t>(std::clamp<int64_t>(int64_t{zf} - zn, INT32_MIN, INT32_MAX));
    // Made smaller to fit the page, never larger, keeping its proportions.
    const double pageW = r.doc->page.w, pageH = r.doc->page.h;
    bool fitted = false;
    // A width of 1000 at scale 6 takes 6000; on a page 4800 wide both scales become 4.8. The
    // height is then tested with the reduced scale, so it can only shrink the picture further. An
    // empty or reversed extent is not fitted, which also avoids dividing by zero.
    if (r.width > 0 && r.width * r.scaleX > pageW) {
        r.scaleX = r.scaleY = pageW / r.width;
        fitted = true;
    }
    if (r.height > 0 && r.height * r.scaleY > pageH) {
        r.scaleX = r.scaleY = pageH / r.height;
        fitted = true;
    }
    // Keeps the units per cm in step with the new scale: 4.8 gives 125.
    if (fitted && r.scaleX > 0) r.gpsPerCm = 600.0 / r.scaleX;
}

// Type 8 sets the number format that type 7 reads its matrix with, so their order in the
// descriptor matters. Values go into locals first, and a field that is too short changes nothing
// but the error flag.
void setCurrentDefaults(Reader &r, Cursor c) {
    const uint8_t type = c.u8();
    if (type == 7) {
        c.skip(3);
        int32_t m[6];
        for (int32_t &v : m) v = c.num(r.transformFormat);
        if (!c.ok()) {
            r.error = true;
            return;
        }
        r.m11 = m[0];
        r.m12 = m[1];
        r.m21 = m[2];
        r.m22 = m[3];
        r.m31 = m[4];
        r.m32 = m[5];
        // 65536 stands for 1.0 in the matrix. The translation is left out of this test because
        // mapPoint adds it in either case.
        r.transformActive = !(r.m11 == 65536 && r.m22 == 65536 && r.m12 == 0 && r.m21 == 0);
        setInverse(r);
    } else if (type == 8) {
        c.skip(4);
        const uint8_t transforms = c.u8(), geometrics = c.u8();
        if (!c.ok()) {
            r.error = true;
            return;
        }
        r.transformFormat = transforms;
        r.geometricFormat = geometrics;
    }
}

void graphicsDescriptor(Reader &r, Cursor c) {
    while (!r.error && c.left() > 0) {
        const uint8_t id = c.u8(), length = c.u8();
        if (!c.ok() || length > c.left()) {
            r.error = true;
            return;
        }
        // Each part gets a cursor of its own limited to its length, while the outer one moves past
        // it at once. A handler that reads too little or too much cannot shift the next part.
        Cursor d(c.here(), length);
        c.skip(length);
        if (id == 0xF7) {
            d.skip(6);
            r.coordinateFormat = d.u8();
            if (!d.ok()) r.error = true;
        } else if (id == 0xF6) {
            pictureDescriptor(r, d);
        } else if (id == 0x21) {
            setCurrentDefaults(r, d);
        }
    }
}

// Returns true at the end field and also on cancellation, which the caller tells apart by the
// cancelled flag. False means a read error or bad data.
bool readFields(Reader &r) {
    std::vector<uint8_t> data;
    for (;;) {
        if (r.progress && !vyrProgressFile(r.progress)) {
            r.cancelled = true;
            return true;
        }
        uint8_t head[8];
        if (!vyrFileRead(r.file, head, 8) || head[2] != kFieldClass) return false;
        // The length is big-endian and includes the 8 bytes of the introducer: 0x01 0x08 is 264,
        // leaving 256 bytes of data.
        const int32_t length = head[0] << 8 | head[1];
        // A length that does not cover the introducer would never move on.
        if (length < 8) return false;
        const int32_t dataLength = length - 8;
        const uint8_t type = head[3], category = head[4];
        if (type == 0xA9 && category == 0xA8) return true;
        if (type == 0xEE && category == 0xBB) {
            // Graphics data is not loaded here; readGraphicsData takes it from the file itself.
            if (!readGraphicsData(r, dataLength)) return false;
        } else if ((type == 0xB0 && category == 0x77) || (type == 0xAB && category == 0x8A) ||
                   (type == 0xA6 && category == 0xBB)) {
            data.resize(static_cast<size_t>(dataLength));
            if (dataLength > 0 && !vyrFileRead(r.file, data.data(), dataLength)) return false;
            const Cursor c(data.data(), dataLength);
            if (type == 0xB0) colourTable(r, c);
            else if (type == 0xAB) mapCodedFont(r, c);
            else graphicsDescriptor(r, c);
        } else if (dataLength > 0 && !vyrFileSeek(r.file, 1, dataLength)) {
            return false;
        }
        if (r.error) return false;
        if (r.cancelled) return true;
    }
}

}  // namespace

VyrPoint Reader::mapPoint(int32_t x, int32_t y) const {
    double X = x, Y = y;
    if (transformActive) {
        X = (double(m11) * x + double(m21) * y) / 65536.0;
        Y = (double(m12) * x + double(m22) * y) / 65536.0;
    }
    // The translation is in whole picture units, so it is added after the division by 65536. Y is
    // then measured from the top: with height 1000, scale 6 and no offset, y = 200 lands at 4800.
    X += m31;
    Y += m32;
    // Points off the page stop at its far edge instead of wrapping round.
    return VyrPoint{clamp16(vyrRound(X * scaleX) - double(offsetX)), clamp16(vyrRound((height - Y) * scaleY) - double(offsetY))};
}

// Undoes mapPoint in reverse order: offset and scale, then translation, then the matrix. A matrix
// with a zero determinant cannot be undone, so only the earlier steps apply.
void Reader::unmapPoint(VyrPoint page, int32_t *x, int32_t *y) const {
    const double X = vyrRound((page.x + offsetX) / scaleX) - double(m31);
    const double Y = height - double(vyrRound((page.y + offsetY) / scaleY)) - m32;
    if (transformActive && determinant != 0.0) {
        // The factor 65536 balances the fixed-point matrix: with m11 and m22 at 131072 and the
        // others 0, X = 100 gives 50. Results are held within 2e9 so that the cast to 32 bits is
        // valid.
        const double xs = X * 65536.0, ys = Y * 65536.0;
        *x = static_cast<int32_t>(std::clamp(std::trunc((m22 * xs - m21 * ys) / determinant), -2e9, 2e9));
        *y = static_cast<int32_t>(std::clamp(std::trunc((m11 * ys - m12 * xs) / determinant), -2e9, 2e9));
    } else {
        *x = static_cast<int32_t>(std::clamp(X, -2e9, 2e9));
        *y = static_cast<int32_t>(std::clamp(Y, -2e9, 2e9));
    }
}

// Lengths follow the horizontal scale alone: 100 with m11 at 131072 gives 200. The product is
// formed in 64 bits.
int32_t Reader::readLength(Cursor &c) const {
    const int64_t v = c.num(geometricFormat);
    return static_cast<int32_t>(std::clamp<int64_t>(v * m11 / 65536, INT32_MIN, INT32_MAX));
}

VyrRgb4 Reader::lookupColour(int32_t index) const {
    // Narrowing makes 65534 the special index -2. The special indexes are tested first, so entries
    // 7 and 8 of the loaded table are never used.
    const auto i = static_cast<int16_t>(index);
    if (i == 7 || i == -2) return VyrRgb4{255, 255, 255, 0};
    if (i == 8 || i == -1) return VyrRgb4{0, 0, 0, 0};
    if (i >= 0 && i <= 255) return rgb4(colours[i]);
    // The default table has eight entries; what lies beyond it is black.
    const int d = i & 0xFF;
    // Only the low byte counts here: 258 gives entry 2, red, while -3 gives 253 and so black.
    return d < 8 ? rgb4(kDefaultColours[d]) : VyrRgb4{0, 0, 0, 0};
}

// The count marks the live points; the storage behind it is kept and reused. Points beyond
// kPathMax are dropped.
void Reader::append(VyrPoint p, uint8_t flag) {
    if (count >= kPathMax) return;
    if (count >= static_cast<int32_t>(points.size())) {
        points.push_back(p);
        if (flags.size() < points.size()) flags.push_back(0);
    } else {
        points[static_cast<size_t>(count)] = p;
    }
    flags[static_cast<size_t>(count)] |= flag;
    ++count;
}

void Reader::removeLast() {
    if (count > 0) --count;
}

void Reader::resetPath() {
    // append only adds bits to a flag, so old curve marks would carry over into the next path
    // without this. The new path starts at the current position and holds one point.
    std::fill(flags.begin(), flags.end(), uint8_t{0});
    count = 0;
    append(current, 0);
}

void Reader::makeObject(int32_t from, int32_t n) {
    if (n < 2 || from < 0 || from + n > count) return;
    const VyrPoint *p = points.data() + from;
    bool curve = false;
    // One non-zero flag makes the whole run a curve; otherwise the builder gets no flags at all.
    for (int32_t i = 0; i < n; ++i) curve = curve || flags[static_cast<size_t>(from + i)] != 0;
    if (curve) {
        std::vector<uint8_t> f(flags.begin() + from, flags.begin() + from + n);
        build.points(p, n, &f);
    } else {
        build.points(p, n, nullptr);
    }
}

}  // namespace metfile

int importMetafile(VyrWindow *window, VyrFile *file, const char *fileName, int16_t centreX, int16_t centreY) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !file) return kMetImportReadError;
    std::unique_ptr<metfile::Reader> r;
    try {
        r = std::make_unique<metfile::Reader>(window, doc, file);
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return kMetImportNoMemory;
    }
    r->offsetX = centreX;
    r->offsetY = centreY;
    r->savedFill = doc->attrs.fill.rgb;
    r->build.beginPicture(metfile::kImportGroup);
    if (fileName) r->progress = vyrProgressOpenFile(window, file, fileName, 0);
    bool ended = false, noMemory = false;
    // Running out of memory anywhere in the reading ends up here, so the progress display is
    // closed on this route as well.
    try {
        ended = metfile::readFields(*r);
    } catch (const PictureOutOfMemory &) {
        noMemory = true;
    } catch (const std::bad_alloc &) {
        noMemory = true;
    }
    vyrProgressClose(r->progress);
    r->progress = nullptr;
    if (noMemory) {
        doc->outOfMemory = 0;
        doc->currentGroupId = 0;
        vyrAlertBeep(kAlertNoMemory);
        return kMetImportNoMemory;
    }
    // Also runs after an error or a cancellation; only the memory failure above skips it. An error
    // takes precedence over a cancellation in the result.
    r->build.endPicture();
    if (!ended || r->error) return kMetImportReadError;
    return r->cancelled ? kMetImportCancelled : kMetImportRead;
}
