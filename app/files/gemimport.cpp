// GEM metafile import: the record reader, which keeps the GEM attributes
// and turns the shapes into drawing objects through the picture builder
// (picturebuild.h). The reader is bounded: it never reads past its limit,
// checks every count before it reads what the count announces, and takes
// colour indices, font positions and group ids only within their tables; a
// record with too few points or values for its shape makes nothing.
#include "app/files/gemimport.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/files/picturebuild.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrprogress.h"
#include "layer/graphics/vyrgem.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {

// A record that keeps both maxima has 2 * 1024 + 1024 = 3072 words, or 6144 bytes, which is well
// under kBlock. readRecordInWords relies on this when it holds a whole record at once, so raise
// these limits only together with the block.
constexpr int kMaxPoints = 1024;
constexpr int kMaxValues = 1024;
constexpr int kHeaderWords = 15;
constexpr int16_t kImportGroup = -32001;
// A centimetre is 10000 microns and 600 page units. Page sides in the header count tenths of a
// millimetre, so scaling multiplies them by 100 and divides by this: 2100 becomes 210000 / 16.67 =
// 12600 units.
constexpr double kMicronsPerUnit = 10000.0 / 600.0;
constexpr int kColourCount = 256;
constexpr int kFontNameMax = 31;
constexpr int kConvertBuffer = 1024;

// The colours in force until the picture sets its own with opcode 14. Indices from 16 to 255 have
// no entry here and start black.
constexpr VyrRgb kVdiPalette[16] = {
    {255, 255, 255}, {0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},  {0, 255, 255},
    {255, 255, 0},   {255, 0, 255}, {170, 170, 170}, {85, 85, 85}, {85, 0, 0},  {0, 85, 0},
    {0, 0, 85},      {0, 85, 85},  {85, 85, 0},   {85, 0, 85}};

// Thrown from any depth of the reading to give up the picture; run catches it and returns the code
// as its result. readHeader catches it itself, since a broken header only makes it answer false.
struct Failed {
    int32_t code;
};

// A thousandth is 255 / 1000 = 51 / 200 of a byte step, and the added 100 rounds to the nearest:
// 500 gives 25600 / 200 = 128, and 1000 gives 255. Values outside 0 to 1000 end at 0 or 255.
uint8_t fromPerMille(int16_t v) {
    return static_cast<uint8_t>(std::clamp((int32_t{v} * 51 + 100) / 200, 0, 255));
}

VyrRgb4 rgb4(VyrRgb c) { return VyrRgb4{c.red, c.green, c.blue, 0}; }

// One record as read, reused for the next one. Reading overwrites only the first n points and m
// values, so whatever lies beyond them is left from earlier records.
struct Record {
    int16_t opcode = 0, sub = 0;
    int32_t n = 0, m = 0;  // points and values kept
    VyrPoint points[kMaxPoints];
    int16_t values[kMaxValues];
    // A value the record lacks reads as 0, so the handlers may ask for any index. Points have no
    // such guard: test n before touching them.
    int16_t v(int32_t i) const { return i >= 0 && i < m ? values[i] : 0; }
};

// The state of one import: the read-ahead, the attributes not yet applied to a shape, the scale
// and the area being collected. It carries over from record to record, and block_ alone is 64 KB,
// so importGemMetafile makes a new object on the heap for each picture.
class Import {
public:
    Import(VyrWindow *window, DrawingDoc *doc, VyrFile *file, int64_t budget, int16_t fit, int16_t ownText)
        : build_(window, doc), doc_(doc), file_(file), left_(budget), fit_(fit), ownText_(ownText) {}

    // The header has to be read before scaling, which takes the page size and extents from it, and
    // the scale must stand before the first record is mapped. Success is the number of words read,
    // which is at least 15 because of the header; the other results are the kGemImport codes.
    int32_t run(const char *fileName, int16_t centreX, int16_t centreY) {
        build_.beginPicture(fit_ ? kImportGroup : 0);
        doc_->attrs.outlineMode = 0;
        for (int i = 0; i < kColourCount; ++i) colours_[i] = i < 16 ? kVdiPalette[i] : VyrRgb{0, 0, 0};
        if (!readHeader()) {
            giveBackReadAhead();
            return kGemImportReadError;
        }
        scaling(centreX, centreY);
        VyrProgress *progress = fileName ? vyrProgressOpenFile(doc_->window, file_, fileName, 0) : nullptr;
        int32_t result;
        try {
            result = loop(progress);
        } catch (const Failed &f) {
            result = f.code;
        } catch (const PictureOutOfMemory &) {
            result = kGemImportNoMemory;
        }
        // The caller may go on reading the file after the picture, so the position is put right
        // whether the loop ended, failed or was cancelled.
        giveBackReadAhead();
        vyrProgressClose(progress);
        // The picture is finished in the builder only on success; a failed or cancelled import
        // returns without that step.
        if (result > 0) build_.endPicture();
        return result;
    }

private:
    // ---- Reading.
    // The picture is read ahead in blocks, never past its end: a record of
    // a few words read by itself cost more than the object it makes.
    // left_ counts the picture's bytes from the next one on, held ones too.
    void hold(int32_t need) {
        // Makes at least need bytes available from at_ on, for a need of at most kBlock. The
        // unread rest moves to the front and the block is filled up: with 6 bytes left and 8
        // wanted, those 6 become bytes 0 to 5 and up to 65530 follow. Pointers into block_ taken
        // before this call are stale afterwards.
        if (have_ - at_ >= need) return;
        if (left_ < need) throw Failed{kGemImportReadError};
        std::memmove(block_, block_ + at_, static_cast<size_t>(have_ - at_));
        have_ -= at_;
        at_ = 0;
        // left_ includes the bytes already held, so left_ - have_ is what the file still owes the
        // picture. This keeps the held bytes within left_, which lets readRecord compare a record
        // with the held bytes alone.
        const auto more = static_cast<int32_t>(std::min<int64_t>(kBlock - have_, left_ - have_));
        // The picture ends within the file: a read short of it is the file failing.
        if (!vyrFileRead(file_, block_ + have_, more)) throw Failed{kGemImportReadError};
        have_ += more;
    }
    // The file is left where the picture's reading stopped, not where it read ahead to.
    void giveBackReadAhead() {
        // Mode 1 seeks relative to the current position, so a negative distance steps back over
        // the bytes that were held but not used.
        if (have_ > at_) vyrFileSeek(file_, 1, -(have_ - at_));
        at_ = have_ = 0;
    }
    // Words are stored low byte first. Building them from bytes works at odd addresses and on any
    // byte order: 0x34, 0x12 gives 0x1234, and two 0xFF bytes give -1.
    static int16_t wordAt(const uint8_t *at) { return static_cast<int16_t>(at[0] | at[1] << 8); }
    int16_t word() {
        hold(2);
        const int16_t v = wordAt(block_ + at_);
        at_ += 2;
        left_ -= 2;
        ++words_;
        return v;
    }
    void words(int16_t *out, int32_t count) {
        if (count <= 0) return;
        // The block can never hold more than this at once, so a larger count could not be met
        // however much of the file remains.
        if (count > kBlock / 2) throw Failed{kGemImportReadError};
        hold(2 * count);
        for (int32_t i = 0; i < count; ++i, at_ += 2) out[i] = wordAt(block_ + at_);
        left_ -= int64_t{count} * 2;
        words_ += count;
    }
    // Checks the count against the picture's end before moving. Held bytes are used up first and
    // the file seeks over the remainder: skipping 100 words with 60 bytes held empties the block
    // and seeks 140 bytes ahead.
    void skipWords(int64_t count) {
        if (count < 0 || count * 2 > left_) throw Failed{kGemImportReadError};
        const int64_t bytes = count * 2;
        if (bytes <= have_ - at_) {
            at_ += static_cast<int32_t>(bytes);
        } else {
            const int64_t beyond = bytes - (have_ - at_);
            at_ = have_ = 0;
            if (!vyrFileSeek(file_, 1, static_cast<int32_t>(beyond))) throw Failed{kGemImportReadError};
        }
        left_ -= bytes;
        words_ += static_cast<int32_t>(count);
    }

    bool readHeader() {
        try {
            // A picture starts with -1 and the header's length in words. The length covers all 15
            // words kept here, and a longer header is accepted with its extra words skipped, so
            // the records start at the right place.
            if (word() != -1) return false;
            const int16_t length = word();
            if (length < kHeaderWords) return false;
            header_[0] = -1;
            header_[1] = length;
            for (int i = 2; i < kHeaderWords; ++i) header_[i] = word();
            skipWords(length - kHeaderWords);
        } catch (const Failed &) {
            return false;
        }
        return true;
    }

    // Reads one record; false at the end record.
    bool readRecord(Record &r) {
        // Most records are a few words that the block holds whole: taken
        // straight from it, the rest word by word.
        const int32_t held = have_ - at_;
        // A record starts with four words: opcode, number of points, number of values and
        // sub-opcode. The sizes are judged before at_ moves, so when this path declines,
        // readRecordInWords starts again at the same byte.
        if (held >= 8) {
            const uint8_t *at = block_ + at_;
            const int16_t opcode = wordAt(at), n = wordAt(at + 2), m = wordAt(at + 4);
            // A point is two words and a value one, after the 8 bytes of the head: 2 points and 1
            // value make 8 + 2 * 5 = 18 bytes.
            const int32_t bytes = 8 + 2 * (2 * int32_t{n} + m);
            // The end record, negative or excessive counts and a record reaching past the block
            // are left to the slower path, which knows how to stop, fail, cut or refill.
            if (opcode != -1 && n >= 0 && m >= 0 && n <= kMaxPoints && m <= kMaxValues && held >= bytes) {
                r.opcode = opcode;
                r.sub = wordAt(at + 6);
                at += 8;
                for (int32_t i = 0; i < n; ++i, at += 4) r.points[i] = VyrPoint{wordAt(at), wordAt(at + 2)};
                for (int32_t i = 0; i < m; ++i, at += 2) r.values[i] = wordAt(at);
                r.n = n;
                r.m = m;
                at_ += bytes;
                left_ -= bytes;
                words_ += bytes / 2;
                return true;
            }
        }
        return readRecordInWords(r);
    }

    bool readRecordInWords(Record &r) {
        // The opcode is read by itself because the end record may be the picture's last word;
        // asking for a full head there would fail for want of bytes.
        r.opcode = word();
        if (r.opcode == -1) return false;
        int16_t head[3];
        words(head, 3);
        const int16_t n = head[0], m = head[1];
        r.sub = head[2];
        // Both counts are measured against the rest of the picture before anything they announce
        // is read, so a false count fails here and not halfway through the record.
        if (n < 0 || m < 0 || (int64_t{n} * 2 + m) * 2 > left_) throw Failed{kGemImportReadError};
        if (n <= kMaxPoints && m <= kMaxValues) {
            const int32_t count = 2 * n + m;
            if (count > 0) {
                hold(2 * count);
                const uint8_t *at = block_ + at_;
                for (int32_t i = 0; i < n; ++i, at += 4) r.points[i] = VyrPoint{wordAt(at), wordAt(at + 2)};
                for (int32_t i = 0; i < m; ++i, at += 2) r.values[i] = wordAt(at);
                at_ += 2 * count;
                left_ -= int64_t{count} * 2;
                words_ += count;
            }
            r.n = n;
            r.m = m;
            return true;
        }
        int32_t keep = n;
        if (n > kMaxPoints) {
            // A nonzero answer cancels the import; zero goes on with the first 1024 points. Of
            // 1500 points, 476 are then skipped as 952 words. Surplus values are dropped without
            // asking.
            if (vyrAlert(kAlertGemTooManyPoints, 0, 2 * kMaxPoints) != 0) throw Failed{kGemImportCancelled};
            keep = kMaxPoints;
        }
        for (int32_t i = 0; i < keep; ++i) {
            r.points[i].x = word();
            r.points[i].y = word();
        }
        // Cut points and values must still be passed over, or the next record would be read from
        // the middle of this one.
        skipWords(int64_t{n - keep} * 2);
        const int32_t keepValues = std::min<int32_t>(m, kMaxValues);
        for (int32_t i = 0; i < keepValues; ++i) r.values[i] = word();
        skipWords(m - keepValues);
        r.n = keep;
        r.m = keepValues;
        return true;
    }

    // ---- Scaling.
    void scaling(int16_t centreX, int16_t centreY) {
        // Dividing by 600 and multiplying by 100 turns the drawing's page sides into tenths of a
        // millimetre, the measure of the header's page. They stay 0 when the picture is not to be
        // fitted, and 4318 then serves as the limit.
        int32_t targetW = 0, targetH = 0;
        if (fit_) {
            targetW = vyrRound(doc_->page.w / 600.0 * 100.0);
            targetH = vyrRound(doc_->page.h / 600.0 * 100.0);
        }
        // The source and target used when the header gives no extents or no page: coordinates from
        // -16000 over 32768 steps, drawn 257 mm wide and 170 mm high.
        srcX_ = -16000;
        srcY_ = -16000;
        srcW_ = 32768;
        srcH_ = 32768;
        tw_ = static_cast<int32_t>(257000 / kMicronsPerUnit);
        th_ = static_cast<int32_t>(170000 / kMicronsPerUnit);
        const int16_t x1 = header_[10], y1 = header_[11], x2 = header_[12], y2 = header_[13];
        int16_t flag = y1 > 0 ? 2 : 0;
        // A negative page side is no size.
        int64_t pw = header_[8] > 0 ? header_[8] : 0, ph = header_[9] > 0 ? header_[9] : 0;
        const bool page = pw > 0 && ph > 0;
        if (x1 || y1 || x2 || y2) {
            srcX_ = std::min(x1, x2);
            srcY_ = std::min(y1, y2);
            // Both end coordinates count, hence the 1: extents 0 to 499 are 500 wide. The size is
            // therefore at least 1, and mapX and mapY can divide by it.
            srcW_ = std::abs(int32_t{x2} - x1) + 1;
            srcH_ = std::abs(int32_t{y2} - y1) + 1;
            if (page) {
                const int64_t limitW = targetW > 0 ? targetW : 4318, limitH = targetH > 0 ? targetH : 4318;
                // Each step shrinks the other side in proportion. With limits of 2100 x 2970, a
                // page of 4000 x 3000 first becomes 3960 x 2970 and then 2100 x 1575. The second
                // step only makes the height smaller, so it cannot break the first limit again.
                if (ph > limitH) {
                    pw = std::max<int64_t>(1, std::llround(double(pw) * limitH / ph));
                    ph = limitH;
                }
                if (pw > limitW) {
                    ph = std::max<int64_t>(1, std::llround(double(ph) * limitW / pw));
                    pw = limitW;
                }
                // Page units per source step, used by factor for line widths and marker sizes.
                // Without extents or a page both factors stay 1.
                kx_ = double(pw) * 100.0 / srcW_ / kMicronsPerUnit;
                ky_ = double(ph) * 100.0 / srcH_ / kMicronsPerUnit;
            }
            flag = y1 > 0 ? 2 : 0;
            ox_ = x1;
            oy_ = flag == 0 ? static_cast<int16_t>(-y1) : y2;
        }
        if (page) {
            // The target size stays between 1 and 32767, so even a tiny page keeps some extent and
            // a huge one fits 16-bit coordinates.
            tw_ = std::max<int32_t>(1, std::min<int32_t>(32767, vyrRound(double(pw) * 100.0 / kMicronsPerUnit)));
            th_ = std::max<int32_t>(1, std::min<int32_t>(32767, vyrRound(double(ph) * 100.0 / kMicronsPerUnit)));
        }
        tx_ = -centreX;
        ty_ = -centreY;
        flip_ = flag != 2;
        // True when source and target coincide in origin, size and direction. Positions and sizes
        // are then taken as they are, which spares them any rounding.
        identity_ = !flip_ && tx_ == srcX_ && ty_ == srcY_ && tw_ == srcW_ && th_ == srcH_;
    }

    static int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }
    int16_t mapX(int16_t x) const {
        // The distance is taken in 16 bits and multiplied in 64, so the product cannot overflow;
        // the result is clamped, not wrapped. Half the divisor rounds a positive distance: 7 steps
        // at 100 / 30 give (700 + 15) / 30 = 23.
        const int64_t d = static_cast<int16_t>(x - ox_);
        return clamp16((d * tw_ + srcW_ / 2) / srcW_ + tx_);
    }
    int16_t mapY(int16_t y) const {
        const int64_t d = static_cast<int16_t>(y - oy_);
        const int64_t yy = (d * th_ + srcH_ / 2) / srcH_;
        // A flipped picture is measured back from the target's far edge. With th_ 1000, srcH_ 500
        // and ty_ -200, a distance of 250 gives yy = 500 and so 800 - 500 = 300.
        return clamp16(flip_ ? th_ + ty_ - yy : yy + ty_);
    }
    int16_t sizeX(int16_t v) const { return identity_ ? v : clamp16((int64_t{v} * tw_ + srcW_ / 2) / srcW_); }
    int16_t sizeY(int16_t v) const { return identity_ ? v : clamp16((int64_t{v} * th_ + srcH_ / 2) / srcH_); }
    static int16_t factor(int16_t v, double k) {
        // The tiny addition keeps a product just under a whole number from losing one: 100 * 0.29
        // comes out as 28.999... in floating point and still gives 29. A result of 0 becomes 1, so
        // a scaled line or marker never shrinks to nothing.
        const auto r = static_cast<int64_t>(std::floor(v * k + 1e-9));
        return r == 0 ? int16_t{1} : clamp16(r);
    }

    void mapRecord(Record &r) const {
        // Sizes are scaled as positions are: a picture taken as it stands keeps both.
        if (identity_) return;
        const int16_t op = r.opcode;
        // Only these opcodes carry positions. The points of 16 and 19 are a width and a height,
        // which attribute scales through factor; moving them by the origin would spoil them.
        if (op != 5 && op != 6 && op != 7 && op != 8 && op != 9 && op != 11 && op != 114 && op != 129) return;
        // In some shapes one point is a size, which is only scaled.
        int sizeIndex = -1;
        bool both = false;
        // The index of the point that holds a radius or a width. For 5 to 7 both of its
        // coordinates are radii; for the others only x counts and y is left alone.
        if (op == 11) {
            if (r.sub == 2 || r.sub == 3) sizeIndex = 3;
            else if (r.sub == 4) sizeIndex = 2;
            else if (r.sub == 10) sizeIndex = 1;
            else if (r.sub >= 5 && r.sub <= 7) sizeIndex = 1, both = true;
        }
        for (int32_t i = 0; i < r.n; ++i) {
            VyrPoint &p = r.points[i];
            if (i == sizeIndex) {
                p.x = sizeX(p.x);
                if (both) p.y = sizeY(p.y);
            } else {
                p.x = mapX(p.x);
                p.y = mapY(p.y);
            }
        }
    }

    // ---- Attributes.
    DrawAttr &attrs() { return build_.attrs(); }
    bool colourIndexOk(int16_t i) const { return i >= 0 && i < kColourCount; }

    // Settles the fill colour just before a shape is made, since the index, interior, style and
    // shade may arrive in any order. A direct colour wins over the palette; otherwise the order is
    // one-time shade, pattern density, then style.
    void applyFillRule() {
        VyrFillAttr &fill = attrs().fill;
        if (!directOnce_ && !directSticky_) {
            VyrRgb c = colours_[fillIndex_];
            if (shadeOnce_ >= 0) {
                vyrRgbTint(&c, c, shadeOnce_);
                // A shade serves one shape. It is used up only here, so it waits while a direct
                // colour is in force.
                shadeOnce_ = -1;
            } else if (fill.interior == 4) {
                // density_ counts the set bits of up to 16 pattern words, at most 256, which is
                // why it is capped to the tint's top of 255.
                vyrRgbTint(&c, c, static_cast<int16_t>(std::min(density_, 255)));
            } else if (fill.interior == 2 && fill.style < 9 && fill.style >= 0) {
                // Styles 0 to 8 are steps of the tint: 0 gives 0 and 8 gives 255. Other styles
                // keep the full colour.
                vyrRgbTint(&c, c, vyrMulDiv(fill.style, 255, 8));
            }
            fill.rgb = rgb4(c);
        }
        // The one-time colour is spent by this shape, so the next one goes back to the palette
        // unless a sticky colour was set.
        directOnce_ = false;
    }

    // Handles every opcode that is neither an escape nor a shape; unknown ones do nothing. Line
    // and text colours are copied from the palette here, but the fill keeps only its index, so a
    // later opcode 14 still alters coming fills and leaves the chosen line and text colours alone.
    void attribute(const Record &r) {
        DrawAttr &a = attrs();
        switch (r.opcode) {
        case 13: a.textAngle = r.v(0); break;
        case 14:
            if (r.m >= 4 && colourIndexOk(r.v(0)))
                colours_[r.v(0)] = VyrRgb{fromPerMille(r.v(1)), fromPerMille(r.v(2)), fromPerMille(r.v(3))};
            break;
        case 15: a.lineType = r.v(0) >= 1 && r.v(0) <= 6 ? r.v(0) : int16_t{1}; break;
        case 16:
            if (r.n >= 1) a.lineWidth = identity_ ? r.points[0].x : factor(r.points[0].x, kx_);
            break;
        case 17:
            if (r.m >= 1 && colourIndexOk(r.v(0))) a.lineColour = rgb4(colours_[r.v(0)]);
            break;
        case 18: a.markerSymbol = r.v(0); break;
        case 19:
            if (r.n >= 1) a.markerSize = identity_ ? r.points[0].y : factor(r.points[0].y, ky_);
            break;
        case 21: font(r.v(0)); break;
        case 22:
            if (r.m >= 1 && colourIndexOk(r.v(0))) a.textColour = rgb4(colours_[r.v(0)]);
            break;
        case 23: a.fill.interior = std::clamp<int16_t>(r.v(0), 0, 4); break;
        case 24: a.fill.style = r.v(0); break;
        case 25:
            if (r.m >= 1 && colourIndexOk(r.v(0))) fillIndex_ = r.v(0);
            break;
        case 32: a.mixMode = r.v(0); break;
        case 39:
            a.textHAlign = r.v(0);
            a.textVAlign = r.v(1);
            break;
        case 104: a.outlineMode = r.v(0) ? int16_t{1} : int16_t{0}; break;
        case 106: a.textStyle = r.v(0); break;
        case 107: a.textSize = r.v(0); break;
        case 108:
            a.startKind = std::clamp<int16_t>(r.v(0), 0, 3);
            a.endKind = std::clamp<int16_t>(r.v(1), 0, 3);
            break;
        case 112: {
            int bits = 0;
            // Only the number of set bits matters, not their arrangement: 16 words of 0x5555 have
            // 8 bits each and give 128, about half density.
            for (int i = 0; i < 16 && i < r.m; ++i) bits += std::popcount(static_cast<uint16_t>(r.values[i]));
            density_ = bits;
            break;
        }
        case 133: shadeOnce_ = static_cast<int16_t>(std::clamp((int32_t{r.v(0)} * 51 + 100) / 200, 0, 255)); break;
        case 138:
            if (r.m >= 3) {
                const VyrRgb4 c = rgb4(VyrRgb{fromPerMille(r.v(0)), fromPerMille(r.v(1)), fromPerMille(r.v(2))});
                if (r.sub == 1) {
                    a.fill.rgb = c;
                    // Nothing resets this, so from here on applyFillRule takes fill colours from
                    // direct records and no longer from the index, its tint or the palette.
                    directSticky_ = true;
                } else if (r.sub == 2) {
                    a.lineColour = c;
                } else {
                    a.textColour = c;
                }
            }
            break;
        default: break;
        }
    }

    void font(int16_t id) {
        DrawAttr &a = attrs();
        // Once escape 120 has named fonts, an id is a position in that list, starting at 0, and an
        // id outside it keeps the current font. Only a picture that names none has its ids
        // translated by the fixed table below.
        if (!fonts_.empty()) {
            if (id >= 0 && id < static_cast<int16_t>(fonts_.size())) a.textFont = fonts_[static_cast<size_t>(id)];
            return;
        }
        int16_t style = 0, family = 4;
        switch (id) {
        case 1004: style = 2; break;
        case 1005: style = 1; break;
        case 1006: style = 3; break;
        case 14: case 1011: family = 3; break;
        case 1012: style = 2; family = 3; break;
        case 1013: style = 1; family = 3; break;
        case 1014: style = 3; family = 3; break;
        case 10830: family = 5; break;
        default: break;
        }
        a.textFont = vyrFontFind(style, family, "*");
    }

    // ---- Objects.
    // Path flags from the values, two to a value, low byte first; points
    // without a flag get none.
    void flagsOf(const Record &r, std::vector<uint8_t> &flags) const {
        // A value of 0x0201 gives the first point flag 1 and the second flag 2. With 5 points and
        // 2 values the fifth point keeps its 0.
        flags.assign(static_cast<size_t>(r.n), 0);
        for (int32_t i = 0; i < r.n && i / 2 < r.m; ++i)
            flags[static_cast<size_t>(i)] =
                static_cast<uint8_t>(i % 2 == 0 ? r.values[i / 2] & 0xFF : (r.values[i / 2] >> 8) & 0xFF);
    }

    // Texts come in the GEM character set unless the file is the program's own.
    void text(const VyrPoint &at, const int16_t *chars, int32_t count) {
        std::string t;
        // At most 255 characters are kept, one from the low byte of each value, and a zero ends
        // the text early.
        for (int32_t i = 0; i < count && t.size() < 255; ++i) {
            const auto code = static_cast<uint8_t>(chars[i] & 0xFF);
            const auto c = static_cast<char>(ownCharset_ ? vyrGemCharFromFile(code) : code);
            if (!c) break;
            t.push_back(c);
        }
        // The conversion inserts marks: it works in a buffer of its own size.
        char converted[kConvertBuffer] = {};
        // The buffer starts zeroed and t is far shorter than it, so the copy is always terminated
        // and leaves room for the marks.
        std::memcpy(converted, t.data(), t.size());
        if (!ownText_ && !ownCharset_) vyrTextToPm(converted);
        build_.text(at, converted);
        // A group chosen by escape 102 ends with this text; later objects go to the picture's
        // group until another 102.
        build_.intoPictureGroup();
    }

    void clearPending() {
        pendPolygon_ = pendArc_ = pendRect_ = pendEllipse_ = pendMarker_ = false;
    }

    void pendPolygon(const Record &r, bool withFlags) {
        // The points are copied because the record they sit in is overwritten by the next read,
        // while the polygon waits for the area's end. A later polygon in the same area replaces an
        // earlier one.
        pendPoints_.assign(r.points, r.points + r.n);
        pendFlags_.clear();
        pendHasFlags_ = withFlags;
        if (withFlags) flagsOf(r, pendFlags_);
        pendPolygon_ = true;
    }

    // Draws a shape at once, or inside an area only remembers it, so that a fill and its outline,
    // which arrive as separate records, end as a single object in endArea. The points are already
    // mapped.
    void output(Record &r) {
        DrawAttr &a = attrs();
        const bool gdp = r.opcode == 11;
        if (r.opcode == 6) {
            if (r.n < 2) return;
            if (!inArea_) {
                std::vector<uint8_t> flags;
                if (r.m > 0) flagsOf(r, flags);
                build_.withOutline(1, true, [&] { build_.points(r.points, r.n, r.m > 0 ? &flags : nullptr); });
                return;
            }
            // A two-point line encloses nothing, so even inside an area it is drawn at once, and
            // it drops a pending polygon.
            if (r.n == 2) {
                build_.withOutline(1, false, [&] { build_.line(r.points[0], r.points[1]); });
                pendPolygon_ = false;
                return;
            }
            // Three points after an arc, or five after a rectangle, are taken as the outline of
            // the shape already waiting. They only switch its outline on; storing them would make
            // a polygon that endArea prefers to that shape.
            if ((r.n == 3 && pendArc_) || (r.n == 5 && pendRect_)) {
                a.outlineMode = 1;
                return;
            }
            pendPolygon(r, r.m > 0);
            a.outlineMode = 1;
            return;
        }
        if (r.opcode == 9) {
            if (r.n < 2) return;
            if (inArea_) {
                pendPolygon(r, r.m > 0);
                // A fill alone has no outline. If a polyline follows in the area, it replaces the
                // polygon and sets the mode to 1, so the pair becomes one filled and outlined
                // shape.
                a.outlineMode = 0;
                return;
            }
            applyFillRule();
            std::vector<uint8_t> flags;
            if (r.m > 0) flagsOf(r, flags);
            build_.points(r.points, r.n, r.m > 0 ? &flags : nullptr);
            return;
        }
        if (r.opcode == 8) {
            if (r.n >= 1) text(r.points[0], r.values, r.m);
            return;
        }
        if (r.opcode == 114 || (gdp && r.sub == 1)) {
            if (r.n < 2) return;
            if (inArea_) {
                pendA_ = r.points[0];
                pendB_ = r.points[1];
                pendRect_ = true;
                a.outlineMode = 0;
                return;
            }
            applyFillRule();
            // Opcode 114 is drawn without an outline whatever the attribute says, while sub-opcode
            // 1 of opcode 11 keeps the current setting.
            if (r.opcode == 114) build_.withOutline(0, false, [&] { build_.box(r.points[0], r.points[1], false); });
            else build_.box(r.points[0], r.points[1], false);
            return;
        }
        if (!gdp) return;
        switch (r.sub) {
        case 5:
        case 6:
        case 7: {
            if (r.n < 2 || (r.sub != 5 && r.m < 2)) return;
            // Angles are tenths of a degree. Sub-opcode 5 brings none and gets the full turn, 0 to
            // 3600; 6 and 7 must bring two values.
            const int16_t start = r.sub == 5 ? int16_t{0} : r.v(0), end = r.sub == 5 ? int16_t{3600} : r.v(1);
            if (inArea_) {
                pendA_ = r.points[0];
                pendB_ = r.points[1];
                pendStart_ = start;
                pendEnd_ = end;
                pendArc_ = true;
                a.outlineMode = r.sub == 6 ? 1 : 0;
                return;
            }
            applyFillRule();
            if (r.sub == 6) build_.withOutline(1, true, [&] { build_.arc(r.points[0], r.points[1], start, end); });
            else build_.arc(r.points[0], r.points[1], start, end);
            return;
        }
        case 8:
        case 9:
            if (r.n < 2) return;
            if (inArea_) {
                pendA_ = r.points[0];
                pendB_ = r.points[1];
                pendEllipse_ = true;
                a.outlineMode = r.sub == 8 ? 1 : 0;
                return;
            }
            applyFillRule();
            if (r.sub == 8) build_.withOutline(1, true, [&] { build_.box(r.points[0], r.points[1], true); });
            else build_.box(r.points[0], r.points[1], true);
            return;
        case 10:
            // The first two values are not characters, so the text starts at the third and needs
            // at least one value after them.
            if (r.n >= 1 && r.m > 2) text(r.points[0], r.values + 2, r.m - 2);
            return;
        default: return;
        }
    }

    void endArea() {
        // The fill colour is settled before the shape is made. Several pending flags can be set at
        // once, so the order of the tests decides: marker, polygon, arc, rectangle, then ellipse.
        // With none set, nothing is drawn.
        applyFillRule();
        if (pendMarker_) {
            build_.marker(markerAt_);
        } else if (pendPolygon_) {
            build_.points(pendPoints_.data(), static_cast<int32_t>(pendPoints_.size()),
                         pendHasFlags_ ? &pendFlags_ : nullptr);
        } else if (pendArc_) {
            build_.arc(pendA_, pendB_, pendStart_, pendEnd_);
        } else if (pendRect_) {
            build_.box(pendA_, pendB_, false);
        } else if (pendEllipse_) {
            build_.box(pendA_, pendB_, true);
        }
        clearPending();
        // Records inside the area changed the outline mode for this shape alone; the mode saved
        // when the area began applies again.
        attrs().outlineMode = savedOutline_;
        inArea_ = false;
        build_.intoPictureGroup();
    }

    // A shaded rectangle, circle or pie: the records up to the area's end
    // give its box or ellipse.
    void shaded(const Record &head) {
        DrawAttr &a = attrs();
        // Turns a direction code into degrees: 3 is 90, 2 is 180, 1 is 270, and anything else is
        // 0.
        auto direction = [](int16_t d) -> int16_t { return d == 3 ? 90 : d == 2 ? 180 : d == 1 ? 270 : 0; };
        auto bytes = [&](int i) { return VyrRgb4{static_cast<uint8_t>(head.v(i)), static_cast<uint8_t>(head.v(i + 1)),
                                                 static_cast<uint8_t>(head.v(i + 2)), 0}; };
        // The number of values tells the layout. Six give either tints of the current fill colour
        // or, from kind 10 on, palette indices; eleven give two colours as bytes with a direction
        // code; any other count gives the colours with the angle in degrees.
        if (head.m == 6) {
            const VyrRgb base = colours_[fillIndex_];
            const int16_t kind = head.v(2);
            if (kind >= 10) {
                a.fill.rgb = colourIndexOk(head.v(3)) ? rgb4(colours_[head.v(3)]) : rgb4(base);
                a.fill.rgb2 = colourIndexOk(head.v(4)) ? rgb4(colours_[head.v(4)]) : rgb4(base);
            } else {
                VyrRgb c1, c2;
                // The stored tint is doubled to reach the 0 to 255 scale: 50 becomes 100, and 128
                // or more ends at 255.
                vyrRgbTint(&c1, base, static_cast<int16_t>(std::clamp(2 * head.v(3), 0, 255)));
                vyrRgbTint(&c2, base, static_cast<int16_t>(std::clamp(2 * head.v(4), 0, 255)));
                a.fill.rgb = rgb4(c1);
                a.fill.rgb2 = rgb4(c2);
            }
            // The last decimal digit picks the gradient: 2 and 12 give 0, while 3 or 11 give 1.
            a.fill.gradientKind = kind % 10 != 2 ? 1 : 0;
            a.fill.gradientAngle = direction(head.v(1));
        } else if (head.m == 11) {
            a.fill.rgb = bytes(2);
            a.fill.rgb2 = bytes(5);
            a.fill.gradientKind = head.v(9);
            a.fill.gradientAngle = direction(head.v(10));
        } else {
            a.fill.rgb = bytes(2);
            a.fill.rgb2 = bytes(5);
            a.fill.gradientAngle = head.v(8);
            a.fill.gradientKind = head.v(9);
        }
        // In these two layouts the boxes may be strips of one shape, so their union is taken:
        // (0,0)-(10,50) and (10,0)-(20,50) give (0,0)-(20,50). In the other layout the first box
        // stands and later ones are ignored.
        const bool unite = head.m == 6 || head.m == 11;
        bool haveEllipse = false, haveBox = false;
        VyrPoint centre{}, radii{}, lo{}, hi{};
        int16_t start = 0, end = 3600;
        // A second record is needed because head refers to the one loop reads into, and its values
        // are still used after this loop. Attribute records met here are read but not applied.
        Record &r = scratch_;
        for (;;) {
            if (!readRecord(r)) throw Failed{kGemImportReadError};  // the area must end first
            mapRecord(r);
            if (r.opcode == 5 && r.sub == 99 && r.v(0) == 81) break;
            if (r.opcode == 11 && (r.sub == 5 || r.sub == 7) && !haveEllipse && r.n >= 2) {
                centre = r.points[0];
                radii = r.points[1];
                if (r.sub == 7 && r.m >= 2) {
                    start = r.v(0);
                    end = r.v(1);
                }
                haveEllipse = true;
            } else if ((r.opcode == 11 && r.sub == 6) || r.opcode == 6) {
                a.outlineMode = 1;
            } else if (((r.opcode == 11 && r.sub == 1) || r.opcode == 114) && r.n >= 2) {
                // Corners may come in any order, and a flipped scale swaps top and bottom, so each
                // box is sorted before it is compared or united.
                const VyrPoint p{std::min(r.points[0].x, r.points[1].x), std::min(r.points[0].y, r.points[1].y)};
                const VyrPoint q{std::max(r.points[0].x, r.points[1].x), std::max(r.points[0].y, r.points[1].y)};
                if (!haveBox) {
                    lo = p;
                    hi = q;
                    haveBox = true;
                } else if (unite) {
                    lo = VyrPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
                    hi = VyrPoint{std::max(hi.x, q.x), std::max(hi.y, q.y)};
                }
            }
        }
        inArea_ = false;
        // The escape code chooses the shape: 111 the box, 117 the ellipse between its angles, 115
        // the full ellipse. If its records brought no matching geometry, nothing is drawn.
        // applyFillRule is not called, as it could replace the gradient's first colour with a
        // palette colour.
        const int16_t kind = head.v(0);
        if (kind == 111 && haveBox) build_.box(lo, hi, false);
        else if (kind == 117 && haveEllipse) build_.arc(centre, radii, start, end);
        else if (kind == 115 && haveEllipse) build_.arc(centre, radii, 0, 3600);
        clearPending();
        attrs().outlineMode = savedOutline_;
        build_.intoPictureGroup();
    }

    void escape(const Record &r) {
        DrawAttr &a = attrs();
        if (r.sub == 18500) {
            if (r.m < 4) return;
            const VyrRgb4 c = rgb4(VyrRgb{fromPerMille(r.v(1)), fromPerMille(r.v(2)), fromPerMille(r.v(3))});
            // The first value names the attribute by the opcode that normally sets it, and the
            // colour follows in thousandths. A fill colour set this way lasts for one shape,
            // unlike that of opcode 138.
            if (r.v(0) == 17) a.lineColour = c;
            else if (r.v(0) == 22) a.textColour = c;
            else if (r.v(0) == 25) {
                a.fill.rgb = c;
                directOnce_ = true;
            }
            return;
        }
        if (r.sub != 99 || r.m < 1) return;
        switch (r.v(0)) {
        // The marker is ignored when the caller has declared the texts as the program's own, since
        // those need no conversion.
        case kVyrGemOwnCharset: ownCharset_ = !ownText_; break;
        case 80:
            inArea_ = true;
            savedOutline_ = a.outlineMode;
            clearPending();
            break;
        case 81: endArea(); break;
        case 102:
            // Members carry the group's handle; anything else stays in the import group.
            if (r.m >= 2 && r.v(1) > 0) build_.intoGroup(static_cast<int16_t>(-r.v(1)));
            else build_.intoPictureGroup();
            break;
        case 103:
            if (r.m >= 4 && r.v(3) > 0) {
                build_.group(r.v(1), r.v(2), static_cast<int16_t>(-r.v(3)));
            }
            build_.intoPictureGroup();
            break;
        case 107:
            if (r.n >= 1) {
                markerAt_ = r.points[0];
                pendMarker_ = true;
            }
            break;
        case 111:
        case 115:
        case 117:
            // A shaded shape may come inside an area already begun by 80 or by itself. Only in the
            // second case is the outline mode saved here; otherwise the value saved by 80 must
            // survive.
            if (!inArea_) {
                inArea_ = true;
                savedOutline_ = a.outlineMode;
            }
            shaded(r);
            break;
        case 118:
            if (r.m < 9) break;
            a.fill.rgb = VyrRgb4{static_cast<uint8_t>(r.v(1)), static_cast<uint8_t>(r.v(2)),
                                 static_cast<uint8_t>(r.v(3)), 0};
            a.fill.gradientAngle = r.v(4);
            a.fill.rgb2 = VyrRgb4{static_cast<uint8_t>(r.v(5)), static_cast<uint8_t>(r.v(6)),
                                  static_cast<uint8_t>(r.v(7)), 0};
            a.fill.gradientKind = r.v(8);
            break;
        case 120: {
            char name[kFontNameMax + 1] = {};
            int k = 0;
            // The name follows the escape's code, one character in the low byte of each value. It
            // is cut at 31 characters, and the zeroed array supplies the terminator. The order of
            // these records gives the font numbers that opcode 21 uses.
            for (int32_t i = 1; i < r.m && k < kFontNameMax; ++i) name[k++] = static_cast<char>(r.values[i] & 0xFF);
            if (fonts_.size() < static_cast<size_t>(kMaxValues)) fonts_.push_back(vyrFontFind(0, 0, name));
            break;
        }
        default: break;
        }
    }

    int32_t loop(VyrProgress *progress) {
        Record &r = record_;
        for (int32_t count = 1;; ++count) {
            // Only the end record leads to success; a picture that runs out of bytes before it
            // fails through the exception. The returned count includes the header.
            if (!readRecord(r)) return words_;
            // The form is updated and asked about a cancel at every tenth record only, so small
            // records are not slowed by it.
            if (count % 10 == 0 && progress && !vyrProgressFile(progress)) return kGemImportCancelled;
            // This escape is dropped before mapping and reaches no handler.
            if (r.opcode == 5 && r.sub == 23) continue;
            mapRecord(r);
            if (r.opcode == 5) escape(r);
            else if (r.opcode == 6 || r.opcode == 8 || r.opcode == 9 || r.opcode == 11 || r.opcode == 114) output(r);
            else attribute(r);
        }
    }

    PictureBuilder build_;
    DrawingDoc *doc_;
    VyrFile *file_;
    static constexpr int32_t kBlock = 65536;
    uint8_t block_[kBlock];
    int32_t at_ = 0, have_ = 0;  // the next byte held, and the bytes held
    int64_t left_;
    int16_t fit_, ownText_;
    bool ownCharset_ = false;  // texts in the writer's own mapping of the GEM set
    int32_t words_ = 0;
    int16_t header_[kHeaderWords] = {};
    VyrRgb colours_[kColourCount];
    int16_t fillIndex_ = 1;
    int density_ = 0;
    int16_t shadeOnce_ = -1;
    bool directOnce_ = false, directSticky_ = false;
    std::vector<int16_t> fonts_;
    // Scaling.
    int32_t srcX_ = 0, srcY_ = 0, srcW_ = 1, srcH_ = 1, tw_ = 1, th_ = 1, tx_ = 0, ty_ = 0;
    int16_t ox_ = 0, oy_ = 0;
    double kx_ = 1.0, ky_ = 1.0;
    bool flip_ = true, identity_ = false;
    // The area and its pending shape.
    bool inArea_ = false;
    int16_t savedOutline_ = 0;
    bool pendPolygon_ = false, pendArc_ = false, pendRect_ = false, pendEllipse_ = false, pendMarker_ = false;
    std::vector<VyrPoint> pendPoints_;
    std::vector<uint8_t> pendFlags_;
    bool pendHasFlags_ = false;
    VyrPoint pendA_{}, pendB_{}, markerAt_{};
    int16_t pendStart_ = 0, pendEnd_ = 0;
    Record record_, scratch_;
};

}  // namespace

int32_t importGemMetafile(VyrWindow *window, VyrFile *file, const char *fileName, int16_t centreX, int16_t centreY,
                          int16_t fitAndGroup, int16_t ownText, int32_t limit) {
    DrawingDoc *doc = drawingDocOf(window);
    if (!doc || !file) return kGemImportReadError;
    const int32_t start = vyrFileTell(file);
    if (start < 0) return kGemImportReadError;
    // Nothing beyond the file's end is asked for: a chunk that claims more
    // than the file holds is read as far as the file goes.
    int32_t end = -1;
    // Mode 2 seeks from the end and mode 0 from the start, so this measures the file and returns
    // to where the picture begins.
    if (!vyrFileSeek(file, 2, 0) || (end = vyrFileTell(file)) < 0 || !vyrFileSeek(file, 0, start))
        return kGemImportReadError;
    // limit is a position in the file, not a length; a negative one means the file's end. The
    // bytes allowed are limit - start: a picture at 100 with limit 500 may use 400, and a limit
    // before the start leaves none, so the header fails.
    if (limit < 0 || limit > end) limit = end;
    std::unique_ptr<Import> importer;
    try {
        importer = std::make_unique<Import>(window, doc, file, std::max<int64_t>(0, int64_t{limit} - start),
                                          fitAndGroup, ownText);
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return kGemImportNoMemory;
    }
    int32_t result;
    try {
        result = importer->run(fileName, centreX, centreY);
    } catch (const std::bad_alloc &) {
        result = kGemImportNoMemory;
    }
    // Lack of memory found by the builder or by a plain allocation ends here, so it is reported in
    // one place, and the document's own mark is cleared as it has now been dealt with.
    if (result == kGemImportNoMemory) {
        doc->outOfMemory = 0;
        vyrAlertBeep(kAlertNoMemory);
    }
    return result;
}
