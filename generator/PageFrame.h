#pragma once

#include "generator/PageStyle.h"
#include "generator/PageWriter.h"
#include "model/SiteProfile.h"

#include <string>
#include <string_view>

namespace velmora {

// The five pages that share the whole frame (banner, navigation column, content cell).
enum class FramedPage { Home, Testimonials, Freq, Features, About };

// What every page writer reads besides its own fields: the record, the resolved look, the
// navigation kind ('A', 'B', 'C' picture sets, '\0' text links) and the secure addresses.
// One entry of the navigation, in the order both forms of the pages show it.
struct NavEntry {
    const char* page;    // the page linked
    const char* alt;     // the picture's alternative text
    const char* caption; // the text link's caption
    std::string PageStyle::*image;
};

// The navigation column, top to bottom; the last entry is the order page.
inline const NavEntry kNavEntries[] = {
    {"index.html", "HOME", "Home", &PageStyle::homeImage},
    {"testimonials.html", "TESTIMONIALS", "Testimonials", &PageStyle::testimonialsImage},
    {"features.html", "FEATURES", "Features", &PageStyle::featuresImage},
    {"freq.html", "FAQ", "FAQ", &PageStyle::faqImage},
    {"about.html", "COMPANY", "About", &PageStyle::aboutImage},
    {"order.html", "ORDER", "Order", &PageStyle::orderImage},
};

struct PageContext {
    const SiteProfile& profile;
    const PageStyle& style;
    char navKind;
    const std::string& secureHost;
    const std::string& siteStem;
};

void writePageTop(PageWriter& w, FramedPage page, const PageContext& context);
void writePageBottom(PageWriter& w, FramedPage page);

// The company name with the first letter of each word enlarged; ends without a line end.
void writeBannerHeading(PageWriter& w, const PageContext& context);

// The six navigation entries, one line each. The order page links itself by its bare name;
// elsewhere a hosting customer's order entry leads to the secure server's copy.
enum class OrderLink { ByHosting, Local };
void writeNavigation(PageWriter& w, const PageContext& context, OrderLink orderLink);

// A user's text written character by character, each CR replaced by `breakTag` and a line
// end; every other character, LF included, as it stands.
void writeBreakingAtCR(PageWriter& w, std::string_view text, std::string_view breakTag);

// An attribute value in double quotes, '&' and '"' written as character references.
void writeQuotedAttribute(PageWriter& w, std::string_view text);

// A font face as an attribute value: as it stands when it is empty or one word of letters,
// digits and '-'; otherwise in double quotes with '&' and '"' as character references.
void writeFaceName(PageWriter& w, std::string_view face);

// "<font face=" + face + " color=#" + RRGGBB, the opening of a text style's font tag.
void writeStyleOpen(PageWriter& w, const TextStyle& style);

} // namespace velmora
