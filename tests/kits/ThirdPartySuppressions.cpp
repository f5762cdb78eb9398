// What the sanitizers are told to ignore in the Qt tests: only findings inside
// system libraries, never our code. The runtimes look these hooks up by name.

extern "C" {

// Allocations that fontconfig and libdbus keep until the process exits.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

// Qt's session-bus thread (started by the X11 accessibility bridge) and the
// GUI thread hand posted events over with synchronisation inside the
// uninstrumented Qt libraries, which ThreadSanitizer cannot see.
const char* __tsan_default_suppressions()
{
    return "race:QCoreApplicationPrivate::sendPostedEvents\n";
}

}
