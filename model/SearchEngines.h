#pragma once

// What the site keeps for search engines beside its pages: the names of the sitemap and
// robots.txt, the IndexNow key of an output folder, and the one line that tells a user how to
// give Google the sitemap. CREATE writes these files; the promotion reads them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::search {

inline constexpr std::string_view kSitemapFile = "sitemap.xml";
inline constexpr std::string_view kRobotsFile = "robots.txt";
// The output folder's record of its IndexNow key. It is not uploaded: the site carries the key
// as KEY.txt (keyFileName).
inline constexpr std::string_view kKeyRecord = ".velmora-indexnow-key";

// A key as this program makes them: 32 lower-case hexadecimal characters.
bool isIndexNowKey(std::string_view text);
// The key file's name on the site: the key and ".txt".
std::string keyFileName(std::string_view key);

struct KeyReading {
    std::string key;     // empty when there is none
    std::string problem; // why the record could not be read or made; empty when all went well
};

// The key kept in `folder`; no key and no problem when the folder has none yet.
KeyReading readIndexNowKey(const std::filesystem::path& folder);
// The key kept in `folder`, made from the system's random source and kept there when the folder
// has none yet. A damaged record is left as it is and reported, never replaced.
KeyReading keepIndexNowKey(const std::filesystem::path& folder);

// How to hand the sitemap at `sitemapAddress` to Google: one line for the Congratulations
// dialog, velmora-build and result.html.
std::string searchConsoleAdvice(std::string_view sitemapAddress);

} // namespace velmora::search
