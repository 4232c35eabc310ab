#pragma once

// OpenSSH's own sshd for the SFTP tests, as a host runs it: Debian's settings, Debian's
// sftp-server, public-key login, host keys of every type. Started from the test on a free
// loopback port with its own host keys and configuration.
//
// It logs in the user that runs the tests (the only one an unprivileged sshd can log in), whose
// login folder is their real home; the tests upload by absolute paths below root(). Run by
// root, sshd needs its privilege-separation folder /run/sshd, which is made when missing, as
// Debian's service does at start.

#include "testsupport/SftpTestServer.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace velmora::testkit {

class SshdTestServer {
public:
    // Logs in with the keys whose public halves are in `authorizedKeys` (one per line).
    explicit SshdTestServer(const std::string& authorizedKeys);
    ~SshdTestServer();
    SshdTestServer(const SshdTestServer&) = delete;
    SshdTestServer& operator=(const SshdTestServer&) = delete;

    int port() const { return port_; }
    // The user to log in as: the one that runs the tests.
    const std::string& user() const { return user_; }
    // A fresh folder (absolute path) that the user may write to.
    const std::filesystem::path& root() const { return root_; }
    // The host key a client that prefers ed25519 (as OpenSSH's does) sees, and the others.
    const SshKeyPair& hostKey() const { return ed25519_; }
    const SshKeyPair& ecdsaHostKey() const { return ecdsa_; }
    // A connect-to entry that sends `host`'s connections on `port` here (over IPv4).
    std::string connectTo(std::string_view host, int port = 22) const;
    // What sshd logged so far.
    std::string log() const;

private:
    std::filesystem::path dir_; // below the user's home, where sshd accepts key files
    std::filesystem::path root_;
    std::string user_;
    SshKeyPair ed25519_, ecdsa_, rsa_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace velmora::testkit
