#pragma once
// The chart kinds and subkinds, and the element ids by which a chart's parts
// are picked, grouped and moved. Every comparison of a kind or an element id
// goes through these names.
#include <cstdint>

// ChartDef::kind.
constexpr int16_t kKindNone = 0;
constexpr int16_t kKindLine = 1;
constexpr int16_t kKindBar = 2;
constexpr int16_t kKindPie = 3;
constexpr int16_t kKindSurface = 4;
constexpr int16_t kKindTable = 5;
constexpr int16_t kKindSpecial = 6;
constexpr int16_t kKindProfile = 7;
constexpr int16_t kKindLine3d = 8;
constexpr int16_t kKindIsoLines = 9;
constexpr int16_t kKindPolar = 10;

// ChartDef::subkind, by kind. Every kind starts at kFirstSubkind; a chart
// not drawn yet has kKindNone and kSubkindNone as its last kind.
constexpr int16_t kSubkindNone = 0;
constexpr int16_t kFirstSubkind = 1;

constexpr int16_t kLineLines = 1;          // points joined by lines; not joined, a scatter chart
constexpr int16_t kLineFilled = 2;         // each series filled down to zero
constexpr int16_t kLineFlatAreas = 3;      // stacked areas without depth
constexpr int16_t kLineStackedAreas = 4;   // stacked area slabs with depth
constexpr int16_t kLineUnused = 5;         // the dialog's Points choice; stored as kLineLines, not joined
constexpr int16_t kLineRibbons = 6;        // ribbons with thickness and depth
constexpr int16_t kLineThinRibbons = 7;    // ribbons without thickness
constexpr int16_t kLineSteps = 8;          // step curves
constexpr int16_t kLineFilledSteps = 9;    // steps filled down to zero
constexpr int16_t kLineBand = 10;          // the band between the last two series

constexpr int16_t kBarFlat = 1;
constexpr int16_t kBarFlatFromBase = 2;
constexpr int16_t kBarStacked = 3;
constexpr int16_t kBarFlatAlike = 4;       // drawn as kBarFlat
constexpr int16_t kBarPrisms = 5;
constexpr int16_t kBarPrismsFromBase = 6;
constexpr int16_t kBarStackedPrisms = 7;
constexpr int16_t kBarDepthColumns = 8;
constexpr int16_t kBarFloating = 9;
constexpr int16_t kBarFloatingPrisms = 10;

constexpr int16_t kPieFlat = 1;
constexpr int16_t kPieTilted = 2;
constexpr int16_t kPieColumns = 3;
constexpr int16_t kPieFlatOffset = 4;
constexpr int16_t kPieTiltedOffset = 5;
constexpr int16_t kPieColumnsOffset = 6;
constexpr int16_t kPieSubkindCount = 6;

// Surface subkinds 1 to 4 draw the gridded matrix, named after the display
// switches they set; 5 to 8 are point charts.
constexpr int16_t kSurfaceMesh = 1;
constexpr int16_t kSurfaceMeshSecond = 2;
constexpr int16_t kSurfaceMeshThird = 3;
constexpr int16_t kSurfaceMeshBoth = 4;
constexpr int16_t kSurfaceLastMatrix = 4;
constexpr int16_t kSurfacePoints = 5;
constexpr int16_t kSurfacePointsDropped = 6;
constexpr int16_t kSurfacePointsErrors = 7;
constexpr int16_t kSurfacePointsDroppedErrors = 8;
constexpr int16_t kSurfaceLastSubkind = 8;

constexpr int16_t kSpecialRadarLines = 1;
constexpr int16_t kSpecialRadarFilled = 2;
constexpr int16_t kSpecialBubble = 3;
constexpr int16_t kSpecialBoxPlot = 4;
constexpr int16_t kSpecialNotchedBoxPlot = 5;
constexpr int16_t kSpecialMeanDeviation = 6;
constexpr int16_t kSpecialVectorArrows = 7;
constexpr int16_t kSpecialVectorLines = 8;
constexpr int16_t kSpecialTriangle = 9;
constexpr int16_t kSpecialRose = 10;

constexpr int16_t kProfileLines = 1;
constexpr int16_t kProfileUnused = 2;      // stored as kProfileLines
constexpr int16_t kProfileFilled = 3;
constexpr int16_t kProfileSteps = 4;
constexpr int16_t kProfileFilledSteps = 5;

// 3D lines draw as the line subkinds of the same numbers, in depth.
constexpr int16_t kLine3dLines = 1;
constexpr int16_t kLine3dFilled = 2;
constexpr int16_t kLine3dUnused = 3;       // stored as kLine3dLines
constexpr int16_t kLine3dFifth = 5;        // no dialog gives it; checked as the first ones
constexpr int16_t kLine3dSteps = 8;
constexpr int16_t kLine3dFilledSteps = 9;

constexpr int16_t kPolarLines = 1;
constexpr int16_t kPolarNeedles = 2;
constexpr int16_t kPolarUnused = 3;        // stored as kPolarLines

constexpr int16_t kTablePlain = 1;
constexpr int16_t kTableSplitB = 2;  // the table settings' split words
constexpr int16_t kTableSplitA = 3;
constexpr int16_t kTableSplitBoth = 4;

// Surface subkinds 1 and 2 and iso-line subkinds 1 and 2 are drawn in a
// 3D box, 3 and 4 flat.
constexpr int16_t kIsoBoxed = 1;
constexpr int16_t kIsoBoxed2 = 2;
constexpr int16_t kIsoFlat = 3;
constexpr int16_t kIsoFlat2 = 4;

constexpr bool isKind(int16_t kind, int16_t subkind, int16_t k, int16_t s) { return kind == k && subkind == s; }
constexpr bool isSpecial(int16_t kind, int16_t subkind, int16_t s) { return isKind(kind, subkind, kKindSpecial, s); }
constexpr bool isVectorPlot(int16_t kind, int16_t subkind) {
    return kind == kKindSpecial && (subkind == kSpecialVectorArrows || subkind == kSpecialVectorLines);
}
constexpr bool isRadar(int16_t kind, int16_t subkind) {
    return kind == kKindSpecial && (subkind == kSpecialRadarLines || subkind == kSpecialRadarFilled);
}
constexpr bool isBubble(int16_t kind, int16_t subkind) { return isSpecial(kind, subkind, kSpecialBubble); }
// Special subkinds 4 to 6: box plots and the mean-and-deviation chart, one
// column per category.
constexpr bool isBoxPlotKind(int16_t kind, int16_t subkind) {
    return kind == kKindSpecial && subkind >= kSpecialBoxPlot && subkind <= kSpecialMeanDeviation;
}
constexpr bool isPolarKind(int16_t kind, int16_t subkind) {
    return kind == kKindPolar || isSpecial(kind, subkind, kSpecialRose);
}
constexpr bool isBandKind(int16_t kind, int16_t subkind) { return isKind(kind, subkind, kKindLine, kLineBand); }
constexpr bool isBarKind(int16_t kind) { return kind == kKindBar; }
// Floating bars between pairs of Y columns.
constexpr bool isFloatingBarKind(int16_t kind, int16_t subkind) {
    return kind == kKindBar && (subkind == kBarFloating || subkind == kBarFloatingPrisms);
}
// Kinds drawn on a gridded Z matrix.
constexpr bool isMatrixKind(int16_t kind, int16_t subkind) {
    return (kind == kKindSurface && subkind >= kFirstSubkind && subkind <= kSurfaceLastMatrix) || kind == kKindIsoLines;
}
// Surface and iso-line charts of subkinds 1 and 2: drawn in a 3D box.
constexpr bool isBoxedMatrixKind(int16_t kind, int16_t subkind) {
    return (kind == kKindSurface || kind == kKindIsoLines) && (subkind == kIsoBoxed || subkind == kIsoBoxed2);
}
// Pie charts whose slices are columns ordered by depth.
constexpr bool isPieColumnsKind(int16_t kind, int16_t subkind) {
    return kind == kKindPie && (subkind == kPieColumns || subkind == kPieColumnsOffset);
}
// Charts drawn with a depth axis.
constexpr bool hasDepth(int16_t kind, int16_t subkind) {
    switch (kind) {
        case kKindLine:
            return subkind == kLineStackedAreas || subkind == kLineRibbons || subkind == kLineThinRibbons;
        case kKindBar: return (subkind >= kBarPrisms && subkind <= kBarDepthColumns) || subkind == kBarFloatingPrisms;
        case kKindSurface:
        case kKindLine3d: return true;
        case kKindIsoLines: return subkind < kIsoFlat;
        default: return false;
    }
}
// Bar prisms from the base value, whose bottoms get caps too.
constexpr bool isPrismBarFromBase(int16_t kind, int16_t subkind) {
    return kind == kKindBar && (subkind == kBarPrismsFromBase || subkind == kBarFloatingPrisms);
}
// Pie charts and the first special subkinds have one element per data row.
constexpr bool hasRowElements(int16_t kind, int16_t subkind) {
    return kind == kKindPie || (kind == kKindSpecial && subkind >= kSpecialRadarLines && subkind <= kSpecialBubble);
}

// Element ids: a + b * kElementPartBase.
//   1 .. 21          the axis of that id             (b = kPickElement)
//   22 .. 9999       data series (k = id - 21)
//   5000, 5001       the two elements of surface and iso-line charts
//   10001 .. 10021   the frame and walls of axis id - 10000   (b = kPickPart)
//   10022 .. 19999   series parts (areas, bar faces, legend entries)
//   15000, 15001     the parts of 5000 and 5001
//   20000            the chart as a whole (pick entry only)
//   20001 .. 20003   the three titles                (b = kPickTitle)
//   30001 .. 30021   the title of axis id - 30000    (b = kPickAxisTitle)
constexpr int32_t kElementNone = 0;
constexpr int32_t kElementAxisFirst = 1;
constexpr int32_t kElementAxisLast = 21;
constexpr int32_t kElementXAxisLast = 3;   // 1 to 3 are X axes
constexpr int32_t kElementYAxisFirst = 4;  // 4 to 19 Y axes, 20 and 21 Z axes
constexpr int32_t kElementYAxisLast = 19;
constexpr int32_t kElementSeriesFirst = 22;
constexpr int32_t kElementSeriesLast = 9999;
constexpr int32_t kElementSurface = 5000;
constexpr int32_t kElementSurface2 = 5001;
constexpr int32_t kElementPartBase = 10000;
constexpr int32_t kElementFrameFirst = kElementPartBase + kElementAxisFirst;
constexpr int32_t kElementFrameLast = kElementPartBase + kElementAxisLast;
constexpr int32_t kElementSeriesPartFirst = kElementPartBase + kElementSeriesFirst;
constexpr int32_t kElementSeriesPartLast = kElementPartBase + kElementSeriesLast;
constexpr int32_t kElementSurfacePart = kElementPartBase + kElementSurface;
constexpr int32_t kElementSurfacePart2 = kElementPartBase + kElementSurface2;
constexpr int32_t kElementChart = 2 * kElementPartBase;
constexpr int32_t kElementTitleFirst = kElementChart + 1;
constexpr int32_t kElementTitleLast = kElementChart + 3;
constexpr int32_t kElementAxisTitleBase = 3 * kElementPartBase;
constexpr int32_t kElementAxisTitleFirst = kElementAxisTitleBase + kElementAxisFirst;
constexpr int32_t kElementAxisTitleLast = kElementAxisTitleBase + kElementAxisLast;
// Series elements available before ids would run into the part range.
constexpr int32_t kSeriesElementSlots = kElementSeriesLast - kElementSeriesFirst + 1;

// The b of a + b * kElementPartBase.
enum : int32_t { kPickElement = 0, kPickPart = 1, kPickTitle = 2, kPickAxisTitle = 3 };

// a + b * kElementPartBase in 32 bits (the scene keeps the 16-bit check).
constexpr int32_t composeElementId(int32_t a, int32_t b) { return a + b * kElementPartBase; }
// The a of an id of layer b.
constexpr int32_t elementBaseOf(int32_t id, int32_t b) { return id - b * kElementPartBase; }

constexpr bool isAxisElement(int32_t id) { return id >= kElementAxisFirst && id <= kElementAxisLast; }
constexpr bool isYAxisElement(int32_t id) { return id >= kElementYAxisFirst && id <= kElementYAxisLast; }
constexpr bool isSeriesElement(int32_t id) { return id >= kElementSeriesFirst && id <= kElementSeriesLast; }
constexpr bool isFrameElement(int32_t id) { return id >= kElementFrameFirst && id <= kElementFrameLast; }
constexpr bool isSeriesPartElement(int32_t id) {
    return id >= kElementSeriesPartFirst && id <= kElementSeriesPartLast;
}
constexpr bool isSurfacePartElement(int32_t id) { return id == kElementSurfacePart || id == kElementSurfacePart2; }
constexpr bool isTitleElement(int32_t id) { return id >= kElementTitleFirst && id <= kElementTitleLast; }
constexpr bool isAxisTitleElement(int32_t id) { return id >= kElementAxisTitleFirst && id <= kElementAxisTitleLast; }

// The axis of an axis, frame or axis-title element.
constexpr int32_t axisOfFrame(int32_t id) { return elementBaseOf(id, kPickPart); }
constexpr int32_t axisOfAxisTitle(int32_t id) { return elementBaseOf(id, kPickAxisTitle); }
constexpr int32_t frameElementOf(int32_t axis) { return composeElementId(axis, kPickPart); }
constexpr int32_t axisTitleElementOf(int32_t axis) { return composeElementId(axis, kPickAxisTitle); }
// Title 0 to 2 of a title element, and back.
constexpr int32_t titleIndexOf(int32_t id) { return id - kElementTitleFirst; }
constexpr int32_t titleElementOf(int32_t index) { return kElementTitleFirst + index; }
// The place of a series element in the label offsets (from 0), and of a
// series part in the legend entries (from 0).
constexpr int32_t seriesIndexOf(int32_t id) { return id - kElementSeriesFirst; }
constexpr int32_t seriesPartIndexOf(int32_t id) { return id - kElementSeriesPartFirst; }
// The element a part belongs to (series part 10025 of series 25).
constexpr int32_t partOwnerOf(int32_t id) { return elementBaseOf(id, kPickPart); }
constexpr int32_t surfacePartIndexOf(int32_t id) { return id - kElementSurfacePart; }
