#pragma once

#include <cstddef>

// The trace lines go to standard output. Sent into a file or a pipe, the
// trace of a deep tree is tens of megabytes, which a stream of 4 KiB would
// write in tens of thousands of calls: such a stream gets a block of
// kTraceBufferBytes instead. A terminal keeps its line at a time. The bytes
// and their order are the same either way; only the moment they leave moves,
// so each step sends what it traced when it ends (flush_trace_output).
constexpr size_t kTraceBufferBytes = size_t(1) << 20;

// Call before anything is written to standard output.
void buffer_trace_output();

void flush_trace_output();
