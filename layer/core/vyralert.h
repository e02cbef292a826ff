#pragma once
// Alerts defined in the resource library, the critical-error box and the debug trace.
#include <cstdint>

#include "resources/layer_ids.h"

using StringId = uint32_t;
struct VyrSemaphore;

// The index from 0 of the chosen button; -4 when the alert was left with
// Escape; -1 when it could not be shown, and also when its definition is
// malformed (after "Error in message file."), so that a broken definition
// never answers as if its first button had been chosen. Any thread.
// beep is an int: a promoted type must precede the variable arguments.
int vyrAlert(StringId id, int beep, ...);
int vyrAlertId(StringId id);
int vyrAlertIdArrow(StringId id);
int vyrAlertBeep(StringId id);
char *vyrGetStringCopy(StringId id, char *buffer, int16_t size);
void vyrCriticalError(const char *text);
void vyrDebug(const char *format, ...);

// The alert form itself (GUI thread): buttons are one string, the texts
// separated by "|". The index of the chosen button, -4 for Escape or the
// system menu, -1 for a text over 700 or buttons over 100 characters, or
// when the form cannot be had. The icon has no effect.
int vyrAlertForm(int16_t icon, const char *text, int16_t defaultButton, const char *buttons);
// The same, taking `unattendedButton` when no one can answer.
int vyrAlertFormAnswering(int16_t icon, const char *text, int16_t defaultButton, const char *buttons,
                          int16_t unattendedButton);

// Texts of the alert form: at most 23 lines of at most 60 characters.
constexpr int kVyrAlertLineWidth = 60;
constexpr int kVyrAlertMaxLines = 23;
// Breaks a text into lines as the alert form does; the number of lines.
int vyrAlertBreakLines(const char *text, char lines[][kVyrAlertLineWidth + 1], int maxLines);

// What a worker thread hands to the GUI thread (alert request 4098): the
// alert, or with a box title a system box with an OK button, and where the
// answer goes.
struct VyrAlertRecord {
    int16_t icon;
    char text[1124];
    int16_t defaultButton;
    char buttons[1024];
    int16_t beep;          // beep first, on the GUI thread
    int16_t unattendedButton;  // the answer when no one can answer
    const char *boxTitle;  // "Critical Error:" or "Debug message:" for a system box
    VyrSemaphore *reply;   // posted once result holds the answer
    int32_t result;
};
// Shows a record on the GUI thread with the arrow pointer; the answer.
int32_t vyrAlertShowRecord(VyrAlertRecord *record);
