/*
 * Holds the one global scene where a chart's primitives and pick entries collect, maps series
 * numbers to element ids and back, and sizes a chart's tables of placed elements. sceneReset
 * prepares an empty scene and sceneFree empties it; neither changes the recording switch, which
 * must be on before addPickEntry stores anything. Failed allocations are caught and reported as 0,
 * while an abort leaves as an exception.
 */
#include "app/plot/chartscene.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include "app/plot/plothelp.h"

ChartScene chartScene;

int32_t seriesOfElement(int32_t id) {
    // A part id shares its series' colour, so the part base comes off first.
    if (id >= kElementPartBase) id -= kElementPartBase;
    int32_t k = id - (kElementSeriesFirst - 1);
    // Ids below the first series take the colours of series 1.
    if (k < 1) return 1;
    return (k - 1) % kChartSeriesCount + 1;
}

int32_t seriesElementId(int32_t k, int16_t part) {
    if (k < 1) k = 1;
    // The span is a whole number of colour cycles, so k and k + span share an id without changing
    // colour.
    const int32_t span = kSeriesElementSlots - kSeriesElementSlots % kChartSeriesCount;
    const int32_t id = kElementSeriesFirst + (k - 1) % span;
    return part ? id + kElementPartBase : id;
}

int32_t elementIdOf(int32_t a, int32_t b) {
    // The sum is 64-bit so that it cannot overflow before the range test: a = 22, b = 3 gives
    // 30022, but b = 4 gives 40022 and so 0.
    const int64_t id = static_cast<int64_t>(a) + static_cast<int64_t>(b) * kElementPartBase;
    if (id > INT16_MAX || id < INT16_MIN) return 0;
    return static_cast<int32_t>(id);
}

int16_t sceneReset() {
    chartScene.picks = {};
    chartScene.pickCount = 0;
    try {
        chartScene.list = {};
        chartScene.list.reserve(64);
    } catch (const std::bad_alloc &) {
        chartScene.listExists = false;
        return 0;
    }
    chartScene.listExists = true;
    return 1;
}

void sceneFree() {
    chartScene.list = {};
    chartScene.listExists = false;
    chartScene.picks = {};
    chartScene.pickCount = 0;
}

namespace {
std::atomic<bool> g_abortRequested{false};
}

// Relaxed order is enough, since the flag publishes no other data. It stays set until called with
// false.
void sceneRequestAbort(bool on) { g_abortRequested.store(on, std::memory_order_relaxed); }
bool sceneAbortRequested() { return g_abortRequested.load(std::memory_order_relaxed); }
void sceneCheckAbort() {
    if (sceneAbortRequested()) throw ChartAborted{};
}

int16_t enableSceneRecording() {
    chartScene.recording = 1;
    return 1;
}

int16_t growPickTable(int32_t n) {
    // Entry 0 is unused, so index n needs a size above n. Growing for n = 1 makes 11 entries,
    // enough up to index 10.
    if (n < chartScene.pickCapacity()) return 1;
    try {
        chartScene.picks.resize(static_cast<size_t>(n) + 10);
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    return 1;
}

void addPickEntry(int32_t a, int32_t b, int32_t subId, int32_t parentId) {
    if (!chartScene.recording) return;
    // The table grows before the new entry is written.
    const int32_t n = chartScene.pickCount + 1;
    // On failure the entry is dropped and pickCount still matches the table.
    if (!growPickTable(n)) return;
    chartScene.pickCount = n;
    PickEntry &e = chartScene.picks[static_cast<size_t>(n)];
    e.parentId = parentId;
    e.groupKey = e.elementId = elementIdOf(a, b);
    e.subId = subId;
}

int16_t sizeElementTables(ChartDef *chart) {
    int64_t want;
    if (chart->kind == kKindTable) {
        want = 2LL * chart->stringMatrix.columns + chart->stringMatrix.lines + 10;
    } else if (chart->kind == kKindIsoLines) {
        want = 34;
    } else {
        want = (hasRowElements(chart->kind, chart->subkind) ? chart->data.rowCount : chart->data.columnCount) + 2;
        if (isSpecial(chart->kind, chart->subkind, kSpecialNotchedBoxPlot)) want += 2;
    }
    const int32_t old = chart->elementCount();
    const int32_t n = static_cast<int32_t>(want);
    if (n == old && static_cast<int32_t>(chart->elementEntries.size()) == n) return 1;
    // Work is done on copies and swapped in at the end, so a failed allocation leaves the chart
    // unchanged.
    std::vector<ChartPlacedEntry> entries;
    std::vector<ChartOffset> offsets;
    try {
        entries = chart->elementEntries;
        offsets = chart->elementOffsets;
        entries.resize(static_cast<size_t>(n));
        offsets.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (n > old) {
        int32_t from = old, to = n;
        if (chart->kind != kKindTable) {
            // Outside tables the last two entries are a tail that must stay last. Growing from 5
            // to 8 moves entries 3 and 4 to 6 and 7, and the loop below fills 3 to 5.
            if (old - 2 >= 0) {
                for (int k = 1; k <= 2; ++k) {
                    entries[static_cast<size_t>(n - k)] = chart->elementEntries[static_cast<size_t>(old - k)];
                    offsets[static_cast<size_t>(n - k)] = chart->elementOffsets[static_cast<size_t>(old - k)];
                }
                from = old - 2;
            } else {
                from = 0;
            }
            to = n - 2;
        }
        double stepX = 0.0, stepY = 0.0;
        ChartPlacedEntry prev;
        // New entries continue the spacing of the last two kept ones: y of -1 and -2 leads to -3.
        // With a single one kept, y falls by 1 each time.
        if (from >= 2) {
            stepX = entries[static_cast<size_t>(from - 1)].x - entries[static_cast<size_t>(from - 2)].x;
            stepY = entries[static_cast<size_t>(from - 1)].y - entries[static_cast<size_t>(from - 2)].y;
        } else if (from == 1) {
            stepY = -1.0;
        }
        if (from >= 1) prev = entries[static_cast<size_t>(from - 1)];
        const ChartOffset first = offsets.empty() ? ChartOffset() : offsets[0];
        for (int32_t i = from; i < to; ++i) {
            ChartPlacedEntry e;
            e.x = (i == 0 ? 0.0 : entries[static_cast<size_t>(i - 1)].x) + (i == 0 ? 0.0 : stepX);
            e.y = (i == 0 ? 0.0 : entries[static_cast<size_t>(i - 1)].y) + (i == 0 ? 0.0 : stepY);
            e.moved = prev.moved;
            entries[static_cast<size_t>(i)] = e;
            // Added entries take the offset of entry 0, not of their neighbour.
            offsets[static_cast<size_t>(i)] = i == 0 ? ChartOffset() : first;
        }
    }
    chart->elementEntries.swap(entries);
    chart->elementOffsets.swap(offsets);
    return 1;
}
