// FTP control connections and their uploads.

#include "net/FtpConnection.h"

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

// An FTP remote path as the URL's path: a leading "/" becomes "%2F", so that the path counts
// from the server's root; every other "/" separates folders.
std::string ftpUrlPath(std::string_view remote)
{
    if (remote.starts_with('/'))
        return "%2F" + net::percentEncode(remote.substr(1), net::isPathByte);
    return net::percentEncode(remote, net::isPathByte);
}

// The server cannot make or was not let make the active-mode data connection: PORT/EPRT
// refused, "425 Can't open data connection", or nothing within the wait.
bool activeModeFailed(CURLcode result, long reply)
{
    return result == CURLE_FTP_PORT_FAILED || result == CURLE_FTP_ACCEPT_FAILED || result == CURLE_FTP_ACCEPT_TIMEOUT ||
           reply == 425;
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
FtpConnection::~FtpConnection() { CloseConnection(); }

PutResult FtpConnection::PutFile(const std::filesystem::path& local, std::string_view remote)
{
    using Outcome = PutResult::Outcome;
    const auto failed = [](Outcome outcome, std::string reason) { return PutResult{outcome, std::move(reason)}; };
    if (!handle_ || !handle_->curl)
        return failed(Outcome::NotConnected, "the connection to the server is closed");
    PutResult refusal;
    const std::optional<net::UploadSource> source = net::openUploadSource(local, remote, refusal);
    if (!source)
        return refusal;

    try {
        return storeThenRename(source->file.get(), source->size, remote);
    } catch (const CInternetException& e) {
        return PutResult{Outcome::Refused, "the transfer could not be prepared (" + e.description() + ")", e.code()};
    }
}

PutResult FtpConnection::storeThenRename(std::FILE* file, std::int64_t size, std::string_view remote)
{
    using Outcome = PutResult::Outcome;
    const std::string temporary = net::temporaryName(remote);
    PutResult result = store(file, size, temporary);
    if (result) {
        const std::int64_t arrived = remoteSize(temporary);
        if (arrived >= 0 && arrived != size)
            result = PutResult{Outcome::Refused, "only " + std::to_string(arrived) + " of its " + std::to_string(size) +
                                                     " bytes arrived"};
    }
    // Renaming over the live name replaces it in one step on the servers this was tried with
    // (vsftpd, ProFTPD, pyftpdlib, Pure-FTPd: they rename(2)). A server that refuses to rename
    // over an existing file keeps the old live file; the file is reported as not sent.
    if (result)
        result = command({"RNFR " + temporary, "RNTO " + std::string(remote)}, "it could not be renamed into place");
    // Cleaning up: "*" lets libcurl take a refusal (no such file) without ending the login.
    if (!result && result.outcome != Outcome::Cancelled && result.outcome != Outcome::TimedOut)
        command({"*DELE " + temporary}, {});
    return result;
}

PutResult FtpConnection::store(std::FILE* file, std::int64_t size, const std::string& remote)
{
    CURL* curl = handle_->curl;
    const std::string url = handle_->ftpBase + "/" + ftpUrlPath(remote);
    net::setOption(curl, CURLOPT_URL, url.c_str());
    net::setOption(curl, CURLOPT_NOBODY, 0L);
    net::setOption(curl, CURLOPT_UPLOAD, 1L);
    net::setOption(curl, CURLOPT_READDATA, file);
    net::setOption(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    CURLcode result = CURLE_OK;
    long reply = 0;
    for (;;) {
        std::rewind(file);
        handle_->lastErrorReply.clear();
        result = handle_->perform();
        reply = net::getInfo<long>(curl, CURLINFO_RESPONSE_CODE);
        if (result == CURLE_OK || handle_->passive || !activeModeFailed(result, reply))
            break;
        // Active mode cannot work here (a router in the way, or a server that refuses it):
        // this file again, and every later one, in passive mode.
        handle_->passive = true;
        handle_->wentPassive = true;
        net::setOption(curl, CURLOPT_FTPPORT, nullptr);
    }
    net::setOption(curl, CURLOPT_UPLOAD, 0L);
    net::setOption(curl, CURLOPT_READDATA, nullptr);
    if (result == CURLE_OK)
        return {};

    // The server's own words when it refused the file; otherwise libcurl's description of the
    // code (its error buffer may keep an earlier, unrelated message).
    const net::FailureKind kind = net::classifyCurl(result);
    PutResult refused{outcomeOf(kind), {}, static_cast<int>(result), reply};
    if (kind == net::FailureKind::Cancelled)
        refused.reason = net::stopWording(kind);
    else if (!handle_->lastErrorReply.empty())
        refused.reason = "the server answered \"" + handle_->lastErrorReply + "\"";
    else
        refused.reason = std::string("the transfer broke off (") + curl_easy_strerror(result) + ")";
    return refused;
}

std::int64_t FtpConnection::remoteSize(const std::string& remote)
{
    CURL* curl = handle_->curl;
    const std::string url = handle_->ftpBase + "/" + ftpUrlPath(remote);
    net::setOption(curl, CURLOPT_URL, url.c_str());
    net::setOption(curl, CURLOPT_NOBODY, 1L);
    handle_->lastErrorReply.clear();
    if (handle_->perform() != CURLE_OK)
        return -1;
    // -1 too where the server gave no size.
    return net::getInfo<curl_off_t>(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
}

PutResult FtpConnection::command(const std::vector<std::string>& lines, const std::string& failure)
{
    CURL* curl = handle_->curl;
    net::Slist quote;
    for (const std::string& line : lines)
        net::append(quote, line);
    const std::string url = handle_->ftpBase + "/";
    net::setOption(curl, CURLOPT_URL, url.c_str());
    net::setOption(curl, CURLOPT_NOBODY, 1L);
    net::setOption(curl, CURLOPT_QUOTE, quote.get());
    handle_->lastErrorReply.clear();
    const CURLcode result = handle_->perform();
    net::setOption(curl, CURLOPT_QUOTE, nullptr);
    if (result == CURLE_OK)
        return {};
    PutResult refused{PutResult::Outcome::Refused, failure, static_cast<int>(result)};
    if (!handle_->lastErrorReply.empty())
        refused.reason += " (the server answered \"" + handle_->lastErrorReply + "\")";
    return refused;
}

bool FtpConnection::wentPassive() const { return handle_ && handle_->wentPassive; }

void FtpConnection::SetAbortCheck(std::function<bool()> abort)
{
    if (handle_)
        handle_->abort = std::move(abort);
}

void FtpConnection::CloseConnection() noexcept
{
    if (handle_)
        handle_->close();
    handle_.reset();
}

} // namespace velmora
