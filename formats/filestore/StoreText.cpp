#include "StoreText.h"

#include "netscape/NetscapeCharset.h"

std::string Windows1252ToUtf8(std::string_view bytes)
{
    // The bookmark file's own conversion: the five bytes windows-1252 leaves
    // undefined become U+FFFD.
    std::string out;
    ConvertToUtf8(bytes, "WINDOWS-1252", &out);
    return out;
}

bool IsDecimalCount(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}
