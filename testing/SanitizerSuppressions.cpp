// What the sanitizers are told to skip in every test program: findings inside
// system libraries, never in our code. The runtimes look these hooks up by name.

extern "C" {

// Allocations that fontconfig and libdbus keep until the process exits.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

// Qt's libraries are not instrumented: their locks (futexes) are invisible, so
// memory they hand between their own threads (thread pools loading fonts, posted
// events) looks racy. Accesses they make are ignored; ours are all still checked.
const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "race:QCoreApplicationPrivate::sendPostedEvents\n";
}
}
