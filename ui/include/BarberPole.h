#pragma once
// The busy indicator: diagonal stripes that move sideways, drawn from a
// thread of its own every 25 ms while started, so they keep moving while the
// application thread is busy.

#include <OS.h>
#include <View.h>

class BarberPole : public BView {
public:
    // `direction` 0 moves the stripes left, any other value right.
    BarberPole(BRect frame, const char* name, uint32 resizingMode, uint32 flags, int32 direction);
    ~BarberPole() override;

    // Resumes the drawing thread; the stripes go on from the phase they had.
    void Start();
    void Stop();
    bool IsRunning() const { return running; }

    static int32 spinningThread(void* data);

    // The first frame's stripes: each row is the one above rotated left by one.
    static constexpr pattern kInitialPattern { { 0x0f, 0x1e, 0x3c, 0x78, 0xf0, 0xe1, 0xc3, 0x87 } };
    // The pattern one frame later: rows moved up for direction 0, else down.
    static pattern NextFrame(const pattern& current, int32 direction);

private:
    thread_id thread;
    bool running;
    int32 direction;
};
