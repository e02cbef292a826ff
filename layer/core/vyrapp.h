#pragma once
// Application frame: start-up and end of the layer, the message loop and the
// quit protocol shared by both programs.

#include <cstdint>
#include <string>

struct VyrArray;
struct VyrWindow;

int vyrAppInit(const char *name);
void vyrAppRun();
void vyrAppQuit();
// The end that follows closing the last document window: it waits for the
// message loop, and a window opened meanwhile (the next file of a macro,
// one still being read) keeps the program going instead of being closed.
void vyrAppQuitIfNoDocuments();
void vyrAppExit();
int vyrAppStartHook();

// The start-up failure box: needs nothing of the resource library.
void vyrFatalInit(const char *reason);

// Copies source into a destination of n + 1 bytes; a longer source is cut to
// n - 3 characters and "...".
void vyrCopyTrimmed(char *dest, const char *src, int n);

// Process-wide state of the layer.
const char *vyrAppName();
// The folder the program was started from, before vyrAppInit made its own
// folder current; empty before that.
const std::string &vyrAppLaunchDir();
VyrArray *vyrWindowList();
VyrArray *vyrDocumentList();

// No person can answer the program's questions (messages on standard error,
// no display, or ending on a signal); a test's box hook stands for a person.
int vyrAppNoOneToAnswer();
// SIGTERM and SIGINT call the handler on the GUI thread, from the message loop.
void vyrAppOnEndSignal(void (*handler)());
// From now on no one is asked: every question takes the answer that saves
// nothing, and open modal boxes close.
void vyrAppStopAsking();
// Ends the program as the close request does, but with no one asked.
void vyrAppQuitUnattended();

// The desk's close request: closes every document window, or none if one refuses.
void vyrAppCloseRequest();
// The close request as posted: 0 once a quit posted by vyrAppQuitIfNoDocuments
// has been overtaken by a document window.
int vyrAppClosePosted(intptr_t kind);
