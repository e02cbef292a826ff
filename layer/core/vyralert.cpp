#include "layer/core/vyralert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pf_system.h"
#include "platform/pf_thread.h"
#include "platform/pf_window.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwin.h"

namespace {

constexpr const char kCriticalTitle[] = "Critical Error:";
constexpr const char kDebugTitle[] = "Debug message:";

// The GUI side of a worker's alert: the request goes to the active document
// window as message 4098, or, with none, is shown at once. The window is
// looked up here, on the GUI thread, never by the worker.
void showForWorker(void *p) {
    auto *record = static_cast<VyrAlertRecord *>(p);
    VyrWindow *w = vyrWinActive();
    if (w && w->kind == 1 && w->clientWindow) {
        pfSend(w->clientWindow, kMsgAlert, reinterpret_cast<intptr_t>(w), reinterpret_cast<intptr_t>(record), record);
        return;
    }
    record->result = vyrAlertShowRecord(record);
    vyrSemSet(record->reply, 1);
}

// A worker waits until the GUI thread has answered.
int32_t askGuiThread(VyrAlertRecord *record) {
    record->reply = vyrSemCreate(0);
    if (!record->reply) return -1;
    record->result = -1;
    if (pfPostToGuiThread(showForWorker, record)) {
        vyrSemWait(record->reply);
    } else {
        // No session to show it: the text is not lost, it goes where boxes go without one.
        pfMessageBox(record->boxTitle ? record->boxTitle : "", record->text, PfIcon::None, {"OK"}, 0);
    }
    vyrSemClose(record->reply);
    record->reply = nullptr;
    return record->result;
}

int systemBox(const char *title, const char *text) {
    if (vyrIsGuiThread()) return pfMessageBox(title, text ? text : "", PfIcon::None, {"OK"}, 0);
    VyrAlertRecord record{};
    std::snprintf(record.text, sizeof record.text, "%s", text ? text : "");
    record.boxTitle = title;
    return askGuiThread(&record);
}

int alertV(StringId id, int16_t beep, va_list args) {
    char def[1024];
    vyrGetStringCopy(id, def, sizeof def);
    char *fields[4];
    char *p = def;
    for (char *&field : fields) {
        char *at = std::strchr(p, '@');
        if (!at) {
            vyrCriticalError("Error in message file.");
            return -1;
        }
        *at = '\0';
        field = p;
        p = at + 1;
    }
    VyrAlertRecord record{};
    record.icon = static_cast<int16_t>(std::atoi(fields[0]));
    record.defaultButton = static_cast<int16_t>(std::atoi(fields[3]));
    // An optional fifth field: the answer of a run with no one to answer.
    char *after = std::strchr(p, '@');
    record.unattendedButton = after && after > p ? static_cast<int16_t>(std::atoi(p)) : record.defaultButton;
    std::snprintf(record.buttons, sizeof record.buttons, "%s", fields[2]);
    std::vsnprintf(record.text, sizeof record.text, fields[1], args);
    if (vyrIsGuiThread()) {
        if (beep) vyrBeep();
        return vyrAlertShowRecord(&record);
    }
    // The beep, like the pointer, belongs to the GUI thread.
    record.beep = beep ? 1 : 0;
    return static_cast<int16_t>(askGuiThread(&record) & 0xFFFF);
}

}  // namespace

int32_t vyrAlertShowRecord(VyrAlertRecord *record) {
    if (!record) return -1;
    if (record->boxTitle) return pfMessageBox(record->boxTitle, record->text, PfIcon::None, {"OK"}, 0);
    if (record->beep) vyrBeep();
    vyrMouseShape(kPointerArrow);
    int r = vyrAlertFormAnswering(record->icon, record->text, record->defaultButton, record->buttons,
                                  record->unattendedButton);
    vyrMouseRestore();
    return r;
}

int vyrAlert(StringId id, int beep, ...) {
    va_list args;
    va_start(args, beep);
    int r = alertV(id, beep, args);
    va_end(args);
    return r;
}

int vyrAlertId(StringId id) { return vyrAlert(id, 0); }

int vyrAlertIdArrow(StringId id) {
    // Off the GUI thread the alert sets the pointer where it is shown.
    if (!vyrIsGuiThread()) return vyrAlert(id, 0);
    vyrMouseShape(kPointerArrow);
    int r = vyrAlert(id, 0);
    vyrMouseRestore();
    return r;
}

int vyrAlertBeep(StringId id) {
    if (!vyrIsGuiThread()) return vyrAlert(id, 1);
    vyrBeep();
    return vyrAlertIdArrow(id);
}

char *vyrGetStringCopy(StringId id, char *buffer, int16_t size) {
    if (!buffer || size <= 0) return buffer;
    const char *s = vyrGetString(id);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", s ? s : "");
    return buffer;
}

void vyrCriticalError(const char *text) { systemBox(kCriticalTitle, text); }

void vyrDebug(const char *format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    if (vyrIsGuiThread()) {
        pfMessageBox(kDebugTitle, text, PfIcon::None, {"OK"}, 0);
        return;
    }
    vyrAlert(kAlertWorkerDebug, 1, text);
}
