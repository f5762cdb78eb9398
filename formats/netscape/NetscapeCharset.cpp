#include "NetscapeCharset.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <vector>

#include <gumbo.h>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// The HTML standard reads a declared charset no further into the file.
constexpr size_t kPrescanLength = 4096;

// Length of the valid UTF-8 sequence that starts text[at], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; i++) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

// True when the charset reads ASCII markup as ASCII, as every charset a browser
// takes from a META does. iconv knows more (UTF-32, UCS-2, UTF-7, EBCDIC), and
// these would read the file's own markup, its URLs' '+' among it, as other text.
bool ReadsAsciiAsAscii(const char* charset)
{
    constexpr std::string_view kProbe = "<DT><A HREF=\"http://a/?q=a+b-c&d=~e_f\">Az 09</A>\n";
    std::string out;
    return ConvertToUtf8(kProbe, charset, &out) && out == kProbe;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The HTML standard's extraction of a charset from a META's CONTENT text.
std::string CharsetFromContent(std::string_view content)
{
    const std::string lower = Lower(content);
    size_t at = 0;
    while ((at = lower.find("charset", at)) != std::string::npos) {
        at += 7;
        while (at < lower.size() && IsSpace(lower[at]))
            at++;
        if (at >= lower.size() || lower[at] != '=')
            continue;
        at++;
        while (at < lower.size() && IsSpace(lower[at]))
            at++;
        if (at >= lower.size())
            return "";
        if (lower[at] == '"' || lower[at] == '\'') {
            const size_t end = lower.find(lower[at], at + 1);
            return end == std::string::npos ? "" : lower.substr(at + 1, end - at - 1);
        }
        size_t end = at;
        while (end < lower.size() && !IsSpace(lower[end]) && lower[end] != ';')
            end++;
        return lower.substr(at, end - at);
    }
    return "";
}

std::string CharsetOfMeta(const GumboElement& meta)
{
    if (const GumboAttribute* charset = gumbo_get_attribute(&meta.attributes, "charset"))
        return Lower(charset->value);
    const GumboAttribute* equiv = gumbo_get_attribute(&meta.attributes, "http-equiv");
    const GumboAttribute* content = gumbo_get_attribute(&meta.attributes, "content");
    if (equiv == nullptr || content == nullptr || Lower(equiv->value) != "content-type")
        return "";
    return CharsetFromContent(content->value);
}

std::string FindMetaCharset(const GumboNode* root)
{
    std::vector<const GumboNode*> pending { root };
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& element = node->v.element;
        if (element.tag == GUMBO_TAG_META) {
            std::string charset = CharsetOfMeta(element);
            if (!charset.empty())
                return charset;
        }
        // Children go on in reverse, so the first META in the file is met first.
        for (unsigned i = element.children.length; i > 0; i--)
            pending.push_back(static_cast<const GumboNode*>(element.children.data[i - 1]));
    }
    return "";
}

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        begin++;
    while (end > begin && IsSpace(text[end - 1]))
        end--;
    return text.substr(begin, end - begin);
}

// The iconv name for a declared label; "" where the file is to be sniffed.
std::string IconvName(const std::string& label)
{
    // Browsers read every Latin-1 and ASCII label as windows-1252.
    static const char* const kWindows1252[]
        = { "iso-8859-1", "iso8859-1", "latin1", "l1", "iso_8859-1", "us-ascii", "ascii",
              "windows-1252", "cp1252", "x-cp1252", "cp819", "ibm819", "iso-ir-100" };
    for (const char* name : kWindows1252) {
        if (label == name)
            return "WINDOWS-1252";
    }
    // A META cannot declare UTF-16: its own bytes were read as ASCII.
    if (label.rfind("utf-16", 0) == 0 || label == "unicode")
        return "UTF-8";
    if (label == "x-mac-roman" || label == "mac")
        return "MACINTOSH";
    // Browsers' Shift_JIS is Windows' code page 932, which keeps '\\' and '~';
    // iconv's SHIFT_JIS reads them as yen sign and overline, breaking URLs.
    static const char* const kShiftJis[] = { "shift_jis", "shift-jis", "sjis", "x-sjis",
        "csshiftjis", "ms932", "ms_kanji", "windows-31j" };
    for (const char* name : kShiftJis) {
        if (label == name)
            return "CP932";
    }
    return label;
}

}  // namespace

bool ConvertToUtf8(std::string_view bytes, const char* charset, std::string* out)
{
    iconv_t converter = iconv_open("UTF-8", charset);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    out->clear();
    out->reserve(bytes.size() + bytes.size() / 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    std::array<char, 16384> buffer;
    while (inLeft > 0) {
        char* to = buffer.data();
        size_t toLeft = buffer.size();
        const size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
        out->append(buffer.data(), buffer.size() - toLeft);
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: an unmappable or cut-off sequence; step over one byte.
        out->append(kReplacement);
        in++;
        inLeft--;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return true;
}

std::string DeclaredCharset(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, kPrescanLength);
    // The parser reads any bytes; only the ASCII markup around the META matters here.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, head.data(), head.size());
    std::string charset = Trimmed(FindMetaCharset(output->root));
    gumbo_destroy_output(&options, output);
    return charset;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        // Markup is ASCII: eight bytes at a time while none has its top bit set.
        uint64_t word;
        if (at + sizeof(word) <= text.size()) {
            std::memcpy(&word, text.data() + at, sizeof(word));
            if ((word & 0x8080808080808080ull) == 0) {
                at += sizeof(word);
                continue;
            }
        }
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string ValidUtf8(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::string(text);
    // What each byte from 0x80 up stands for in windows-1252, asked of iconv once.
    static const std::array<std::string, 128> kHighBytes = [] {
        std::array<std::string, 128> table;
        for (size_t i = 0; i < table.size(); i++) {
            const char byte = static_cast<char>(0x80 + i);
            if (!ConvertToUtf8(std::string_view(&byte, 1), "WINDOWS-1252", &table[i]))
                table[i] = kReplacement;
        }
        return table;
    }();
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length > 0) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        // Only bytes from 0x80 up can fail to be UTF-8.
        out += kHighBytes[byte - 0x80];
        at++;
    }
    return out;
}

std::string DecodeBookmarkBytes(std::string_view bytes)
{
    std::string out;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        ConvertToUtf8(bytes.substr(3), "UTF-8", &out);
        return out;
    }
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        ConvertToUtf8(bytes.substr(2), "UTF-16LE", &out);
        return out;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        ConvertToUtf8(bytes.substr(2), "UTF-16BE", &out);
        return out;
    }
    const std::string declared = IconvName(DeclaredCharset(bytes));
    // What browsers write today needs no conversion.
    if ((declared.empty() || declared == "utf-8" || declared == "UTF-8") && IsValidUtf8(bytes))
        return std::string(bytes);
    if (!declared.empty() && ReadsAsciiAsAscii(declared.c_str())
        && ConvertToUtf8(bytes, declared.c_str(), &out))
        return out;
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    ConvertToUtf8(bytes, "WINDOWS-1252", &out);
    return out;
}
