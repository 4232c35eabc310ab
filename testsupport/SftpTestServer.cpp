/*
 * Starts the Python SFTP test server as a child process, and makes the SSH keys and environment
 * changes the tests need. The server's constructor fills its temporary folder with a root, a host
 * key (unless one is given), a request log and an error file. It then turns the options into
 * command-line flags and hands them to ServerProcess. port(), connectTo() and log() read from that
 * process and folder for as long as the object lives.
 */
#include "testsupport/SftpTestServer.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace velmora::testkit {

ScopedVariable::ScopedVariable(std::string name, std::optional<std::string> value) : name_(std::move(name))
{
    // getenv's result is copied into saved_ before setenv or unsetenv runs, because those calls
    // may change the storage it points to.
    if (const char* old = std::getenv(name_.c_str()))
        saved_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedVariable::~ScopedVariable()
{
    if (saved_)
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// Runs ssh-keygen twice, once to write the pair and once to list the public key's fingerprint.
// Both exit codes are checked only after the second run, so the error carries the stderr of both.
SshKeyPair makeSshKey(const std::filesystem::path& folder, std::string_view name, std::string_view type,
                      std::string_view passphrase)
{
    SshKeyPair key;
    key.privateKey = folder / name;
    key.publicKey = folder / (std::string(name) + ".pub");
    const RunResult made = runProgram({"/usr/bin/ssh-keygen", "-q", "-t", std::string(type), "-N",
                                       std::string(passphrase), "-C", std::string(name), "-f", key.privateKey.string()},
                                      folder);
    const RunResult listed = runProgram({"/usr/bin/ssh-keygen", "-l", "-f", key.publicKey.string()}, folder);
    // "256 SHA256:... comment (ED25519)"
    const std::size_t start = listed.out.find("SHA256:");
    if (made.exitCode != 0 || listed.exitCode != 0 || start == std::string::npos)
        throw std::runtime_error("ssh-keygen (openssh-client) could not make a key: " + made.err + listed.err);
    // Keeps the text from "SHA256:" up to the next space: if it starts at 4 and the next space is
    // at 54, the fingerprint is the 50 characters between.
    key.fingerprint = listed.out.substr(start, listed.out.find(' ', start) - start);
    return key;
}

SftpTestServer::SftpTestServer(std::string user, std::string password, const SftpServerOptions& options)
    : root_(dir_.path() / "root")
{
    std::filesystem::create_directory(root_);
    hostKey_ = options.hostKey ? *options.hostKey : makeSshKey(dir_.path(), "host_key");
    std::vector<std::string> argv = {VELMORA_SYSTEM_PYTHON,
                                     VELMORA_SFTP_SERVER_SCRIPT,
                                     root_.string(),
                                     std::move(user),
                                     std::move(password),
                                     hostKey_.privateKey.string(),
                                     (dir_.path() / "server.log").string()};
    if (options.authorizedKeys)
        argv.insert(argv.end(), {"--authorized-keys", options.authorizedKeys->string()});
    if (!options.posixRename)
        argv.emplace_back("--no-posix-rename");
    // Each name gets its own flag, in the order refuse, drop, full, stall, cut-after-rename:
    // refuse = {"a", "b"} adds "--refuse a --refuse b".
    for (const auto& [flag, names] : {std::pair{"--refuse", &options.refuse}, std::pair{"--drop", &options.drop},
                                      std::pair{"--full", &options.full}, std::pair{"--stall", &options.stall},
                                      std::pair{"--cut-after-rename", &options.cutAfterRename}}) {
        for (const std::string& name : *names)
            argv.insert(argv.end(), {flag, name});
    }
    process_ =
        std::make_unique<ServerProcess>(argv, dir_.path() / "server.err", "SFTP test server (needs python3-asyncssh)");
}

SftpTestServer::~SftpTestServer() = default;

std::string SftpTestServer::connectTo(std::string_view host, int port) const
{
    return std::string(host) + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(process_->port());
}

std::vector<std::string> SftpTestServer::log() const
{
    std::vector<std::string> lines;
    // Reads the file afresh on each call, so it shows the requests up to now; if the file is
    // missing, the stream reads no line and the list is empty.
    std::ifstream in(dir_.path() / "server.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace velmora::testkit
