/*
 * Works out how deep the elements of a text nest without building a tree. One loop goes from '<'
 * to '<', skips comments, declarations and raw text, looks tag names up in a table of flags and
 * passes start and end tags to a model of the open elements. That model keeps a stack plus lists
 * of stack indexes, so an end tag or a list item finds what it closes from the last index in a
 * list, not by a search through the stack. Formatting elements are only counted, beside the stack,
 * because closing a block does not end them.
 */
#include "NetscapeNesting.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The slash counts too, so a tag written as hr/ still gives the name hr.
bool EndsName(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// What the tree builder's rules make of a tag, as far as nesting goes.
enum Kind : unsigned {
    kVoid = 1,              // never open
    kFormatting = 2,        // closed by its own end tag only; reopened after others close
    kRawText = 4,           // text up to its end tag: no elements inside
    kScopeBoundary = 8,     // where an end tag's search for its element stops
    kClosesParagraph = 16,  // a block that closes an open paragraph as it starts
    kHeading = 32,
    kStopsItems = 64,  // stops a list item's search for an open item of its kind
};

unsigned KindOf(const std::string& name)
{
    static const std::unordered_map<std::string, unsigned> kinds = [] {
        std::unordered_map<std::string, unsigned> table;
        // Flags add up over the lists: h3 ends with kClosesParagraph, kStopsItems and kHeading, 16
        // + 64 + 32 = 112. The loop that clears kStopsItems has to run after the lists, or they
        // would set the flag again.
        const auto mark = [&](std::initializer_list<const char*> names, unsigned kind) {
            for (const char* tag : names)
                table[tag] |= kind;
        };
        mark({ "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
                 "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr" },
            kVoid);
        mark({ "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong",
                 "tt", "u" },
            kFormatting);
        mark({ "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes" },
            kRawText);
        mark({ "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template" },
            kScopeBoundary | kStopsItems);
        mark({ "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                 "div", "dl", "dd", "dt", "li", "fieldset", "figcaption", "figure", "footer",
                 "header", "hgroup", "main", "menu", "nav", "ol", "p", "section", "summary", "ul",
                 "h1", "h2", "h3", "h4", "h5", "h6", "pre", "listing", "form" },
            kClosesParagraph | kStopsItems);
        mark({ "h1", "h2", "h3", "h4", "h5", "h6" }, kHeading);
        mark({ "body", "button", "colgroup", "frameset", "head", "plaintext", "select", "tbody",
                 "tfoot", "thead", "tr" },
            kStopsItems);
        // The three that an item's search passes over.
        for (const char* tag : { "address", "div", "p" })
            table[tag] &= ~static_cast<unsigned>(kStopsItems);
        return table;
    }();
    const auto found = kinds.find(name);
    // A name the table lacks is an ordinary element: it stays open until its own end tag or until
    // an element under it on the stack is closed.
    return found == kinds.end() ? 0 : found->second;
}

class Nesting {
public:
    size_t Depth() const { return fOpen.size() + fFormatting; }

    // Closes first and pushes last, so siblings do not pile up: with DL and DT open, depth 2, a
    // further DT pops the old one and takes its place, depth 2 again.
    void Start(const std::string& name, unsigned kind)
    {
        if ((kind & kFormatting) != 0) {
            // A new link closes one left open, as the parser's adoption does.
            size_t& open = fFormattingOpen[name];
            if (name == "a" && open > 0)
                return;
            open++;
            fFormatting++;
            return;
        }
        if (name == "dt" || name == "dd")
            CloseItem("dt", "dd");
        else if (name == "li")
            CloseItem("li", "li");
        if ((kind & kClosesParagraph) != 0)
            CloseInScope("p", true);
        // Looks at the top of the stack only, so the paragraph has to be closed before this: a P
        // lying on an h1 would hide it.
        if ((kind & kHeading) != 0 && !fOpen.empty() && (fOpen.back().kind & kHeading) != 0)
            Pop();
        Push(name, kind);
    }

    void End(const std::string& name, unsigned kind)
    {
        if ((kind & kFormatting) != 0) {
            auto open = fFormattingOpen.find(name);
            // An end tag with nothing to close is ignored; the counts are unsigned and would wrap
            // below 0.
            if (open != fFormattingOpen.end() && open->second > 0) {
                open->second--;
                fFormatting--;
            }
            return;
        }
        CloseInScope(name, false);
    }

private:
    struct Element {
        std::string name;
        unsigned kind;
    };

    // Indexes are added as the stack grows, so each list is ascending and its last item is the
    // nearest such element.
    void Push(const std::string& name, unsigned kind)
    {
        const size_t at = fOpen.size();
        fOpen.push_back({ name, kind });
        fPositions[name].push_back(at);
        if ((kind & kStopsItems) != 0)
            fItemStops.push_back(at);
        if ((kind & kScopeBoundary) != 0)
            fBoundaries.push_back(at);
    }

    // Undoes one Push, list for list, and needs a stack that is not empty. The element itself goes
    // last, since top refers to it.
    void Pop()
    {
        const Element& top = fOpen.back();
        fPositions[top.name].pop_back();
        if ((top.kind & kStopsItems) != 0)
            fItemStops.pop_back();
        if ((top.kind & kScopeBoundary) != 0)
            fBoundaries.pop_back();
        fOpen.pop_back();
    }

    // Keeps the first `at` elements: the one at that index is closed together with everything
    // above it.
    void PopTo(size_t at)
    {
        while (fOpen.size() > at)
            Pop();
    }

    // The last index is the highest, so it alone decides. The comparison is strict so that a
    // table, itself a boundary, does not block its own end tag: with both at index 3, 3 > 3 is
    // false.
    static bool Above(const std::vector<size_t>& positions, size_t at)
    {
        return !positions.empty() && positions.back() > at;
    }

    // Closes the nearest open element of that name, unless a boundary of the
    // scope lies above it.
    void CloseInScope(const std::string& name, bool buttonScope)
    {
        auto positions = fPositions.find(name);
        if (positions == fPositions.end() || positions->second.empty())
            return;
        const size_t at = positions->second.back();
        if (Above(fBoundaries, at))
            return;
        // A block that starts inside a button leaves a paragraph opened outside that button alone.
        if (buttonScope) {
            auto buttons = fPositions.find("button");
            if (buttons != fPositions.end() && Above(buttons->second, at))
                return;
        }
        PopTo(at);
    }

    // An item closes the open item of its kind when nothing that stops the
    // search lies above it.
    void CloseItem(const char* kind, const char* other)
    {
        if (fItemStops.empty())
            return;
        // DT, DD and LI are stops themselves, so the nearest stop settles it. A DT in an inner DL
        // meets that DL first and leaves the outer DT open, which is how nested folders add depth.
        const size_t at = fItemStops.back();
        if (fOpen[at].name == kind || fOpen[at].name == other)
            PopTo(at);
    }

    std::vector<Element> fOpen;
    // A name keeps its list, then empty, after its elements close; look-ups have to allow for
    // that.
    std::unordered_map<std::string, std::vector<size_t>> fPositions;
    std::vector<size_t> fItemStops;
    std::vector<size_t> fBoundaries;
    // Open elements by formatting name; fFormatting is their sum and has to change with them.
    std::unordered_map<std::string, size_t> fFormattingOpen;
    size_t fFormatting = 0;
};

// The end of the tag whose name ends at `at`: past its '>', attribute values
// in quotes passed over.
size_t EndOfTag(std::string_view text, size_t at)
{
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '>')
            return at;
        // A quote matters only after '=' and optional white space, so an apostrophe elsewhere in
        // the tag opens nothing. A quoted value without its closing quote takes the rest of the
        // text.
        if (c != '=')
            continue;
        while (at < text.size()
            && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'
                || text[at] == '\f'))
            at++;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const size_t close = text.find(text[at], at + 1);
            at = close == std::string_view::npos ? text.size() : close + 1;
        }
    }
    return text.size();
}

// Past the end tag of a raw-text element, found whatever its letters' case.
size_t EndOfRawText(std::string_view text, size_t at, const std::string& name)
{
    for (;;) {
        const size_t open = text.find("</", at);
        if (open == std::string_view::npos)
            return text.size();
        size_t i = 0;
        while (
            i < name.size() && open + 2 + i < text.size() && Lower(text[open + 2 + i]) == name[i])
            i++;
        // The name has to end here as well, or an end tag named titles would close a title.
        if (i == name.size() && (open + 2 + i >= text.size() || EndsName(text[open + 2 + i])))
            return EndOfTag(text, open + 2 + i);
        at = open + 2;
    }
}

}  // namespace

size_t NetscapeNestingDepth(std::string_view text, size_t limit)
{
    Nesting nesting;
    size_t deepest = 0;
    size_t at = 0;
    std::string name;
    // One tag adds at most 1 to the depth, so the result cannot pass limit + 1.
    while (deepest <= limit) {
        const size_t open = text.find('<', at);
        if (open == std::string_view::npos || open + 1 >= text.size())
            break;
        at = open + 1;
        if (text.compare(at, 3, "!--") == 0) {
            const size_t close = text.find("-->", at + 3);
            at = close == std::string_view::npos ? text.size() : close + 3;
            continue;
        }
        if (text[at] == '!' || text[at] == '?') {
            at = EndOfTag(text, at);
            continue;
        }
        const bool end = text[at] == '/';
        if (end)
            at++;
        // A '<' with no letter after it is plain text, and the search goes on behind it.
        if (at >= text.size() || !IsLetter(text[at])) {
            if (end)
                at = EndOfTag(text, at);
            continue;
        }
        name.clear();
        while (at < text.size() && !EndsName(text[at]))
            name += Lower(text[at++]);
        at = EndOfTag(text, at);
        const unsigned kind = KindOf(name);
        if (end) {
            nesting.End(name, kind);
            continue;
        }
        // The parser takes everything after this tag as text, so nothing later can nest deeper.
        if (name == "plaintext")
            break;
        if ((kind & kRawText) != 0) {
            at = EndOfRawText(text, at, name);
            continue;
        }
        // A bookmark in one folder, step by step: DL 1, DT 2, H3 3, its end tag 2, inner DL 3, DT
        // 4, and A, from the formatting count, 5.
        if ((kind & kVoid) == 0)
            nesting.Start(name, kind);
        deepest = std::max(deepest, nesting.Depth());
    }
    return deepest;
}
