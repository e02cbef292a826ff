#pragma once
// The chart core's side of a chart drawing window, and the one header
// through which the drawing reaches the chart core: the chart definition,
// the chart thread's messages, text measured off the GUI thread, the drawing
// target that turns the scene into the drawing's objects, and the window
// services the chart thread uses.
#include "app/chart/chartstyle.h"
#include "app/chart/chartdef.h"
#include "app/chart/chartedit.h"
#include "app/chart/chartkinds.h"
#include "app/plot/charttext.h"
#include "app/chart/chartthread.h"
#include "app/chart/view3ddlg.h"
#include "app/plot/chartids.h"
#include "app/plot/scenedraw.h"

struct VyrWindow;
struct DrawingDoc;

// Objects of a chart drawing: every creation writes the target's current
// attributes and group id into the document first.
class DrawingDocTarget : public ChartDrawingTarget {
public:
    explicit DrawingDocTarget(VyrWindow *window);
    void createLine(ChartPagePoint from, ChartPagePoint to) override;
    void createRect(ChartPagePoint a, ChartPagePoint b) override;
    void createPolyline(const ChartPagePoint *points, int32_t n) override;
    void createCurve(const ChartPagePoint *points, const uint8_t *flags, int32_t n) override;
    void createText(ChartPagePoint at, const std::string &text) override;
    void createMarker(ChartPagePoint at) override;
    void createArc(ChartPagePoint centre, int16_t rx, int16_t ry, int16_t start, int16_t end) override;
    void createGroup(int32_t elementId, int32_t subId, int32_t key) override;

private:
    void applyAttributes();
    VyrWindow *window_;
    DrawingDoc *doc_;
};

// A new chart definition with its defaults, owned by the drawing that takes
// it; releaseChartData(chart, 1) frees it.
ChartDef *allocChartDef();
inline int16_t chartKindOf(const ChartDef *chart) { return chart ? chart->kind : int16_t{kKindNone}; }
// The places of a chart definition that moving a chart group changes.
struct ChartElementPositions {
    VyrPoint *axisAnchors[kChartAxisCount];  // three anchors per axis, page units, y upwards
    VyrPoint *labelPoints;
    int32_t labelCount;
    ChartPlace *texts;
    int32_t textCount;
    ChartPlace *titles[3];
};
// Points a chart group move at the chart definition's element places; 0
// without a chart definition.
int16_t chartDefPositions(DrawingDoc *doc, ChartElementPositions *out);
// A chart group of the element moved by (dx, dy) page units (y downwards):
// the place or offset its element keeps in the chart definition follows.
void moveChartElement(DrawingDoc *doc, int16_t elementId, int16_t dx, int16_t dy);
void moveChartPositions(ChartElementPositions *positions, int16_t elementId, int16_t dx, int16_t dy);
// The data value d centimetres from the axis origin along a chart axis.
double axisValueAt(const ChartAxis *axis, double d);
// The chart values at a page point (centimetres from the page's bottom left
// corner), for the kinds whose axes give them; depth when the second value
// is the Z axis's. 0 for the other kinds.
struct ChartReadout {
    double x = 0.0, y = 0.0;
    int16_t depth = 0;
};
int16_t chartReadoutAt(const ChartDef *chart, double x, double y, ChartReadout *out);

// Redraw: the drawing's content before the chart thread draws it again,
// so that a drawing that comes out the same keeps its unmodified state.
// Every other start of the chart thread drops the note.
void armRedrawNote(VyrWindow *window);
void dropRedrawNote();
// Installs the services of real drawing windows for the chart thread.
void installChartDrawingServices();
// What a chart drawing window asks of the chart core: its commands, the
// thread's messages, the element editor, the group move and the read-out.
struct DrawingChartHooks;
DrawingChartHooks chartHooksForDrawings();
