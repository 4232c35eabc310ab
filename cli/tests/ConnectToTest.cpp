/*
 * Runs the built program as a child process with --connect-to entries that send its requests for
 * named hosts to local test servers. The cases check the secure-server lookup that CREATE makes
 * for a hosting customer: a GET of faq.html from the site, whose https address is then written
 * into the order links, the order form and the sales slip, while the reply is kept as test.txt.
 * Further cases cover an unreachable site and a page without the note (exit 1 with the default
 * domain kept), a SIGTERM during the lookup, and malformed entries (exit 2 before anything is
 * written).
 */
#include "testsupport/NetTestKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testkit::Answer;
using testkit::httpReply;
using testkit::HttpTestServer;

// The reply the lookup must read; the address on the line after the note is the one expected in
// the pages.
constexpr const char* kFaqPage = "<html><body>\n"
                                 "Use the following url to access your pages via the secure server.\n"
                                 "<br>\n"
                                 "<p>\n"
                                 "     https://secure42.hostingpartner.example/~acme/\n"
                                 "</body></html>\n";

// Every https address in a page.
std::vector<std::string> secureLinks(const fs::path& page)
{
    // Each match runs up to the first space, '>' or double quote, so an address inside a tag or
    // attribute ends where the HTML ends it.
    const std::string text = testkit::readFile(page);
    std::vector<std::string> links;
    const std::regex link("https://[^ >\"]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
        links.push_back(it->str());
    return links;
}

// velmora-build run in a folder of its own, where the lookup leaves "test.txt".
class ConnectTo : public testing::Test {
protected:
    void SetUp() override
    {
        testkit::writeFile(work_.path() / "state.json",
                           R"({"hostingCustomer": true, "siteUrl": "www.acme.test", "companyName": "Acme"})");
    }

    // Each entry becomes its own --connect-to pair, and the program runs with the work folder as
    // its current directory.
    testkit::RunResult build(const std::vector<std::string>& connectTo)
    {
        std::vector<std::string> argv = {VELMORA_BUILD_PROGRAM, "--state", "state.json", "--out", "site"};
        for (const std::string& entry : connectTo) {
            argv.push_back("--connect-to");
            argv.push_back(entry);
        }
        return testkit::runProgram(argv, work_.path());
    }

    fs::path page(const char* name) const { return work_.path() / "site" / name; }

    testkit::TempDir work_;
};

TEST_F(ConnectTo, TheSecureLinksFormAndSalesSlipNameTheServerFoundOnTheSite)
{
    // The first entry names a host the lookup never asks for; it must not get in the way of the
    // entry that matches.
    HttpTestServer site([](const auto&) { return Answer::reply(httpReply(200, "OK", kFaqPage)); });
    const auto result = build({"other.example.test:80:127.0.0.1:9", site.connectTo("www.acme.test")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET /faq.html HTTP/1.0");
    EXPECT_EQ(requests[0].header("Host"), "www.acme.test");
    // One plain HTTP/1.0 request, with the site's name as Host.
    EXPECT_EQ(requests[0].header("User-Agent"), "HTTPGET");

    const std::string host = "https://secure42.hostingpartner.example";
    for (const char* name : {"index.html", "testimonials.html", "freq.html", "features.html", "about.html"})
        EXPECT_THAT(secureLinks(page(name)), ElementsAre(host + "/acme/order.html")) << name;
    EXPECT_THAT(secureLinks(page("order.html")), ElementsAre(host + "/cgi-acme/shop/boutique.cgi"));
    EXPECT_THAT(testkit::readFile(page("order.html")),
                HasSubstr("<form method=post action=" + host + "/cgi-acme/shop/boutique.cgi>"));
    EXPECT_THAT(secureLinks(page("saleslip.html")), ElementsAre(host + "/cgi-acme/shop/boutique.cgi"));

    // The reply is kept as a text file, with CR LF line ends.
    EXPECT_THAT(testkit::readFile(work_.path() / "test.txt"),
                HasSubstr("Use the following url to access your pages via the secure server.\r\n<br>\r\n"));
}

TEST_F(ConnectTo, AnUnreachableSiteLeavesTheSecureDomainAloneAndSaysSo)
{
    testkit::RefusingPort refusing;
    const auto result = build({"www.acme.test:80:127.0.0.1:" + std::to_string(refusing.port())});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_THAT(result.err, testing::MatchesRegex("velmora-build: The secure server could not be found: the site "
                                                  "www\\.acme\\.test could not be reached \\([^\n]*\\)\\. The "
                                                  "order pages name hostingpartner\\.example, where orders cannot "
                                                  "arrive\\.\n"));
    // When the site cannot be reached, test.txt holds the error text instead, still ended with CR
    // LF.
    EXPECT_EQ(testkit::readFile(work_.path() / "test.txt"), "Internet Error7.\r\n");
    // The pages keep the default host hostingpartner.example, and exit 1 with the message above
    // says so.
    EXPECT_THAT(secureLinks(page("index.html")), ElementsAre("https://hostingpartner.example/acme/order.html"));
    EXPECT_THAT(secureLinks(page("order.html")),
                ElementsAre("https://hostingpartner.example/cgi-acme/shop/boutique.cgi"));
    EXPECT_THAT(secureLinks(page("saleslip.html")),
                ElementsAre("https://hostingpartner.example/cgi-acme/shop/boutique.cgi"));
}

TEST_F(ConnectTo, APageWithoutTheNoteIsReported)
{
    HttpTestServer site([](const auto&) { return Answer::reply(httpReply(200, "OK", "<html>FAQ</html>\n")); });
    const auto result = build({site.connectTo("www.acme.test")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "velmora-build: The secure server could not be found: the page www.acme.test/faq.html "
                          "holds no note of the secure server. The order pages name hostingpartner.example, where "
                          "orders cannot arrive.\n");
    EXPECT_THAT(testkit::readFile(page("order.html")), HasSubstr("action=https://hostingpartner.example/cgi-acme/"));
}

// A CREATE ended by SIGTERM while the lookup waits for a silent site: the complete site that
// was there before is still there, byte for byte, with nothing beside it (the lookup comes
// before any page is prepared), and the next CREATE runs as usual.
TEST_F(ConnectTo, ACreateKilledDuringTheLookupLeavesTheOldSiteWhole)
{
    // A plain CREATE without hosting first, so site holds a complete older site to compare
    // against.
    testkit::writeFile(work_.path() / "plain.json",
                       R"({"companyName": "Old Acme", "buttonSet": {"buttonChoice": "C"}})");
    ASSERT_EQ(
        testkit::runProgram({VELMORA_BUILD_PROGRAM, "--state", "plain.json", "--out", "site"}, work_.path()).exitCode,
        0);
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(work_.path() / "site"))
        before[entry.path().filename().string()] = testkit::readFile(entry.path());

    // The server takes the request and never answers, so the lookup is still waiting when the
    // signal comes.
    HttpTestServer silent([](const auto&) { return Answer::silence(); });
    const pid_t child = ::fork();
    // The child changes folder and execs the program itself, so the pid that receives SIGTERM is
    // the program's own.
    if (child == 0) {
        ::chdir(work_.path().c_str());
        const std::string entry = silent.connectTo("www.acme.test");
        ::execl(VELMORA_BUILD_PROGRAM, VELMORA_BUILD_PROGRAM, "--state", "state.json", "--out", "site", "--connect-to",
                entry.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the lookup is under way (its request has reached the site), then a second more.
    for (int i = 0; i < 500 && silent.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // After polling up to 5 s (500 rounds of 10 ms) for the request to arrive, one more second
    // lets the program settle into its wait.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit would mean the lookup ended before the signal, and the case would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the command ended before the signal";
    ASSERT_FALSE(silent.requests().empty());

    std::map<std::string, std::string> after;
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(work_.path() / "site")) {
        const std::string name = entry.path().filename().string();
        // Dot-named entries are counted as leftovers of the killed run instead of being compared.
        if (name[0] == '.')
            ++leftovers;
        else
            after[name] = testkit::readFile(entry.path());
    }
    EXPECT_TRUE(after == before) << "a page or picture changed";
    EXPECT_EQ(leftovers, 0u) << "the killed command had prepared pages before its lookup";

    // A later CREATE must still succeed and leave no dot-named entry behind.
    ASSERT_EQ(
        testkit::runProgram({VELMORA_BUILD_PROGRAM, "--state", "plain.json", "--out", "site"}, work_.path()).exitCode,
        0);
    for (const auto& entry : fs::directory_iterator(work_.path() / "site"))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left over: " << entry.path();
}

TEST_F(ConnectTo, AMalformedEntryIsAUsageErrorBeforeAnythingIsWritten)
{
    // Too few fields, a port that is not a number, port 0, port 70000 (above 65535), too many
    // fields, a trailing space, and an empty entry.
    for (const std::string bad :
         {"www.acme.test:80:127.0.0.1", "www.acme.test:http:127.0.0.1:8080", "www.acme.test:80:127.0.0.1:0",
          "www.acme.test:80:127.0.0.1:70000", "a:80:b:81:c", "www.acme.test:80:127.0.0.1:80 ", ""}) {
        // A valid entry comes first, so the error must name the bad entry itself, quoted after
        // --connect-to.
        const auto result = build({"ok.example.test:80:127.0.0.1:8080", bad});
        EXPECT_EQ(result.exitCode, 2) << bad;
        EXPECT_THAT(result.err, HasSubstr("--connect-to " + bad + ":")) << bad;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // Rejected before the lookup: neither the site nor test.txt exists.
        EXPECT_FALSE(fs::exists(work_.path() / "site")) << bad;
        EXPECT_FALSE(fs::exists(work_.path() / "test.txt")) << bad;
    }
}

} // namespace
} // namespace velmora
