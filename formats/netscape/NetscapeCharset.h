#pragma once
// The bytes of a bookmark file turned into UTF-8, and text made valid UTF-8
// for writing one.

#include <string>
#include <string_view>

// The file's text in UTF-8: decoded by its byte-order mark if it has one, else
// by the charset its META declares, else as UTF-8 when the bytes are valid
// UTF-8 and as windows-1252 otherwise. Bytes the charset cannot map become
// U+FFFD.
std::string DecodeBookmarkBytes(std::string_view bytes);

// The charset label a META element in the first few kilobytes declares,
// lower-cased; "" when there is none.
std::string DeclaredCharset(std::string_view bytes);

bool IsValidUtf8(std::string_view text);

// Converts with iconv, every byte it cannot map giving U+FFFD; false when
// iconv does not know the charset.
bool ConvertToUtf8(std::string_view bytes, const char* charset, std::string* out);

// The text with every byte that is not part of a valid UTF-8 sequence taken
// as windows-1252 (old Windows names), so the result is valid UTF-8.
std::string ValidUtf8(std::string_view text);
