#pragma once
// Standard output (file descriptor 1, so printf and write alike) sent to a
// file of the scratch root for as long as the object lives, then given back.

#include <string>

#include <sys/types.h>

namespace gftest {

class CapturedStdout {
public:
    CapturedStdout();
    ~CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Ends the capture (later output goes where it went before, test failures
    // too) and returns what was written since it began or was last drained.
    std::string Take();
    // What was written since the capture began or was last drained; the
    // capture goes on.
    std::string Drain();

private:
    std::string ReadOn();

    int fSaved = -1;
    int fCapture = -1;
    off_t fRead = 0;  // what was written before this has been handed out
    std::string fFile;
};

}  // namespace gftest
