/*
 * Finds a user's default Firefox profile by reading the ini files under a home folder.
 * FindDefaultFirefoxProfile tries the roots in order and takes the first for which DefaultOfRoot
 * gives a folder. Within a root, sections naming an installation's default come before the older
 * profile sections. Paths from an ini file go through Resolve and count only when the folder
 * exists.
 */
#include "FirefoxProfiles.h"

#include <glib.h>
#include <memory>
#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// Null when the file is missing, unreadable or malformed; GLib's error is dropped, so callers
// can't tell these apart.
KeyFile LoadIni(const std::string& path)
{
    KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr))
        return nullptr;
    return file;
}

// A missing key and an empty value both give an empty string. GLib hands over a copy, freed here.
std::string Value(GKeyFile* file, const char* group, const char* key)
{
    gchar* value = g_key_file_get_string(file, group, key, nullptr);
    if (value == nullptr)
        return {};
    std::string text(value);
    g_free(value);
    return text;
}

std::vector<std::string> Groups(GKeyFile* file)
{
    std::vector<std::string> names;
    gchar** groups = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groups; group != nullptr && *group != nullptr; group++)
        names.emplace_back(*group);
    g_strfreev(groups);
    return names;
}

// An [Install…] section's Default is a path relative to the root, or absolute.
std::string Resolve(const std::string& root, const std::string& path, bool relative)
{
    if (path.empty())
        return {};
    return relative || path[0] != '/' ? root + "/" + path : path;
}

std::optional<std::string> InstallDefault(const std::string& root, GKeyFile* file)
{
    if (file == nullptr)
        return std::nullopt;
    for (const std::string& group : Groups(file)) {
        // Matches both spellings of an installation's section: "InstallAB12" by its prefix, and
        // "AB12" because it holds nothing but hex digits. "Profile0" and "General" match neither.
        const bool install = group.rfind("Install", 0) == 0
            || group.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
        if (!install)
            continue;
        const std::string folder = Resolve(root, Value(file, group.c_str(), "Default"), true);
        if (!folder.empty() && IsFolder(folder))
            return folder;
    }
    return std::nullopt;
}

std::optional<std::string> DefaultOfRoot(const std::string& root)
{
    // Firefox since version 67 keeps one default per installation, in
    // installs.ini and in profiles.ini's [Install…] sections.
    const KeyFile installs = LoadIni(root + "/installs.ini");
    if (auto folder = InstallDefault(root, installs.get()))
        return folder;
    const KeyFile profiles = LoadIni(root + "/profiles.ini");
    if (profiles == nullptr)
        return std::nullopt;
    if (auto folder = InstallDefault(root, profiles.get()))
        return folder;
    std::vector<std::string> folders;
    std::optional<std::string> marked;
    for (const std::string& group : Groups(profiles.get())) {
        if (group.rfind("Profile", 0) != 0)
            continue;
        // Only a literal "0" makes the path absolute: a missing IsRelative reads as empty and so
        // counts as relative.
        const std::string folder = Resolve(root, Value(profiles.get(), group.c_str(), "Path"),
            Value(profiles.get(), group.c_str(), "IsRelative") != "0");
        // Entries whose folder is gone are dropped before the count below, so two listed profiles
        // with one deleted still leave a single choice.
        if (folder.empty() || !IsFolder(folder))
            continue;
        folders.push_back(folder);
        if (!marked && Value(profiles.get(), group.c_str(), "Default") == "1")
            marked = folder;
    }
    if (marked)
        return marked;
    // Several profiles with none marked are no answer; the caller then goes on to the next root.
    if (folders.size() == 1)
        return folders.front();
    return std::nullopt;
}

}  // namespace

std::vector<std::string> FirefoxProfileRoots(const std::string& home)
{
    return { home + "/.mozilla/firefox", home + "/.var/app/org.mozilla.firefox/.mozilla/firefox",
        home + "/snap/firefox/common/.mozilla/firefox" };
}

std::optional<std::string> FindDefaultFirefoxProfile(const std::string& home)
{
    for (const std::string& root : FirefoxProfileRoots(home)) {
        if (auto folder = DefaultOfRoot(root))
            return folder;
    }
    return std::nullopt;
}

std::string PlacesDatabaseOf(const std::string& chosen)
{
    if (IsFolder(chosen))
        return chosen + "/places.sqlite";
    // A path that doesn't exist also comes back unchanged, so the failure shows when it is read.
    return chosen;
}
