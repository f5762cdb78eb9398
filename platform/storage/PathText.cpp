/*
 * Turns path text into absolute and real paths for the storage classes. Joining, splitting and
 * cutting work on the text alone, while Absolute may ask for the current directory and Normalize
 * has realpath follow the links. Functions that can fail return a status or false and write their
 * result through a pointer.
 */
#include "PathText.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace storage_path {

status_t Absolute(const char* path, std::string* out)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    if (path[0] == '/') {
        out->assign(path);
        return B_OK;
    }
    // glibc sizes the buffer itself, so the current directory may be of any length.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    if (!cwd)
        return errno;
    *out = Join(cwd.get(), path);
    return B_OK;
}

// Stops at one character, so "/a//" becomes "/a" but "//" becomes "/" and not an empty string.
void DropTrailingSlashes(std::string* path)
{
    size_t end = path->size();
    while (end > 1 && (*path)[end - 1] == '/')
        end--;
    path->resize(end);
}

// Adds a slash only where dir has none at its end: "/" and "x" give "/x", "/a" and "x" give
// "/a/x". An empty dir counts as the root.
std::string Join(const std::string& dir, std::string_view leaf)
{
    std::string joined;
    joined.reserve(dir.size() + 1 + leaf.size());
    joined = dir;
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined.append(leaf);
    return joined;
}

namespace {

// Runs of slashes yield no empty parts: "/a//b/" gives "a" and "b". The views point into path,
// which must outlive them.
std::vector<std::string_view> Components(const std::string& path)
{
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > pos)
            parts.emplace_back(path.data() + pos, slash - pos);
        pos = slash + 1;
    }
    return parts;
}

// The real path of a folder; "/." makes realpath insist that it is one.
status_t RealFolder(const std::string& folder, std::string* out)
{
    std::string probe = Join(folder, ".");
    std::unique_ptr<char, decltype(&std::free)> real(realpath(probe.c_str(), nullptr), &std::free);
    if (!real)
        return errno;
    out->assign(real.get());
    return B_OK;
}

} // namespace

// Resolves everything but the last component, which may be a link or not exist at all. If "/tmp/l"
// links to "/var", "/tmp/l/x" becomes "/var/x".
status_t Normalize(const std::string& absolute, std::string* out)
{
    std::vector<std::string_view> parts = Components(absolute);
    if (parts.empty()) {
        out->assign("/");
        return B_OK;
    }
    // "." and ".." name a folder, not an entry in one, so they cannot be kept as a leaf and the
    // whole path is resolved.
    std::string_view leaf = parts.back();
    if (leaf == "." || leaf == "..")
        return RealFolder(absolute, out);

    std::string folder = "/";
    for (size_t i = 0; i + 1 < parts.size(); i++) {
        folder.append(parts[i]);
        folder += '/';
    }
    std::string realFolder;
    if (status_t status = RealFolder(folder, &realFolder); status != B_OK)
        return status;
    *out = Join(realFolder, leaf);
    return B_OK;
}

// Gives a view into path, empty when path ends in a slash, and the whole text when it has none.
std::string_view Leaf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return std::string_view(path).substr(slash + 1);
}

// "/a/b/" gives "/a", and "/a" gives "/". The root and a bare name have no parent here: the result
// is false and out is untouched.
bool Parent(const std::string& path, std::string* out)
{
    std::string text = path;
    DropTrailingSlashes(&text);
    size_t slash = text.rfind('/');
    if (text == "/" || slash == std::string::npos)
        return false;
    text.resize(slash == 0 ? 1 : slash);
    // The cut may leave slashes behind: "/a//b" is "/a/" at this point.
    DropTrailingSlashes(&text);
    *out = std::move(text);
    return true;
}

} // namespace storage_path
