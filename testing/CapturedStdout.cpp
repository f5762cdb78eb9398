#include "CapturedStdout.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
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
    fMemory = memfd_create("gleanfold-stdout", MFD_CLOEXEC);
    if (fMemory < 0)
        Abandon("memfd_create");
    fSaved = dup(STDOUT_FILENO);
    if (fSaved < 0 || dup2(fMemory, STDOUT_FILENO) < 0)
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
    close(fMemory);
    fMemory = -1;
    return text;
}

std::string CapturedStdout::Drain()
{
    if (fSaved < 0)
        return "";
    fflush(stdout);
    std::string text = Read();
    // Descriptor 1 shares the memory file's offset: both start again at 0.
    if (ftruncate(fMemory, 0) != 0 || lseek(fMemory, 0, SEEK_SET) != 0)
        Abandon("ftruncate");
    return text;
}

std::string CapturedStdout::Read() const
{
    std::string text;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fMemory, chunk, sizeof(chunk), at);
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
