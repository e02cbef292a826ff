#pragma once
// Work shared out among threads: the caller and a few helpers take tasks in
// turn until none is left, and the call returns when every task has run.
#include <cstdint>

using VyrTaskFunc = void (*)(void *argument, int32_t task);

// Runs func(argument, i) for every i below `tasks` on at most `threads`
// threads (the caller among them; 0 or less: as many as the machine offers,
// at most four). Tasks must touch disjoint data; they may not reach windows.
// When helpers cannot be started the caller runs every task itself.
void vyrRunTasks(int32_t tasks, VyrTaskFunc func, void *argument, int32_t threads = 0);
// As vyrRunTasks, the caller first running own(ownArgument) while the
// helpers (as many as `threads` allows, up to one a task) start on the
// tasks, then taking tasks too: work that must stay on the calling thread
// (it may reach windows) done beside the tasks.
void vyrRunTasksBeside(int32_t tasks, VyrTaskFunc func, void *argument, int32_t threads, void (*own)(void *),
                       void *ownArgument);
// Ends the helpers that wait between calls (later calls start them again),
// so that none is left when the program ends; a call under way keeps them.
void vyrWorkStop();
