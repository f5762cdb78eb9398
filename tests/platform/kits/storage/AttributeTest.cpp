/*
 * Checks how BNode, BFile and BDirectory keep attributes in the extended attributes of Linux,
 * looking from both sides. Most tests write with WriteAttr() and compare the raw bytes from
 * get_xattr() or read them back; the last stores raw bytes and reads them as a string. The fixture
 * opens fNode on one empty file and keeps its path in fPath, so both views meet on the same file.
 * A stored value is a four-byte type code and then the data, under an escaped name that starts
 * with "haiku.". ReadAttr() and WriteAttr() return a byte count or a negated error, the other
 * calls a plain status.
 */
#include <Directory.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <sys/xattr.h>

#include "ScratchTree.h"
#include "TestFiles.h"
#include "UserXattrs.h"

using namespace gftest;

namespace {

// Every test here needs user extended attributes; without them it fails and says why.
class AttributeTest : public ScratchTree {
protected:
    void SetUp() override
    {
        // The scratch folder has to exist first: Root(), MakeFile() and At() all work in it.
        ScratchTree::SetUp();
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on with an
        // fNode that was never set.
        if (!require_user_xattrs(Root()))
            GTEST_FAIL() << "no user extended attributes under " << Root();
        MakeFile("bookmark", "");
        fPath = At("bookmark");
        ASSERT_EQ(fNode.SetTo(fPath.c_str()), B_OK);
    }

    // The type code as it sits in front of the data: the machine's byte order.
    static std::string TypeBytes(const char (&bigEndian)[5])
    {
        // The parameter takes exactly four characters and their NUL; a code of another length does
        // not compile. On a little-endian machine "CSTR" becomes "RTSC", the way the 32-bit
        // constant lies in memory.
        std::string bytes(bigEndian, 4);
        if constexpr (std::endian::native == std::endian::little)
            return std::string(bytes.rbegin(), bytes.rend());
        return bytes;
    }

    std::string fPath;
    BNode fNode;
};

}  // namespace

TEST_F(AttributeTest, WrittenBytesOnDisk)
{
    // sizeof counts the closing NUL, so 20 bytes are written for 19 characters, and the NUL is
    // expected on disk too.
    const char url[] = "http://example.org/";
    ASSERT_EQ(fNode.WriteAttr("META:url", B_STRING_TYPE, 0, url, sizeof(url)),
        static_cast<ssize_t>(sizeof(url)));
    // The same here: 29 characters and the NUL make 30.
    ASSERT_EQ(
        fNode.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "application/x-vnd.Be-bookmark", 30),
        30);
    EXPECT_EQ(
        get_xattr(fPath, "haiku.META:url"), TypeBytes("CSTR") + std::string(url, sizeof(url)));
    EXPECT_EQ(get_xattr(fPath, "haiku.BEOS:TYPE"),
        TypeBytes("MIMS") + std::string("application/x-vnd.Be-bookmark", 30));

    // Rewriting at offset 0 leaves exactly the new bytes, also when shorter.
    ASSERT_EQ(fNode.WriteAttr("META:url", B_STRING_TYPE, 0, "ab", 2), 2);
    // No NUL is added: the two bytes given are all that follows the type code.
    EXPECT_EQ(get_xattr(fPath, "haiku.META:url"), TypeBytes("CSTR") + "ab");
    // An empty attribute is the type code alone.
    ASSERT_EQ(fNode.WriteAttr("empty", B_RAW_TYPE, 0, nullptr, 0), 0);
    EXPECT_EQ(get_xattr(fPath, "haiku.empty"), TypeBytes("RAWT"));
}

TEST_F(AttributeTest, NamesAreEscaped)
{
    // A slash becomes percent and backslash, a percent sign is doubled, and a backslash by itself
    // stays. So "%/" turns into two percent signs, a third and a backslash, while "%\" has only
    // two before its backslash, and the two names stay distinct. The literals show each backslash
    // twice.
    struct Case {
        const char* name;
        const char* xattr;  // the name after "user."
    } cases[] = {
        { "a/b", "haiku.a%\\b" },
        { "50%", "haiku.50%%" },
        { "%/", "haiku.%%%\\" },
        { "%\\", "haiku.%%\\" },
        { "plain:name", "haiku.plain:name" },
    };
    std::set<std::string> expectedNames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(fNode.WriteAttr(c.name, B_STRING_TYPE, 0, c.name, std::strlen(c.name)),
            static_cast<ssize_t>(std::strlen(c.name)));
        EXPECT_EQ(get_xattr(fPath, c.xattr), TypeBytes("CSTR") + c.name);
        // The value was stored without a NUL. The zeroed buffer supplies the one that the string
        // comparison needs.
        char back[64] = {};
        EXPECT_EQ(fNode.ReadAttr(c.name, B_STRING_TYPE, 0, back, sizeof(back)),
            static_cast<ssize_t>(std::strlen(c.name)));
        EXPECT_STREQ(back, c.name);
        expectedNames.insert(c.name);
    }
    // Someone else's attribute is not ours to list.
    ASSERT_EQ(setxattr(fPath.c_str(), "user.other", "x", 1, 0), 0);

    // Collected in a set because the order of the listing is not part of what is checked. The
    // names must come back unescaped and without the prefix.
    std::set<std::string> listed;
    char name[B_ATTR_NAME_LENGTH];
    while (fNode.GetNextAttrName(name) == B_OK)
        listed.insert(name);
    EXPECT_EQ(listed, expectedNames);
    // The loop above ran to the end, so the next call can only succeed if rewinding really starts
    // over.
    EXPECT_EQ(fNode.RewindAttrs(), B_OK);
    EXPECT_EQ(fNode.GetNextAttrName(name), B_OK);
}

TEST_F(AttributeTest, ReadsFromOffsetsAndAtMostLength)
{
    ASSERT_EQ(fNode.WriteAttr("META:title", B_STRING_TYPE, 0, "0123456789", 10), 10);
    // The result is the smaller of the length and what is left after the offset: from offset 7 of
    // 10 bytes, a length of 64 gives 3 and a length of 2 gives 2. At or past the end it is 0, not
    // an error.
    struct Case {
        off_t offset;
        size_t length;
        ssize_t result;
        const char* bytes;
    } cases[] = {
        { 0, 64, 10, "0123456789" },
        { 0, 4, 4, "0123" },
        { 7, 64, 3, "789" },
        { 7, 2, 2, "78" },
        { 10, 64, 0, "" },
        { 500, 64, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        char buffer[64];
        // The filler does not occur in the value, so the byte just behind the result shows whether
        // too much was written.
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(
            fNode.ReadAttr("META:title", B_STRING_TYPE, c.offset, buffer, c.length), c.result);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(c.result)), c.bytes);
        EXPECT_EQ(buffer[c.result], '#') << "wrote past what it returned";
    }
    char buffer[4];
    // Unlike an offset past the end, a negative one is an error, and its sign keeps it apart from
    // a byte count.
    EXPECT_EQ(fNode.ReadAttr("META:title", B_STRING_TYPE, -1, buffer, 4), -B_BAD_VALUE);
}

// Around the first read's room of 1024 bytes (type code included) and past
// it, a value is read whole: its far end is there too.
TEST_F(AttributeTest, ReadsTheFarEndOfALargeValue)
{
    // With the four bytes of type code these make 1023, 1024, 1025 and 3004, so the room of 1024
    // is just missed, filled exactly, exceeded by one and exceeded by far.
    for (const size_t size : { 1019, 1020, 1021, 3000 }) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        std::string value(size, 'v');
        // Only the last ten bytes differ from the rest, so a read that lost or shifted the tail
        // cannot pass.
        value.replace(size - 10, 10, "0123456789");
        ASSERT_EQ(fNode.WriteAttr("META:big", B_STRING_TYPE, 0, value.data(), size),
            static_cast<ssize_t>(size));
        char buffer[64];
        // Asks for 64 bytes where only 10 are left.
        EXPECT_EQ(fNode.ReadAttr("META:big", B_STRING_TYPE, static_cast<off_t>(size - 10), buffer,
                      sizeof(buffer)),
            10);
        EXPECT_EQ(std::string(buffer, 10), "0123456789");
        std::string whole(size, 'x');
        // Asks for one byte more than the value has; the result must still be its true size.
        EXPECT_EQ(fNode.ReadAttr("META:big", B_STRING_TYPE, 0, whole.data(), size + 1),
            static_cast<ssize_t>(size));
        EXPECT_EQ(whole, value);
        std::string text;
        EXPECT_EQ(fNode.ReadAttrString("META:big", &text), B_OK);
        EXPECT_EQ(text, value);
    }
}

TEST_F(AttributeTest, MissingAttributeLeavesBufferUntouched)
{
    char buffer[32];
    // A pattern that an unwanted write, even of zeros, would disturb.
    std::memset(buffer, 0xAB, sizeof(buffer));
    EXPECT_EQ(
        fNode.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, sizeof(buffer)), -B_ENTRY_NOT_FOUND);
    // The cast matters where char is signed: there 0xAB reads as -85 and would not equal 171.
    for (char c : buffer)
        ASSERT_EQ(static_cast<unsigned char>(c), 0xAB);
    attr_info info;
    // Here the error is the plain status, while ReadAttr() above gave the same one negated.
    EXPECT_EQ(fNode.GetAttrInfo("META:url", &info), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(fNode.RemoveAttr("META:url"), B_ENTRY_NOT_FOUND);

    ASSERT_EQ(fNode.WriteAttr("META:url", B_STRING_TYPE, 0, "x", 1), 1);
    EXPECT_EQ(fNode.RemoveAttr("META:url"), B_OK);
    EXPECT_EQ(
        fNode.ReadAttr("META:url", B_STRING_TYPE, 0, buffer, sizeof(buffer)), -B_ENTRY_NOT_FOUND);
}

TEST_F(AttributeTest, OtherTypeIsReadAndReportedByInfo)
{
    const int32 value = 0x01020304;
    ASSERT_EQ(fNode.WriteAttr("count", B_INT32_TYPE, 0, &value, sizeof(value)), 4);
    int32 back = 0;
    // The type passed to ReadAttr() neither filters nor converts: asked for a string, it hands
    // over the four bytes of the integer as they are.
    EXPECT_EQ(fNode.ReadAttr("count", B_STRING_TYPE, 0, &back, sizeof(back)), 4);
    EXPECT_EQ(back, value);
    attr_info info = {};
    ASSERT_EQ(fNode.GetAttrInfo("count", &info), B_OK);
    EXPECT_EQ(info.type, static_cast<uint32>(B_INT32_TYPE));
    // The size is that of the data alone; the stored value has four more bytes for the type code.
    EXPECT_EQ(info.size, 4);

    // Values larger than a first guess are still read whole.
    std::string big(3000, 'b');  // ext4 keeps at most one block of attributes per file
    // Marks the last byte, so the read at offset 2999 shows that the end was kept.
    big.back() = 'e';
    ASSERT_EQ(fNode.WriteAttr("big", B_RAW_TYPE, 0, big.data(), big.size()), 3000);
    ASSERT_EQ(fNode.GetAttrInfo("big", &info), B_OK);
    EXPECT_EQ(info.size, 3000);
    char last = 0;
    EXPECT_EQ(fNode.ReadAttr("big", B_RAW_TYPE, 2999, &last, 1), 1);
    EXPECT_EQ(last, 'e');
}

TEST_F(AttributeTest, WriteAtOffsetKeepsEarlierBytes)
{
    ASSERT_EQ(fNode.WriteAttr("t", B_STRING_TYPE, 0, "hello world", 11), 11);
    // Bytes before offset 6 stay, and "there" replaces the rest: 6 + 5 is again 11.
    ASSERT_EQ(fNode.WriteAttr("t", B_STRING_TYPE, 6, "there", 5), 5);
    EXPECT_EQ(get_xattr(fPath, "haiku.t"), TypeBytes("CSTR") + "hello there");
    // The value ends where the write ends. "he" stays, "LL" follows, everything from offset 4 on
    // is dropped, and the new type replaces the old one.
    ASSERT_EQ(fNode.WriteAttr("t", B_RAW_TYPE, 2, "LL", 2), 2);
    EXPECT_EQ(get_xattr(fPath, "haiku.t"), TypeBytes("RAWT") + "heLL");
    // The three bytes before the offset are filled with zeros. The result counts only the byte
    // passed in, not the four now stored.
    ASSERT_EQ(fNode.WriteAttr("gap", B_RAW_TYPE, 3, "x", 1), 1);
    EXPECT_EQ(get_xattr(fPath, "haiku.gap"), TypeBytes("RAWT") + std::string("\0\0\0x", 4));
}

TEST_F(AttributeTest, FilesAndFoldersCarryAttributesToo)
{
    BFile file;
    BDirectory unset;
    // A full path works on a BDirectory that was never set.
    ASSERT_EQ(unset.CreateFile(At("viafile").c_str(), &file, false), B_OK);
    ASSERT_EQ(file.WriteAttr("META:url", B_STRING_TYPE, 0, "u", 1), 1);
    EXPECT_EQ(get_xattr(At("viafile"), "haiku.META:url"), TypeBytes("CSTR") + "u");

    MakeDir("folder");
    BDirectory folder(At("folder").c_str());
    ASSERT_EQ(folder.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "dir", 3), 3);
    EXPECT_EQ(get_xattr(At("folder"), "haiku.BEOS:TYPE"), TypeBytes("MIMS") + "dir");
    char buffer[8] = {};
    // A type of 0 reads the value just as well.
    EXPECT_EQ(folder.ReadAttr("BEOS:TYPE", 0, 0, buffer, sizeof(buffer)), 3);

    // A node reached through a link carries the target's attributes.
    MakeLink("link", "bookmark");
    ASSERT_EQ(fNode.WriteAttr("META:title", B_STRING_TYPE, 0, "T", 1), 1);
    BNode viaLink(At("link").c_str());
    // The value was written through fNode to the file itself, and is found here by way of the
    // link.
    EXPECT_EQ(viaLink.ReadAttr("META:title", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 1);

    BNode unsetNode;
    // Both calls report the missing node as a negated error, since they return sizes.
    EXPECT_EQ(unsetNode.ReadAttr("x", 0, 0, buffer, 1), -B_NO_INIT);
    EXPECT_EQ(unsetNode.WriteAttr("x", 0, 0, buffer, 1), -B_NO_INIT);
}

// A string attribute is read whole at any size the file system keeps, NULs
// and all; a value too short for its type code, or none, is no string.
TEST_F(AttributeTest, ReadAttrStringGivesTheWholeValue)
{
    // The raw value is put on disk directly, which allows contents that WriteAttr() would not
    // produce, such as "ab", too short for the four bytes of type code. In "META:nul" both NULs
    // count as data, the last one included.
    const struct {
        const char* name;
        std::string raw;  // as stored, type code included; "" for no attribute
        status_t status;
        std::string data;
    } cases[] = {
        { "META:short", TypeBytes("CSTR") + "http://a/", B_OK, "http://a/" },
        { "META:nul", TypeBytes("CSTR") + std::string("a\0b\0", 4), B_OK,
            std::string("a\0b\0", 4) },
        { "META:empty", TypeBytes("CSTR"), B_OK, "" },
        { "META:large", TypeBytes("CSTR") + std::string(3000, 'l'), B_OK, std::string(3000, 'l') },
        { "META:stub", "ab", B_ERROR, "" },
        { "META:none", "", B_ENTRY_NOT_FOUND, "" },
    };
    for (const auto& c : cases) {
        // An empty raw value stands for an attribute that does not exist, so nothing is stored.
        if (!c.raw.empty())
            set_xattr(fPath, std::string("haiku.") + c.name, c.raw);
        // The marker shows that a failed read leaves the caller's string as it was, and that a
        // successful one replaces it, even with an empty value.
        std::string read = "untouched";
        EXPECT_EQ(fNode.ReadAttrString(c.name, &read), c.status) << c.name;
        EXPECT_EQ(read, c.status == B_OK ? c.data : "untouched") << c.name;
        // Without a node there is nothing to read.
        BNode unset;
        EXPECT_EQ(unset.ReadAttrString(c.name, &read), B_NO_INIT);
    }
}
