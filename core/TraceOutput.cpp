#include "TraceOutput.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Never freed: the C library flushes standard output from it after every
// destructor has run.
char traceBlock[kTraceBufferBytes];

}  // namespace

void buffer_trace_output()
{
    // Said either way, so that a stream the C library has already set up
    // (standard output moved onto a terminal after its first use) is right too.
    if (isatty(STDOUT_FILENO))
        setvbuf(stdout, nullptr, _IOLBF, 0);
    else  // Given no block of its own, the C library would keep its 4 KiB.
        setvbuf(stdout, traceBlock, _IOFBF, sizeof traceBlock);
}

void flush_trace_output()
{
    std::fflush(stdout);
}
