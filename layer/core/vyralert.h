#pragma once
// Alerts defined in the resource library, the critical-error box and the debug trace.
#include <cstdint>

using StringId = uint32_t;

int vyrAlert(StringId id, int16_t beep, ...);
int vyrAlertId(StringId id);
int vyrAlertIdArrow(StringId id);
int vyrAlertBeep(StringId id);
char *vyrGetStringCopy(StringId id, char *buffer, int16_t size);
void vyrCriticalError(const char *text);
void vyrDebug(const char *format, ...);

constexpr StringId kAlertOutOfMemory = 0x07B40000;
constexpr StringId kAlertCannotWrite = 0x07B40001;
constexpr StringId kAlertCannotOpen = 0x07B40002;
constexpr StringId kAlertCannotRead = 0x07B40003;
constexpr StringId kAlertNoWindow = 0x07B40004;
constexpr StringId kAlertNoFile = 0x07B40005;
