#include "CapturedStdout.h"
#include "TestFiles.h"
#include "TestScratch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace gftest {

namespace {

// Without its output a test cannot tell anything: stop at once, and say why.
[[noreturn]] void Abandon(const char* what)
{
    fprintf(stderr, "cannot capture standard output: %s: %s\n", what, strerror(errno));
    abort();
}

}  // namespace

CapturedStdout::CapturedStdout()
{
    fflush(stdout);
    // A file of the scratch root, named by the process so that no two meet.
    fFile = test_scratch_root() + "/stdout." + std::to_string(getpid());
    fCapture = open(fFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fCapture < 0)
        Abandon(fFile.c_str());
    fSaved = dup(STDOUT_FILENO);
    if (fSaved < 0 || dup2(fCapture, STDOUT_FILENO) < 0)
        Abandon("dup");
}

CapturedStdout::~CapturedStdout()
{
    if (fSaved >= 0)
        Take();
}

std::string CapturedStdout::Take()
{
    if (fSaved < 0)
        return "";
    fflush(stdout);
    dup2(fSaved, STDOUT_FILENO);
    close(fSaved);
    fSaved = -1;
    close(fCapture);
    fCapture = -1;
    std::string text = read_file(fFile).substr(static_cast<size_t>(fRead));
    unlink(fFile.c_str());
    return text;
}

std::string CapturedStdout::Drain()
{
    if (fSaved < 0)
        return "";
    fflush(stdout);
    std::string text = ReadOn();
    // A fuzz target drains a million times: the file is emptied only now and
    // then, so that most drains cost one read. Descriptor 1 shares the file's
    // offset, so both start again at 0.
    if (fRead > (1 << 20)) {
        if (ftruncate(fCapture, 0) != 0 || lseek(fCapture, 0, SEEK_SET) != 0)
            Abandon("ftruncate");
        fRead = 0;
    }
    return text;
}

std::string CapturedStdout::ReadOn()
{
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = pread(fCapture, chunk, sizeof(chunk), fRead);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Abandon("pread");
        if (got == 0)
            return text;
        text.append(chunk, static_cast<size_t>(got));
        fRead += got;
    }
}

}  // namespace gftest
