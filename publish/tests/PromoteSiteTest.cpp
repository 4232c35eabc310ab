/*
 * Tests promoteSite, formEncode and isPromotionSuccess against one recording HTTP server that
 * every host on port 80 reaches. The fixture's answer picks each reply's status from a map keyed
 * by Host and request line. A count per key makes a chosen list of statuses play in order, with
 * its last value repeating. promoteSite gets the fixture's steps_, view_ and bar_. The tests then
 * read the recorded requests, result.html in the work folder, the bars passed to showProgress and
 * the names passed to openReport. bar_ keeps its state between calls within one test.
 */
#include "publish/PromoteSite.h"
#include "net/HttpConnection.h"
#include "testsupport/NetTestKit.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testkit::Answer;
using testkit::httpReply;
using testkit::HttpTestServer;

// The exact bytes each report starts with; tests compare whole reports, so this must match
// promoteSite's output byte for byte.
constexpr std::string_view kHeader =
    "<html><head><meta http-equiv=Content-Type content=text/html; charset=iso-8859-1>"
    "<title>SITE PROMOTION ANALYSIS</title><meta name=GENERATOR content=Microsoft FrontPage 3.0>"
    "<meta name=Microsoft Border content=none></head><body><div align=left>"
    "<table border=0 cellpadding=0 cellspacing=0 width=550><tr>"
    "<td align=center><strong><big><big><font face=Arial>SITE PROMOTION ANALYSIS</font></big></big></strong></td>"
    "</tr><tr><td>&nbsp;<br><div align=center><center><table border=1 cellpadding=2 cellspacing=0 width=500><tr>"
    "<td align=left width=50% bgcolor=#C0C0C0><strong><font face=Arial>Site</font></strong></td>"
    "<td width=50% bgcolor=#C0C0C0><strong><font face = Arial>Status</font></strong></td></tr>";
// Closes the report; a run that stops early leaves it out.
constexpr std::string_view kFooter = "</table></div></body></html>";

// One report row as promoteSite writes it, both cells at 50% width.
std::string row(std::string_view label, std::string_view text)
{
    return "<tr><td width=50%>" + std::string(label) + "</td><td width=50%>" + std::string(text) + "</td></tr>";
}

PromotionForm initialForm() { return initialPromotionForm(); }

// The parts of a recorded request that tests compare; operator<< lets gmock print a mismatch
// readably.
struct Post {
    std::string requestLine;
    std::string host;
    std::string body;
    friend bool operator==(const Post&, const Post&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Post& p)
    {
        return out << p.requestLine << " @" << p.host << " [" << p.body << "]";
    }
};

// A recording web server that every fixed host reaches through the connect-to table; it
// answers each post with the status chosen for its host and path (200 unless chosen), or by
// the number of the post on that host and path.
class PromoteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // In libcurl's connect-to form an empty host matches any host, so every request on port 80
        // goes to the local server.
        steps_.network.addConnectTo(":80:127.0.0.1:" + std::to_string(server_.port()));
        steps_.workFolder = work_.path();
        // Records the path instead of opening anything, so tests can check whether a report would
        // open and which one.
        steps_.openReport = [this](const std::string& name) { opened_.push_back(name); };
        view_.showProgress = [this](const ProgressBar& bar) { bars_.push_back(bar); };
    }
    // The server calls this for every request, and the lock guards seen_ and status_. With {500,
    // 200} chosen, the first post gets 500 at count 0, the second 200, and any later one 200 again
    // through back(). Keys never chosen get 200.
    Answer answer(const testkit::RecordedRequest& request)
    {
        const std::lock_guard lock(mutex_);
        const std::string key = request.header("Host").value_or("") + " " + request.requestLine;
        const int count = seen_[key]++;
        const auto chosen = status_.find(key);
        int status = 200;
        if (chosen != status_.end())
            status = chosen->second.size() > static_cast<std::size_t>(count)
                         ? chosen->second[static_cast<std::size_t>(count)]
                         : chosen->second.back();
        return Answer::reply(httpReply(status, "Chosen", "<html>thanks</html>"));
    }

    void choose(std::string_view host, std::string_view requestLine, std::vector<int> statuses)
    {
        status_[std::string(host) + " " + std::string(requestLine)] = std::move(statuses);
    }

    std::vector<Post> posts() const
    {
        std::vector<Post> result;
        for (const auto& request : server_.requests()) {
            // Every recorded request, GET ones included, must carry the form content type.
            EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded") << request.requestLine;
            result.push_back({request.requestLine, request.header("Host").value_or(""), request.body});
        }
        return result;
    }

    std::vector<int> positions() const
    {
        std::vector<int> result;
        for (const ProgressBar& bar : bars_)
            result.push_back(bar.position);
        return result;
    }

    std::filesystem::path reportPath() const { return steps_.workFolder / "result.html"; }
    std::string report() const { return testkit::readFile(reportPath()); }

    std::mutex mutex_;
    std::map<std::string, std::vector<int>> status_;
    std::map<std::string, int> seen_;
    // Declared after mutex_, status_ and seen_, so they exist before the server can call answer.
    // Members are destroyed in reverse order, so they also outlive it.
    HttpTestServer server_{[this](const testkit::RecordedRequest& request) { return answer(request); }};
    testkit::TempDir work_;
    PromoteSteps steps_;
    PublishView view_;
    ProgressBar bar_;
    std::vector<ProgressBar> bars_;
    std::vector<std::string> opened_;
};

TEST_F(PromoteTest, TheSeventeenPostsFromTheDialogsInitialTextsGoOutAsDescribed)
{
    promoteSite(initialForm(), bar_, view_, steps_);

    const std::string name = "http://www.promotion-partner.example/google.html";
    const std::string email = "http://www.promotion-partner.example/alexa.html";
    const std::string seo = "http://www.promotion-partner.example/seo.html";
    const std::string title = "http://www.promotion-partner.example/email-optimize.html";
    const std::string description = "http://www.promotion-partner.example/site-submitter.html";
    const std::string thanks = "http://www.promotion-partner.example/awardthanks.htm";
    const std::string excite = "&language=English&country=USA&channel=Money/Investing&look=excite";
    const auto award = [&](const char* code) {
        return Post{"POST /cgi-bin/awardsub.cgi HTTP/1.0", "scripts.promotion-partner.example",
                    "title=" + std::string(code) + "&redir=" + thanks + "&name=" + name + "&email=" + email +
                        "&url=http://"};
    };
    const auto ffa = [&](const char* path) {
        return Post{"POST " + std::string(path) + " HTTP/1.0", "links.ffa-pages.example",
                    "title=" + title + "&email=" + email + "&url=http://&section=Business"};
    };
    // Seventeen requests in order: five award posts, one partner post, one GET, four requests to
    // the free-for-all host, then six single requests. Two of those request lines have no leading
    // slash and are expected exactly as sent.
    EXPECT_THAT(
        posts(),
        ElementsAre(award("awdhot"), award("awdbst"), award("awddes"), award("awdorig"), award("awdprod"),
                    Post{"POST /cgi-bin/partnersub2.cgi HTTP/1.0", "scripts.promotion-partner.example",
                         "title=markc&partner=VLMR&name=" + name + "&email=" + email},
                    Post{"GET /cgi-bin/newurl HTTP/1.0", "altavista.search.example", "ad=1&q=http://"},
                    ffa("/ffablaster/links.cgi"), ffa("/ffasubmit/links.cgi"), ffa("/ffasend/links.cgi"),
                    Post{"POST /ffalinksrx/newffa2.cgi HTTP/1.0", "links.ffa-pages.example",
                         "action=add&title=" + title + "&url=http://&email=" + email + "&category=Business"},
                    Post{"POST /cgi/add_url_new.cgi HTTP/1.0", "magellan.excite.example",
                         "Service=magellan&url=http://&email=" + email + excite},
                    Post{"POST /cgi-bin/submit.cgi HTTP/1.0", "www.searchhound.example",
                         "User_name=" + name + "&User_email=" + email + "&Site_URL=http://&Site_Title=" + title +
                             "&Keyword1=++" + seo + "&Description=" + description + "&B1=Realease+The+Hounds!"},
                    Post{"GET cgi-bin/spider_now.pl HTTP/1.0", "www.lycos.example", "query=http://&email=" + email},
                    Post{"POST cgi-bin/add_url_new.cgi HTTP/1.0", "www.webcrawler.example",
                         "Service=webcrawler&url=http://&email=" + email + excite},
                    Post{"POST /cgi/add_url_new.cgi HTTP/1.0", "www.excite.example",
                         "Service=excite&url=http://&email=" + email + excite},
                    Post{"POST /cgi-sys/formmail.pl HTTP/1.0", "mail.promotion-partner.example",
                         "recipient=newsletter@promotion-partner.example&subject=sub-traffic&email=" + email +
                             "&B1=FREE Newsletter!"}));
    // Opened once, after the full run, with the report's path.
    EXPECT_THAT(opened_, ElementsAre(reportPath().string()));
}

TEST_F(PromoteTest, TheStatusRuleAndTheFirstPostDecideEachRowOfTheExactReport)
{
    // Only the first request of a group decides its row. The award row fails on 500 though the
    // other four award posts get 200. The free-for-all row follows 203, and the 500 on its second
    // page is never read.
    choose("scripts.promotion-partner.example", "POST /cgi-bin/awardsub.cgi HTTP/1.0", {500, 200}); // first fails
    choose("scripts.promotion-partner.example", "POST /cgi-bin/partnersub2.cgi HTTP/1.0", {201});
    // 202 is not one of the success codes, so this row fails.
    choose("altavista.search.example", "GET /cgi-bin/newurl HTTP/1.0", {202});
    choose("links.ffa-pages.example", "POST /ffablaster/links.cgi HTTP/1.0", {203});
    choose("links.ffa-pages.example", "POST /ffasubmit/links.cgi HTTP/1.0", {500}); // not read
    choose("magellan.excite.example", "POST /cgi/add_url_new.cgi HTTP/1.0", {204});
    choose("www.searchhound.example", "POST /cgi-bin/submit.cgi HTTP/1.0", {404});
    choose("www.lycos.example", "GET cgi-bin/spider_now.pl HTTP/1.0", {200});
    choose("www.webcrawler.example", "POST cgi-bin/add_url_new.cgi HTTP/1.0", {301});
    choose("www.excite.example", "POST /cgi/add_url_new.cgi HTTP/1.0", {500});
    choose("mail.promotion-partner.example", "POST /cgi-sys/formmail.pl HTTP/1.0", {503});
    std::vector<std::string> lines;
    // Called once per report row, ten times, with the status text and the verdict.
    steps_.targetDone = [&](const TargetOutcome& o) { lines.push_back(o.status + (o.success ? " ok" : " failed")); };

    promoteSite(initialForm(), bar_, view_, steps_);

    EXPECT_EQ(posts().size(), 17u);
    EXPECT_THAT(lines, ElementsAre("500 failed", "201 ok", "202 failed", "203 ok", "204 ok", "404 failed", "200 ok",
                                   "301 failed", "500 failed", "503 failed"));
    // Success wording differs by target ("Attempt Successful." once), and the last two targets
    // have their own failure sentences.
    EXPECT_EQ(report(),
              std::string(kHeader) + row("Award Sites", "Attempt Failed.  Please try again!") +
                  row("Internet Marketing Course", "Attempt successful.") +
                  row("AltaVista", "Attempt Failed.  Please try again!") +
                  row("Free For All Link Pages", "Attempt successful.") + row("Magellan", "Attempt successful.") +
                  row("SearchHound", "Attempt Failed.  Please try again!") + row("Lycos", "Attempt Successful.") +
                  row("Webcrawler", "Attempt Failed.  Please try again!") +
                  row("Excite", "Your attempt to submit your site failed. Please try again!") +
                  row("Newsletter", "Your attempt to subscribe failed. Please try again!") + std::string(kFooter));
}

TEST_F(PromoteTest, TheStatusTextMustBeOneOfTheFourSuccessCodesExactly)
{
    // The text must equal one of four codes exactly; 202, padded, longer and empty texts all fail.
    for (const char* status : {"200", "201", "203", "204"})
        EXPECT_TRUE(isPromotionSuccess(status)) << status;
    for (const char* status : {"202", "", "205", "2000", " 200", "302", "500"})
        EXPECT_FALSE(isPromotionSuccess(status)) << status;
}

TEST_F(PromoteTest, TheBarPassesItsPositionsAndALaterRunStopsAtThirty)
{
    promoteSite(initialForm(), bar_, view_, steps_);
    // A first run passes 5 to 30 in steps of five, then 40, then 1, and leaves bar_ at {1, 30, 1}.
    EXPECT_THAT(positions(), ElementsAre(5, 10, 15, 20, 25, 30, 40, 1));
    EXPECT_EQ(bars_.back(), (ProgressBar{1, 30, 1}));

    bars_.clear();
    // bar_ is passed again, so this run starts from 1: 6, 11, up to 26, then 30 twice as positions
    // stop at thirty, then 1.
    promoteSite(initialForm(), bar_, view_, steps_);
    EXPECT_THAT(positions(), ElementsAre(6, 11, 16, 21, 26, 30, 30, 1));
    EXPECT_EQ(bar_, (ProgressBar{1, 30, 1}));
}

TEST_F(PromoteTest, UncheckedTargetsSendNothingWriteNoRowAndTheBarStillMoves)
{
    // With nothing checked, no request is made and the report is header and footer alone, while
    // the bar moves as in a full run.
    steps_.checked = {};
    promoteSite(initialForm(), bar_, view_, steps_);
    EXPECT_THAT(server_.requests(), IsEmpty());
    EXPECT_EQ(report(), std::string(kHeader) + std::string(kFooter));
    EXPECT_THAT(positions(), ElementsAre(5, 10, 15, 20, 25, 30, 40, 1));
}

TEST_F(PromoteTest, AnInternetFailureEndsTheRunAndTheReportKeepsItsRowsUnopened)
{
    testkit::RefusingPort refusing;
    steps_.network.clearConnectTo();
    // This host's refusing entry precedes the wildcard entry, and the run is expected to fail at
    // this host while the others still reach the server.
    steps_.network.addConnectTo("magellan.excite.example:80:127.0.0.1:" + std::to_string(refusing.port()));
    steps_.network.addConnectTo(":80:127.0.0.1:" + std::to_string(server_.port()));
    // The older report is expected to be replaced by the partial one checked below.
    testkit::writeFile(reportPath(), "an earlier run's report");

    try {
        promoteSite(initialForm(), bar_, view_, steps_);
        ADD_FAILURE() << "no CInternetException";
    } catch (const CInternetException& e) {
        // The exception leaves promoteSite carrying the curl error code, so no later target is
        // tried.
        EXPECT_EQ(e.code(), CURLE_COULDNT_CONNECT);
    }
    EXPECT_EQ(server_.requests().size(), 11u); // awards, course, AltaVista, the four FFA pages
    // The report holds the four rows written before the failure and has no footer.
    EXPECT_EQ(report(), std::string(kHeader) + row("Award Sites", "Attempt successful.") +
                            row("Internet Marketing Course", "Attempt successful.") +
                            row("AltaVista", "Attempt successful.") +
                            row("Free For All Link Pages", "Attempt successful."));
    EXPECT_THAT(opened_, IsEmpty());
    // The bar is left where the failure stopped it, and openReport was never called.
    EXPECT_EQ(bar_, (ProgressBar{0, 100, 10}));
}

TEST_F(PromoteTest, AReportThatCannotBeCreatedIsLostSilentlyAndStillOpened)
{
    // A missing folder means the report cannot be created; the run still makes all seventeen
    // requests and passes the path to openReport.
    steps_.workFolder = work_.path() / "missing";
    promoteSite(initialForm(), bar_, view_, steps_);
    EXPECT_EQ(server_.requests().size(), 17u);
    EXPECT_THAT(opened_, ElementsAre(reportPath().string()));
}

TEST(FormEncode, EncodesWhatWouldChangeABodysMeaningAndNothingElse)
{
    struct Case {
        std::string input;
        std::string encoded;
    };
    // Space becomes "+". The characters & = % + ; # and every control or non-ASCII byte become %XX
    // with upper-case hex, while all other ASCII, "@ : / ? [ ]" included, passes unchanged. The
    // NUL case needs its explicit length of 16.
    const Case cases[] = {
        {"http://www.acme.test/a/b.html", "http://www.acme.test/a/b.html"},
        {"two words  here", "two+words++here"},
        {"a&b=c%d+e;f#g", "a%26b%3Dc%25d%2Be%3Bf%23g"},
        {"caf\xE9 \x80\xFF", "caf%E9+%80%FF"},
        {std::string("tab\tnl\r\nnul\0del\x7F", 16), "tab%09nl%0D%0Anul%00del%7F"},
        {"me@acme.test ~*!'()?,:/@$[]", "me@acme.test+~*!'()?,:/@$[]"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formEncode(c.input), c.encoded) << c.input;
}

// Each field holds characters that formEncode changes, and the third keyword is 5000 characters
// long.
TEST_F(PromoteTest, EveryInputIsEncodedInTheBodiesAndLongInputIsNeverCut)
{
    PromotionForm form;
    form.formName = "Ann & Bob";
    form.formEmail = "a=b@acme.test";
    form.formUrl = "http://acme.test/?q=1&r=2#top";
    form.formTitle = "100% Soap+Suds";
    form.formDescription = "semi;colon caf\xE9";
    form.formKeyword1 = "k one";
    form.formKeyword2 = "k#2";
    form.formKeyword3 = std::string(5000, 'x');

    promoteSite(form, bar_, view_, steps_);

    const auto sent = posts();
    ASSERT_EQ(sent.size(), 17u);
    // The seventh request is the GET whose q field carries the form URL.
    EXPECT_EQ(sent[6].body, "ad=1&q=http://acme.test/?q%3D1%26r%3D2%23top");
    // The three keywords are joined with "+" into Keyword1: "k one", "k#2" and the long one give
    // "k+one+k%232+" and then the 5000 x's, uncut.
    EXPECT_EQ(sent[12].body,
              "User_name=Ann+%26+Bob&User_email=a%3Db@acme.test&Site_URL=http://acme.test/?q%3D1%26r%3D2%23top"
              "&Site_Title=100%25+Soap%2BSuds&Keyword1=k+one+k%232+" +
                  std::string(5000, 'x') + "&Description=semi%3Bcolon+caf%E9&B1=Realease+The+Hounds!");
}

TEST_F(PromoteTest, AServiceNoConnectToEntryRedirectsIsNeitherLookedUpNorSentAndItsRowSaysSo)
{
    // Only SearchHound is redirected here; every other host stays a stand-in.
    steps_.network.clearConnectTo();
    steps_.network.addConnectTo("www.searchhound.example:80:127.0.0.1:" + std::to_string(server_.port()));
    const PromotionReport result = promoteSite(initialForm(), bar_, view_, steps_);

    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].host, "www.searchhound.example");
    // One outcome per promotionTargets entry, whether or not anything was sent for it.
    ASSERT_EQ(result.outcomes.size(), promotionTargets.size());
    for (const TargetOutcome& outcome : result.outcomes)
        EXPECT_EQ(outcome.standIn, outcome.target->host != "www.searchhound.example") << targetName(*outcome.target);
    const std::string text = report();
    EXPECT_THAT(text, testing::HasSubstr(
                          "<tr><td width=50%>Lycos</td><td width=50%>Not sent: this service is a stand-in.</td></tr>"));
    EXPECT_THAT(text,
                testing::HasSubstr("<tr><td width=50%>SearchHound</td><td width=50%>Attempt successful.</td></tr>"));
    EXPECT_TRUE(result.reportWritten);
}

TEST_F(PromoteTest, AReportThatCannotBeWrittenIsToldToTheCaller)
{
    // A directory at result.html makes the write fail; reportWritten is false, and reportProblem
    // carries the system's reason text.
    std::filesystem::create_directory(reportPath()); // a folder where the file should go
    const PromotionReport result = promoteSite(initialForm(), bar_, view_, steps_);
    EXPECT_FALSE(result.reportWritten);
    EXPECT_EQ(result.reportProblem, "Is a directory");
}

} // namespace
} // namespace velmora
