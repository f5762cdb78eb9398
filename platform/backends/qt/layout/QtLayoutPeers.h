#pragma once
// Registers the Qt peers of the layout elements: plain boxes for groups, gaps
// and wrappers, a group box for a frame, radio buttons, a progress bar, tool
// buttons with the media symbols, and a measuring wrapper around the text field.

void register_qt_layout_peers();
