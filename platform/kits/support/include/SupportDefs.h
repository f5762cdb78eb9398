#pragma once
// Basic integer and status types shared by every kit.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;    // B_OK or one of the codes in Errors.h
typedef uint32 type_code;  // four-character attribute type code
typedef int32 thread_id;
typedef int64 bigtime_t;  // microseconds
