#pragma once
// Peers of the interface kit's own kinds of view, with Qt's standard widgets.

void register_qt_standard_peers();
