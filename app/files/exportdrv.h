#pragma once
// The export drivers: each opens a graphics context on one output device,
// maps page units (1/600 cm) onto it, draws every drawing object through its
// class and closes the device. Shared by the picture export, the preview of
// drawing files and printing. Results: 1 written, -1 cancelled in the
// progress form, 0 failed (the device has reported, or the driver has).
#include <cstdint>
#include <string>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrrect.h"

struct DrawingDoc;
struct ObjectList;
struct VyrProgress;
struct VyrVgc;

// Page units per inch.
constexpr int32_t kPageUnitsPerInch = 1524;
// Drawings of at least this many objects get a progress form; smaller ones
// the wait pointer.
constexpr int32_t kExportProgressMinimum = 200;

// Draws the objects in list order; progress (percentScale * i / count) is
// reported for the objects whose bit 4 of i is clear. 1, or -1 cancelled.
int drawObjectList(VyrProgress *progress, const char *text, ObjectList *objects, VyrVgc *vgc, int16_t percentScale,
                   int16_t withProgress);
// The objects in list order on a bitmap context, as drawObject draws them
// one by one, less the symbols that would set no pel anew. On a bitmap a
// filled symbol of a solid fill is set from its kind's pels at its device
// point, so within a run of like symbols in one colour, with a mix that
// replaces, one at a point the run has drawn changes nothing; any other
// symbol is drawn as its shapes, and one that hands the device the very
// calls of the symbol drawn just before, each replacing what it covers,
// changes nothing either. A small picture of a chart of many symbols is
// mostly such.
void drawBitmapObjects(VyrVgc *vgc, ObjectList *objects);
VyrProgress *openExportProgress(DrawingDoc *doc, const char *title, int32_t minimum);
void closeExportProgress(VyrProgress *progress);
// Union of the visible bounds; selectedOnly takes the selected, unlocked ones.
void objectListBounds(ObjectList *objects, VyrRect *out, int16_t selectedOnly);
// The mapping becomes the one text is measured with too.
void keepVgcTransform(VyrVgc *vgc);
int writeGemHeader(VyrVgc *vgc, ObjectList *objects, const VyrRect *area);
// Index 0..15 of the VDI palette; greys go to white or black only.
int16_t nearestVdiColour(uint8_t red, uint8_t green, uint8_t blue);
// Every object's line (and, when fillable, fill) colour index from its RGB.
void mapVdiColours(ObjectList *objects);
void defineTextFonts(VyrVgc *vgc, ObjectList *objects);

// Pixels a bitmap of the bounds at a resolution needs: 0 when either side
// would not fit the devices' 16-bit extents or the picture would pass the
// memory the bitmap drivers allow. w and h receive the device size.
int bitmapExtentFits(const VyrRect *bounds, int32_t resolution, int16_t depthCode, int32_t *w, int32_t *h);

int exportGemMetafile(DrawingDoc *doc, const VyrRect *area, VyrFile *file, int16_t flavour, int16_t clipboard);
int writeDrawingPreview(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode);
// The resolution of a drawing's preview: the objects fit 200 x 140 pixels.
int32_t previewResolution(const VyrRect *bounds);
int exportOs2Metafile(DrawingDoc *doc, const char *fileName, int16_t clipboard);
// Without a drawing, the objects of the object clipboard.
int exportWindowsMetafile(DrawingDoc *doc, const char *fileName, int16_t clipFile);
int exportBitmap(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode, int32_t resolution,
                 int16_t clipboard);
int exportPcx(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode, int32_t resolution);
int exportTiff(DrawingDoc *doc, VyrFile *file, const char *fileName, int16_t depthCode, int32_t resolution,
               int16_t previewTitle);
// title: the name the file's header gives (null: fileName).
int exportPostScript(DrawingDoc *doc, const char *fileName, int16_t eps, int16_t embedFonts, int16_t copies,
                     const char *previewFile, const char *title = nullptr);
int exportIllustrator(DrawingDoc *doc, const char *fileName, int16_t flavour, const char *title = nullptr);
int exportHpgl(DrawingDoc *doc, const char *fileName);

// Prints the drawing on one page; withoutDialog prints one copy at 100 % on
// the chosen (else the default) printer. The page goes to pdfFile when one
// is given; without it and without a printer, a drawing printed without
// the dialog goes to its own name with the extension PDF, or the first free
// name after it (freePrintFile), never over an existing file, and says
// which; an untitled drawing gets the no-printer alert. 1 printed or the
// dialog was cancelled, -1 cancelled while printing, 0 failed.
int printDrawing(DrawingDoc *doc, int16_t withoutDialog, const char *pdfFile = nullptr);
// The PDF file beside the drawing's own file; empty for an untitled drawing.
std::string defaultPrintFile(const DrawingDoc *doc);
// The same file, or when it exists the first free one of "name-2.pdf" to
// "name-999.pdf"; empty when there is none.
constexpr int kFreePrintFileTries = 999;
std::string freePrintFile(const DrawingDoc *doc);
