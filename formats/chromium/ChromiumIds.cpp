#include "ChromiumIds.h"

#include <cctype>
#include <charconv>
#include <sys/random.h>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ChromiumTree.h"

namespace {

// The reserved GUIDs of Chromium's permanent nodes: the bookmark bar, other
// and mobile bookmarks, then the root and the managed node, which no
// ordinary node may take either.
const char* const kReserved[] = {
    "0bc5d13f-2cba-5d74-951f-3f233fe6c908",
    "82b081ec-3dd3-529c-8475-ab6c344590dd",
    "4cf2e351-0e85-532b-bb37-df045d8f8d0f",
    "00000000-0000-4000-a000-000000000001",
    "323123f4-9381-5aee-80e6-ea5fca2f7672",
};

bool ParseId(const std::string& text, int64_t* id)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, *id);
    return !text.empty() && error == std::errc() && stop == end;
}

// Every node below the roots, in pre-order, without recursion.
template <typename Visit>
void ForEachNode(ChromiumStore& store, Visit visit)
{
    for (int r = 0; r < kRootCount; r++) {
        ChromiumNode* root = &store.roots[r];
        std::vector<ChromiumNode*> pending { root };
        while (!pending.empty()) {
            ChromiumNode* node = pending.back();
            pending.pop_back();
            visit(node, node == root ? r : -1);
            for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
                pending.push_back(child->get());
        }
    }
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string NewChromiumGuid()
{
    // Random bytes are drawn for many GUIDs at once: a call to the kernel per
    // node would be most of the time a large merge takes.
    thread_local unsigned char pool[16 * 512];
    thread_local size_t used = sizeof pool;
    if (used == sizeof pool) {
        size_t have = 0;
        while (have < sizeof pool) {
            const ssize_t got = getrandom(pool + have, sizeof pool - have, 0);
            if (got > 0)
                have += static_cast<size_t>(got);
        }
        used = 0;
    }
    unsigned char* bytes = pool + used;
    used += 16;
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; i++) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 15]);
    }
    return text;
}

bool IsChromiumGuid(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); i++) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

const char* ChromiumIds::RootGuid(int root)
{
    return kReserved[root];
}

ChromiumIds::ChromiumIds(ChromiumStore& store)
{
    for (const char* reserved : kReserved)
        fGuids.insert(reserved);
    // First the ids and GUIDs that stand, each at its first node; then those
    // missing or taken before get fresh ones above every id in the file.
    std::unordered_set<int64_t> ids;
    std::vector<ChromiumNode*> needId, needGuid;
    ForEachNode(store, [&](ChromiumNode* node, int root) {
        int64_t id = 0;
        if (ParseId(node->id, &id) && id > 0 && ids.insert(id).second)
            fNext = std::max(fNext, id + 1);
        else
            needId.push_back(node);
        if (root >= 0) {
            if (!IsChromiumGuid(node->guid))
                node->guid = kReserved[root];
        } else if (!IsChromiumGuid(node->guid) || !fGuids.insert(Lower(node->guid)).second)
            needGuid.push_back(node);
        if (node->dateAdded == 0)
            node->dateAdded = ChromiumTimeNow();
    });
    for (ChromiumNode* node : needId)
        node->id = std::to_string(fNext++);
    for (ChromiumNode* node : needGuid)
        node->guid = FreshGuid();
}

// Checked against the GUIDs of the file only: that two of the new ones, each
// of 122 random bits, are the same is too unlikely to look for.
std::string ChromiumIds::FreshGuid()
{
    for (;;) {
        std::string guid = NewChromiumGuid();
        if (fGuids.count(guid) == 0)
            return guid;
    }
}

void ChromiumIds::Give(ChromiumNode* node)
{
    node->id = std::to_string(fNext++);
    node->guid = FreshGuid();
    if (node->dateAdded == 0)
        node->dateAdded = ChromiumTimeNow();
}
