/*
 * Gives a bookmark without a visible title a name made from its URL. The title is tested by
 * stripping blanks from its front; if nothing is left, the URL is tidied and cut down to host and
 * path. A URL without "//" after its scheme, or without a host, is kept whole in its tidied form.
 */
#include "UrlNames.h"

#include "Bookmark.h"

namespace {

bool IsAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the blank character at the start of `text`, or 0.
size_t BlankAt(std::string_view text)
{
    if (text.empty())
        return 0;
    if (IsAsciiSpace(static_cast<unsigned char>(text[0])))
        return 1;
    if (text.starts_with("\xc2\xa0"))
        return 2;  // no-break space
    if (text.starts_with("\xe3\x80\x80"))
        return 3;  // ideographic space
    return 0;
}

size_t SchemeLength(std::string_view url)
{
    if (url.empty() || !((url[0] >= 'a' && url[0] <= 'z') || (url[0] >= 'A' && url[0] <= 'Z')))
        return 0;
    for (size_t i = 1; i < url.size(); i++) {
        const char c = url[i];
        if (c == ':')
            return i;
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!allowed)
            return 0;
    }
    return 0;
}

// Runs of white space and control characters as one space, none at the ends.
std::string Tidied(std::string_view text)
{
    std::string tidy;
    tidy.reserve(text.size());
    bool gap = false;
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below a space and get
        // dropped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f) {
            // Stays false until something is written, so leading blanks vanish; a trailing gap is
            // never written out.
            gap = !tidy.empty();
            continue;
        }
        if (gap)
            tidy += ' ';
        gap = false;
        tidy += c;
    }
    return tidy;
}

}  // namespace

bool is_blank_title(std::string_view title)
{
    while (const size_t blank = BlankAt(title))
        title.remove_prefix(blank);
    return title.empty();
}

std::string url_name(std::string_view url)
{
    const std::string whole = Tidied(url);
    const std::string_view text = whole;
    const size_t scheme = SchemeLength(text);
    if (scheme == 0 || text.substr(scheme + 1, 2) != "//")
        return whole;
    const std::string_view rest = text.substr(scheme + 3);
    const size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, authorityEnd);
    // A user and password name no place, and a password has no place in a name.
    if (const size_t at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    if (host.empty())
        return whole;
    std::string_view path;
    if (authorityEnd != std::string_view::npos) {
        path = rest.substr(authorityEnd);
        path = path.substr(0, path.find_first_of("?#"));
    }
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    std::string name(host);
    name.append(path);
    return name;
}

// The result points into the record or into `made`, so it lasts only while that one is unchanged.
const char* shown_title(const Bookmark& record, std::string& made)
{
    if (record.isDir || !is_blank_title(record.title))
        return record.title;
    made = url_name(record.url);
    return made.c_str();
}
