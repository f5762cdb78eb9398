#pragma once
// Fixed-width, zero-terminated text fields: a text that does not fit is cut
// to the field's width less one, never inside a UTF-8 character (bytes that
// are not UTF-8 are cut where they stand). The rest of the field is zeroed,
// so a handler that later reads raw bytes over its start never exposes garbage.

#include <cstddef>
#include <cstring>

// How many of the bytes of `text` (zero-terminated) a cut to at most `max`
// bytes keeps: where the cut would fall inside a well-formed UTF-8
// character, it falls in front of that character instead.
inline size_t field_cut_length(const char* text, size_t max)
{
    const size_t length = text != nullptr ? strnlen(text, max + 1) : 0;
    if (length <= max)
        return length;
    auto byte = [text](size_t at) { return static_cast<unsigned char>(text[at]); };
    // text[max] is the first byte cut off; if it continues a character, find its lead.
    size_t start = max;
    while (start > 0 && max - start < 3 && (byte(start) & 0xC0) == 0x80)
        start--;
    if (start == max)
        return max;
    const unsigned lead = byte(start);
    const size_t size = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF               ? 3
        : lead >= 0xF0 && lead <= 0xF4               ? 4
                                                     : 0;
    if (size == 0 || start + size <= max)
        return max;
    // The whole character must be there; the text's NUL ends the look.
    for (size_t k = 1; k < size; k++) {
        if ((byte(start + k) & 0xC0) != 0x80)
            return max;
    }
    return start;
}

inline void set_field_text(char* field, size_t width, const char* text)
{
    const size_t length = field_cut_length(text, width - 1);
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
