// The priority of the library's background work (the video information
// service, the background download).
#pragma once

// Puts the calling thread at the lowest normal priority (nice 19, the batch
// policy): it yields to the user's work but still gets its share of a busy
// machine. Linux's idle policy, Qt's idle thread priority, gets next to
// nothing while other work keeps every core busy, so on a loaded desktop a
// video's thumbnail never came. One way: a thread that is not privileged
// cannot raise its priority again.
void enterBackgroundPriority();
