/*
 * Drives the HTTP and FTP client classes end to end against local test servers. net::Settings
 * carries connect-to entries that send the test host names to those servers, plus timeouts and a
 * reply-size limit. An InternetLink built from them opens a session, from which HTTP connections,
 * their requests and FTP connections are made. Requests go OpenRequest, SendRequest, then
 * QueryStatusCode and ReadReply, and each level can be closed. Failures surface as a
 * CInternetException carrying a libcurl code, FTP uploads report a PutResult instead, and the
 * servers' logs show what reached the wire.
 */
#include "net/FtpConnection.h"
#include "net/HttpConnection.h"
#include "net/CurlHandle.h"
#include "testsupport/NetTestKit.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testkit::Answer;
using testkit::httpReply;
using testkit::HttpTestServer;

// Requests name this host; the connect-to entries, not DNS, decide where they go, while the Host
// header still carries this name.
constexpr const char* kSite = "www.example.test";

// Every test starts from the default settings; its sessions get them when they are made.
class NetTest : public testing::Test {
protected:
    // Tests change fields here before building an InternetLink from it.
    net::Settings settings_;
};

// Runs `body` and returns the code of the CInternetException it throws; fails without one.
// `description`, when given, receives the exception's description; otherwise it must be
// libcurl's description of the code.
template <typename Body>
int internetErrorOf(Body body, std::string* description = nullptr)
{
    try {
        // Only a CInternetException is caught; any other exception passes on to the test
        // framework.
        body();
    } catch (const CInternetException& e) {
        if (description)
            *description = e.description();
        else
            EXPECT_EQ(e.description(), curl_easy_strerror(static_cast<CURLcode>(e.code())));
        // what() must give the same text as description(), so either can be shown to the user.
        EXPECT_STREQ(e.what(), e.description().c_str());
        return e.code();
    }
    // Reached only when body returned normally; 0 is CURLE_OK, so a comparison with an error code
    // fails as well.
    ADD_FAILURE() << "no CInternetException";
    return 0;
}

std::string readAllOneByteAtATime(HttpRequest& request)
{
    std::string body;
    char byte = 0;
    // ReadReply returns how many bytes it copied; one-byte reads stop at the first 0, the end of
    // the body, which checks that the reply is handed out piece by piece without loss.
    while (request.ReadReply(&byte, 1) == 1)
        body += byte;
    return body;
}

// Every byte value, CR LF and bare LF: what a binary transfer must carry unchanged.
std::string binarySample()
{
    std::string bytes;
    // The 256 byte values plus the 15-byte tail make 271 bytes, NUL included, so comparisons must
    // go by std::string length, not C strings.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes + "line\r\nline\nend\r";
}

// ---- HTTP --------------------------------------------------------------------------------

TEST_F(NetTest, GetSendsHttp10WithTheAgentAndNoAcceptRefererOrExpect)
{
    HttpTestServer server([](const auto&) { return Answer::reply(httpReply(200, "OK", "hello")); });
    settings_.addConnectTo(server.connectTo(kSite));

    InternetLink link(settings_);
    link.OpenSession("HTTPGET");
    HttpConnection connection = link.ConnectHttp(kSite);
    HttpRequest request = connection.OpenRequest("", "/faq.html");
    // Before SendRequest there is no status, so the code is an empty string rather than an error.
    EXPECT_EQ(request.QueryStatusCode(), "");
    request.SendRequest();
    EXPECT_EQ(request.QueryStatusCode(), "200");
    EXPECT_EQ(readAllOneByteAtATime(request), "hello");
    request.CloseRequest();
    connection.CloseConnection();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    // The empty verb became GET, and the request goes out as HTTP/1.0.
    EXPECT_EQ(seen.requestLine, "GET /faq.html HTTP/1.0");
    // Host is the site name even though the connection went to the test server's address.
    EXPECT_EQ(seen.header("Host"), "www.example.test");
    EXPECT_EQ(seen.header("User-Agent"), "HTTPGET");
    EXPECT_EQ(seen.header("Accept"), std::nullopt);
    EXPECT_EQ(seen.header("Referer"), std::nullopt);
    EXPECT_EQ(seen.header("Expect"), std::nullopt);
    EXPECT_EQ(seen.header("Content-Type"), std::nullopt);
    EXPECT_EQ(seen.body, "");
}

TEST_F(NetTest, VerbAndObjectGoIntoTheRequestLineUnchanged)
{
    struct Case {
        const char* verb;
        const char* object;
        const char* requestLine;
    };
    // Objects pass verbatim: no dot segment is resolved, no doubled slash merged, and fragment and
    // backslash are kept; only an empty object becomes "/".
    const Case cases[] = {
        {"", "faq.html", "GET faq.html HTTP/1.0"},
        {"GET", "cgi-bin/spider_now.pl", "GET cgi-bin/spider_now.pl HTTP/1.0"},
        {"POST", "/a/./b/../c//d?x=%41&y=a/../b", "POST /a/./b/../c//d?x=%41&y=a/../b HTTP/1.0"},
        {"GET", "/page#part", "GET /page#part HTTP/1.0"},
        {"GET", "/back\\slash", "GET /back\\slash HTTP/1.0"},
        {"", "", "GET / HTTP/1.0"},
    };
    HttpTestServer server([](const auto&) { return Answer::reply(httpReply(200, "OK", "")); });
    settings_.addConnectTo(server.connectTo(kSite));
    InternetLink link(settings_);
    link.OpenSession("HTTPGET");
    for (const Case& c : cases) {
        // A fresh connection per row, so the server sees exactly one request per row, as the size
        // check after the loop confirms.
        HttpConnection connection = link.ConnectHttp(kSite);
        HttpRequest request = connection.OpenRequest(c.verb, c.object);
        request.SendRequest();
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back().requestLine, c.requestLine) << "object " << c.object;
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(NetTest, FormPostsCarryTheirHeaderAndBodyAsGiven)
{
    // A body over 1 MiB is where libcurl would otherwise wait for "100 Continue".
    const std::string bigBody = "title=big&text=" + std::string(2 * 1024 * 1024, 'x');
    struct Case {
        const char* verb;
        std::string body;
        const char* requestLine;
    };
    const Case cases[] = {
        {"POST", "title=My+Shop&email=a b@c.test&url=http://x.test/?a=1&b=%&c=\xE9",
         "POST /cgi-bin/awardsub.cgi HTTP/1.0"},
        {"GET", "ad=1&q=http://", "GET /cgi-bin/awardsub.cgi HTTP/1.0"},
        {"POST", bigBody, "POST /cgi-bin/awardsub.cgi HTTP/1.0"},
    };
    HttpTestServer server([](const auto&) { return Answer::reply(httpReply(201, "Created", "thanks")); });
    settings_.addConnectTo(server.connectTo(kSite));
    InternetLink link(settings_);
    link.OpenSession();
    for (const Case& c : cases) {
        HttpConnection connection = link.ConnectHttp(kSite);
        HttpRequest request = connection.OpenRequest(c.verb, "/cgi-bin/awardsub.cgi");
        // The header string goes out as given, while Content-Length is worked out from the body:
        // 15 + 2097152 = 2097167 bytes for the big row. Even the GET row carries its body.
        request.SendRequest("Content-Type: application/x-www-form-urlencoded", c.body);
        EXPECT_EQ(request.QueryStatusCode(), "201");

        const auto seen = server.requests().back();
        EXPECT_EQ(seen.requestLine, c.requestLine);
        EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(seen.header("Content-Length"), std::to_string(c.body.size()));
        EXPECT_EQ(seen.header("Expect"), std::nullopt);
        EXPECT_EQ(seen.header("Accept"), std::nullopt);
        // Without an agent name the session goes by the program's own name.
        EXPECT_EQ(seen.header("User-Agent"), std::string(program_invocation_short_name));
        // EXPECT_TRUE with == keeps a mismatching 2 MiB body out of the test output.
        EXPECT_TRUE(seen.body == c.body) << "body of " << c.body.size() << " bytes differs";
    }
}

TEST_F(NetTest, SeveralHeaderLinesAreAllSent)
{
    HttpTestServer server([](const auto&) { return Answer::reply(httpReply(204, "No Content", "")); });
    settings_.addConnectTo(server.connectTo(kSite));
    InternetLink link(settings_);
    link.OpenSession("FTPPUT");
    HttpConnection connection = link.ConnectHttp(kSite);
    HttpRequest request = connection.OpenRequest("POST", "/x");
    // CR LF and a bare LF both end a header line, and the trailing CR LF adds no empty header.
    request.SendRequest("X-One: 1\r\nX-Two: 2\nContent-Type: text/plain\r\n", "b=1");
    EXPECT_EQ(request.QueryStatusCode(), "204");
    const auto seen = server.requests().back();
    EXPECT_EQ(seen.header("X-One"), "1");
    EXPECT_EQ(seen.header("X-Two"), "2");
    EXPECT_EQ(seen.header("Content-Type"), "text/plain");
}

TEST_F(NetTest, ReplyBodiesArriveByteForByteWithTheirStatus)
{
    struct Case {
        int status;
        std::string body;
        bool withLength;
    };
    const Case cases[] = {
        {200, binarySample(), true},
        {200, binarySample(), false}, // an HTTP/1.0 body that ends where the server closes
        {404, "<html><body>Not Found</body></html>", true},
        {500, "", true},
        {200, std::string(300000, 'z'), false},
    };
    for (const Case& c : cases) {
        HttpTestServer server(
            [&](const auto&) { return Answer::reply(httpReply(c.status, "Whatever", c.body, c.withLength)); });
        // Each row has its own server, so that server's entry replaces the previous row's before
        // the link is built.
        settings_.clearConnectTo();
        settings_.addConnectTo(server.connectTo(kSite));
        InternetLink link(settings_);
        link.OpenSession("HTTPGET");
        HttpConnection connection = link.ConnectHttp(kSite);
        HttpRequest request = connection.OpenRequest("GET", "/faq.html");
        request.SendRequest();
        EXPECT_EQ(request.QueryStatusCode(), std::to_string(c.status));
        std::string body;
        char buffer[1000];
        // Reads 1000 bytes at a time; the 300000-byte row takes 300 full reads before ReadReply
        // returns 0.
        while (const std::size_t n = request.ReadReply(buffer, sizeof buffer))
            body.append(buffer, n);
        EXPECT_TRUE(body == c.body) << "status " << c.status << ", " << c.body.size() << " bytes";
        // After the end, further reads keep returning 0 instead of failing.
        EXPECT_EQ(request.ReadReply(buffer, sizeof buffer), 0u);
    }
}

TEST_F(NetTest, ARequestCanBeSentAgain)
{
    int count = 0;
    // count rises with every request served, so bodies 1, 2 and 3 show that each SendRequest
    // reaches the server anew and replaces the previous reply rather than adding to it.
    HttpTestServer server([&](const auto&) { return Answer::reply(httpReply(200, "OK", std::to_string(++count))); });
    settings_.addConnectTo(server.connectTo(kSite));
    InternetLink link(settings_);
    link.OpenSession("HTTPGET");
    HttpConnection connection = link.ConnectHttp(kSite);
    HttpRequest request = connection.OpenRequest("", "/n");
    request.SendRequest();
    EXPECT_EQ(readAllOneByteAtATime(request), "1");
    request.SendRequest();
    EXPECT_EQ(readAllOneByteAtATime(request), "2");
    HttpRequest other = connection.OpenRequest("", "/n");
    other.SendRequest();
    EXPECT_EQ(readAllOneByteAtATime(other), "3");
}

TEST_F(NetTest, UnreachableServersFailInSendRequestWithCurlsCode)
{
    testkit::RefusingPort refusing;
    HttpTestServer silent([](const auto&) { return Answer::silence(); });
    struct Case {
        const char* name;
        std::string host;
        std::string connectTo;
        int code;
    };
    const Case cases[] = {
        {"refused port", kSite, std::string(kSite) + ":80:127.0.0.1:" + std::to_string(refusing.port()),
         CURLE_COULDNT_CONNECT},
        {"unresolvable host", "no-such-host.invalid", "", CURLE_COULDNT_RESOLVE_HOST},
        {"server that never answers", kSite, silent.connectTo(kSite), CURLE_OPERATION_TIMEDOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.clearConnectTo();
        if (!c.connectTo.empty())
            settings_.addConnectTo(c.connectTo);
        // 2 s to connect but 300 ms for the whole request, so the silent server, which accepts but
        // never answers, runs into the request timeout.
        settings_.connectTimeout = 2s;
        settings_.requestTimeout = 300ms;
        InternetLink link(settings_);
        link.OpenSession("HTTPGET");
        HttpConnection connection = link.ConnectHttp(c.host);
        HttpRequest request = connection.OpenRequest("", "/faq.html");
        EXPECT_EQ(internetErrorOf([&] { request.SendRequest(); }), c.code);
        // A failed send leaves no status behind.
        EXPECT_EQ(request.QueryStatusCode(), "");
    }
    // The silent server logged the request once, so the request was sent before the timeout hit.
    EXPECT_EQ(silent.requests().size(), 1u);
}

TEST_F(NetTest, AReplyLongerThanTheLimitFailsCleanly)
{
    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "announced length" : "body until close");
        HttpTestServer server(
            [&](const auto&) { return Answer::reply(httpReply(200, "OK", std::string(70000, 'a'), withLength)); });
        settings_.clearConnectTo();
        settings_.addConnectTo(server.connectTo(kSite));
        // A 70000-byte body against a 65536-byte limit, over by 4464.
        settings_.maxReplyBytes = 65536;
        InternetLink link(settings_);
        link.OpenSession("HTTPGET");
        HttpConnection connection = link.ConnectHttp(kSite);
        HttpRequest request = connection.OpenRequest("", "/big");
        // The limit fails SendRequest both when Content-Length announces the size and when the
        // body runs on until the server closes.
        EXPECT_EQ(internetErrorOf([&] { request.SendRequest(); }), CURLE_FILESIZE_EXCEEDED);
        // After that failure no partial body can be read: ReadReply throws.
        EXPECT_EQ(internetErrorOf([&] {
                      char byte;
                      request.ReadReply(&byte, 1);
                  }),
                  CURLE_BAD_FUNCTION_ARGUMENT);

        // A session whose limit the reply fits gets all of it.
        settings_.maxReplyBytes = 70000;
        // A limit of 70000 equals the body size and lets it through, so a reply exactly at the
        // limit is accepted.
        InternetLink roomier(settings_);
        roomier.OpenSession("HTTPGET");
        HttpConnection second = roomier.ConnectHttp(kSite);
        HttpRequest whole = second.OpenRequest("", "/big");
        whole.SendRequest();
        EXPECT_EQ(readAllOneByteAtATime(whole).size(), 70000u);
    }
}

TEST_F(NetTest, InputThatCannotGoOnTheWireIsRefusedBeforeAnythingIsSent)
{
    HttpTestServer server([](const auto&) { return Answer::reply(httpReply(200, "OK", "")); });
    settings_.addConnectTo(server.connectTo(kSite));
    InternetLink link(settings_);
    // Without OpenSession there is nothing to connect from.
    EXPECT_EQ(internetErrorOf([&] { link.ConnectHttp(kSite); }), CURLE_BAD_FUNCTION_ARGUMENT) << "no session";
    link.OpenSession("HTTPGET");
    // A host must be a bare name: an empty name, a scheme, a path, a user, a port, a blank or an
    // unclosed bracket is refused as a malformed URL.
    for (const char* host : {"", "http://www.example.test", "www.example.test/faq.html", "user@www.example.test",
                             "www.example.test:8080", "www example.test", "[::1"}) {
        EXPECT_EQ(internetErrorOf([&] { link.ConnectHttp(host); }), CURLE_URL_MALFORMAT) << "host " << host;
    }
    HttpConnection connection = link.ConnectHttp(kSite);
    // Blanks, tabs and line breaks in the verb or object would split the request line or add
    // header lines, so each is refused.
    for (const auto& [verb, object] : std::initializer_list<std::pair<const char*, const char*>>{
             {"GET", "/a b"}, {"GET", "/a\r\nX-Evil: 1"}, {"GE T", "/"}, {"GET\r\n", "/"}, {"GET", "/tab\there"}}) {
        EXPECT_EQ(internetErrorOf([&] { connection.OpenRequest(verb, object); }), CURLE_URL_MALFORMAT)
            << "verb " << verb << " object " << object;
    }
    HttpRequest request = connection.OpenRequest("POST", "/x");
    // A bare CR in the extra headers is refused, with a different code from a malformed URL.
    EXPECT_EQ(internetErrorOf([&] { request.SendRequest("X-A: 1\rX-Evil: 2", ""); }), CURLE_BAD_FUNCTION_ARGUMENT);
    // None of the refusals above sent anything.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NetTest, ClosedRequestsConnectionsAndSessionsCannotBeUsed)
{
    HttpTestServer server([](const auto&) { return Answer::reply(httpReply(200, "OK", "x")); });
    settings_.addConnectTo(server.connectTo(kSite));
    InternetLink link(settings_);
    link.OpenSession("HTTPGET");

    HttpConnection connection = link.ConnectHttp(kSite);
    HttpRequest unsent = connection.OpenRequest("", "/");
    char byte;
    // Reading before SendRequest is refused.
    EXPECT_EQ(internetErrorOf([&] { unsent.ReadReply(&byte, 1); }), CURLE_BAD_FUNCTION_ARGUMENT);

    HttpRequest closed = connection.OpenRequest("", "/");
    closed.SendRequest();
    closed.CloseRequest();
    // A second close changes nothing more.
    closed.CloseRequest();
    // Closing drops the status along with the reply.
    EXPECT_EQ(closed.QueryStatusCode(), "");
    EXPECT_EQ(internetErrorOf([&] { closed.ReadReply(&byte, 1); }), CURLE_BAD_FUNCTION_ARGUMENT);

    HttpRequest orphan = connection.OpenRequest("", "/");
    // Closing a connection also disables the requests opened from it, and further OpenRequest
    // calls.
    connection.CloseConnection();
    connection.CloseConnection();
    EXPECT_EQ(internetErrorOf([&] { orphan.SendRequest(); }), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(internetErrorOf([&] { connection.OpenRequest("", "/"); }), CURLE_BAD_FUNCTION_ARGUMENT);

    HttpConnection second = link.ConnectHttp(kSite);
    HttpRequest pending = second.OpenRequest("", "/");
    // Closing the session disables the pending requests of its connections and any further
    // connect.
    link.CloseSession();
    EXPECT_EQ(internetErrorOf([&] { pending.SendRequest(); }), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(internetErrorOf([&] { link.ConnectHttp(kSite); }), CURLE_BAD_FUNCTION_ARGUMENT);
    // Only the request that was sent before being closed reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

// Restores one environment variable when it goes.
class ScopedEnv {
public:
    // Saves the current value first; a null value unsets the variable for the object's life.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the callers pass string literals.
    const char* name_;
    // Empty when the variable was unset, so the destructor unsets it again rather than setting an
    // empty value.
    std::optional<std::string> old_;
};

TEST_F(NetTest, TheProxyFromTheEnvironmentIsUsed)
{
    HttpTestServer proxy([](const auto&) { return Answer::reply(httpReply(200, "OK", "via proxy")); });
    // Both spellings of no_proxy are cleared, so no host is exempt from the proxy.
    const ScopedEnv noProxy("no_proxy", nullptr);
    const ScopedEnv noProxyUpper("NO_PROXY", nullptr);
    // setenv copies the value, so the temporary string may go once the statement ends.
    const ScopedEnv httpProxy("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str());

    InternetLink link(settings_);
    link.OpenSession("HTTPGET");
    // There is no connect-to entry, so this host is reached only through the proxy.
    HttpConnection connection = link.ConnectHttp("www.site.test");
    HttpRequest request = connection.OpenRequest("", "/faq.html");
    request.SendRequest();
    EXPECT_EQ(readAllOneByteAtATime(request), "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // Through a proxy the request line carries the absolute URL.
    EXPECT_EQ(proxy.requests()[0].requestLine, "GET http://www.site.test/faq.html HTTP/1.0");
}

// ---- settings ----------------------------------------------------------------------------

TEST(ConnectToTable, AcceptsOnlyFourPartsWithNumericPorts)
{
    // Four colon-separated parts, host:port:address:port. The host or the address may be empty,
    // IPv6 goes in brackets, and ports are decimal from 1 to 65535.
    for (const char* good : {"www.example.test:80:127.0.0.1:8080", ":80:127.0.0.1:1", "h:21::2121",
                             "[::1]:80:[fe80::1]:65535", "a-b.c_d:443:x:443"}) {
        EXPECT_TRUE(net::isValidConnectTo(good)) << good;
    }
    // Refused: wrong part counts; ports that are empty, 0, over 65535, negative, spaced or not
    // numeric; and blanks, slashes or an unclosed bracket in a name.
    for (const char* bad : {"", "www.example.test:80:127.0.0.1", "a:80:b:80:c", "a:http:b:80", "a:80:b:", "a::b:80",
                            "::127.0.0.1:1", "a:0:b:80", "a:80:b:65536", "a:80:b:-1", "a:80:b:8 0", "a b:80:c:80",
                            "a:80:b/c:80", "[::1:80:b:80", "a:80:b:123456"}) {
        EXPECT_FALSE(net::isValidConnectTo(bad)) << bad;
    }
    net::Settings settings;
    // addConnectTo applies the same check and throws std::invalid_argument; valid entries are kept
    // in the order added.
    EXPECT_THROW(settings.addConnectTo("a:80:b"), std::invalid_argument);
    settings.addConnectTo("a:80:b:81");
    settings.addConnectTo("c:80:d:82");
    EXPECT_THAT(settings.connectTo(), ElementsAre("a:80:b:81", "c:80:d:82"));
    settings.clearConnectTo();
    EXPECT_TRUE(settings.connectTo().empty());
}

TEST(ConnectToTable, DefaultsAreTheProgramsOwnLimits)
{
    const net::Settings defaults;
    EXPECT_EQ(defaults.connectTimeout, 15s);
    EXPECT_EQ(defaults.requestTimeout, 60s);
    EXPECT_EQ(defaults.stallTimeout, 60s);
    // 16 MiB, that is 16777216 bytes of reply.
    EXPECT_EQ(defaults.maxReplyBytes, 16u * 1024 * 1024);
    EXPECT_TRUE(defaults.connectTo().empty());
}

TEST(CurlOptions, ARefusedOptionThrowsAndNamesTheOption)
{
    // A protocol restriction libcurl cannot apply must stop the request, not leave it open to
    // every protocol.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    ASSERT_TRUE(curl);
    // A valid protocol list is accepted without complaint.
    EXPECT_NO_THROW(net::setOption(curl.get(), CURLOPT_PROTOCOLS_STR, "http"));
    try {
        net::setOption(curl.get(), CURLOPT_PROTOCOLS_STR, "no-such-protocol");
        ADD_FAILURE() << "no CInternetException";
    } catch (const CInternetException& e) {
        EXPECT_NE(e.code(), CURLE_OK);
        // The description is libcurl's words followed by the option name without its CURLOPT_
        // prefix.
        EXPECT_EQ(e.description(),
                  std::string(curl_easy_strerror(static_cast<CURLcode>(e.code()))) + " (setting PROTOCOLS_STR)");
    }
}

// ---- FTP ---------------------------------------------------------------------------------

constexpr const char* kFtpHost = "ftp.example.test";

std::vector<std::string> commandsStartingWith(const std::vector<std::string>& log, std::string_view prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : log) {
        // rfind from position 0 only tests whether the line starts with prefix; matches keep the
        // log's order.
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class FtpTest : public NetTest {
protected:
    // Every test reaches the FTP server through kFtpHost, and the site folder gives uploads a
    // remote folder that exists.
    void SetUp() override
    {
        settings_.addConnectTo(server_.connectTo(kFtpHost));
        settings_.connectTimeout = 5s;
        settings_.stallTimeout = 5s;
        std::filesystem::create_directory(server_.root() / "site");
    }

    // Writes content to a file in the local temporary folder and returns its path; reusing a name
    // overwrites the file.
    std::filesystem::path localFile(const std::string& name, std::string_view content)
    {
        const auto path = local_.path() / name;
        testkit::writeFile(path, content);
        return path;
    }

    // The password holds ':', '@' and '/', characters that carry meaning inside a URL.
    testkit::FtpTestServer server_{"bob", "s3cret:@/"};
    testkit::TempDir local_;
};

TEST_F(FtpTest, OneLoginCarriesEveryFileInActiveBinaryMode)
{
    struct Case {
        const char* remote;
        std::filesystem::path arrives;
        std::string content;
    };
    const Case cases[] = {
        {"/site/index.html", "site/index.html", "<html>\r\n</html>\r\n"},
        {"/site/mainpic", "site/mainpic", binarySample()},
        {"/site//about.html", "site/about.html", "about\n"}, // a folder typed with a trailing "/"
        {"site/relative.gif", "site/relative.gif", std::string(200000, '\x1A')},
        {"/site/name with blank%.html", "site/name with blank%.html", "odd name"},
        {"/site/index.html", "site/index.html", "second version"}, // overwritten
    };
    InternetLink link(settings_);
    link.OpenSession("FTPPUT");
    FtpConnection ftp = link.ConnectFtp(kFtpHost, "bob", "s3cret:@/");
    for (const Case& c : cases) {
        EXPECT_TRUE(ftp.PutFile(localFile("upload", c.content), c.remote)) << c.remote;
        // == keeps a mismatching 200000-byte file out of the test output.
        EXPECT_TRUE(testkit::readFile(server_.root() / c.arrives) == c.content) << c.remote;
    }
    ftp.CloseConnection();

    const auto log = server_.log();
    // One login serves every upload.
    EXPECT_EQ(commandsStartingWith(log, "CMD USER").size(), 1u);
    // No PASV or EPSV means active mode, in which the server connects back for each transfer: one
    // EPRT or PORT per file.
    EXPECT_THAT(log, Not(Contains(HasSubstr("PASV"))));
    EXPECT_THAT(log, Not(Contains(HasSubstr("EPSV"))));
    EXPECT_THAT(log, Contains(HasSubstr("CMD TYPE I")));
    EXPECT_THAT(log, Not(Contains(HasSubstr("CMD TYPE A"))));
    EXPECT_EQ(commandsStartingWith(log, "CMD EPRT").size() + commandsStartingWith(log, "CMD PORT").size(),
              std::size(cases));
    // Each under a temporary name, then renamed over the live one.
    EXPECT_THAT(commandsStartingWith(log, "CMD STOR"),
                ElementsAre("CMD STOR /site/index.html.velmora-part", "CMD STOR /site/mainpic.velmora-part",
                            "CMD STOR /site//about.html.velmora-part", "CMD STOR site/relative.gif.velmora-part",
                            "CMD STOR /site/name with blank%.html.velmora-part",
                            "CMD STOR /site/index.html.velmora-part"));
    // RNTO gets the name exactly as typed, doubled slash and relative path included, and the last
    // row renames over an existing file.
    EXPECT_THAT(commandsStartingWith(log, "CMD RNTO"),
                ElementsAre("CMD RNTO /site/index.html", "CMD RNTO /site/mainpic", "CMD RNTO /site//about.html",
                            "CMD RNTO site/relative.gif", "CMD RNTO /site/name with blank%.html",
                            "CMD RNTO /site/index.html"));
    // Overwriting needs no delete, and no temporary file is left behind anywhere.
    EXPECT_THAT(log, Not(Contains(HasSubstr("DELE"))));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.root()))
        EXPECT_THAT(entry.path().string(), Not(HasSubstr("velmora-part")));
}

TEST_F(FtpTest, AFileThatCannotBeSentFailsAloneSaysWhyAndTheConnectionGoesOn)
{
    using Outcome = PutResult::Outcome;
    const auto page = localFile("page.html", "page");
    struct Case {
        const char* name;
        std::filesystem::path local;
        const char* remote;
        Outcome outcome;
        const char* reason;
    };
    // Each row must fail on its own, with the given outcome and reason.
    const Case failures[] = {
        {"missing remote folder", page, "/shop/saleslip.html", Outcome::Refused,
         "the server answered \"550 No such file or directory.\""},
        {"missing local file", local_.path() / "mainpic", "/site/mainpic", Outcome::NoLocalFile,
         "there is no such file"},
        {"local folder", local_.path(), "/site/folder", Outcome::NoLocalFile, "it is not a file"},
        {"remote folder name", page, "/site/", Outcome::BadRemoteName, "the remote name names no file"},
        {"empty remote name", page, "", Outcome::BadRemoteName, "the remote name names no file"},
        {"second command smuggled in", page, "/site/x.html\r\nDELE /site/keep.html", Outcome::BadRemoteName,
         "the remote name holds a control character (such as a line break)"},
    };
    // A file the smuggled DELE would remove, checked after the loop.
    testkit::writeFile(server_.root() / "site" / "keep.html", "keep");

    InternetLink link(settings_);
    link.OpenSession("FTPPUT");
    FtpConnection ftp = link.ConnectFtp(kFtpHost, "bob", "s3cret:@/");
    for (const Case& c : failures) {
        const PutResult result = ftp.PutFile(c.local, c.remote);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        // Each failure is followed by a good upload on the same connection, which must succeed.
        EXPECT_TRUE(ftp.PutFile(page, "/site/after.html")) << "after " << c.name;
    }
    // Missing remote folders are not created.
    EXPECT_FALSE(std::filesystem::exists(server_.root() / "shop"));
    EXPECT_EQ(testkit::readFile(server_.root() / "site" / "keep.html"), "keep");

    const auto log = server_.log();
    EXPECT_EQ(commandsStartingWith(log, "CMD USER").size(), 1u);
    EXPECT_THAT(log, Not(Contains(HasSubstr("MKD"))));
    // The refused file's temporary name is cleaned up, and nothing else is removed.
    EXPECT_THAT(commandsStartingWith(log, "CMD DELE"), ElementsAre("CMD DELE /shop/saleslip.html.velmora-part"));
    // The refused upload did reach STOR under its temporary name, which is why a DELE follows it.
    EXPECT_THAT(commandsStartingWith(log, "CMD STOR"), Contains("CMD STOR /shop/saleslip.html.velmora-part"));
}

TEST_F(FtpTest, ConnectFtpFailsForABadLoginOrServer)
{
    testkit::RefusingPort refusing;
    // This server accepts connections but never speaks, so an FTP login waiting for a greeting
    // times out.
    HttpTestServer silent([](const auto&) { return Answer::silence(); });
    settings_.addConnectTo("refused.example.test:21:127.0.0.1:" + std::to_string(refusing.port()));
    settings_.addConnectTo(silent.connectTo("silent.example.test", 21));
    // 500 ms bounds the wait for the silent server.
    settings_.connectTimeout = 500ms;

    struct Case {
        const char* name;
        const char* server;
        const char* user;
        const char* password;
        int code;
        const char* description; // the start of what the user is told; empty: libcurl's words
    };
    const Case cases[] = {
        {"wrong password", kFtpHost, "bob", "wrong", CURLE_LOGIN_DENIED,
         "The server refused the login: the server answered \"530 Authentication failed.\""},
        {"unknown user", kFtpHost, "eve", "s3cret:@/", CURLE_LOGIN_DENIED,
         "The server refused the login: the server answered \"530 Authentication failed.\""},
        {"anonymous, not allowed here", kFtpHost, "", "", CURLE_LOGIN_DENIED,
         "The server refused the login: the server answered \"530 Anonymous access not allowed.\""},
        {"refused", "refused.example.test", "bob", "x", CURLE_COULDNT_CONNECT,
         "The server did not accept a connection: "},
        {"no greeting", "silent.example.test", "bob", "x", CURLE_OPERATION_TIMEDOUT,
         "The server did not answer in time: "},
        {"unresolvable", "no-such-host.invalid", "bob", "x", CURLE_COULDNT_RESOLVE_HOST,
         "No server of that name could be found: Could not resolve host: no-such-host.invalid"},
        {"empty server", "", "bob", "x", CURLE_URL_MALFORMAT, ""},
        {"server with a path", "ftp.example.test/pub", "bob", "x", CURLE_URL_MALFORMAT, ""},
        {"line break in the user", kFtpHost, "bob\r\nDELE /site/keep.html", "x", CURLE_LOGIN_DENIED,
         "The user name or password holds a control character"},
        {"line break in the password", kFtpHost, "bob", "x\r\nDELE /site/keep.html", CURLE_LOGIN_DENIED,
         "The user name or password holds a control character"},
    };
    InternetLink link(settings_);
    link.OpenSession("FTPPUT");
    for (const Case& c : cases) {
        std::string description;
        // Rows with their own words get the description back; the others are checked against
        // libcurl's words inside internetErrorOf.
        const bool ours = *c.description != '\0';
        EXPECT_EQ(
            internetErrorOf([&] { link.ConnectFtp(c.server, c.user, c.password); }, ours ? &description : nullptr),
            c.code)
            << c.name;
        if (ours) {
            EXPECT_THAT(description, testing::StartsWith(c.description)) << c.name;
        }
        // No description may repeat the password.
        EXPECT_THAT(description, Not(HasSubstr("s3cret"))) << c.name;
    }
    const auto log = server_.log();
    EXPECT_THAT(log, Not(Contains(HasSubstr("STOR"))));
    EXPECT_THAT(log, Not(Contains(HasSubstr("DELE"))));
    // The user name with a line break was never sent to the server.
    EXPECT_THAT(log, Not(Contains(HasSubstr("USER bob\r"))));
}

TEST_F(FtpTest, EndingTheSessionClosesItsConnections)
{
    const auto page = localFile("page.html", "page");
    InternetLink link(settings_);
    link.OpenSession("FTPPUT");
    FtpConnection ftp = link.ConnectFtp(kFtpHost, "bob", "s3cret:@/");
    EXPECT_TRUE(ftp.PutFile(page, "/site/one.html"));
    // Ending the session closes the FTP connection with QUIT; a later upload reports NotConnected
    // instead of throwing.
    link.CloseSession();
    EXPECT_EQ(ftp.PutFile(page, "/site/two.html").outcome, PutResult::Outcome::NotConnected);
    EXPECT_FALSE(std::filesystem::exists(server_.root() / "site" / "two.html"));
    EXPECT_THAT(server_.log(), Contains("CMD QUIT"));
}

} // namespace
} // namespace velmora
