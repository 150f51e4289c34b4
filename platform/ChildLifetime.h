#pragma once

#include <sys/types.h>

// Ties a child process's life to the thread that started it: called in the child between
// fork and exec, it has the system kill the child once that thread (for this program, the
// rendering's) has gone, however it went (kill -9 included). `parent` is the starter's
// process id, taken before the fork: a child whose parent died before this call ends at
// once. Async-signal-safe.
void dieWithParent(pid_t parent);
