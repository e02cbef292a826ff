#pragma once
// The chart scene: the primitives a renderer records while the chart thread
// draws one chart, and the pick table of chart elements that become group
// objects. Both are the chart thread's alone; at most one runs at a time.
// Counts, element ids and pick ids are 32-bit in memory.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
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

    // Heap points grow in place where the allocator can: a long polygon's
    // pages are moved, not copied and touched afresh, at each doubling.
    void reserve(size_t n) {
        if (n <= capacity_) return;
        ScenePoint *grown;
        if (onHeap()) {
            grown = static_cast<ScenePoint *>(std::realloc(heap_, n * sizeof(ScenePoint)));
            if (!grown) throw std::bad_alloc();
        } else {
            grown = static_cast<ScenePoint *>(std::malloc(n * sizeof(ScenePoint)));
            if (!grown) throw std::bad_alloc();
            if (size_) std::memcpy(grown, inline_, size_ * sizeof(ScenePoint));
        }
        heap_ = grown;
        capacity_ = static_cast<uint32_t>(n);
    }
    void push_back(const ScenePoint &q) {
        const ScenePoint copy = q;  // q may be one of these points, moved by the growth
        if (size_ == capacity_) reserve(size_t{capacity_} * 2);
        data()[size_++] = copy;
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
    void insert([[maybe_unused]] const_iterator at, const ScenePoint *first, const ScenePoint *last) {
        assert(at == end());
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
        if (onHeap()) std::free(heap_);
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

// A text primitive's characters. Most records are no text: they keep one
// null pointer here rather than the room of a string. Failed allocation
// throws std::bad_alloc.
class SceneText {
public:
    SceneText() = default;
    SceneText(const SceneText &o) { assign(o.c_str(), o.size()); }
    SceneText(SceneText &&o) noexcept : chars_(o.chars_) { o.chars_ = nullptr; }
    SceneText &operator=(const SceneText &o) {
        if (this != &o) assign(o.c_str(), o.size());
        return *this;
    }
    SceneText &operator=(SceneText &&o) noexcept {
        if (this != &o) {
            delete[] chars_;
            chars_ = o.chars_;
            o.chars_ = nullptr;
        }
        return *this;
    }
    ~SceneText() { delete[] chars_; }

    void assign(const char *text, size_t n) {
        char *copy = nullptr;
        if (n) {
            copy = new char[n + 1];
            std::memcpy(copy, text, n);
            copy[n] = '\0';
        }
        delete[] chars_;
        chars_ = copy;
    }
    void clear() {
        delete[] chars_;
        chars_ = nullptr;
    }
    const char *c_str() const { return chars_ ? chars_ : ""; }
    size_t size() const { return chars_ ? std::strlen(chars_) : 0; }
    bool empty() const { return !chars_; }
    bool onHeap() const { return chars_ != nullptr; }
    std::string_view view() const { return c_str(); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    size_t find(std::string_view what, size_t from = 0) const { return view().find(what, from); }
    size_t find(char c, size_t from = 0) const { return view().find(c, from); }
    size_t rfind(std::string_view what, size_t from = std::string_view::npos) const { return view().rfind(what, from); }
    std::string substr(size_t from, size_t n = std::string_view::npos) const { return std::string(view().substr(from, n)); }
    char back() const { return view().back(); }
    bool operator==(std::string_view o) const { return view() == o; }
    bool operator==(const SceneText &o) const { return view() == o.view(); }
    friend std::ostream &operator<<(std::ostream &out, const SceneText &t) { return out << t.view(); }

private:
    char *chars_ = nullptr;  // null for no text
};

struct ScenePrimitive {
    int32_t elementId = 0;
    int32_t link = 0;       // 1-based index of an owner primitive, 0 none
    int16_t attribute = 0;  // meaning by kind
    int16_t mode = 0;
    int16_t value = 0;   // pen width, outline code or font face
    uint8_t kind = 0;    // 0 hidden
    uint8_t style = 0;   // style byte
    uint8_t flags = 0;   // flag pair
    bool deleted = false;
    ScenePoints points;
    SceneText text;

    int32_t pointCount() const { return static_cast<int32_t>(points.size()); }
};

// The scene's records, in blocks of a fixed count: a record never moves
// once written (references stay valid while the list grows), growing
// touches only the block being filled, and a draw that consumes the scene
// gives each block back once its records are drawn, so that the objects it
// makes can take that memory. Failed growth throws std::bad_alloc.
class SceneList {
public:
    static constexpr size_t kBlockRecords = 1024;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = ScenePrimitive;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const ScenePrimitive *, ScenePrimitive *>;
        using reference = std::conditional_t<Const, const ScenePrimitive &, ScenePrimitive &>;
        using List = std::conditional_t<Const, const SceneList, SceneList>;

        Iterator() = default;
        Iterator(List *list, size_t i) : list_(list), i_(i) {}
        operator Iterator<true>() const
            requires(!Const)
        {
            return {list_, i_};
        }
        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        reference operator[](difference_type n) const { return (*list_)[i_ + static_cast<size_t>(n)]; }
        Iterator &operator++() { return ++i_, *this; }
        Iterator operator++(int) { return {list_, i_++}; }
        Iterator &operator--() { return --i_, *this; }
        Iterator operator--(int) { return {list_, i_--}; }
        Iterator &operator+=(difference_type n) { return i_ += static_cast<size_t>(n), *this; }
        Iterator &operator-=(difference_type n) { return i_ -= static_cast<size_t>(n), *this; }
        friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
        friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
        friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iterator &a, const Iterator &b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        bool operator==(const Iterator &o) const { return i_ == o.i_; }
        auto operator<=>(const Iterator &o) const { return i_ <=> o.i_; }

    private:
        List *list_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using value_type = ScenePrimitive;

    SceneList() = default;
    SceneList(const SceneList &o) { append(o); }
    SceneList(SceneList &&o) noexcept { take(o); }
    SceneList &operator=(const SceneList &o) {
        if (this != &o) {
            SceneList copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    SceneList &operator=(SceneList &&o) noexcept {
        if (this != &o) {
            clear();
            take(o);
        }
        return *this;
    }
    ~SceneList() { clear(); }
    operator std::vector<ScenePrimitive>() const { return std::vector<ScenePrimitive>(begin(), end()); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ScenePrimitive &operator[](size_t i) { return blocks_[i / kBlockRecords][i % kBlockRecords]; }
    const ScenePrimitive &operator[](size_t i) const { return blocks_[i / kBlockRecords][i % kBlockRecords]; }
    ScenePrimitive &front() { return (*this)[0]; }
    const ScenePrimitive &front() const { return (*this)[0]; }
    ScenePrimitive &back() { return (*this)[size_ - 1]; }
    const ScenePrimitive &back() const { return (*this)[size_ - 1]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Room in the block table for n records; the blocks come as they fill.
    void reserve(size_t n) { blocks_.reserve((n + kBlockRecords - 1) / kBlockRecords); }
    ScenePrimitive &emplace_back() {
        if (size_ == blocks_.size() * kBlockRecords) {
            if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<size_t>(16, 2 * blocks_.size()));
            blocks_.push_back(static_cast<ScenePrimitive *>(::operator new(kBlockRecords * sizeof(ScenePrimitive))));
        }
        ScenePrimitive *p = new (&(*this)[size_]) ScenePrimitive();
        ++size_;
        return *p;
    }
    void push_back(const ScenePrimitive &p) {
        ScenePrimitive copy(p);  // p may be a record of this list
        emplace_back() = std::move(copy);
    }
    void pop_back() {
        back().~ScenePrimitive();
        if (--size_ % kBlockRecords == 0) {
            ::operator delete(blocks_.back());
            blocks_.pop_back();
        }
    }
    void clear() {
        for (size_t b = 0; b < blocks_.size(); ++b) releaseBlock(b);
        blocks_.clear();
        blocks_.shrink_to_fit();
        size_ = 0;
        released_ = 0;
    }
    // Gives back every whole block of records before index n (0-based). The
    // records there are gone: only clear() or the list's end may follow for
    // them, as a draw that consumes the scene does.
    void releaseBefore(size_t n) {
        for (; (released_ + 1) * kBlockRecords <= std::min(n, size_); ++released_) releaseBlock(released_);
    }

private:
    void releaseBlock(size_t b) {
        ScenePrimitive *block = blocks_[b];
        if (!block) return;
        const size_t used = std::min(kBlockRecords, size_ - b * kBlockRecords);
        for (size_t i = 0; i < used; ++i) block[i].~ScenePrimitive();
        ::operator delete(block);
        blocks_[b] = nullptr;
    }
    void append(const SceneList &o) {
        reserve(o.size_);
        for (const ScenePrimitive &p : o) emplace_back() = p;
    }
    void take(SceneList &o) {
        blocks_ = std::move(o.blocks_);
        size_ = o.size_;
        released_ = o.released_;
        o.blocks_.clear();
        o.size_ = 0;
        o.released_ = 0;
    }
    std::vector<ScenePrimitive *> blocks_;
    size_t size_ = 0;
    size_t released_ = 0;  // leading blocks given back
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
    SceneList list;  // record i (1-based) is list[i - 1]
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
void sceneFree();
int16_t enableSceneRecording();
void addPickEntry(int32_t a, int32_t b, int32_t subId, int32_t parentId);
int16_t growPickTable(int32_t n);
int16_t sizeElementTables(ChartDef *chart);
