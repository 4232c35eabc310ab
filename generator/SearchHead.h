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

// The same lines for every page of one site, with what the pages share (the site's address,
// description, name and picture) worked out once.
class SearchHead {
public:
    // `description` and `pictureFile` as in SearchPage; the profile must outlive this.
    SearchHead(const SiteProfile& profile, std::string_view description, std::string_view pictureFile);
    // The lines for the page `file` with the title `title` (a record text).
    std::string lines(std::string_view file, std::string_view title) const;

private:
    const SiteProfile& profile_;
    std::string pictureFile_;
    std::string root_;           // the site's address; empty without a real one
    std::string describedLines_; // og:description and og:site_name
    std::string pictureLine_;    // og:image
};

} // namespace velmora
