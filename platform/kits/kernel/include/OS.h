#pragma once
// Threads. A spawned thread starts suspended and runs once resumed. Linux cannot
// stop a thread from outside, so suspension and killing are cooperative: they
// take effect when the thread snoozes or takes a looper lock while holding none,
// which means a suspended or killed thread never sits inside a looper's lock.

#include <SupportDefs.h>

typedef int32 (*thread_func)(void* data);

enum {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_URGENT_DISPLAY_PRIORITY = 20,
    B_REAL_TIME_DISPLAY_PRIORITY = 100,
    B_URGENT_PRIORITY = 110,
    B_REAL_TIME_PRIORITY = 120,
};

constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Creates a suspended thread running func(data). The priority is recorded only.
// Returns its id, which is positive, or minus an error code when no thread
// could be made.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);

// Lets a suspended thread go on. B_BAD_THREAD_ID if there is no such thread.
status_t resume_thread(thread_id thread);

// Asks the thread to stop at its next snooze or looper lock (see above).
status_t suspend_thread(thread_id thread);

// Ends the thread at its next snooze or looper lock, or before it ever ran if
// it was never resumed, and waits until it has ended.
status_t kill_thread(thread_id thread);

// Waits for the thread to end and hands back what its function returned; a
// thread that already ended is found once, by the first wait.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// Sleeps for the given microseconds; a point where suspension and kill apply.
status_t snooze(bigtime_t microseconds);

// find_thread(nullptr) is the calling thread's id (every thread has one, spawned
// or not); with a name, the id of a spawned, still running thread of that name.
thread_id find_thread(const char* name);

// Microseconds on a monotonic clock.
bigtime_t system_time();
