#pragma once

// The program's one way onto the network: an internet session that makes FTP, SFTP and HTTP
// connections, over libcurl and libssh. Every call blocks until it is done; a session and what
// it made are used from one thread. Each kind of connection has a header of its own:
// FtpConnection.h, SftpConnection.h, HttpConnection.h.
//
// Connections and requests close themselves when they go out of scope, and ending the session
// closes everything made from it, so a failure that ends a command leaves nothing open.

#include "net/Failure.h"
#include "net/NetSettings.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// A failed internet operation: libcurl's numeric code (CURLcode), the kind of failure it is
// and its description.
class CInternetException : public std::exception {
public:
    explicit CInternetException(int code);
    CInternetException(int code, std::string description);
    // A failure that libcurl did not report (SFTP): its kind, and the code that stands for it.
    CInternetException(net::FailureKind kind, int code, std::string description);

    int code() const noexcept { return code_; }
    net::FailureKind kind() const noexcept { return kind_; }
    // Whether the server's TLS certificate or SSH host key was refused: a security stop that
    // trying again cannot mend, unlike a network failure.
    bool securityRefusal() const noexcept { return net::isSecurityStop(kind_); }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int code_;
    net::FailureKind kind_;
    std::string description_;
};

// The connections a session makes, each declared in a header of its own.
class FtpConnection;
struct FtpEndpoint;
class SftpConnection;
struct SftpLogin;
class HttpConnection;

namespace net::detail {
struct Handle;
} // namespace net::detail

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
    // Connects to `server` on the default FTP port and logs in with `user` and `password` (an
    // empty user logs in anonymously); FtpConnection.h. Throws CInternetException when the
    // server cannot be reached or refuses the login; a refusal's description holds the server's
    // answer ("530 Login incorrect."), control characters shown as \xNN. A user or password
    // holding a control character is refused before anything connects (it would end the command
    // line).
    FtpConnection ConnectFtp(std::string_view server, std::string_view user, std::string_view password);
    // The same to `endpoint`'s port, in the clear or over TLS.
    FtpConnection ConnectFtp(const FtpEndpoint& endpoint, std::string_view user, std::string_view password);
    // Connects to an SFTP server and logs in (SftpConnection.h): the server's host key is
    // checked against the known ones first. Throws CInternetException when the server cannot
    // be reached, its key is refused (the description says why) or it refuses the login.
    SftpConnection ConnectSftp(const SftpLogin& login);
    // A connection to the web server `host` (a host name or address, nothing else) on the
    // default HTTP port; HttpConnection.h. Nothing is sent before the first request. Throws
    // CInternetException for an empty or malformed host name, or without an open session.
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
