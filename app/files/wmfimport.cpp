// Windows metafile import: the header, the object table of pens, brushes
// and fonts, and one drawing object per drawing record. Every count a
// record states is checked against the words the record holds, and a
// record is never larger than what is left of the file, so no small file
// makes the reader ask for much memory.
#include "app/files/wmfimport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/files/picturebuild.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {

// Reads the header for the scale and the size of the object table, then goes through the records
// until an end record, an error or a cancel. record loads one record's words into params_, and
// draw picks the action by function number and takes its arguments by index through p(). Pens,
// brushes and fonts wait in slots_ until a select record copies them into the drawing's current
// attributes. Origin, extent and the last position stay in the Reader between records, so the
// order of the records decides where shapes land and how they look.
constexpr int16_t kImportGroup = -1;
constexpr int16_t kPlaceableKey = -12841;
// One word for the kind of object and 29 for the words of its record; a longer font record is cut
// off there.
constexpr int kSlotWords = 30;
constexpr int16_t kPen = 762, kFont = 763, kBrush = 764;
constexpr int32_t kTextKeep = 256;
constexpr int32_t kPointsMax = kObjMaxCoords / 2;
constexpr int kFaceMax = 32;

// Converting NaN or a value out of range to an integer is undefined, so NaN becomes 0 and the rest
// is limited first. Fractions are cut towards zero: -2.7 gives -2.
int16_t clamp16(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

class Reader {
public:
    Reader(VyrWindow *window, DrawingDoc *doc, VyrFile *file, int64_t size)
        : build_(window, doc), doc_(doc), file_(file), left_(size) {}

    bool header() {
        int16_t first;
        if (!word(&first)) return false;
        if (first == kPlaceableKey) {
            // Ten words follow the first one here: the second half of the key and the rest of the
            // placeable header. Only the units per inch are used.
            int16_t w[10];
            for (int16_t &v : w)
                if (!word(&v)) return false;
            const int16_t unitsPerInch = w[6];
            // Without units per inch the picture has no size to take.
            if (unitsPerInch <= 0) return false;
            // The page has 600 units per cm, so an inch is 1524. With 1440 units per inch each
            // becomes about 1.058 page units.
            scaleX_ = scaleY_ = 2.54 / unitsPerInch * 600.0;
            placeable_ = true;
            // The standard header follows, and its first word takes the place of the key.
            if (!word(&first)) return false;
        }
        int16_t rest[8];
        for (int16_t &v : rest)
            if (!word(&v)) return false;
        // type, header size, version, file size (2), objects, largest record (2), parameters
        objectCount_ = std::max<int16_t>(0, rest[4]);
        slots_.assign(static_cast<size_t>(objectCount_) * kSlotWords, 0);
        return true;
    }

    int run(VyrProgress *progress) {
        build_.beginPicture(kImportGroup);
        bool cancelled = false;
        for (int32_t n = 1;; ++n) {
            if (progress && n % 10 == 0 && !vyrProgressFile(progress)) {
                cancelled = true;
                break;
            }
            if (!record()) break;
        }
        // This is reached after a cancel or a read error too, so the objects made until then still
        // get their group.
        build_.endPicture();
        if (readError_) return kWmfImportReadError;
        return cancelled ? kWmfImportCancelled : kWmfImportRead;
    }

private:
    bool word(int16_t *v) {
        // left_ falls with each word read and so remains the true limit for the size check in
        // record.
        if (left_ < 2 || !vyrFileReadWord(file_, v)) {
            readError_ = true;
            return false;
        }
        left_ -= 2;
        return true;
    }

    // Gives 0 past the end of the record, so a short record yields zeros instead of reading
    // outside the vector.
    int16_t p(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(params_.size()) ? params_[static_cast<size_t>(i)] : 0; }
    int32_t paramCount() const { return static_cast<int32_t>(params_.size()); }

    // Reads one record; false to stop.
    bool record() {
        uint32_t size = 0;
        int16_t lo, hi, function;
        // Running out of words here is a read error: a file has to finish with an end record, not
        // just stop.
        if (!word(&lo) || !word(&hi) || !word(&function)) return false;
        size = static_cast<uint16_t>(lo) | static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16;
        // A record shorter than its own head would read its neighbour as itself.
        if (size < 3 || (uint64_t{size} - 3) * 2 > static_cast<uint64_t>(left_)) {
            readError_ = true;
            return false;
        }
        const auto n = static_cast<size_t>(size - 3);
        params_.resize(n);
        for (size_t i = 0; i < n; ++i)
            if (!word(&params_[i])) return false;
        return draw(static_cast<uint16_t>(function));
    }

    VyrPoint map(int16_t x, int16_t y) const {
        // A negative extent means that the axis runs the other way, so the difference is turned
        // round.
        const int32_t dx = extX_ >= 0 ? int32_t{x} - originX_ : int32_t{originX_} - x;
        const int32_t dy = extY_ >= 0 ? int32_t{y} - originY_ : int32_t{originY_} - y;
        // Half the extent is taken off so that the picture is centred on zero: with origin 0,
        // extent 1000 and scale 1, x = 0 lands on -500 and x = 1000 on 500.
        const double px = std::trunc(scaleX_ * dx) - std::fabs(std::trunc((extX_ / 2) * scaleX_));
        const double py = std::trunc(scaleY_ * dy) - std::fabs(std::trunc((extY_ / 2) * scaleY_));
        return VyrPoint{clamp16(px), clamp16(py)};
    }

    DrawAttr &attrs() { return build_.attrs(); }
    static VyrRgb4 colour(int16_t low, int16_t high) {
        // The low word holds red and green, the high word blue: 0x80FF and 0x0010 give 255, 128,
        // 16.
        return VyrRgb4{static_cast<uint8_t>(low & 0xFF), static_cast<uint8_t>((low >> 8) & 0xFF),
                       static_cast<uint8_t>(high & 0xFF), 0};
    }

    // The index comes from the file, so one outside the table gives null, which callers test for.
    int16_t *slot(int32_t i) {
        if (i < 0 || i >= objectCount_) return nullptr;
        return slots_.data() + static_cast<size_t>(i) * kSlotWords;
    }
    void newObject(int16_t kind, int32_t words) {
        if (objectCount_ == 0) return;
        // Records refer to objects by slot number, so a new object must take the lowest free slot:
        // with 0 and 1 in use and 0 deleted, the next one goes into 0.
        int32_t free = 0;
        for (int32_t i = 0; i < objectCount_; ++i)
            if (slot(i)[0] == 0) {
                free = i;
                break;
            }
        int16_t *s = slot(free);
        // Cleared in full so that words of an earlier object, such as the end of a longer face
        // name, are not taken for this one's.
        std::fill(s, s + kSlotWords, int16_t{0});
        s[0] = kind;
        for (int32_t i = 0; i < words && i < kSlotWords - 1; ++i) s[1 + i] = p(i);
    }

    void select(const int16_t *s) {
        DrawAttr &a = attrs();
        // v[i] is word i of the record that made the object. A freed slot has kind 0, matches no
        // branch and changes nothing.
        const int16_t *v = s + 1;
        if (s[0] == kPen) {
            const int16_t style = v[0];
            // Style 5 is the pen that draws nothing.
            if (style == 5) {
                a.outlineMode = 0;
            } else {
                a.outlineMode = 1;
                // Indexed by pen style: 0 gives 1, 4 gives 6, and styles not in the table are
                // drawn like 0.
                static constexpr int16_t kTypes[5] = {1, 2, 3, 4, 6};
                a.lineType = style >= 0 && style <= 4 ? kTypes[style] : int16_t{1};
            }
            // The width is in the metafile's units, as the points are.
            a.lineWidth = v[1] > 0 ? std::max<int16_t>(1, clamp16(v[1] * scaleX_)) : int16_t{0};
            a.lineColour = colour(v[3], v[4]);
        } else if (s[0] == kFont) {
            const int16_t height = v[0];
            // Only a negative height, the height of the characters themselves, sets the size. At
            // scale 1, -600 is 1 cm, which is 28.35 typographic points and rounds to 28.
            if (height < 0)
                a.textSize = static_cast<int16_t>(std::clamp<int32_t>(
                    vyrRound(std::fabs(double(height)) * scaleX_ / 600.0 / (2.54 / 72.0)), 1, 32767));
            a.textAngle = v[2];
            const int16_t weight = v[4];
            const uint8_t italic = v[5] & 0xFF, underline = (v[5] >> 8) & 0xFF;
            const uint8_t pitchFamily = (v[8] >> 8) & 0xFF;
            int16_t style = 0;
            // Bit 1 is for a weight above 400 and bit 2 for italic; underlining is not part of the
            // font and goes into textStyle.
            if (weight > 400) style |= 1;
            if (italic) style |= 2;
            int16_t family = 4;
            if (pitchFamily == 0x12) family = 3;
            else if (pitchFamily == 0x31) family = 2;
            else if (pitchFamily == 0x52) family = 5;
            // The face name ends at its terminator or where the slot ends.
            char face[kFaceMax + 1] = {};
            int k = 0;
            for (int i = 9; i < kSlotWords - 1 && k < kFaceMax; ++i) {
                // Each word holds two characters, the low byte first: 0x7241 is A, then r. The
                // array starts zeroed and has one byte to spare, so the name is terminated even at
                // full length.
                const char c1 = static_cast<char>(v[i] & 0xFF), c2 = static_cast<char>((v[i] >> 8) & 0xFF);
                if (!c1) break;
                face[k++] = c1;
                if (!c2 || k >= kFaceMax) break;
                face[k++] = c2;
            }
            a.textFont = vyrFontFind(style, family, face);
            a.textStyle = underline ? 8 : 0;
        } else if (s[0] == kBrush) {
            const int16_t style = v[0];
            // Style 0 is a solid fill and 1 none; the others become a hatch, whose pattern is
            // looked up below.
            a.fill.interior = style == 0 ? 1 : style == 1 ? 0 : 3;
            a.fill.rgb = colour(v[1], v[2]);
            if (a.fill.interior == 3) {
                static constexpr int16_t kHatch[6] = {1, 0, 2, 3, 4, 5};
                a.fill.style = v[3] >= 0 && v[3] <= 5 ? kHatch[v[3]] : int16_t{0};
            }
        }
    }

    // The points of a count and the coordinates that follow it at `from`,
    // never more than the record holds.
    std::vector<VyrPoint> points(int32_t count, int32_t from) const {
        // The words after `from` hold this many pairs: a record of 11 words read from 1 holds 5
        // points, even if it states 100.
        const int32_t held = std::max(0, (paramCount() - from) / 2);
        const int32_t n = std::min({std::max(0, count), held, kPointsMax});
        std::vector<VyrPoint> out(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = map(p(from + 2 * i), p(from + 2 * i + 1));
        return out;
    }

    void text(int16_t x, int16_t y, int32_t count, int32_t from) {
        // A negative count or one past the record gives no text.
        if (count <= 0 || from + (count + 1) / 2 > paramCount()) return;
        std::string t;
        for (int32_t i = 0; i < count && i < kTextKeep; ++i) {
            const int16_t w = p(from + i / 2);
            const char c = static_cast<char>(i % 2 == 0 ? w & 0xFF : (w >> 8) & 0xFF);
            if (!c) break;
            t.push_back(c);
        }
        // The codepage conversion changes the text in place, so it gets a writable copy with its
        // own terminator.
        std::vector<char> buffer(t.begin(), t.end());
        buffer.push_back('\0');
        vyrFromPmCodepage(buffer.data());
        build_.text(map(x, y), buffer.data());
        build_.intoPictureGroup();
    }

    // The angle of a point on the ellipse, in tenths of a degree.
    static int16_t angleOf(VyrPoint at, VyrPoint centre, int16_t rx) {
        // Points given for an arc need not lie on the ellipse, so the cosine is limited to what
        // acos accepts.
        const double c = std::clamp(double(at.x - centre.x) / rx, -1.0, 1.0);
        int32_t a = vyrRound(10.0 * vyrRadToDeg(std::acos(c)));
        // acos covers just the half above the centre. Page y grows downwards, so a point with a
        // larger y is mirrored: at (50, 80) from the centre with rx = 100, the angle 600 becomes
        // 3000.
        if (at.y > centre.y) a = 3600 - a;
        return static_cast<int16_t>(a % 3600);
    }

    void arc(bool pie) {
        if (paramCount() < 8) return;
        // Arguments are stored last first, so y comes before x and the end point before the start
        // point.
        const VyrPoint end = map(p(1), p(0)), start = map(p(3), p(2));
        const VyrPoint rb = map(p(5), p(4)), lt = map(p(7), p(6));
        // The added 0.5 rounds an odd width up: 101 gives 51, 100 gives 50 and 0 stays 0.
        const int16_t rx = clamp16(std::abs(rb.x - lt.x) / 2.0 + 0.5), ry = clamp16(std::abs(rb.y - lt.y) / 2.0 + 0.5);
        // A flat box has no ellipse to take angles on.
        if (rx == 0 || ry == 0) return;
        const VyrPoint centre{static_cast<int16_t>((lt.x + rb.x) / 2), static_cast<int16_t>((lt.y + rb.y) / 2)};
        const int16_t a = angleOf(start, centre, rx), b = angleOf(end, centre, rx);
        // A pie is filled without an outline, a plain arc outlined without a fill.
        if (pie) build_.withOutline(0, false, [&] { build_.arc(centre, VyrPoint{rx, ry}, a, b); });
        else build_.withOutline(1, true, [&] { build_.arc(centre, VyrPoint{rx, ry}, a, b); });
    }

    bool draw(uint16_t function) {
        DrawAttr &a = attrs();
        // Records with a function number not listed are passed over. The end record is the one
        // case that returns false, and it leaves no error set.
        switch (function) {
        case 0x0000: return false;
        case 0x012D:
            if (const int16_t *s = slot(p(0))) select(s);
            break;
        case 0x01F0:
            // Clearing the kind is enough to free the slot. Attributes already copied from it by
            // select stay in force.
            if (int16_t *s = slot(p(0))) s[0] = 0;
            break;
        case 0x0209: a.textColour = colour(p(0), p(1)); break;
        case 0x020B:
            originY_ = p(0);
            originX_ = p(1);
            break;
        case 0x020C:
            extY_ = p(0);
            extX_ = p(1);
            if (!placeable_) {
                // Without a placeable header the units have no known size. A larger side above
                // 12000 is brought down to 6000: an extent of 24000 gives the scale 0.25.
                const int32_t larger = std::max(std::abs(int32_t{extX_}), std::abs(int32_t{extY_}));
                if (larger > 12000) scaleX_ = scaleY_ = 6000.0 / larger;
            }
            break;
        case 0x0213: {
            const VyrPoint to = map(p(1), p(0));
            // last_ is kept in page units, so a change of origin or extent between two records
            // does not shift the start of the line.
            build_.line(last_, to);
            last_ = to;
            break;
        }
        case 0x0214: last_ = map(p(1), p(0)); break;
        case 0x02FA: newObject(kPen, 5); break;
        case 0x02FB: newObject(kFont, paramCount()); break;
        case 0x02FC: newObject(kBrush, 4); break;
        case 0x0324:
        case 0x0325: {
            // The count is word 0 and the coordinates follow in pairs, x first, unlike the
            // arguments of other shapes.
            const std::vector<VyrPoint> pts = points(p(0), 1);
            const auto n = static_cast<int32_t>(pts.size());
            if (function == 0x0324) build_.points(pts.data(), n, nullptr);
            else build_.withOutline(1, true, [&] { build_.points(pts.data(), n, nullptr); });
            break;
        }
        case 0x0418: {
            if (paramCount() < 4) break;
            const VyrPoint lt = map(p(3), p(2)), rb = map(p(1), p(0));
            const int16_t rx = clamp16(std::abs(rb.x - lt.x) / 2.0 + 0.5), ry = clamp16(std::abs(rb.y - lt.y) / 2.0 + 0.5);
            const VyrPoint centre{static_cast<int16_t>((lt.x + rb.x) / 2), static_cast<int16_t>((lt.y + rb.y) / 2)};
            build_.arc(centre, VyrPoint{rx, ry}, 0, 3600);
            break;
        }
        case 0x041B:
            if (paramCount() >= 4) build_.box(map(p(3), p(2)), map(p(1), p(0)), false);
            break;
        case 0x0521: {
            // The position comes after the text, so its place depends on the count: 5 characters
            // fill words 1 to 3, which puts y in word 4 and x in word 5, and the record needs 6
            // words.
            const int32_t count = p(0), words = (std::max(0, count) + 1) / 2;
            if (count > 0 && 1 + words + 2 <= paramCount()) text(p(2 + words), p(1 + words), count, 1);
            break;
        }
        case 0x0538: polyPolygon(); break;
        case 0x061C:
            // The first two words, the size of the corners, are not used.
            if (paramCount() >= 6) build_.box(map(p(5), p(4)), map(p(3), p(2)), true);
            break;
        case 0x0817: arc(false); break;
        case 0x081A: arc(true); break;
        case 0x0A32:
            // When the options in word 3 are not zero, a rectangle of four words stands before the
            // text, which then starts at 8 instead of 4.
            if (paramCount() >= 4) text(p(1), p(0), p(2), p(3) != 0 ? 8 : 4);
            break;
        default: break;
        }
        return true;
    }

    void polyPolygon() {
        const int32_t k = p(0);
        if (k <= 0 || 1 + k > paramCount()) return;
        std::vector<VyrPoint> pts;
        std::vector<uint8_t> flags;
        // The counts of all polygons come first and the points after them: for k = 2 with counts 3
        // and 4 the points begin at word 3, those of the second polygon at word 9.
        int32_t at = 1 + k;
        for (int32_t i = 0; i < k; ++i) {
            const int32_t held = (paramCount() - at) / 2;
            // Limited by the count, by what the record still holds and by the room left in the one
            // object that takes all the polygons.
            const int32_t n = std::min<int32_t>({std::max<int32_t>(0, p(1 + i)), held,
                                                 kPointsMax - static_cast<int32_t>(pts.size())});
            for (int32_t j = 0; j < n; ++j) {
                pts.push_back(map(p(at + 2 * j), p(at + 2 * j + 1)));
                // Flag 2 marks the first point of each polygon after the first as a move, so no
                // line joins it to the one before.
                flags.push_back(j == 0 && i > 0 ? 2 : 0);
            }
            at += 2 * n;
        }
        build_.withOutline(0, false, [&] { build_.points(pts.data(), static_cast<int32_t>(pts.size()), &flags); });
    }

    PictureBuilder build_;
    DrawingDoc *doc_;
    VyrFile *file_;
    // Bytes not yet read, counted from the file's position at the start of the import.
    int64_t left_;
    bool placeable_ = false, readError_ = false;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    int16_t originX_ = 0, originY_ = 0, extX_ = 0, extY_ = 0;
    int16_t objectCount_ = 0;
    // kSlotWords words for each object, the kind first; a kind of 0 means free.
    std::vector<int16_t> slots_;
    std::vector<int16_t> params_;
    VyrPoint last_{};
};

}  // namespace

int importWindowsMetafile(VyrWindow *window, VyrFile *file, const char *fileName) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !file) return kWmfImportReadError;
    const int32_t start = vyrFileTell(file);
    // The size is found by going to the end and back. The conditions run in order, so end is set
    // before the file returns to start.
    int32_t end = -1;
    if (start < 0 || !vyrFileSeek(file, 2, 0) || (end = vyrFileTell(file)) < 0 || !vyrFileSeek(file, 0, start))
        return kWmfImportReadError;
    int result = kWmfImportReadError;
    try {
        auto reader = std::make_unique<Reader>(window, doc, file, int64_t{end} - start);
        // A bad header returns before the progress display is opened, so there is none to close.
        if (!reader->header()) return kWmfImportReadError;
        VyrProgress *progress = fileName ? vyrProgressOpenFile(window, file, fileName, 0) : nullptr;
        try {
            result = reader->run(progress);
        } catch (...) {
            vyrProgressClose(progress);
            throw;
        }
        vyrProgressClose(progress);
    } catch (const PictureOutOfMemory &) {
        result = kWmfImportNoMemory;
    } catch (const std::bad_alloc &) {
        result = kWmfImportNoMemory;
    }
    // The exception passed over endPicture, so the current group is cleared here; otherwise later
    // objects would go into the import's temporary group. The memory mark is cleared too, as check
    // would take it for a new failure.
    if (result == kWmfImportNoMemory) {
        doc->outOfMemory = 0;
        doc->currentGroupId = 0;
        vyrAlertBeep(kAlertNoMemory);
    }
    return result;
}
