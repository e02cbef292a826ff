#pragma once
// REXX macros: the program's functions registered under one dispatcher, and
// macro files run with their input and output in the program's own boxes.
#include <cstdint>

struct VyrWindow;
struct RexxFunctionCall;

using RexxFunction = int (*)(RexxFunctionCall *call);

enum : int16_t {
    kRexxWindowArgument = 1,  // the first argument is a window number
    kRexxReturnsText = 2,
};

struct RexxFunctionEntry {
    int16_t flags;
    int16_t minArgs;
    int16_t maxArgs;
    const char *name;
    RexxFunction function;
};

constexpr int kRexxMaxArgs = 20;
constexpr int kRexxResultMax = 256;

struct RexxFunctionCall {
    VyrWindow *window;
    char result[kRexxResultMax];
    const char *arguments[kRexxMaxArgs];
    int16_t argumentCount;
};

int vyrRexxRegister(const RexxFunctionEntry *table, int16_t count);
int vyrRexxRun(VyrWindow *window, const char *fileName);
// The number by which a macro names a window, and back.
long vyrRexxWindowNumber(VyrWindow *window);
VyrWindow *vyrRexxWindowByNumber(long number);
// A deleted window's number is never given out again.
void vyrRexxForgetWindow(VyrWindow *window);
