#include "generator/PriceText.h"

#include "generator/PlainText.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// The currencies in use (ISO 4217), alphabetical.
constexpr std::array<std::string_view, 156> kIsoCodes = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN", "BHD", "BIF",
    "BMD", "BND", "BOB", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHF", "CLP", "CNY", "COP", "CRC",
    "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD", "FKP", "GBP", "GEL", "GHS",
    "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HTG", "HUF", "IDR", "ILS", "INR", "IQD", "IRR", "ISK", "JMD",
    "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT", "LAK", "LBP", "LKR", "LRD", "LSL",
    "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR", "MWK", "MXN", "MYR", "MZN", "NAD",
    "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP", "PKR", "PLN", "PYG", "QAR", "RON", "RSD",
    "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLE", "SOS", "SRD", "SSP", "STN", "SVC", "SYP",
    "SZL", "THB", "TJS", "TMT", "TND", "TOP", "TRY", "TTD", "TWD", "TZS", "UAH", "UGX", "USD", "UYU", "UZS", "VES",
    "VND", "VUV", "WST", "XAF", "XCD", "XCG", "XOF", "XPF", "YER", "ZAR", "ZMW", "ZWG",
};

struct Marker {
    std::u32string_view text;
    std::string_view currency;
};

// Symbols that name one currency as shops use them. "kr" (three crowns) and a bare "Fr." name
// several and are not here.
constexpr std::array<Marker, 23> kSymbols = {{
    {U"$", "USD"},      {U"US$", "USD"},    {U"\u20AC", "EUR"}, {U"\u00A3", "GBP"}, {U"\u00A5", "JPY"},
    {U"CA$", "CAD"},    {U"C$", "CAD"},     {U"A$", "AUD"},     {U"AU$", "AUD"},    {U"NZ$", "NZD"},
    {U"HK$", "HKD"},    {U"S$", "SGD"},     {U"R$", "BRL"},     {U"MX$", "MXN"},    {U"\u20B9", "INR"},
    {U"\u20A9", "KRW"}, {U"\u20BD", "RUB"}, {U"\u20BA", "TRY"}, {U"\u20AA", "ILS"}, {U"\u20B1", "PHP"},
    {U"\u20AB", "VND"}, {U"\u0E3F", "THB"}, {U"\u20B4", "UAH"},
}};

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isSeparator(char32_t c) { return c == U'.' || c == U',' || c == U'\''; }

// The currency a marker names ("$", "usd", "US$"), or empty.
std::string currencyOf(std::u32string_view marker)
{
    for (const Marker& symbol : kSymbols) {
        if (marker == symbol.text)
            return std::string(symbol.currency);
    }
    if (marker.size() == 3 && std::all_of(marker.begin(), marker.end(), isAsciiLetter)) {
        std::string code;
        for (const char32_t c : marker)
            code += static_cast<char>(c >= U'a' ? c - (U'a' - U'A') : c);
        if (std::binary_search(kIsoCodes.begin(), kIsoCodes.end(), code))
            return code;
    }
    return {};
}

// The amount in digits and separators as a schema.org number, or empty when it is not one
// reading only.
std::string normalAmount(std::u32string_view number)
{
    if (number.empty() || !isDigit(number.front()) || !isDigit(number.back()))
        return {};
    const std::size_t last = number.find_last_of(U".,'");
    std::u32string_view integer = number, fraction;
    if (last != std::u32string_view::npos) {
        const char32_t mark = number[last];
        const std::u32string_view before = number.substr(0, last);
        const std::size_t places = number.size() - last - 1;
        const bool repeated = before.find(mark) != std::u32string_view::npos;
        const bool otherMarkBefore = before.find_first_of(U".,'") != std::u32string_view::npos && !repeated;
        // An apostrophe or a repeated mark groups throughout ("1'299", "1,299,000"); a last mark
        // after another one is the decimal mark ("1,299.00", "1.299,00"); one mark alone before
        // three digits is 1299 or 1.299, which no one can tell.
        const bool decimal = mark != U'\'' && !repeated;
        if (decimal && !otherMarkBefore && places == 3)
            return {};
        if (decimal) {
            if (places > 3)
                return {};
            integer = before;
            fraction = number.substr(last + 1);
        }
    }
    // The integer part: digits in groups of three after the first, one grouping mark throughout.
    std::string digits;
    char32_t grouping = 0;
    std::size_t groupLength = 0;
    bool firstGroup = true;
    for (const char32_t c : integer) {
        if (isDigit(c)) {
            digits += static_cast<char>(c);
            ++groupLength;
            continue;
        }
        if (grouping != 0 && c != grouping)
            return {};
        grouping = c;
        if (groupLength == 0 || groupLength > 3 || (!firstGroup && groupLength != 3))
            return {};
        firstGroup = false;
        groupLength = 0;
    }
    if (grouping != 0 && groupLength != 3)
        return {};
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (fraction.empty())
        return digits;
    digits += '.';
    for (const char32_t c : fraction)
        digits += static_cast<char>(c);
    return digits;
}

} // namespace

std::optional<Price> readPrice(std::string_view recordText)
{
    const std::u32string text = plainText(recordText);
    // Marker, number, marker: the number is the run of digits and separators.
    const std::size_t start = text.find_first_of(U"0123456789");
    if (start == std::u32string::npos)
        return std::nullopt;
    std::size_t end = start;
    while (end < text.size() && (isDigit(text[end]) || isSeparator(text[end])))
        ++end;
    // A separator right after the number is no part of it ("5." ends a sentence, "5,-").
    const auto trim = [](std::u32string_view s) {
        while (!s.empty() && s.front() == U' ')
            s.remove_prefix(1);
        while (!s.empty() && s.back() == U' ')
            s.remove_suffix(1);
        return s;
    };
    const std::u32string_view before = trim(std::u32string_view(text).substr(0, start));
    const std::u32string_view after = trim(std::u32string_view(text).substr(end));
    const std::string amount = normalAmount(std::u32string_view(text).substr(start, end - start));
    if (amount.empty())
        return std::nullopt;
    const std::string leading = before.empty() ? std::string() : currencyOf(before);
    const std::string trailing = after.empty() ? std::string() : currencyOf(after);
    if ((!before.empty() && leading.empty()) || (!after.empty() && trailing.empty()))
        return std::nullopt;
    if (leading.empty() && trailing.empty())
        return std::nullopt;
    if (!leading.empty() && !trailing.empty() && leading != trailing)
        return std::nullopt;
    return Price{amount, leading.empty() ? trailing : leading};
}

} // namespace velmora
