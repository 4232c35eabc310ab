#pragma once

// A logged-in SFTP connection: one SSH login for every file, each file written under a
// temporary name beside its live name and renamed over it once it arrived whole.

#include "net/HostKeys.h"
#include "net/InternetLink.h"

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
    // The password; empty: the user's ssh-agent, then ~/.ssh/id_ed25519 and ~/.ssh/id_rsa.
    std::string password;
    HostKeyTrust trust;
};

class SftpConnection {
public:
    SftpConnection(SftpConnection&&) noexcept;
    SftpConnection& operator=(SftpConnection&&) noexcept;
    ~SftpConnection();

    // Sends the local file to `remote` (UTF-8): one starting with "/" from the server's root,
    // any other from the login folder. The file goes to a temporary name beside it
    // ("index.html.velmora-part"), its size is checked there, and only then it replaces the live
    // name; a failure leaves the live file as it was and removes the temporary one where the
    // server still answers. Missing folders are not created.
    PutResult PutFile(const std::filesystem::path& local, std::string_view remote);
    // Asked while a transfer runs (from the thread that runs it); true ends the transfer, which
    // then fails as Cancelled.
    void SetAbortCheck(std::function<bool()> abort);
    // Ends the SSH session. Never fails.
    void CloseConnection() noexcept;

    struct State;

private:
    friend class InternetLink;
    explicit SftpConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace velmora
