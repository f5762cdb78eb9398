#pragma once
// Text helpers the single-file stores share.

#include <string>
#include <string_view>

// The bytes of a file in windows-1252 (the 8-bit charset old Windows and Linux
// browsers wrote), in UTF-8; a byte the charset leaves unmapped becomes U+FFFD.
std::string Windows1252ToUtf8(std::string_view bytes);

// True for a non-empty run of ASCII digits, the form of a record's dates.
bool IsDecimalCount(std::string_view text);

bool IsBlank(std::string_view text);
