#pragma once
// Opening entries below an open folder without ever leaving it: no absolute
// path, no "..", and no symbolic link at any component, the last included.
// Private to the storage classes.

#include <string>
#include <sys/types.h>

#include <Errors.h>

namespace storage_fd {

// openat() of `relative` below the folder `dirFd` with `flags` (O_NOFOLLOW
// and O_CLOEXEC are added) and `mode` for a file it creates. A link at any
// component gives ELOOP, a way out of the folder EXDEV. The descriptor, or -1
// with errno set.
int OpenBeneath(int dirFd, const char* relative, int flags, mode_t mode = 0);

// The same by one openat per component, each with O_NOFOLLOW: what
// OpenBeneath falls back to where the kernel has no openat2.
int OpenBeneathByComponents(int dirFd, const char* relative, int flags, mode_t mode = 0);

// Splits `relative` into its folder part and its last component, and opens
// the folder part below dirFd as OpenBeneath does. *parentFd is dirFd itself
// (not to be closed) for a single component, else a new descriptor that the
// caller closes. B_OK, or the error.
status_t OpenParentBeneath(int dirFd, const char* relative, int* parentFd, std::string* leaf);

// The hidden name of a file made unnamed where the file system cannot make
// unnamed files: kTemporaryPrefix, 16 hex digits, kTemporarySuffix.
inline constexpr char kTemporaryPrefix[] = ".gleanfold-";
inline constexpr char kTemporarySuffix[] = ".tmp";
bool IsTemporaryName(const std::string& name);

// Closes fd unless it is `keep`.
void CloseUnless(int fd, int keep);

// The path that the descriptor's folder or file has now, as the kernel tells
// it ("" when it cannot).
std::string DescriptorPath(int fd);

}  // namespace storage_fd
