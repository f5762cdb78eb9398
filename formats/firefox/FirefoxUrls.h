#pragma once
// What Firefox's places code derives from a URL when it stores one: the hash
// it finds a URL by, the reversed host, and the origin's prefix and host.

#include <string>
#include <string_view>

#include <SupportDefs.h>

// moz_places.url_hash: the 32-bit golden-ratio hash of the URL's first 1,500
// bytes, with the low 16 bits of the same hash of its scheme (the text before
// a ':' in the first 50 bytes) above them.
uint64 FirefoxUrlHash(std::string_view url);

// The URL as Firefox stores it, as far as this code canonicalizes: scheme and
// an ASCII host in lower case. Firefox finds a page by the exact text, so a
// bookmark stored otherwise would not be the page a visit finds. IDN hosts,
// percent-encoding and paths are left as given.
std::string FirefoxStoredUrl(std::string_view url);

struct FirefoxOrigin {
    std::string prefix;  // "https://", "file://", "javascript:"
    std::string host;    // lower-cased, with its port, without user information
};
FirefoxOrigin FirefoxOriginOf(std::string_view url);

// moz_places.rev_host: the origin's host reversed, with a '.' after it ("." alone without one).
std::string FirefoxReversedHost(std::string_view url);
