#pragma once
// Fixed-width, zero-terminated text fields: a text that does not fit is cut
// to the field's width less one, never inside a UTF-8 character (bytes that
// are not UTF-8 are cut where they stand). The rest of the field is zeroed,
// so a handler that later reads raw bytes over its start never exposes garbage.

#include <cstddef>
#include <cstring>
#include <string_view>

// How many of the bytes of `text` a cut to at most `max` bytes keeps: where
// the cut would fall inside a well-formed UTF-8 character, it falls in front
// of that character instead. A NUL ends the text as the view's end does.
inline size_t field_cut_length(std::string_view text, size_t max)
{
    if (const size_t nul = text.substr(0, max + 1).find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    if (text.size() <= max)
        return text.size();
    auto byte = [text](size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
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

// The same for a zero-terminated text; the look goes no further than the
// longest character beyond the cut.
inline size_t field_cut_length(const char* text, size_t max)
{
    return text != nullptr ? field_cut_length(std::string_view(text, strnlen(text, max + 4)), max)
                           : 0;
}

inline void set_field_text(char* field, size_t width, std::string_view text)
{
    const size_t length = field_cut_length(text, width - 1);
    if (length > 0)
        std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, width - length);
}

inline void set_field_text(char* field, size_t width, const char* text)
{
    set_field_text(field, width,
        text != nullptr ? std::string_view(text, strnlen(text, width + 3)) : std::string_view());
}

template <size_t Width>
inline void set_field_text(char (&field)[Width], std::string_view text)
{
    static_assert(Width > 0);
    set_field_text(field, Width, text);
}

template <size_t Width>
inline void set_field_text(char (&field)[Width], const char* text)
{
    static_assert(Width > 0);
    set_field_text(field, Width, text);
}
