#pragma once
// Process-level services of the platform: the GUI session, the program's own
// directory, message boxes, the beep and the wait cursor.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Starts the window system for this process (idempotent while running), and
// makes a write past the file-size limit fail instead of ending the process.
// Returns false when no connection to a display can be made.
bool pfGuiStart(const char *applicationName);
void pfGuiStop();
bool pfGuiRunning();
bool pfIsGuiThread();

// Directory of the running executable, absolute, without a trailing "/".
std::string pfProgramDir();

// Message boxes owned by the desktop. `buttons` are the labels in order; the
// result is the index of the chosen button, or `defaultButton` when the box
// cannot be shown.
enum class PfIcon { None, Information, Warning, Error };
// With no one to answer, the box takes `unattendedButton` (the default when
// -1) and writes the question and that answer to standard error.
int pfMessageBox(const std::string &title, const std::string &text, PfIcon icon,
                 const std::vector<std::string> &buttons, int defaultButton, int unattendedButton = -1);

// Tests and batch runs answer message boxes without a person: the hook sees
// each box and returns the chosen index. With ZELK_MESSAGES=stderr in the
// environment, boxes are written to standard error and answered with their
// default button.
using PfMessageBoxHook = int (*)(const std::string &title, const std::string &text,
                                 const std::vector<std::string> &buttons, int defaultButton);
void pfSetMessageBoxHook(PfMessageBoxHook hook);

// No person can answer a box: ZELK_MESSAGES=stderr, no window system, the
// program was started without a display, or it is ending on a signal. A box
// hook stands for a person and makes this false.
bool pfNoOneToAnswer();
// From now on no one answers (the program is ending on a signal).
void pfSetNoOneToAnswer();
// No one sees the windows either: no one answers, and they are on the
// offscreen platform, which shows nothing. Their drawing can be left out.
bool pfNoOneSees();

// SIGTERM and SIGINT reach the handler on the GUI thread, through the message
// loop (the signal only writes to a pipe). A second signal before the program
// has ended ends it at once, as the system would.
void pfOnEndSignal(void (*handler)());
// The REXX interpreter puts handlers of its own in their place while a macro
// runs. This puts the program's back; while the macro runs (`macroRunning`),
// the interpreter's handler found in place is called after it, so that the
// signal still stops the macro.
void pfKeepEndSignals(bool macroRunning);
// Closes the modal boxes and dialogs that are open, so that their loops return.
void pfCloseModalWindows();

void pfBeep(int frequencyHz, int milliseconds);

// Pointer shapes the layer asks for.
enum class PfCursor { Arrow, Wait, Text, Size, Move, SizeNwse, SizeNesw, SizeWe, SizeNs, Cross, Hand };
void pfSetCursor(PfCursor shape);

// Timing of the caret's blink (one on or off phase) and of scroll-bar repeats, in milliseconds.
int pfCursorBlinkMs();
int pfScrollRepeatMs();

// The system's dialog background colour as 0xRRGGBB.
uint32_t pfDialogBackground();

// The user's configuration folder for the program ($XDG_CONFIG_HOME/zelk, else
// ~/.config/zelk), created when missing; "" when it cannot be had.
std::string pfUserConfigDir();
// Renames a file; false when the system refuses.
bool pfRename(const std::string &from, const std::string &to);
int pfProcessId();

// The most memory this process can hold: the machine's physical memory, or
// less where the process has an address-space or data limit.
uint64_t pfMemoryCeiling();
// Gives the whole pages within [start, start + bytes) back to the system: they
// read as zeros afterwards and stay the caller's. Blocks that are about to be
// freed go faster this way, several at once on threads, than freed outright.
void pfMemRelease(void *start, size_t bytes);
