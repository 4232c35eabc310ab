/*
 * Converts between Windows-1252 record texts and UTF-8, keeping each character the code page lacks
 * as a decimal numeric reference in the record. Going in, decodeUtf8Text reads one UTF-8 sequence
 * at a time with decodeUtf8, maps it with fromUnicode, and either writes the byte or, for
 * textFromUtf8 only, writes a reference with appendReference. Going out, toUtf8 walks the text
 * with characterAt, which uses referenceAt to take a whole reference as one character, and encodes
 * each with appendUtf8. referenceAt accepts only references that isScalarBeyondCodePage approves,
 * so every reference appendReference writes reads back as the same character.
 */
#include "model/Cp1252.h"

#include <array>

namespace velmora::cp1252 {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Standard UTF-8 encoding, chosen by range: 0xE9, for example, is below 0x800, so it becomes
// 0xC0|0x03 = 0xC3 and then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at pos; returns its length, or 0 when it is ill-formed.
std::size_t decodeUtf8(std::string_view in, std::size_t pos, char32_t& cp)
{
    // The caller keeps pos below in.size(); only the lead byte is read before the length check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is ill-formed, checked before any continuation
    // byte is read.
    if (pos + length > in.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Rejects overlong forms (C0 80 gives 0, below the minimum 0x80), values beyond U+10FFFF and
    // surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// True only for a Unicode scalar value with no byte in the code page, so "&#233;" is not a
// reference: 233 has a byte and the six characters stay as typed.
bool isScalarBeyondCodePage(char32_t cp)
{
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && !fromUnicode(cp);
}

std::optional<std::string> decodeUtf8Text(std::string_view utf8, DecodeError* error, bool references)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(utf8, pos, cp);
        // fromUnicode is asked only for a well-formed sequence; a length of 0 leaves no byte and
        // falls through to the error branch.
        const auto byte = length ? fromUnicode(cp) : std::nullopt;
        if (byte) {
            out += *byte;
        } else if (length && references) {
            appendReference(out, cp);
        } else {
            // The offset is that of the failing sequence's first byte. The code point is 0 when
            // the UTF-8 is ill-formed, and the character itself when it only lacks a byte, which
            // happens only with references off.
            if (error)
                *error = DecodeError{pos, length ? cp : 0};
            return std::nullopt;
        }
        pos += length;
    }
    return out;
}

} // namespace

// Writes the code point in decimal with no leading zeros: U+1F600 becomes "&#128512;".
void appendReference(std::string& text, char32_t codePoint)
{
    text += "&#";
    text += std::to_string(static_cast<std::uint32_t>(codePoint));
    text += ';';
}

std::optional<Character> referenceAt(std::string_view text, std::size_t pos)
{
    // "&#", one to seven digits without a leading zero, ";".
    std::size_t at = pos + 2;
    // Because at is pos + 2 and lies inside the text, pos and pos + 1 are readable too. A leading
    // zero is refused, so each code point has one spelling.
    if (at >= text.size() || text[pos] != '&' || text[pos + 1] != '#' || text[at] == '0')
        return std::nullopt;
    std::uint32_t value = 0;
    const std::size_t firstDigit = at;
    // Reading stops after eight digits, so value stays below 100,000,000 and cannot overflow.
    while (at < text.size() && at - firstDigit < 8 && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + static_cast<std::uint32_t>(text[at++] - '0');
    const std::size_t digits = at - firstDigit;
    // Seven digits are enough for the largest code point, 1114111. Eight digits, no digits or a
    // missing ';' mean no reference.
    if (digits == 0 || digits > 7 || at >= text.size() || text[at] != ';')
        return std::nullopt;
    if (!isScalarBeyondCodePage(value))
        return std::nullopt;
    // The length covers "&#", the digits and ';': "&#128512;" takes 9 bytes.
    return Character{value, at + 1 - pos};
}

bool holdsCharactersBeyond(std::string_view text)
{
    // Each "&#" is tried in turn; the search resumes one byte later, so overlapping starts are not
    // missed.
    for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 1)) {
        if (referenceAt(text, at))
            return true;
    }
    return false;
}

std::optional<char> fromUnicodeBeyondLatin1(char32_t codePoint)
{
    // Linear search over the 32 table entries; a match at index i is byte 0x80 + i.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

char32_t toUnicode(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    // Only 0x80 to 0x9F need the table; every other byte equals its code point.
    if (b >= 0x80 && b < 0xA0)
        return kHighControls[b - 0x80];
    return b;
}

std::optional<std::string> fromUtf8(std::string_view utf8, DecodeError* error)
{
    return decodeUtf8Text(utf8, error, false);
}

std::optional<std::string> textFromUtf8(std::string_view utf8, DecodeError* error)
{
    return decodeUtf8Text(utf8, error, true);
}

std::string toUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Advances by the character's length, so "a&#128512;" gives 'a' and then one 4-byte sequence.
    for (std::size_t pos = 0; pos < text.size();) {
        const Character c = characterAt(text, pos);
        appendUtf8(out, c.codePoint);
        pos += c.length;
    }
    return out;
}

} // namespace velmora::cp1252
