#pragma once
// Fixed-width, zero-terminated text fields: a text that does not fit is cut,
// by bytes, to the field's width less one. The rest of the field is zeroed, so
// a handler that later reads raw bytes over its start never exposes garbage.

#include <cstddef>
#include <cstring>

inline void set_field_text(char* field, size_t width, const char* text)
{
    const size_t length = text != nullptr ? strnlen(text, width - 1) : 0;
    if (length > 0)
        std::memcpy(field, text, length);
    std::memset(field + length, 0, width - length);
}

template <size_t Width>
inline void set_field_text(char (&field)[Width], const char* text)
{
    static_assert(Width > 0);
    set_field_text(field, Width, text);
}
