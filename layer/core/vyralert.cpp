#include "vyralert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pf_system.h"
#include "vyrmem.h"
#include "vyrmouse.h"
#include "vyrrsrc.h"

namespace {
// The alert's window: one box with the text and the buttons of the definition.
int showAlert(int icon, const char *text, int defaultButton, const char *buttons) {
    std::vector<std::string> labels;
    std::string list(buttons ? buttons : "");
    size_t start = 0;
    for (;;) {
        size_t bar = list.find('|', start);
        labels.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    PfIcon pi = icon == 3 ? PfIcon::Error : icon == 2 ? PfIcon::Warning : icon == 1 ? PfIcon::Information : PfIcon::None;
    // "|" breaks the alert's lines.
    std::string shown(text);
    for (char &c : shown)
        if (c == '|') c = '\n';
    vyrMouseShape(0);
    int r = pfMessageBox("", shown, pi, labels, defaultButton);
    vyrMouseRestore();
    return r;
}

int alertV(StringId id, int16_t beep, va_list args) {
    char def[1024];
    vyrGetStringCopy(id, def, sizeof def);
    char *fields[4];
    char *p = def;
    for (int i = 0; i < 4; ++i) {
        char *at = std::strchr(p, '@');
        if (!at) {
            vyrCriticalError("Error in message file.");
            return 0;
        }
        *at = '\0';
        fields[i] = p;
        p = at + 1;
    }
    if (beep) vyrBeep();
    char text[1124];
    std::vsnprintf(text, sizeof text, fields[1], args);
    return showAlert(std::atoi(fields[0]), text, std::atoi(fields[3]), fields[2]);
}
}  // namespace

int vyrAlert(StringId id, int16_t beep, ...) {
    va_list args;
    va_start(args, beep);
    int r = alertV(id, beep, args);
    va_end(args);
    return r;
}

int vyrAlertId(StringId id) { return vyrAlert(id, 0); }

int vyrAlertIdArrow(StringId id) {
    vyrMouseShape(0);
    int r = vyrAlert(id, 0);
    vyrMouseRestore();
    return r;
}

int vyrAlertBeep(StringId id) {
    vyrBeep();
    return vyrAlertIdArrow(id);
}

char *vyrGetStringCopy(StringId id, char *buffer, int16_t size) {
    if (!buffer || size <= 0) return buffer;
    const char *s = vyrGetString(id);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", s ? s : "");
    return buffer;
}

void vyrCriticalError(const char *text) { pfMessageBox("Critical Error:", text ? text : "", PfIcon::Error, {"OK"}, 0); }

void vyrDebug(const char *format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    pfMessageBox("Debug message:", text, PfIcon::None, {"OK"}, 0);
}
