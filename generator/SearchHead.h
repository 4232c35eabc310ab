#pragma once

#include "model/SiteProfile.h"

#include <string>
#include <string_view>

namespace velmora {

// One phone-ready page as search engines and shared links see it.
struct SearchPage {
    std::string_view file;        // its name in the folder: "index.html", "order.html", ...
    std::string_view title;       // the page's title, a record text (markup is left out)
    std::string_view description; // its meta description, a record text
    std::string_view pictureFile; // the product picture's name in the folder; empty for none
};

// The lines for the <head> of a phone-ready page, each ending in "\n", pure ASCII: the
// canonical link and Open Graph's title, description, picture and address; the home and order
// pages add schema.org JSON-LD: the Product (name, description, picture, address and, when the
// price text reads as one, its Offer) and the Organization by the company's name. What needs
// the site's address is left out when the record has no real one. Nothing for the sales slip.
std::string searchHeadLines(const SiteProfile& profile, const SearchPage& page);

} // namespace velmora
