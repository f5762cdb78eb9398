/*
 * Selects Qt windowing before constructing the application, whose constructor already creates and
 * shows the window.
 */
#include <UseQtWindowSystem.h>

#include <TraceOutput.h>

#include "App_Bookmarks.h"

int main()
{
    buffer_trace_output();
    use_qt_window_system(APP_DESKTOP_ID);
    App_Bookmarks* application = new App_Bookmarks();
    application->Run();
    delete application;
    return 0;
}
