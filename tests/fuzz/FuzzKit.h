#pragma once
// What the fuzz targets share beyond the tests' own helpers: one scratch
// folder per process beside the program, the engine's told alerts and
// captured output kept for the whole run, and an abort on any invariant that
// does not hold, so that libFuzzer keeps the input.

#include <cstddef>
#include <string>
#include <vector>

#include <ToldAlerts.h>

namespace gftest {

// Prints the broken invariant and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::gftest::Fail(__VA_ARGS__);                                                           \
    } while (0)

// This process's own folder in "tmp" beside the program, in the build tree
// (tmpfs may refuse user attributes, so never /tmp); made on first use,
// removed at exit.
const std::string& ScratchFolder();

// Every alert told since the last ClearAlerts().
const std::vector<ToldAlert>& Alerts();
void ClearAlerts();

// Standard output goes to memory from the first call on; returns what was
// printed since the previous call.
std::string TakeOutput();

// A fresh, empty conversion state (made once, emptied on every call).
void ResetRecords();

// Writes bytes to path as a whole new file; aborts when it cannot.
void WriteWholeFile(const std::string& path, const void* bytes, size_t size);

// Removes everything inside folder (links are not followed), keeping folder.
void EmptyFolder(const std::string& folder);

}  // namespace gftest
