#pragma once
// What the trees of the single-file stores share: freeing a tree without
// nesting a call per level, and the merge of exported entries into one.
//
// A merge takes the entries in pre-order with levels. A folder with the same
// title at the same place is the same folder, and what follows goes into it;
// a bookmark is the same only with the same title and URL in the same folder.
// Each entry already in the store answers for at most one exported entry, so
// the same tree exported twice adds nothing and two equal entries exported
// together are two entries. Everything else is added at the end of its folder.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "StoreEntry.h"

// Frees the lists below `children` one after another: each list is taken out
// of its node before the node is freed, so no node is freed holding entries.
template <class Node>
void ReleaseTreeIteratively(std::vector<Node>& children)
{
    if (children.empty())
        return;
    std::vector<std::vector<Node>> pending;
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        std::vector<Node> list = std::move(pending.back());
        pending.pop_back();
        for (Node& node : list) {
            if (!node.children.empty())
                pending.push_back(std::move(node.children));
        }
    }
}

// What a merge asks of a store about its nodes.
enum class MergeRole { kFolder, kBookmark, kNeither };

// Store: MergeRole Role(const Node&); std::string_view Title(const Node&);
// std::string_view Url(const Node&); Node Make(const StoreEntry&).
template <class Node, class Store>
class TreeMerge {
public:
    TreeMerge(Node* root, Store* store) : fStore(store) { Open(root, false); }

    // True when the store held the entry already (nothing was added).
    bool Place(const StoreEntry& entry)
    {
        const size_t keep = std::min<size_t>(entry.level, fOpen.size() - 1) + 1;
        fOpen.erase(fOpen.begin() + static_cast<std::ptrdiff_t>(keep), fOpen.end());
        OpenFolder& parent = fOpen.back();
        const std::string key = Key(entry.isDir ? MergeRole::kFolder : MergeRole::kBookmark,
            entry.title, entry.isDir ? std::string_view() : std::string_view(entry.url));
        size_t at = static_cast<size_t>(-1);
        if (const auto found = parent.unmatched.find(key); found != parent.unmatched.end()) {
            Candidates& same = found->second;
            if (same.next < same.at.size())
                at = same.at[same.next++];
        }
        const bool added = at == static_cast<size_t>(-1);
        if (added) {
            at = parent.node->children.size();
            parent.node->children.push_back(fStore->Make(entry));
            fAdded++;
        }
        // Only the deepest open folder is ever added to, so the nodes of the
        // folders above it stay where they are.
        if (entry.isDir)
            Open(&parent.node->children[at], added);
        return !added;
    }

    size_t Added() const { return fAdded; }

private:
    struct Candidates {
        std::vector<size_t> at;  // child indices, in the folder's order
        size_t next = 0;         // the first not yet matched
    };
    struct OpenFolder {
        Node* node;
        std::unordered_map<std::string, Candidates> unmatched;
    };

    static std::string Key(MergeRole role, std::string_view title, std::string_view url)
    {
        std::string key;
        key.reserve(2 + title.size() + url.size());
        key += role == MergeRole::kFolder ? 'F' : 'B';
        key.append(title);
        key += '\0';
        key.append(url);
        return key;
    }

    // A folder the merge made holds only what it added, which nothing matches.
    void Open(Node* folder, bool made)
    {
        OpenFolder open { folder, {} };
        if (!made) {
            for (size_t i = 0; i < folder->children.size(); i++) {
                const Node& child = folder->children[i];
                const MergeRole role = fStore->Role(child);
                if (role == MergeRole::kNeither)
                    continue;
                open
                    .unmatched[Key(role, fStore->Title(child),
                        role == MergeRole::kFolder ? std::string_view() : fStore->Url(child))]
                    .at.push_back(i);
            }
        }
        fOpen.push_back(std::move(open));
    }

    Store* fStore;
    std::vector<OpenFolder> fOpen;
    size_t fAdded = 0;
};
