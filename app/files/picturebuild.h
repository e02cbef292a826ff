#pragma once
// Drawing objects made from a picture file's shapes: the part every picture
// reader shares. A reader sets the drawing's current attributes (attrs())
// as its records give them and asks for lines, polygons, boxes, arcs, texts
// and markers; each goes into the drawing in the group being built. Out of
// memory ends the reading: the maker throws PictureOutOfMemory.
#include <cstdint>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "layer/core/vyrrect.h"

struct VyrWindow;

struct PictureOutOfMemory {};

class PictureBuilder {
public:
    PictureBuilder(VyrWindow *window, DrawingDoc *doc) : window_(window), doc_(doc) {}

    DrawAttr &attrs() { return doc_->attrs; }

    // The picture's own group (a temporary id, 0 for none): the objects go
    // into it until a reader gives them another group.
    void beginPicture(int16_t pictureGroup);
    void intoGroup(int16_t groupId) { doc_->currentGroupId = groupId; }
    void intoPictureGroup() { doc_->currentGroupId = pictureGroup_; }
    // The group record of the picture's objects, when it has a group.
    void endPicture();

    // A polyline, or a path with one flag per point; fewer than two points make nothing.
    void points(const VyrPoint *points, int32_t n, std::vector<uint8_t> *flags);
    void line(const VyrPoint &from, const VyrPoint &to);
    // A rectangle, or the rounded rectangle that stands for an ellipse, between two corners.
    void box(const VyrPoint &a, const VyrPoint &b, bool rounded);
    // An arc from start to end (tenths of a degree) round a centre with two radii.
    void arc(const VyrPoint &centre, const VyrPoint &radii, int16_t start, int16_t end);
    // A text in the system's own character set.
    void text(const VyrPoint &at, const char *text);
    void marker(const VyrPoint &at);
    // A group record that gathers the objects of the temporary id memberId.
    void group(int16_t elementId, int16_t subId, int16_t memberId);

    // The shape made by `make` with the outline mode given and, when hollow,
    // no fill; the current attributes are kept.
    template <typename F>
    void withOutline(int16_t outline, bool hollow, F make) {
        DrawAttr &a = attrs();
        const int16_t savedOutline = a.outlineMode, savedInterior = a.fill.interior;
        a.outlineMode = outline;
        if (hollow) a.fill.interior = 0;
        make();
        a.outlineMode = savedOutline;
        a.fill.interior = savedInterior;
    }

private:
    void check(int16_t made);

    VyrWindow *window_;
    DrawingDoc *doc_;
    int16_t pictureGroup_ = 0;
};
