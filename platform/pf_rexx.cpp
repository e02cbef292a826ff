/*
 * Runs REXX macros inside the program and connects them to its callbacks. Registered functions
 * reach the interpreter through one dispatcher, which finds the target by name in a map, while a
 * system exit passes the macro's output, trace and input to the callbacks of the current run.
 * Those callbacks sit in a global that is set before the start and cleared after it, so runs must
 * not nest or overlap.
 */
#include "platform/pf_rexx.h"

#define INCL_RXSHV
#define INCL_RXFUNC
#define INCL_RXSYSEXIT
#include <rexxsaa.h>

#include "platform/pf_system.h"

#include <cstring>
#include <map>

namespace {
std::map<std::string, PfRexxDispatch> g_functions;
PfRexxIo g_io;

// An omitted argument has a null pointer and becomes "", so a function cannot tell it from an
// empty one.
std::string textOf(const RXSTRING &s) { return s.strptr ? std::string(s.strptr, s.strlength) : std::string(); }

// Results longer than the interpreter's own buffer get memory of its allocator.
bool give(const std::string &text, PRXSTRING out) {
    // On entry strlength is the buffer's capacity, and the closing zero needs a byte too: with
    // 256, a text of 255 fits and one of 256 gets a new block of 257.
    if (text.size() >= out->strlength || !out->strptr) {
        auto *p = static_cast<char *>(RexxAllocateMemory(static_cast<ULONG>(text.size() + 1)));
        if (!p) return false;
        out->strptr = p;
    }
    std::memcpy(out->strptr, text.data(), text.size());
    out->strptr[text.size()] = '\0';
    out->strlength = text.size();
    return true;
}

APIRET APIENTRY dispatch(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING returned) {
    std::string called = name ? name : "";
    auto it = g_functions.find(called);
    // The lookup is case-sensitive, so the name must arrive exactly as it was registered.
    if (it == g_functions.end()) return 40;
    std::vector<std::string> args;
    for (ULONG i = 0; i < argc; ++i) args.push_back(textOf(argv[i]));
    std::string result;
    int rc = 40;
    try {
        rc = it->second(called, args, &result);
    } catch (...) {
        rc = 40;  // nothing may unwind into the interpreter
    }
    if (rc != 0) return 40;
    return give(result, returned) ? 0 : 40;
}

LONG APIENTRY exitHandler(LONG function, LONG sub, PEXIT block) {
    // The interpreter catches SIGTERM and SIGINT itself while it runs, which
    // would leave the program deaf to them: they stop the macro, and the
    // program ends as on any other signal.
    if (function == RXINI) {
        // Runs once the interpreter has set its handlers: they are remembered to be called on a
        // signal, and ours go back in front.
        pfKeepEndSignals(true);
        return RXEXIT_HANDLED;
    }
    if (function != RXSIO) return RXEXIT_NOT_HANDLED;
    try {
        switch (sub) {
        case RXSIOSAY:
            if (!g_io.say) return RXEXIT_NOT_HANDLED;
            g_io.say(textOf(reinterpret_cast<RXSIOSAY_PARM *>(block)->rxsio_string));
            return RXEXIT_HANDLED;
        case RXSIOTRC:
            if (!g_io.trace) return RXEXIT_NOT_HANDLED;
            g_io.trace(textOf(reinterpret_cast<RXSIOTRC_PARM *>(block)->rxsio_string));
            return RXEXIT_HANDLED;
        case RXSIOTRD: {
            std::string line;
            if (!g_io.pull || !g_io.pull(&line)) return RXEXIT_NOT_HANDLED;
            auto *p = reinterpret_cast<RXSIOTRD_PARM *>(block);
            return give(line, &p->rxsiotrd_retc) ? RXEXIT_HANDLED : RXEXIT_NOT_HANDLED;
        }
        default: return RXEXIT_NOT_HANDLED;
        }
    } catch (...) {
        // After a callback throws, the interpreter does this input or output itself.
        return RXEXIT_NOT_HANDLED;
    }
}
}  // namespace

bool pfRexxRegisterFunction(const std::string &name, PfRexxDispatch d) {
    g_functions[name] = d;
    RexxRegisterFunctionExe(name.c_str(), dispatch);
    return true;
}

void pfRexxDeregisterFunction(const std::string &name) {
    g_functions.erase(name);
    RexxDeregisterFunction(name.c_str());
}

int pfRexxRun(const std::string &fileName, const std::string &argument, const std::string &exitName,
              const PfRexxIo &io, std::string *returned) {
    g_io = io;
    RexxRegisterExitExe(exitName.c_str(), exitHandler, nullptr);
    std::string arg = argument;
    RXSTRING argv;
    argv.strptr = arg.data();
    argv.strlength = arg.size();
    std::string exitCopy = exitName;
    RXSYSEXIT exits[3];
    const LONG codes[] = {RXSIO, RXINI};
    for (int i = 0; i < 2; ++i) {
        exits[i].sysexit_name = exitCopy.data();
        exits[i].sysexit_code = codes[i];
    }
    exits[2].sysexit_name = nullptr;
    exits[2].sysexit_code = RXENDLST;
    RXSTRING result;
    // A null pointer makes the interpreter allocate the result, which is why it is released with
    // RexxFreeMemory below.
    result.strptr = nullptr;
    result.strlength = 0;
    short rc = 0;
    APIRET started = RexxStart(1, &argv, fileName.c_str(), nullptr, nullptr, RXCOMMAND, exits, &rc, &result);
    // Needed after a failed start too: it forgets the interpreter's handlers and reinstalls ours.
    pfKeepEndSignals(false);
    if (returned) returned->clear();
    if (result.strptr) {
        if (returned) returned->assign(result.strptr, result.strlength);
        RexxFreeMemory(result.strptr);
    }
    RexxDeregisterExit(exitName.c_str(), nullptr);
    g_io = PfRexxIo{};
    return static_cast<int>(started);
}
