#pragma once
// Looks at and operates the Qt widgets of shown layout elements, for tests that
// must stay free of Qt headers. GUI thread, window not locked.

#include <string>
#include <vector>

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class BView;
class BWindow;

struct RenderedView {
    bool found = false;
    BRect geometry;        // in the parent widget's coordinates, BRect style
    bool visible = false;  // shown on screen (its window being shown)
    int32 minWidth = 0;    // what the widget needs (its minimum size hint)
    int32 minHeight = 0;
    std::string kind;  // the widget's class
    std::string accessibleName;
    std::string toolTip;
    bool hasIcon = false;
    std::string text;             // what a label, button or line edit holds, all of it
    std::string placeholder;      // what an empty line edit shows greyed
    bool textFits = false;        // a label shows all its text, wrapped if need be, in its geometry
    bool textSelectable = false;  // a label's text can be selected by mouse
    bool showsCaret = false;      // a label or field shows a text caret when focused
    // In the window's coordinates: a frame's title, and a text field's field
    // (without its label); invalid where the view has none.
    BRect titleArea;
    BRect fieldArea;
};

// Makes the desktop's font this many points, as a user's setting would: for
// tests at a large font. After use_qt_window_system, before any window is made.
void qt_use_desktop_font_size(float points);

// The widget that shows the view (tagged by its peer).
RenderedView qt_rendered_view(const BView* view);
// The smallest size the window's top-level widget accepts, in pixels.
BPoint qt_window_minimum(const BWindow* window);
// Clicks the middle of the view's widget, or of its index-th radio button.
bool qt_click_view(const BView* view);
bool qt_click_radio_button(const BView* radioGroup, int32 index);
// Saves a picture of the window's contents as it is drawn now (PNG).
bool qt_save_window_picture(const BWindow* window, const char* path);

// Where the keyboard focus is in a window.
struct FocusedView {
    uint64 viewId = 0;  // the view whose widget holds the focus (0: none in the window)
    std::string kind;   // the focused widget's class
    std::string objectName;
    std::string accessibleName;  // of the focused widget itself (a radio button's label)
    bool visible = false;        // the focused widget is shown
    bool enabled = false;
};
// Makes the window the active one, as a click on it would; false if it did not become so.
bool qt_activate_window(const BWindow* window);
FocusedView qt_focused_view(const BWindow* window);
// A key pressed where the keyboard focus is, the way the user types it.
enum class FocusKey { Tab, ShiftTab, Up, Down, Left, Right, Space, Enter, SelectAll, Copy };
FocusedView qt_press_focus_key(const BWindow* window, FocusKey key);
// What the clipboard holds as text.
std::string qt_clipboard_text();

// One object of the window's accessibility tree, as assistive technology reads it.
struct AccessibleObject {
    uint64 viewId = 0;  // the view whose widget this is or lies in
    std::string role;   // QAccessible's name of the role: "Grouping", "RadioButton", ...
    std::string name;
    std::string description;
    bool focusable = false;
    int depth = 0;  // 1 for the window's own children
    // For a list, tree or table: the names of its cells, row by row.
    std::vector<std::vector<std::string>> cells;
};
// The window's own object.
AccessibleObject qt_accessible_window(const BWindow* window);
// The shown objects below the window, in tree order; an item view is one object
// holding its cells.
std::vector<AccessibleObject> qt_accessible_objects(const BWindow* window);
