/*
 * Passes shapes to the functions that create drawing objects, and turns want of memory into an
 * exception that ends the reading. The group id set by beginPicture stays in the document, so the
 * order of calls decides which objects it gathers; endPicture clears it and then makes the group
 * record.
 */
#include "app/files/picturebuild.h"

#include "app/drawing/objcreate.h"

void PictureBuilder::beginPicture(int16_t pictureGroup) {
    pictureGroup_ = pictureGroup;
    doc_->currentGroupId = pictureGroup;
}

void PictureBuilder::endPicture() {
    if (!pictureGroup_) return;
    doc_->currentGroupId = 0;
    createGroupObject(window_, 0, 0, pictureGroup_);
}

// A refusal that is not for want of memory (an object too small, too large)
// makes nothing and reading goes on.
void PictureBuilder::check(int16_t made) {
    if (!made && doc_->outOfMemory) throw PictureOutOfMemory{};
}

void PictureBuilder::points(const VyrPoint *points, int32_t n, std::vector<uint8_t> *flags) {
    if (n < 2) return;
    // Creators take a count of coordinates, two for each point: 5 points give 10.
    if (flags) check(createCurveObject(window_, points, flags->data(), 2 * n));
    else check(createPolylineObject(window_, points, 2 * n));
}

void PictureBuilder::line(const VyrPoint &from, const VyrPoint &to) {
    // The first call sets the start of the line; the result is checked once the second call has
    // given its end.
    createLineObjectTo(window_, from.x, from.y, kLineOpMoveTo);
    check(createLineObjectTo(window_, to.x, to.y, kLineOpLineTo));
}

void PictureBuilder::box(const VyrPoint &a, const VyrPoint &b, bool rounded) {
    const VyrBox bx{a.x, a.y, b.x, b.y};
    check(rounded ? createRoundRectObject(window_, &bx) : createRectObject(window_, &bx));
}

void PictureBuilder::arc(const VyrPoint &c, const VyrPoint &r, int16_t start, int16_t end) {
    check(createArcObject(window_, c.x, c.y, r.x, r.y, start, end));
}

void PictureBuilder::text(const VyrPoint &at, const char *text) {
    check(createTextObject(window_, at.x, at.y, text) != nullptr ? 1 : 0);
}

void PictureBuilder::marker(const VyrPoint &at) { check(createMarkerObject(window_, at.x, at.y, 0)); }

void PictureBuilder::group(int16_t elementId, int16_t subId, int16_t memberId) {
    check(createGroupObject(window_, elementId, subId, memberId));
}
