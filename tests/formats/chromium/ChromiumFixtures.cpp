/*
 * Builds the test data for the Chromium store: fixture bytes from disk, and bookmark trees written
 * as indented text lines. Entries turns such lines into entries and Outline turns entries back, so
 * a test can compare whole trees as lists of strings. StoreOf sends entries through merge, encode
 * and parse, so its result has passed through the file format too.
 */
#include "ChromiumFixtures.h"

#include <gtest/gtest.h>

#include <chromium/ChromiumJson.h>
#include <chromium/ChromiumProfile.h>

#include "TestFiles.h"

namespace gftest {

std::string ChromiumFixturePath(const std::string& relative)
{
    return std::string(GLEANFOLD_CHROMIUM_FIXTURES) + "/" + relative;
}

std::string ChromiumFixture(const std::string& relative)
{
    const std::string bytes = read_file(ChromiumFixturePath(relative));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // the caller still gets the empty string.
    EXPECT_FALSE(bytes.empty()) << "no fixture " << relative;
    return bytes;
}

std::vector<std::string> FirstRunOutline()
{
    std::string url = "https://example.com/long/";
    // Each segment is 11 bytes, so 25 + 100 * 11 = 1125 bytes, which the resize pads with 'x' to
    // exactly 2000.
    for (int i = 0; i < 100; i++)
        url += (i < 10 ? "0" : "") + std::to_string(i) + "-segment/";
    url.resize(2000, 'x');
    std::vector<std::string> lines = {
        "D Bookmarks bar",
        "  B Grüße aus Köln — 東京 🚀 <https://example.com/gr%C3%BC%C3%9Fe>",
        "  B Fish & Chips <b> \"quoted\" <https://example.com/q?a=1&b=%3Cx%3E&c=%22>",
        "  B A 2,000-byte URL <" + url + ">",
    };
    for (int level = 1; level <= 10; level++)
        lines.push_back(std::string(2 * level, ' ') + "D Level " + std::to_string(level));
    lines.push_back(std::string(22, ' ') + "B At level ten <https://deep.example/ten>");
    // Chromium drops the empty folder and puts what lay outside the bar into "Imported".
    lines.insert(lines.end(),
        { "  D Imported", "    B Outside the bar <https://top.example/>", "D Other bookmarks",
            "D Mobile bookmarks" });
    return lines;
}

std::vector<ChromiumEntry> Entries(const std::vector<std::string>& lines)
{
    std::vector<ChromiumEntry> entries;
    for (const std::string& line : lines) {
        const size_t indent = line.find_first_not_of(' ');
        ChromiumEntry entry;
        // Two spaces a level: an indent of 4 gives level 2.
        entry.level = static_cast<uint32_t>(indent / 2);
        entry.isFolder = line[indent] == 'D';
        std::string rest = line.substr(indent + 2);
        // The last " <" starts the URL, so a title may hold one itself, as "Fish & Chips <b>"
        // does.
        const size_t open = rest.rfind(" <");
        if (!entry.isFolder && open != std::string::npos && rest.back() == '>') {
            // For "A <u>", open is 1 and the size 5: one character from index 3, "u".
            entry.url = rest.substr(open + 2, rest.size() - open - 3);
            rest.resize(open);
        }
        entry.title = rest;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> Outline(const std::vector<ChromiumEntry>& entries)
{
    std::vector<std::string> lines;
    for (const ChromiumEntry& entry : entries) {
        std::string line
            = std::string(2 * entry.level, ' ') + (entry.isFolder ? "D " : "B ") + entry.title;
        if (!entry.isFolder)
            line += " <" + entry.url + ">";
        lines.push_back(line);
    }
    return lines;
}

ChromiumStore StoreOf(const std::vector<std::string>& lines)
{
    ChromiumStore store = NewChromiumStore();
    MergeIntoChromiumStore(&store, Entries(lines));
    ChromiumStore read;
    const ChromiumResult result
        = ParseChromiumBookmarks(EncodeChromiumBookmarks(store), "the made store", &read);
    EXPECT_TRUE(result.Ok()) << result.message;
    return read;
}

}  // namespace gftest
