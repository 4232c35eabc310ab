#pragma once

// The program's one way onto the network: an internet session that makes FTP and HTTP
// connections and HTTP requests, over libcurl. Every call blocks until it is done; a session
// and what it made are used from one thread.
//
// Connections and requests close themselves when they go out of scope, and ending the session
// closes everything made from it, so a failure that ends a command leaves nothing open.

#include "net/NetSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// A failed internet operation: libcurl's numeric code (CURLcode) and its description.
class CInternetException : public std::exception {
public:
    explicit CInternetException(int code);
    CInternetException(int code, std::string description);

    int code() const noexcept { return code_; }
    // Whether the server's TLS certificate or SSH host key was refused: a security stop that
    // trying again cannot mend, unlike a network failure.
    bool securityRefusal() const noexcept;
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int code_;
    std::string description_;
};

namespace net::detail {
struct Handle;
struct RequestState;
} // namespace net::detail

// One HTTP request, made by HttpConnection::OpenRequest. SendRequest sends it and reads the
// whole reply; ReadReply then hands out the body.
class HttpRequest {
public:
    HttpRequest(HttpRequest&&) noexcept;
    HttpRequest& operator=(HttpRequest&&) noexcept;
    ~HttpRequest();

    // Sends the request with `headers` (lines separated by CR LF or LF; may be empty) and
    // `body` (may be empty) and reads the reply. Throws CInternetException when no reply
    // arrives (connection failure, time limit, a body longer than maxReplyBytes).
    void SendRequest(std::string_view headers = {}, std::string_view body = {});
    // The reply's status code as decimal text, such as "200"; empty while there is none.
    std::string QueryStatusCode() const;
    // Copies at most `count` further bytes of the reply body into `buffer`; 0 at its end.
    // Throws CInternetException for a request that was closed or never sent.
    std::size_t ReadReply(void* buffer, std::size_t count);
    // Releases the request; further reads fail. Never fails.
    void CloseRequest() noexcept;

private:
    friend class HttpConnection;
    explicit HttpRequest(std::unique_ptr<net::detail::RequestState> state);
    std::unique_ptr<net::detail::RequestState> state_;
};

// A connection to one web server on the default HTTP port. Its requests use one libcurl
// handle, so a server that keeps connections open is not reconnected for each request.
class HttpConnection {
public:
    HttpConnection(HttpConnection&&) noexcept;
    HttpConnection& operator=(HttpConnection&&) noexcept;
    ~HttpConnection();

    // Prepares a request: `verb` "GET", "POST", "HEAD" or another method name (empty means
    // "GET"); `object` is the request target, sent unchanged ("faq.html" goes without a
    // leading "/"; empty sends "/"). Protocol HTTP/1.0, no referrer, no accept types.
    // Throws CInternetException for a verb or object that cannot go into a request line
    // (blanks, control characters) or when the connection is closed.
    HttpRequest OpenRequest(std::string_view verb, std::string_view object);
    // Releases the connection; requests made from it can no longer be sent. Never fails.
    void CloseConnection() noexcept;

private:
    friend class InternetLink;
    explicit HttpConnection(std::shared_ptr<net::detail::Handle> handle);
    std::shared_ptr<net::detail::Handle> handle_;
};

// How one FtpConnection::PutFile went: the file arrived whole, or why not.
struct PutResult {
    enum class Outcome {
        Sent,
        NoLocalFile,     // the local file does not exist (or is not a plain file)
        LocalUnreadable, // it exists but cannot be read
        BadRemoteName,   // empty, naming a folder, or holding a line break or NUL
        NotConnected,    // the connection or its session was closed
        Refused,         // the server refused the file or the transfer broke off
        TimedOut,        // the server stopped answering
        Cancelled,       // the abort check asked to stop
    };
    Outcome outcome = Outcome::Sent;
    // Why the file was not sent, in words for the user; empty when it was.
    std::string reason;
    // libcurl's code (CURLcode) and the server's last reply code, for Refused.
    int code = 0;
    long serverReply = 0;

    bool sent() const { return outcome == Outcome::Sent; }
    explicit operator bool() const { return sent(); }
};

// A logged-in FTP control connection, binary transfers. Every PutFile of a connection goes over
// the same login. Plain FTP transfers start in active mode; when the server's data connection
// cannot be made (PORT/EPRT refused, a 425 answer, or nothing within Settings::activeWait) the
// file is sent again in passive mode, and the connection stays passive from then on. FTPS
// transfers are passive from the start.
class FtpConnection {
public:
    FtpConnection(FtpConnection&&) noexcept;
    FtpConnection& operator=(FtpConnection&&) noexcept;
    ~FtpConnection();

    // Sends the local file to `remote`, a path as the server understands it and sent as it
    // is, dot segments included: one starting with "/" from the server's root
    // ("/public_html/index.html"), any other from the login folder. Missing folders are not
    // created. The file goes to a temporary name beside `remote` ("index.html.velmora-part"),
    // its size on the server is checked and only then is it renamed over `remote`, so the live
    // file is either the old one or the new one, whole. A failure removes the temporary file
    // where the server still answers. Says whether the file arrived whole and, when not, why;
    // a failure here leaves the connection usable for the next file.
    PutResult PutFile(const std::filesystem::path& local, std::string_view remote);
    // Whether the transfers went over to passive mode because active mode failed.
    bool wentPassive() const;
    // Asked while a transfer runs (from the thread that runs it); true ends the transfer, which
    // then fails as Cancelled.
    void SetAbortCheck(std::function<bool()> abort);
    // Logs out and releases the connection. Never fails.
    void CloseConnection() noexcept;

private:
    friend class InternetLink;
    explicit FtpConnection(std::shared_ptr<net::detail::Handle> handle);
    // The file to a temporary name, its size checked, then renamed over `remote`; the
    // temporary file removed after a failure. Throws CInternetException for an option
    // libcurl refuses.
    PutResult storeThenRename(std::FILE* file, std::int64_t size, std::string_view remote);
    // One STOR of the open file, again in passive mode where active mode cannot work.
    PutResult store(std::FILE* file, std::int64_t size, const std::string& remote);
    // The size the server gives for a file; -1 when it gives none.
    std::int64_t remoteSize(const std::string& remote);
    // FTP commands sent one after the other (RNFR, RNTO, DELE); `failure` says what a refusal
    // means.
    PutResult command(const std::vector<std::string>& lines, const std::string& failure);

    std::shared_ptr<net::detail::Handle> handle_;
};

// Where an FTP connection goes. With `tls`, FTPS: explicit (AUTH TLS on the control port) or,
// with `implicitTls`, TLS from the first byte (the servers on port 990); every data connection
// is protected too, and the server's certificate is verified (see ConnectFtp).
struct FtpEndpoint {
    std::string host; // a host name or address, nothing else
    int port = 21;
    bool tls = false;
    bool implicitTls = false; // only with `tls`
};

class SftpConnection;
struct SftpLogin;

// The internet session: made once per command, it makes the connections. Its settings (time
// limits, the connect-to table) are fixed when it is made and apply to everything it makes.
class InternetLink {
public:
    explicit InternetLink(net::Settings settings = {});
    InternetLink(const InternetLink&) = delete;
    InternetLink& operator=(const InternetLink&) = delete;
    ~InternetLink();

    // Opens the session with the agent name that HTTP requests carry as User-Agent; an empty
    // name stands for the program's own file name. The proxy environment variables
    // (http_proxy, ftp_proxy, all_proxy, no_proxy) apply. Throws CInternetException when
    // libcurl cannot be initialised.
    void OpenSession(std::string_view agent = {});
    // Connects to `server` on the default FTP port and logs in with `user` and `password`
    // (an empty user logs in anonymously). Throws CInternetException when the server cannot
    // be reached or refuses the login; a refusal's description holds the server's answer
    // ("530 Login incorrect."), control characters shown as \xNN. A user or password holding a
    // control character is refused before anything connects (it would end the command line).
    FtpConnection ConnectFtp(std::string_view server, std::string_view user, std::string_view password);
    // The same to `endpoint`'s port, in the clear or over TLS.
    FtpConnection ConnectFtp(const FtpEndpoint& endpoint, std::string_view user, std::string_view password);
    // Connects to an SFTP server and logs in (SftpConnection.h): the server's host key is
    // checked against the known ones first. Throws CInternetException when the server cannot
    // be reached, its key is refused (the description says why) or it refuses the login.
    SftpConnection ConnectSftp(const SftpLogin& login);
    // A connection to the web server `host` (a host name or address, nothing else) on the
    // default HTTP port. Nothing is sent before the first request. Throws CInternetException
    // for an empty or malformed host name, or without an open session.
    HttpConnection ConnectHttp(std::string_view host);
    // The same over HTTPS on the default port 443 (HTTP/1.1): the server's certificate and name
    // are verified as for FTPS (the system's CA store, or the PEM file VELMORA_CA_FILE names);
    // a refused certificate fails the request with CInternetException.
    HttpConnection ConnectHttps(std::string_view host);
    // Ends the session and closes every connection made from it. Never fails.
    void CloseSession() noexcept;
    // Asked by every FTP or SFTP connection made from now on while it connects and logs in as
    // well as later (by FTP between its polls, a few milliseconds apart); true ends what it is
    // doing as cancelled.
    void SetAbortCheck(std::function<bool()> abort) { abort_ = std::move(abort); }

private:
    // A new libcurl handle for `host`, registered with the session.
    std::shared_ptr<net::detail::Handle> newHandle(std::string_view host);

    net::Settings settings_;
    bool open_ = false;
    std::string agent_;
    std::function<bool()> abort_;
    std::vector<std::weak_ptr<net::detail::Handle>> handles_;
};

} // namespace velmora
