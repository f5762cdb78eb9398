#pragma once
// Registers the Qt peers of the column list: its scroll container (a plain box)
// and the list itself (a QTreeView with header and scroll bars).

void register_qt_columnlist_peers();
