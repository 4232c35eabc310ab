#pragma once

// Local servers and helpers for the network tests: everything listens on 127.0.0.1 on a free
// port, is bounded in time and is stopped when its object goes.

#include "testsupport/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace velmora::testkit {

// Folders and files come from the helpers every test shares.
using test::readFile;
using test::TempDir;
using test::writeFile;

struct RecordedRequest {
    std::string requestLine; // "GET /faq.html HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name (any case), or nullopt.
    std::optional<std::string> header(std::string_view name) const;
};

// What the server does with a request: send these bytes and close, or hold the connection
// open without a word until the server stops.
struct Answer {
    std::optional<std::string> bytes;
    static Answer reply(std::string raw) { return Answer{std::move(raw)}; }
    static Answer silence() { return Answer{std::nullopt}; }
};

// A raw HTTP reply: status line, a Content-Type, a Content-Length when `withLength` (else the
// body ends where the server closes the connection), a blank line and the body.
std::string httpReply(int status, std::string_view reason, std::string_view body, bool withLength = true);

// An HTTP server on its own thread that records every request and answers through `handler`
// (called on the server's thread). Connections are served one after the other.
class HttpTestServer {
public:
    using Handler = std::function<Answer(const RecordedRequest&)>;
    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // A connect-to entry that sends `host`'s connections on `port` here.
    std::string connectTo(std::string_view host, int port = 80) const;
    std::vector<RecordedRequest> requests() const;

private:
    void run();
    void serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::vector<int> held_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that is bound but not listening, so connecting to it is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct RunResult {
    int exitCode = -1; // -1 when it did not end normally
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program in `folder` with stdin from /dev/null, waits at most `limit` (then kills it)
// and returns its exit code and output.
RunResult runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));

// A test server script run with its stdin on a pipe (it ends when the pipe closes) that prints
// "PORT <n>" as its first line once it listens; stopped when the object goes. Throws
// std::runtime_error, with what the program wrote to `errFile`, when it does not start within
// 20 s.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& argv, const std::filesystem::path& errFile, std::string_view what);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
};

// How an FTP test server misbehaves, by file name (the last part of a STOR path, without the
// upload's temporary ending ".velmora-part").
struct FtpQuirks {
    std::vector<std::string> refuse = {}; // answered "553 Not allowed here."
    std::vector<std::string> drop = {};   // the connection closes after the first bytes
    std::vector<std::string> slow = {};   // taken only after 0.4 s
    std::string refuseReply = {};         // the refusal's line instead of that one
    std::vector<std::string> full = {};   // answered "552 Insufficient storage space."
    std::vector<std::string> stall = {};  // never answered
    // Active mode as usual, PORT/EPRT refused, or accepted without the data connection ever
    // being made (a router that drops it).
    enum class Active { Works, Refused, NeverConnects };
    Active active = Active::Works;
};

// An FTP server (Debian's pyftpdlib run by the system's python3) with one user whose root is
// a fresh temporary folder. It logs events to a file; see ftp_server.py.
class FtpTestServer {
public:
    FtpTestServer(std::string user, std::string password, const FtpQuirks& quirks = {});
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int port() const { return process_.port(); }
    const std::filesystem::path& root() const { return root_; }
    std::string connectTo(std::string_view host) const;
    // The commands the server has received so far, such as "CMD USER bob" or
    // "CMD STOR /site/index.html".
    std::vector<std::string> log() const;

private:
    TempDir dir_;
    std::filesystem::path root_;
    ServerProcess process_;
};

// A loopback port that takes connections and never says a word (no greeting, no answer): a
// server that keeps the client waiting. Closed with the object.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }
    // The connect-to entry that sends `host`:`fromPort` here.
    std::string connectTo(std::string_view host, int fromPort) const;

private:
    int port_ = 0;
    int fd_ = -1;
};

// Certificates for a TLS test server in `folder`: a CA (ca.pem, ca.key), a second CA that signs
// nothing (other-ca.pem) and the server's certificate for `certificateName` signed by the first
// (server.pem, server.key).
void makeTestCertificates(const std::filesystem::path& folder, const std::string& certificateName);

// The FTPS servers the tests run, each in its stock TLS configuration: both require every
// data connection to reuse the control connection's TLS session, as they do out of the box.
enum class FtpsServerKind { Vsftpd, Proftpd };
// Explicit TLS (AUTH TLS on the control connection) or implicit TLS (from the first byte, as
// on port 990).
enum class FtpsTls { Explicit, Implicit };

// An FTPS server on 127.0.0.1 (explicit TLS, or implicit with FtpsTls::Implicit), run
// unprivileged, whose certificate for `certificateName` is signed by a CA the object makes;
// otherCaFile() is a second CA that signed nothing here. Logins (user(), password(): anonymous for vsftpd) must use TLS for the login
// and every data connection; they start in root() and write below it, with names relative to
// it (unprivileged, neither server can make root() the user's "/").
// - vsftpd: Debian's package.
// - proftpd: Debian's proftpd-core with mod_tls from proftpd-mod-crypto, unpacked beside
//   vsftpd by scripts/install-deps (the packages conflict in apt); one user from a file of its
//   own.
class FtpsTestServer {
public:
    explicit FtpsTestServer(FtpsServerKind kind = FtpsServerKind::Vsftpd, FtpsTls tls = FtpsTls::Explicit,
                            const std::string& certificateName = "ftps.example.test");
    ~FtpsTestServer();
    FtpsTestServer(const FtpsTestServer&) = delete;
    FtpsTestServer& operator=(const FtpsTestServer&) = delete;

    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path caFile() const { return dir_.path() / "ca.pem"; }
    std::filesystem::path otherCaFile() const { return dir_.path() / "other-ca.pem"; }
    // A connect-to entry that sends `host`:`fromPort` (0: port()) here.
    std::string connectTo(std::string_view host, int fromPort = 0) const;
    // The commands the server has received so far, as sent ("AUTH TLS", "PROT P",
    // "STOR www/index.html.velmora-part"); passwords are not recorded.
    std::vector<std::string> commands() const;
    // The server's own logs so far (commands, replies, TLS), for a failing test's message.
    std::string log() const;

private:
    void startVsftpd();
    void startProftpd();

    FtpsServerKind kind_;
    FtpsTls tls_;
    TempDir dir_;
    std::filesystem::path root_;
    std::string user_;
    std::string password_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// "vsftpd" or "proftpd", for test names.
std::string_view ftpsServerName(FtpsServerKind kind);

} // namespace velmora::testkit
