#pragma once

#include "generator/CreateSite.h"
#include "generator/PageFrame.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The phone-ready form of the site: the same seven pages, links, texts and choices as the
// classic pages, written as HTML5 that fits any screen width, with one shared stylesheet and a
// product picture sized for the page.
struct PhoneSiteFiles {
    std::filesystem::path outputFolder;
    // The product picture to size; empty when none was chosen or pictures are not copied.
    std::filesystem::path productPicture;
    // Each head also carries what search engines and shared links read: the canonical address,
    // Open Graph and, on the home and order pages, the product's structured data.
    bool searchHead = false;
};

// The stylesheet all phone-ready pages share.
inline constexpr const char* kPhoneStylesheet = "site.css";

// Writes the seven pages into `pages` (in OutputDir::kPageFiles order; the caller commits them),
// the stylesheet and the sized product picture (the copy of the CREATE before is kept while its
// photo and the copy are unchanged: keptOrSizedPicture). A file that cannot be written, or a picture
// that cannot be read, is added to `failures`; a page never names a picture that is not there.
void writePhoneSite(std::span<const std::unique_ptr<PageWriter>> pages, const PageContext& context,
                    const PhoneSiteFiles& files, std::vector<FileFailure>& failures);

// The stylesheet's text for a site.
std::string phoneStylesheet(const PageContext& context);

} // namespace velmora
