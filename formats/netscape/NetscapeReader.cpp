#include "NetscapeReader.h"

#include <cstring>

#include <gumbo.h>

#include "ParseArena.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Runs of white space as one space, none at either end.
std::string Collapsed(std::string_view text)
{
    // Most titles are written as they are shown.
    bool plain = !text.empty() && !IsSpace(text.front()) && !IsSpace(text.back());
    for (size_t i = 0; plain && i < text.size(); i++)
        plain = text[i] != '\t' && text[i] != '\n' && text[i] != '\r' && text[i] != '\f'
            && !(text[i] == ' ' && text[i + 1] == ' ');
    if (plain)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (char c : text) {
        if (IsSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// An HREF as a browser takes it: tabs and line breaks dropped (bookmarklets
// are often written over several lines), no spaces at either end.
std::string UrlText(std::string_view href)
{
    std::string url;
    url.reserve(href.size());
    for (char c : href) {
        if (c != '\t' && c != '\n' && c != '\r')
            url += c;
    }
    const size_t begin = url.find_first_not_of(" \f");
    if (begin == std::string::npos)
        return "";
    return url.substr(begin, url.find_last_not_of(" \f") - begin + 1);
}

// The text without the spaces and tabs that indent a line before a tag. The
// parser makes a token of every byte of them, so they cost a fifth of the
// parse of an indented file, and they hold nothing an entry keeps: the line
// break before them stays, so no two words run together, and titles and
// descriptions collapse their white space anyway.
std::string WithoutIndentation(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, newline + 1 - at));
        at = newline + 1;
        size_t end = at;
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
            end++;
        if (end < text.size() && text[end] == '<')
            at = end;
    }
    return out;
}

const GumboNode* Child(const GumboNode* node, unsigned index)
{
    return static_cast<const GumboNode*>(node->v.element.children.data[index]);
}

bool IsElement(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The text of everything inside node, as a browser shows it; with skipLists
// the lists (<DL>) inside it are left out.
std::string TextOf(const GumboNode* node, bool skipLists)
{
    const GumboVector& children = node->v.element.children;
    if (children.length == 1 && Child(node, 0)->type == GUMBO_NODE_TEXT)
        return Collapsed(Child(node, 0)->v.text.text);
    std::string text;
    std::vector<const GumboNode*> pending { node };
    while (!pending.empty()) {
        const GumboNode* at = pending.back();
        pending.pop_back();
        if (at->type == GUMBO_NODE_TEXT || at->type == GUMBO_NODE_WHITESPACE
            || at->type == GUMBO_NODE_CDATA) {
            text += at->v.text.text;
            continue;
        }
        if (!IsElement(at) || (skipLists && at != node && at->v.element.tag == GUMBO_TAG_DL))
            continue;
        for (unsigned i = at->v.element.children.length; i > 0; i--)
            pending.push_back(Child(at, i - 1));
    }
    return Collapsed(text);
}

std::string Upper(const char* name)
{
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void TakeAttributes(const GumboElement& element, NetscapeEntry* entry)
{
    for (unsigned i = 0; i < element.attributes.length; i++) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        if (std::strcmp(attribute->name, "href") != 0)
            entry->attributes.emplace_back(Upper(attribute->name), attribute->value);
    }
}

bool IsBookmarkDoctype(const GumboDocument& document)
{
    return document.has_doctype && strcasecmp(document.name, "netscape-bookmark-file-1") == 0;
}

// Goes through the parse tree once, in document order. A folder's entries are
// in the first list (<DL>) that comes after its heading before the list that
// holds the heading ends, wherever the parser put it: straight after the
// <DT>, or inside the <DD> of the folder's description.
class TreeWalk {
public:
    explicit TreeWalk(std::vector<NetscapeEntry>* entries) : fEntries(entries) { }

    void Walk(const GumboNode* root)
    {
        fFrames.push_back({ root, 0, 0, false, false, false });
        while (!fFrames.empty()) {
            Frame& frame = fFrames.back();
            if (frame.next >= frame.node->v.element.children.length) {
                // The list that held a heading without a list of its own has ended.
                if (frame.closesList)
                    fPendingFolder = kNone;
                fFrames.pop_back();
                continue;
            }
            const GumboNode* child = Child(frame.node, frame.next++);
            if (IsElement(child))
                Enter(child, fFrames.back());
        }
    }

    bool SawEntryInDt() const { return fSawEntryInDt; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr unsigned kParserCopies
        = GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED;

    struct Frame {
        const GumboNode* node;
        unsigned next;
        uint32 level;
        bool closesList;
        bool insideDt;
        bool inDescription;  // inside a <DD>: its text is no entry, its lists are
    };

    // Copies what it needs of parent: pushing a frame may move it.
    void Enter(const GumboNode* node, Frame parent)
    {
        const GumboElement& element = node->v.element;
        const bool entries = !parent.inDescription;
        switch (element.tag) {
        case GUMBO_TAG_A:
            // An <A> left open is carried on by the parser into what follows,
            // as copies it makes itself: only the one in the file is an entry.
            if ((node->parse_flags & kParserCopies) != 0)
                return;
            if (entries && gumbo_get_attribute(&element.attributes, "href") != nullptr) {
                Add(NetscapeEntry::kBookmark, node, parent);
                fPendingFolder = kNone;
            }
            return;
        case GUMBO_TAG_H3:
            if (entries) {
                Add(NetscapeEntry::kFolder, node, parent);
                fPendingFolder = fLast;
            }
            return;
        case GUMBO_TAG_HR: {
            // A <DD> holds no entries, but the parser puts the separator after
            // a description inside it.
            NetscapeEntry separator;
            separator.kind = NetscapeEntry::kSeparator;
            separator.level = parent.level;
            fEntries->push_back(std::move(separator));
            return;
        }
        case GUMBO_TAG_DL: {
            uint32 level = parent.level;
            if (fPendingFolder != kNone) {
                level = (*fEntries)[fPendingFolder].level + 1;
                fPendingFolder = kNone;
            }
            fFrames.push_back({ node, 0, level, true, false, false });
            return;
        }
        case GUMBO_TAG_DD:
            if (entries && fLast != kNone && (*fEntries)[fLast].level == parent.level
                && (*fEntries)[fLast].description.empty())
                (*fEntries)[fLast].description = TextOf(node, true);
            fFrames.push_back({ node, 0, parent.level, false, parent.insideDt, true });
            return;
        default:
            fFrames.push_back({ node, 0, parent.level, false,
                parent.insideDt || element.tag == GUMBO_TAG_DT, parent.inDescription });
            return;
        }
    }

    void Add(NetscapeEntry::Kind kind, const GumboNode* node, const Frame& parent)
    {
        const GumboElement& element = node->v.element;
        NetscapeEntry entry;
        entry.kind = kind;
        entry.level = parent.level;
        entry.title = TextOf(node, false);
        if (kind == NetscapeEntry::kBookmark)
            entry.url = UrlText(gumbo_get_attribute(&element.attributes, "href")->value);
        TakeAttributes(element, &entry);
        fEntries->push_back(std::move(entry));
        fLast = fEntries->size() - 1;
        fSawEntryInDt = fSawEntryInDt || parent.insideDt;
    }

    std::vector<NetscapeEntry>* fEntries;
    std::vector<Frame> fFrames;
    size_t fPendingFolder = kNone;  // the last heading whose list has not come yet
    size_t fLast = kNone;           // the last folder or bookmark, for a <DD>
    bool fSawEntryInDt = false;
};

}  // namespace

bool ReadNetscapeEntries(std::string_view text, std::vector<NetscapeEntry>* entries)
{
    GumboOptions options = kGumboDefaultOptions;
    // Parse errors are the rule in these files and nobody reads them.
    options.max_errors = 0;
    // The whole tree goes with the arena: no gumbo_destroy_output.
    ParseArena arena;
    arena.Use(&options);
    const std::string squeezed = WithoutIndentation(text);
    GumboOutput* output = gumbo_parse_with_options(&options, squeezed.data(), squeezed.size());
    const size_t before = entries->size();
    TreeWalk walk(entries);
    walk.Walk(output->root);
    const bool bookmarks = IsBookmarkDoctype(output->document->v.document) || walk.SawEntryInDt();
    if (!bookmarks)
        entries->resize(before);
    return bookmarks;
}
