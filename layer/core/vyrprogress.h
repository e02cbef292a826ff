#pragma once
// The progress form that long operations keep open while they work (a bar,
// a percentage, a line of text and Cancel), also following the position in
// a file being read or written; and the character table of the forms.
#include <cstdint>
#include <cstring>

#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_form.h"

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
    VyrWindow *owner;        // kept, not used
    int16_t value;
};

VyrProgress *vyrProgressOpen(VyrWindow *owner, const char *title, int16_t value);
// What vyrProgressSet does when its call changes what the form shows, or the
// form owes paint.
int vyrProgressSetChanged(VyrProgress *progress, int16_t percent, const char *text);
// Whether text begins with the text shown (as much of it as the record
// holds); nothing of text past its end is read.
inline bool vyrProgressShowsText(const VyrProgress *p, const char *text) {
    return std::strncmp(text, p->text, sizeof p->text - 1) == 0;
}
// 1 to go on, 0 once the user has cancelled; 1 for a null record. Inline: a
// long job may call it a million times a second with nothing changed, and
// such a call should cost it nothing.
inline int vyrProgressSet(VyrProgress *p, int16_t percent, const char *text) {
    if (!p) return 1;
    if (percent != p->percent || (p->form.open && pfFormPaintOwings() != p->paintOwings) ||
        (text && !vyrProgressShowsText(p, text)))
        return vyrProgressSetChanged(p, percent, text);
    if (p->updates < INT16_MAX) ++p->updates;
    // A Cancel and the window system's input are looked at every few
    // milliseconds; a job that reports no change for a while still answers.
    if (p->updates > 100 && p->form.clientWindow) pfFormPollOften(p->form.clientWindow);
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
