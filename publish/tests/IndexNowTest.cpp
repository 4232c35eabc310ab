// IndexNow in the promotion run, against a local HTTPS stand-in of api.indexnow.org.
#include "model/SearchEngines.h"
#include "publish/IndexNow.h"
#include "publish/PromoteSite.h"
#include "testsupport/HttpsTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// The site root. Each page name is appended to it, with "" standing for the root itself, and the
// urlList the first test expects follows this order.
constexpr std::string_view kRoot = "https://www.harbor-lane.com/";
constexpr std::string_view kPages[] = {"",           "testimonials.html", "freq.html", "features.html",
                                       "about.html", "order.html"};

// The output folder of a phone-ready CREATE: its sitemap and its kept key.
void writeSiteFolder(const fs::path& folder)
{
    // One <url> per page in kPages order, so the request's urlList carries the same six addresses.
    std::string sitemap = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    for (const std::string_view page : kPages)
        sitemap += "<url><loc>" + std::string(kRoot) + std::string(page) +
                   "</loc><lastmod>2026-12-13T10:00:00+00:00</lastmod></url>\n";
    testkit::writeFile(folder / "sitemap.xml", sitemap + "</urlset>\n");
    // An ASSERT in a void helper ends only the helper, so the calling test still runs on after a
    // failed key write.
    ASSERT_TRUE(search::keepIndexNowKey(folder).problem.empty());
}

// Sets VELMORA_CA_FILE for the object's lifetime, overwriting any value. The destructor unsets
// rather than restores it, so once a nested one ends no CA file is set.
class ScopedCaFile {
public:
    explicit ScopedCaFile(const fs::path& file) { ::setenv("VELMORA_CA_FILE", file.c_str(), 1); }
    ~ScopedCaFile() { ::unsetenv("VELMORA_CA_FILE"); }
};

// One stand-in for the whole suite: its certificates take a while to make.
class IndexNowPromotion : public testing::Test {
protected:
    // Built once and held by a raw pointer because making its certificates is slow;
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() { api_ = new testkit::HttpsTestServer("api.indexnow.org"); }
    static void TearDownTestSuite()
    {
        delete api_;
        api_ = nullptr;
    }
    void SetUp() override
    {
        // The site folder, with its kept key, is written before the key is read back for the
        // expected request body.
        writeSiteFolder(site_.path());
        key_ = search::readIndexNowKey(site_.path()).key;
        // The status-table test leaves other statuses set, so each test starts again from 200.
        api_->setStatus(200);
        // The server's record grows over the whole suite; newRequests counts only what comes after
        // this mark.
        requestsBefore_ = api_->requests().size();
        steps_.workFolder = work_.path();
        steps_.siteFolder = site_.path();
        // Routes api.indexnow.org to the local server, so no real lookup happens.
        steps_.network.addConnectTo(api_->connectTo("api.indexnow.org"));
        steps_.network.connectTimeout = std::chrono::seconds(5);
        // The ten old services are not the subject here.
        steps_.checked = PromotionChoices{};
        steps_.indexNow = true;
    }
    // A fresh ProgressBar and the initial form on each call, so repeated promote calls in one test
    // start alike.
    PromotionReport promote()
    {
        ProgressBar bar;
        return promoteSite(initialPromotionForm(), bar, PublishView{}, steps_);
    }
    std::vector<testkit::RecordedRequest> newRequests() const
    {
        std::vector<testkit::RecordedRequest> all = api_->requests();
        // With 3 earlier requests and 4 recorded, this returns only the last one.
        return {all.begin() + static_cast<std::ptrdiff_t>(requestsBefore_), all.end()};
    }
    std::string report() const { return testkit::readFile(work_.path() / "result.html"); }

    static testkit::HttpsTestServer* api_;
    // api_ is already set when a fixture is built, since SetUpTestSuite runs first. Declared
    // first, ca_ sets the CA file before the other members are built.
    ScopedCaFile ca_{api_->caFile()};
    testkit::TempDir site_;
    testkit::TempDir work_;
    std::string key_;
    std::size_t requestsBefore_ = 0;
    PromoteSteps steps_;
};
testkit::HttpsTestServer* IndexNowPromotion::api_ = nullptr;

TEST_F(IndexNowPromotion, PostsTheSitesPagesAndKeyAsOneJsonRequest)
{
    const PromotionReport result = promote();
    const auto requests = newRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /indexnow HTTP/1.1");
    EXPECT_EQ(requests[0].header("Host"), "api.indexnow.org");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    // keyLocation is the root, the key and ".txt", and the six addresses follow kPages order.
    EXPECT_EQ(requests[0].body,
              "{\"host\":\"www.harbor-lane.com\",\"key\":\"" + key_ +
                  "\",\"keyLocation\":\"https://www.harbor-lane.com/" + key_ +
                  ".txt\",\"urlList\":[\"https://www.harbor-lane.com/\","
                  "\"https://www.harbor-lane.com/testimonials.html\",\"https://www.harbor-lane.com/freq.html\","
                  "\"https://www.harbor-lane.com/features.html\",\"https://www.harbor-lane.com/about.html\","
                  "\"https://www.harbor-lane.com/order.html\"]}");
    ASSERT_TRUE(result.indexNow);
    EXPECT_TRUE(result.indexNow->accepted);
}

TEST_F(IndexNowPromotion, EachAnswerHasItsRowInTheReport)
{
    struct Case {
        int status;
        bool accepted;
        std::string_view row;
    };
    // Both 200 and 202 count as accepted; every other status gets its own refusing or not-taken
    // row.
    const Case cases[] = {
        {200, true, "Received: the search engines will visit the pages (200)."},
        {202, true, "Received: the search engines will visit the pages once they have checked the key file (202)."},
        {400, false, "Refused as a bad request (400)."},
        {403, false,
         "Refused: the key file was not found on the site (403). Upload the site first, then promote it again."},
        {422, false, "Refused: the addresses are not on the site's host, or the key does not match (422)."},
        {429, false, "Refused: sent too often (429). Try again later."},
        {500, false, "Not taken: an unexpected answer (500)."},
    };
    // One fixture promotes seven times, and each run rewrites result.html, so the report checked
    // is the one for the current status.
    for (const Case& c : cases) {
        api_->setStatus(c.status);
        const PromotionReport result = promote();
        ASSERT_TRUE(result.indexNow);
        EXPECT_EQ(result.indexNow->accepted, c.accepted) << c.status;
        EXPECT_EQ(result.indexNow->text, c.row);
        // The row follows the targets' rows, before the Search Console line and the footer.
        EXPECT_THAT(report(), HasSubstr("</td></tr><tr><td width=50%>IndexNow (Bing, Yandex, Seznam, Naver, Yep)</td>"
                                        "<td width=50%>" +
                                        std::string(c.row) + "</td></tr><tr><td width=50%>Google</td>"))
            << c.status;
    }
}

TEST_F(IndexNowPromotion, ARefusedCertificateSendsNothingAndSaysSo)
{
    // A CA that did not sign the server's certificate makes the TLS check fail, so no request
    // reaches the server, yet the row still appears in the report.
    ScopedCaFile other(api_->otherCaFile());
    const PromotionReport result = promote();
    EXPECT_THAT(newRequests(), IsEmpty());
    ASSERT_TRUE(result.indexNow);
    EXPECT_FALSE(result.indexNow->sent);
    EXPECT_FALSE(result.indexNow->accepted);
    EXPECT_THAT(result.indexNow->text, HasSubstr("Not sent: api.indexnow.org could not be reached: "));
    EXPECT_THAT(report(), HasSubstr(result.indexNow->text));
}

TEST_F(IndexNowPromotion, NothingIsSentUnlessAskedButGoogleIsStillNamed)
{
    // With indexNow off, result.indexNow stays empty and the report has no IndexNow row, while the
    // Google line stays the last row before the footer.
    steps_.indexNow = false;
    const PromotionReport result = promote();
    EXPECT_THAT(newRequests(), IsEmpty());
    EXPECT_FALSE(result.indexNow);
    EXPECT_THAT(report(), Not(HasSubstr("IndexNow")));
    EXPECT_EQ(result.searchConsole, "Google: in Search Console (https://search.google.com/search-console), open "
                                    "Sitemaps and add https://www.harbor-lane.com/sitemap.xml");
    EXPECT_THAT(report(), HasSubstr("<tr><td width=50%>Google</td><td width=50%>" + result.searchConsole +
                                    "</td></tr></table></div></body></html>"));
}

TEST_F(IndexNowPromotion, AFolderWithoutPhoneReadyFilesSendsNothing)
{
    // One file is removed per case; writeSiteFolder at the start of each case restores the file
    // that the previous case removed.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"sitemap.xml", "Not sent: there is no sitemap.xml in "},
        {".velmora-indexnow-key", "Not sent: there is no IndexNow key in "},
    };
    for (const auto& [removed, row] : cases) {
        writeSiteFolder(site_.path());
        fs::remove(site_.path() / removed);
        const PromotionReport result = promote();
        EXPECT_THAT(newRequests(), IsEmpty()) << removed;
        ASSERT_TRUE(result.indexNow);
        EXPECT_THAT(result.indexNow->text, HasSubstr(row));
        EXPECT_THAT(report(), HasSubstr(row));
        // Without a sitemap the report does not send the user to Google either.
        EXPECT_EQ(report().find("Search Console") != std::string::npos, removed != "sitemap.xml") << removed;
    }
}

} // namespace
} // namespace velmora
