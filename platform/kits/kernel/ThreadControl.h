#pragma once
// What the kits' locks need from the thread layer: a count of the looper locks
// each thread holds, and the cooperative points at which suspend_thread and
// kill_thread take effect. Not for application code.

#include <SupportDefs.h>

namespace gf {

// Every looper lock counts its first acquisition and last release here.
void note_looper_lock_taken();
void note_looper_lock_released();
int looper_locks_held();

// If the calling thread was spawned by spawn_thread and holds no looper lock:
// parks while it is suspended, and unwinds it (by an exception caught by the
// thread's entry) when it has been killed. Elsewhere it does nothing.
void cooperation_point();

// True when the calling spawned thread holds no looper lock and has been asked
// to suspend or end, so a wait for a lock should back off to cooperation_point().
bool interruption_pending();

// True when the calling thread can be suspended or killed at all (it was
// spawned by spawn_thread); waits of other threads need not poll.
bool is_spawned_thread();

}  // namespace gf
