// FTP control connections and their uploads.

#include "base/CharClass.h"
#include "base/FileUtil.h"
#include "net/CurlHandle.h"
#include "net/PercentEncode.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace velmora {

using net::detail::Handle;

namespace {

// The bytes an FTP path carries unencoded in a URL: letters, digits, "-._~" and the "/"
// between folders.
bool isFtpPathByte(char c)
{
    return chars::isLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// An FTP remote path as the URL's path: a leading "/" becomes "%2F", so that the path counts
// from the server's root; every other "/" separates folders.
std::string ftpUrlPath(std::string_view remote)
{
    if (remote.starts_with('/'))
        return "%2F" + net::percentEncode(remote.substr(1), isFtpPathByte);
    return net::percentEncode(remote, isFtpPathByte);
}

// Keeps the server's last error reply (a 4xx or 5xx line) seen during a transfer; libcurl
// hands FTP replies to the header callback.
std::size_t keepErrorReply(char* data, std::size_t size, std::size_t count, void* user)
{
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.size() >= 3 && (line[0] == '4' || line[0] == '5'))
        static_cast<std::string*>(user)->assign(line);
    return bytes;
}

// Sends the open file to `url` over the handle's logged-in control connection; the server's
// last error reply lands in `errorReply`. Throws CInternetException when an option is refused.
CURLcode store(CURL* curl, const std::string& url, std::FILE* file, std::uintmax_t size, std::string& errorReply)
{
    net::setOption(curl, CURLOPT_URL, url.c_str());
    net::setOption(curl, CURLOPT_NOBODY, 0L);
    net::setOption(curl, CURLOPT_UPLOAD, 1L);
    net::setOption(curl, CURLOPT_READDATA, file);
    net::setOption(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    net::setOption(curl, CURLOPT_HEADERFUNCTION, keepErrorReply);
    net::setOption(curl, CURLOPT_HEADERDATA, &errorReply);
    const CURLcode result = curl_easy_perform(curl);
    net::setOption(curl, CURLOPT_READDATA, nullptr);
    net::setOption(curl, CURLOPT_HEADERFUNCTION, nullptr);
    net::setOption(curl, CURLOPT_HEADERDATA, nullptr);
    return result;
}

} // namespace

// ---- FtpConnection -----------------------------------------------------------------------

FtpConnection::FtpConnection(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
FtpConnection::FtpConnection(FtpConnection&&) noexcept = default;
FtpConnection& FtpConnection::operator=(FtpConnection&& other) noexcept
{
    if (this != &other) {
        CloseConnection();
        handle_ = std::move(other.handle_);
    }
    return *this;
}
FtpConnection::~FtpConnection()
{
    CloseConnection();
}

PutResult FtpConnection::PutFile(const std::filesystem::path& local, std::string_view remote)
{
    using Outcome = PutResult::Outcome;
    const auto failed = [](Outcome outcome, std::string reason) { return PutResult{outcome, std::move(reason)}; };
    if (!handle_ || !handle_->curl)
        return failed(Outcome::NotConnected, "the connection to the server is closed");
    // A path that names no file, or would smuggle a second command onto the control line.
    if (remote.empty() || remote.back() == '/')
        return failed(Outcome::BadRemoteName, "the remote name names no file");
    if (std::any_of(remote.begin(), remote.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }))
        return failed(Outcome::BadRemoteName, "the remote name holds a line break");

    std::error_code error;
    if (!std::filesystem::is_regular_file(local, error))
        return failed(Outcome::NoLocalFile, std::filesystem::exists(local, error) ? "it is not a file" : "there is no such file");
    const auto size = std::filesystem::file_size(local, error);
    if (error)
        return failed(Outcome::LocalUnreadable, "it cannot be read: " + error.message());
    UniqueFile file(std::fopen(local.c_str(), "rb"));
    if (!file)
        return failed(Outcome::LocalUnreadable, std::string("it cannot be read: ") + std::strerror(errno));

    CURL* curl = handle_->curl;
    std::string errorReply;
    CURLcode result = CURLE_OK;
    try {
        result = store(curl, "ftp://" + handle_->host + "/" + ftpUrlPath(remote), file.get(), size, errorReply);
    } catch (const CInternetException& e) {
        return PutResult{Outcome::Refused, "the transfer could not be prepared (" + e.description() + ")", e.code()};
    }
    if (result == CURLE_OK)
        return {};

    // The server's own words when it refused the file; otherwise libcurl's description of the
    // code (its error buffer may keep an earlier, unrelated message).
    PutResult refused{Outcome::Refused, {}, static_cast<int>(result)};
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &refused.serverReply);
    if (!errorReply.empty())
        refused.reason = "the server answered \"" + errorReply + "\"";
    else
        refused.reason = std::string("the transfer broke off (") + curl_easy_strerror(result) + ")";
    return refused;
}

void FtpConnection::CloseConnection() noexcept
{
    if (handle_)
        handle_->close();
    handle_.reset();
}

} // namespace velmora
