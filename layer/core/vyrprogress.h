#pragma once
// The progress form that long operations keep open while they work (a bar,
// a percentage, a line of text and Cancel), also following the position in
// a file being read or written; and the character table of the forms.
#include <cstdint>
#include <cstring>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_form_poll.h"

struct VyrWindow;

// Allocated by vyrProgressOpen, freed by vyrProgressClose.
struct VyrProgress {
    int16_t percent;
    char text[82];           // texts of at most 81 characters
    VyrLibEntry block;       // a private copy of "RSCVYR"
    VyrObject *tree;         // its tree 1
    VyrForm form;            // its user data points back here
    VyrFile *file;           // the file followed, and its size
    int32_t fileSize;
    int16_t cancelled;
    int16_t updates;         // calls since the percentage last changed
    uint32_t paintOwings;    // the platform's count when the form last owed no paint
    bool showsFileText;      // the text is vyrProgressFile's own
    VyrWindow *owner;        // kept, not used
    int16_t value;
};

VyrProgress *vyrProgressOpen(VyrWindow *owner, const char *title, int16_t value);
// Whether text begins with the text shown, as much of it as the record
// holds. By content even where the pointer is the last one: a caller may
// have written another text into the same buffer. Nothing of text past its
// end is read: a caller's buffer may be no longer than its text.
inline bool vyrProgressShowsText(const VyrProgress *p, const char *text) {
    // A text the compiler knows is compared whole, in a few instructions;
    // its bytes are all there to read.
    if (__builtin_constant_p(__builtin_strlen(text)) && __builtin_strlen(text) < sizeof p->text - 1)
        return __builtin_memcmp(p->text, text, __builtin_strlen(text) + 1) == 0;
    // The library's compare beats a byte loop, which costs a branch per byte.
    return std::strncmp(text, p->text, sizeof p->text - 1) == 0;
}
// The rest of a vyrProgressSet call once it has counted itself, when it
// changes what the form shows, the form owes paint, or a poll is due.
void vyrProgressUpdate(VyrProgress *progress, int16_t percent, const char *text);
// 1 to go on, 0 once the user has cancelled; 1 for a null record. A null
// text keeps the text shown. Inline: a long job may call it a million times
// a second with nothing changed, and such a call should cost it nothing.
inline int vyrProgressSet(VyrProgress *p, int16_t percent, const char *text) {
    if (!p) return 1;
    if (p->updates < INT16_MAX) ++p->updates;
    // From the 101st call with the same percentage a call dispatches what
    // the form's queue holds: a Cancel, or the window system's input every
    // few milliseconds.
    if (percent != p->percent || pfFormPaintOwings() != p->paintOwings || (text && !vyrProgressShowsText(p, text)) ||
        (p->updates > 100 && pfFormPollDue()))
        vyrProgressUpdate(p, percent, text);
    return p->cancelled ? 0 : 1;
}
// A null record only sets the arrow pointer.
void vyrProgressClose(VyrProgress *progress);
// A form only for a file worth it (not empty, and 50000 bytes or more or on
// a floppy drive); else the wait pointer and null.
VyrProgress *vyrProgressOpenFile(VyrWindow *owner, VyrFile *file, const char *path, int16_t value);
int vyrProgressFile(VyrProgress *progress);

// Objects of the progress tree.
constexpr int16_t kProgressTitle = 1;
constexpr int16_t kProgressMessage = 2;
constexpr int16_t kProgressBar = 3;
constexpr int16_t kProgressCancel = 4;

// The character table: the character chosen (0-255), -1 for none.
int vyrCharTable(int16_t font);
// The cell of the table's grid under a point (grid coordinates, top-left):
// the character, or -1 outside the 8 rows of 32 characters.
struct VyrCharGrid {
    int16_t font;
    int16_t size;  // 10
    int16_t x0, y0;
    int16_t cellWidth, cellHeight;
};
VyrCharGrid vyrCharGridOf(int16_t font, int16_t width, int16_t height);
int vyrCharGridHit(const VyrCharGrid *grid, int16_t x, int16_t y);
constexpr int16_t kCharTableGrid = 3;
