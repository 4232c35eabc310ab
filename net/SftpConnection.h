#pragma once

// A logged-in SFTP connection: one SSH login for every file, each file written under a
// temporary name beside its live name and renamed over it once it arrived whole. Spoken over
// libssh (SftpLogin.cpp, SftpConnection.cpp).

#include "net/HostKeys.h"
#include "net/InternetLink.h"
#include "net/SiteConnection.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// How to log in to an SFTP server. Texts are UTF-8, as they go out.
struct SftpLogin {
    std::string host; // a host name or address, as InternetLink::ConnectHttp takes it
    int port = 22;
    std::string user;
    // The password, or the passphrase of a key file: the password is tried first, then the
    // user's ssh-agent, then ~/.ssh/id_ed25519 and ~/.ssh/id_rsa with it as their passphrase.
    // Empty: the agent, then those key files where they need no passphrase.
    std::string password;
    HostKeyTrust trust;
    // Asked while connecting and logging in; true stops it (CInternetException, code 42).
    std::function<bool()> abort;
};

class SftpConnection final : public SiteConnection {
public:
    SftpConnection(SftpConnection&&) noexcept;
    SftpConnection& operator=(SftpConnection&&) noexcept;
    SftpConnection(const SftpConnection&) = delete;
    SftpConnection& operator=(const SftpConnection&) = delete;
    ~SftpConnection() override;

    // Sends the local file to `remote` (UTF-8): one starting with "/" from the server's root,
    // any other from the login folder. The file goes to a temporary name beside it
    // ("index.html.velmora-part"), its size is checked there, and only then it replaces the live
    // name: in one step where the server offers OpenSSH's posix-rename, else by moving the live
    // file aside to "index.html.velmora-old" for a moment. Such a file left by a run that was cut
    // off is put back (or removed, when the live name is there) before the file is sent. A
    // failure leaves the live file as it was and removes the temporary one where the server
    // still answers; a lost, cancelled or timed-out connection sends no more files. Missing
    // folders are not created.
    PutResult PutFile(const std::filesystem::path& local, std::string_view remote) override;
    // SFTP has no active mode to give up: always false.
    bool wentPassive() const override { return false; }
    // Asked at least every tenth of a second while a file is on its way (from the thread that
    // sends it); true ends the transfer, which then fails as Cancelled.
    void SetAbortCheck(std::function<bool()> abort) override;
    // Ends the SSH session. Never fails.
    void CloseConnection() noexcept override;

    struct State;

private:
    friend class InternetLink;
    explicit SftpConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace velmora
