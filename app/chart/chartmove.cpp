/*
 * Moves one element of a chart, or the chart as a whole, by a page distance, changing stored
 * positions without redrawing. chartDefPositions gathers pointers into the chart definition, and
 * moveChartPositions uses the element number to find the anchor, offset or place to shift. Because
 * the pointers lead into the definition's own storage, the move takes effect at once and they must
 * not outlive a change to its vectors.
 */
#include "app/chart/chartdrawing.h"

#include "app/drawing/drawdoc.h"
#include "app/plot/chartids.h"

namespace {

// Adding as unsigned makes a sum past the 16-bit range wrap around in a defined way: 32767 plus 1
// gives -32768.
int16_t wrapAdd(int16_t a, int16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)); }

// Page moves are y downwards; chart places and offsets count y upwards.
void shiftPoint(VyrPoint &p, int16_t dx, int16_t dy) {
    p.x = wrapAdd(p.x, dx);
    p.y = wrapAdd(p.y, static_cast<int16_t>(-dy));
}

void shiftPlace(ChartPlace &p, int16_t dx, int16_t dy) {
    // A place counts in units of 600 page steps, so a dx of 300 adds 0.5. The moved mark tells a
    // shifted place from an untouched one.
    p.x += dx / 600.0;
    p.y -= dy / 600.0;
    p.moved = 1;
}

}  // namespace

int16_t chartDefPositions(DrawingDoc *doc, ChartElementPositions *out) {
    ChartDef *c = doc ? doc->chart : nullptr;
    if (!c || !out) return 0;
    *out = ChartElementPositions{};
    for (int a = 0; a < kChartAxisCount; ++a) out->axisAnchors[a] = c->axes[a].anchors;
    out->labelPoints = c->elementOffsets.data();
    out->labelCount = c->elementCount();
    out->texts = c->elementEntries.data();
    out->textCount = static_cast<int32_t>(c->elementEntries.size());
    for (int t = 0; t < 3; ++t) out->titles[t] = &c->titlePositions[t];
    return 1;
}

void moveChartElement(DrawingDoc *doc, int16_t elementId, int16_t dx, int16_t dy) {
    ChartElementPositions p{};
    if (!chartDefPositions(doc, &p)) return;
    moveChartPositions(&p, elementId, dx, dy);
}

void moveChartPositions(ChartElementPositions *p, int16_t id, int16_t dx, int16_t dy) {
    // Both arrays are required before anything is shifted, even for an axis that uses neither.
    if (!p || !p->labelPoints || !p->texts) return;
    // An axis has three anchors: 0 for the axis, 1 for its frame and 2 for its title. An axis out
    // of range gives null, and then nothing moves.
    auto anchor = [p](int axis, int which) -> VyrPoint * {
        return axis >= 0 && axis < kChartAxisCount && p->axisAnchors[axis] ? &p->axisAnchors[axis][which] : nullptr;
    };
    auto label = [p](int32_t k) -> VyrPoint * { return k >= 0 && k < p->labelCount ? &p->labelPoints[k] : nullptr; };
    VyrPoint *point = nullptr;
    if (id == kElementChart) {
        for (int a = 0; a < kChartAxisCount; ++a)
            for (int w = 0; w < 3; ++w)
                if (VyrPoint *q = anchor(a, w)) shiftPoint(*q, dx, dy);
        // Moving the whole chart shifts anchors and label offsets; the series texts and titles
        // keep their stored places.
        for (int32_t k = 0; k < p->labelCount; ++k) shiftPoint(p->labelPoints[k], dx, dy);
        return;
    }
    if (isAxisElement(id)) point = anchor(id - kElementAxisFirst, 0);
    else if (isFrameElement(id)) point = anchor(axisOfFrame(id) - kElementAxisFirst, 1);
    // An axis title keeps its offset in the axis record after its axis; the
    // last axis has none, so its title's offset is not stored.
    else if (isAxisTitleElement(id) && id != kElementAxisTitleLast) point = anchor(axisOfAxisTitle(id), 2);
    else if (isSurfacePartElement(id)) point = label(surfacePartIndexOf(id));
    else if (isSeriesElement(id)) point = label(seriesIndexOf(id));
    else if (isSeriesPartElement(id)) {
        const int32_t k = seriesPartIndexOf(id);
        if (k < p->textCount) shiftPlace(p->texts[k], dx, dy);
        return;
    } else if (isTitleElement(id)) {
        if (ChartPlace *t = p->titles[titleIndexOf(id)]) shiftPlace(*t, dx, dy);
        return;
    }
    if (point) shiftPoint(*point, dx, dy);
}
