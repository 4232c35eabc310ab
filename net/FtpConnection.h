#pragma once

// FTP and FTPS connections of an internet session (InternetLink::ConnectFtp), over libcurl.

#include "net/InternetLink.h"
#include "net/SiteConnection.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Where an FTP connection goes. With `tls`, FTPS: explicit (AUTH TLS on the control port) or,
// with `implicitTls`, TLS from the first byte (the servers on port 990); every data connection
// is protected too, and the server's certificate is verified (see ConnectFtp).
struct FtpEndpoint {
    std::string host; // a host name or address, nothing else
    int port = 21;
    bool tls = false;
    bool implicitTls = false; // only with `tls`
};

// A logged-in FTP control connection, binary transfers. Every PutFile of a connection goes over
// the same login. Plain FTP transfers start in active mode; when the server's data connection
// cannot be made (PORT/EPRT refused, a 425 answer, or nothing within Settings::activeWait) the
// file is sent again in passive mode, and the connection stays passive from then on. FTPS
// transfers are passive from the start.
class FtpConnection final : public SiteConnection {
public:
    FtpConnection(FtpConnection&&) noexcept;
    FtpConnection& operator=(FtpConnection&&) noexcept;
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;
    ~FtpConnection() override;

    // Sends the local file to `remote`, a path as the server understands it and sent as it
    // is, dot segments included: one starting with "/" from the server's root
    // ("/public_html/index.html"), any other from the login folder. Missing folders are not
    // created. The file goes to a temporary name beside `remote` ("index.html.velmora-part"),
    // its size on the server is checked and only then is it renamed over `remote`, so the live
    // file is either the old one or the new one, whole. A failure removes the temporary file
    // where the server still answers. Says whether the file arrived whole and, when not, why;
    // a failure here leaves the connection usable for the next file.
    PutResult PutFile(const std::filesystem::path& local, std::string_view remote) override;
    // Whether the transfers went over to passive mode because active mode failed.
    bool wentPassive() const override;
    // Asked while a transfer runs (from the thread that runs it); true ends the transfer, which
    // then fails as Cancelled.
    void SetAbortCheck(std::function<bool()> abort) override;
    // Logs out and releases the connection. Never fails.
    void CloseConnection() noexcept override;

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

} // namespace velmora
