#pragma once
// Limits, node kinds and open modes shared by the storage classes.

#include <SupportDefs.h>

enum {
    B_FILE_NAME_LENGTH = 256,   // one path component with its terminating NUL
    B_PATH_NAME_LENGTH = 4096,  // what a single system call accepts (PATH_MAX)
    B_ATTR_NAME_LENGTH = 256,   // one attribute name with its terminating NUL
    B_MIME_TYPE_LENGTH = 256,
};

enum node_flavor {
    B_FILE_NODE = 0x01,
    B_SYMLINK_NODE = 0x02,
    B_DIRECTORY_NODE = 0x04,
    B_ANY_NODE = 0x07,
};

// Open modes of BFile: one access mode, or'ed with any of the flags.
enum : uint32 {
    B_READ_ONLY = 0x0000,
    B_WRITE_ONLY = 0x0001,
    B_READ_WRITE = 0x0002,
    B_ACCESS_MODE_MASK = 0x0003,

    B_FAIL_IF_EXISTS = 0x0100,  // with B_CREATE_FILE: an existing name is an error
    B_CREATE_FILE = 0x0200,     // create the file when it does not exist
    B_ERASE_FILE = 0x0400,      // cut an existing file to zero bytes
    B_OPEN_AT_END = 0x0800,     // every write goes to the end of the file
};
