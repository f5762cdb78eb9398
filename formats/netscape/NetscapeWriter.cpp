#include "NetscapeWriter.h"

#include "NetscapeCharset.h"

namespace {

void AppendEscaped(std::string_view text, std::string* out)
{
    // Runs without a character to escape go in whole.
    size_t start = 0;
    for (size_t at = 0; at < text.size(); at++) {
        const char* reference;
        switch (text[at]) {
        case '&': reference = "&amp;"; break;
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        case '"': reference = "&quot;"; break;
        default: continue;
        }
        out->append(text.substr(start, at - start));
        out->append(reference);
        start = at + 1;
    }
    out->append(text.substr(start));
}

// About what the folder's entries take written, a little more than less.
size_t EstimatedSize(const NetscapeNode& folder, size_t depth)
{
    size_t size = 8 * depth + 32;
    for (const NetscapeNode& child : folder.children) {
        const NetscapeEntry& entry = child.entry;
        size += 4 * depth + 48 + entry.title.size() + entry.url.size() + entry.description.size();
        for (const auto& [name, value] : entry.attributes)
            size += name.size() + value.size() + 4;
        if (!child.children.empty())
            size += EstimatedSize(child, depth + 1);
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
    explicit Writer(std::string* out)
        : fOut(out)
    {
    }

    void List(const NetscapeNode& folder, size_t depth)
    {
        Indent(depth);
        *fOut += "<DL><p>\n";
        for (const NetscapeNode& child : folder.children)
            Entry(child, depth + 1);
        Indent(depth);
        *fOut += "</DL><p>\n";
    }

private:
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
            List(node, depth);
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

    void Indent(size_t depth) { fOut->append(4 * depth, ' '); }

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
    out.reserve(sizeof(kHeader) + EstimatedSize(root, 0));
    out = kHeader;
    Writer(&out).List(root, 0);
    return out;
}
