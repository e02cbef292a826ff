#pragma once
// Drawing windows: making one with its document, opening a drawing file or a
// new drawing into one, finding an open drawing by its file name, numbering
// untitled drawings, and releasing the document with the window.
#include <cstdint>

#include "layer/core/vyralert.h"
#include "resources/zelk_ids.h"

struct VyrWindow;
struct DrawingDoc;

constexpr int16_t kDrawingHelpPanel = 10006;
constexpr int16_t kDrawingCreateHelpPanel = 10001;
// Pixels of one scroll unit in each direction.
constexpr int16_t kDrawingScrollUnit = 24;
constexpr double kUnitsPerCm = 600.0;


// Tools of the palette (the rotate tool, 13, with the document).
enum : int16_t {
    kToolSelect = 1, kToolReshape, kToolZoom, kToolRectangle, kToolRoundedRectangle, kToolCentreEllipse,
    kToolArc, kToolLine, kToolFreehand, kToolPolygon, kToolText, kToolDistort
};

// The preferences a drawing reads when it is made and drawn. The shell
// installs where they come from; until then they are the defaults.
struct DrawingPreferences {
    int16_t paper = 1;        // combined index 0..6
    int16_t orientation = 0;  // 1 portrait
    int16_t unit = 0;
    int16_t snapOrigin = 0;
    int16_t draft = 0;
    int16_t drawLockedNormally = 1;
    int16_t resolution = 80;
    int16_t displayMode = 1;
    int16_t textFont = -1;  // the text font of new objects; -1 the layer's default face
    int16_t textSize = 12;
    int16_t returnToSelectTool = 1;  // 0 keeps the drawing tool after each object
    int16_t editQuestion = 1;        // ask before attribute and path commands change chart parts
};
using DrawingPreferencesSource = void (*)(DrawingPreferences *out);
void setDrawingPreferencesSource(DrawingPreferencesSource source);
DrawingPreferences drawingPreferences();

// The document of a drawing window; null for a window of any other class.
DrawingDoc *drawingOf(VyrWindow *window);

VyrWindow *createDrawingWindow(int16_t windowFlags);
VyrWindow *openDrawing(const char *fileName, int16_t asTemplate, int16_t interactive, int16_t show);
int openDrawingFile(const char *path);
VyrWindow *findDrawingWindow(const char *fileName);
void makeDrawingWindowTitle(VyrWindow *window, char *buffer);
// Everything the document owns, then the document (the window's destruction).
void releaseDrawingDoc(VyrWindow *window);
