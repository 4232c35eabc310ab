#pragma once

// The files beside the phone-ready pages that search engines read: sitemap.xml, robots.txt and
// the IndexNow key file.

#include "generator/CreateSite.h"
#include "model/SiteProfile.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// sitemap.xml for the six pages a visitor opens (not the sales slip) under `root` (see
// siteRoot), each with `lastmod` (a W3C date-time such as "2026-12-13T10:45:16+00:00").
std::string sitemapXml(std::string_view root, std::string_view lastmod);

// robots.txt: every page allowed, and where the sitemap is.
std::string robotsTxt(std::string_view root);

// `when` as a W3C date-time in UTC, as sitemaps give it.
std::string w3cDateTime(std::chrono::system_clock::time_point when);

struct SearchFilesResult {
    std::vector<FileFailure> failures;
    // The one line CREATE shows about them: how to give Google the sitemap, or which files were
    // left out for want of a real site address and why.
    std::string note;
};

// The note CREATE shows with the search files for the site address `siteUrl`: how to give
// Google the sitemap, or which files were left out for want of a real address and why.
std::string searchFilesNote(std::string_view siteUrl);

// Writes sitemap.xml and robots.txt (only with a real site address) and the IndexNow key file
// KEY.txt (the folder's key, made and kept on the first call) into `folder`, each through a
// replacement so an old file stays whole when a new one cannot be written.
SearchFilesResult writeSearchFiles(const std::filesystem::path& folder, const SiteProfile& profile,
                                   std::chrono::system_clock::time_point now);

} // namespace velmora
