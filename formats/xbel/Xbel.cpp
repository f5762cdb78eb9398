/*
 * Turns the bytes of an XBEL file into an XbelNode tree and such a tree back into bytes, with
 * pugixml handling the XML itself. Reading fills each node's attributes, title, description and
 * dates, and collects whatever else it holds as raw XML text, which writing parses back into
 * place. Both directions work from an explicit list of folders still to do. Text read from
 * elements and attributes passes through XmlText, the same cleaning that a merge applies to its
 * entries, so the two can be compared.
 */
#include "Xbel.h"

#include <algorithm>

#include <pugixml.hpp>

#include "filestore/StoreText.h"
#include "filestore/StoreTree.h"
#include "netscape/NetscapeCharset.h"

namespace {

// Entities are never expanded beyond XML's own five and character
// references, and a DOCTYPE is passed over, never loaded: pugixml does
// neither. A title of white space alone is kept.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// The deepest level of folders with entries, the root's being 1, at which the output is still
// indented.
constexpr size_t kDeepestIndented = 256;

// Collects what pugixml prints. The output may come in several pieces, and several elements may be
// printed one after another, so each write appends. The string belongs to the caller and must
// outlive the writer.
class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string* out) : fOut(out) { }
    void write(const void* data, size_t size) override
    {
        fOut->append(static_cast<const char*>(data), size);
    }

private:
    std::string* fOut;
};

// The kind of entry an element of a folder is, or false for what is none.
bool KindOfEntry(std::string_view name, XbelNode::Kind* kind)
{
    if (name == "folder")
        *kind = XbelNode::kFolder;
    else if (name == "bookmark")
        *kind = XbelNode::kBookmark;
    else if (name == "separator")
        *kind = XbelNode::kSeparator;
    else if (name == "alias")
        *kind = XbelNode::kAlias;
    else
        return false;
    return true;
}

// Joins all direct text and CDATA pieces, because a comment or a CDATA section splits one text
// into several nodes: a title of "a", a comment and a CDATA "b" gives "ab". Text inside nested
// elements is not taken.
std::string TextOf(const pugi::xml_node& element)
{
    std::string text;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return XmlText(text);
}

// Copies the dates out of the first metadata element with KDE's owner attribute. A value that is
// not a decimal count leaves the field as it is, so it stays empty and readers see no date.
void TakeKdeDates(const pugi::xml_node& info, XbelNode* node)
{
    const pugi::xml_node kde
        = info.find_child_by_attribute("metadata", "owner", "http://www.kde.org");
    if (kde.empty())
        return;
    const std::pair<const char*, std::string*> dates[]
        = { { "time_added", &node->kdeAdded }, { "time_visited", &node->kdeVisited } };
    for (const auto& [name, date] : dates) {
        const std::string text = kde.child(name).text().get();
        if (IsDecimalCount(text))
            *date = text;
    }
}

// The element's attributes, and its title, desc and kept elements; the
// entries it holds are left to the caller, who gets them in `entries`.
void TakeElement(
    const pugi::xml_node& element, XbelNode* node, std::vector<pugi::xml_node>* entries)
{
    for (const pugi::xml_attribute& attribute : element.attributes())
        node->attributes.emplace_back(XmlText(attribute.name()), XmlText(attribute.value()));
    // Separate flags, because an empty first title must still count as the one title; testing
    // node->title for "" would let a second one in.
    bool titled = false, described = false;
    StringWriter kept(&node->kept);
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        XbelNode::Kind kind;
        // XBEL gives an element one title and one description; a second
        // one, which no XBEL reader shows, is left out.
        if (name == "title") {
            if (!titled)
                node->title = TextOf(child);
            titled = true;
        } else if (name == "desc") {
            if (!described)
                node->desc = TextOf(child);
            // With null `entries`, as for a bookmark, separator or alias, even a nested element
            // named like an entry falls through to the kept text instead of being lost.
            described = true;
        } else if (entries != nullptr && KindOfEntry(name, &kind)) {
            // Only a handle is stored, so the document must stay alive until the entries have been
            // worked through.
            entries->push_back(child);
        } else {
            // The dates are only copied out; the info element is still printed whole into the kept
            // text below.
            if (name == "info")
                TakeKdeDates(child, node);
            // Raw format adds no indentation, so the kept text does not grow each time a file is
            // read and written.
            child.print(kept, "", pugi::format_raw, pugi::encoding_utf8);
        }
    }
}

// Writes in the order that the XBEL DTD asks for: title, info, desc. The folder's entries are
// appended by the caller afterwards, so this must run before them.
void PutElement(pugi::xml_node element, const XbelNode& node)
{
    for (const auto& [name, value] : node.attributes)
        element.append_attribute(name.c_str()).set_value(value.c_str());
    // Folders and bookmarks get a title element even when it is empty; the other kinds only when
    // there is a title to write.
    if (node.kind == XbelNode::kFolder || node.kind == XbelNode::kBookmark || !node.title.empty())
        element.append_child("title").text().set(node.title.c_str());
    // The kept text was printed by TakeElement and is a run of elements without a common root; it
    // is parsed as a fragment straight into this element, with the options used for reading.
    if (!node.kept.empty())
        element.append_buffer(node.kept.data(), node.kept.size(), kParseOptions);
    if (!node.desc.empty())
        element.append_child("desc").text().set(node.desc.c_str());
}

const char* ElementName(XbelNode::Kind kind)
{
    switch (kind) {
    case XbelNode::kFolder:
        return "folder";
    case XbelNode::kBookmark:
        return "bookmark";
    case XbelNode::kSeparator:
        return "separator";
    case XbelNode::kAlias:
        return "alias";
    case XbelNode::kRoot:
        break;
    }
    return "xbel";
}

}  // namespace

std::string XmlText(std::string_view text)
{
    // Repair comes first, so that the filter below sees valid UTF-8. There all bytes of a
    // multi-byte character are 0x80 or higher, and erasing single bytes below 0x20 cannot cut one
    // apart.
    std::string valid = IsValidUtf8(text) ? std::string(text) : ValidUtf8(text);
    const auto forbidden = [](char c) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed, and would
        // be erased as a control character.
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    };
    valid.erase(std::remove_if(valid.begin(), valid.end(), forbidden), valid.end());
    return valid;
}

XbelNode::~XbelNode()
{
    // Left to the vector's own destructor, each level of folders would nest another destructor
    // call.
    ReleaseTreeIteratively(children);
}

const std::string& XbelNode::Attribute(std::string_view name) const
{
    // Static, so that the reference returned for a missing attribute stays valid after the call.
    static const std::string kNone;
    for (const auto& [key, value] : attributes) {
        if (key == name)
            return value;
    }
    return kNone;
}

bool ReadXbel(std::string_view bytes, XbelNode* root, std::string* why)
{
    *root = XbelNode();
    // Everything taken from the document is copied into strings of the tree, so the document may
    // go when this function returns. The root was reset first: after a failure the caller holds an
    // empty tree.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed
        = document.load_buffer(bytes.data(), bytes.size(), kParseOptions);
    if (!parsed) {
        *why = std::string("it is not well-formed XML (") + parsed.description() + " at byte "
            + std::to_string(parsed.offset) + ")";
        return false;
    }
    const pugi::xml_node top = document.document_element();
    if (top.empty()) {
        *why = "it holds no XML element";
        return false;
    }
    if (std::string_view(top.name()) != "xbel") {
        *why = std::string("its root element is <") + top.name() + ">, not <xbel>";
        return false;
    }
    // Each folder's entries are taken in turn from a list of work, never by a
    // call per level.
    struct Work {
        XbelNode* folder;
        std::vector<pugi::xml_node> entries;
    };
    std::vector<Work> pending(1);
    pending.back().folder = root;
    TakeElement(top, root, &pending.back().entries);
    while (!pending.empty()) {
        // Moved out before the pop, because pushing inner folders below may reallocate the list.
        Work work = std::move(pending.back());
        pending.pop_back();
        // Needed for correctness, not only speed: pending work holds pointers to the children
        // added below, and a vector that grew in between would move them away.
        work.folder->children.reserve(work.entries.size());
        for (const pugi::xml_node& element : work.entries) {
            XbelNode::Kind kind = XbelNode::kFolder;
            // The result can be ignored, as TakeElement lists only elements that this function
            // recognizes.
            KindOfEntry(element.name(), &kind);
            XbelNode& node = work.folder->children.emplace_back(kind);
            if (kind == XbelNode::kFolder) {
                Work inner { &node, {} };
                TakeElement(element, &node, &inner.entries);
                if (!inner.entries.empty())
                    pending.push_back(std::move(inner));
            } else {
                TakeElement(element, &node, nullptr);
            }
        }
    }
    return true;
}

std::string WriteXbel(const XbelNode& root)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    document.append_child(pugi::node_doctype).set_value("xbel");
    pugi::xml_node top = document.append_child("xbel");
    PutElement(top, root);
    struct Work {
        const XbelNode* folder;
        pugi::xml_node element;
        size_t depth;
    };
    // The root's entries are at depth 1, those of a folder in the root at depth 2.
    std::vector<Work> pending { { &root, top, 1 } };
    size_t deepest = 1;
    while (!pending.empty()) {
        // A copy, since push_back below may reallocate the list. The element in it is a light
        // handle to the same XML node.
        Work work = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, work.depth);
        for (const XbelNode& child : work.folder->children) {
            // Children are appended here in the tree's order. Taking folders from the back of the
            // list changes only when each one is filled, not where it stands.
            pugi::xml_node made = work.element.append_child(ElementName(child.kind));
            PutElement(made, child);
            if (!child.children.empty())
                pending.push_back({ &child, made, work.depth + 1 });
        }
    }
    std::string out;
    StringWriter writer(&out);
    // Indentation grows with the depth, which would make a file nested
    // thousands deep quadratic in size; such a file is written unindented.
    document.save(writer, " ", deepest <= kDeepestIndented ? pugi::format_indent : pugi::format_raw,
        pugi::encoding_utf8);
    return out;
}
