#pragma once

#include "model/SiteProfile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text contrast as WCAG 2 measures it, for the phone-ready pages' colours.
namespace velmora::contrast {

// What normal-size text needs to be easy to read (WCAG AA).
inline constexpr double kMinimum = 4.5;

// A colour as 0xRRGGBB from "#RRGGBB" or "RRGGBB" (any letter case); nothing for any other text,
// the empty text of a colour never chosen included.
std::optional<std::uint32_t> parse(std::string_view text);

// "#RRGGBB", upper case.
std::string format(std::uint32_t rgb);

// The contrast ratio of two colours, from 1 (equal) to 21 (black on white).
double ratio(std::uint32_t a, std::uint32_t b);

// The colour itself when it reaches `minimum` on `background`; otherwise the nearest shade of it
// (mixed with black or with white, whichever needs less) that does.
std::uint32_t readableShade(std::uint32_t color, std::uint32_t background, double minimum = kMinimum);

// For a site in the user's own colours (no design chosen): one line naming every text of the
// phone-ready pages that would be hard to read, with its ratio; empty when all read well or a
// design decides the colours.
std::string hardToReadLine(const SiteProfile& profile);

} // namespace velmora::contrast
