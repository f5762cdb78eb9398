/*
 * Lays out a store on disk in two passes: first the whole folder tree, then the bookmarks, dealt
 * to the folders by index. The folder paths are kept as one list with the root at 0, and both
 * writers pick a bookmark's folder from it by number. The first failure ends the run and comes
 * back as text, leaving on disk whatever was already written.
 */
#include "StoreGenerator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

namespace {

constexpr int32 kBranching = 10;

// Folder k (1-based) lies in folder (k - 1) / kBranching; 0 is the store's root.
std::vector<std::string> FolderPaths(const std::string& root, int32 folders)
{
    // A parent's number is always below its child's, so its path is already in the list when the
    // child needs it: folder 10 gives 9 / 10 = 0, the root, and folder 11 gives 10 / 10 = 1,
    // Folder 1.
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(folders) + 1);
    paths.push_back(root);
    for (int32 k = 1; k <= folders; k++) {
        std::string path = paths[static_cast<size_t>((k - 1) / kBranching)];
        path += "/Folder ";
        path += std::to_string(k);
        paths.push_back(std::move(path));
    }
    return paths;
}

std::string Url(int32 index)
{
    // The index in the page name keeps the addresses distinct; index 100 gives
    // section/3/page-100.html.
    return "https://www.example.org/section/" + std::to_string(index % 97) + "/page-"
        + std::to_string(index) + ".html";
}

std::string Failure(const std::string& what, const std::string& path, status_t status)
{
    return what + " " + path + ": " + std::strerror(status);
}

// Makes the folder tree; returns the folder paths, root first.
std::string MakeFolders(const std::string& root, int32 folders, std::vector<std::string>* paths)
{
    *paths = FolderPaths(root, folders);
    BDirectory creator;
    for (const std::string& path : *paths) {
        status_t status = creator.CreateDirectory(path.c_str(), nullptr);
        if (status != B_OK)
            return Failure("cannot create folder", path, status);
    }
    return {};
}

struct StringAttr {
    const char* name;
    std::string value; // written with its NUL
};

} // namespace

std::string WriteNetPositiveStore(const std::string& root, const StoreShape& shape)
{
    std::vector<std::string> folders;
    if (std::string error = MakeFolders(root, shape.folders, &folders); !error.empty())
        return error;
    BDirectory creator;
    BNode node;
    for (int32 i = 0; i < shape.bookmarks; i++) {
        const std::string title = "Bookmark " + std::to_string(i);
        // Slot 0 is the root, so the 1 + keeps bookmarks out of it: with 3 folders, bookmark 4
        // goes to slot 2. shape.folders must be above zero, or the remainder divides by zero.
        const std::string path = folders[1 + i % shape.folders] + "/" + title;
        status_t status = creator.CreateFile(path.c_str(), nullptr, true);
        if (status == B_OK)
            status = node.SetTo(path.c_str());
        if (status != B_OK)
            return Failure("cannot create bookmark", path, status);
        const StringAttr attrs[] = {
            {"BEOS:TYPE", "application/x-vnd.Be-bookmark"},
            {"BEOS:PREF_APP", "application/x-vnd.Be-NPOS"},
            {"META:url", Url(i)},
            {"META:title", title},
        };
        for (const StringAttr& attr : attrs) {
            ssize_t written = node.WriteAttr(attr.name, B_STRING_TYPE, 0, attr.value.c_str(),
                attr.value.size() + 1);
            if (written < 0)
                return Failure(std::string("cannot write ") + attr.name + " of", path,
                    static_cast<status_t>(-written));
        }
    }
    return {};
}

std::string WriteExplorerStore(const std::string& root, const StoreShape& shape)
{
    std::vector<std::string> folders;
    if (std::string error = MakeFolders(root, shape.folders, &folders); !error.empty())
        return error;
    BFile file;
    for (int32 i = 0; i < shape.bookmarks; i++) {
        const std::string path
            = folders[1 + i % shape.folders] + "/Bookmark " + std::to_string(i) + ".url";
        const std::string content = "[InternetShortcut]\t\nURL=" + Url(i) + "\t\n";
        status_t status = file.SetTo(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        // A short write counts as a failure too, but has no status of its own, hence B_ERROR.
        if (status == B_OK && file.Write(content.data(), content.size())
                != static_cast<ssize_t>(content.size()))
            status = B_ERROR;
        if (status != B_OK)
            return Failure("cannot write", path, status);
    }
    // Each SetTo closes the file before it; the last one is closed here.
    file.Unset();
    return {};
}
