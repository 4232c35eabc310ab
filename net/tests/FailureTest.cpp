/*
 * Tests how a failure is classified and put into words. classifyCurl, CInternetException and
 * curlCodeOf map between libcurl codes and FailureKind, and outcomeOf turns a kind into a file's
 * outcome. connectWording, connectFailure and stopWording build the messages. The host and port
 * tests run checkHost, isHostName, parsePort and isPort over accepted and refused input. The last
 * test shows that ConnectFtp and ConnectSftp both throw CURLE_URL_MALFORMAT for a host or port
 * those checks refuse.
 */
#include "net/Failure.h"
#include "net/FtpConnection.h"
#include "net/HostPort.h"
#include "net/InternetLink.h"
#include "net/SftpConnection.h"
#include "net/SiteConnection.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace velmora::net {
namespace {

// Each libcurl code a connection or transfer reports, its kind, what a file of the run is
// marked with, and how the message that the connection could not be made begins.
TEST(FailureTest, EachLibcurlCodeHasOneKindAndItsWords)
{
    using Outcome = PutResult::Outcome;
    struct Case {
        CURLcode code;
        FailureKind kind;
        Outcome outcome;
        bool securityStop;
        const char* connectWords; // how the message begins, before libcurl's own description
    };
    // Only CURLE_PEER_FAILED_VERIFICATION is a security stop. The other TLS codes count as Tls,
    // and the codes not named for a kind fall to Other with "The connection failed".
    const Case cases[] = {
        {CURLE_ABORTED_BY_CALLBACK, FailureKind::Cancelled, Outcome::Cancelled, false,
         "The upload was cancelled while connecting; nothing was sent."},
        {CURLE_OPERATION_TIMEDOUT, FailureKind::TimedOut, Outcome::TimedOut, false,
         "The server did not answer in time"},
        {CURLE_COULDNT_RESOLVE_HOST, FailureKind::HostNotFound, Outcome::Refused, false,
         "No server of that name could be found"},
        {CURLE_COULDNT_CONNECT, FailureKind::Refused, Outcome::Refused, false,
         "The server did not accept a connection"},
        {CURLE_LOGIN_DENIED, FailureKind::LoginDenied, Outcome::Refused, false, "The server refused the login"},
        {CURLE_PEER_FAILED_VERIFICATION, FailureKind::Certificate, Outcome::Refused, true,
         "The secure connection (TLS) was refused"},
        {CURLE_USE_SSL_FAILED, FailureKind::Tls, Outcome::Refused, false, "The secure connection (TLS) was refused"},
        {CURLE_SSL_CONNECT_ERROR, FailureKind::Tls, Outcome::Refused, false, "The secure connection (TLS) was refused"},
        {CURLE_SSL_CACERT_BADFILE, FailureKind::Tls, Outcome::Refused, false,
         "The secure connection (TLS) was refused"},
        {CURLE_SSL_CERTPROBLEM, FailureKind::Tls, Outcome::Refused, false, "The secure connection (TLS) was refused"},
        {CURLE_SSL_CIPHER, FailureKind::Tls, Outcome::Refused, false, "The secure connection (TLS) was refused"},
        {CURLE_SSH, FailureKind::Other, Outcome::Refused, false, "The connection failed"},
        {CURLE_UPLOAD_FAILED, FailureKind::Other, Outcome::Refused, false, "The connection failed"},
        {CURLE_REMOTE_ACCESS_DENIED, FailureKind::Other, Outcome::Refused, false, "The connection failed"},
        {CURLE_FTP_ACCEPT_TIMEOUT, FailureKind::Other, Outcome::Refused, false, "The connection failed"},
    };
    for (const Case& c : cases) {
        // Labels any failed expectation with libcurl's description of the code.
        SCOPED_TRACE(curl_easy_strerror(c.code));
        EXPECT_EQ(classifyCurl(c.code), c.kind);
        EXPECT_EQ(outcomeOf(c.kind), c.outcome);
        // An exception built from the code alone must reach the same kind as classifyCurl.
        EXPECT_EQ(CInternetException(c.code).kind(), c.kind);
        EXPECT_EQ(CInternetException(c.code).securityRefusal(), c.securityStop);
        EXPECT_EQ(connectWording(c.kind), c.connectWords);
        // A Cancel is left out here because connectFailure returns its words alone, without
        // libcurl's description, as a later test shows.
        if (c.kind != FailureKind::Cancelled) {
            // With no server answer and a null detail, the message is the wording, ": ", and
            // libcurl's description of the code.
            EXPECT_EQ(connectFailure(c.kind, c.code, {}, nullptr),
                      std::string(c.connectWords) + ": " + curl_easy_strerror(c.code));
        }
    }
}

// The kinds that SFTP reports without a libcurl code of its own carry the code that stands for
// them, so that every caller sees one kind of number; a refused host key is a security stop.
TEST(FailureTest, KindsWithoutALibraryCodeCarryTheCodeThatStandsForThem)
{
    struct Case {
        FailureKind kind;
        CURLcode code;
        bool securityStop;
    };
    // HostKey has no libcurl code of its own; it carries CURLE_PEER_FAILED_VERIFICATION and is a
    // security stop like Certificate, while the other kinds here are not.
    const Case cases[] = {
        {FailureKind::Cancelled, CURLE_ABORTED_BY_CALLBACK, false},
        {FailureKind::TimedOut, CURLE_OPERATION_TIMEDOUT, false},
        {FailureKind::HostNotFound, CURLE_COULDNT_RESOLVE_HOST, false},
        {FailureKind::Refused, CURLE_COULDNT_CONNECT, false},
        {FailureKind::LoginDenied, CURLE_LOGIN_DENIED, false},
        {FailureKind::HostKey, CURLE_PEER_FAILED_VERIFICATION, true},
        {FailureKind::Other, CURLE_SSH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(curlCodeOf(c.kind), c.code);
        // Built with the kind given outright, the exception must report that same kind, not one
        // derived from the code.
        const CInternetException e(c.kind, curlCodeOf(c.kind), "why");
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.securityRefusal(), c.securityStop);
    }
}

TEST(FailureTest, OnlyACancelAndASilentServerEndTheRunWithWordsForTheFilesLeft)
{
    EXPECT_EQ(stopWording(FailureKind::Cancelled), "the upload was cancelled");
    EXPECT_EQ(stopWording(FailureKind::TimedOut), "the server stopped answering");
    // Every other kind gives an empty string, meaning it does not end the run and stays the file's
    // own failure.
    for (const FailureKind kind :
         {FailureKind::HostNotFound, FailureKind::Refused, FailureKind::LoginDenied, FailureKind::HostKey,
          FailureKind::Certificate, FailureKind::Tls, FailureKind::Other})
        EXPECT_EQ(stopWording(kind), "") << static_cast<int>(kind);
}

TEST(FailureTest, TheServersAnswerComesBeforeTheDetailAndTheDetailBeforeLibcurlsWords)
{
    const int code = CURLE_LOGIN_DENIED;
    // A server answer wins over the detail: "ignored" is dropped, and the answer appears in
    // quotes.
    EXPECT_EQ(connectFailure(FailureKind::LoginDenied, code, "530 Login incorrect.", "ignored"),
              "The server refused the login: the server answered \"530 Login incorrect.\"");
    // With no answer, the detail is used, and its CR LF appear as the escapes \x0D\x0A.
    EXPECT_EQ(connectFailure(FailureKind::LoginDenied, code, {}, "bad\r\nline"),
              "The server refused the login: bad\\x0D\\x0Aline");
    // An empty detail falls back to libcurl's description, as if none had been given.
    EXPECT_EQ(connectFailure(FailureKind::LoginDenied, code, {}, ""),
              std::string("The server refused the login: ") + curl_easy_strerror(CURLE_LOGIN_DENIED));
    // A Cancel says nothing more, whatever came with it.
    EXPECT_EQ(connectFailure(FailureKind::Cancelled, CURLE_ABORTED_BY_CALLBACK, "421 Bye", "detail"),
              "The upload was cancelled while connecting; nothing was sent.");
}

// The hosts every caller accepts: the server box, connect-to entries, the session's connections.
TEST(HostPortTest, OneCheckOfHostsForEveryCaller)
{
    struct Case {
        std::string host;
        HostProblem problem;
    };
    // 253 characters pass and 254 are too long. Letters, digits, '-', '_' and '.' pass, while a
    // space, a byte outside ASCII, '@', ':', '/' or a line break is a BadCharacter. IPv6 passes
    // only inside brackets holding nothing but a valid address; bare, it is a BadCharacter, and a
    // missing bracket or a port after one is BadIpv6.
    const Case cases[] = {
        {"ftp.example.test", HostProblem::None},
        {"a-b.c_d", HostProblem::None},
        {"127.0.0.1", HostProblem::None},
        {"[::1]", HostProblem::None},
        {"[2001:db8::7]", HostProblem::None},
        {"[::ffff:192.0.2.1]", HostProblem::None},
        {"[fe80::1]", HostProblem::None},
        {std::string(253, 'a'), HostProblem::None},
        {"", HostProblem::Empty},
        {std::string(254, 'a'), HostProblem::TooLong},
        {std::string(300, 'a'), HostProblem::TooLong},
        {"ftp example.test", HostProblem::BadCharacter},
        {"caf\xE9.example.test", HostProblem::BadCharacter},
        {"bob@ftp.example.test", HostProblem::BadCharacter},
        {"ftp.example.test:21", HostProblem::BadCharacter},
        {"ftp.example.test/www", HostProblem::BadCharacter},
        {"ftp.example.test\r\nDELE x", HostProblem::BadCharacter},
        {"2001:db8::7", HostProblem::BadCharacter},
        {"[]", HostProblem::BadIpv6},
        {"[not-v6]", HostProblem::BadIpv6},
        {"[2001:db8::7", HostProblem::BadIpv6},
        {"[::1]:21", HostProblem::BadIpv6},
        {"[" + std::string(60, '1') + "]", HostProblem::BadIpv6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkHost(c.host), c.problem) << c.host;
        // isHostName must agree with checkHost on every case.
        EXPECT_EQ(isHostName(c.host), c.problem == HostProblem::None) << c.host;
    }
}

TEST(HostPortTest, OneCheckOfPorts)
{
    struct Case {
        const char* typed;
        std::optional<int> port;
    };
    // Leading zeros are accepted, as "02121" gives 2121. A sign, a space, trailing characters, an
    // empty string, or a value outside 1 to 65535 gives nullopt.
    const Case cases[] = {
        {"1", 1},
        {"21", 21},
        {"65535", 65535},
        {"02121", 2121},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"99999", std::nullopt},
        {"100000", std::nullopt},
        {"21x", std::nullopt},
        {"-1", std::nullopt},
        {"+21", std::nullopt},
        {" 21", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePort(c.typed), c.port) << c.typed;
    for (const int port : {0, -1, 65536})
        EXPECT_FALSE(isPort(port)) << port;
    for (const int port : {1, 22, 65535})
        EXPECT_TRUE(isPort(port)) << port;
}

// Both kinds of connection refuse a host or port that the check refuses, before anything
// connects: no name is looked up, no server is needed.
TEST(HostPortTest, ConnectionsRefuseWhatTheCheckRefusesBeforeConnecting)
{
    // The session is opened so that the connect calls reach their own checks.
    InternetLink link;
    link.OpenSession();
    // Gives the code of a thrown CInternetException, or CURLE_OK when the call threw nothing,
    // which would fail the expectation.
    const auto codeOf = [](const auto& connect) {
        try {
            connect();
        } catch (const CInternetException& e) {
            return e.code();
        }
        return static_cast<int>(CURLE_OK);
    };
    for (const int port : {0, -1, 65536}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(codeOf([&] {
                      // The .invalid names cannot be looked up, so CURLE_URL_MALFORMAT rather than
                      // a lookup failure shows that the port was refused before any connecting.
                      link.ConnectFtp(FtpEndpoint{"ftp.example.invalid", port}, "bob", "pw");
                  }),
                  CURLE_URL_MALFORMAT);
        EXPECT_EQ(codeOf([&] {
                      link.ConnectSftp(SftpLogin{"ssh.example.invalid", port, "bob", "pw", {}, {}});
                  }),
                  CURLE_URL_MALFORMAT);
    }
    for (const char* host : {"", "bob@ftp.example.invalid", "[not-v6]"}) {
        SCOPED_TRACE(host);
        // The empty host, the user@host form and the bracket that holds no IPv6 address are each
        // refused the same way by both kinds of connection.
        EXPECT_EQ(codeOf([&] { link.ConnectFtp(FtpEndpoint{host, 21}, "bob", "pw"); }), CURLE_URL_MALFORMAT);
        EXPECT_EQ(codeOf([&] { link.ConnectSftp(SftpLogin{host, 22, "bob", "pw", {}, {}}); }), CURLE_URL_MALFORMAT);
    }
}

} // namespace
} // namespace velmora::net
