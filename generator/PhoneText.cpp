#include "generator/PhoneText.h"

#include "base/CharClass.h"
#include "model/Cp1252.h"

#include <cstdio>

namespace velmora::phone {
namespace {

void appendReference(std::string& out, char32_t codePoint)
{
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(codePoint));
    out += ';';
}

// Appends the character at `at` as ASCII and returns its length in the record text.
std::size_t appendAscii(std::string& out, std::string_view text, std::size_t at)
{
    const cp1252::Character c = cp1252::characterAt(text, at);
    if (c.length > 1) {
        out.append(text.substr(at, c.length)); // already a reference
    } else if (c.codePoint < 0x80) {
        out += text[at];
    } else {
        appendReference(out, c.codePoint);
    }
    return c.length;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether body text copies `c` as it stands, whatever follows it: ASCII but the line ends and
// '&'.
bool copiedAsIs(char c) { return c != '\r' && c != '\n' && c != '&' && static_cast<unsigned char>(c) < 0x80; }

// Whether a '<' at `at` opens a tag, a closing tag or a comment, which plain text leaves out.
bool opensMarkup(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size())
        return false;
    const char next = text[at + 1];
    return chars::isLetter(next) || next == '/' || next == '!';
}

} // namespace

std::size_t referenceLength(std::string_view text, std::size_t at)
{
    if (at >= text.size() || text[at] != '&')
        return 0;
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const std::size_t digitsStart = i;
        while (i < text.size() && (hex ? chars::isHexDigit(text[i]) : chars::isDigit(text[i])))
            ++i;
        if (i == digitsStart || i - digitsStart > 7)
            return 0;
    } else {
        const std::size_t nameStart = i;
        while (i < text.size() && chars::isLetterOrDigit(text[i]))
            ++i;
        if (i == nameStart || i - nameStart > 31)
            return 0;
    }
    return i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

std::string bodyText(std::string_view text, std::string_view lineBreak)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (copiedAsIs(text[i])) { // most of a text: copied a run at a time
            const std::size_t start = i;
            while (i < text.size() && copiedAsIs(text[i]))
                ++i;
            out.append(text.substr(start, i - start));
            continue;
        }
        if (text[i] == '\r') {
            ++i;
            continue;
        }
        if (text[i] == '\n')
            out += lineBreak;
        // An '&' that cannot begin a reference is a plain ampersand: written as one, so that
        // the page is valid; it looks the same.
        if (text[i] == '&' && (i + 1 == text.size() || !(chars::isLetterOrDigit(text[i + 1]) || text[i + 1] == '#'))) {
            out += "&amp;";
            ++i;
            continue;
        }
        i += appendAscii(out, text, i);
    }
    return out;
}

namespace {

// Appends the reference of a character that markup reads as its own (<, > or "); false for any
// other character.
bool appendEscaped(std::string& out, char c)
{
    switch (c) {
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    case '"':
        out += "&quot;";
        return true;
    default:
        return false;
    }
}

} // namespace

std::string plainText(std::string_view text)
{
    std::string out;
    bool pendingBlank = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '<' && opensMarkup(text, i)) {
            const std::size_t end = text.find('>', i);
            if (end == std::string_view::npos)
                break; // an unclosed tag hides the rest, as a browser would
            i = end + 1;
            continue;
        }
        if (isBlank(c)) {
            pendingBlank = !out.empty();
            ++i;
            continue;
        }
        if (pendingBlank)
            out += ' ';
        pendingBlank = false;
        if (c == '&' && !cp1252::referenceAt(text, i)) {
            const std::size_t length = referenceLength(text, i);
            out += length ? std::string(text.substr(i, length)) : std::string("&amp;");
            i += length ? length : 1;
        } else if (appendEscaped(out, c)) {
            ++i;
        } else {
            i += appendAscii(out, text, i);
        }
    }
    return out;
}

std::string attributeValue(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n')
            out += ' '; // a CR LF break reads as one space; the CR adds nothing
        else if (c == '&' && !referenceLength(text, i))
            out += "&amp;";
        else if (c != '\r' && !appendEscaped(out, c)) {
            i += appendAscii(out, text, i);
            continue;
        }
        ++i;
    }
    return out;
}

std::string cssFontName(std::string_view face)
{
    if (face.empty())
        return {};
    std::string out = "\"";
    for (std::size_t i = 0; i < face.size();) {
        const cp1252::Character c = cp1252::characterAt(face, i);
        i += c.length;
        if (c.codePoint < 0x20 || c.codePoint == 0x7F)
            continue;
        if (c.codePoint >= 0x80 || c.codePoint == '"' || c.codePoint == '\\' || c.codePoint == '<') {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\%X ", static_cast<unsigned>(c.codePoint));
            out += escaped;
        } else {
            out += static_cast<char>(c.codePoint);
        }
    }
    return out + "\"";
}

} // namespace velmora::phone
