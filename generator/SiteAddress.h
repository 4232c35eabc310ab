#pragma once

// The site's absolute addresses, for what search engines and shared links need: the sitemap,
// canonical links, Open Graph and the product data.

#include <string>
#include <string_view>

namespace velmora {

struct SiteRoot {
    // "https://www.acme.com/" or, with a folder, "https://www.acme.com/shop/"; always ends in
    // "/" and is pure ASCII. Empty when the site address is not a real one.
    std::string address;
    // Why not, in words for the user; empty when there is an address.
    std::string problem;

    bool ok() const { return !address.empty(); }
};

// The site's root from the site address as typed: "https://" unless "http://" was typed, the
// host in lower case, a folder kept (a last part that names a file, such as "index.html", is
// left out). Empty, "www." alone, or anything that is not a host name with a dot gives none.
SiteRoot siteRoot(std::string_view siteUrl);

// The address of one page of the site: the root itself for "index.html", the root and the
// file's name otherwise (unsafe characters percent-encoded).
std::string pageAddress(std::string_view root, std::string_view file);

} // namespace velmora
