#pragma once
// Every living looper by token, so that messengers never post to a deleted
// one, and the windows that the application asks to quit before it ends.
// A looper leaves the roster before it is deleted; leaving waits until no
// other thread has it pinned.

#include <vector>

#include <SupportDefs.h>
#include <WindowLock.h>

class BLooper;
class BMessage;
class BHandler;

namespace gf {

int32 roster_add_looper(BLooper* looper);
// Counts the looper among the windows from now on, until roster_window_gone().
void roster_mark_window(int32 token);
// Called at the very end of a window's destruction.
void roster_window_gone();
void roster_remove_looper(int32 token);
// Posts a copy of message to the looper with that token, if it still lives.
status_t roster_post(int32 token, BMessage* message, BHandler* handler);

// Keeps the looper from being deleted until unpinned; nullptr if it is gone.
BLooper* roster_pin(int32 token);
void roster_unpin(int32 token);

// roster_lock(token), a window's lock by its token, is the window-system
// seam's (WindowLock.h).

// Tokens of the windows still reachable, in the order they were made.
std::vector<int32> roster_window_tokens();
// Windows made and not yet destroyed.
int32 roster_count_windows();
// Blocks until every window has been destroyed.
void roster_wait_for_no_windows();

}  // namespace gf
