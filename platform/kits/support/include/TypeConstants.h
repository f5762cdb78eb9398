/*
 * Packs four characters per code: GCC makes 'CSTR' 0x43535452.
 */
#pragma once
// Attribute type codes.

#include "SupportDefs.h"

enum : type_code {
    B_STRING_TYPE = 'CSTR',
    B_MIME_STRING_TYPE = 'MIMS',
    B_RAW_TYPE = 'RAWT',
    B_INT32_TYPE = 'LONG',
    B_REF_TYPE = 'RREF',
};
