/*
 * Works on path text for the storage classes, in two layers. Absolute(), Join(), Leaf(), Parent()
 * and DropTrailingSlashes() only edit strings, apart from a lookup of the current directory.
 * Normalize() and RealFolder() ask the file system, splitting a path into components and following
 * links by way of ReadLink(). Functions returning a status or bool write their output only on
 * success.
 */
#include "PathText.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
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

void DropTrailingSlashes(std::string* path)
{
    size_t end = path->size();
    // Stops at one character, so "///" becomes "/" and an empty string stays empty.
    while (end > 1 && (*path)[end - 1] == '/')
        end--;
    path->resize(end);
}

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

// Skips empty components but keeps "." and "..": "//a/./b" gives "a", "." and "b". The views point
// into path, which must outlive them.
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

// Linux gives up after this many links in one lookup, and so do we.
constexpr int kMaxLinkHops = 40;

}  // namespace

status_t ReadLink(const std::string& path, off_t sizeHint, std::string* target)
{
    // One byte more than the hint, so that a correct hint leaves a byte free and the first read is
    // enough. Links in /proc report size 0 and start with 256.
    size_t size = sizeHint > 0 ? static_cast<size_t>(sizeHint) + 1 : 256;
    for (;;) {
        std::string buffer(size, '\0');
        ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        // readlink() cuts a long target without an error, so a full buffer may hold only part of
        // it. A target of 300 bytes fills 256, then fits into 512.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            *target = std::move(buffer);
            return B_OK;
        }
        size *= 2;
    }
}

namespace {

// Pushes the components in reverse, so that the first one lies on top of the stack and is handled
// next.
void PushComponents(const std::string& path, std::vector<std::string>* pending)
{
    std::vector<std::string_view> parts = Components(path);
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        pending->emplace_back(*part);
}

}  // namespace

// Resolves one component at a time, as the kernel would, so that any folder
// the kernel can reach is resolved (the C library's realpath stumbles near
// PATH_MAX).
status_t RealFolder(const std::string& absolute, std::string* out)
{
    // While "/a/l/c" is resolved with l a link to "../b", resolved goes from "/a" to "" to "/b" to
    // "/b/c": the target's components go on top of the "c" still waiting.
    std::vector<std::string> pending;  // a stack: next component last
    PushComponents(absolute, &pending);
    std::string resolved;  // "" stands for "/"
    int hops = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            // Cutting the text is right because resolved never contains a link. At the root there
            // is no slash to find, so ".." stays there.
            resolved.resize(resolved.rfind('/') == std::string::npos ? 0 : resolved.rfind('/'));
            continue;
        }
        std::string candidate = resolved + "/" + part;
        struct stat st;
        if (lstat(candidate.c_str(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            // Counted over the whole path, so a loop of links ends at the 41st.
            if (++hops > kMaxLinkHops)
                return B_LINK_LIMIT;
            std::string target;
            if (status_t status = ReadLink(candidate, st.st_size, &target); status != B_OK)
                return status;
            if (target.empty())
                return B_ENTRY_NOT_FOUND;
            // A relative target counts from the folder holding the link, which resolved still
            // names; an absolute one starts again at the root.
            if (target[0] == '/')
                resolved.clear();
            PushComponents(target, &pending);
            continue;
        }
        // Applies to the last component too, and to one followed by "..", so "/a/file/.." fails
        // instead of giving "/a".
        if (!S_ISDIR(st.st_mode))
            return B_NOT_A_DIRECTORY;
        resolved = std::move(candidate);
    }
    *out = resolved.empty() ? std::string("/") : std::move(resolved);
    return B_OK;
}

status_t Normalize(const std::string& absolute, std::string* out)
{
    std::vector<std::string_view> parts = Components(absolute);
    if (parts.empty()) {
        // One character, not a copied literal: GCC 12 sees a copy from "/"
        // inlined here as possibly overlapping (-Wrestrict).
        out->assign(1, '/');
        return B_OK;
    }
    std::string_view leaf = parts.back();
    // These name a folder rather than an entry in one, so they cannot be kept as a leaf.
    if (leaf == "." || leaf == "..")
        return RealFolder(absolute, out);

    // Only the part before the leaf must exist. With plain folders, "/x//y/../f" resolves
    // "/x/y/../" to "/x" and gives "/x/f", whether or not f exists or is a link.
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

// The view points into path and must not outlive it. A path ending in a slash has an empty leaf.
std::string_view Leaf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return std::string_view(path).substr(slash + 1);
}

bool Parent(const std::string& path, std::string* out)
{
    std::string text = path;
    DropTrailingSlashes(&text);
    size_t slash = text.rfind('/');
    if (text == "/" || slash == std::string::npos)
        return false;
    // Keeps the slash when it is the root's: "/a" gives "/". For "/a//b" the cut leaves "/a/",
    // which the next line trims to "/a".
    text.resize(slash == 0 ? 1 : slash);
    DropTrailingSlashes(&text);
    *out = std::move(text);
    return true;
}

}  // namespace storage_path
