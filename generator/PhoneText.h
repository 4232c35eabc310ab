#pragma once

#include <string>
#include <string_view>

// How the user's texts (Windows-1252 bytes, CR LF line breaks, characters beyond the code page as
// numeric references) reach the phone-ready pages. Every result is pure ASCII: a character
// beyond it is written as its numeric character reference, so a page reads the same whatever
// charset the web server announces.
namespace velmora::phone {

// Body text: the user's markup kept as in the classic pages, each other character as ASCII,
// CR left out (LF ends the line), or with `lineBreak` written before each LF when it is given.
// An '&' that no name or number follows is written as "&amp;" (it shows the same).
std::string bodyText(std::string_view text, std::string_view lineBreak = {});

// Text for a title, a meta description or an alt text: markup removed, line breaks and runs of
// blanks as one blank, trimmed, and escaped for an element or a double-quoted attribute. A
// character reference the user typed ("&amp;", "&#1055;") is kept; any other '&' is escaped.
std::string plainText(std::string_view text);

// A double-quoted attribute value such as an address: '&' (unless it begins a reference), '"',
// '<' and '>' escaped, a line break as a blank.
std::string attributeValue(std::string_view text);

// A CSS string for a font face, double-quoted, with '"', '\', '<' and characters beyond ASCII as
// CSS escapes; empty for an empty face.
std::string cssFontName(std::string_view face);

// The length of the character reference starting at `at` ("&amp;", "&#65;", "&#x41;"), or 0.
std::size_t referenceLength(std::string_view text, std::size_t at);

} // namespace velmora::phone
