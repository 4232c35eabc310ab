#pragma once

// What every SFTP test sets up around its servers: a home and data folder of its own (so no
// key, agent or known host of the machine's user takes part), a local folder for the files to
// send, an ssh-agent of its own when asked, and the checks of what a run left on the server.

#include "testsupport/SftpTestServer.h"
#include "testsupport/SshdTestServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testkit {

// An ssh-agent for one test, holding the keys added to it; stopped when the object goes.
class SshAgent {
public:
    explicit SshAgent(const std::filesystem::path& folder) : socket_((folder / "agent.sock").string())
    {
        const RunResult agent = runProgram({"/usr/bin/ssh-agent", "-s", "-a", socket_}, folder);
        const std::size_t at = agent.out.find("SSH_AGENT_PID=");
        if (agent.exitCode != 0 || at == std::string::npos)
            throw std::runtime_error("ssh-agent (openssh-client) did not start: " + agent.err);
        pid_ = std::stoi(agent.out.substr(at + 14));
    }
    ~SshAgent() { ::kill(pid_, SIGTERM); }
    SshAgent(const SshAgent&) = delete;
    SshAgent& operator=(const SshAgent&) = delete;
    const std::string& socket() const { return socket_; }
    // Throws std::runtime_error when ssh-add refuses the key.
    void add(const SshKeyPair& key) const
    {
        ScopedVariable variable("SSH_AUTH_SOCK", socket_);
        const RunResult added = runProgram({"/usr/bin/ssh-add", key.privateKey.string()}, key.privateKey.parent_path());
        if (added.exitCode != 0)
            throw std::runtime_error("ssh-add failed: " + added.err);
    }

private:
    std::string socket_;
    pid_t pid_ = -1;
};

class SftpTestFixture : public testing::Test {
protected:
    TempDir home;
    ScopedVariable homeVariable{"HOME", home.path().string()};
    ScopedVariable dataVariable{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedVariable agentVariable{"SSH_AUTH_SOCK", std::nullopt};
    TempDir local;

    std::filesystem::path knownHosts() const { return home.path() / "data" / "velmora" / "known_hosts"; }
    std::filesystem::path localFile(std::string_view name, std::string_view content) const
    {
        writeFile(local.path() / name, std::string(content));
        return local.path() / name;
    }
    // Puts a key pair into the test's ~/.ssh under `name` (with its .pub).
    void installKey(const SshKeyPair& key, const std::string& name) const
    {
        namespace fs = std::filesystem;
        const fs::path ssh = home.path() / ".ssh";
        fs::create_directories(ssh);
        fs::copy_file(key.privateKey, ssh / name, fs::copy_options::overwrite_existing);
        fs::copy_file(key.publicKey, ssh / (name + ".pub"), fs::copy_options::overwrite_existing);
    }
    // The temporary and set-aside files left in a folder.
    static std::vector<std::string> leftovers(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".velmora-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }
    static std::size_t countStartingWith(const std::vector<std::string>& log, std::string_view prefix)
    {
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
};

} // namespace velmora::testkit
