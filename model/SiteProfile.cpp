/*
 * Converts colours between a 0x00BBGGRR value and the stored text "0X" plus eight upper-case
 * hexadecimal digits, turns the stored text into an HTML RRGGBB, and checks language tags part by
 * part.
 */
#include "model/SiteProfile.h"

#include "base/CharClass.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velmora {

ColorText ColorText::fromValue(std::uint32_t bgr)
{
    char text[16];
    // For 0x00AA7755, "%#8.8X" gives "0X00AA7755".
    std::snprintf(text, sizeof text, "%#8.8X", bgr);
    // "%#X" leaves out the prefix for zero; the stored form always has it.
    if (bgr == 0)
        return ColorText("0X00000000");
    return ColorText(text);
}

ColorText ColorText::fromStored(std::string text) { return ColorText(std::move(text)); }

bool ColorText::isStoredForm(const std::string& text)
{
    if (text.empty())
        return true;
    if (text.size() != 10 || text[0] != '0' || text[1] != 'X')
        return false;
    for (std::size_t i = 2; i < text.size(); ++i) {
        if (!chars::isUpperHexDigit(text[i]))
            return false;
    }
    return true;
}

std::string ColorText::htmlHex() const
{
    if (text_.size() < 10)
        return {};
    // Swaps the byte pairs of the stored BGR text: "0X00AA7755" gives "5577AA".
    return {text_[8], text_[9], text_[6], text_[7], text_[4], text_[5]};
}

bool isLanguageTag(const std::string& text)
{
    std::size_t start = 0;
    // The first part needs 2 to 8 letters and each later part 1 to 8 letters or digits. An empty
    // text or a trailing '-' yields an empty part and fails.
    for (bool first = true;; first = false) {
        const std::size_t end = std::min(text.find('-', start), text.size());
        const std::string_view part = std::string_view(text).substr(start, end - start);
        const auto allowed = [first](char c) { return first ? chars::isLetter(c) : chars::isLetterOrDigit(c); };
        if (part.size() < (first ? 2u : 1u) || part.size() > 8 || !std::all_of(part.begin(), part.end(), allowed))
            return false;
        if (end == text.size())
            return true;
        start = end + 1;
    }
}

} // namespace velmora
