/*
 * Generates bookmark stores of a given shape through the storage classes. MakeFolders builds the
 * tree and keeps every folder open, then the bookmarks are dealt out to those folders in turn,
 * each written as attributes or as file content. Names and URLs depend only on the running number,
 * so equal shapes give equal stores. The first failure ends the work and is returned as text; an
 * empty text means success.
 */
#include "StoreGenerator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

namespace {

std::string Url(int32 index)
{
    // Index 100 gives section 3, as 100 % 97 is 3, and page 100. The page number keeps the URLs
    // distinct.
    return "https://www.example.org/section/" + std::to_string(index % 97) + "/page-"
        + std::to_string(index) + ".html";
}

std::string Failure(const std::string& what, const std::string& path, status_t status)
{
    return what + " " + path + ": " + std::strerror(status);
}

// Makes the folder tree; `folders` gets them open, root first. Folder k
// (1-based) lies in folder (k - 1) / branching.
std::string MakeFolders(const std::string& root, const StoreShape& shape,
    std::vector<std::unique_ptr<BDirectory>>* folders)
{
    BDirectory creator;
    // A root that exists already is used as it is, whereas an existing subfolder further down is
    // an error.
    if (status_t status = creator.CreateDirectory(root.c_str(), nullptr);
        status != B_OK && status != B_FILE_EXISTS)
        return Failure("cannot create folder", root, status);
    folders->clear();
    folders->push_back(std::make_unique<BDirectory>(root.c_str()));
    for (int32 k = 1; k <= shape.folders; k++) {
        // With a branching of 10, folders 1 to 10 lie in entry 0, the root, and folder 11 in entry
        // 1. The parent's entry is always lower than k, so it has been made by then. The branching
        // must not be 0.
        BDirectory* parent = (*folders)[static_cast<size_t>((k - 1) / shape.branching)].get();
        const std::string name = "Folder " + std::to_string(k);
        auto made = std::make_unique<BDirectory>();
        status_t status = parent->CreateDirectory(name.c_str(), made.get());
        if (status != B_OK)
            return Failure("cannot create folder", name, status);
        folders->push_back(std::move(made));
    }
    return {};
}

struct StringAttr {
    const char* name;
    std::string value;  // written with its NUL
};

}  // namespace

std::string WriteNetPositiveStore(const std::string& root, const StoreShape& shape)
{
    std::vector<std::unique_ptr<BDirectory>> folders;
    if (std::string error = MakeFolders(root, shape, &folders); !error.empty())
        return error;
    // One object serves for all files, so it holds just one of them open at a time.
    BFile file;
    for (int32 i = 0; i < shape.bookmarks; i++) {
        const std::string title = "Bookmark " + std::to_string(i);
        // The 1 skips the root, which gets no bookmarks. With 3 folders, bookmarks 0, 1, 2 and 3
        // go to folders 1, 2, 3 and 1. The shape needs at least one folder, or the remainder would
        // divide by zero.
        BDirectory* folder = folders[static_cast<size_t>(1 + i % shape.folders)].get();
        // The last argument makes an existing file of that name an error.
        status_t status = folder->CreateFile(title.c_str(), &file, true);
        if (status != B_OK)
            return Failure("cannot create bookmark", title, status);
        const StringAttr attrs[] = {
            { "BEOS:TYPE", "application/x-vnd.Be-bookmark" },
            { "BEOS:PREF_APP", "application/x-vnd.Be-NPOS" },
            { "META:url", Url(i) },
            { "META:title", title },
        };
        for (const StringAttr& attr : attrs) {
            // One byte more than the text, so that the NUL is stored with it.
            ssize_t written = file.WriteAttr(
                attr.name, B_STRING_TYPE, 0, attr.value.c_str(), attr.value.size() + 1);
            if (written < 0)
                return Failure(std::string("cannot write ") + attr.name + " of", title,
                    static_cast<status_t>(-written));
        }
    }
    // Closes the last file before the folders are released.
    file.Unset();
    return {};
}

std::string WriteExplorerStore(const std::string& root, const StoreShape& shape)
{
    std::vector<std::unique_ptr<BDirectory>> folders;
    if (std::string error = MakeFolders(root, shape, &folders); !error.empty())
        return error;
    BFile file;
    for (int32 i = 0; i < shape.bookmarks; i++) {
        const std::string name = "Bookmark " + std::to_string(i) + ".url";
        const std::string content = "[InternetShortcut]\t\nURL=" + Url(i) + "\t\n";
        // Dealt out in the same way as in the attribute store, so bookmark i is in the same folder
        // in both.
        BDirectory* folder = folders[static_cast<size_t>(1 + i % shape.folders)].get();
        status_t status
            = file.SetTo(folder, name.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
        // A short write brings no error code of its own, so any mismatch in length becomes
        // B_ERROR. The write is not tried if the file could not be created.
        if (status == B_OK
            && file.Write(content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            status = B_ERROR;
        if (status != B_OK)
            return Failure("cannot write", name, status);
    }
    file.Unset();
    return {};
}
