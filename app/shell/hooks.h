#pragma once
// The program's composition root: the hooks through which a module reaches
// one that sits above it, all installed here by start-up (zelkMain in
// startup.cpp) before any window opens. Tests that need them call it too.
void installApplicationHooks();
