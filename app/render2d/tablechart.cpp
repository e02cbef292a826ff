/*
 * Lays out a text matrix as a table and writes its rules or boxes and its texts into the chart
 * scene. Text widths are measured first, because the column widths, the table's size and the limit
 * check all derive from them. Only a table that fits is drawn, rules before texts, each group
 * under its own pick id. Positions are built from the lower left corner in ts.values[1] and [2],
 * which are taken from the Y axis placement on the first layout and reused on later draws.
 */
#include "app/render2d/tablechart.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/chart/chartdef.h"
#include "app/drawing/drawdoc.h"
#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/kindchange.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

namespace {

// The table chart's settings in the chart definition.
struct TableLook {
    double spacingFactor;
    int16_t rulePen;
    bool flushRight, boxes, allRowRules, allColumnRules, equalWidths;
};
TableLook lookOf(const ChartTableSettings &t) {
    return {t.tableScale, t.tableWordA, t.tableFrame == 3, t.tableOption != 0, t.tableSplitA != 0, t.tableSplitB != 0,
            t.tableOption2 != 0};
}

constexpr double kTableLimit = 50.0;  // centimetres: the scene's 16-bit plot range

// The polyline is opened with a last argument of 0, fed points with 1 and ended with 2. The first
// corner is sent again as the fifth point, which closes the outline.
void closedRect(double x1, double y1, double x2, double y2) {
    scenePolylinePointD(0, 0, 0, 0);
    for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}) scenePolylinePointD(x, y, 0, 1);
    scenePolylinePointD(0, 0, 0, 2);
}

}  // namespace

int16_t drawTableChart(VyrWindow *window) {
    DrawingDoc *doc = window ? drawingDocOf(window) : nullptr;
    return doc && doc->chart ? drawTableOf(doc->chart) : 0;
}

int16_t drawTableOf(ChartDef *chart) {
    ChartTableSettings &ts = chart->tableSettings;
    const ChartStrings &m = chart->stringMatrix;
    // The table's font size is overwritten from the chart at each draw, so a change made only in
    // the table settings does not last. The font has to be set before the metrics and widths are
    // taken, or the columns would be sized for another font.
    ts.tableFontSize = chart->chartFontSize;
    sceneSetTextFont(chart, chart->chartFont, ts.tableFontSize, 0);
    double margin = 0.0, h = 0.0, descent = 0.0;
    chartTextMetrics(chart, &margin, &h, &descent, "Gp");
    ts.values[0] = margin;
    const int32_t rows = std::max<int32_t>(m.lines, 0), cols = std::max<int32_t>(m.columns, 0);
    // An index outside the list yields an empty string, so a list shorter than the table leaves
    // blanks. The string is static because a reference to it is returned.
    auto text = [&](const std::vector<std::string> &v, int32_t i) -> const std::string & {
        static const std::string none;
        return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : none;
    };
    auto cell = [&](int32_t r, int32_t c) -> const std::string & {
        static const std::string none;
        // Each row takes columns + 1 entries, as column 0 has a slot too: with 3 columns, row 2,
        // column 1 is entry 2 * 4 + 1 = 9.
        const size_t i = static_cast<size_t>(r) * (static_cast<size_t>(m.columns) + 1) + static_cast<size_t>(c);
        return i < m.cells.size() ? m.cells[i] : none;
    };
    std::vector<double> columnWidth, cellWidth;
    std::vector<std::vector<double>> widths;
    try {
        columnWidth.assign(static_cast<size_t>(cols) + 1, 0.0);
        cellWidth.assign(static_cast<size_t>(cols) + 1, 0.0);
        widths.assign(static_cast<size_t>(rows) + 1, std::vector<double>(static_cast<size_t>(cols) + 1, 0.0));
    } catch (const std::bad_alloc &) {
        chartOutOfMemory = 1;
        return 0;
    }
    sceneSetPen(3, 1);
    auto widthOf = [&](const std::string &s) {
        double w = 0.0;
        chartTextExtent(chart, s.c_str(), &w, nullptr);
        return w;
    };
    // In widths, row 0 holds the column titles and column 0 the row titles; the cells start at
    // [1][1].
    for (int32_t r = 1; r <= rows; ++r) widths[static_cast<size_t>(r)][0] = widthOf(text(m.lineLabels, r));
    for (int32_t c = 1; c <= cols; ++c) widths[0][static_cast<size_t>(c)] = widthOf(text(m.columnNames, c));
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= cols; ++c) widths[static_cast<size_t>(r)][static_cast<size_t>(c)] = widthOf(cell(r, c));
    for (int32_t c = 0; c <= cols; ++c) {
        double widest = 0.0;
        for (int32_t r = 1; r <= rows; ++r) widest = std::max(widest, widths[static_cast<size_t>(r)][static_cast<size_t>(c)]);
        // cellWidth leaves the column title out, while columnWidth includes it. The difference is
        // what later centres the cells under a wider title.
        cellWidth[static_cast<size_t>(c)] = widest;
        columnWidth[static_cast<size_t>(c)] = c == 0 ? widest : std::max(widest, widths[0][static_cast<size_t>(c)]);
    }

    ChartAxis &ay = chart->axis(kAxisY);
    // A scaleMode of 0 marks a table not laid out yet. Setting it here keeps later draws from
    // resetting the position and the view.
    if (ay.scaleMode == 0) {
        ay.scaleMode = kAxisY;
        ts.values[1] = ay.placement[0];
        ts.values[2] = ay.placement[1];
        setViewAngles(chart, 0, 0, 0);
        setViewpoint(chart, 0, 0, 50);
    }
    const TableLook look = lookOf(ts);
    const bool rowTitles = columnWidth[0] > 0.0;
    // With h 0.4, descent 0.1 and a spacing factor of 0.5, the line height is 0.5, the spacing
    // 0.25 and the pitch L 0.75; three rows and the title line then take 4 * 0.75 = 3.0.
    const double lineHeight = h + descent, spacing = look.spacingFactor * lineHeight, L = lineHeight + spacing;
    const double tableHeight = (rows + 1) * L;
    // The row titles' column keeps its own width. The check on cols matters, since max_element
    // over an empty range would give an iterator that must not be read.
    if (look.equalWidths && cols > 0) {
        const double widest = *std::max_element(columnWidth.begin() + 1, columnWidth.end());
        std::fill(columnWidth.begin() + 1, columnWidth.end(), widest);
    }
    double tableWidth = 0.0;
    for (int32_t c = rowTitles ? 0 : 1; c <= cols; ++c) tableWidth += columnWidth[static_cast<size_t>(c)] + margin;
    const double ox = ts.values[1], oy = ts.values[2];
    const double right = ox + tableWidth, top = oy + tableHeight;
    const bool tooWide = right + ay.anchors[0].x / 600.0 >= kTableLimit;
    const bool tooHigh = top + ay.anchors[0].y / 600.0 >= kTableLimit;
    // Both alerts can appear for one table. The refusal comes before any rule or text is added to
    // the scene.
    if (tooWide) vyrAlertBeep(kAlertTableTooWide);
    if (tooHigh) vyrAlertBeep(kAlertTableTooHigh);
    if (tooWide || tooHigh) return 0;

    sceneSetPen(look.rulePen, 1);
    sceneSetFilled(0);
    sceneSetFillMode(1);
    sceneSetLineType(2);
    int32_t k = 0;
    // k goes on counting through boxes and rules, and the text ids below continue after it, so no
    // two of these elements share a number.
    auto nextId = [&] {
        ++k;
        const int32_t id = seriesElementId(k, 0);
        addPickEntry(id, 0, 3, kElementChart);
        sceneSetPickId(id, 0);
    };
    if (look.boxes) {
        nextId();
        closedRect(ox, oy, right, top);
    }
    // Rules between the lines, from the title line down.
    for (int32_t i = 0; i <= rows; ++i) {
        const double bottom = top - (i + 1) * L;
        if (look.boxes) {
            nextId();
            // With row titles, the title line's box starts to the right of their column, because
            // the corner gets its own box in the column loop.
            closedRect(i == 0 && rowTitles ? ox + columnWidth[0] + margin : ox, bottom, right, bottom + L);
        } else if (i < rows) {
            nextId();
            sceneAddLineD(right, bottom, 0, ox, bottom, 0);
        } else {
            break;
        }
        // Without allRowRules the loop ends after the first pass, which leaves just the rule or
        // box of the title line.
        if (!look.allRowRules) break;
    }
    // Rules between the columns, left to right: the right edge of each
    // column but the last (of every column in boxes), the row titles'
    // column counted when there are row titles.
    std::vector<double> edge(static_cast<size_t>(cols) + 1, ox);
    // edge[c] is the right edge of column c and so the left edge of column c + 1. Without row
    // titles, edge[0] is the table's left side.
    edge[0] = rowTitles ? ox + columnWidth[0] + margin : ox;
    for (int32_t c = 1; c <= cols; ++c) edge[static_cast<size_t>(c)] = edge[static_cast<size_t>(c) - 1] + columnWidth[static_cast<size_t>(c)] + margin;
    for (int32_t c = rowTitles ? 0 : 1; c <= cols - (look.boxes ? 0 : 1); ++c) {
        const double x = edge[static_cast<size_t>(c)];
        nextId();
        if (!look.boxes) {
            sceneAddLineD(x, oy, 0, x, top, 0);
        } else if (c == 0) {
            // The row titles' column stops below the title line; the corner above is a box of its own.
            closedRect(ox, oy, x, top - L);
            nextId();
            closedRect(ox, top - L, x, top);
        } else {
            closedRect(edge[static_cast<size_t>(c) - 1], oy, x, top);
        }
        if (!look.allColumnRules) break;
    }

    // The row titles' id stays reserved even when there are none, so column c has the id k + 2 + c
    // in both cases.
    const int32_t rowTitleId = seriesElementId(k + 1, 0), titleId = seriesElementId(k + 2, 0);
    if (rowTitles) addPickEntry(rowTitleId, 0, 3, kElementChart);
    addPickEntry(titleId, 0, 3, kElementChart);
    for (int32_t c = 1; c <= cols; ++c) addPickEntry(seriesElementId(k + 2 + c, 0), 0, 3, kElementChart);
    sceneSetTextFont(chart, chart->chartFont, ts.tableFontSize, 0);
    // Baseline of the bottom row. Row r lies (rows - r) pitches above it and the column titles lie
    // rows pitches above it.
    const double base = oy + descent + spacing / 2;
    if (rowTitles) {
        sceneSetPickId(rowTitleId, 0);
        for (int32_t r = 1; r <= rows; ++r)
            sceneAddTextD(chart, ox + margin / 2, base + (rows - r) * L, 0, text(m.lineLabels, r).c_str());
    }
    for (int32_t c = 1; c <= cols; ++c) {
        const double cw = columnWidth[static_cast<size_t>(c)], columnStart = edge[static_cast<size_t>(c) - 1];
        // Right limit of the column's text, half a margin inside the column. From here to the end
        // of the loop body the name hides the vector of edges.
        const double edge = columnStart + margin / 2 + cw;
        // Cells align on the right among themselves, and the block as a whole is centred unless
        // flushRight is set. With cw 4 and a widest cell of 2, the block ends 1 before the text
        // limit.
        const double at = look.flushRight ? edge : edge - (cw - cellWidth[static_cast<size_t>(c)]) / 2;
        sceneSetPickId(seriesElementId(k + 2 + c, 0), 0);
        for (int32_t r = 1; r <= rows; ++r)
            sceneAddTextD(chart, at - widths[static_cast<size_t>(r)][static_cast<size_t>(c)], base + (rows - r) * L, 0,
                          cell(r, c).c_str());
        sceneSetPickId(titleId, 0);
        const double w = widths[0][static_cast<size_t>(c)];
        const double tx = look.flushRight ? edge - w : columnStart + margin / 2 + (cw - w) / 2;
        sceneAddTextD(chart, tx, base + rows * L, 0, text(m.columnNames, c).c_str());
    }
    setChartFont(chart, chart->chartFont, chart->chartFontSize, 0);
    addPickEntry(kElementChart, 0, 0, 0);
    return chartOutOfMemory ? 0 : 1;
}
