/*
 * Installing a window system also makes it the event loop and alert presenter, then returns its
 * predecessor.
 */
#include <WindowSystem.h>

#include <atomic>

namespace {
std::atomic<WindowSystem*> sSystem { nullptr };
}  // namespace

WindowSystem* set_window_system(WindowSystem* system)
{
    set_event_loop(system);
    set_alert_presenter(system);
    return sSystem.exchange(system);
}

WindowSystem* window_system()
{
    return sSystem.load();
}
