#pragma once
// Tooltips from BubbleHelper on the widgets of views. A peer tags its widget
// with its view; the widget then shows the view's help text as its Qt tooltip
// (which assistive technology reads too), and follows later SetHelp calls.

class BView;
class QWidget;

// GUI thread. Marks the widget as the view's and gives it the view's current text.
void tag_widget_with_view(QWidget* widget, const BView* view);

// Makes SetHelp reach tagged widgets. use_qt_window_system() calls it.
void register_qt_bubblehelp_peers();
