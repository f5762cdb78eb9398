#pragma once
// Attribute names as user extended attribute names: "user.haiku." + the name
// with '%' written "%%" and '/' written "%\" (the layout other tools read).

#include <string>
#include <string_view>

namespace attr_name {

inline constexpr std::string_view kPrefix = "user.haiku.";

std::string ToXattr(std::string_view name);
// False when xattr is not one of ours.
bool FromXattr(std::string_view xattr, std::string* name);

}  // namespace attr_name
