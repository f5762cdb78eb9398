#pragma once
// Looks at and operates the Qt widgets of shown layout elements, for tests that
// must stay free of Qt headers. GUI thread, window not locked.

#include <string>

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class BView;
class BWindow;

struct RenderedView {
    bool found = false;
    BRect geometry;       // in the parent widget's coordinates, BRect style
    bool visible = false; // shown on screen (its window being shown)
    int32 minWidth = 0;   // what the widget needs (its minimum size hint)
    int32 minHeight = 0;
    std::string kind;     // the widget's class
    std::string accessibleName;
    std::string toolTip;
    bool hasIcon = false;
};

// The widget that shows the view (tagged by its peer).
RenderedView qt_rendered_view(const BView* view);
// The smallest size the window's top-level widget accepts, in pixels.
BPoint qt_window_minimum(const BWindow* window);
// Clicks the middle of the view's widget, or of its index-th radio button.
bool qt_click_view(const BView* view);
bool qt_click_radio_button(const BView* radioGroup, int32 index);
// Saves a picture of the window's contents as it is drawn now (PNG).
bool qt_save_window_picture(const BWindow* window, const char* path);
