/*
 * Parses an Opera hotlist into a tree of records, writes such a tree out as text again and lists
 * its folders and URLs as store entries. Reading brings the whole text to UTF-8 first, then goes
 * line by line: a '#' line starts a record, KEY=VALUE lines fill it and a lone '-' closes the
 * folder. Records of unknown kind stay in the tree, so writing gives them back, while the list
 * leaves them out. The walks over the tree keep their own stack of open folders, so deep nesting
 * costs heap and not call stack.
 */
#include "Hotlist.h"

#include <algorithm>
#include <cstring>

#include "filestore/StoreText.h"
#include "filestore/StoreTree.h"
#include "netscape/NetscapeCharset.h"

namespace {

constexpr std::string_view kMagic = "Opera Hotlist version";
// Opera writes a line break inside a value as these two bytes.
constexpr std::string_view kLineBreak = "\x02\x02";

std::string_view TrimmedEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimmedStart(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        // Only ASCII letters change, so the result does not depend on the locale and the bytes of
        // other characters pass through.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Calls line(text) for each line of the text, without its line break.
template <class Line>
void ForEachLine(std::string_view text, Line line)
{
    while (!text.empty()) {
        const void* found = std::memchr(text.data(), '\n', text.size());
        const size_t end = found == nullptr
            ? text.size()
            : static_cast<size_t>(static_cast<const char*>(found) - text.data());
        std::string_view one = text.substr(0, end);
        if (!one.empty() && one.back() == '\r')
            one.remove_suffix(1);
        // A callback that returns false ends the walk early.
        if (!line(one))
            return;
        // The last line may have no break; end + 1 then lies past the text, further than
        // remove_prefix may go.
        text.remove_prefix(std::min(text.size(), end + 1));
    }
}

// True when the header's Options line declares UTF-8 ("encoding = utf8").
bool DeclaresUtf8(std::string_view bytes)
{
    bool utf8 = false;
    // Runs on the raw bytes, since the answer decides how they are decoded. The first '#' line
    // ends the header.
    ForEachLine(bytes, [&](std::string_view line) {
        if (!line.empty() && line[0] == '#')
            return false;
        const std::string lower = Lower(line);
        if (lower.rfind("options:", 0) != 0)
            return true;
        const size_t at = lower.find("encoding");
        if (at == std::string::npos)
            return false;
        std::string_view rest = TrimmedStart(std::string_view(lower).substr(at + 8));
        if (rest.empty() || rest[0] != '=')
            return false;
        rest = TrimmedStart(rest.substr(1));
        // From "Options: encoding = utf8, version=3" the rest is now "utf8, version=3", and the
        // comma ends the name at "utf8".
        const std::string_view name = rest.substr(0, rest.find_first_of(", \t"));
        utf8 = name == "utf8" || name == "utf-8";
        return false;
    });
    return utf8;
}

std::string Unescaped(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    size_t at;
    while ((at = value.find(kLineBreak)) != std::string_view::npos) {
        text.append(value.substr(0, at));
        text += '\n';
        value.remove_prefix(at + kLineBreak.size());
    }
    text.append(value);
    return text;
}

void AppendEscaped(std::string* out, std::string_view value)
{
    for (size_t i = 0; i < value.size(); i++) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            out->append(kLineBreak);
            // CR LF counts as one break, so "a\r\nb" reads back as "a\nb" and not with two breaks.
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                i++;
        } else {
            *out += c;
        }
    }
}

HotlistNode::Kind KindOfRecord(std::string_view record)
{
    if (record == "#FOLDER")
        return HotlistNode::kFolder;
    if (record == "#URL")
        return HotlistNode::kUrl;
    // Both spellings are accepted; the node keeps the record line itself, so each is written back
    // as it was read.
    if (record == "#SEPERATOR" || record == "#SEPARATOR")
        return HotlistNode::kSeparator;
    return HotlistNode::kOther;
}

void WriteRecord(std::string* out, const HotlistNode& node)
{
    out->append(node.record);
    *out += '\n';
    for (const HotlistField& field : node.fields) {
        *out += '\t';
        AppendEscaped(out, field.key);
        // Without the '=', a bare field is read back as bare and not as a key with an empty value.
        if (!field.bare) {
            *out += '=';
            AppendEscaped(out, field.value);
        }
        *out += '\n';
    }
    *out += '\n';
}

const std::string& CountOrEmpty(const HotlistNode& node, std::string_view key)
{
    static const std::string kNone;
    const std::string& value = node.Value(key);
    return IsDecimalCount(value) ? value : kNone;
}

}  // namespace

HotlistNode::~HotlistNode()
{
    // Left to the implicit member destruction, nested folders would be freed by one recursive call
    // chain per level.
    ReleaseTreeIteratively(children);
}

const std::string* HotlistNode::Find(std::string_view key) const
{
    // The first field of that key wins when a record repeats it; bare fields count as absent.
    for (const HotlistField& field : fields) {
        if (!field.bare && field.key == key)
            return &field.value;
    }
    return nullptr;
}

const std::string& HotlistNode::Value(std::string_view key) const
{
    static const std::string kNone;
    const std::string* value = Find(key);
    return value != nullptr ? *value : kNone;
}

bool HotlistNode::IsTrash() const
{
    return kind == kFolder && Value("TRASH FOLDER") == "YES";
}

// Only a missing signature makes this fail, and *why is set only then; *root is left empty in that
// case.
bool ReadHotlist(std::string_view bytes, HotlistNode* root, std::string* why)
{
    *root = HotlistNode();
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        *why = "it does not begin with \"Opera Hotlist version\"";
        return false;
    }
    std::string decoded;
    // Without the declaration the bytes are taken as Windows-1252, even if they would also pass as
    // UTF-8.
    if (!DeclaresUtf8(bytes))
        decoded = Windows1252ToUtf8(bytes);
    else if (!IsValidUtf8(bytes))
        decoded = ValidUtf8(bytes);
    // An empty decoded string means no conversion was needed: bytes holds at least the signature
    // here, so it is not empty itself.
    const std::string_view text = decoded.empty() ? bytes : std::string_view(decoded);

    // The folders from the root down to the one the next record goes into,
    // and the record that the next KEY=VALUE line belongs to.
    std::vector<HotlistNode*> open { root };
    HotlistNode* current = nullptr;
    bool header = true;
    ForEachLine(text, [&](std::string_view line) {
        // The version and Options lines are passed over here, before the first record could claim
        // them as fields.
        if (header && (line.empty() || line[0] != '#'))
            return true;
        header = false;
        const std::string_view trimmed = TrimmedEnd(line);
        if (trimmed.empty()) {
            current = nullptr;
        } else if (trimmed[0] == '#') {
            std::vector<HotlistNode>& siblings = open.back()->children;
            // Growing this vector may move its nodes, but none of them is in open: while a folder
            // is open, new records go into its own children. current may point into it and is
            // therefore set anew at once.
            siblings.emplace_back(KindOfRecord(trimmed), std::string(trimmed));
            current = &siblings.back();
            if (current->kind == HotlistNode::kFolder)
                open.push_back(current);
        } else if (TrimmedStart(trimmed) == "-") {
            current = nullptr;
            if (open.size() > 1)
                open.pop_back();
        } else if (current != nullptr) {
            // Taken from the untrimmed line, so a value keeps its trailing spaces. Only the first
            // '=' splits: "URL=a?b=1" gives the key "URL" and the value "a?b=1".
            const std::string_view field = TrimmedStart(line);
            const size_t equals = field.find('=');
            HotlistField& added = current->fields.emplace_back();
            if (equals == std::string_view::npos) {
                added.key = std::string(TrimmedEnd(field));
                added.bare = true;
            } else {
                added.key = std::string(field.substr(0, equals));
                added.value = Unescaped(field.substr(equals + 1));
            }
        }
        return true;
    });
    return true;
}

std::string WriteHotlist(const HotlistNode& root)
{
    // ReadHotlist leaves text in UTF-8, and without this declaration it would decode the output as
    // Windows-1252 on the next read.
    std::string out = "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n";
    // The folders being written, from the root down, each with its next child.
    std::vector<std::pair<const HotlistNode*, size_t>> open { { &root, 0 } };
    while (!open.empty()) {
        auto& [folder, next] = open.back();
        if (next == folder->children.size()) {
            if (open.size() > 1)
                out += "-\n\n";
            open.pop_back();
            continue;
        }
        const HotlistNode& child = folder->children[next++];
        WriteRecord(&out, child);
        // An empty folder is opened too, so that its "-" gets written; otherwise the records after
        // it would be read as its children.
        if (child.kind == HotlistNode::kFolder)
            open.emplace_back(&child, 0);
    }
    return out;
}

std::vector<StoreEntry> HotlistEntries(const HotlistNode& root)
{
    std::vector<StoreEntry> entries;
    struct Open {
        const HotlistNode* folder;
        size_t next;
        bool trash;
    };
    std::vector<Open> open { { &root, 0, false } };
    while (!open.empty()) {
        Open& at = open.back();
        if (at.next == at.folder->children.size()) {
            open.pop_back();
            continue;
        }
        const HotlistNode& child = at.folder->children[at.next++];
        if (child.kind != HotlistNode::kFolder && child.kind != HotlistNode::kUrl)
            continue;
        // Carried down the stack, so everything below a trash folder is unticked at any depth, not
        // just the folder itself.
        const bool trash = at.trash || child.IsTrash();
        StoreEntry& entry = entries.emplace_back();
        entry.isDir = child.kind == HotlistNode::kFolder;
        // The stack holds the root as well: one open folder gives level 0, the top list, and two
        // give level 1.
        entry.level = static_cast<uint32>(open.size() - 1);
        entry.title = child.Value("NAME");
        entry.description = child.Value("DESCRIPTION");
        entry.added = CountOrEmpty(child, "CREATED");
        entry.visited = CountOrEmpty(child, "VISITED");
        entry.unticked = trash;
        if (!entry.isDir) {
            entry.url = child.Value("URL");
            entry.keyword = child.Value("SHORT NAME");
        } else {
            open.push_back({ &child, 0, trash });
        }
    }
    return entries;
}
