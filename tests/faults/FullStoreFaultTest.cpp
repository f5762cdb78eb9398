// The stores kept in one file or profile, written on a file system that fills
// during the write: one alert naming the store and the system's reason, the
// old store as it was, nothing half-written beside it, and the next export,
// once there is room, writes everything.
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ImportExportHandler.h>
#include <Path.h>
#include <Stores.h>

#include "FaultKit.h"
#include "firefox/FirefoxTestKit.h"

using namespace gftest;
namespace fs = std::filesystem;

namespace {

struct FullStore {
    int32 code;
    const char* name;
    // The location a user chooses in a new folder (made ready for the store).
    std::string (*location)(const std::string& folder);
    const char* reasonText;  // what the alert says of the cause
};

std::string PlacesIn(const std::string& folder)
{
    MakeEmptyPlaces(folder);
    return folder;
}

const FullStore kStores[] = {
    { BROWSER_FIREFOX, "Firefox", PlacesIn, "disk is full" },
    { BROWSER_CHROMIUM, "Chromium", [](const std::string& folder) { return folder; },
        "No space left on device" },
    { BROWSER_OPERA, "Opera", [](const std::string& folder) { return folder + "/bookmarks.adr"; },
        "No space left on device" },
    { BROWSER_XBEL, "XBEL", [](const std::string& folder) { return folder + "/bookmarks.xml"; },
        "No space left on device" },
};

constexpr const char* kFiller = ".filler";

// Every file below the folder by its path there, with its bytes; the filler left out.
std::map<std::string, std::string> Files(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != kFiller)
            files[fs::relative(entry.path(), folder).string()] = read_file(entry.path().string());
    }
    return files;
}

// Takes all the free space of the folder's file system but `room` bytes; the filler's path.
std::string Fill(const std::string& folder, uint64 room)
{
    const std::string filler = folder + "/" + kFiller;
    struct statvfs space { };
    if (statvfs(folder.c_str(), &space) != 0)
        return "";
    const uint64 free = uint64(space.f_bavail) * space.f_frsize;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'f');
    for (uint64 written = 0; written + room < free; written += block.size()) {
        if (::write(fd, block.data(), block.size()) <= 0)
            break;
    }
    ::close(fd);
    return filler;
}

// A copy is the same store as the original: the same bytes, or for a
// database (copied page by page) the same tree.
bool SameStore(const std::string& copy, const std::string& original)
{
    if (!original.ends_with(".sqlite"))
        return read_file(copy) == read_file(original);
    FirefoxTree a, b;
    return ReadFirefoxPlaces(copy, &a).Ok() && ReadFirefoxPlaces(original, &b).Ok()
        && Outline(a) == Outline(b);
}

class FullStoreFault : public FaultTest {
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        if (!is_root())
            GTEST_SKIP() << "needs root to mount a small tmpfs that can be filled";
        // The mounts live in a namespace of this thread's own, which does all
        // of the test's file work: nothing is left mounted, however it ends.
        // Where the root's propagation cannot be made private (a chroot, whose
        // root is no mount) they are made as the other fault tests make
        // theirs, and a crashed run's are removed by the next (FaultTest).
        if (unshare(CLONE_NEWNS) == 0)
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    }

    bool Export(int32 code, const std::string& location)
    {
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        return handler->Export(&path);
    }

    // The store's records as "level title url" lines.
    std::vector<std::string> Read(int32 code, const std::string& location)
    {
        ClearRecords();
        std::unique_ptr<ImportExportHandler> handler = make_store_handler(code);
        BPath path(location.c_str(), nullptr, false);
        CapturedStdout out;
        EXPECT_TRUE(handler->Import(&path));
        std::vector<std::string> lines;
        for (const Bookmark* record : Records()) {
            lines.push_back(
                std::to_string(record->level) + " " + record->title + " " + record->url);
        }
        return lines;
    }

    // More than the room left: a few hundred KB of bookmarks.
    void AddMany()
    {
        ClearRecords();
        Add("Bulk", "", true, 0);
        for (int i = 0; i < 3000; i++) {
            const std::string n = std::to_string(i);
            Add(("Bookmark " + n + " of the bulk").c_str(),
                ("https://bulk.example/" + n + "/" + std::string(120, 'p')).c_str(), false, 1);
        }
    }
};

TEST_F(FullStoreFault, AStoreThatFillsIsToldOnceAndStaysAsItWas)
{
    for (const FullStore& store : kStores) {
        // No room at all, then room for the copy of the old store but not for the new one.
        for (const bool roomForCopy : { false, true }) {
            SCOPED_TRACE(std::string(store.name) + (roomForCopy ? ", room for a copy" : ""));
            const std::string folder
                = At(std::string("full-") + store.name + (roomForCopy ? "-copy" : ""));
            MakeDir(fs::path(folder).filename().string());
            ScopedMount tmpfs("tmpfs", folder, "tmpfs", 0, "size=2m,mode=0755");
            ASSERT_EQ(tmpfs.Failure(), "");
            const std::string location = store.location(folder);

            ClearRecords();
            Add("Old folder", "", true, 0);
            Add("Old bookmark", "https://old.example/", false, 1);
            ASSERT_TRUE(Export(store.code, location));
            ASSERT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
            const std::vector<std::string> old = Read(store.code, location);
            const std::map<std::string, std::string> before = Files(folder);
            uint64 stored = 0;
            for (const auto& [name, bytes] : before)
                stored += bytes.size();

            AddMany();
            const std::string filler = Fill(folder, roomForCopy ? stored + 64 * 1024 : 0);
            ASSERT_FALSE(filler.empty());
            EXPECT_FALSE(Export(store.code, location));
            ASSERT_EQ(fAlerts.seen.size(), 1u);
            const std::string& told = fAlerts.seen[0].text;
            EXPECT_NE(told.find(folder), std::string::npos) << told;
            EXPECT_NE(told.find(store.reasonText), std::string::npos) << told;
            fAlerts.seen.clear();
            EXPECT_EQ(BookHandler->ExportCounts().CountWritten(), 0);

            // The old files, byte for byte, and nothing new beside them but the
            // backup each of these stores keeps: as it was, or replaced (before
            // the store is) by a whole copy of the old store.
            std::map<std::string, std::string> after = Files(folder);
            std::map<std::string, std::string> kept = before;
            for (auto file = after.begin(); file != after.end();) {
                const std::string& name = file->first;
                const size_t suffix = name.ends_with(".bak") ? 4
                    : name.ends_with(".gleanfold-backup")    ? 17
                                                             : 0;
                const std::string original = name.substr(0, name.size() - suffix);
                if (suffix == 0 || before.count(original) == 0) {
                    ++file;
                    continue;
                }
                EXPECT_TRUE((kept.count(name) > 0 && kept[name] == file->second)
                    || SameStore(folder + "/" + name, folder + "/" + original))
                    << name << " is neither the old backup nor a copy of the store";
                kept.erase(name);
                file = after.erase(file);
            }
            for (const auto& [name, bytes] : kept) {
                EXPECT_TRUE(after.count(name) > 0 && after[name] == bytes)
                    << name << " is no longer as it was";
            }
            for (const auto& [name, bytes] : after)
                EXPECT_TRUE(kept.count(name) > 0) << name << " was left beside the store";
            EXPECT_EQ(Read(store.code, location), old);

            // With room again, the same export writes everything.
            ASSERT_EQ(::unlink(filler.c_str()), 0);
            AddMany();
            EXPECT_TRUE(Export(store.code, location));
            EXPECT_TRUE(fAlerts.seen.empty()) << fAlerts.seen[0].text;
            EXPECT_EQ(Read(store.code, location).size(), old.size() + 3001);
        }
    }
}

}  // namespace
