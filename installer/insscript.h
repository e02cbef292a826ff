#pragma once
// The install script (INS file): its lines and words, the installation
// context, and the worker that runs a script against a target folder.
#include <cstddef>
#include <cstdint>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrpath.h"

struct VyrVgc;
struct VyrWindow;

// Events of the installer window that the worker reaches it with.
enum InstallEvent : int32_t {
    evInstallDone = 256,     // the run has finished, failed or been aborted
    evInstallText = 257,     // an object of the options page gets a text
    evInstallStopped = 259,  // the space check stopped the run; Start may be pressed again
};

// Objects of the options page the worker writes to.
enum : int16_t {
    kInsObjCopyFromLabel = 3,
    kInsObjCopyFrom = 4,
    kInsObjCopyToLabel = 5,
    kInsObjCopyTo = 6,
};

constexpr int kInsLineSize = 512;  // an element of a line array: at most 511 characters and a terminator

// How the engine reaches the pages. Every function may be null. The worker
// calls poll, text and end from its own thread; status is called by the
// removal on the thread that runs it.
struct InstallReport {
    void *user;
    // Dispatches one pending message of the options page, without waiting.
    void (*poll)(void *user);
    // evInstallText: object gets text. wait = 1: sent, returns once shown;
    // wait = 0: posted (the text is a literal that lives on).
    void (*text)(void *user, int16_t object, const char *text, int16_t wait);
    // evInstallDone or evInstallStopped, posted once at the end of a run.
    void (*end)(void *user, int32_t event);
    // The status line of the choice page, repainted at once.
    void (*status)(void *user, const char *text);
};

// One per run of the installer, allocated zero-filled and owned by the
// installer window. The worker uses target, source, abortRequested, update,
// lines, log and report; report stands for the window when the worker
// reaches the pages.
struct InstallContext {
    char target[kVyrPathMax];  // target folder, absolute, without a trailing "/"
    char source[kVyrPathMax];  // source folder, absolute, without a trailing "/"
    char scratch[kInsLineSize];
    char *text;
    int16_t abortRequested;    // only through installRequestAbort / installAbortRequested
    int16_t update;            // 1 while an existing installation is updated
    VyrLibEntry pages;
    VyrForm choiceForm;
    VyrForm optionsForm;
    VyrVgc *vgc;
    VyrArray lines;            // the script, elements of kInsLineSize bytes
    VyrArray oldLog;           // the lines of an existing install log
    VyrFile log;               // the install log being written
    VyrWindow *window;
    const InstallReport *report;
};

// The abort request, written by the GUI thread and read by the worker.
void installRequestAbort(InstallContext *context);
int installAbortRequested(const InstallContext *context);

// Reads a script into `array` (elements of kInsLineSize bytes, line ends cut)
// up to and including its first line beginning with "ed". A file without such
// a line, with a line longer than 511 characters or a zero byte, is refused:
// alert 0x15370003 (0x15370002 when it cannot be opened), the array freed, 0.
int readScriptLines(VyrArray *array, const char *path);
// The same rules over bytes in memory, without alerts: 1 read, 0 refused
// (the array is then freed). With `endOptional`, the end of the bytes also
// ends the lines, and a last line without its line end is dropped.
int insSplitLines(VyrArray *array, const char *bytes, size_t size, int endOptional);

// Word n (from 1) of a line, copied into scratch (kInsLineSize bytes): words
// are separated by one blank; a second blank in a row begins the next word.
// Past the end of the line the word is empty.
char *scriptWord(char *scratch, const char *line, int16_t n);
// The line from behind its (n - 1)-th blank on; never null.
const char *scriptRest(const char *line, int16_t n);

// The worker's body: runs `lines` against target, logging into `log`, and ends
// by calling report->end once. Frees `lines` except after a stop by "sp".
void installThread(InstallContext *context);
// Starts installThread on its own thread; 0 when no thread can be made.
int installThreadStart(InstallContext *context);

// The commands; each returns 1 to go on and 0 when the run must end.
int insCondition(InstallContext *context, const char *line);
int insCheckSpace(InstallContext *context, const char *line);
int insCopyFiles(InstallContext *context, const char *line, int extract);
int insDiskChange(InstallContext *context, const char *line);
int insMakeDir(InstallContext *context, const char *line);
int insMakeObject(InstallContext *context, const char *line);
// Copies a file over any existing destination; the copy may be written by its
// owner whatever the source allowed. 1 copied, 0 failed (the alert is shown).
int installCopyFile(const char *source, const char *destination);
