#pragma once
// Ids and GUIDs for a store about to be written: every node keeps a unique
// decimal id and a valid GUID that no other node has, as Chromium requires of
// a file it loads without renumbering it.

#include <cstdint>
#include <string>
#include <unordered_set>

struct ChromiumNode;
struct ChromiumStore;

// A random version 4 UUID in lower case.
std::string NewChromiumGuid();
// True for the 8-4-4-4-12 hexadecimal form Chromium parses.
bool IsChromiumGuid(const std::string& text);

class ChromiumIds {
public:
    // Gives every node of the store that lacks one, or shares it with a node
    // before it, an id and a GUID of its own, and a date added.
    explicit ChromiumIds(ChromiumStore& store);

    // A new node's id, GUID and, where it has none, date added.
    void Give(ChromiumNode* node);
    // The GUIDs Chromium gives the roots whatever the file says.
    static const char* RootGuid(int root);

private:
    std::string FreshGuid();

    int64_t fNext = 1;
    std::unordered_set<std::string> fGuids;
};
