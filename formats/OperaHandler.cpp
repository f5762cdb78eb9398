/*
 * Hands reading, merging and looking into an Opera hotlist to the hotlist functions; reading and
 * merging report back as message text, empty after a good read.
 */
#include "OperaHandler.h"

#include "opera/Hotlist.h"

OperaHandler::OperaHandler() : FileStoreHandler("Opera") { }

std::string OperaHandler::ReadStore(const std::string& location, std::vector<StoreEntry>* entries)
{
    HotlistNode root;
    const StoreStatus status = ReadHotlistFile(location, &root);
    // On failure *entries keeps whatever the caller had in it.
    if (!status.Ok())
        return status.message;
    *entries = HotlistEntries(root);
    return "";
}

std::string OperaHandler::MergeStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    return MergeIntoHotlistFile(location, entries, there).message;
}

bool OperaHandler::LookIntoStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    return LookIntoHotlistFile(location, entries, there);
}
