// What LeakSanitizer is told to ignore in the Qt tests: only allocations inside
// system libraries, never ours. The runtime looks the hook up by name.

extern "C" {

// Allocations that fontconfig and libdbus keep until the process exits.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

}
