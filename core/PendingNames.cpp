#include "PendingNames.h"

namespace {

// The part of a base that is compared: lower-cased, up to its first byte
// that is not ASCII.
std::string Key(const std::string& base)
{
    std::string key;
    for (const char byte : base) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            break;
        key += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
    }
    return key;
}

bool MayBeAShortName(const std::string& base)
{
    return base.find('~') != std::string::npos;
}

}  // namespace

void PendingNames::Add(const std::string& base)
{
    fKeys.insert(Key(base));
    fAnyShortName = fAnyShortName || MayBeAShortName(base);
}

void PendingNames::Clear()
{
    fKeys.clear();
    fAnyShortName = false;
}

bool PendingNames::MayMeet(const std::string& base) const
{
    if (fKeys.empty())
        return false;
    if (fAnyShortName || MayBeAShortName(base) || base.empty() || base.front() == '.')
        return true;
    const std::string key = Key(base);
    // A pending key that begins with this one (or equals it) ...
    const auto after = fKeys.lower_bound(key);
    if (after != fKeys.end() && after->compare(0, key.size(), key) == 0)
        return true;
    // ... or one that this key begins with.
    for (size_t length = 0; length < key.size(); length++) {
        if (fKeys.count(key.substr(0, length)) != 0)
            return true;
    }
    return false;
}
