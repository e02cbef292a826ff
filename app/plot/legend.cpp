/*
 * Records the legends of a chart into the scene, along one path for series columns and another for
 * data rows. Both paths collect the texts first, let layoutLegend measure them and raise the
 * starting height, then walk the entries from the top and add a swatch and a text for each.
 * legendEntryPosition is asked for every entry, so a place marked as moved in the chart overrides
 * the computed one. Pen, fill, font and pick id are scene state shared by all later additions, so
 * they have to be set before the shape they apply to. The other routines choose columns and rows,
 * place a name label and divide Y cells.
 */
#include "app/plot/legend.h"

#include <algorithm>
#include <cmath>

#include "app/plot/chartids.h"
#include "app/plot/chartscene.h"
#include "app/plot/charttext.h"
#include "app/plot/plothelp.h"
#include "app/plot/scenewrite.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/docwindow.h"
#include "layer/core/vyrnum.h"

namespace {

constexpr double kCmPerPoint = 0.0351;
constexpr double kColumnGap = 0.5;
// An A4 page's printable width, for a chart drawn without its window.
constexpr double kFallbackPageWidth = 19.0;

// A size of zero or less counts as 1, so row steps derived from this height are never zero when
// they divide an axis length. Size 12 gives 12 * 0.0351 = 0.4212 cm.
double lineHeightOf(const ChartDef *chart) { return std::max<int16_t>(chart->chartFontSize, 1) * kCmPerPoint; }

// The second set of columns carries the roles of the first plus 6, so one role finds the columns
// of both sets.
bool roleMatches(int16_t columnRole, int16_t role) { return columnRole == role || columnRole == role + 6; }

// Counts exact matches only, unlike roleMatches; callers that want the second set add its count
// themselves.
int32_t countRole(const ChartDef *chart, int16_t role) {
    int32_t n = 0;
    for (int32_t c = 1; c <= chart->data.columnCount; ++c) n += chart->data.role(c) == role;
    return n;
}

// The first column of the role from column on; columnCount + 1 when none.
int32_t matchingFrom(const ChartDef *chart, int16_t role, int32_t column) {
    while (column <= chart->data.columnCount && !roleMatches(chart->data.role(column), role)) ++column;
    return column;
}

// Returns a reference, so the fallback has to be static to outlive the call. Names are indexed by
// column number directly, and an index outside the list gives an empty name.
const std::string &nameOf(const ChartDef *chart, int32_t column) {
    static const std::string none;
    const auto &names = chart->data.columnNames;
    return column >= 0 && static_cast<size_t>(column) < names.size() ? names[static_cast<size_t>(column)] : none;
}

// Word w (1 to 4) of series style s (any number, reduced into 1 to 32).
int16_t styleWord(const ChartDef *chart, int32_t s, int w) {
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder. With 32 styles, s = 33 gives 1 and s = 0 gives 32, so ids beyond the series count
    // can be passed as they are.
    const int32_t i = ((s - 1) % kChartSeriesCount + kChartSeriesCount) % kChartSeriesCount + 1;
    return chart->seriesLineStyle[w - 1][i];
}

void seriesPen(const ChartDef *chart, int32_t s) {
    sceneSetPen(static_cast<int16_t>(styleWord(chart, s, 4) / 6), styleWord(chart, s, 3));
}

void setEntryPick(int32_t k) { sceneSetPickId(seriesElementId(k, 0), kPickPart); }

double textWidth(const ChartDef *chart, const std::string &text) {
    double w = 0.0;
    chartTextExtent(chart, text.c_str(), &w, nullptr);
    return w;
}

}  // namespace

// Falls back to the fixed width when the chart has no window, the window has no drawing, or the
// page width is not positive.
double legendPageWidth(const ChartDef *chart) {
    const DrawingDoc *doc = chart->ownerWindow ? drawingOf(chart->ownerWindow) : nullptr;
    return doc && doc->page.w > 0 ? unitsToWorld(doc->page.w) : kFallbackPageWidth;
}

// Takes at least one step, so a start on a matching column moves off it. The search also stops at
// either end whatever role is there, so a caller must check the role of the result. Without
// columns the position is left alone.
void nextLegendColumn(const ChartDef *chart, int16_t direction, int16_t role, int32_t *column) {
    const int32_t last = chart->data.columnCount;
    if (last < 1) return;
    int32_t c = *column;
    do {
        c += direction >= 0 ? 1 : -1;
    } while (c > 1 && c < last && !roleMatches(chart->data.role(c), role));
    *column = std::clamp(c, int32_t{1}, last);
}

std::vector<LegendItem> legendItems(const ChartDef *chart, int16_t role) {
    const bool combineLast = isBandKind(chart->kind, chart->subkind);
    // Floating bars use two neighbouring columns per entry: six columns make three entries, each
    // named after the second column and then the first.
    const bool pairs = isFloatingBarKind(chart->kind, chart->subkind);
    int32_t n = countRole(chart, role);
    if (role == kRoleY) n += countRole(chart, kRoleY2);
    const int32_t step = pairs ? 2 : 1;
    std::vector<LegendItem> items;
    int32_t column = 1;
    for (int32_t k = 1; k <= n / step; ++k) {
        column = matchingFrom(chart, role, column);
        if (column > chart->data.columnCount) break;
        LegendItem item;
        item.column = column;
        if (pairs) {
            item.text = nameOf(chart, column + 1) + " - " + nameOf(chart, column);
        } else if (combineLast && k > n - 2 && n >= 2) {
            const int32_t next = matchingFrom(chart, role, column + 1);
            item.text = nameOf(chart, next) + " - " + nameOf(chart, column);
            item.combined = true;
            items.push_back(std::move(item));
            break;
        } else {
            item.text = nameOf(chart, column);
        }
        items.push_back(std::move(item));
        column += step;
    }
    return items;
}

// Tries row counts until the summed column widths fit the room right of x. For 12 texts 4 cm wide
// with extra, 10 cm of room and rowsFit 5, five rows need three columns (12 cm), so six rows are
// tried; two columns take 8 cm and the search ends. The top then rises by one rowStep.
int32_t layoutLegend(const ChartDef *chart, const std::vector<std::string> &texts, double rowStep, int32_t rowsFit,
                     double *y, double x, double *widths, double extra) {
    const int32_t n = static_cast<int32_t>(texts.size());
    const int32_t fit = std::max<int32_t>(rowsFit, 1);
    const double room = legendPageWidth(chart) - x - kColumnGap;
    // Starts one row short because the first pass normally adds one before measuring.
    int32_t rows = std::max<int32_t>(fit - 1, 1);
    // Slightly more than the room, so that the first quotient below is 1 whenever the room exceeds
    // 1 cm.
    double used = room + 1.0;
    for (;;) {
        // Nothing fits beside the plot: one column of every entry.
        const double columns = room > 0.0 ? std::trunc(used / room) : 0.0;
        if (columns > 1.0) {
            // When the last try was at least twice too wide, whole columns' worth of rows are
            // added at once instead of one row, capped at the number of texts.
            rows = static_cast<int32_t>(std::min<double>((columns - 1) * fit + rows, n));
        } else {
            rows = room > 0.0 ? rows + 1 : std::max(n, 1);
        }
        rows = std::max(rows, 1);
        std::fill(widths, widths + kLegendMaxColumns, 0.0);
        int32_t column = 0, inColumn = 0;
        for (int32_t i = 0; i < n; ++i) {
            // The last permitted column takes all remaining texts, however many, so the index
            // never leaves widths.
            if (inColumn == rows && column < kLegendMaxColumns - 1) {
                ++column;
                inColumn = 0;
            }
            widths[column] = std::max(widths[column], textWidth(chart, texts[static_cast<size_t>(i)]) + extra);
            ++inColumn;
        }
        used = 0.0;
        for (int32_t c = 0; c <= column; ++c) used += widths[c];
        // Rows grow on every pass until they reach n, so the loop ends at the latest with a single
        // column, even if that is wider than the room.
        if (column == kLegendMaxColumns - 1 || rows >= n || used <= room) break;
    }
    if (rows > fit) *y += (rows - fit) * rowStep;
    return rows;
}

// Pairs data and error columns by position: the second Y column looks for the second column of
// errorRole. A column of the second set looks among the error roles raised by 6. A column number
// out of range counts as missing.
int16_t errorValuesMissing(const ChartDef *chart, int32_t column, int16_t errorRole) {
    const ChartData &d = chart->data;
    if (column < 1 || column > d.columnCount) return 1;
    const int16_t own = d.role(column);
    const int16_t offset = own >= kRoleY2 ? 6 : 0;
    // Error columns belong to the data columns of their set in order.
    int32_t ordinal = 0;
    for (int32_t c = 1; c <= column; ++c) ordinal += d.role(c) == own;
    for (int32_t c = 1; c <= d.columnCount; ++c) {
        // The ordinal is decremented only on a matching role, because the left operand is tested
        // first; it reaches zero at the wanted column.
        if (d.role(c) != errorRole + offset || --ordinal > 0) continue;
        return countValidValues(c, chart) > 0 ? 0 : 1;
    }
    return 1;
}

// The cap sits at the far end of the stem, so a negative length draws the bar downwards.
void drawErrorSwatch(double x, double y, double z, double length, double capWidth) {
    sceneAddLineD(x, y, z, x, y + length, z);
    sceneAddLineD(x - capWidth / 2, y + length, z, x + capWidth / 2, y + length, z);
}

void drawBoxSwatch(double x, double y, double z, double size) {
    sceneAddRectD(x - size / 2, y - size / 2, z, size, size);
}

// An index outside the stored entries leaves the computed position as it is and stores nothing.
void legendEntryPosition(ChartDef *chart, int32_t index, double *x, double *y) {
    if (index < 1 || static_cast<size_t>(index) > chart->elementEntries.size()) return;
    ChartPlace &place = chart->elementEntries[static_cast<size_t>(index) - 1];
    if (place.moved) {
        *x = place.x;
        *y = place.y;
    } else {
        place.x = *x;
        place.y = *y;
    }
}

void drawLegendLines(int16_t role, double x, double y, double z, ChartDef *chart, int16_t errorMode) {
    drawLegend(1, role, x, y, z, chart, errorMode);
}

void drawLegendBoxes(int16_t role, double x, double y, double z, ChartDef *chart, int16_t errorMode) {
    drawLegend(0, role, x, y, z, chart, errorMode);
}

// Mode 1 draws lines and markers, mode 0 boxes. The polygon mode is the one scene setting saved
// and put back here; font, fill and pen stay as the legend set them.
void drawLegend(int16_t mode, int16_t role, double x, double y, double z, ChartDef *chart, int16_t errorMode) {
    const bool polarLines = isKind(chart->kind, chart->subkind, kKindPolar, kPolarNeedles);
    const int16_t savedPolygonMode = sceneState.polygonMode;
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    sceneSetLineType(1);
    sceneSetFillPattern(255);
    sceneSetPen(3, 1);
    sceneSetFillMode(chart->filled ? 1 : 0);
    const bool lineSwatches =
        (chart->optionBitsB != 0 || chart->curveOption != 0 || chart->nonlinearFit != 0 || chart->curveOrder > 0) &&
        !isSpecial(chart->kind, chart->subkind, kSpecialTriangle);
    // Besides the height of the legend, n later spaces the pick ids of the error swatches, so it
    // counts columns, not the possibly fewer items.
    int32_t n = countRole(chart, role);
    if (role == kRoleY) {
        const int32_t second = countRole(chart, kRoleY2);
        n += second;
        if (second > 0) x += 2.0;  // room for the right Y axis
    }
    const ChartAxis &yAxis = chart->axis(kAxisY);
    if (yAxis.farSideCopy && !yAxis.ticksPositive) x += yAxis.tickLength;
    x += kColumnGap;
    const double lh = lineHeightOf(chart);
    // Error bars reach one line height above and below the swatch centre, so such rows are three
    // lines apart instead of two.
    const double rs = (errorMode == 1 || errorMode == 2 ? 3 : 2) * lh;
    const double base = yAxis.placement[1];
    const double total = (n - 1) * rs;
    // Turns the centre y into the height of the first row. Five rows 1 cm apart around y = 10
    // start at 12; if the last row would fall below the axis base, the list starts one line under
    // the axis top instead.
    y = y - total / 2 < base ? base + yAxis.length - lh : y + total / 2;

    const std::vector<LegendItem> items = legendItems(chart, role);
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const LegendItem &item : items) texts.push_back(item.text);
    double widths[kLegendMaxColumns];
    // The limit applied in the next call keeps the conversion to int32_t defined for a huge or NaN
    // value, since both fail the comparison.
    const double fit = std::trunc(yAxis.length / rs + rs / 2);
    layoutLegend(chart, texts, rs, fit < 1e6 ? static_cast<int32_t>(fit) : 1000000, &y, x, widths, 1.5 * rs);

    int32_t column = 0, row = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const LegendItem &item = items[i];
        const int32_t k = static_cast<int32_t>(i) + 1;
        ++row;
        double ex = x, ey = y - (row - 1) * rs;
        // A new column starts when a row would drop below the axis base, so the row count returned
        // by layoutLegend is not used here, only its widths and the raised y. In the last column
        // the rows simply continue downwards.
        if (ey < base && column < kLegendMaxColumns - 1) {
            x += widths[column] + kColumnGap;
            ++column;
            ex = x;
            ey = y;
            row = 1;
        }
        // Called after the column break and on copies of the position, so a moved entry does not
        // shift the ones after it.
        legendEntryPosition(chart, k, &ex, &ey);
        const double ty = ey + lh / 2;
        // The sample line runs from ex - 1 to ex, so its middle is at ex - 0.5; a box of side lh
        // centred at ex - lh / 2 ends exactly at ex.
        const double sx = mode == 1 ? ex - 0.5 : ex - lh / 2;
        setEntryPick(k);
        // A joined entry stands for an area between two columns and gets a box even in line mode.
        if (mode == 0 || item.combined) {
            if (chart->filled) sceneSetLineType(2);
            else sceneSetFillMode(0);
            drawBoxSwatch(sx, ty, z, lh);
            sceneSetLineType(1);
        } else {
            if (lineSwatches || polarLines) {
                seriesPen(chart, k);
                if (polarLines) sceneSetLineMode(2);
                sceneAddLineD(ex, ty, z, ex - 1.0, ty, z);
                sceneSetLineMode(0);
            }
            if (chart->optionBitsA > 0 && !polarLines) {
                sceneSetPen(static_cast<int16_t>(styleWord(chart, k, 4) / 6), 1);
                sceneSetMarkerType(styleWord(chart, k, 1));
                sceneAddMarkerD(sx, ty, z, styleWord(chart, k, 2) / 100.0);
            }
            sceneSetPen(3, 1);
        }
        sceneAddTextD(chart, ex + lh, ey, z, item.text.c_str());
        if (errorMode != 0 && !item.combined) {
            // Error swatches take ids and styles after those of the n columns. With n = 3 the
            // second entry uses 5 for its symmetric or plus bar and 8 for its minus bar.
            int32_t m = k + n;
            // Captures m by reference, so raising m before a call changes the id and pen used. It
            // puts the pen and the entry's own pick id back for what follows.
            auto swatch = [&](double length, bool both) {
                addPickEntry(seriesElementId(m, 0), kPickPart, 5, seriesElementId(k, 1));
                setEntryPick(m);
                seriesPen(chart, m);
                drawErrorSwatch(sx, ty, z, length, 0.2);
                if (both) drawErrorSwatch(sx, ty, z, -length, 0.2);
                sceneSetPen(3, 1);
                setEntryPick(k);
            };
            if (errorMode == 1) {
                if (!errorValuesMissing(chart, item.column, kRoleDev)) swatch(lh, true);
            } else {
                if (!errorValuesMissing(chart, item.column, kRoleDevPlus)) swatch(lh, false);
                if (!errorValuesMissing(chart, item.column, kRoleDevMinus)) {
                    m += n;
                    swatch(-lh, false);
                }
            }
        }
        addPickEntry(seriesElementId(k, 0), kPickPart, item.combined ? 6 : 3, 0);
        if (item.combined) break;
    }
    sceneSetPolygonMode(savedPolygonMode);
}

// The subkinds of pie columns take a row's value from its X column when there
// is one; the bubble and the paired box plot share their numbers.
static bool valuesInX(const ChartDef *chart) {
    return chart->subkind == kPieColumns || chart->subkind == kPieColumnsOffset;
}

// Used as an iterator: the caller passes the row to start from and adds one after each hit. A
// radar chart accepts any existing row, even one without values.
int16_t nextRowWithData(const ChartDef *chart, int32_t *row) {
    const ChartData &d = chart->data;
    const int32_t lines = d.rowCount;
    if (*row < 1) *row = 1;
    if (isRadar(chart->kind, chart->subkind)) {
        if (*row <= lines) return 1;
        *row = lines;
        return 0;
    }
    const bool bubble = isBubble(chart->kind, chart->subkind);
    const int32_t xc = findXColumn(chart), yc = findYColumn(chart), zc = findZColumn(chart);
    const int32_t valueColumn = xc && valuesInX(chart) ? xc : yc;
    // The column test comes first because a column that was not found is 0 and must not be read.
    auto present = [&](int32_t r, int32_t c) { return c >= 1 && c <= d.columnCount && d.at(r, c) != kChartMissing; };
    for (int32_t r = *row; r <= lines; ++r) {
        bool ok;
        // A bubble needs X, Y and Z, a pie taking its values from X needs X and Y, and other
        // charts need just Y.
        if (bubble) ok = present(r, xc) && present(r, yc) && present(r, zc);
        else if (valueColumn == xc && xc) ok = present(r, xc) && present(r, yc);
        else ok = present(r, yc);
        if (ok) {
            *row = r;
            return 1;
        }
    }
    *row = lines;
    return 0;
}

// Rows without data get no entry, so the running number of an entry can be smaller than its row
// number.
void drawPieLegend(const int16_t *order, double x, double y, double h, ChartDef *chart) {
    const ChartData &d = chart->data;
    x += kColumnGap;
    const int32_t xc = findXColumn(chart);
    const int32_t valueColumn = xc && valuesInX(chart) ? xc : findYColumn(chart);
    const bool bubble = isBubble(chart->kind, chart->subkind);
    const bool radar = isRadar(chart->kind, chart->subkind);
    sceneSetTextFont(chart, chart->chartFont, chart->chartFontSize, 0);
    sceneSetFillMode(chart->pointsOnly && !chart->filled ? 0 : 1);
    sceneSetFillPattern(255);
    sceneSetPen(3, 1);
    if (bubble) sceneSetFilled(chart->pointsOnly && chart->filled ? 2 : chart->pointsOnly ? 1 : 0);
    if (order) {
        sceneSetLineType(chart->filled && chart->pointsOnly ? 2 : 1);
        sceneSetPen(1, 1);
    }
    const double lh = lineHeightOf(chart), rs = 2 * lh;
    const double total = (d.rowCount - 1) * rs;
    // y comes in as the centre. A list taller than h starts one line below the upper edge of the
    // plot, a shorter one is centred on y.
    y = total > h ? y + h / 2 - lh : y + total / 2;

    // The row each place shows, and its text.
    struct Entry {
        int32_t row, shown;
        std::string text;
    };
    std::vector<Entry> entries;
    for (int32_t r = 1; nextRowWithData(chart, &r) && r <= d.rowCount; ++r) {
        Entry e{r, r, {}};
        if (radar && order) {
            // The table holds five numbers per row and the last is the row to show, so row 3 reads
            // index 14. A number out of range falls back to the row itself.
            e.shown = order[static_cast<size_t>(r - 1) * 5 + 4];
            if (e.shown < 1 || e.shown > d.rowCount) e.shown = r;
        }
        e.text = static_cast<size_t>(e.shown) < d.rowLabels.size() ? d.rowLabels[static_cast<size_t>(e.shown)] : "";
        if (chart->kind == kKindPie && chart->flagWord2 == 1 && valueColumn >= 1) {
            char number[kChartNumberSize];
            vyrRealToStr(number, sizeof number, d.at(r, valueColumn), chart->valueDecimals,
                         chart->labelFormat ? 0 : 1, 0);
            e.text += " = ";
            e.text += number;
            if (chart->percentValues) e.text += "%";
        }
        entries.push_back(std::move(e));
    }
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const Entry &e : entries) texts.push_back(e.text);
    double widths[kLegendMaxColumns];
    const double fit = std::trunc(h / rs + lh);
    // The text starts two lines right of the swatch edge and the extra is three, which leaves one
    // line between columns without a separate gap.
    layoutLegend(chart, texts, rs, fit < 1e6 ? static_cast<int32_t>(fit) : 1000000, &y, x, widths, rs + lh);

    int32_t column = 0, place = 0, k = 0;
    for (const Entry &e : entries) {
        ++k;
        ++place;
        double ex = x, ey = y - (place - 1) * rs;
        if (ey < y - h / 2 && column < kLegendMaxColumns - 1) {
            x += widths[column];
            ++column;
            ex = x;
            ey = y;
            place = 1;
        }
        setEntryPick(k);
        // The pick id uses the running number, but the stored place is keyed by data row, so it
        // stays with its row when other rows gain or lose data.
        legendEntryPosition(chart, e.row, &ex, &ey);
        if (bubble) {
            sceneAddCircleD(ex + lh / 2, ey + lh / 2, 0, lh / 2);
        } else if (radar) {
            const int32_t s = e.shown;
            if (!chart->pointsOnly) {
                // The style follows the row shown, not the place in the list, so a reordered radar
                // legend takes label and line style from the same row.
                seriesPen(chart, s);
                sceneAddLineD(ex, ey + lh / 2, 0, ex + 1.5 * lh, ey + lh / 2, 0);
                sceneSetPen(order ? 1 : 3, 1);
            } else {
                sceneAddRectD(ex, ey, 0, lh, lh);
            }
            if (chart->optionBitsA >= 1) {
                sceneSetMarkerType(styleWord(chart, s, 1));
                sceneAddMarkerD(ex + 0.75 * lh, ey + lh / 2, 0, styleWord(chart, s, 2) / 100.0);
            }
        } else if (chart->kind == kKindPie) {
            sceneAddRectD(ex, ey, 0, lh, lh);
        }
        sceneAddTextD(chart, ex + 2 * lh, ey, 0, e.text.c_str());
    }
}

// Names are counted from 1, and an index without a name draws nothing. Face, size and angle of the
// scene text are restored afterwards.
void drawLegendText(ChartDef *chart, int32_t index, int16_t size, double x, double y, double d, double z,
                    const ChartAxis *axis, const std::vector<std::string> &names) {
    if (index < 1 || static_cast<size_t>(index) >= names.size()) return;
    const int16_t savedSize = sceneState.textSize;
    const int16_t savedFace = sceneState.textFace, savedAngle = sceneState.textAngle;
    sceneSetTextFont(chart, axis->labelFont, size, 0);
    const std::string &name = names[static_cast<size_t>(index)];
    // Option 2 lowers the label by its own width, option 0 by d, and other values leave only the
    // label distance.
    if (axis->labelOption == 2) y -= textWidth(chart, name);
    else if (axis->labelOption == 0) y -= d;
    sceneAddTextD(chart, x + size * kCmPerPoint / 2, y - axis->labelDistance, z, name.c_str());
    sceneSetTextFont(chart, savedFace, savedSize, savedAngle);
}

// Changes the chart's data in place, and only columns of the first Y role. factors needs rowCount
// + 1 elements, of which element 0 is not read.
int16_t divideYColumnsByRow(ChartDef *chart, const double *factors) {
    if (!factors) return 0;
    ChartData &d = chart->data;
    for (int32_t i = 1; i <= d.rowCount; ++i) {
        const double f = factors[i];
        if (!(f < kChartMissing)) continue;
        for (int32_t c = 1; c <= d.columnCount; ++c) {
            if (d.role(c) != kRoleY) continue;
            double &cell = d.rows[static_cast<size_t>(i)][c];
            // Minus infinity is handled apart because dividing a missing cell, which is infinite,
            // by it would give NaN.
            cell = f == -kChartMissing ? 0.0 : cell / f;
        }
    }
    return 1;
}
