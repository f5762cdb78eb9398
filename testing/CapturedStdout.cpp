#include "CapturedStdout.h"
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
    // A file of the scratch root, named by the process so that no two meet;
    // unlinked at once, so that none is left behind however the process ends.
    const std::string file = test_scratch_root() + "/stdout." + std::to_string(getpid());
    fCapture = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fCapture < 0 || unlink(file.c_str()) != 0)
        Abandon(file.c_str());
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
    std::string text = Read();
    close(fCapture);
    fCapture = -1;
    return text;
}

std::string CapturedStdout::Drain()
{
    if (fSaved < 0)
        return "";
    fflush(stdout);
    std::string text = Read();
    // Descriptor 1 shares the file's offset: both start again at 0.
    if (ftruncate(fCapture, 0) != 0 || lseek(fCapture, 0, SEEK_SET) != 0)
        Abandon("ftruncate");
    return text;
}

std::string CapturedStdout::Read() const
{
    std::string text;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fCapture, chunk, sizeof(chunk), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Abandon("pread");
        if (got == 0)
            return text;
        text.append(chunk, static_cast<size_t>(got));
        at += got;
    }
}

}  // namespace gftest
