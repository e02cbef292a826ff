#pragma once
// What the layer adds to the system's controls: list wrappers through which
// callers fill and read list boxes and drop-down lists, the image buttons,
// user-drawn buttons, info bars and push buttons that the layer paints
// itself, and the 3-D frame they draw.
#include <cstdint>

#include "layer/core/vyrform.h"

struct PfGfx;
struct PfWindow;

// The list control a record names: the form's client and the object.
struct VyrListHandle {
    PfWindow *client;
    int16_t id;
};

// Caller-owned list records: the caller keeps the form in the first field
// and may put the record first in a larger one of its own; the layer writes
// only the control.
struct VyrList {
    VyrForm *form;
    VyrListHandle control;
};
struct VyrBoundList {
    VyrForm *form;
    VyrListHandle control;
};

// 1 when the form has a control with that id (the record then names it).
// The bound variant first makes the record the object's spec.
int vyrListAttach(VyrList *list, VyrForm *form, int16_t n);
int vyrBoundListAttach(VyrBoundList *list, VyrForm *form, int16_t n);
void vyrListClear(VyrList *list);
void vyrBoundListClear(VyrBoundList *list);
// 1 when the entry landed at the position (0-based); a position past the
// end lands elsewhere and gives 0. A null text is an empty one.
int vyrListInsert(VyrList *list, int16_t position, const char *text);
int vyrBoundListInsert(VyrBoundList *list, int16_t position, const char *text);
int vyrListSelect(VyrList *list, int16_t index, int16_t on);
int vyrBoundListSelect(VyrBoundList *list, int16_t index, int16_t on);
// The first selected entry, -1 for none.
int16_t vyrListGetSel(VyrList *list);
int16_t vyrBoundListGetSel(VyrBoundList *list);
void vyrListDelete(VyrList *list, int16_t index);
void vyrBoundListDelete(VyrBoundList *list, int16_t index);
// Off keeps the list from repainting while it is filled; on shows it again.
void vyrListLock(VyrList *list, int16_t on);
void vyrBoundListLock(VyrBoundList *list, int16_t on);

// The system's colour of dialog backgrounds, as 0xRRGGBB.
uint32_t vyrDialogBackground();
// Red, green and blue bytes as 0xRRGGBB.
uint32_t vyrRgbPack(const uint8_t *rgb);

// The standard colours of the 3-D frames.
constexpr uint32_t kVyrColourWhite = 0xFFFFFF;
constexpr uint32_t kVyrColourBlack = 0x000000;
constexpr uint32_t kVyrColourDarkGrey = 0x808080;
constexpr uint32_t kVyrColourPaleGrey = 0xCCCCCC;

// A 3-D frame in bottom-up coordinates, (x, y) its lower left corner: light
// (dark 0) or dark, raised or pressed, with or without the inner line.
void vyrDraw3DFrame(PfGfx *space, int16_t x, int16_t y, int16_t w, int16_t h, int16_t inner, int16_t pressed,
                    int16_t dark);

// The application names document windows it creates or activates; nothing
// needs them here.
VyrWindow *vyrPassWindow(VyrWindow *window, int16_t flag);

// Makes the layer paint its own controls and hear their mouse input. The
// layer's form code calls it once; calling it again does no harm.
int vyrControlRegister();
