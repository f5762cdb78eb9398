#pragma once
// Chooses the Qt 6 window system: real top-level windows with the desktop's
// own look, theme, font and scaling. Call it on the main thread, before the
// application object is made; BApplication::Run then drives Qt's event loop on
// that thread. This header includes no Qt header, so main can use it.

// `desktopFileName` names the desktop entry (without ".desktop") so the desktop
// shows the application's own icon and name for its windows.
void use_qt_window_system(const char* desktopFileName = nullptr);
