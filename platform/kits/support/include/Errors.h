#pragma once
// Status codes. Every error code is the matching POSIX errno value, so the C
// library's strerror() gives the system's own text for it.

#include <cerrno>

#include "SupportDefs.h"

enum : status_t {
    B_OK = 0,
    B_ERROR = EIO,
    B_NO_MEMORY = ENOMEM,
    B_BAD_VALUE = EINVAL,
    B_NO_INIT = EBADFD,  // an object that was never set up
    B_NOT_ALLOWED = EPERM,
    B_PERMISSION_DENIED = EACCES,
    B_TIMED_OUT = ETIMEDOUT,
    B_INTERRUPTED = EINTR,
    B_WOULD_BLOCK = EWOULDBLOCK,
    B_BUSY = EBUSY,
    B_BAD_INDEX = ERANGE,
    B_BAD_THREAD_ID = ESRCH,
    B_BAD_PORT_ID = EBADF,
    B_NAME_NOT_FOUND = ENOENT,
    B_UNSUPPORTED = ENOTSUP,

    B_ENTRY_NOT_FOUND = ENOENT,
    B_FILE_EXISTS = EEXIST,
    B_NAME_TOO_LONG = ENAMETOOLONG,
    B_NOT_A_DIRECTORY = ENOTDIR,
    B_IS_A_DIRECTORY = EISDIR,
    B_DIRECTORY_NOT_EMPTY = ENOTEMPTY,
    B_DEVICE_FULL = ENOSPC,
    B_READ_ONLY_DEVICE = EROFS,
    B_LINK_LIMIT = ELOOP,
    B_BUFFER_OVERFLOW = EOVERFLOW,
    B_CROSS_DEVICE_LINK = EXDEV,
    B_FILE_ERROR = EBADF,
};
