/*
 * Builds the files that search engines read and writes them into the output folder. sitemapXml
 * lists the visitor pages of OutputDir::kPageFiles, giving each one the same lastmod time, and
 * robotsTxt allows everything and names the sitemap. writeSearchFiles writes these two only when
 * siteRoot accepts the profile's address. It then writes the IndexNow key file whenever the key
 * could be read or made. Each failure is collected in the result rather than stopping the
 * remaining files.
 */
#include "generator/SearchFiles.h"

#include "base/AtomicReplace.h"
#include "generator/OutputDir.h"
#include "generator/SiteAddress.h"
#include "model/SearchEngines.h"

#include <cstring>
#include <ctime>

namespace velmora {
namespace {

// Replaces the five characters that XML reserves with their entities, so "a&b" becomes "a&amp;b".
// All other bytes pass through unchanged, including UTF-8 sequences.
std::string xmlText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// commit returns a nonzero errno value when the file could not be completed. The failure is
// appended to the list so the caller can go on with the other files.
void writeFile(const std::filesystem::path& path, std::string_view bytes, std::vector<FileFailure>& failures)
{
    ReplacementFile file(path);
    file.write(bytes);
    if (const int error = file.commit())
        failures.push_back({path, std::string("could not write the file: ") + std::strerror(error)});
}

} // namespace

std::string sitemapXml(std::string_view root, std::string_view lastmod)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    const auto& pages = OutputDir::kPageFiles;
    // Stops one short of the end, which leaves out the last entry of kPageFiles (the sales slip).
    // This needs kPageFiles to hold at least one entry.
    for (auto page = pages.begin(); page != pages.end() - 1; ++page) {
        xml += "<url><loc>" + xmlText(pageAddress(root, *page)) + "</loc><lastmod>" + std::string(lastmod) +
               "</lastmod></url>\n";
    }
    return xml + "</urlset>\n";
}

std::string robotsTxt(std::string_view root)
{
    // The file name is appended to root with no separator added, so root is expected to end in
    // "/".
    return "User-agent: *\nAllow: /\n\nSitemap: " + std::string(root) + std::string(search::kSitemapFile) + "\n";
}

std::string w3cDateTime(std::chrono::system_clock::time_point when)
{
    // to_time_t drops fractions of a second. Because the time is converted to UTC, the "+00:00"
    // offset can be written as fixed text; the resulting 25 characters fit the 32-byte buffer.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    return text;
}

std::string searchFilesNote(std::string_view siteUrl)
{
    const SiteRoot root = siteRoot(siteUrl);
    if (root.ok())
        return search::searchConsoleAdvice(root.address + std::string(search::kSitemapFile));
    return "No sitemap.xml, robots.txt or page addresses for search engines were written: " + root.problem + ".";
}

SearchFilesResult writeSearchFiles(const std::filesystem::path& folder, const SiteProfile& profile,
                                   std::chrono::system_clock::time_point now)
{
    SearchFilesResult result;
    const SiteRoot root = siteRoot(profile.siteUrl);
    if (root.ok()) {
        // Every URL in the sitemap receives the same time, the moment of this run.
        writeFile(folder / search::kSitemapFile, sitemapXml(root.address, w3cDateTime(now)), result.failures);
        writeFile(folder / search::kRobotsFile, robotsTxt(root.address), result.failures);
    }
    // The note is set whether or not the two files were written; when the address is refused, it
    // explains why.
    result.note = searchFilesNote(profile.siteUrl);
    // When the key cannot be read or made, the failure is reported against the key record, and no
    // key file is written.
    const search::KeyReading key = search::keepIndexNowKey(folder);
    if (!key.problem.empty())
        result.failures.push_back({folder / search::kKeyRecord, key.problem});
    else
        writeFile(folder / search::keyFileName(key.key), key.key, result.failures);
    return result;
}

} // namespace velmora
