#include "ChromiumIds.h"

#include <cctype>
#include <charconv>
#include <cstdio>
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
    unsigned char bytes[16];
    size_t have = 0;
    while (have < sizeof bytes) {
        const ssize_t got = getrandom(bytes + have, sizeof bytes - have, 0);
        if (got > 0)
            have += static_cast<size_t>(got);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text,
        "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
        bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
        bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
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

std::string ChromiumIds::FreshGuid()
{
    for (;;) {
        std::string guid = NewChromiumGuid();
        if (fGuids.insert(guid).second)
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
