#include "NetscapeWriter.h"

#include "NetscapeCharset.h"

namespace {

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

    void Text(const std::string& text) { *fOut += EscapeNetscapeText(ValidUtf8(text)); }

    void Indent(size_t depth) { fOut->append(4 * depth, ' '); }

    std::string* fOut;
};

}  // namespace

std::string EscapeNetscapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string WriteNetscapeFile(const NetscapeNode& root)
{
    std::string out = kHeader;
    Writer(&out).List(root, 0);
    return out;
}
