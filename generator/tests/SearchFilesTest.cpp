/*
 * Checks the search-engine side of the site. It covers reading a typed address into a site root,
 * reading a price text into amount and currency, and the sitemap (validated by xmllint against a
 * sitemap schema) and robots.txt. It also covers the head lines with canonical link, Open Graph
 * and JSON-LD, and writeSearchFiles with the IndexNow key it keeps per folder. validateSitemap
 * writes XML into a temporary folder and runs xmllint there. jsonLd pulls the single JSON-LD
 * script out of a head and parses it. The SearchFilesFolder fixture supplies a temporary folder
 * and a fixed time, so file contents can be compared exactly.
 */
#include "generator/CreateSite.h"
#include "generator/PriceText.h"
#include "generator/SearchFiles.h"
#include "generator/SearchHead.h"
#include "generator/SiteAddress.h"
#include "model/SearchEngines.h"
#include "testsupport/NetTestKit.h"
#include "testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <regex>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// An address typed without a scheme gets https, and a typed scheme is kept. The host is
// lowercased, spaces and line ends are trimmed, and a port is kept. The path keeps its folder,
// drops a file name, collapses repeated slashes and ends in '/'. Spaces and non-ASCII bytes are
// percent-encoded, \xE9 as its UTF-8 %C3%A9.
TEST(SiteRoot, TakesTheAddressAsTypedAndRefusesWhatIsNoAddress)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"www.acme.com", "https://www.acme.com/"},
        {"http://www.acme.com", "http://www.acme.com/"},
        {"HTTPS://WWW.Acme.COM/", "https://www.acme.com/"},
        {"  www.acme.com\r\n", "https://www.acme.com/"},
        {"acme.co.uk", "https://acme.co.uk/"},
        {"www.acme.com/shop", "https://www.acme.com/shop/"},
        {"www.acme.com/shop/index.html", "https://www.acme.com/shop/"},
        {"www.acme.com//shop//", "https://www.acme.com/shop/"},
        {"www.acme.com/my shop?x=1", "https://www.acme.com/my%20shop/"},
        {"www.acme.com/caf\xE9", "https://www.acme.com/caf%C3%A9/"},
        {"www.acme.com:8080/", "https://www.acme.com:8080/"},
        // Nothing that is not a site's address.
        {"", ""},
        {"www.", ""},
        {"http://", ""},
        {"http://www.", ""},
        {"www", ""},
        {"acme", ""},
        {"192.168.1.20", ""},
        {"www.acme.com:http", ""},
        {"www.acme.com:0", ""},
        {"www.ac_me.com", ""},
        {"-acme.com", ""},
        {"www..acme.com", ""},
        {"caf\xE9.com", ""},
    };
    for (const auto& [typed, expected] : cases) {
        const SiteRoot root = siteRoot(typed);
        EXPECT_EQ(root.address, expected) << typed;
        // A problem is given exactly when no address is.
        EXPECT_EQ(root.problem.empty(), !expected.empty()) << typed;
    }
}

TEST(PriceText, ReadsAmountAndCurrencyOrNothing)
{
    struct Case {
        std::string_view text;
        std::optional<Price> price;
    };
    // Symbols and codes may stand before or after the amount. '.', ',' and an apostrophe group
    // thousands, and a decimal comma is read, so "1.299,00 \x80" gives 1299.00 EUR. Markup and
    // references are read through, and leading zeros are dropped ("$007.50" gives 7.50).
    const Case cases[] = {
        {"$19.95", Price{"19.95", "USD"}},
        {"19,95 \x80", Price{"19.95", "EUR"}}, // the euro sign's byte in Windows-1252
        {"\xA3"
         "5",
         Price{"5", "GBP"}},
        {"EUR 12.50", Price{"12.50", "EUR"}},
        {"12.50 USD", Price{"12.50", "USD"}},
        {"12.50 usd", Price{"12.50", "USD"}},
        {"$ 7", Price{"7", "USD"}},
        {"19.95$", Price{"19.95", "USD"}},
        {"$1,299.00", Price{"1299.00", "USD"}},
        {"1.299,00 \x80", Price{"1299.00", "EUR"}},
        {"1,299,000 JPY", Price{"1299000", "JPY"}},
        {"CHF 1'299.50", Price{"1299.50", "CHF"}},
        {"KWD 1,250.500", Price{"1250.500", "KWD"}},
        {"US$10", Price{"10", "USD"}},
        {"C$ 24.99", Price{"24.99", "CAD"}},
        {"&euro;19,95", Price{"19.95", "EUR"}},
        {"&#8377;499", Price{"499", "INR"}},
        {"<b>$19.95</b>", Price{"19.95", "USD"}},
        {"$19.95 USD", Price{"19.95", "USD"}},
        {"$007.50", Price{"7.50", "USD"}},
        // No Offer rather than a wrong one.
        {"", std::nullopt},
        {"19.95", std::nullopt},
        {"Call for price", std::nullopt},
        {"$1,299", std::nullopt},
        {"1.299 \x80", std::nullopt},
        {"$19.95/month", std::nullopt},
        {"Only $19.95!", std::nullopt},
        {"$19.95 - $29.95", std::nullopt},
        {"$-5", std::nullopt},
        {"19,95 \x80 + shipping", std::nullopt},
        {"ABC 5", std::nullopt},
        {"5 kr", std::nullopt},
        {"EUR 5 USD", std::nullopt},
        {"$19.9999", std::nullopt},
        {"$1.2.3", std::nullopt},
        {"$1,29,000", std::nullopt},
        {"$19.", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPrice(c.text), c.price) << c.text;
}

// The schema ships with the sources, so validation needs no network.
fs::path schemaFile() { return fs::path(VELMORA_SOURCE_DIR) / "generator/tests/schema/sitemap.xsd"; }

// xmllint's verdict on `xml` against the sitemaps.org structure.
testkit::RunResult validateSitemap(const std::string& xml)
{
    test::TempDir dir;
    test::writeFile(dir / "sitemap.xml", xml);
    return testkit::runProgram({VELMORA_XMLLINT, "--noout", "--schema", schemaFile().string(), "sitemap.xml"},
                               dir.path());
}

TEST(Sitemap, ListsTheSixVisitorPagesAndPassesTheSitemapSchema)
{
    const std::string xml = sitemapXml("https://www.acme.com/", "2026-12-13T10:45:16+00:00");
    const testkit::RunResult lint = validateSitemap(xml);
    EXPECT_EQ(lint.exitCode, 0) << lint.err;

    std::vector<std::string> locations;
    // Each loc must be followed directly by its lastmod with the given time.
    const std::regex loc("<loc>([^<]*)</loc><lastmod>2026-12-13T10:45:16\\+00:00</lastmod>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), loc); it != std::sregex_iterator(); ++it)
        locations.push_back((*it)[1]);
    // The six visitor pages in this order, with the home page as the bare root.
    EXPECT_THAT(locations, ElementsAre("https://www.acme.com/", "https://www.acme.com/testimonials.html",
                                       "https://www.acme.com/freq.html", "https://www.acme.com/features.html",
                                       "https://www.acme.com/about.html", "https://www.acme.com/order.html"));
    // The sales slip is not a visitor page and is never listed.
    EXPECT_THAT(xml, Not(HasSubstr("saleslip")));
}

TEST(Sitemap, EscapesTheAddressForXmlAndTheSchemaCatchesABrokenOne)
{
    // The '&' typed in the path must come out as &amp; in the XML.
    const std::string root = siteRoot("www.acme.com/a&b").address;
    // The clock's epoch is formatted as a full W3C date-time with a +00:00 offset.
    const std::string xml = sitemapXml(root, w3cDateTime(std::chrono::system_clock::time_point{}));
    EXPECT_THAT(xml, HasSubstr("<loc>https://www.acme.com/a&amp;b/</loc><lastmod>1970-01-01T00:00:00+00:00</lastmod>"));
    EXPECT_EQ(validateSitemap(xml).exitCode, 0);
    // The check has teeth: a relative address is refused.
    EXPECT_NE(validateSitemap(sitemapXml("index/", "2026-12-13")).exitCode, 0);
}

TEST(Robots, AllowsEverythingAndNamesTheSitemap)
{
    EXPECT_EQ(robotsTxt("https://www.acme.com/"),
              "User-agent: *\nAllow: /\n\nSitemap: https://www.acme.com/sitemap.xml\n");
}

SiteProfile shopProfile()
{
    SiteProfile profile;
    profile.siteUrl = "www.harbor-lane.com";
    profile.companyName = "Harbor Lane & Sons";
    profile.productName = "Sea <b>Salt</b> Soap";
    profile.productDescription = "Hand-made\r\nwith sea salt.";
    profile.price = "$19.95";
    return profile;
}

// The JSON-LD of a head, parsed; fails the test when there is not exactly one.
nlohmann::json jsonLd(const std::string& head)
{
    const std::string open = "<script type=\"application/ld+json\">", close = "</script>";
    const std::size_t start = head.find(open);
    if (start == std::string::npos || head.find(open, start + 1) != std::string::npos) {
        ADD_FAILURE() << "not one JSON-LD script in:\n" << head;
        return {};
    }
    const std::size_t end = head.find(close, start);
    return nlohmann::json::parse(head.substr(start + open.size(), end - start - open.size()));
}

TEST(SearchHead, HomePageCarriesProductAndOrganizationFieldByField)
{
    const std::string head =
        searchHeadLines(shopProfile(), {"index.html", "Sea Salt Soap", "Soap from the harbour", "mainpic.jpg"});
    const nlohmann::json data = jsonLd(head);
    EXPECT_EQ(data["@context"], "https://schema.org");
    // A Product followed by an Organization.
    ASSERT_EQ(data["@graph"].size(), 2u);
    const nlohmann::json& product = data["@graph"][0];
    EXPECT_EQ(product["@type"], "Product");
    EXPECT_EQ(product["name"], "Sea Salt Soap");
    // Tags are dropped and the CRLF becomes a space.
    EXPECT_EQ(product["description"], "Hand-made with sea salt.");
    // The picture and page addresses are made absolute from the site root. The home page's address
    // is the root itself, and the offer points at the order page.
    EXPECT_EQ(product["image"], "https://www.harbor-lane.com/mainpic.jpg");
    EXPECT_EQ(product["url"], "https://www.harbor-lane.com/");
    EXPECT_EQ(product["offers"]["@type"], "Offer");
    EXPECT_EQ(product["offers"]["price"], "19.95");
    EXPECT_EQ(product["offers"]["priceCurrency"], "USD");
    EXPECT_EQ(product["offers"]["url"], "https://www.harbor-lane.com/order.html");
    const nlohmann::json& organization = data["@graph"][1];
    EXPECT_EQ(organization["@type"], "Organization");
    EXPECT_EQ(organization["name"], "Harbor Lane & Sons");
    EXPECT_EQ(organization["url"], "https://www.harbor-lane.com/");
}

TEST(SearchHead, OfferFollowsThePriceTextOnHomeAndOrderPages)
{
    // An Offer appears only when readPrice reads the text. Otherwise the Product has no offers at
    // all, on both the home and order pages.
    const std::pair<std::string_view, std::optional<Price>> cases[] = {
        {"19,95 \x80", Price{"19.95", "EUR"}},
        {"12.50 USD", Price{"12.50", "USD"}},
        {"Call us", std::nullopt},
        {"$1,299", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, price] : cases) {
        SiteProfile profile = shopProfile();
        profile.price = std::string(text);
        for (const std::string_view file : {"index.html", "order.html"}) {
            const nlohmann::json product = jsonLd(searchHeadLines(profile, {file, "T", "D", ""}))["@graph"][0];
            EXPECT_EQ(product["@type"], "Product");
            if (!price) {
                EXPECT_FALSE(product.contains("offers")) << text << " " << file;
                continue;
            }
            EXPECT_EQ(product["offers"]["price"], price->amount) << text;
            EXPECT_EQ(product["offers"]["priceCurrency"], price->currency) << text;
        }
    }
}

TEST(SearchHead, OpenGraphAndCanonicalUseAbsoluteAddresses)
{
    const std::string head =
        searchHeadLines(shopProfile(), {"features.html", "Features & more", "What it does", "mainpic.jpg"});
    // The exact lines and their order for a page other than home or order. Titles and names are
    // escaped as attributes.
    EXPECT_EQ(head, "<link rel=\"canonical\" href=\"https://www.harbor-lane.com/features.html\">\n"
                    "<meta property=\"og:type\" content=\"website\">\n"
                    "<meta property=\"og:title\" content=\"Features &amp; more\">\n"
                    "<meta property=\"og:description\" content=\"What it does\">\n"
                    "<meta property=\"og:site_name\" content=\"Harbor Lane &amp; Sons\">\n"
                    "<meta property=\"og:image\" content=\"https://www.harbor-lane.com/mainpic.jpg\">\n"
                    "<meta property=\"og:url\" content=\"https://www.harbor-lane.com/features.html\">\n");
    // Only the home and order pages describe the product; the sales slip gets nothing.
    EXPECT_THAT(head, Not(HasSubstr("ld+json")));
    // The sales slip gets no search lines at all.
    EXPECT_EQ(searchHeadLines(shopProfile(), {"saleslip.html", "T", "D", "mainpic.jpg"}), "");
}

TEST(SearchHead, WithoutASiteAddressLeavesOutWhatNeedsOne)
{
    SiteProfile profile = shopProfile();
    profile.siteUrl = "www.";
    const std::string head = searchHeadLines(profile, {"index.html", "Soap", "Good soap", "mainpic.jpg"});
    EXPECT_THAT(head, Not(HasSubstr("canonical")));
    EXPECT_THAT(head, Not(HasSubstr("og:url")));
    EXPECT_THAT(head, Not(HasSubstr("og:image")));
    EXPECT_THAT(head, Not(HasSubstr("harbor-lane")));
    EXPECT_THAT(head, HasSubstr("<meta property=\"og:title\" content=\"Soap\">"));
    const nlohmann::json product = jsonLd(head)["@graph"][0];
    EXPECT_FALSE(product.contains("url"));
    EXPECT_FALSE(product.contains("image"));
    // The offer does not depend on the address and stays.
    EXPECT_EQ(product["offers"]["price"], "19.95");
}

TEST(SearchHead, IsPureAsciiAndKeepsEveryCharacterAndTheScriptClosed)
{
    SiteProfile profile = shopProfile();
    profile.companyName = "Caf\xE9 &#1046; &#128512;";
    profile.productName = "Soap</script><script>alert(1)</script>";
    const std::string head = searchHeadLines(profile, {"index.html", "Caf\xE9 \"best\"", "&#128512;", "p\xE9.jpg"});
    // Every char must lie in 1..126. A byte above 0x7F is negative as a signed char and fails.
    EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](char c) { return c > 0 && c < 0x7F; })) << head;
    EXPECT_THAT(head, HasSubstr("content=\"Caf&#233; &quot;best&quot;\""));
    EXPECT_THAT(head, HasSubstr("og:description\" content=\"&#128512;\""));
    // The picture's file name is percent-encoded from UTF-8.
    EXPECT_THAT(head, HasSubstr("og:image\" content=\"https://www.harbor-lane.com/p%C3%A9.jpg\""));
    // The product name's markup is left out as everywhere; nothing in it can end the script.
    const nlohmann::json data = jsonLd(head);
    // Tags are removed from the name and their text kept, so no "</script>" reaches the JSON.
    EXPECT_EQ(data["@graph"][0]["name"], "Soapalert(1)");
    // Inside JSON the text is real UTF-8: \xE9 and both references are decoded to characters.
    EXPECT_EQ(data["@graph"][1]["name"], "Caf\xC3\xA9 \xD0\x96 \xF0\x9F\x98\x80");
    // Skips past the 9 characters of the script tag's end.
    const std::string script = head.substr(head.find("ld+json\">") + 9);
    // The first '<' after the opening tag must be the closing tag, so the JSON holds none.
    EXPECT_EQ(script.find('<'), script.find("</script>"));
}

class SearchFilesFolder : public ::testing::Test {
protected:
    std::string read(std::string_view name) const { return test::readFile(dir_ / name); }
    test::TempDir dir_;
    // Midnight of a fixed day, written as T00:00:00+00:00 in the sitemap.
    std::chrono::system_clock::time_point when_ = std::chrono::sys_days{std::chrono::year{2026} / 12 / 13};
};

TEST_F(SearchFilesFolder, WritesSitemapRobotsAndAKeyThatIsKept)
{
    const SearchFilesResult first = writeSearchFiles(dir_.path(), shopProfile(), when_);
    EXPECT_THAT(first.failures, ::testing::IsEmpty());
    EXPECT_EQ(read("sitemap.xml"), sitemapXml("https://www.harbor-lane.com/", "2026-12-13T00:00:00+00:00"));
    EXPECT_EQ(read("robots.txt"), robotsTxt("https://www.harbor-lane.com/"));
    // The note tells where to submit the sitemap, naming its absolute address.
    EXPECT_EQ(first.note, "Google: in Search Console (https://search.google.com/search-console), open Sitemaps and "
                          "add https://www.harbor-lane.com/sitemap.xml");

    // The first write creates a key, and a file named after the key holds the key itself.
    const std::string key = search::readIndexNowKey(dir_.path()).key;
    ASSERT_TRUE(search::isIndexNowKey(key)) << key;
    EXPECT_EQ(read(key + ".txt"), key);

    // A second CREATE keeps the key; another folder gets another one.
    writeSearchFiles(dir_.path(), shopProfile(), when_);
    // The key is read back from the folder's record and reused.
    EXPECT_EQ(search::readIndexNowKey(dir_.path()).key, key);
    test::TempDir other;
    writeSearchFiles(other.path(), shopProfile(), when_);
    // A fresh folder gets a key of its own.
    EXPECT_NE(search::readIndexNowKey(other.path()).key, key);
}

TEST_F(SearchFilesFolder, WithoutASiteAddressWritesOnlyTheKeyAndSaysWhy)
{
    SiteProfile profile = shopProfile();
    profile.siteUrl = "www.";
    // No usable address is not a failure: only the key is written, and the note explains the rest.
    const SearchFilesResult result = writeSearchFiles(dir_.path(), profile, when_);
    EXPECT_THAT(result.failures, ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(dir_ / "sitemap.xml"));
    EXPECT_FALSE(fs::exists(dir_ / "robots.txt"));
    EXPECT_THAT(result.note, HasSubstr("No sitemap.xml, robots.txt or page addresses"));
    EXPECT_THAT(result.note, HasSubstr("www.yourshop.com"));
    EXPECT_TRUE(fs::exists(dir_ / search::keyFileName(search::readIndexNowKey(dir_.path()).key)));
}

TEST_F(SearchFilesFolder, ADamagedKeyRecordIsReportedAndLeftAsItIs)
{
    // A record whose content is not a key.
    test::writeFile(dir_ / ".velmora-indexnow-key", "not a key\n");
    const SearchFilesResult result = writeSearchFiles(dir_.path(), shopProfile(), when_);
    // Reported once, and the record is not overwritten.
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_THAT(result.failures[0].reason, HasSubstr("does not hold an IndexNow key"));
    EXPECT_EQ(read(".velmora-indexnow-key"), "not a key\n");
    // The sitemap does not depend on the key.
    EXPECT_TRUE(fs::exists(dir_ / "sitemap.xml"));
}

TEST_F(SearchFilesFolder, CreateWritesThemOnlyWhenAsked)
{
    SiteProfile profile = shopProfile();
    // copyPictures off, so only the pages are written.
    SiteFolders steps;
    steps.outputFolder = dir_.path();
    steps.copyPictures = false;
    PageStyle state;
    // No secure host. The same style state is passed to both calls.
    const CreateReport described = CreateSite(profile, {}, steps, state);
    EXPECT_TRUE(described.ok());
    // Without searchFiles there is no search note and no search file or key in the folder.
    EXPECT_EQ(described.searchNote, "");
    EXPECT_FALSE(fs::exists(dir_ / "sitemap.xml"));
    EXPECT_FALSE(fs::exists(dir_ / ".velmora-indexnow-key"));

    steps.searchFiles = true;
    const CreateReport phoneReady = CreateSite(profile, {}, steps, state);
    EXPECT_TRUE(phoneReady.ok());
    // With searchFiles on, the note names the sitemap's absolute address.
    EXPECT_THAT(phoneReady.searchNote, HasSubstr("https://www.harbor-lane.com/sitemap.xml"));
    EXPECT_TRUE(fs::exists(dir_ / "sitemap.xml"));
    EXPECT_TRUE(fs::exists(dir_ / "robots.txt"));
}

} // namespace
} // namespace velmora
