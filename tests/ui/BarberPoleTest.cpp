// The busy indicator in a window of its own: its frames, their direction and
// phase, and that nothing is drawn while it is stopped.
#include <BarberPole.h>
#include <HeadlessWindowSystem.h>
#include <OS.h>
#include <Window.h>

#include <gtest/gtest.h>

namespace {

// With zero frames the stripes come back unchanged, which is what the first drawn frame must show.
pattern Advance(pattern stripes, int32 direction, uint64 frames)
{
    for (uint64 i = 0; i < frames; i++)
        stripes = BarberPole::NextFrame(stripes, direction);
    return stripes;
}

class BusyIndicator : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = &use_headless_window_system();
        window = new BWindow(BRect(0, 0, 359, 99), "pole", B_TITLED_WINDOW, 0);
        // The direction is also the index into poles and sets the place: pole 0 covers rows 0 to
        // 14, pole 1 rows 20 to 34, so they don't overlap.
        for (int32 direction : { 0, 1 }) {
            poles[direction] = new BarberPole(BRect(0, direction * 20, 360, direction * 20 + 14),
                direction == 0 ? "pole-left" : "pole-right", B_FOLLOW_NONE,
                B_WILL_DRAW | B_FRAME_EVENTS, direction);
            poles[direction]->SetHighColor(220, 220, 220, 255);
            poles[direction]->SetLowColor(0, 0, 255, 255);
            window->AddChild(poles[direction]);
        }
        window->Show();
    }
    void TearDown() override
    {
        // Quit needs the window locked and deletes the poles with it. The window's thread is
        // joined before the lookups, where a negative result means that no thread of that name is
        // left.
        if (window->Lock())
            window->Quit();
        system->JoinClosedWindowThreads();
        EXPECT_LT(find_thread("pole-left"), 0);
        EXPECT_LT(find_thread("pole-right"), 0);
    }

    struct Frame {
        uint64 count;
        size_t fills;
        pattern stripes;
        rgb_color high, low;
    };
    // Copies everything under one lock, so the count and the stripes belong to the same moment.
    // With an empty display list the stripes and colours stay zero.
    Frame Look(BarberPole* pole)
    {
        Frame frame {};
        window->Lock();
        frame.count = pole->ChangeCount();
        frame.fills = pole->DisplayList().size();
        if (!pole->DisplayList().empty()) {
            const DrawItem& last = pole->DisplayList().back();
            EXPECT_EQ(last.rect, pole->Bounds());
            frame.stripes = last.fill;
            frame.high = last.high;
            frame.low = last.low;
        }
        window->Unlock();
        return frame;
    }
    // Waits until the pole has drawn `frames` more frames than at `since`.
    Frame WaitFrames(BarberPole* pole, uint64 since, uint64 frames)
    {
        Frame frame = Look(pole);
        // Gives up after 4000 waits of 1 ms and returns the last look, so callers that depend on
        // the count must check it. The pole keeps running between looks, so the result may also be
        // further on than asked.
        for (int i = 0; i < 4000 && frame.count < since + frames; i++) {
            snooze(1000);
            frame = Look(pole);
        }
        return frame;
    }

    HeadlessWindowSystem* system = nullptr;
    BWindow* window = nullptr;
    BarberPole* poles[2] = {};
};

TEST(BarberPoleFrames, RowsMoveUpForDirectionZeroAndDownOtherwiseAndRepeatAfterEight)
{
    const pattern start = BarberPole::kInitialPattern;
    // The row 0x0f goes from the top to the bottom here, and to the second place in the other
    // direction.
    EXPECT_EQ(BarberPole::NextFrame(start, 0),
        (pattern { { 0x1e, 0x3c, 0x78, 0xf0, 0xe1, 0xc3, 0x87, 0x0f } }));
    EXPECT_EQ(BarberPole::NextFrame(start, 1),
        (pattern { { 0x87, 0x0f, 0x1e, 0x3c, 0x78, 0xf0, 0xe1, 0xc3 } }));
    // Any direction other than zero counts as down, not just 1.
    EXPECT_EQ(BarberPole::NextFrame(start, 7), BarberPole::NextFrame(start, 1));
    for (int32 direction : { 0, 1 }) {
        EXPECT_EQ(Advance(start, direction, 8), start);
        // Half a cycle must differ, or the pattern would repeat after four frames and the check
        // for eight would prove less.
        EXPECT_NE(Advance(start, direction, 4), start);
    }
}

TEST_F(BusyIndicator, DrawsNothingUntilStartedThenFramesInItsDirection)
{
    snooze(80000);
    for (BarberPole* pole : poles) {
        EXPECT_FALSE(pole->IsRunning());
        EXPECT_EQ(Look(pole).fills, 0u);
    }
    for (int32 direction : { 0, 1 }) {
        SCOPED_TRACE(direction);
        BarberPole* pole = poles[direction];
        const uint64 before = Look(pole).count;
        pole->Start();
        EXPECT_TRUE(pole->IsRunning());
        // Whichever frame is seen, it is the one its number gives.
        for (uint64 frames : { 1, 3, 9 }) {
            const Frame frame = WaitFrames(pole, before, frames);
            ASSERT_GE(frame.count, before + frames);
            // The first frame after Start is the initial pattern itself, hence the minus one: a
            // count of before + 3 means two advances.
            EXPECT_EQ(frame.stripes,
                Advance(BarberPole::kInitialPattern, direction, frame.count - before - 1));
            EXPECT_EQ(frame.high, make_color(220, 220, 220, 255));
            EXPECT_EQ(frame.low, make_color(0, 0, 255, 255));
        }
    }
}

TEST_F(BusyIndicator, AStoppedPoleDrawsNothingAndGoesOnFromItsPhase)
{
    BarberPole* pole = poles[1];
    const uint64 before = Look(pole).count;
    pole->Start();
    WaitFrames(pole, before, 3);
    // Stopped with the window locked, as the step driver does.
    window->Lock();
    // The second Stop must change nothing, neither the state nor the phase.
    pole->Stop();
    pole->Stop();
    window->Unlock();
    const Frame stopped = Look(pole);
    EXPECT_FALSE(pole->IsRunning());
    // 120 ms is time enough for a pole still running to draw again and raise the count.
    snooze(120000);
    EXPECT_EQ(Look(pole).count, stopped.count);

    // A redraw shows only the view colour.
    window->Lock();
    pole->Invalidate();
    window->Unlock();
    // A fresh baseline: whatever the redraw added to the count must not pass for a frame of the
    // resumed pole.
    const Frame redrawn = Look(pole);
    EXPECT_EQ(redrawn.fills, 0u);

    pole->Start();
    pole->Start();
    const Frame resumed = WaitFrames(pole, redrawn.count, 2);
    // Frames from both runs add up as if the pole had never stopped: 3 before and 2 after make 5
    // frames, so 4 advances from the initial pattern. A Start that reset the phase would show only
    // 1.
    const uint64 drawnBefore = stopped.count - before;
    const uint64 drawnAfter = resumed.count - redrawn.count;
    EXPECT_EQ(
        resumed.stripes, Advance(BarberPole::kInitialPattern, 1, drawnBefore + drawnAfter - 1));
}

}  // namespace
