/*
 * Connects REXX macros with the program: its functions become callable from a macro, and macro
 * files run with their output and input in message boxes and a form. Registration keeps the
 * function table and names one dispatcher for its entries; the dispatcher looks up the called
 * name, checks the arguments and calls the function. A run hands the macro its window's number as
 * argument, and afterwards deregisters the functions and drops the table, so registration must
 * precede each run that needs them. Window numbers are kept in a list of their own and checked
 * against the live windows on use.
 */
#include "layer/core/vyrrexx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pf_rexx.h"
#include "platform/pf_system.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrarray.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrwin.h"

namespace {

// Borrowed from the caller of vyrRexxRegister, so the table must stay in place until the run has
// ended.
const RexxFunctionEntry *g_table = nullptr;
int16_t g_count = 0;
constexpr int16_t kInputTree = 0;
constexpr int16_t kInputField = 2;

// Returns 0 with the result set, or 40 after an alert naming the function, with the result
// untouched.
int dispatch(const std::string &name, const std::vector<std::string> &args, std::string *result) {
    // A name may stand in the table more than once: its first entry answers.
    const RexxFunctionEntry *entry = nullptr;
    for (int16_t i = 0; i < g_count && !entry; ++i)
        if (g_table[i].name && name == g_table[i].name) entry = &g_table[i];
    if (!entry) {
        vyrAlert(kAlertMacroNoFunction, 1, name.c_str());
        return 40;
    }
    int count = static_cast<int>(args.size());
    // The limits count a leading window number as an argument too.
    if (count < entry->minArgs || count > entry->maxArgs) {
        vyrAlert(kAlertMacroFunctionFailed, 1, name.c_str());
        return 40;
    }
    RexxFunctionCall call{};
    size_t first = 0;
    if (entry->flags & kRexxWindowArgument) {
        char *end = nullptr;
        long number = args.empty() ? 0 : std::strtol(args[0].c_str(), &end, 10);
        // The whole argument must be a number: "3" is looked up, "3x" is refused. An empty string
        // reads as 0, which vyrRexxWindowByNumber refuses.
        call.window = (args.empty() || !end || *end) ? nullptr : vyrRexxWindowByNumber(number);
        if (!call.window) {
            vyrAlert(kAlertMacroFunctionFailed, 1, name.c_str());
            return 40;
        }
        first = 1;
    }
    // The subtraction cannot wrap, since first becomes 1 only after an argument was found.
    if (args.size() - first > static_cast<size_t>(kRexxMaxArgs)) {
        vyrAlert(kAlertMacroFunctionFailed, 1, name.c_str());
        return 40;
    }
    // The call borrows the characters of args, so a function that wants to keep an argument must
    // copy it.
    for (size_t i = first; i < args.size(); ++i) call.arguments[i - first] = args[i].c_str();
    call.argumentCount = static_cast<int16_t>(args.size() - first);
    if (!entry->function(&call)) {
        vyrAlert(kAlertMacroFunctionFailed, 1, name.c_str());
        return 40;
    }
    // Terminates a result that filled the whole array before a string is made of it. A function
    // without the text flag yields "0".
    call.result[kRexxResultMax - 1] = '\0';
    *result = (entry->flags & kRexxReturnsText) ? std::string(call.result) : std::string("0");
    return 0;
}

void say(const std::string &line) { pfMessageBox(vyrGetString(kStrRexxSayTitle), line, PfIcon::None, {"OK"}, 0); }
void trace(const std::string &line) { pfMessageBox(vyrGetString(kStrRexxErrorTitle), line, PfIcon::Error, {"OK"}, 0); }
// A line the macro reads comes from the input form; without the form the
// interpreter reads its own input.
bool pull(std::string *line) {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCVYR", kInputTree, nullptr)) return false;
    vyrObjSetText(&form, kInputField, "");
    vyrFormDo(&form, kInputField);
    char text[256] = "";
    // The field is read before the form is freed, and takes at most 255 characters.
    vyrObjGetText(&form, kInputField, text, sizeof text);
    vyrFormFree(&form);
    *line = text;
    return true;
}
}  // namespace

// A window's number is one the layer hands out, never its address: a macro
// cannot name memory, and the number of a window that has gone is refused.
namespace {
struct Numbered {
    VyrWindow *window;
    long number;
};
std::vector<Numbered> g_numbers;
long g_nextNumber = 1;

// Compares addresses only and never follows w, which may point to a window already deleted.
bool alive(VyrWindow *w) {
    VyrArray *list = vyrWindowList();
    for (int32_t i = 0; i < list->count; ++i)
        if (vyrArrayPtr(list, i) == w) return true;
    return false;
}
}  // namespace

// Has to be called when a window is deleted: a new window at the same address would otherwise be
// found under the old number.
void vyrRexxForgetWindow(VyrWindow *window) {
    std::vector<Numbered> kept;
    for (const Numbered &n : g_numbers)
        if (n.window != window) kept.push_back(n);
    g_numbers.swap(kept);
}

// Numbers are given on first request and stay with the window. Null gives 0, which never names a
// window.
long vyrRexxWindowNumber(VyrWindow *window) {
    if (!window) return 0;
    for (const Numbered &n : g_numbers)
        if (n.window == window) return n.number;
    g_numbers.push_back({window, g_nextNumber});
    return g_nextNumber++;
}

VyrWindow *vyrRexxWindowByNumber(long number) {
    if (number <= 0) return nullptr;
    for (const Numbered &n : g_numbers)
        if (n.number == number) return alive(n.window) ? n.window : nullptr;
    return nullptr;
}

// Replaces an earlier table rather than adding to it. Entries without a name are skipped here, in
// the lookup and when deregistering.
int vyrRexxRegister(const RexxFunctionEntry *table, int16_t count) {
    g_table = table;
    g_count = count;
    for (int16_t i = 0; i < count; ++i)
        if (table[i].name) pfRexxRegisterFunction(table[i].name, dispatch);
    return 1;
}

int vyrRexxRun(VyrWindow *window, const char *fileName) {
    if (!fileName || !vyrFileExists(fileName)) {
        vyrAlert(kAlertNoFile, 1, fileName ? fileName : "");
        return 0;
    }
    char argument[32];
    std::snprintf(argument, sizeof argument, "%ld", vyrRexxWindowNumber(window));
    if (VyrWindow *desk = vyrWinDesk()) vyrWinSendEvent(desk, evMacroStart, 0, 0);
    PfRexxIo io;
    io.say = say;
    io.trace = trace;
    io.pull = pull;
    std::string returned;
    int started = pfRexxRun(fileName, argument, "ZELK_EXIT", io, &returned);
    if (!returned.empty()) pfMessageBox("REXX Makro:", returned, PfIcon::None, {"OK"}, 0);
    // The names come from the table, so this must happen before the table is dropped.
    for (int16_t i = 0; i < g_count; ++i)
        if (g_table[i].name) pfRexxDeregisterFunction(g_table[i].name);
    g_table = nullptr;
    g_count = 0;
    // Each window hears of the end; a window may go away while it does.
    std::vector<VyrWindow *> windows;
    VyrArray *list = vyrWindowList();
    // The handlers may change the window list, so the loop below walks a copy and looks each
    // pointer up in the live list before sending.
    for (int32_t i = 0; i < list->count; ++i) windows.push_back(static_cast<VyrWindow *>(vyrArrayPtr(list, i)));
    for (VyrWindow *w : windows) {
        bool alive = false;
        for (int32_t i = 0; i < list->count; ++i) alive = alive || vyrArrayPtr(list, i) == w;
        if (alive) vyrWinSendEvent(w, evMacroEnd, 0, 0);
    }
    return started == 0 ? 1 : 0;
}
