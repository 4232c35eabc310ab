// SFTP logins and uploads, over libcurl's SFTP (libssh2).

#include "net/SftpConnection.h"

#include "base/FileUtil.h"
#include "net/CurlHandle.h"
#include "net/PercentEncode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora {

using net::detail::Handle;

namespace {

// A path as one argument of a libcurl SFTP quote command: in double quotes, with '"' and '\'
// escaped, so blanks and quotes in names stay part of the name.
std::string quotedPath(std::string_view path)
{
    std::string text = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

std::string lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

} // namespace

// The connection's libcurl handle, and what the host-key callback needs while it runs.
struct SftpConnection::State {
    std::shared_ptr<Handle> handle;
    std::string baseUrl; // "sftp://host:port"
    std::string host;
    int port = 22;
    HostKeyTrust trust;
    std::string keyRefusal;  // why the host key was refused, set by the callback
    std::string keyToAsk;    // an unknown key the user is to be asked about
    std::string acceptedKey; // an unknown key the user accepted in this login
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Learned at the first file that replaced another: a rename onto an existing name fails.
    bool renameRefusesExisting = false;

    // The URL of `path` (UTF-8): from the server's root for "/...", else from the login folder.
    std::string url(std::string_view path) const
    {
        return baseUrl + (path.substr(0, 1) == "/" ? "" : "/~/") + net::percentEncode(path, net::isPathByte);
    }
    // The URL of the folder that holds `path`.
    std::string folderUrl(std::string_view path) const
    {
        const std::size_t slash = path.rfind('/');
        return url(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
    }
    // Runs one request; CURLE_OK or the code. The error buffer holds libcurl's words for it.
    // A request without a transfer (a login, a size, renames) that gets no answer for the stall
    // time is given up: only transfers have libcurl's low-speed limit.
    CURLcode perform(bool transfer = false)
    {
        errorBuffer[0] = '\0';
        net::setOption(handle->curl, CURLOPT_TIMEOUT_MS, transfer ? 0L : net::millis(handle->settings.stallTimeout));
        return curl_easy_perform(handle->curl);
    }
    // Runs `commands` (libcurl's SFTP quote commands, each on quoted paths) on the folder of
    // `path`, without a transfer. CURLE_OK when every command went through.
    CURLcode run(std::initializer_list<std::string> commands, std::string_view path);
    // The size of the remote file: -1 when it is not there, 0 for an empty one.
    curl_off_t remoteSize(std::string_view path);
    // Adds an accepted key to the known hosts. A file that cannot be written only means the
    // next run asks again.
    void remember(std::string_view blob)
    {
        try {
            rememberHostKey(trust.file, host, port, blob);
        } catch (const std::runtime_error&) {
        }
    }
    // libcurl's description of the last failure, with the server's status where it gave one.
    std::string failure(CURLcode code) const
    {
        return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    }
};

namespace {

// libcurl's host-key callback: the server's key against the known hosts file.
int checkHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* data)
{
    auto& state = *static_cast<SftpConnection::State*>(data);
    try {
        // libcurl hands the server's key as the raw blob with its length.
        if (!found || !found->key || found->len == 0) {
            state.keyRefusal = "the server's host key could not be read";
            return CURLKHSTAT_REJECT;
        }
        const std::string_view blob(found->key, found->len);
        const HostKeyMatch known = match == CURLKHMATCH_OK         ? HostKeyMatch::Known
                                   : match == CURLKHMATCH_MISMATCH ? HostKeyMatch::Changed
                                                                   : HostKeyMatch::Unknown;
        if (known == HostKeyMatch::Unknown && blob == state.acceptedKey)
            return CURLKHSTAT_FINE;
        // The user's answer may take longer than libcurl's time limits allow: the login stops
        // here, and the question is asked with no request running.
        if (known == HostKeyMatch::Unknown && state.trust.ask && state.trust.trustedFingerprint.empty()) {
            state.keyToAsk = blob;
            return CURLKHSTAT_REJECT;
        }
        const HostKeyVerdict verdict =
            judgeHostKey(known, state.host, state.port, sha256Fingerprint(blob), state.trust);
        if (!verdict.accept) {
            state.keyRefusal = verdict.reason;
            return CURLKHSTAT_REJECT;
        }
        if (verdict.remember)
            state.remember(blob);
        return CURLKHSTAT_FINE;
    } catch (const std::exception& e) {
        state.keyRefusal = std::string("the server's host key could not be checked: ") + e.what();
        return CURLKHSTAT_REJECT;
    }
}

} // namespace

CURLcode SftpConnection::State::run(std::initializer_list<std::string> commands, std::string_view path)
{
    CURL* curl = handle->curl;
    net::Slist quote;
    for (const std::string& command : commands)
        net::append(quote, command);
    const std::string target = folderUrl(path);
    net::setOption(curl, CURLOPT_URL, target.c_str());
    net::setOption(curl, CURLOPT_UPLOAD, 0L);
    net::setOption(curl, CURLOPT_NOBODY, 1L);
    net::setOption(curl, CURLOPT_QUOTE, quote.get());
    const CURLcode result = perform();
    net::setOption(curl, CURLOPT_QUOTE, nullptr);
    return result;
}

curl_off_t SftpConnection::State::remoteSize(std::string_view path)
{
    CURL* curl = handle->curl;
    const std::string target = url(path);
    net::setOption(curl, CURLOPT_URL, target.c_str());
    net::setOption(curl, CURLOPT_UPLOAD, 0L);
    net::setOption(curl, CURLOPT_NOBODY, 1L);
    if (perform() != CURLE_OK)
        return -1;
    // The file was opened and its size read; libcurl gives no length for an empty one.
    curl_off_t size = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return std::max<curl_off_t>(size, 0);
}

// ---- InternetLink ------------------------------------------------------------------------

SftpConnection InternetLink::ConnectSftp(const SftpLogin& login)
{
    auto state = std::make_unique<SftpConnection::State>();
    state->host = lowercase(login.host);
    state->port = login.port;
    state->trust = login.trust;
    state->handle = newHandle(state->host);
    state->baseUrl = "sftp://" + state->host + ":" + std::to_string(login.port);
    CURL* curl = state->handle->curl;
    const net::Settings& limits = state->handle->settings;
    state->handle->applyCommon();
    net::setOption(curl, CURLOPT_PROTOCOLS_STR, "sftp");
    net::setOption(curl, CURLOPT_ERRORBUFFER, state->errorBuffer);
    net::setOption(curl, CURLOPT_SSH_KNOWNHOSTS, state->trust.file.c_str());
    net::setOption(curl, CURLOPT_SSH_KEYFUNCTION, checkHostKey);
    net::setOption(curl, CURLOPT_SSH_KEYDATA, state.get());
    net::setOption(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    net::setOption(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, net::wholeSeconds(limits.stallTimeout));
    net::setOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    net::setOption(curl, CURLOPT_LOW_SPEED_TIME, net::wholeSeconds(limits.stallTimeout));
    const std::string& user = login.user;
    const std::string& password = login.password;
    net::setOption(curl, CURLOPT_USERNAME, user.c_str());
    net::setOption(curl, CURLOPT_NOPROGRESS, 0L);
    net::setOption(curl, CURLOPT_XFERINFOFUNCTION, net::askAbort);
    net::setOption(curl, CURLOPT_XFERINFODATA, state->handle.get());

    // With a password, only the password (keyboard-interactive answers with it too). Without,
    // the agent's keys and the first key file; each further key file needs a login of its own,
    // since libcurl offers one key file per login.
    std::vector<std::string> keyFiles;
    if (password.empty()) {
        for (const char* name : {"id_ed25519", "id_rsa"}) {
            const std::filesystem::path file = std::filesystem::path(homeFolder()) / ".ssh" / name;
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error))
                keyFiles.push_back(file.string());
        }
        if (keyFiles.empty())
            keyFiles.emplace_back();
    } else {
        net::setOption(curl, CURLOPT_PASSWORD, password.c_str());
        net::setOption(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        keyFiles.emplace_back();
    }

    // Log in now, without a transfer, so a bad server, key or login fails here; the SSH session
    // stays in the handle for the files.
    const std::string root = state->url("");
    CURLcode result = CURLE_OK;
    for (const std::string& keyFile : keyFiles) {
        if (password.empty()) {
            long types = CURLSSH_AUTH_AGENT;
            if (!keyFile.empty()) {
                types |= CURLSSH_AUTH_PUBLICKEY;
                net::setOption(curl, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile.c_str());
                // Without the .pub beside it, libssh2 derives the public key from the private one.
                const std::string publicFile = keyFile + ".pub";
                std::error_code error;
                net::setOption(curl, CURLOPT_SSH_PUBLIC_KEYFILE,
                               std::filesystem::exists(publicFile, error) ? publicFile.c_str() : "");
            }
            net::setOption(curl, CURLOPT_SSH_AUTH_TYPES, types);
        }
        net::setOption(curl, CURLOPT_URL, root.c_str());
        net::setOption(curl, CURLOPT_NOBODY, 1L);
        result = state->perform();
        if (result == CURLE_PEER_FAILED_VERIFICATION && !state->keyToAsk.empty()) {
            // An unknown key: the question, then the login again, on a new connection.
            const std::string key = std::exchange(state->keyToAsk, {});
            const HostKeyVerdict verdict =
                judgeHostKey(HostKeyMatch::Unknown, state->host, state->port, sha256Fingerprint(key), state->trust);
            if (!verdict.accept)
                throw CInternetException(result, verdict.reason);
            state->remember(key);
            state->acceptedKey = key;
            result = state->perform();
        }
        if (result != CURLE_LOGIN_DENIED)
            break;
    }
    if (result == CURLE_PEER_FAILED_VERIFICATION && !state->keyRefusal.empty())
        throw CInternetException(result, state->keyRefusal);
    if (result == CURLE_LOGIN_DENIED) {
        std::string how = "with the password";
        if (password.empty()) {
            how = "with the keys of the ssh-agent";
            for (const std::string& keyFile : keyFiles) {
                if (!keyFile.empty())
                    how += " or " + keyFile;
            }
        }
        throw CInternetException(result,
                                 "The server refused the login of " + net::printable(login.user) + " " + how + ".");
    }
    if (result != CURLE_OK)
        throw CInternetException(result, net::loginFailure(result, {}, state->errorBuffer));
    return SftpConnection(std::move(state));
}

// ---- SftpConnection ----------------------------------------------------------------------

namespace {
PutResult storeThenRename(SftpConnection::State& state, std::FILE* file, std::int64_t size, std::string_view remote);
} // namespace

SftpConnection::SftpConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
SftpConnection::SftpConnection(SftpConnection&&) noexcept = default;
SftpConnection& SftpConnection::operator=(SftpConnection&& other) noexcept
{
    if (this != &other) {
        CloseConnection();
        state_ = std::move(other.state_);
    }
    return *this;
}
SftpConnection::~SftpConnection() { CloseConnection(); }

PutResult SftpConnection::PutFile(const std::filesystem::path& local, std::string_view remote)
{
    using Outcome = PutResult::Outcome;
    const auto failed = [](Outcome outcome, std::string reason) { return PutResult{outcome, std::move(reason)}; };
    if (!state_ || !state_->handle || !state_->handle->curl)
        return failed(Outcome::NotConnected, "the connection to the server is closed");
    PutResult refusal;
    const std::optional<net::UploadSource> source = net::openUploadSource(local, remote, refusal);
    if (!source)
        return refusal;

    try {
        return storeThenRename(*state_, source->file.get(), source->size, remote);
    } catch (const CInternetException& e) {
        return failed(Outcome::Refused, "the transfer could not be prepared (" + e.description() + ")");
    }
}

namespace {

// The file to a temporary name, its size checked, then over the live name. Throws
// CInternetException for an option libcurl refuses.
PutResult storeThenRename(SftpConnection::State& state, std::FILE* file, std::int64_t size, std::string_view remote)
{
    using Outcome = PutResult::Outcome;
    CURL* curl = state.handle->curl;
    const std::string live(remote);
    const std::string temporary = net::temporaryName(remote);
    const auto refused = [&](CURLcode code, std::string reason) {
        const Outcome outcome = code == CURLE_ABORTED_BY_CALLBACK  ? Outcome::Cancelled
                                : code == CURLE_OPERATION_TIMEDOUT ? Outcome::TimedOut
                                                                   : Outcome::Refused;
        if (outcome == Outcome::Cancelled)
            reason = "the upload was cancelled";
        else // the temporary file goes where the server still answers
            state.run({"*rm " + quotedPath(temporary)}, live);
        return PutResult{outcome, std::move(reason), static_cast<int>(code)};
    };

    // 1. The file under its temporary name.
    const std::string target = state.url(temporary);
    net::setOption(curl, CURLOPT_URL, target.c_str());
    net::setOption(curl, CURLOPT_NOBODY, 0L);
    net::setOption(curl, CURLOPT_UPLOAD, 1L);
    net::setOption(curl, CURLOPT_READDATA, file);
    net::setOption(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    const CURLcode sent = state.perform(true);
    net::setOption(curl, CURLOPT_READDATA, nullptr);
    net::setOption(curl, CURLOPT_UPLOAD, 0L);
    if (sent != CURLE_OK)
        return refused(sent, "the transfer broke off (" + state.failure(sent) + ")");

    // 2. Whole there?
    const curl_off_t arrived = state.remoteSize(temporary);
    if (arrived != static_cast<curl_off_t>(size))
        return refused(CURLE_UPLOAD_FAILED, arrived < 0 ? "the server lost the file after it arrived"
                                                        : "only " + std::to_string(arrived) + " of " +
                                                              std::to_string(size) + " bytes arrived");

    // 3. Over the live name. SFTP version 3, which OpenSSH's sftp-server and most hosts speak
    // to libssh2, renames only onto a free name (the replacing posix-rename extension is not
    // something libssh2 sends): there the live file is moved aside first, the new one renamed in
    // and the old one removed, so the live name is missing for one step at most and comes back
    // when the second rename fails. Servers whose rename replaces (version 5 and later, and
    // some that bend version 3) take the first, single rename.
    const std::string aside = live + ".velmora-old";
    const std::string renameIn = "rename " + quotedPath(temporary) + " " + quotedPath(live);
    if (!state.renameRefusesExisting) {
        const CURLcode renamed = state.run({renameIn}, live);
        if (renamed == CURLE_OK)
            return {};
        if (renamed != CURLE_QUOTE_ERROR)
            return refused(renamed, "it could not be put in place (" + state.failure(renamed) + ")");
    }
    // The rename did not replace, or is known not to: move the live file aside.
    const CURLcode movedAside = state.run({"rename " + quotedPath(live) + " " + quotedPath(aside)}, live);
    if (movedAside != CURLE_OK) {
        // No live file to move (the first upload there), so a plain rename is what is left.
        const CURLcode renamed = state.run({renameIn}, live);
        if (renamed == CURLE_OK)
            return {};
        return refused(renamed, "it could not be put in place (" + state.failure(renamed) + ")");
    }
    state.renameRefusesExisting = true;
    const CURLcode renamed = state.run({renameIn, "*rm " + quotedPath(aside)}, live);
    if (renamed == CURLE_OK)
        return {};
    const std::string why = state.failure(renamed);
    if (state.run({"rename " + quotedPath(aside) + " " + quotedPath(live)}, live) != CURLE_OK)
        return refused(renamed, "it could not be put in place (" + why + ") and the old file stays under " + aside);
    return refused(renamed, "it could not be put in place (" + why + "); the old file is back");
}

} // namespace

void SftpConnection::SetAbortCheck(std::function<bool()> abort)
{
    if (state_ && state_->handle)
        state_->handle->abort = std::move(abort);
}

void SftpConnection::CloseConnection() noexcept
{
    if (state_ && state_->handle)
        state_->handle->close();
    state_.reset();
}

} // namespace velmora
