#pragma once

// For a process that lives to move a lot of audio through memory and then ends (the
// command-line renderer and its workers): large blocks freed are kept for the next one
// instead of going back to the system, so each new block of audio does not fault in fresh
// pages. Not for the window's process, which would keep its peak for good.
void keepFreedMemoryForReuse();
