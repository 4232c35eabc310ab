#pragma once

// What an upload asks of a logged-in connection to the user's server, FTP (FtpConnection.h) or
// SFTP (SftpConnection.h) alike, and how one file of it went.

#include "net/Failure.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// How one PutFile went: the file arrived whole, or why not.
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

// A failure on the way as the file's outcome: a Cancel or a silent server ends the run, every
// other failure is this file's alone.
constexpr PutResult::Outcome outcomeOf(net::FailureKind kind)
{
    switch (kind) {
    case net::FailureKind::Cancelled:
        return PutResult::Outcome::Cancelled;
    case net::FailureKind::TimedOut:
        return PutResult::Outcome::TimedOut;
    default:
        return PutResult::Outcome::Refused;
    }
}

// A logged-in connection to which the upload hands its files one after the other.
class SiteConnection {
public:
    virtual ~SiteConnection() = default;

    // Sends the local file to `remote`, a path as the server understands it: one starting with
    // "/" from the server's root, any other from the login folder. Missing folders are not
    // created. The file goes to a temporary name beside `remote` ("index.html.velmora-part")
    // and only replaces the live file once it arrived whole. Says whether it did and, when not,
    // why.
    virtual PutResult PutFile(const std::filesystem::path& local, std::string_view remote) = 0;
    // Whether the transfers went over to passive mode because active mode failed (FTP only).
    virtual bool wentPassive() const = 0;
    // Asked while a transfer runs (from the thread that runs it); true ends the transfer, which
    // then fails as Cancelled.
    virtual void SetAbortCheck(std::function<bool()> abort) = 0;
    // Logs out and releases the connection. Never fails.
    virtual void CloseConnection() noexcept = 0;

protected:
    SiteConnection() = default;
    SiteConnection(const SiteConnection&) = default;
    SiteConnection(SiteConnection&&) noexcept = default;
    SiteConnection& operator=(const SiteConnection&) = default;
    SiteConnection& operator=(SiteConnection&&) noexcept = default;
};

} // namespace velmora
