/*
 * Connects XBEL files to the common file store handler by passing reads, merges and lookups on to
 * the functions in xbel/, and reports errors as text, where empty means success.
 */
#include "XbelHandler.h"

#include <cstdio>

#include "xbel/Xbel.h"

XbelHandler::XbelHandler() : FileStoreHandler("XBEL") { }

std::string XbelHandler::ReadStore(const std::string& location, std::vector<StoreEntry>* entries)
{
    XbelNode root;
    const StoreStatus status = ReadXbelFile(location, &root);
    // Returns before entries is assigned, so a failed read leaves the caller's list untouched.
    if (!status.Ok())
        return status.message;
    std::vector<std::string> passedOver;
    *entries = XbelEntries(root, &passedOver);
    // An alias to nothing holds no bookmark; it is still told, not dropped unseen.
    for (const std::string& what : passedOver)
        printf("Passing over %s in %s\n", what.c_str(), location.c_str());
    return "";
}

std::string XbelHandler::MergeStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    // The message is passed on without a look at the status, so it has to be empty after a merge
    // that succeeded.
    return MergeIntoXbelFile(location, entries, there).message;
}

bool XbelHandler::LookIntoStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    return LookIntoXbelFile(location, entries, there);
}
