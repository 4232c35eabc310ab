#pragma once

// A record text as plain characters, for places that are not HTML markup: attribute values,
// JSON, the price reading.

#include <string>
#include <string_view>

namespace velmora {

// The characters a visitor reads: markup tags left out, character references (&amp;, &#233;,
// &#x20AC;, the few named ones a shop owner types) turned into their characters, every run of
// blanks and line breaks one space, none at either end. A '<' that starts no tag stays.
std::u32string plainText(std::string_view recordText);

// Pure ASCII for an HTML attribute value in double quotes: & < > " as named references, every
// character beyond ASCII (and every control character) as a numeric reference.
std::string htmlAttribute(std::u32string_view text);

// A JSON string, quotes included, in pure ASCII: every character beyond ASCII as \uXXXX
// (a surrogate pair beyond U+FFFF), and < > & as \u003C \u003E \u0026 too, so a text cannot
// end the <script> element it stands in.
std::string jsonString(std::u32string_view text);

} // namespace velmora
