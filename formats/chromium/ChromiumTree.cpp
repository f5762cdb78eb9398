#include "ChromiumTree.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <functional>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ChromiumIds.h"
#include "netscape/NetscapeCharset.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta = 11644473600;
constexpr int64_t kMicro = 1000000;

// Firefox's menu, which Chromium has no root for: a conversion keeps it as a
// folder of this title in "Other bookmarks", and takes it back from there.
constexpr const char* kFirefoxMenuTitle = "Bookmarks Menu";

std::string AsUtf8(const std::string& text)
{
    return IsValidUtf8(text) ? text : ValidUtf8(text);
}

size_t FolderKey(const std::string& title)
{
    return std::hash<std::string>()(title);
}

size_t BookmarkKey(const std::string& title, const std::string& url)
{
    const size_t a = std::hash<std::string>()(title);
    const size_t b = std::hash<std::string>()(url);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// A folder's children by the keys an entry is matched on, made the first time
// the folder takes an entry, with the folders the merge adds to it after;
// each bookmark child there before answers for one entry at most.
struct FolderIndex {
    explicit FolderIndex(const ChromiumNode& folder)
    {
        used.assign(folder.children.size(), 0);
        for (size_t i = 0; i < folder.children.size(); i++) {
            const ChromiumNode& child = *folder.children[i];
            if (child.kind == ChromiumNode::kFolder)
                folders.emplace(FolderKey(child.name), i);
            else
                bookmarks.emplace(BookmarkKey(child.name, child.url), i);
        }
    }

    std::unordered_multimap<size_t, size_t> folders;
    std::unordered_multimap<size_t, size_t> bookmarks;
    // By child index, for the children there before the merge; bytes, not
    // std::vector<bool>, whose bit copies GCC 12 warns of as null dereferences.
    std::vector<uint8_t> used;
};

class Merger {
public:
    explicit Merger(ChromiumStore* store) : fStore(store), fIds(*store) { }

    ChromiumMergeCounts Run(const std::vector<ChromiumEntry>& entries)
    {
        if (!fStore->hasRoots) {
            for (int r = 0; r < kRootCount; r++)
                fStore->roots[r].name = ChromiumRootTitle(static_cast<ChromiumRoot>(r));
            fStore->hasRoots = true;
        }
        // The folders the latest entries opened, from the top down; the top
        // itself is the store, nullptr here.
        std::vector<ChromiumNode*> open { nullptr };
        fCounts.there.assign(entries.size(), false);
        for (size_t index = 0; index < entries.size(); index++) {
            const ChromiumEntry& entry = entries[index];
            if (!entry.isFolder && !HasUrlScheme(entry.url)) {
                fCounts.unwritable.push_back(index);
                continue;
            }
            const size_t depth = std::min<size_t>(entry.level, open.size() - 1);
            open.resize(depth + 1);
            const size_t matchedBefore = fCounts.matched;
            ChromiumNode* placed = Place(open.back(), entry);
            fCounts.there[index] = fCounts.matched > matchedBefore;
            if (entry.isFolder)
                open.push_back(placed);
        }
        return fCounts;
    }

private:
    ChromiumNode* RootTitled(const std::string& title)
    {
        for (int r = 0; r < kRootCount; r++) {
            ChromiumNode& root = fStore->roots[r];
            if (title == ChromiumRootTitle(static_cast<ChromiumRoot>(r))
                || (!root.name.empty() && title == root.name))
                return &root;
        }
        return nullptr;
    }

    // The root a browser's top folder goes into; nullptr for Firefox's menu,
    // which goes into "Other bookmarks" as a folder, and for no mark.
    ChromiumNode* RootMarked(BrowserRoot mark)
    {
        switch (mark) {
        case BrowserRoot::Toolbar:
            return &fStore->roots[kBookmarkBar];
        case BrowserRoot::Other:
            return &fStore->roots[kOtherBookmarks];
        case BrowserRoot::Mobile:
            return &fStore->roots[kMobileBookmarks];
        default:
            return nullptr;
        }
    }

    FolderIndex& IndexOf(ChromiumNode* folder)
    {
        auto found = fIndex.find(folder);
        if (found == fIndex.end())
            found = fIndex.emplace(folder, FolderIndex(*folder)).first;
        return found->second;
    }

    ChromiumNode* Place(ChromiumNode* parent, const ChromiumEntry& entry)
    {
        // Firefox's menu goes in under the one title that brings it back.
        const bool menu = parent == nullptr && entry.isFolder && entry.root == BrowserRoot::Menu;
        const std::string title = menu ? std::string(kFirefoxMenuTitle) : AsUtf8(entry.title);
        if (parent == nullptr) {
            if (entry.isFolder) {
                if (ChromiumNode* root = RootMarked(entry.root); root != nullptr
                    || (entry.root == BrowserRoot::None && (root = RootTitled(title)) != nullptr)) {
                    fCounts.matched++;
                    return root;
                }
            }
            parent = &fStore->roots[kOtherBookmarks];
        }
        FolderIndex& index = IndexOf(parent);
        if (entry.isFolder) {
            const auto [begin, end] = index.folders.equal_range(FolderKey(title));
            size_t first = std::numeric_limits<size_t>::max();
            for (auto at = begin; at != end; ++at) {
                if (at->second < first && parent->children[at->second]->name == title)
                    first = at->second;
            }
            if (first != std::numeric_limits<size_t>::max()) {
                fCounts.matched++;
                return parent->children[first].get();
            }
        } else {
            const std::string url = AsUtf8(entry.url);
            const auto [begin, end] = index.bookmarks.equal_range(BookmarkKey(title, url));
            size_t first = std::numeric_limits<size_t>::max();
            for (auto at = begin; at != end; ++at) {
                const ChromiumNode& child = *parent->children[at->second];
                if (at->second < first && !index.used[at->second] && child.name == title
                    && child.url == url)
                    first = at->second;
            }
            if (first != std::numeric_limits<size_t>::max()) {
                index.used[first] = 1;
                fCounts.matched++;
                return parent->children[first].get();
            }
        }
        ChromiumNode* added = Add(parent, entry, title);
        // A folder just made is the folder of its title here, as one there
        // before would be: a later folder of that title goes into it. A new
        // bookmark answers for no later entry.
        if (entry.isFolder)
            index.folders.emplace(FolderKey(title), parent->children.size() - 1);
        return added;
    }

    ChromiumNode* Add(ChromiumNode* parent, const ChromiumEntry& entry, const std::string& title)
    {
        auto node = std::make_unique<ChromiumNode>();
        node->kind = entry.isFolder ? ChromiumNode::kFolder : ChromiumNode::kUrl;
        node->name = title;
        if (!entry.isFolder)
            node->url = AsUtf8(entry.url);
        node->dateAdded = ChromiumTimeFromSeconds(entry.added);
        if (node->dateAdded == 0)
            node->dateAdded = ChromiumTimeNow();
        if (entry.isFolder)
            node->dateModified = ChromiumTimeFromSeconds(entry.modified);
        else
            node->dateLastUsed = ChromiumTimeFromSeconds(entry.lastVisit);
        fIds.Give(node.get());
        // A folder that takes a new entry is modified, as Chromium marks it.
        parent->dateModified = std::max(parent->dateModified, node->dateAdded);
        fCounts.added++;
        parent->children.push_back(std::move(node));
        return parent->children.back().get();
    }

    ChromiumStore* fStore;
    ChromiumIds fIds;
    std::unordered_map<ChromiumNode*, FolderIndex> fIndex;
    ChromiumMergeCounts fCounts;
};

}  // namespace

ChromiumNode::~ChromiumNode()
{
    // Each folder's list is taken out of it before the folder is freed, so no
    // node is freed holding children and the frees never nest.
    std::vector<std::unique_ptr<ChromiumNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<ChromiumNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

bool HasUrlScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0
        || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

const char* ChromiumRootKey(ChromiumRoot root)
{
    switch (root) {
    case kBookmarkBar:
        return "bookmark_bar";
    case kOtherBookmarks:
        return "other";
    default:
        return "synced";
    }
}

const char* ChromiumRootTitle(ChromiumRoot root)
{
    switch (root) {
    case kBookmarkBar:
        return "Bookmarks bar";
    case kOtherBookmarks:
        return "Other bookmarks";
    default:
        return "Mobile bookmarks";
    }
}

ChromiumStore::ChromiumStore()
{
    for (int r = 0; r < kRootCount; r++)
        roots[r].kind = ChromiumNode::kFolder;
}

std::string ChromiumTimeToSeconds(int64_t microseconds)
{
    if (microseconds / kMicro <= kEpochDelta)
        return "";
    return std::to_string(microseconds / kMicro - kEpochDelta);
}

int64_t ChromiumTimeFromSeconds(const std::string& seconds)
{
    int64_t value = 0;
    const char* end = seconds.data() + seconds.size();
    const auto [stop, error] = std::from_chars(seconds.data(), end, value);
    if (seconds.empty() || error != std::errc() || stop != end || value <= 0
        || value > std::numeric_limits<int64_t>::max() / kMicro - kEpochDelta)
        return 0;
    return (value + kEpochDelta) * kMicro;
}

int64_t ChromiumTimeNow()
{
    const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return since1970.count() + kEpochDelta * kMicro;
}

namespace {

BrowserRoot RootMark(ChromiumRoot root)
{
    switch (root) {
    case kBookmarkBar:
        return BrowserRoot::Toolbar;
    case kOtherBookmarks:
        return BrowserRoot::Other;
    default:
        return BrowserRoot::Mobile;
    }
}

// Moves the texts when the store is given to be used up, else copies them.
template <typename Store, typename Node>
std::vector<ChromiumEntry> Flatten(Store& store)
{
    constexpr bool kMove = !std::is_const_v<Store>;
    std::vector<ChromiumEntry> entries;
    auto add = [&entries](Node& node, size_t level) {
        ChromiumEntry entry;
        entry.isFolder = node.kind == ChromiumNode::kFolder;
        entry.level = static_cast<uint32_t>(level);
        if constexpr (kMove) {
            entry.title = std::move(node.name);
            entry.url = std::move(node.url);
        } else {
            entry.title = node.name;
            entry.url = node.url;
        }
        entry.added = ChromiumTimeToSeconds(node.dateAdded);
        entry.lastVisit = ChromiumTimeToSeconds(node.dateLastUsed);
        entry.modified = ChromiumTimeToSeconds(node.dateModified);
        entries.push_back(std::move(entry));
    };
    for (int r = 0; r < kRootCount && store.hasRoots; r++) {
        add(store.roots[r], 0);
        entries.back().title = ChromiumRootTitle(static_cast<ChromiumRoot>(r));
        entries.back().root = RootMark(static_cast<ChromiumRoot>(r));
        // The folders being gone through, from the root down, each with its next child.
        std::vector<std::pair<Node*, size_t>> open { { &store.roots[r], 0 } };
        while (!open.empty()) {
            auto& [folder, next] = open.back();
            if (next == folder->children.size()) {
                open.pop_back();
                continue;
            }
            Node& child = *folder->children[next++];
            add(child, open.size());
            if (r == kOtherBookmarks && open.size() == 1 && entries.back().isFolder
                && entries.back().title == kFirefoxMenuTitle)
                entries.back().root = BrowserRoot::Menu;
            if (child.kind == ChromiumNode::kFolder && !child.children.empty())
                open.emplace_back(&child, 0);
        }
    }
    return entries;
}

}  // namespace

std::vector<ChromiumEntry> FlattenChromiumStore(const ChromiumStore& store)
{
    return Flatten<const ChromiumStore, const ChromiumNode>(store);
}

std::vector<ChromiumEntry> FlattenChromiumStore(ChromiumStore&& store)
{
    return Flatten<ChromiumStore, ChromiumNode>(store);
}

ChromiumMergeCounts MergeIntoChromiumStore(
    ChromiumStore* store, const std::vector<ChromiumEntry>& entries)
{
    return Merger(store).Run(entries);
}
