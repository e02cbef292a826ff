#pragma once
// What the drawing window calls of Parts that are not in the program yet:
// the editor's tools and palette, the edit, arrange, attribute and geometry
// commands, and the chart core. Each keeps the name and the contract its
// module will have and does nothing; the module that arrives takes its
// function out of here.
#include <cstdint>

#include "layer/core/vyrform.h"

struct VyrWindow;
struct DrawingDoc;
struct ChartDef;

// Tool palette and info bar (mouse dispatch and tools).
int16_t toolPaletteCallback(VyrForm *form, int16_t object);
int16_t infoBarCallback(VyrForm *form, int16_t object);
void resetToolPalette(DrawingDoc *doc);
void fillInfoBar(DrawingDoc *doc);
void chooseTool(VyrWindow *window, int16_t tool);
int showDataReadout(VyrWindow *window, int16_t x, int16_t y);
void showPosition(VyrWindow *window, int16_t x, int16_t y, int16_t fromDevice);
void selectToolClick(DrawingDoc *doc, int16_t gesture, int16_t x, int16_t y);
void reshapeClick(DrawingDoc *doc, int16_t gesture, int16_t x, int16_t y);
void startZoomTool(DrawingDoc *doc, int16_t x, int16_t y);
void startTool(DrawingDoc *doc, int16_t type, int16_t x, int16_t y);

// Edit commands.
void copySelection(DrawingDoc *doc, int16_t cut);
void pasteCmd(DrawingDoc *doc);
void duplicateSelection(DrawingDoc *doc);
void stepAndRepeatCmd(VyrWindow *window);
void pasteIntoBoxes(DrawingDoc *doc);
int32_t objectClipboardCount();
void clearObjectClipboard();

// Arrange, geometry and attribute commands.
void gridDialog(VyrWindow *window);
void bringSelectionToFront(DrawingDoc *doc);
void sendSelectionToBack(DrawingDoc *doc);
void lockSelection(DrawingDoc *doc, int16_t redraw);
void unlockSelection(DrawingDoc *doc, int16_t redraw);
void alignDialog(DrawingDoc *doc);
void positionSizeCmd(DrawingDoc *doc);
void rotateByStep(DrawingDoc *doc);
void rotationDialog(DrawingDoc *doc);
void mirrorSelection(DrawingDoc *doc, int16_t leftRight);
void textAttributesCommand(DrawingDoc *doc);
void lineStyleCommand(DrawingDoc *doc);
void patternCommand(DrawingDoc *doc);
void markerCommand(DrawingDoc *doc);
void convertSelectionToPaths(DrawingDoc *doc);
void joinSelection(DrawingDoc *doc);
void combineSelection(DrawingDoc *doc);
void splitSelection(DrawingDoc *doc);
void smoothSelection(DrawingDoc *doc);
void drawingInfoDialog(DrawingDoc *doc);

// The chart core: the chart definition's kind, its release, the chart
// thread's messages and the chart dialogs of a drawing window.
int16_t chartKindOf(const ChartDef *chart);
void releaseChartData(ChartDef *chart, int16_t freeDefinition);
int32_t chartWindowMessage(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
int startChartThreadCmd(VyrWindow *window);
int editChartTitles(VyrWindow *window, int16_t element);
int letteringDialog(VyrWindow *window);
int chartSpecDialog(VyrWindow *window);
int view3dDialog(VyrWindow *window);

// The chart commands that a worksheet window offers too, and the macro run
// of the shell (both have their stand-ins with the worksheet's).
int chartFromStyleSheetCmd(VyrWindow *window);
int lineChartCmd(VyrWindow *window);
int barChartCmd(VyrWindow *window);
int pieChartCmd(VyrWindow *window);
int tableChartCmd(VyrWindow *window);
int line3dChartCmd(VyrWindow *window);
int surfaceChartCmd(VyrWindow *window);
int profileChartCmd(VyrWindow *window);
int specialChartCmd(VyrWindow *window);
int polarChartCmd(VyrWindow *window);
int isoLineChartCmd(VyrWindow *window);
int runCommandFileCmd(VyrWindow *window);
