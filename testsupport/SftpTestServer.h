#pragma once

// A local SFTP server for the tests (python3-asyncssh, see sftp_server.py) and the SSH keys
// they need, made with OpenSSH's ssh-keygen.

#include "testsupport/NetTestKit.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testkit {

// Sets an environment variable (or unsets it, for nullopt) while it lives.
class ScopedVariable {
public:
    ScopedVariable(std::string name, std::optional<std::string> value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A key pair made by ssh-keygen.
struct SshKeyPair {
    std::filesystem::path privateKey;
    std::filesystem::path publicKey; // privateKey + ".pub"
    std::string fingerprint;         // "SHA256:..." as ssh-keygen -l prints it
};
// Makes `folder`/`name` and its .pub, of `type` ("ed25519", "rsa", "ecdsa") and protected by
// `passphrase` (none when empty); throws std::runtime_error when ssh-keygen fails.
SshKeyPair makeSshKey(const std::filesystem::path& folder, std::string_view name, std::string_view type = "ed25519",
                      std::string_view passphrase = {});

struct SftpServerOptions {
    std::vector<std::string> refuse = {};                     // files of these names cannot be opened for writing
    std::vector<std::string> drop = {};                       // the connection is cut after their first bytes
    std::vector<std::string> full = {};                       // writes fail after their first bytes (disk full)
    std::vector<std::string> stall = {};                      // no answer after their first bytes
    std::vector<std::string> cutAfterRename = {};             // the connection cut once they are renamed
    bool posixRename = true;                                  // posix-rename@openssh.com offered
    std::optional<std::filesystem::path> authorizedKeys = {}; // public keys that may log in
    std::optional<SshKeyPair> hostKey = {};                   // a new one when unset
};

// An SFTP server with one user whose root (and login folder) is a fresh temporary folder.
// Renaming onto an existing name fails there, as with OpenSSH's sftp-server.
class SftpTestServer {
public:
    SftpTestServer(std::string user, std::string password, const SftpServerOptions& options = {});
    ~SftpTestServer();
    SftpTestServer(const SftpTestServer&) = delete;
    SftpTestServer& operator=(const SftpTestServer&) = delete;

    int port() const { return process_->port(); }
    const std::filesystem::path& root() const { return root_; }
    const SshKeyPair& hostKey() const { return hostKey_; }
    // A connect-to entry that sends `host`'s connections on `port` here.
    std::string connectTo(std::string_view host, int port = 22) const;
    // The requests so far, one line each: "AUTH password bob ok", "OPEN write /www/x",
    // "RENAME /a /b", "REMOVE /a", "DROP x", "FULL x".
    std::vector<std::string> log() const;

private:
    TempDir dir_;
    std::filesystem::path root_;
    SshKeyPair hostKey_;
    std::unique_ptr<ServerProcess> process_;
};

} // namespace velmora::testkit
