/*
 * Finds and sets an entry's attributes by scanning them in file order, comparing names case and
 * all.
 */
#include "NetscapeEntry.h"

const std::string& NetscapeEntry::Attribute(const char* name) const
{
    // Static, since a reference to it is returned.
    static const std::string kNone;
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return value;
    }
    return kNone;
}

void NetscapeEntry::SetAttribute(const char* name, const std::string& value)
{
    for (auto& [key, old] : attributes) {
        if (key == name) {
            old = value;
            return;
        }
    }
    attributes.emplace_back(name, value);
}
