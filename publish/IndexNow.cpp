/*
 * Reads the output folder's sitemap.xml and IndexNow key, builds one IndexNow submission from
 * them, sends it, and words the answer for the user. readSiteSearchFiles gathers the sitemap's
 * <loc> addresses and the key, and sets a problem text when either is unusable. indexNowSubmission
 * turns a site with no problem into the request fields, and indexNowBody renders those fields as
 * JSON. submitIndexNow posts the body and passes the reply's status through indexNowAnswer.
 */
#include "publish/IndexNow.h"

#include "base/FileUtil.h"
#include "model/SearchEngines.h"
#include "net/HttpConnection.h"

#include <nlohmann/json.hpp>

namespace velmora {
namespace {

// sitemap.xml of the six pages is under a kilobyte; anything far past this is not ours.
constexpr std::size_t kMaxSitemapBytes = std::size_t{1} << 20;

// Replaces the five predefined XML entities in a single left-to-right pass and copies any other
// '&' sequence, numeric ones included, as it stands. A replacement is never scanned again, so
// "&amp;lt;" becomes "&lt;" and not "<".
std::string xmlUnescaped(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(at, entity.size()) == entity) {
                out += c;
                at += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

// The host of an absolute http(s) address, without a port.
std::string hostOf(std::string_view address)
{
    const std::size_t start = address.find("://");
    if (start == std::string_view::npos)
        return {};
    address.remove_prefix(start + 3);
    return std::string(address.substr(0, address.find_first_of(":/")));
}

} // namespace

SiteSearchFiles readSiteSearchFiles(const std::filesystem::path& folder)
{
    SiteSearchFiles site;
    const std::filesystem::path sitemap = folder / search::kSitemapFile;
    std::error_code error;
    // exists with an error_code returns false on a lookup error, so an unreadable folder is also
    // reported as having no sitemap.
    if (!std::filesystem::exists(sitemap, error)) {
        site.problem = "there is no sitemap.xml in " + folder.string() +
                       ": CREATE the phone-ready pages with the site's address first";
        return site;
    }
    const FileContent content = readWholeFile(sitemap, kMaxSitemapBytes);
    if (!content.ok()) {
        site.problem = sitemap.string() + ": " + content.reason();
        return site;
    }
    const std::string_view xml = content.bytes;
    // Each <loc>…</loc> pair adds one address, in file order. at moves past the 5 characters of
    // "<loc>" and the next search starts there. A <loc> with no closing tag ends the scan but
    // keeps the addresses found before it.
    for (std::size_t at = xml.find("<loc>"); at != std::string_view::npos; at = xml.find("<loc>", at)) {
        at += 5;
        const std::size_t end = xml.find("</loc>", at);
        if (end == std::string_view::npos)
            break;
        site.pages.push_back(xmlUnescaped(xml.substr(at, end - at)));
    }
    // The first address becomes the root that keyLocation and the Google row are built on. It must
    // therefore be an absolute http(s) address ending in '/'. If it is not, the whole list is
    // dropped.
    if (site.pages.empty() || !site.pages.front().ends_with('/') ||
        !(site.pages.front().starts_with("https://") || site.pages.front().starts_with("http://"))) {
        site.pages.clear();
        site.problem = sitemap.string() + " does not list the site's pages: CREATE the phone-ready pages again";
        return site;
    }
    site.root = site.pages.front();
    // A problem reading the key outranks a key that is merely missing. In either case root and
    // pages stay filled, but problem is not empty.
    const search::KeyReading key = search::readIndexNowKey(folder);
    site.key = key.key;
    if (!key.problem.empty())
        site.problem = key.problem;
    else if (key.key.empty())
        site.problem = "there is no IndexNow key in " + folder.string() + ": CREATE the phone-ready pages first";
    return site;
}

IndexNowSubmission indexNowSubmission(const SiteSearchFiles& site)
{
    // keyLocation is the root with the key file's name appended, so the key file has to sit at the
    // site's root.
    return {hostOf(site.root), site.key, site.root + search::keyFileName(site.key), site.pages};
}

std::string indexNowBody(const IndexNowSubmission& submission)
{
    // ordered_json keeps insertion order, so the fields come out as host, key, keyLocation,
    // urlList, and the vector becomes a JSON array.
    nlohmann::ordered_json body;
    body["host"] = submission.host;
    body["key"] = submission.key;
    body["keyLocation"] = submission.keyLocation;
    body["urlList"] = submission.urlList;
    return body.dump();
}

IndexNowOutcome indexNowAnswer(int status)
{
    IndexNowOutcome outcome;
    // sent is always true here because any status passed in came from an answer. accepted holds
    // only for 200 and 202. Any other code, including 0, gets the default text.
    outcome.sent = true;
    outcome.status = status;
    outcome.accepted = status == 200 || status == 202;
    const std::string code = " (" + std::to_string(status) + ")";
    switch (status) {
    case 200:
        outcome.text = "Received: the search engines will visit the pages" + code + ".";
        break;
    case 202:
        outcome.text =
            "Received: the search engines will visit the pages once they have checked the key file" + code + ".";
        break;
    case 400:
        outcome.text = "Refused as a bad request" + code + ".";
        break;
    case 403:
        outcome.text = "Refused: the key file was not found on the site" + code +
                       ". Upload the site first, then promote it again.";
        break;
    case 422:
        outcome.text = "Refused: the addresses are not on the site's host, or the key does not match" + code + ".";
        break;
    case 429:
        outcome.text = "Refused: sent too often" + code + ". Try again later.";
        break;
    default:
        outcome.text = "Not taken: an unexpected answer" + code + ".";
        break;
    }
    return outcome;
}

IndexNowOutcome submitIndexNow(const IndexNowSubmission& submission, const net::Settings& network)
{
    try {
        InternetLink link(network);
        link.OpenSession();
        HttpConnection connection = link.ConnectHttps(kIndexNowHost);
        HttpRequest request = connection.OpenRequest("POST", kIndexNowPath);
        request.SendRequest("Content-Type: application/json; charset=utf-8", indexNowBody(submission));
        const std::string status = request.QueryStatusCode();
        // An empty status line becomes 0, which indexNowAnswer reports as an unexpected answer.
        return indexNowAnswer(status.empty() ? 0 : std::stoi(status));
    } catch (const CInternetException& e) {
        IndexNowOutcome outcome;
        outcome.text = "Not sent: " + std::string(kIndexNowHost) + " could not be reached: " + e.description() + ".";
        return outcome;
    }
}

} // namespace velmora
