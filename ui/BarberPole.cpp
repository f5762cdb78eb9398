#include "BarberPole.h"

namespace {
constexpr bigtime_t kFrameInterval = 25000;
}

BarberPole::BarberPole(
    BRect frame, const char* name, uint32 resizingMode, uint32 flags, int32 direction)
    : BView(frame, name, resizingMode, flags)
    , thread(spawn_thread(spinningThread, name, B_DISPLAY_PRIORITY, this))
    , running(false)
    , direction(direction)
{
}

BarberPole::~BarberPole()
{
    // The drawing thread is at most waiting for the window's lock, which
    // lets it be killed there.
    kill_thread(thread);
}

void BarberPole::Start()
{
    resume_thread(thread);
    running = true;
}

void BarberPole::Stop()
{
    // Suspension takes effect only at a snooze or a lock wait, never inside a frame.
    suspend_thread(thread);
    running = false;
}

pattern BarberPole::NextFrame(const pattern& current, int32 direction)
{
    pattern next;
    for (int row = 0; row < 8; row++) {
        const int from = direction == 0 ? (row + 1) % 8 : (row + 7) % 8;
        next.data[row] = current.data[from];
    }
    return next;
}

int32 BarberPole::spinningThread(void* data)
{
    BarberPole* pole = static_cast<BarberPole*>(data);
    pattern stripes = kInitialPattern;
    for (;;) {
        if (pole->LockLooper()) {
            pole->FillRect(pole->Bounds(), stripes);
            pole->UnlockLooper();
        }
        stripes = NextFrame(stripes, pole->direction);
        snooze(kFrameInterval);
    }
    return 0;
}
