/*
 * Turns URL text into the values the merge writes to or looks up in the places store. The merge
 * calls FirefoxStoredUrl first and gives its result to the others, so the hash, origin and
 * reversed host all describe the same text. Nothing here keeps state, and malformed text yields a
 * plain result, not an error.
 */
#include "FirefoxUrls.h"

#include <algorithm>

namespace {

constexpr uint32 kGoldenRatio = 0x9E3779B9u;
constexpr size_t kLongestHashed = 1500;
constexpr size_t kSchemeSearched = 50;

// The bytes are taken unsigned, as Firefox hashes a URL's UTF-8.
uint32 HashBytes(std::string_view bytes)
{
    uint32 hash = 0;
    for (const char c : bytes) {
        const uint32 rotated = (hash << 5) | (hash >> 27);
        hash = kGoldenRatio * (rotated ^ static_cast<unsigned char>(c));
    }
    return hash;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

uint64 FirefoxUrlHash(std::string_view url)
{
    const uint64 whole = HashBytes(url.substr(0, kLongestHashed));
    const size_t colon = url.substr(0, kSchemeSearched).find(':');
    if (colon == std::string_view::npos)
        return whole;
    // The whole hash is below 2^32, so the sum cannot carry into the scheme's bits, and the result
    // stays below 2^48, which fits the signed int64 the merge binds.
    return ((static_cast<uint64>(HashBytes(url.substr(0, colon))) & 0xFFFF) << 32) + whole;
}

std::string FirefoxStoredUrl(std::string_view url)
{
    std::string stored(url);
    const size_t colon = url.find(':');
    // In "a/b:C" the colon belongs to the path, so there is no scheme to lower.
    if (colon == std::string_view::npos
        || url.substr(0, colon).find_first_of("/?#") != std::string_view::npos)
        return stored;
    for (size_t at = 0; at < colon; at++)
        stored[at] = Lower(stored[at]);
    if (url.substr(colon + 1, 2) != "//")
        return stored;
    const size_t start = colon + 3;
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const std::string_view authority = url.substr(start, end - start);
    // The last '@' ends the user information, whose case matters and is kept.
    const size_t at = authority.rfind('@');
    const size_t host = start + (at == std::string_view::npos ? 0 : at + 1);
    // One non-ASCII byte leaves the whole host as given; the scheme is already lowered.
    for (size_t i = host; i < end; i++) {
        if (static_cast<unsigned char>(url[i]) >= 0x80)
            return stored;
    }
    for (size_t i = host; i < end; i++)
        stored[i] = Lower(stored[i]);
    return stored;
}

FirefoxOrigin FirefoxOriginOf(std::string_view url)
{
    FirefoxOrigin origin;
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return origin;
    size_t rest = colon + 1;
    if (url.substr(rest, 2) == "//")
        rest += 2;
    // The prefix keeps the case it is given.
    origin.prefix = std::string(url.substr(0, rest));
    std::string_view host = url.substr(rest);
    host = host.substr(0, std::min(host.find_first_of("/?#"), host.size()));
    const size_t at = host.rfind('@');
    if (at != std::string_view::npos)
        host.remove_prefix(at + 1);
    origin.host.reserve(host.size());
    for (const char c : host)
        origin.host.push_back(Lower(c));
    return origin;
}

std::string FirefoxReversedHost(std::string_view url)
{
    const FirefoxOrigin origin = FirefoxOriginOf(url);
    if (origin.prefix.size() < 2 || origin.prefix.compare(origin.prefix.size() - 2, 2, "//") != 0)
        return ".";
    std::string reversed(origin.host.rbegin(), origin.host.rend());
    reversed.push_back('.');
    return reversed;
}
