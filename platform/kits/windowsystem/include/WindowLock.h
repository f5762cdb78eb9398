#pragma once
// A window's lock taken by the window's token: the backends keep tokens, never
// pointers to windows that may be gone by the time their input arrives.

#include <SupportDefs.h>

class BLooper;

namespace gf {

// Locks the looper with that token unless it is gone or on its way out (being
// removed, or quitting when skipQuitting). The looper cannot be deleted while
// the caller holds its lock, since deletion takes the lock after removal.
BLooper* roster_lock(int32 token, bool skipQuitting = true);

}  // namespace gf
