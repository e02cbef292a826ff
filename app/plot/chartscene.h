#pragma once
// The chart scene: the primitives a renderer records while the chart thread
// draws one chart, and the pick table of chart elements that become group
// objects. Both are the chart thread's alone; at most one runs at a time.
// Counts, element ids and pick ids are 32-bit in memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/plot/chartids.h"

enum : uint8_t {
    kPrimHidden = 0,
    kPrimLine = 1,
    kPrimQuad = 2,
    kPrimText = 3,
    kPrimMarker = 4,
    kPrimArc = 5,
    kPrimCurve = 6,
    kPrimPoly = 8,
};

struct ScenePoint {
    int16_t x, y, z, w;
    bool operator==(const ScenePoint &) const = default;
};

// A primitive's points: up to four (a line, quad, marker or text) held in
// the record itself, so a scene of many markers makes no allocation per
// marker; longer polygons and curves go to the heap. Failed growth throws
// std::bad_alloc, as a vector's does.
class ScenePoints {
public:
    using value_type = ScenePoint;
    using iterator = ScenePoint *;
    using const_iterator = const ScenePoint *;

    ScenePoints() = default;
    ScenePoints(std::initializer_list<ScenePoint> points) { assign(points.begin(), points.end()); }
    ScenePoints(const ScenePoints &o) { assign(o.begin(), o.end()); }
    ScenePoints(ScenePoints &&o) noexcept { take(o); }
    ScenePoints &operator=(const ScenePoints &o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    ScenePoints &operator=(ScenePoints &&o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~ScenePoints() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ScenePoint *data() { return onHeap() ? heap_ : inline_; }
    const ScenePoint *data() const { return onHeap() ? heap_ : inline_; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    ScenePoint &operator[](size_t i) { return data()[i]; }
    const ScenePoint &operator[](size_t i) const { return data()[i]; }
    ScenePoint &front() { return data()[0]; }
    const ScenePoint &front() const { return data()[0]; }
    ScenePoint &back() { return data()[size_ - 1]; }
    const ScenePoint &back() const { return data()[size_ - 1]; }

    void reserve(size_t n) {
        if (n <= capacity_) return;
        auto *grown = new ScenePoint[n];
        if (size_) std::memcpy(grown, data(), size_ * sizeof(ScenePoint));
        if (onHeap()) delete[] heap_;
        heap_ = grown;
        capacity_ = static_cast<uint32_t>(n);
    }
    void push_back(const ScenePoint &q) {
        if (size_ == capacity_) reserve(size_t{capacity_} * 2);
        data()[size_++] = q;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    void assign(std::initializer_list<ScenePoint> points) { assign(points.begin(), points.end()); }
    void assign(const ScenePoint *first, const ScenePoint *last) {
        const size_t n = static_cast<size_t>(last - first);
        size_ = 0;
        reserve(n);
        if (n) std::memmove(data(), first, n * sizeof(ScenePoint));
        size_ = static_cast<uint32_t>(n);
    }
    // Only at the end, the one place primitives are extended.
    void insert(const_iterator at, const ScenePoint *first, const ScenePoint *last) {
        (void)at;
        const size_t n = static_cast<size_t>(last - first);
        if (size_ + n > capacity_) reserve(std::max<size_t>(size_ + n, size_t{capacity_} * 2));
        if (n) std::memcpy(data() + size_, first, n * sizeof(ScenePoint));
        size_ += static_cast<uint32_t>(n);
    }
    bool operator==(const ScenePoints &o) const {
        return size_ == o.size_ && (size_ == 0 || std::memcmp(data(), o.data(), size_ * sizeof(ScenePoint)) == 0);
    }
    operator std::vector<ScenePoint>() const { return {begin(), end()}; }

    // Whether the points live on the heap rather than in the record.
    bool onHeap() const { return capacity_ > kInline; }

private:
    static constexpr uint32_t kInline = 4;
    void release() {
        if (onHeap()) delete[] heap_;
        size_ = 0;
        capacity_ = kInline;
    }
    void take(ScenePoints &o) {
        size_ = o.size_;
        capacity_ = o.capacity_;
        if (o.onHeap()) heap_ = o.heap_;
        else std::memcpy(inline_, o.inline_, sizeof inline_);
        o.size_ = 0;
        o.capacity_ = kInline;
    }
    uint32_t size_ = 0, capacity_ = kInline;
    union {
        ScenePoint inline_[kInline];
        ScenePoint *heap_;
    };
};

struct ScenePrimitive {
    int16_t attribute = 0;  // meaning by kind
    int16_t mode = 0;
    uint8_t kind = 0;    // 0 hidden
    uint8_t style = 0;   // style byte
    uint8_t flags = 0;   // flag pair
    int16_t value = 0;   // pen width, outline code or font face
    int32_t elementId = 0;
    int32_t link = 0;  // 1-based index of an owner primitive, 0 none
    bool deleted = false;
    ScenePoints points;
    std::string text;

    int32_t pointCount() const { return static_cast<int32_t>(points.size()); }
};

// Outline codes of curve and polygon primitives: the pen width up to the
// cap, a code for an unfilled or an empty fill, plus kOutlineUnshaded for
// polygons that are never shaded.
constexpr int16_t kOutlinePenCap = 10000;
constexpr int16_t kOutlineNoFill = 10000;
constexpr int16_t kOutlineUnfilled = 10001;
constexpr int16_t kOutlineUnshaded = 20000;

struct PickEntry {
    int32_t parentId = 0;
    int32_t groupKey = 0;
    int32_t elementId = 0;
    int32_t subId = 0;
};

struct ChartScene {
    std::vector<ScenePrimitive> list;  // record i (1-based) is list[i - 1]
    bool listExists = false;
    std::vector<PickEntry> picks;  // entry 0 unused; size is the capacity
    int32_t pickCount = 0;
    int16_t recording = 0;

    int32_t count() const { return static_cast<int32_t>(list.size()); }
    ScenePrimitive &at(int32_t index) { return list[static_cast<size_t>(index) - 1]; }
    int32_t pickCapacity() const { return static_cast<int32_t>(picks.size()); }
};

// A chart given up while it is drawn (the program ends): the scene's writers
// and its pass throw ChartAborted once asked to, and the chart thread's top
// catches it. The request is made on the GUI thread and read on the chart
// thread.
struct ChartAborted {};
void sceneRequestAbort(bool on);
bool sceneAbortRequested();
void sceneCheckAbort();
extern ChartScene chartScene;


// The series number (1 to 32) whose colours an element id of a series or
// series part uses.
int32_t seriesOfElement(int32_t id);
// a + b * 10000; 0 for anything beyond the 16 bits a drawing file stores.
int32_t elementIdOf(int32_t a, int32_t b);
// The element of data series (or data row) k from 1 on, or with part set its
// series part. Beyond 9978 series the ids fold back into 22..9999 keeping
// their colour, so that series never take the ids of frame parts, titles or
// axis titles. Renderers name series through this, never as 21 + k.
int32_t seriesElementId(int32_t k, int16_t part);

int16_t sceneReset();
// Room for about `more` records beyond those written, asked for by a
// renderer that knows it writes that many; without the room the list
// still grows as it goes.
void sceneReserve(int64_t more);
void sceneFree();
int16_t enableSceneRecording();
void addPickEntry(int32_t a, int32_t b, int32_t subId, int32_t parentId);
int16_t growPickTable(int32_t n);
int16_t sizeElementTables(ChartDef *chart);
