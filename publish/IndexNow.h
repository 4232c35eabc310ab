#pragma once

// IndexNow: one request that tells Bing, Yandex, Seznam, Naver and Yep which pages of the site
// are new or changed. The site proves it is the sender with a key file (KEY.txt) at its root,
// which CREATE writes beside the phone-ready pages and the upload sends.

#include "net/NetSettings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::string_view kIndexNowHost = "api.indexnow.org";
inline constexpr std::string_view kIndexNowPath = "/indexnow";
inline constexpr std::string_view kIndexNowLabelCell = "<td width=50%>IndexNow (Bing, Yandex, Seznam, Naver, Yep)</td>";

// What the output folder says about the site for search engines: the addresses its sitemap.xml
// lists (the root first) and its IndexNow key.
struct SiteSearchFiles {
    std::string root;               // "https://www.acme.com/"; empty without a sitemap
    std::vector<std::string> pages; // the sitemap's addresses, in its order
    std::string key;                // empty without a key
    std::string problem;            // why the folder cannot be submitted; empty when it can
};
SiteSearchFiles readSiteSearchFiles(const std::filesystem::path& folder);

struct IndexNowSubmission {
    std::string host; // "www.acme.com"
    std::string key;
    std::string keyLocation; // the key file's address
    std::vector<std::string> urlList;
};
// The submission for a folder's site that has its sitemap and key (no problem).
IndexNowSubmission indexNowSubmission(const SiteSearchFiles& site);

// The request body: {"host":...,"key":...,"keyLocation":...,"urlList":[...]}.
std::string indexNowBody(const IndexNowSubmission& submission);

struct IndexNowOutcome {
    bool sent = false;     // a request went out and an answer came back
    int status = 0;        // the answer's status code
    bool accepted = false; // 200 or 202
    std::string text;      // what it means, for the report row and the headless output
};

// What an answer's status means for the user.
IndexNowOutcome indexNowAnswer(int status);

// Sends the submission to kIndexNowHost over HTTPS (certificates verified) through a session
// with `network`'s settings. Never throws: a connection that fails or a refused certificate is
// an outcome that was not sent, with the reason.
IndexNowOutcome submitIndexNow(const IndexNowSubmission& submission, const net::Settings& network);

} // namespace velmora
