#include "NameOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace storage_order {

namespace {

UCollator* OpenCollator(const std::string& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_FAILURE(status))
        std::abort();  // the root locale's rules are built into the library
    // Secondary: "a" and "A" are the same, "e" and "é" are not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    // Precomposed and decomposed forms of one text collate alike.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    return collator;
}

// Bytes [at, at + 8) of a sort key as one number; the zeros after a short
// key's end order it before every longer key it begins.
uint64_t KeyWord(const unsigned char* key, size_t length, size_t at)
{
    uint64_t word = 0;
    for (size_t i = at; i < at + 8; i++)
        word = word << 8 | (i < length ? key[i] : 0u);
    return word;
}

// Names in a folder often share their first characters ("Bookmark 1",
// "Bookmark 2"): sixteen bytes of the key in the entry itself settle most
// comparisons without reaching into the keys.
constexpr size_t kHeld = 16;

struct Keyed {
    uint64_t first;
    uint64_t second;
    size_t key;     // offset into the keys
    size_t length;  // the key's bytes, its closing zero included
    size_t name;    // index into the names
};

}  // namespace

NameOrder::NameOrder(const std::string& locale) : fCollator(OpenCollator(locale)) { }

NameOrder::NameOrder(const UCollator* base) : fCollator(nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    fCollator = ucol_clone(base, &status);
    if (U_FAILURE(status))
        std::abort();
}

NameOrder::~NameOrder()
{
    ucol_close(fCollator);
}

std::string NameOrder::ActualLocale() const
{
    UErrorCode status = U_ZERO_ERROR;
    const char* locale = ucol_getLocaleByType(fCollator, ULOC_ACTUAL_LOCALE, &status);
    return U_SUCCESS(status) && locale != nullptr ? locale : "";
}

void NameOrder::ToText(const std::string& name)
{
    if (fText.size() < name.size() + 1)
        fText.resize(name.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Never more UTF-16 units than UTF-8 bytes, U+FFFD for each bad sequence included.
    u_strFromUTF8WithSub(fText.data(), static_cast<int32_t>(fText.size()), &length, name.data(),
        static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
    fText.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
}

void NameOrder::AppendKey(const std::string& name)
{
    ToText(name);
    const int32_t textLength = static_cast<int32_t>(fText.size());
    const size_t at = fKeys.size();
    size_t room = std::max<size_t>(64, 4 * fText.size() + 8);
    for (;;) {
        fKeys.resize(at + room);
        const int32_t length = ucol_getSortKey(
            fCollator, fText.data(), textLength, fKeys.data() + at, static_cast<int32_t>(room));
        if (length > 0 && static_cast<size_t>(length) <= room) {
            fKeys.resize(at + static_cast<size_t>(length));
            return;
        }
        if (length <= 0) {
            fKeys.resize(at);
            fKeys.push_back(0);
            return;
        }
        room = static_cast<size_t>(length);
    }
}

void NameOrder::Sort(std::vector<std::string>* names, std::vector<unsigned char>* alongside)
{
    const size_t count = names->size();
    if (count < 2)
        return;
    fKeys.clear();
    fKeys.reserve(count * 24);
    std::vector<Keyed> keyed(count);
    for (size_t i = 0; i < count; i++) {
        const size_t at = fKeys.size();
        AppendKey((*names)[i]);
        keyed[i] = { 0, 0, at, fKeys.size() - at, i };
    }
    const unsigned char* keys = fKeys.data();
    for (Keyed& k : keyed) {
        k.first = KeyWord(keys + k.key, k.length, 0);
        k.second = KeyWord(keys + k.key, k.length, 8);
    }
    const std::vector<std::string>& text = *names;
    std::sort(keyed.begin(), keyed.end(), [keys, &text](const Keyed& a, const Keyed& b) {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second != b.second)
            return a.second < b.second;
        // Keys end in their only zero byte: equal up to the shorter end means equal.
        if (const size_t common = std::min(a.length, b.length); common > kHeld) {
            if (const int order
                = std::memcmp(keys + a.key + kHeld, keys + b.key + kHeld, common - kHeld);
                order != 0)
                return order < 0;
        }
        return text[a.name] < text[b.name];
    });
    std::vector<std::string> sorted;
    sorted.reserve(count);
    for (const Keyed& k : keyed)
        sorted.push_back(std::move((*names)[k.name]));
    names->swap(sorted);
    if (alongside != nullptr) {
        std::vector<unsigned char> values;
        values.reserve(count);
        for (const Keyed& k : keyed)
            values.push_back((*alongside)[k.name]);
        alongside->swap(values);
    }
    if (fKeys.capacity() > (1u << 20))
        std::vector<unsigned char>().swap(fKeys);
}

int NameOrder::Compare(const std::string& a, const std::string& b)
{
    fKeys.clear();
    AppendKey(a);
    const size_t split = fKeys.size();
    AppendKey(b);
    const int order = std::strcmp(reinterpret_cast<const char*>(fKeys.data()),
        reinterpret_cast<const char*>(fKeys.data() + split));
    if (order != 0)
        return order;
    return a.compare(b);
}

std::string CollationLocale(const char* lcAll, const char* lcCollate, const char* lang)
{
    const char* chosen = nullptr;
    for (const char* value : { lcAll, lcCollate, lang }) {
        if (value != nullptr && value[0] != '\0') {
            chosen = value;
            break;
        }
    }
    if (chosen == nullptr)
        return "";
    std::string locale(chosen, std::strcspn(chosen, ".@"));
    if (locale == "C" || locale == "POSIX")
        return "";
    return locale;
}

NameOrder& NameOrder::ForThisThread()
{
    // Made once, then only cloned: ICU's collators are safe to share for that.
    static const NameOrder process(
        CollationLocale(std::getenv("LC_ALL"), std::getenv("LC_COLLATE"), std::getenv("LANG")));
    // Sort keys are made on a collator of the thread's own.
    thread_local NameOrder mine(process.fCollator);
    return mine;
}

void SortNames(std::vector<std::string>* names, std::vector<unsigned char>* alongside)
{
    NameOrder::ForThisThread().Sort(names, alongside);
}

}  // namespace storage_order
