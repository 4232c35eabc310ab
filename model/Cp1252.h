#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Windows-1252, the 8-bit code page of every text the site record holds. The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// number, as Windows does, so every byte survives a round trip through Unicode.
namespace velmora::cp1252 {

// The byte of a code point from U+0080 to U+009F or above U+00FF, or nothing.
std::optional<char> fromUnicodeBeyondLatin1(char32_t codePoint);

// The byte for a code point, or nothing when the code page cannot hold it. Inline, because
// long texts convert character by character and most characters are the same in Latin-1.
inline std::optional<char> fromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    return fromUnicodeBeyondLatin1(codePoint);
}
char32_t toUnicode(char byte);

// Characters beyond the code page. A record text holds each character the code page lacks as
// its HTML numeric character reference: "&#", the code point in decimal, ";" (an emoji is one
// reference of its code point, never two surrogates). The pages, which take texts as they are,
// then show what was typed, every code-page byte stays as it was, and the record stays 8-bit.
// Where a text leaves the record for Unicode (a widget, a profile's 2-byte form, UTF-8) such a
// reference becomes its character again. Only references in exactly that form and naming a
// character outside the code page are read so; the one ambiguity is that a user who types one
// literally gets the character back (which is also what a page shows for it).

// Appends a character to a record text: its byte, or its reference.
void appendReference(std::string& text, char32_t codePoint);
inline void appendCharacter(std::string& text, char32_t codePoint)
{
    if (const auto byte = fromUnicode(codePoint))
        text += *byte;
    else
        appendReference(text, codePoint);
}

// One character of a record text: its code point and how many bytes it takes there.
struct Character {
    char32_t codePoint;
    std::size_t length;
};
// The character beginning at `pos` when a reference begins there, or nothing.
std::optional<Character> referenceAt(std::string_view text, std::size_t pos);
// The character beginning at `pos` (pos < text.size()).
inline Character characterAt(std::string_view text, std::size_t pos)
{
    if (text[pos] == '&') {
        if (const auto reference = referenceAt(text, pos))
            return *reference;
    }
    return {toUnicode(text[pos]), 1};
}
// Whether the text holds a character beyond the code page (as a reference).
bool holdsCharactersBeyond(std::string_view text);

struct DecodeError {
    std::size_t offset; // byte offset in the UTF-8 input
    char32_t codePoint; // the character that has no byte (0 for ill-formed UTF-8)
};

// UTF-8 to Windows-1252; fails on ill-formed UTF-8 or a character outside the code page.
std::optional<std::string> fromUtf8(std::string_view utf8, DecodeError* error = nullptr);
// UTF-8 to a record text: a character outside the code page becomes its reference; fails on
// ill-formed UTF-8 only.
std::optional<std::string> textFromUtf8(std::string_view utf8, DecodeError* error = nullptr);
// A record text to UTF-8, references to characters beyond the code page as those characters.
std::string toUtf8(std::string_view text);

} // namespace velmora::cp1252
