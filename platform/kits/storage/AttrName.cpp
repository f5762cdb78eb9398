/*
 * Translates attribute names to extended attribute names and back, escaping so that FromXattr
 * undoes ToXattr exactly.
 */
#include "AttrName.h"

namespace attr_name {

// For example "a/b%" becomes "user.haiku.a%\b%%". Each escape adds one byte, so the reserve leaves
// room for four.
std::string ToXattr(std::string_view name)
{
    std::string xattr(kPrefix);
    xattr.reserve(kPrefix.size() + name.size() + 4);
    for (char c : name) {
        if (c == '%')
            xattr += "%%";
        else if (c == '/')
            xattr += "%\\";
        else
            xattr += c;
    }
    return xattr;
}

// A foreign prefix leaves name as it was. Both characters of an escape are stepped over together,
// so "%%\" gives "%\" and not "%/".
bool FromXattr(std::string_view xattr, std::string* name)
{
    if (xattr.substr(0, kPrefix.size()) != kPrefix)
        return false;
    std::string_view escaped = xattr.substr(kPrefix.size());
    name->clear();
    for (size_t i = 0; i < escaped.size(); i++) {
        char c = escaped[i];
        if (c == '%' && i + 1 < escaped.size()
            && (escaped[i + 1] == '%' || escaped[i + 1] == '\\')) {
            *name += escaped[i + 1] == '%' ? '%' : '/';
            i++;
        } else {
            *name += c;  // a stray '%' is taken literally
        }
    }
    return true;
}

}  // namespace attr_name
