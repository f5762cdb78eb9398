#pragma once
// The order in which a folder's names are handed out: the order the desktop's
// file managers show them in. ICU's collator for the locale of the
// environment, case folded (secondary strength), runs of digits compared as
// numbers; names it calls equal are ordered by their bytes, so the order is
// fully determined. Bytes that are not UTF-8 collate as U+FFFD.

#include <string>
#include <vector>

struct UCollator;

namespace storage_order {

class NameOrder {
public:
    // The order of `locale` ("de_DE", "sv"; "" or an unknown one: the root
    // locale's).
    explicit NameOrder(const std::string& locale);
    ~NameOrder();
    NameOrder(const NameOrder&) = delete;
    NameOrder& operator=(const NameOrder&) = delete;

    // Sorts with one sort key per name. One thread at a time per object.
    // `alongside`, when given, holds one value per name and is put in the
    // same order.
    void Sort(std::vector<std::string>* names, std::vector<unsigned char>* alongside = nullptr);
    // Below zero, zero (the same bytes) or above zero, as Sort() orders a and b.
    int Compare(const std::string& a, const std::string& b);
    // The locale whose rules the collator took ("root" when none of its own).
    std::string ActualLocale() const;

    // This thread's copy of the process's order, made for the locale of
    // LC_ALL, LC_COLLATE or LANG once per process.
    static NameOrder& ForThisThread();

private:
    explicit NameOrder(const UCollator* base);
    // The UTF-16 text of name, invalid bytes as U+FFFD, in fText.
    void ToText(const std::string& name);
    // Appends name's sort key (with its closing zero) to fKeys.
    void AppendKey(const std::string& name);

    UCollator* fCollator;
    std::u16string fText;
    std::vector<unsigned char> fKeys;
};

// The collation locale named by the first of lc_all, lc_collate and lang that
// is set and not empty, without its codeset and modifier; "" (root) for C and
// POSIX or when none is set.
std::string CollationLocale(const char* lcAll, const char* lcCollate, const char* lang);

// Sorts names (and the values alongside them) in this thread's NameOrder.
void SortNames(std::vector<std::string>* names, std::vector<unsigned char>* alongside = nullptr);

}  // namespace storage_order
