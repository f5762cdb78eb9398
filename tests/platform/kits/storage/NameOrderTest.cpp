/*
 * Checks how names are sorted for display: which locale the environment values select, which
 * collation that locale leads to, and whether sorting agrees with ICU. The large random case sorts
 * with NameOrder, then walks neighbouring names and compares each pair with a separately
 * configured ICU collator. The last case runs SortNames on eight threads at once and expects one
 * common result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <unicode/ucol.h>
#include <vector>

#include "NameOrder.h"

using storage_order::CollationLocale;
using storage_order::NameOrder;

// The first value that is neither null nor empty decides, in the order lcAll, lcCollate, lang.
// Whatever follows a dot or @ is dropped, and C or POSIX gives the empty name. So "C.UTF-8" before
// "sv_SE" yields "": C ends the search and does not fall through to Swedish.
TEST(NameOrder, TheLocaleIsTakenAsTheCLibraryWouldChooseIt)
{
    struct Case {
        const char* lcAll;
        const char* lcCollate;
        const char* lang;
        const char* locale;
    } cases[] = {
        { nullptr, nullptr, nullptr, "" },
        { nullptr, nullptr, "de_DE.UTF-8", "de_DE" },
        { nullptr, "sv_SE.UTF-8", "de_DE.UTF-8", "sv_SE" },
        { "fr_FR@euro", "sv_SE.UTF-8", "de_DE.UTF-8", "fr_FR" },
        { "", "", "sv_SE", "sv_SE" },
        { "C.UTF-8", "sv_SE", nullptr, "" },
        { nullptr, "POSIX", "de_DE", "" },
        { nullptr, nullptr, "C", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollationLocale(c.lcAll, c.lcCollate, c.lang), c.locale)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCollate ? c.lcCollate : "-") << " "
            << (c.lang ? c.lang : "-");
}

// Swedish puts "ä" after "z"; the root locale beside "a". A locale ICU has no
// rules of its own for gets the root's.
TEST(NameOrder, TheLocalesCollationDecides)
{
    const std::vector<std::string> names { "z", "\xc3\xa4", "b", "a" };
    struct Case {
        const char* locale;
        const char* actual;
        std::vector<std::string> expected;
    } cases[] = {
        { "", "root", { "a", "\xc3\xa4", "b", "z" } },
        { "xx_YY", "root", { "a", "\xc3\xa4", "b", "z" } },
        { "de_DE", "root", { "a", "\xc3\xa4", "b", "z" } },
        { "sv_SE", "sv", { "a", "b", "z", "\xc3\xa4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        NameOrder order(c.locale);
        // The locale reported is the one whose rules are used, not the one asked for: sv_SE comes
        // back as sv, de_DE as root.
        EXPECT_EQ(order.ActualLocale(), c.actual);
        std::vector<std::string> sorted = names;
        order.Sort(&sorted);
        EXPECT_EQ(sorted, c.expected);
    }
}

// The sort keys, compared eight bytes at a time and then the rest, must give
// the order of ICU's own comparison, then the bytes: names that share long
// beginnings, differ only in case or accents, or hold numbers.
TEST(NameOrder, SortKeysOrderAsTheCollatorComparesThenTheBytes)
{
    std::mt19937 random(21);
    // The parts are chosen to collide: case variants, 7 and 07, and é both as one code point and
    // as e plus a combining accent. The 24-digit number overflows a 64-bit integer, and \xff is
    // not valid UTF-8.
    const std::vector<std::string> parts { "Bookmark", "bookmark", "B\xc3\xb6okmark", " ", "(", ")",
        "7", "07", "10", "123456789012345678901234", "\xc3\xa9", "e\xcc\x81", "\xff", "-" };
    std::vector<std::string> names;
    for (int i = 0; i < 3000; i++) {
        std::string name;
        for (size_t n = 1 + random() % 6; n > 0; n--)
            name += parts[random() % parts.size()];
        names.push_back(name);
    }
    // unique() drops only neighbouring duplicates, hence the sort. Equal names would fail the
    // strict checks below, and the shuffle keeps the byte order from being handed to Sort
    // ready-made.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::shuffle(names.begin(), names.end(), random);

    NameOrder order("");
    order.Sort(&names);

    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    // Secondary strength ignores case, so Bookmark and bookmark tie here. One status check after
    // the calls is enough, as ICU functions do nothing once status holds a failure.
    ucol_setStrength(collator, UCOL_SECONDARY);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    size_t tiesByBytes = 0;
    for (size_t i = 1; i < names.size(); i++) {
        const std::string& a = names[i - 1];
        const std::string& b = names[i];
        status = U_ZERO_ERROR;
        const UCollationResult result = ucol_strcollUTF8(collator, a.data(),
            static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ASSERT_NE(result, UCOL_GREATER) << a << " | " << b;
        if (result == UCOL_EQUAL) {
            // On a tie the smaller bytes come first: 07 before 7, and Bookmark before bookmark, as
            // B is 0x42 and b is 0x62.
            ASSERT_LT(a, b);
            tiesByBytes++;
        }
        EXPECT_LT(order.Compare(a, b), 0) << a << " | " << b;
    }
    ucol_close(collator);
    // The parts make many names the collator calls equal.
    EXPECT_GT(tiesByBytes, 50u);
}

// The walks list folders on worker threads: each has a collator of its own.
TEST(NameOrder, ThreadsSortAtOnceWithTheSameResult)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 500; i++)
        expected.push_back("x (" + std::to_string(i) + ")");
    // Sized before the threads start, so the references they hold stay valid; each thread writes
    // only its own element.
    std::vector<std::vector<std::string>> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); t++)
        threads.emplace_back([&expected, &result = results[t], t] {
            std::mt19937 random(static_cast<unsigned>(t));
            for (int round = 0; round < 20; round++) {
                result = expected;
                std::shuffle(result.begin(), result.end(), random);
                storage_order::SortNames(&result);
                // Stopping at the first wrong round leaves the bad order in result, where the
                // check after the joins finds it.
                if (result != expected)
                    return;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<std::string>& result : results)
        EXPECT_EQ(result, expected);
}
