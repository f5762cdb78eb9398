#pragma once
// A window whose content is a layout: its smallest size is its content's
// smallest, and a new size lays the content out again.

#include <Window.h>

class MView;

class MWindow : public BWindow {
public:
    MWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = B_CURRENT_WORKSPACE);

    // Asks the content (the first child that is a layout element) for its
    // limits, makes them the window's size limits, grows the window if it is
    // smaller than that, and lays the content out in the bounds. Window locked.
    void LayoutContent();
    MView* Content() const;

    void FrameResized(float newWidth, float newHeight) override;

private:
    bool fLayingOut = false;
};
