#include "StoreText.h"

#include <array>
#include <cerrno>
#include <iconv.h>

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(bytes.size() + bytes.size() / 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    std::array<char, 16384> buffer;
    while (inLeft > 0) {
        char* to = buffer.data();
        size_t toLeft = buffer.size();
        const size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
        out.append(buffer.data(), buffer.size() - toLeft);
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // The five bytes windows-1252 leaves undefined.
        out.append("\xEF\xBF\xBD");
        in++;
        inLeft--;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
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
