// Which charset a bookmark file is read in, and the UTF-8 the writer gets.
#include <gtest/gtest.h>

#include <netscape/NetscapeCharset.h>

namespace {

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::string text;
};

TEST(NetscapeCharset, ByteOrderMarkThenDeclarationThenTheBytesThemselves)
{
    const std::string declared1252
        = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">";
    const DecodeCase cases[] = {
        { "UTF-8 mark",
            "\xEF\xBB\xBF"
            "caf\xC3\xA9",
            "caf\xC3\xA9" },
        { "UTF-16LE mark",
            std::string("\xFF\xFE"
                        "c\0a\0f\0\xE9\0",
                10),
            "caf\xC3\xA9" },
        { "UTF-16BE mark", std::string("\xFE\xFF\0c\0a\0f\0\xE9", 10), "caf\xC3\xA9" },
        { "the mark wins over a declaration", "\xEF\xBB\xBF" + declared1252 + "\xC3\xA9",
            declared1252 + "\xC3\xA9" },
        { "declared windows-1252", declared1252 + "\x93q\x94",
            declared1252 + "\xE2\x80\x9Cq\xE2\x80\x9D" },
        { "declared Latin-1 is read as windows-1252", "<meta charset='ISO-8859-1'>\x96",
            "<meta charset='ISO-8859-1'>\xE2\x80\x93" },
        { "declared Shift_JIS", "<meta charset=\"shift_jis\">\x93\xfa",
            "<meta charset=\"shift_jis\">\xE6\x97\xA5" },
        { "declared Shift_JIS keeps a URL's ~ and \\", "<meta charset=sjis>http://a/~b\\c",
            "<meta charset=sjis>http://a/~b\\c" },
        { "undeclared valid UTF-8", "caf\xC3\xA9 \xE2\x98\xBA", "caf\xC3\xA9 \xE2\x98\xBA" },
        { "undeclared, not UTF-8: windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC" },
        { "an unknown label: the bytes decide", "<meta charset=\"x-no-such\">\xE9",
            "<meta charset=\"x-no-such\">\xC3\xA9" },
        // Labels iconv knows but browsers do not, as they would read the
        // file's own markup as something else.
        { "declared UTF-32: the bytes decide", "<meta charset=\"utf-32\">caf\xC3\xA9",
            "<meta charset=\"utf-32\">caf\xC3\xA9" },
        { "declared UCS-2: the bytes decide", "<meta charset=ucs-2>caf\xE9",
            "<meta charset=ucs-2>caf\xC3\xA9" },
        { "declared UTF-7: the bytes decide", "<meta charset=utf-7>?q=a+b-c",
            "<meta charset=utf-7>?q=a+b-c" },
        { "declared UTF-8, a stray byte",
            "<meta charset=utf-8>a\xFF"
            "b",
            "<meta charset=utf-8>a\xEF\xBF\xBD"
            "b" },
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(DecodeBookmarkBytes(c.bytes), c.text) << c.what;
}

TEST(NetscapeCharset, DeclaredCharsetOfAMeta)
{
    EXPECT_EQ(
        DeclaredCharset("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">"),
        "utf-8");
    EXPECT_EQ(
        DeclaredCharset("<meta content='text/html;charset = \"KOI8-R\"' http-equiv=content-type>"),
        "koi8-r");
    // A bookmark's LAST_CHARSET is no declaration of the file's charset.
    EXPECT_EQ(
        DeclaredCharset("<DL><DT><A HREF=\"x\" LAST_CHARSET=\"windows-1251\">x</A></DL>"), "");
    EXPECT_EQ(DeclaredCharset("<meta http-equiv=\"refresh\" content=\"0; charset=koi8-r\">"), "");
    EXPECT_EQ(DeclaredCharset(std::string(5000, ' ') + "<meta charset=koi8-r>"), "")
        << "too far into the file";
}

TEST(NetscapeCharset, TextMadeValidUtf8)
{
    EXPECT_EQ(ValidUtf8("plain \xC3\xA9t\xC3\xA9"), "plain \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(ValidUtf8("Caf\xE9 \x96 \x80"), "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC");
    // An overlong form, a surrogate and a sequence cut short are not UTF-8.
    EXPECT_EQ(ValidUtf8("\xC0\xAF|\xED\xA0\x80|\xE2\x82"),
        "\xC3\x80\xC2\xAF|\xC3\xAD\xC2\xA0\xE2\x82\xAC|\xC3\xA2\xE2\x80\x9A");
    EXPECT_TRUE(IsValidUtf8(ValidUtf8("\x81\x8D\x8F\x90\x9D")));
}

}  // namespace
