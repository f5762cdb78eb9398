#include "ChromiumJson.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <thread>

#include "netscape/NetscapeCharset.h"
#include <nettle/md5.h>
#include <rapidjson/document.h>
#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

// The file's text goes straight into the string that is written, with no copy
// of a buffer of the library's own at the end.
struct TextOut {
    using Ch = char;
    void Put(char c) { text.push_back(c); }
    void Flush() { }
    std::string text;
};

namespace rapidjson {
// An indentation is put as one run of spaces.
template <>
inline void PutN(TextOut& out, char c, size_t n)
{
    out.text.append(n, c);
}

// A text's run of bytes that need no escape is appended at once, not byte by
// byte; the writer escapes the byte the run stops at, as it would have.
template <>
inline bool Writer<TextOut>::ScanWriteUnescapedString(StringStream& is, size_t length)
{
    const char* const end = is.head_ + length;
    const char* at = is.src_;
    while (at < end) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte == '"' || byte == '\\')
            break;
        at++;
    }
    os_->text.append(is.src_, static_cast<size_t>(at - is.src_));
    is.src_ = at;
    return at < end;
}
}  // namespace rapidjson

namespace {

using rapidjson::Value;

const char* const kFieldKeys[kFieldCount] = { "", "children", "date_added", "date_last_used",
    "date_modified", "guid", "id", "name", "type", "url" };

// The node field a member's key names, or kNoField; told apart by length and
// first letter first, as every node's every key comes here.
ChromiumField FieldOf(std::string_view key)
{
    ChromiumField field = kNoField;
    switch (key.size()) {
    case 2:
        field = kIdField;
        break;
    case 3:
        field = kUrlField;
        break;
    case 4:
        field = key[0] == 'g' ? kGuidField : key[0] == 'n' ? kNameField : kTypeField;
        break;
    case 8:
        field = kChildrenField;
        break;
    case 10:
        field = kDateAddedField;
        break;
    case 13:
        field = kDateModifiedField;
        break;
    case 14:
        field = kDateLastUsedField;
        break;
    default:
        return kNoField;
    }
    return key == kFieldKeys[field] ? field : kNoField;
}

std::string_view View(const Value& value)
{
    return { value.GetString(), value.GetStringLength() };
}

int64_t ParseTime(const Value& value)
{
    if (!value.IsString())
        return 0;
    int64_t time = 0;
    const std::string_view text = View(value);
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), time);
    return error == std::errc() && stop == text.data() + text.size() && time > 0 ? time : 0;
}

// A value as compact JSON text, gone through without recursion: an unknown
// member may nest as deeply as the file does.
std::string JsonText(const Value& value)
{
    // Through the file's own output: the library's SSE2 scan for a
    // StringBuffer lets the control bytes 0x1A-0x1F through unescaped.
    TextOut out;
    rapidjson::Writer<TextOut> writer(out);
    struct Open {
        const Value* container;
        size_t next;
    };
    std::vector<Open> open;
    auto write = [&](const Value& item) {
        if (item.IsObject()) {
            writer.StartObject();
            open.push_back({ &item, 0 });
        } else if (item.IsArray()) {
            writer.StartArray();
            open.push_back({ &item, 0 });
        } else {
            item.Accept(writer);
        }
    };
    write(value);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.container->IsObject()) {
            if (top.next == top.container->MemberCount()) {
                writer.EndObject();
                open.pop_back();
                continue;
            }
            const auto member = top.container->MemberBegin() + static_cast<long>(top.next++);
            writer.Key(member->name.GetString(), member->name.GetStringLength());
            write(member->value);
        } else {
            if (top.next == top.container->Size()) {
                writer.EndArray();
                open.pop_back();
                continue;
            }
            write((*top.container)[static_cast<rapidjson::SizeType>(top.next++)]);
        }
    }
    return std::move(out.text);
}

// The first key an object holds twice, or "". A rewrite keeps every member
// where it stood, so two of one key would be read as one and written as two.
// Where the text holds a byte below 0x20 that JSON allows nowhere: in a
// string at all, or outside one but as white space; npos when none. The
// parser's fast scan of strings lets some through, and a key read with one
// would be written back as the parser then refuses.
size_t ControlByteAt(std::string_view text)
{
    bool inString = false;
    for (size_t at = 0; at < text.size(); at++) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (inString) {
            if (byte == '\\')
                at++;
            else if (byte == '"')
                inString = false;
            else if (byte < 0x20)
                return at;
        } else if (byte == '"') {
            inString = true;
        } else if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            return at;
        }
    }
    return std::string_view::npos;
}

// Where a string holds a "\\u" escape of half a UTF-16 pair without its other
// half; npos when none. The parser would take it as bytes that are no UTF-8,
// and a rewrite would then hold text that no parser reads.
size_t LoneSurrogateAt(std::string_view text)
{
    auto unit = [&](size_t at) -> long {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
            return -1;
        long value = 0;
        for (size_t i = at + 2; i < at + 6; i++) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
        const long value = unit(at);
        if (value >= 0xD800 && value <= 0xDBFF) {
            const long low = unit(at + 6);
            if (low < 0xDC00 || low > 0xDFFF)
                return at;
            at += 12;
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            return at;
        } else {
            // Any other escape takes two bytes at least, an escaped backslash both.
            at += value >= 0 ? 6 : 2;
        }
    }
    return std::string_view::npos;
}

std::string_view TwiceHeldKey(const Value& object)
{
    // A node has a handful of members: comparing each with those before it
    // costs less than hashing them.
    constexpr rapidjson::SizeType kFew = 16;
    if (object.MemberCount() <= kFew) {
        for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
            for (auto before = object.MemberBegin(); before != member; ++before) {
                if (View(before->name) == View(member->name))
                    return View(member->name);
            }
        }
        return {};
    }
    std::unordered_set<std::string_view> seen;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        if (!seen.insert(View(member->name)).second)
            return View(member->name);
    }
    return {};
}

class Reader {
public:
    explicit Reader(const std::string& name) : fName(name) { }

    ChromiumResult Read(const Value& top, ChromiumStore* store)
    {
        if (!top.IsObject())
            return Refuse("its top value is not an object");
        if (const std::string_view twice = TwiceHeldKey(top); !twice.empty())
            return Refuse("its top object holds \"" + std::string(twice) + "\" twice");
        const auto version = top.FindMember("version");
        if (version == top.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != 1)
            return Refuse("it has no \"version\": 1");
        const auto roots = top.FindMember("roots");
        if (roots == top.MemberEnd() || !roots->value.IsObject())
            return Refuse("it has no \"roots\" object");
        if (const std::string_view twice = TwiceHeldKey(roots->value); !twice.empty())
            return Refuse("its roots hold \"" + std::string(twice) + "\" twice");
        for (auto member = top.MemberBegin(); member != top.MemberEnd(); ++member) {
            const std::string_view key = View(member->name);
            if (key == "checksum" && member->value.IsString())
                store->storedChecksum = std::string(View(member->value));
            if (key == "checksum" || key == "roots" || key == "version")
                store->topMembers.push_back({ std::string(key), "", true });
            else
                store->topMembers.push_back({ std::string(key), JsonText(member->value), false });
        }
        // An account's file without an account holds no roots at all.
        store->hasRoots = roots->value.MemberCount() > 0;
        for (int r = 0; r < kRootCount && store->hasRoots; r++) {
            const char* key = ChromiumRootKey(static_cast<ChromiumRoot>(r));
            const auto root = roots->value.FindMember(key);
            // Chromium makes a missing mobile root itself, not the others.
            if (root == roots->value.MemberEnd() && r == kMobileBookmarks)
                continue;
            if (root == roots->value.MemberEnd() || !root->value.IsObject())
                return Refuse(std::string("its roots have no \"") + key + "\" folder");
        }
        for (auto member = roots->value.MemberBegin(); member != roots->value.MemberEnd();
             ++member) {
            const std::string_view key = View(member->name);
            int root = -1;
            for (int r = 0; r < kRootCount; r++) {
                if (key == ChromiumRootKey(static_cast<ChromiumRoot>(r)))
                    root = r;
            }
            store->rootsMembers.push_back({ std::string(key),
                root >= 0 ? std::string() : JsonText(member->value), root >= 0 });
            if (root >= 0) {
                ChromiumResult result = ReadTree(member->value, &store->roots[root]);
                if (!result.Ok())
                    return result;
            }
        }
        return {};
    }

private:
    ChromiumResult Refuse(const std::string& why) const
    {
        return ChromiumResult::Failed(B_BAD_VALUE,
            fName + " is not a Chromium bookmarks file that can be read: " + why + ".");
    }

    // The node's own members, in one pass over them; its children are left to the walk.
    ChromiumResult ReadNode(const Value& value, ChromiumNode* node, const Value** children)
    {
        *children = nullptr;
        const Value* type = nullptr;
        bool childrenAreList = true;
        node->members.reserve(value.MemberCount());
        for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
            const std::string_view key = View(member->name);
            const Value& item = member->value;
            const ChromiumField field = FieldOf(key);
            if (field == kNoField) {
                node->members.push_back({ std::string(key), JsonText(item), false, kNoField });
                continue;
            }
            node->members.push_back({ std::string(key), "", true, field });
            switch (field) {
            case kChildrenField:
                if (item.IsArray())
                    *children = &item;
                else
                    childrenAreList = false;
                break;
            case kDateAddedField:
                node->dateAdded = ParseTime(item);
                break;
            case kDateLastUsedField:
                node->dateLastUsed = ParseTime(item);
                break;
            case kDateModifiedField:
                node->dateModified = ParseTime(item);
                break;
            case kTypeField:
                // The first of two is what a lookup by key would find.
                if (type == nullptr)
                    type = &item;
                break;
            case kGuidField:
            case kIdField:
            case kNameField:
            case kUrlField:
                if (item.IsString()) {
                    std::string* text = field == kGuidField ? &node->guid
                        : field == kIdField                 ? &node->id
                        : field == kNameField               ? &node->name
                                                            : &node->url;
                    text->assign(item.GetString(), item.GetStringLength());
                }
                break;
            default:
                break;
            }
        }
        if (type == nullptr || !type->IsString()
            || (View(*type) != "url" && View(*type) != "folder"))
            return Refuse(
                "the node after id " + fLastId + " is neither a \"url\" nor a \"folder\"");
        node->kind = View(*type) == "url" ? ChromiumNode::kUrl : ChromiumNode::kFolder;
        if (const std::string_view twice = TwiceHeldKey(value); !twice.empty())
            return Refuse(
                "the node after id " + fLastId + " holds \"" + std::string(twice) + "\" twice");
        if (!childrenAreList)
            return Refuse("the children of the folder with id " + node->id + " are not a list");
        if (node->kind == ChromiumNode::kUrl && node->url.empty())
            return Refuse("the bookmark with id " + node->id + " has no URL");
        if (!node->id.empty())
            fLastId = node->id;
        return {};
    }

    // A root and everything below it, level by level on a stack of its own.
    ChromiumResult ReadTree(const Value& rootValue, ChromiumNode* root)
    {
        struct Open {
            const Value* children;
            rapidjson::SizeType next;
            ChromiumNode* folder;
        };
        const Value* children = nullptr;
        ChromiumResult result = ReadNode(rootValue, root, &children);
        if (!result.Ok())
            return result;
        if (root->kind != ChromiumNode::kFolder)
            return Refuse("a root is not a folder");
        std::vector<Open> open;
        if (children != nullptr) {
            root->children.reserve(children->Size());
            open.push_back({ children, 0, root });
        }
        while (!open.empty()) {
            Open& top = open.back();
            if (top.next == top.children->Size()) {
                open.pop_back();
                continue;
            }
            const Value& item = (*top.children)[top.next++];
            if (!item.IsObject())
                return Refuse(
                    "an entry of the folder with id " + top.folder->id + " is not an object");
            ChromiumNode* folder = top.folder;
            folder->children.push_back(std::make_unique<ChromiumNode>());
            ChromiumNode* node = folder->children.back().get();
            result = ReadNode(item, node, &children);
            if (!result.Ok())
                return result;
            if (node->kind == ChromiumNode::kFolder && children != nullptr) {
                node->children.reserve(children->Size());
                open.push_back({ children, 0, node });
            }
        }
        return {};
    }

    std::string fName;
    std::string fLastId = "(none)";
};

// The library's UTF-8 decoder reads from this: a text that may hold NULs.
struct Utf8In {
    using Ch = char;
    Ch Take() { return at < end ? *at++ : '\0'; }
    const char* at;
    const char* end;
};

// And its UTF-16 encoder writes into this.
struct Utf16Out {
    using Ch = char16_t;
    void Put(char16_t unit) { text->push_back(unit); }
    std::u16string* text;
};

class Checksum {
public:
    Checksum() { md5_init(&fContext); }

    void Add(std::string_view bytes)
    {
        md5_update(&fContext, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    }

    // The title as Chromium holds it, UTF-16 in the machine's byte order; a
    // byte that is no part of UTF-8 counts as U+FFFD, as its conversion makes it.
    void AddUtf16(const std::string& text)
    {
        fUtf16.clear();
        Utf16Out out { &fUtf16 };
        Utf8In in { text.data(), text.data() + text.size() };
        while (in.at < in.end) {
            const char* start = in.at;
            unsigned codepoint = 0;
            if (!rapidjson::UTF8<>::Decode(in, &codepoint) || in.at > in.end) {
                codepoint = 0xFFFD;
                in.at = start + 1;
            }
            rapidjson::UTF16<char16_t>::Encode(out, codepoint);
        }
        md5_update(&fContext, fUtf16.size() * sizeof(char16_t),
            reinterpret_cast<const uint8_t*>(fUtf16.data()));
    }

    std::string Hex()
    {
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&fContext, sizeof digest, digest);
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (const uint8_t byte : digest) {
            hex.push_back(kHex[byte >> 4]);
            hex.push_back(kHex[byte & 15]);
        }
        return hex;
    }

private:
    md5_ctx fContext;
    std::u16string fUtf16;
};

// Every node of a root in pre-order, without recursion.
template <typename Visit>
void PreOrder(const ChromiumNode& root, Visit visit)
{
    std::vector<const ChromiumNode*> pending { &root };
    while (!pending.empty()) {
        const ChromiumNode* node = pending.back();
        pending.pop_back();
        visit(*node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->get());
    }
}

}  // namespace

namespace {

using Pretty = rapidjson::PrettyWriter<TextOut>;
using Compact = rapidjson::Writer<TextOut>;

template <typename Writer>
void WriteString(Writer& writer, const std::string& text)
{
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

template <typename Writer>
void WriteKey(Writer& writer, const std::string& key)
{
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

template <typename Writer>
void WriteKey(Writer& writer, const char* key)
{
    writer.Key(key, static_cast<rapidjson::SizeType>(std::strlen(key)));
}

template <typename Writer>
void WriteRaw(Writer& writer, const std::string& json)
{
    // The type only steers the indentation before the value.
    writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
}

// Indented with three spaces as Chromium writes the file, or compact: an
// indentation that grows with every level would make a deep tree's file grow
// with the square of its depth.
void Indent(Pretty& writer)
{
    writer.SetIndent(' ', 3);
}
void Indent(Compact&) { }

struct Extent {
    size_t depth = 0;        // how deep the folders nest
    size_t bytes = 0;        // about how long the file is, compact
    size_t indentation = 0;  // and what indenting it adds
};

// Measured without recursion, so that the file's text is made in a buffer
// that never has to move.
Extent ExtentOf(const ChromiumStore& store)
{
    Extent extent;
    std::vector<std::pair<const ChromiumNode*, size_t>> pending;
    for (const ChromiumNode& root : store.roots)
        pending.emplace_back(&root, 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        extent.depth = std::max(extent.depth, depth);
        // Nine members a line each, indented three spaces a level, and the texts.
        extent.bytes += 256 + node->name.size() + node->url.size();
        extent.indentation += 30 * depth;
        for (const ChromiumMember& member : node->members) {
            extent.bytes += member.json.size() + 8;
            extent.indentation += 3 * depth;
        }
        for (const auto& child : node->children)
            pending.emplace_back(child.get(), depth + 1);
    }
    extent.bytes += 1024;
    for (const ChromiumMember& member : store.topMembers)
        extent.bytes += member.json.size() + 8;
    return extent;
}

template <typename Writer>
class Encoder {
public:
    Encoder(const ChromiumStore& store, size_t capacity) : fStore(store), fWriter(fOut)
    {
        fOut.text.reserve(capacity);
        Indent(fWriter);
    }

    std::string Encode()
    {
        // The checksum is made on a thread of its own while the text is
        // written, and put in its place, 32 digits long, at the end.
        std::string checksum;
        std::thread summing([this, &checksum] { checksum = ChromiumChecksum(fStore); });
        size_t checksumAt = std::string::npos;
        fWriter.StartObject();
        std::vector<ChromiumMember> top = fStore.topMembers;
        for (const char* key : { "checksum", "roots", "version" }) {
            if (!Has(top, key))
                top.push_back({ key, "", true });
        }
        for (const ChromiumMember& member : top) {
            WriteKey(fWriter, member.key);
            if (!member.known)
                WriteRaw(fWriter, member.json);
            else if (member.key == "checksum") {
                WriteString(fWriter, std::string(32, '0'));
                checksumAt = fOut.text.size() - 33;
            } else if (member.key == "version")
                fWriter.Int(1);
            else
                WriteRoots();
        }
        fWriter.EndObject();
        summing.join();
        fOut.text.replace(checksumAt, checksum.size(), checksum);
        return std::move(fOut.text);
    }

private:
    static bool Has(const std::vector<ChromiumMember>& members, const char* key)
    {
        for (const ChromiumMember& member : members) {
            if (member.key == key)
                return true;
        }
        return false;
    }

    void WriteRoots()
    {
        fWriter.StartObject();
        std::vector<ChromiumMember> members = fStore.rootsMembers;
        for (int r = 0; r < kRootCount && fStore.hasRoots; r++) {
            const char* key = ChromiumRootKey(static_cast<ChromiumRoot>(r));
            if (!Has(members, key))
                members.push_back({ key, "", true });
        }
        for (const ChromiumMember& member : members) {
            WriteKey(fWriter, member.key);
            if (!member.known) {
                WriteRaw(fWriter, member.json);
                continue;
            }
            for (int r = 0; r < kRootCount; r++) {
                if (member.key == ChromiumRootKey(static_cast<ChromiumRoot>(r)))
                    WriteTree(fStore.roots[r]);
            }
        }
        fWriter.EndObject();
    }

    // A node read from the file writes its members in its own order, then
    // those that Chromium needs and it lacks; a node the merge made has all
    // of Chromium's, in the order Chromium writes them.
    struct Open {
        explicit Open(const ChromiumNode* what) : node(what)
        {
            const bool folder = node->kind == ChromiumNode::kFolder;
            const bool made = node->members.empty();
            bool present[kFieldCount] = {};
            for (const ChromiumMember& member : node->members)
                present[member.field] = true;
            for (uint8_t field = kChildrenField; field < kFieldCount; field++) {
                const bool folders = field != kUrlField;
                const bool urls = field != kChildrenField && field != kDateModifiedField;
                const bool needed = field != kDateLastUsedField && field != kDateModifiedField;
                if (!present[field] && (folder ? folders : urls) && (made || needed))
                    added[addedCount++] = field;
            }
        }
        size_t MemberCount() const { return node->members.size() + addedCount; }

        const ChromiumNode* node;
        uint8_t added[kFieldCount] = {};
        size_t addedCount = 0;
        size_t nextMember = 0;
        size_t nextChild = 0;
        bool inChildren = false;  // its children are being written
    };

    void WriteTree(const ChromiumNode& root)
    {
        std::vector<Open> open;
        open.emplace_back(&root);
        fWriter.StartObject();
        while (!open.empty()) {
            Open& top = open.back();
            const ChromiumNode& node = *top.node;
            if (top.inChildren) {
                if (top.nextChild == node.children.size()) {
                    fWriter.EndArray();
                    top.inChildren = false;
                    continue;
                }
                const ChromiumNode* child = node.children[top.nextChild++].get();
                fWriter.StartObject();
                open.emplace_back(child);
                continue;
            }
            if (top.nextMember == top.MemberCount()) {
                fWriter.EndObject();
                open.pop_back();
                continue;
            }
            const size_t index = top.nextMember++;
            uint8_t field = 0;
            if (index < node.members.size()) {
                const ChromiumMember& member = node.members[index];
                WriteKey(fWriter, member.key);
                if (member.field == kNoField) {
                    WriteRaw(fWriter, member.json);
                    continue;
                }
                field = member.field;
            } else {
                field = top.added[index - node.members.size()];
                WriteKey(fWriter, kFieldKeys[field]);
            }
            if (field == kChildrenField) {
                fWriter.StartArray();
                top.inChildren = true;
            } else {
                WriteField(node, field);
            }
        }
    }

    void WriteField(const ChromiumNode& node, uint8_t field)
    {
        switch (field) {
        case kDateAddedField:
            WriteString(fWriter, std::to_string(node.dateAdded));
            break;
        case kDateLastUsedField:
            WriteString(fWriter, std::to_string(node.dateLastUsed));
            break;
        case kDateModifiedField:
            WriteString(fWriter, std::to_string(node.dateModified));
            break;
        case kGuidField:
            WriteString(fWriter, node.guid);
            break;
        case kIdField:
            WriteString(fWriter, node.id);
            break;
        case kNameField:
            WriteString(fWriter, node.name);
            break;
        case kTypeField:
            WriteString(fWriter, node.kind == ChromiumNode::kFolder ? "folder" : "url");
            break;
        default:
            WriteString(fWriter, node.url);
            break;
        }
    }

    const ChromiumStore& fStore;
    TextOut fOut;
    Writer fWriter;
};

}  // namespace

ChromiumResult ParseChromiumBookmarks(
    std::string_view bytes, const std::string& name, ChromiumStore* store)
{
    std::string copy;
    copy.reserve(bytes.size() + kChromiumParsePadding);
    copy.assign(bytes);
    return ParseChromiumBookmarksInPlace(&copy, name, store);
}

ChromiumResult ParseChromiumBookmarksInPlace(
    std::string* bytes, const std::string& name, ChromiumStore* store)
{
    // The parse in place ends at a NUL, which no JSON text holds.
    if (const size_t nul = bytes->find('\0'); nul != std::string::npos) {
        return ChromiumResult::Failed(B_BAD_VALUE,
            name + " is not a Chromium bookmarks file that can be read: it holds a NUL byte at "
                + std::to_string(nul) + ".");
    }
    if (const size_t control = ControlByteAt(*bytes); control != std::string_view::npos) {
        return ChromiumResult::Failed(B_BAD_VALUE,
            name
                + " is not a Chromium bookmarks file that can be read: it holds a control "
                  "character at byte "
                + std::to_string(control) + ".");
    }
    if (const size_t lone = LoneSurrogateAt(*bytes); lone != std::string_view::npos) {
        return ChromiumResult::Failed(B_BAD_VALUE,
            name
                + " is not a Chromium bookmarks file that can be read: it holds half a "
                  "UTF-16 pair, with no other half, at byte "
                + std::to_string(lone) + ".");
    }
    if (bytes->capacity() < bytes->size() + kChromiumParsePadding)
        bytes->reserve(bytes->size() + kChromiumParsePadding);
    rapidjson::Document document;
    // Iterative, so that no nesting runs the stack out. Every title and URL is
    // text: the whole file is checked as UTF-8 first, eight ASCII bytes at a
    // time, which leaves the parser its SIMD scan of strings; only a file that
    // fails is parsed with the parser's own check, to say at which byte.
    constexpr unsigned kIterative = rapidjson::kParseIterativeFlag;
    if (IsValidUtf8(*bytes))
        document.ParseInsitu<kIterative>(bytes->data());
    else
        document.ParseInsitu<kIterative | rapidjson::kParseValidateEncodingFlag>(bytes->data());
    if (document.HasParseError()) {
        return ChromiumResult::Failed(B_BAD_VALUE,
            name
                + " is not a Chromium bookmarks file that can be read: its JSON breaks off or is "
                  "wrong at byte "
                + std::to_string(document.GetErrorOffset()) + " ("
                + rapidjson::GetParseError_En(document.GetParseError()) + ").");
    }
    *store = ChromiumStore();
    return Reader(name).Read(document, store);
}

std::string EncodeChromiumBookmarks(const ChromiumStore& store)
{
    constexpr size_t kIndentedDepth = 64;
    const Extent extent = ExtentOf(store);
    if (extent.depth > kIndentedDepth)
        return Encoder<Compact>(store, extent.bytes).Encode();
    return Encoder<Pretty>(store, extent.bytes + extent.indentation).Encode();
}

std::string ChromiumChecksum(const ChromiumStore& store)
{
    Checksum checksum;
    for (const ChromiumNode& root : store.roots) {
        if (!store.hasRoots)
            break;
        PreOrder(root, [&checksum](const ChromiumNode& node) {
            checksum.Add(node.id);
            checksum.AddUtf16(node.name);
            if (node.kind == ChromiumNode::kUrl) {
                checksum.Add("url");
                checksum.Add(node.url);
            } else {
                checksum.Add("folder");
            }
        });
    }
    return checksum.Hex();
}
