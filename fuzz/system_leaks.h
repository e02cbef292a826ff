#pragma once
// Targets that start the window system: fontconfig keeps what it allocates
// while loading its configuration, once per process and unreachable; the leak
// checker that runs after an input would report it against that input.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
