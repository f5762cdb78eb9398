#include "NetscapeWriter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "NetscapeCharset.h"

namespace {

void AppendEscaped(std::string_view text, std::string* out)
{
    // Runs without a character to escape go in whole.
    size_t start = 0;
    for (size_t at = 0; at < text.size(); at++) {
        const char* reference;
        switch (text[at]) {
        case '&':
            reference = "&amp;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '>':
            reference = "&gt;";
            break;
        case '"':
            reference = "&quot;";
            break;
        default:
            continue;
        }
        out->append(text.substr(start, at - start));
        out->append(reference);
        start = at + 1;
    }
    out->append(text.substr(start));
}

// Lines are indented four spaces a level down to this depth and no further: a
// file nested thousands of folders deep would otherwise grow with the square
// of its depth.
constexpr size_t kDeepestIndent = 16;

size_t IndentOf(size_t depth)
{
    return 4 * std::min(depth, kDeepestIndent);
}

// About what the tree takes written, a little more than less.
size_t EstimatedSize(const NetscapeNode& root)
{
    size_t size = 0;
    // Folders in any order, each with the depth of its list.
    std::vector<std::pair<const NetscapeNode*, size_t>> pending { { &root, 0 } };
    while (!pending.empty()) {
        const auto [folder, depth] = pending.back();
        pending.pop_back();
        size += 2 * IndentOf(depth) + 32;
        for (const NetscapeNode& child : folder->children) {
            const NetscapeEntry& entry = child.entry;
            size += IndentOf(depth + 1) + 48 + entry.title.size() + entry.url.size()
                + entry.description.size();
            for (const auto& [name, value] : entry.attributes)
                size += name.size() + value.size() + 4;
            if (entry.kind == NetscapeEntry::kFolder)
                pending.emplace_back(&child, depth + 1);
        }
    }
    return size + size / 16;
}

const char kHeader[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                       "<!-- This is an automatically generated file.\n"
                       "     It will be read and overwritten.\n"
                       "     DO NOT EDIT! -->\n"
                       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                       "<TITLE>Bookmarks</TITLE>\n"
                       "<H1>Bookmarks</H1>\n";

class Writer {
public:
    explicit Writer(std::string* out) : fOut(out) { }

    // The root's list and, in document order, every folder's list inside it.
    void Lists(const NetscapeNode& root)
    {
        // The lists open from the root down, each with its next entry; the
        // last one's depth is the count of those above it.
        std::vector<std::pair<const NetscapeNode*, size_t>> open;
        OpenList(&root, &open);
        while (!open.empty()) {
            auto& [folder, next] = open.back();
            const size_t depth = open.size() - 1;
            if (next == folder->children.size()) {
                open.pop_back();
                Indent(depth);
                *fOut += "</DL><p>\n";
                continue;
            }
            const NetscapeNode& child = folder->children[next++];
            Entry(child, depth + 1);
            // A folder's list follows its heading, at the heading's indentation.
            if (child.entry.kind == NetscapeEntry::kFolder)
                OpenList(&child, &open);
        }
    }

private:
    void OpenList(
        const NetscapeNode* folder, std::vector<std::pair<const NetscapeNode*, size_t>>* open)
    {
        Indent(open->size());
        *fOut += "<DL><p>\n";
        open->emplace_back(folder, 0);
    }

    // The entry's own lines; a folder's list is the caller's.
    void Entry(const NetscapeNode& node, size_t depth)
    {
        const NetscapeEntry& entry = node.entry;
        Indent(depth);
        switch (entry.kind) {
        case NetscapeEntry::kSeparator:
            *fOut += "<HR>\n";
            return;
        case NetscapeEntry::kFolder:
            *fOut += "<DT><H3";
            Attributes(entry);
            *fOut += '>';
            Text(entry.title);
            *fOut += "</H3>\n";
            Description(entry, depth);
            return;
        case NetscapeEntry::kBookmark:
            *fOut += "<DT><A HREF=\"";
            Text(entry.url);
            *fOut += '"';
            Attributes(entry);
            *fOut += '>';
            Text(entry.title);
            *fOut += "</A>\n";
            Description(entry, depth);
            return;
        }
    }

    void Attributes(const NetscapeEntry& entry)
    {
        for (const auto& [name, value] : entry.attributes) {
            *fOut += ' ';
            Text(name);
            *fOut += "=\"";
            Text(value);
            *fOut += '"';
        }
    }

    void Description(const NetscapeEntry& entry, size_t depth)
    {
        if (entry.description.empty())
            return;
        Indent(depth);
        *fOut += "<DD>";
        Text(entry.description);
        *fOut += '\n';
    }

    void Text(const std::string& text)
    {
        if (IsValidUtf8(text))
            AppendEscaped(text, fOut);
        else
            AppendEscaped(ValidUtf8(text), fOut);
    }

    void Indent(size_t depth) { fOut->append(IndentOf(depth), ' '); }

    std::string* fOut;
};

}  // namespace

std::string EscapeNetscapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    AppendEscaped(text, &out);
    return out;
}

std::string WriteNetscapeFile(const NetscapeNode& root)
{
    std::string out;
    // Room for the whole file at once: a large file is not copied as it grows.
    out.reserve(sizeof(kHeader) + EstimatedSize(root));
    out = kHeader;
    Writer(&out).Lists(root);
    return out;
}
