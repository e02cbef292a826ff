#pragma once
// Object trees as the resource library leaves them in memory: the nodes
// (VyrObject), the records their spec points to, and the type, flag and state
// codes the forms and menus read.
#include <cstdint>

#include "layer/core/vyrarray.h"

struct VyrForm;
struct VyrObject;
struct VyrVgc;
struct VyrRect;

// Object types (low byte of the type word).
constexpr uint8_t kObjTypeBox = 20;
constexpr uint8_t kObjTypeText = 21;
constexpr uint8_t kObjTypeBoxText = 22;
constexpr uint8_t kObjTypeImage = 23;
constexpr uint8_t kObjTypeInvisibleBox = 25;
constexpr uint8_t kObjTypeButton = 26;
constexpr uint8_t kObjTypeBoxChar = 27;
constexpr uint8_t kObjTypeString = 28;
constexpr uint8_t kObjTypeFormattedText = 29;
constexpr uint8_t kObjTypeBoxFormattedText = 30;
constexpr uint8_t kObjTypeIcon = 31;
constexpr uint8_t kObjTypeTitle = 32;

// Extended types (high byte of the type word): the layer's own meanings.
// Menu trees use the high byte as a selection mask instead.
constexpr uint8_t kObjExtNone = 0;
constexpr uint8_t kObjExtPlaceholder = 17;
constexpr uint8_t kObjExtCheck = 18;       // with a button: check box, radio or three-state box
constexpr uint8_t kObjExtFormTitle = 19;   // with a string: the window title
constexpr uint8_t kObjExtGroupBox = 20;
constexpr uint8_t kObjExtDropDown = 35;
constexpr uint8_t kObjExtListBox = 36;
constexpr uint8_t kObjExtPushButton = 37;  // painted by the layer, text from the text record
constexpr uint8_t kObjExtDotsButton = 38;  // painted by the layer, text ".."
constexpr uint8_t kObjExtMultiLine = 39;
constexpr uint8_t kObjExtUserDraw = 40;
constexpr uint8_t kObjExtFramedImage = 41;
constexpr uint8_t kObjExtNotebook = 42;
constexpr uint8_t kObjExtSpin = 43;
constexpr uint8_t kObjExtInfoBar = 57;

constexpr uint8_t vyrObjType(uint16_t typeWord) { return static_cast<uint8_t>(typeWord & 0xFF); }
constexpr uint8_t vyrObjExtType(uint16_t typeWord) { return static_cast<uint8_t>(typeWord >> 8); }

// Flags.
constexpr uint16_t kObjFlagSelectable = 0x0001;
constexpr uint16_t kObjFlagDefault = 0x0002;
constexpr uint16_t kObjFlagExit = 0x0004;
constexpr uint16_t kObjFlagEditable = 0x0008;
constexpr uint16_t kObjFlagRadio = 0x0010;
constexpr uint16_t kObjFlagLast = 0x0020;  // the last object of its tree; set by the compiler
constexpr uint16_t kObjFlagTouchExit = 0x0040;
constexpr uint16_t kObjFlagHidden = 0x0080;
constexpr uint16_t kObjFlagHelp = 0x0800;
constexpr uint16_t kObjFlagNoFocus = 0x4000;
constexpr uint16_t kObjFlagSmallFont = 0x8000;

// States.
constexpr uint16_t kObjStateSelected = 0x0001;
constexpr uint16_t kObjStateThird = 0x0004;
constexpr uint16_t kObjStateDisabled = 0x0008;
constexpr uint16_t kObjStateFixedScale = 0x0080;
constexpr uint16_t kObjStatePressed = 0x0400;

// Text-object record, the spec of texts (21, 22) and, until the edit record
// replaces it, of edit fields (29, 30).
struct VyrTextRecord {
    char *text;
    char *templateText;
    char *validation;
    int16_t font;  // 3 normal, 5 small
    int16_t fontId;
    int16_t justification;  // 0 left, 1 right, 2 centred
    int16_t color;
    int16_t reserved;
    int16_t borderThickness;
    int16_t textLength;
    int16_t templateLength;
};

// Icon record, the spec of icons (31). Mask and data are byte rows.
struct VyrIconRecord {
    uint8_t *mask;
    uint8_t *data;
    char *text;
    int16_t character;
    int16_t charX, charY;
    int16_t iconX, iconY, iconW, iconH;
    int16_t textX, textY, textW, textH;
};

// Bitmap record as stored; images (23) carry an image record made from it.
struct VyrBitmapRecord {
    uint8_t *data;  // byte rows, the leftmost pixel in the high bit
    int16_t widthBytes;
    int16_t height;
    int16_t x, y;
    int16_t color;
};

// Run-time records the loader attaches.

// Notebooks (extended type 42).
struct VyrNotebookPage {
    VyrForm *form;
    int32_t id;
};
struct VyrNotebookRecord {
    int32_t longestTab;
    VyrArray pages;  // of VyrNotebookPage
    int16_t currentPage;
};

// Spin buttons (extended type 43).
struct VyrSpinRecord {
    int16_t value;
    int16_t lower;
    int16_t upper;
};

// User-drawn buttons (extended type 40). The draw callback gets the object's
// top-left corner in the context (always 0, 0) and the update rectangle in the
// same top-left coordinates; the event callback kind 1 for a button press
// (pressed 1) or release (pressed 0), kind 0 for a move.
using VyrUserDrawFn = void (*)(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y,
                               void *userData, const VyrRect *update);
using VyrUserEventFn = int16_t (*)(VyrObject *object, int16_t pressed, int16_t kind,
                                   int16_t x, int16_t y, void *userData);
struct VyrUserDrawRecord {
    VyrUserDrawFn draw;
    VyrUserEventFn event;
    void *userData;
    int16_t lastX, lastY;
};

// Edit fields (29, 30): a copy of the text in a buffer long enough for the
// longer of the text and the validation string.
struct VyrEditRecord {
    char *buffer;
    int16_t size;  // bytes of the buffer, terminator included
};

// Images (23).
struct VyrImageRecord {
    uint8_t *data;
    int16_t widthBytes;
    int16_t height;
    int16_t x, y;
    uint8_t foreground[3];  // red, green, blue
    uint8_t background[3];
    int16_t transparent;
};

// What an object's spec holds depends on its extended type and type:
// notebook, spin and user-draw records by extended type first; then edit
// records (29, 30), image records (23), text records (21, 22), icon records
// (31), texts (26, 28, 32); every other object keeps its stored value.
union VyrObjectSpec {
    uint32_t value;
    char *text;
    VyrTextRecord *textRecord;
    VyrIconRecord *icon;
    VyrBitmapRecord *bitmap;
    VyrEditRecord *edit;
    VyrImageRecord *image;
    VyrNotebookRecord *notebook;
    VyrSpinRecord *spin;
    VyrUserDrawRecord *userDraw;
    void *record;  // a record of the caller's (a bound list)
};

// One node of a tree. Links are object numbers within the tree (the root is
// 0): head and tail the first and last child, next the next sibling or, for
// a last child, its parent; -1 for none. The box is in pixels relative to the
// parent, y growing downwards.
struct VyrObject {
    int16_t next;
    int16_t head;
    int16_t tail;
    uint16_t type;  // low byte object type, high byte extended type
    uint16_t flags;
    uint16_t state;
    VyrObjectSpec spec;
    int16_t x, y, w, h;
};
