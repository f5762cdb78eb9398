#pragma once
// Cutting a text to a number of bytes without splitting a UTF-8 character
// (bytes that are not UTF-8 are cut where they stand), for the one place a
// text must be cut: a name in the file system, which holds at most 255 bytes.
// Records, attributes and bookmark files keep their texts whole.

#include <cstddef>
#include <cstring>
#include <string_view>

// How many of the bytes of `text` a cut to at most `max` bytes keeps: where
// the cut would fall inside a well-formed UTF-8 character, it falls in front
// of that character instead. A NUL ends the text as the view's end does.
inline size_t utf8_cut_length(std::string_view text, size_t max)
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
inline size_t utf8_cut_length(const char* text, size_t max)
{
    return text != nullptr ? utf8_cut_length(std::string_view(text, strnlen(text, max + 4)), max)
                           : 0;
}

// A record's title as one file name of at most `max` bytes: a longer title
// is cut at a whole character and loses the spaces and dots the cut left at
// its end (Windows drops them from a name, and they read as a mistake).
inline std::string_view cut_file_name(std::string_view title, size_t max)
{
    if (title.size() <= max)
        return title;
    std::string_view name = title.substr(0, utf8_cut_length(title, max));
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.remove_suffix(1);
    return name;
}
