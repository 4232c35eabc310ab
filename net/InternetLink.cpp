#include "net/InternetLink.h"

#include "net/CurlHandle.h"

#include <algorithm>
#include <cerrno>

namespace velmora {

using net::detail::Handle;

CInternetException::CInternetException(int code)
    : CInternetException(code, curl_easy_strerror(static_cast<CURLcode>(code)))
{}

CInternetException::CInternetException(int code, std::string description)
    : code_(code), description_(std::move(description))
{}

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
    if (endpoint.port < 1 || endpoint.port > 65535)
        net::fail(CURLE_URL_MALFORMAT);
    handle->ftpBase = "ftp://" + handle->host + ":" + std::to_string(endpoint.port);
    CURL* curl = handle->curl;
    const net::Settings& limits = handle->settings;
    handle->applyCommon();
    net::setOption(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    if (!user.empty()) {
        const std::string userText(user), passwordText(password);
        net::setOption(curl, CURLOPT_USERNAME, userText.c_str());
        net::setOption(curl, CURLOPT_PASSWORD, passwordText.c_str());
    }
    handle->tls = endpoint.tls;
    if (endpoint.tls)
        net::requireTls(curl);
    net::setOption(curl, CURLOPT_FTPPORT, "-");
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
        throw CInternetException(result, net::loginFailure(result, handle->lastErrorReply, tlsError));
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
