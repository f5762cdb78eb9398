#pragma once
// Drives the Qt view of a shown ColumnListView the way a user would, for tests
// that must stay free of Qt headers. Everything here runs on the GUI thread
// (the test's main thread under the Qt window system), without the window lock.

#include <functional>
#include <string>
#include <vector>

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class ColumnListView;

// Handles events until `condition` holds (true) or `timeoutMs` ran out (false).
bool qt_wait_for(const std::function<bool()>& condition, int timeoutMs = 5000);
// True once the list's Qt view exists and has been painted since this call.
bool qt_wait_for_list_paint(const ColumnListView* list, int timeoutMs = 5000);

// Clicks the middle of what the view painted in `color` within the row of
// `fullIndex` (found on a fresh grab of the view). False if the row is not in
// view or nothing of that colour is drawn in it.
bool qt_click_drawn_color(const ColumnListView* list, int32 fullIndex, rgb_color color);
// Clicks the middle of the header section of `column`, in the row of `fullIndex`.
bool qt_click_column(const ColumnListView* list, int32 fullIndex, int32 column);
// Moves the view's scroll bars to these pixel offsets, as dragging them would.
void qt_scroll_list_to(const ColumnListView* list, int x, int y);
// Sets a column's width in the header, as dragging its divider would.
void qt_drag_column_width(const ColumnListView* list, int32 column, int width);
// What the header shows as the column's width, or -1.
int qt_column_width(const ColumnListView* list, int32 column);
// Where the part of the view that shows rows begins on the screen; the list's
// point (0, 0) lies there while nothing is scrolled.
BPoint qt_viewport_origin_on_screen(const ColumnListView* list);
// How many rows the view shows whole, none of them cut by its edges.
int qt_whole_rows_in_view(const ColumnListView* list);
// The width of the part of the view that shows rows, or -1.
int qt_viewport_width(const ColumnListView* list);
// Types a key into the view: 'U' 'D' 'L' 'R' arrows, ' ' space, 'H' Home, 'E' End.
void qt_press_list_key(const ColumnListView* list, char key);
// Whether the Qt view shows the row open.
bool qt_is_row_expanded(const ColumnListView* list, int32 fullIndex);
// Full-list indices of the rows the Qt view shows, top to bottom.
std::vector<int32> qt_shown_rows(const ColumnListView* list);
// From now on counts the rows the Qt view's model reports changed (what the
// view passes on to assistive technology); how many since the last call.
int qt_take_changed_row_reports(const ColumnListView* list);
// The text the view draws in a cell now (UTF-8): whole, or elided with "…".
std::string qt_drawn_cell_text(const ColumnListView* list, int32 fullIndex, int32 column);
// Rests the pointer on a row's cell of `column`, as a user waiting for a tooltip
// does, and returns the tooltip shown, its lines as written ("" for none).
std::string qt_row_tooltip(const ColumnListView* list, int32 fullIndex, int32 column);
// The tooltip on the screen now, its lines as written (its markup read as a
// label reads it), or "" when none shows.
std::string qt_shown_tooltip();
