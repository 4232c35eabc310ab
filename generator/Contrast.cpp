/*
 * Measures how readable text colours are against their backgrounds, using the WCAG 2 relative
 * luminance and contrast ratio. parse and format convert between 24-bit 0xRRGGBB values and
 * #RRGGBB text, and ratio compares two such values. readableShade walks a colour towards black or
 * white until it meets a minimum ratio. hardToReadLine collects the profile's text and background
 * pairs, checks each against kMinimum, and turns the failures into one warning sentence that is
 * empty when every pair passes.
 */
#include "generator/Contrast.h"

#include "base/CharClass.h"
#include "generator/PageStyle.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace velmora::contrast {
namespace {

// The linear light of the 8-bit channel in the low byte of `value`. The shade search asks for
// thousands of them per CREATE; there are only 256, so they are worked out once.
double channel(std::uint32_t value)
{
    // The table is built on the first call. Each index i is scaled to c = i / 255 and put through
    // the sRGB curve, so 0 maps to 0 and 255 maps to 1.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            const double c = static_cast<double>(i) / 255.0;
            table[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return linear[value & 0xFF];
}

double luminance(std::uint32_t rgb)
{
    // Shifting right moves red and green into the low byte that channel reads. The weights sum to
    // 1, so white gives 1.0 and black gives 0.
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// `color` moved a fraction `t` (0..1) of the way towards `target`.
std::uint32_t mix(std::uint32_t color, std::uint32_t target, double t)
{
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double from = static_cast<double>((color >> shift) & 0xFF);
        const double to = static_cast<double>((target >> shift) & 0xFF);
        // Each channel is interpolated and rounded. For mix(0x000000, 0xFFFFFF, 0.5), each channel
        // gives 127.5, which lround makes 128, so the result is 0x808080. At t = 1 the result is
        // exactly the target.
        out |= static_cast<std::uint32_t>(std::lround(from + (to - from) * t)) << shift;
    }
    return out;
}

// The smallest step towards `target` that reaches the minimum, or nothing when even the target
// does not.
std::optional<std::pair<double, std::uint32_t>> stepTowards(std::uint32_t color, std::uint32_t target,
                                                            std::uint32_t background, double minimum)
{
    // The steps are one percent each, so the returned t is the smallest multiple of 0.01 that
    // passes. The last step is the target itself.
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        const std::uint32_t shade = mix(color, target, t);
        if (ratio(shade, background) >= minimum)
            return std::pair{t, shade};
    }
    return std::nullopt;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// What a browser shows for a colour that was never chosen.
constexpr std::uint32_t kDefaultLink = 0x0000EE;

struct Pair {
    std::string what;
    std::uint32_t text;
    std::uint32_t background;
};

} // namespace

std::optional<std::uint32_t> parse(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!chars::isHexDigit(c))
            return std::nullopt;
        // `c | 0x20` lowercases A–F, so "#1a2B3c" and "1A2B3C" both give 0x1A2B3C.
        const int digit = chars::isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string format(std::uint32_t rgb)
{
    char text[8];
    // Only the low 24 bits are printed, as six upper-case digits: 0xABC becomes "#000ABC". Eight
    // bytes hold the seven characters and the terminator.
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

double ratio(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour always goes on top, so the result is at least 1. Black against white
    // gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t readableShade(std::uint32_t color, std::uint32_t background, double minimum)
{
    if (ratio(color, background) >= minimum)
        return color;
    const auto darker = stepTowards(color, kBlack, background, minimum);
    const auto lighter = stepTowards(color, kWhite, background, minimum);
    // The direction that needs the smaller step wins, and a tie goes to the darker shade.
    if (darker && (!lighter || darker->first <= lighter->first))
        return darker->second;
    if (lighter)
        return lighter->second;
    // Neither black nor white reaches it on this background: the better of the two.
    return ratio(kBlack, background) >= ratio(kWhite, background) ? kBlack : kWhite;
}

std::string hardToReadLine(const SiteProfile& profile)
{
    if (profile.buttonSet.templateChoice)
        return {};
    // Colours that fail to parse fall back: the page to white, style text to black and link text
    // to kDefaultLink. Without a bar colour, the links are measured against the page.
    const std::uint32_t page = parse(profile.backgroundColor.htmlHex()).value_or(kWhite);
    const auto bar = parse(profile.navBarColor.htmlHex());
    std::vector<Pair> pairs;
    if (!imageSet(profile.buttonSet))
        pairs.push_back(
            {"navigation links", parse(profile.navLinkColor.htmlHex()).value_or(kDefaultLink), bar.value_or(page)});
    if (bar)
        pairs.push_back({"company name", *bar, page});
    const std::pair<const char*, const TextStyle*> styles[] = {
        {"Home text", &profile.homeBodyStyle},     {"Testimonials text", &profile.testimonialsStyle},
        {"Features text", &profile.featuresStyle}, {"FAQ text", &profile.faqStyle},
        {"About text", &profile.aboutStyle},       {"Order text", &profile.orderStyle},
    };
    for (const auto& [what, style] : styles)
        pairs.push_back({what, parse(style->textColor.htmlHex()).value_or(kBlack), page});

    std::string line;
    for (const Pair& pair : pairs) {
        const double r = ratio(pair.text, pair.background);
        if (r >= kMinimum)
            continue;
        char figure[16];
        // floor stops a failing ratio from printing as 4.5. For example, 4.46 shows as (4.4:1),
        // where %.1f alone would round it up to 4.5.
        std::snprintf(figure, sizeof figure, " (%.1f:1)", std::floor(r * 10) / 10);
        line += (line.empty() ? "" : ", ") + pair.what + figure;
    }
    if (line.empty())
        return {};
    return "Hard to read in these colours: " + line + "; 4.5:1 reads well.";
}

} // namespace velmora::contrast
