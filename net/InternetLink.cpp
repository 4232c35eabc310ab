#include "net/InternetLink.h"

#include "net/CurlHandle.h"
#include "net/FtpConnection.h"
#include "net/HttpConnection.h"

#include <algorithm>
#include <cerrno>

namespace velmora {

using net::detail::Handle;

CInternetException::CInternetException(int code)
    : CInternetException(code, curl_easy_strerror(static_cast<CURLcode>(code)))
{}

CInternetException::CInternetException(int code, std::string description)
    : CInternetException(net::classifyCurl(code), code, std::move(description))
{}

CInternetException::CInternetException(net::FailureKind kind, int code, std::string description)
    : code_(code), kind_(kind), description_(std::move(description))
{}

namespace {
// CURL_SSLVERSION_MAX_TLSv1_2 written out: GCC's -Wconversion warns on the enumerator itself.
constexpr long kMaxTls12 = static_cast<long>(CURL_SSLVERSION_TLSv1_2) << 16;
static_assert(kMaxTls12 == CURL_SSLVERSION_MAX_TLSv1_2);
} // namespace

// ---- InternetLink ------------------------------------------------------------------------

InternetLink::InternetLink(net::Settings settings) : settings_(std::move(settings)) {}

InternetLink::~InternetLink() { CloseSession(); }

void InternetLink::OpenSession(std::string_view agent)
{
    CloseSession();
    if (const CURLcode result = net::initialiseCurl(); result != CURLE_OK)
        net::fail(result);
    agent_ = agent.empty() ? std::string(program_invocation_short_name) : std::string(agent);
    open_ = true;
}

FtpConnection InternetLink::ConnectFtp(std::string_view server, std::string_view user, std::string_view password)
{
    return ConnectFtp(FtpEndpoint{std::string(server)}, user, password);
}

FtpConnection InternetLink::ConnectFtp(const FtpEndpoint& endpoint, std::string_view user, std::string_view password)
{
    // A line break here would end the USER or PASS command and start another one.
    if (net::hasControlCharacter(user) || net::hasControlCharacter(password))
        throw CInternetException(CURLE_LOGIN_DENIED, "The user name or password holds a control character (such as a "
                                                     "line break); nothing was sent.");
    std::shared_ptr<Handle> handle = newHandle(endpoint.host);
    if (!net::isPort(endpoint.port))
        net::fail(CURLE_URL_MALFORMAT);
    // libcurl's "ftps://" is implicit TLS; explicit TLS is "ftp://" with TLS required.
    const bool implicitTls = endpoint.tls && endpoint.implicitTls;
    handle->ftpBase = (implicitTls ? "ftps://" : "ftp://") + handle->host + ":" + std::to_string(endpoint.port);
    CURL* curl = handle->curl;
    const net::Settings& limits = handle->settings;
    handle->applyCommon();
    net::setOption(curl, CURLOPT_PROTOCOLS_STR, implicitTls ? "ftps" : "ftp");
    if (!user.empty()) {
        const std::string userText(user), passwordText(password);
        net::setOption(curl, CURLOPT_USERNAME, userText.c_str());
        net::setOption(curl, CURLOPT_PASSWORD, passwordText.c_str());
    }
    handle->tls = endpoint.tls;
    if (endpoint.tls) {
        net::requireTls(curl);
        // TLS 1.2 at most. vsftpd and proftpd, as they come, refuse a data connection that does
        // not resume the control connection's TLS session. Over TLS 1.3, libcurl 7.88 with
        // OpenSSL 3 keeps only the newest session ticket it received, and the data connections
        // bring new ones: the next data connection then resumes a data connection's session
        // instead of the login's (or none, when the login's ticket had not yet been read) and
        // is refused ("522 SSL connection failed: session reuse required", "425 Unable to build
        // data connection"). A TLS 1.2 session keeps its identity on resumption.
        net::setOption(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | kMaxTls12);
    }
    // Plain FTP starts in active mode. FTPS goes passive from the start: libcurl 7.88 starts no
    // TLS on an active-mode data connection, so active mode over TLS can never work.
    handle->passive = endpoint.tls;
    net::setOption(curl, CURLOPT_FTPPORT, endpoint.tls ? nullptr : "-");
    net::setOption(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    // The remote path goes whole into STOR: no change of folder, so the server resolves it
    // exactly as given, dot segments included (libcurl would resolve them itself, and lose a
    // leading "/" on the way).
    net::setOption(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    net::setOption(curl, CURLOPT_PATH_AS_IS, 1L);
    net::setOption(curl, CURLOPT_TRANSFERTEXT, 0L);
    net::setOption(curl, CURLOPT_ACCEPTTIMEOUT_MS, net::millis(std::min(limits.activeWait, limits.stallTimeout)));
    net::setOption(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, net::wholeSeconds(limits.stallTimeout));
    net::setOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    net::setOption(curl, CURLOPT_LOW_SPEED_TIME, net::wholeSeconds(limits.stallTimeout));
    // Nothing is downloaded; the size check's "Content-Length" lines must not reach stdout.
    net::setOption(curl, CURLOPT_WRITEFUNCTION, net::discard);
    net::setOption(curl, CURLOPT_HEADERFUNCTION, net::keepErrorReply);
    net::setOption(curl, CURLOPT_HEADERDATA, handle.get());
    net::setOption(curl, CURLOPT_NOPROGRESS, 0L);
    net::setOption(curl, CURLOPT_XFERINFOFUNCTION, net::askAbort);
    net::setOption(curl, CURLOPT_XFERINFODATA, handle.get());
    char tlsError[CURL_ERROR_SIZE] = {};
    net::setOption(curl, CURLOPT_ERRORBUFFER, tlsError);

    // Log in now, without a transfer, so a bad server or login fails here; the control
    // connection stays in the handle for the files.
    const std::string url = handle->ftpBase + "/";
    net::setOption(curl, CURLOPT_URL, url.c_str());
    net::setOption(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = handle->perform();
    net::setOption(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (result != CURLE_OK)
        throw CInternetException(
            result, net::connectFailure(net::classifyCurl(result), result, handle->lastErrorReply, tlsError));
    return FtpConnection(std::move(handle));
}

HttpConnection InternetLink::ConnectHttp(std::string_view host) { return HttpConnection(newHandle(host)); }

HttpConnection InternetLink::ConnectHttps(std::string_view host)
{
    auto handle = newHandle(host);
    handle->tls = true;
    return HttpConnection(std::move(handle));
}

std::shared_ptr<Handle> InternetLink::newHandle(std::string_view host)
{
    if (!open_)
        net::fail(CURLE_BAD_FUNCTION_ARGUMENT);
    if (!net::isHostName(host))
        net::fail(CURLE_URL_MALFORMAT);
    auto handle = std::make_shared<Handle>();
    handle->host = std::string(host);
    handle->agent = agent_;
    handle->settings = settings_;
    handle->abort = abort_;
    handle->curl = curl_easy_init();
    if (!handle->curl)
        net::fail(CURLE_FAILED_INIT);
    // Registered for CloseSession, which closes every connection made from the session.
    std::erase_if(handles_, [](const auto& weak) { return weak.expired(); });
    handles_.push_back(handle);
    return handle;
}

void InternetLink::CloseSession() noexcept
{
    for (const auto& weak : handles_) {
        if (const auto handle = weak.lock())
            handle->close();
    }
    handles_.clear();
    open_ = false;
}

} // namespace velmora
