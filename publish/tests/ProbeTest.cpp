/*
 * Tests probe and the text helpers it relies on. readSecureNote looks for the first line equal to
 * the marker and reads two more lines. It then skips thirteen characters and takes what follows up
 * to a dot as a host label made of letters, digits and hyphens. The result is that label plus
 * secureDomain, or secureDomain alone when any step fails. The network fixture runs probe against
 * local HTTP servers reached through connect-to entries. It checks the GET sent, the reply saved
 * in test.txt through toTextFile, and the problem and warning texts. A failed request saves an
 * "Internet Error" line with a numeric code instead of a page.
 */
#include "publish/Probe.h"
#include "publish/SecureDomain.h"
#include "testsupport/NetTestKit.h"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testkit::Answer;
using testkit::httpReply;
using testkit::HttpTestServer;

// Held as std::string so the cases can join them with + and string literals.
const std::string kDomain(secureDomain);
const std::string kMarker(probeMarker);

// The partner's note as a page carries it: the marker, two lines, then the address whose
// name part starts at the fourteenth character of the third line ("     https://" is 13).
std::string note(std::string_view name = "secure42", std::string_view lineEnd = "\n")
{
    std::string page = "<html><body>";
    page += lineEnd;
    page += kMarker;
    page += lineEnd;
    page += "<br>";
    page += lineEnd;
    page += "<p>";
    page += lineEnd;
    // Thirteen characters before the name, which the lookup skips by count.
    page += "     https://";
    page += name;
    // The lookup keeps only what comes before the first dot, so note() yields "secure42." plus
    // secureDomain and the rest of this address is dropped.
    page += ".hostingpartner.example/~shop/";
    page += lineEnd;
    page += "</body></html>";
    page += lineEnd;
    return page;
}

// What the lookup finds in a reply.
std::string lookup(std::string_view reply) { return readSecureNote(reply).secureHost; }

TEST(ProbeText, TheRecordStoresEveryLineFeedAsCrLfAndKeepsACarriageReturn)
{
    // Every line feed becomes CR LF, even one that already follows a CR, so "b\r\n" becomes
    // "b\r\r\n". A lone CR stays, and text without line feeds is unchanged.
    EXPECT_EQ(toTextFile("a\nb\r\nc\rd\n\n"), "a\r\nb\r\r\nc\rd\r\n\r\n");
    EXPECT_EQ(toTextFile("no line end"), "no line end");
    EXPECT_EQ(toTextFile(""), "");
}

TEST(ProbeText, FindsTheNameThatFollowsTheMarker)
{
    const std::string found = "secure42." + kDomain;
    // In its case this gets "x\n" appended, making 150 characters before the line feed: one
    // 149-character piece, then "x\n". In the 148 and 149 cases, note().substr(13) drops
    // "<html><body>\n", so the marker follows the x's on the same line.
    const std::string line149(148, 'x');
    struct Case {
        const char* name;
        std::string reply;
        std::string expected;
    };
    // The lookup counts characters, not lines. In the span case the two skipped lines are the
    // first two of fifteen line feeds and the thirteen skipped characters are the rest, so
    // "farther" is taken. In the first-marker case the refused "<bad>" name ends the lookup, and
    // the later note is never read. A 60-character line splits into 49 characters, then 11 plus
    // its line feed; these count as the two skipped lines, so the name comes from the next line.
    const Case cases[] = {
        {"bare line feeds", note(), found},
        {"CR LF line ends never match", note("secure42", "\r\n"), kDomain},
        {"no marker", "<html>Frequently asked questions</html>\n", kDomain},
        {"empty reply", "", kDomain},
        {"marker in other case",
         "use the following url to access your pages via the secure server.\n<br>\n<p>\n"
         "    https://secure42.x\n",
         kDomain},
        {"marker with a leading blank", " " + kMarker + "\n<br>\n<p>\n    https://secure42.x\n", kDomain},
        {"marker as the last line, nothing after", "a\n" + kMarker, kDomain},
        {"name with a hyphen and digits", note("ssl-7"), "ssl-7." + kDomain},
        {"name right at the fourteenth character", kMarker + "\n1\n2\n1234567890123n.rest\n", "n." + kDomain},
        {"the 13 characters may span lines", kMarker + "\n" + std::string(15, '\n') + "farther.x\n",
         "farther." + kDomain},
        {"no dot before the end", kMarker + "\n1\n2\n1234567890123secure42\n", kDomain},
        {"only the first marker counts", kMarker + "\n1\n2\n1234567890123<bad>.x\n" + note(), kDomain},
        {"second marker after a non-matching first line", "intro\n" + note(), found},
        // Lines are read in pieces of 149 characters: a marker after 149 characters of the
        // same line is a line of its own, one after 148 is not.
        {"marker after 149 characters", std::string(149, 'x') + note().substr(13), found},
        {"marker after 148 characters", std::string(148, 'x') + note().substr(13), kDomain},
        {"149-character line before the marker", line149 + "x\n" + note(), found},
        // The two skipped lines are pieces of 49 characters: a 49-character line leaves its
        // line feed as the second piece, so the name comes from the line right after it.
        {"49-character first line", kMarker + "\n" + std::string(49, 'y') + "\n1234567890123moved.x\n",
         "moved." + kDomain},
        {"48-character first line", kMarker + "\n" + std::string(48, 'y') + "\n2\n1234567890123kept.x\n",
         "kept." + kDomain},
        {"long first line read in two pieces", kMarker + "\n" + std::string(60, 'y') + "\n1234567890123split.x\n",
         "split." + kDomain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup(c.reply), c.expected) << c.name;
}

TEST(ProbeText, OnlyAPlainNamePartReachesThePages)
{
    // Each name is empty or holds something other than letters, digits and hyphens; "a_b" shows
    // that an underscore is refused as well.
    for (const char* name : {"", "a b", "x\"><script>alert(1)</script", "evil/path", "a_b", "\xE9t\xE9", "tab\there",
                             "a:443", "user@host"}) {
        const std::string reply = kMarker + "\n1\n2\n1234567890123" + name + ".rest\n";
        EXPECT_EQ(lookup(reply), kDomain) << "name " << name;
    }
    // Built with an explicit length of 4, since a C string would end at the NUL.
    const std::string withNul = kMarker + "\n1\n2\n1234567890123" + std::string("nu\0l", 4) + ".rest\n";
    EXPECT_EQ(lookup(withNul), kDomain);
    // One label of a host name: at most 63 characters.
    EXPECT_EQ(lookup(kMarker + "\n1\n2\n1234567890123" + std::string(63, 'a') + ".x\n"),
              std::string(63, 'a') + "." + kDomain);
    // From 64 characters on, the outcome is RefusedName and secureDomain alone is returned, while
    // 63 characters pass just above.
    for (const std::size_t length : {64u, 300u, 5000u}) {
        const std::string reply = kMarker + "\n1\n2\n1234567890123" + std::string(length, 'a') + ".x\n";
        EXPECT_EQ(readSecureNote(reply).outcome, NoteReading::Outcome::RefusedName) << length;
        EXPECT_EQ(lookup(reply), kDomain) << length;
    }
}

// ---- the lookup over the network ----------------------------------------------------------

// Each test has its own work folder, where the lookup leaves "test.txt".
class ProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Short timeouts keep the failure cases quick.
        network_.connectTimeout = 2s;
        network_.requestTimeout = 2s;
    }

    // Each call writes test.txt in the fixture's own folder, which savedReply reads back.
    ProbeResult probeSite(const std::string& siteHost) { return probe(siteHost, folder_.path(), network_); }
    std::string savedReply() const { return testkit::readFile(folder_.path() / "test.txt"); }
    std::string lookedUp(const std::string& siteHost) { return probeSite(siteHost).secureHost; }

    net::Settings network_;
    testkit::TempDir folder_;
};

TEST_F(ProbeTest, AsksTheSiteForItsFaqPageAndSavesTheReplyAsText)
{
    HttpTestServer site([](const auto&) { return Answer::reply(httpReply(200, "OK", note())); });
    network_.addConnectTo(site.connectTo("www.acme.test"));

    const ProbeResult found = probeSite("www.acme.test");
    EXPECT_EQ(found.secureHost, "secure42." + kDomain);
    EXPECT_TRUE(found.found()) << found.problem;
    // Only the reply body is saved, with its line feeds turned into CR LF.
    EXPECT_EQ(savedReply(), toTextFile(note()));
    // Built afresh each time: a second run finds the same.
    EXPECT_EQ(lookedUp("www.acme.test"), "secure42." + kDomain);

    const auto requests = site.requests();
    // One request per probe call.
    ASSERT_EQ(requests.size(), 2u);
    // probe asks over HTTP/1.0 with User-Agent "HTTPGET" and no Accept header.
    EXPECT_EQ(requests[0].requestLine, "GET /faq.html HTTP/1.0");
    EXPECT_EQ(requests[0].header("Host"), "www.acme.test");
    EXPECT_EQ(requests[0].header("User-Agent"), "HTTPGET");
    EXPECT_EQ(requests[0].header("Accept"), std::nullopt);
}

TEST_F(ProbeTest, PagesWithoutTheNoteFindNothing)
{
    struct Case {
        const char* name;
        std::string reply;
        std::string saved;
    };
    // The body is saved even for a 404 or an empty reply, and every case gives the same problem
    // text.
    const Case cases[] = {
        {"CR LF line ends", httpReply(200, "OK", note("secure42", "\r\n")), toTextFile(note("secure42", "\r\n"))},
        {"missing page", httpReply(404, "Not Found", "<html>Not Found</html>\n"), "<html>Not Found</html>\r\n"},
        {"no body", httpReply(200, "OK", ""), ""},
    };
    for (const Case& c : cases) {
        // A new server for each case; clearConnectTo drops the entry aimed at the previous,
        // already destroyed server before the new one is added.
        HttpTestServer site([&](const auto&) { return Answer::reply(c.reply); });
        network_.clearConnectTo();
        network_.addConnectTo(site.connectTo("www.acme.test"));
        const ProbeResult result = probeSite("www.acme.test");
        EXPECT_EQ(result.secureHost, kDomain) << c.name;
        EXPECT_EQ(result.problem, "the page www.acme.test/faq.html holds no note of the secure server") << c.name;
        EXPECT_EQ(savedReply(), c.saved) << c.name;
    }
}

TEST_F(ProbeTest, InternetFailuresLeaveTheErrorLineAndFindNothing)
{
    testkit::RefusingPort refusing;
    HttpTestServer silent([](const auto&) { return Answer::silence(); });
    struct Case {
        const char* name;
        std::string siteUrl;
        std::string connectTo;
        std::string saved;
    };
    // Entries take the form "host:port:address:port". The unresolvable name gets no entry, and a
    // URL is passed where a host name belongs. Each kind of failure saves its own numeric code.
    const Case cases[] = {
        {"refused", "www.acme.test", "www.acme.test:80:127.0.0.1:" + std::to_string(refusing.port()),
         "Internet Error7.\r\n"},
        {"unresolvable", "www.acme.invalid", "", "Internet Error6.\r\n"},
        {"never answers", "www.acme.test", silent.connectTo("www.acme.test"), "Internet Error28.\r\n"},
        {"not a host name", "http://www.acme.test/", "", "Internet Error3.\r\n"},
    };
    // The silent server never answers, so 300 ms bounds that case.
    network_.requestTimeout = 300ms;
    for (const Case& c : cases) {
        network_.clearConnectTo();
        if (!c.connectTo.empty())
            network_.addConnectTo(c.connectTo);
        const ProbeResult result = probeSite(c.siteUrl);
        EXPECT_EQ(result.secureHost, kDomain) << c.name;
        // Only the start is fixed; the parenthesis holds failure-specific text.
        EXPECT_THAT(result.problem, testing::StartsWith("the site " + c.siteUrl + " could not be reached (")) << c.name;
        EXPECT_EQ(savedReply(), c.saved) << c.name;
    }
}

// The warning a hosting customer gets names why nothing was found and the server the pages
// name instead; a found server gives none.
TEST_F(ProbeTest, TheWarningSaysWhyAndWhichServerThePagesName)
{
    testkit::RefusingPort refusing;
    struct Case {
        const char* name;
        std::string reply; // empty: the site refuses the connection
        std::string secureHost;
        std::string why; // empty when the server was found
    };
    const Case cases[] = {
        {"unreachable site", "", kDomain, "the site www.acme.test could not be reached ("},
        {"name longer than a host label", httpReply(200, "OK", note(std::string(64, 'a'))), kDomain,
         "the note on www.acme.test/faq.html names no usable server."},
        {"name found", httpReply(200, "OK", note(std::string(63, 'a'))), std::string(63, 'a') + "." + kDomain, ""},
    };
    for (const Case& c : cases) {
        // Left empty for the refusing case, where no server is built.
        std::optional<HttpTestServer> site;
        network_.clearConnectTo();
        if (c.reply.empty()) {
            network_.addConnectTo("www.acme.test:80:127.0.0.1:" + std::to_string(refusing.port()));
        } else {
            site.emplace([&](const auto&) { return Answer::reply(c.reply); });
            network_.addConnectTo(site->connectTo("www.acme.test"));
        }
        const ProbeResult result = probeSite("www.acme.test");
        EXPECT_EQ(result.secureHost, c.secureHost) << c.name;
        if (c.why.empty()) {
            EXPECT_TRUE(result.found()) << c.name;
            EXPECT_EQ(result.warning(), "") << c.name;
            continue;
        }
        // The warning opens with the cause and closes by naming secureDomain as the server the
        // order pages name.
        EXPECT_THAT(result.warning(), testing::StartsWith("The secure server could not be found: " + c.why)) << c.name;
        EXPECT_THAT(result.warning(),
                    testing::EndsWith(". The order pages name " + kDomain + ", where orders cannot arrive."))
            << c.name;
    }
}

TEST_F(ProbeTest, ATooLongReplyIsAnInternetFailure)
{
    // The body far exceeds the 1000-byte maxReplyBytes, so the reply counts as a failed request
    // and test.txt holds the error line instead of the page.
    HttpTestServer site(
        [](const auto&) { return Answer::reply(httpReply(200, "OK", note() + std::string(5000, ' '))); });
    network_.addConnectTo(site.connectTo("www.acme.test"));
    network_.maxReplyBytes = 1000;
    EXPECT_EQ(lookedUp("www.acme.test"), kDomain);
    EXPECT_EQ(savedReply(), "Internet Error63.\r\n");
}

TEST_F(ProbeTest, WithoutAWorkingFileNothingIsFoundAndNothingIsAsked)
{
    HttpTestServer site([](const auto&) { return Answer::reply(httpReply(200, "OK", note())); });
    network_.addConnectTo(site.connectTo("www.acme.test"));
    // A directory where test.txt belongs makes writing fail, and no request is sent once the file
    // cannot be written.
    std::filesystem::create_directory(folder_.path() / "test.txt");
    const ProbeResult result = probeSite("www.acme.test");
    EXPECT_EQ(result.secureHost, kDomain);
    EXPECT_EQ(result.problem, "the working file test.txt could not be written (Is a directory)");
    EXPECT_TRUE(site.requests().empty());
}

} // namespace
} // namespace velmora
