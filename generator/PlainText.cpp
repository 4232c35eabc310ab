/*
 * Turns a record text (Windows-1252 bytes that may carry character references) into the characters
 * a visitor reads, then escapes such characters for an HTML attribute or a JSON string. plainText
 * first decodes the bytes into code points with cp1252::characterAt, so every later index counts
 * characters rather than bytes. It then makes one pass in which tags are dropped (separatesWords
 * decides whether one stands for a space), references are decoded by referenceAt against kNamed,
 * and blanks are collapsed by a lambda holding a pending space. htmlAttribute and jsonString each
 * take any code-point text and share no state.
 */
#include "generator/PlainText.h"

#include "model/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace velmora {
namespace {

struct NamedReference {
    std::u32string_view name;
    char32_t codePoint;
};

// The named references a shop owner is likely to type; others stay as typed.
constexpr std::array<NamedReference, 16> kNamed = {{
    {U"amp", U'&'},
    {U"lt", U'<'},
    {U"gt", U'>'},
    {U"quot", U'"'},
    {U"apos", U'\''},
    {U"nbsp", U'\u00A0'},
    {U"euro", U'\u20AC'},
    {U"pound", U'\u00A3'},
    {U"yen", U'\u00A5'},
    {U"cent", U'\u00A2'},
    {U"copy", U'\u00A9'},
    {U"reg", U'\u00AE'},
    {U"trade", U'\u2122'},
    {U"eacute", U'\u00E9'},
    {U"mdash", U'\u2014'},
    {U"ndash", U'\u2013'},
}};

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// U+00A0 counts as a blank, so a decoded "&nbsp;" collapses with the spaces around it.
bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\u00A0'; }

// The reference starting at text[at] ('&'): its character and length, or length 0.
std::pair<char32_t, std::size_t> referenceAt(std::u32string_view text, std::size_t at)
{
    const std::size_t semicolon = text.find(U';', at);
    // The reference from '&' through the first ';' may span at most 11 characters. In "&#x10FFFF;"
    // the ';' sits 9 after the '&', so it passes. Text such as "&a b;" reaches the name lookup and
    // matches nothing.
    if (semicolon == std::u32string_view::npos || semicolon - at > 10)
        return {0, 0};
    const std::u32string_view body = text.substr(at + 1, semicolon - at - 1);
    // A body of "#" alone ("&#;") fails this size test, then matches no name and returns length 0.
    if (body.size() >= 2 && body[0] == U'#') {
        const bool hexadecimal = body[1] == U'x' || body[1] == U'X';
        const std::u32string_view digits = body.substr(hexadecimal ? 2 : 1);
        if (digits.empty())
            return {0, 0};
        char32_t value = 0;
        for (const char32_t d : digits) {
            int digit = -1;
            if (isAsciiDigit(d))
                digit = static_cast<int>(d - U'0');
            else if (hexadecimal && d >= U'a' && d <= U'f')
                digit = static_cast<int>(d - U'a') + 10;
            else if (hexadecimal && d >= U'A' && d <= U'F')
                digit = static_cast<int>(d - U'A') + 10;
            if (digit < 0)
                return {0, 0};
            // The 10-character cap leaves at most 7 hex or 8 decimal digits, so value cannot
            // overflow before the range check below.
            value = value * (hexadecimal ? 16u : 10u) + static_cast<char32_t>(digit);
        }
        // No NUL, surrogate or value beyond Unicode.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return {0, 0};
        return {value, semicolon - at + 1};
    }
    // Names are compared case-sensitively: "&AMP;" stays as typed.
    for (const NamedReference& named : kNamed) {
        if (body == named.name)
            return {named.codePoint, semicolon - at + 1};
    }
    return {0, 0};
}

// Whether a tag's inside ("br", "/p", "div class=x") is one that starts a new line.
bool separatesWords(std::u32string_view tag)
{
    // A closing tag counts like its opening tag: "/p" is read as "p".
    if (!tag.empty() && tag.front() == U'/')
        tag.remove_prefix(1);
    std::string name;
    for (const char32_t c : tag) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            break;
        // OR-ing with 0x20 lowercases ASCII letters and leaves digits unchanged. The name ends at
        // the first other character, so "div class=x" gives "div", and "!--" gives an empty name
        // that matches no block.
        name += static_cast<char>(c | 0x20);
    }
    static constexpr std::string_view kBlocks[] = {"br",    "p",  "div", "li", "ul", "ol", "tr", "td", "th",
                                                   "table", "hr", "h1",  "h2", "h3", "h4", "h5", "h6", "blockquote"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

} // namespace

std::u32string plainText(std::string_view recordText)
{
    std::u32string characters;
    for (std::size_t at = 0; at < recordText.size();) {
        const cp1252::Character c = cp1252::characterAt(recordText, at);
        characters += c.codePoint;
        at += c.length;
    }
    std::u32string plain;
    bool pendingSpace = false;
    const auto add = [&](char32_t c) {
        if (isBlank(c)) {
            // pendingSpace is set only once something is written, so leading blanks vanish. A
            // space is written only before a later non-blank, so trailing blanks never appear.
            pendingSpace = !plain.empty();
            return;
        }
        if (pendingSpace)
            plain += U' ';
        pendingSpace = false;
        plain += c;
    };
    for (std::size_t at = 0; at < characters.size();) {
        const char32_t c = characters[at];
        if (c == U'<' && at + 1 < characters.size() &&
            (isAsciiLetter(characters[at + 1]) || characters[at + 1] == U'/' || characters[at + 1] == U'!')) {
            const std::size_t end = characters.find(U'>', at);
            // With no closing '>', the '<' falls through and is added as an ordinary character.
            if (end != std::u32string::npos) {
                // A line break or block separates words ("one<br>two"); "<b>" inside a word
                // does not.
                if (separatesWords(std::u32string_view(characters).substr(at + 1, end - at - 1)))
                    add(U' ');
                at = end + 1;
                continue;
            }
        }
        if (c == U'&') {
            if (const auto [decoded, length] = referenceAt(characters, at); length > 0) {
                // A decoded character goes through add, so "&#32;" collapses like a typed blank.
                // It is never rescanned, so a decoded "&lt;" cannot open a tag.
                add(decoded);
                at += length;
                continue;
            }
        }
        add(c);
        ++at;
    }
    return plain;
}

std::string htmlAttribute(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text) {
        switch (c) {
        case U'&':
            out += "&amp;";
            break;
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'"':
            out += "&quot;";
            break;
        default:
            // Control characters, DEL and everything beyond ASCII become decimal references:
            // U+00E9 gives "&#233;", and a line feed gives "&#10;".
            if (c < 0x20 || c >= 0x7F)
                out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

std::string jsonString(std::u32string_view text)
{
    const auto unicodeEscape = [](std::string& out, std::uint32_t unit) {
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(unit));
        out += buffer;
    };
    std::string out = "\"";
    for (const char32_t c : text) {
        if (c == U'"') {
            out += "\\\"";
        } else if (c == U'\\') {
            out += "\\\\";
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F && c != U'<' && c != U'>' && c != U'&') {
            out += static_cast<char>(c);
        } else if (c > 0xFFFF) {
            const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
            unicodeEscape(out, 0xD800 + (v >> 10));
            unicodeEscape(out, 0xDC00 + (v & 0x3FF));
        } else {
            unicodeEscape(out, static_cast<std::uint32_t>(c));
        }
    }
    out += '"';
    return out;
}

} // namespace velmora
