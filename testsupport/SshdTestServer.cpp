/*
 * Runs a real OpenSSH sshd as a child of the test. The constructor makes a private folder under
 * the user's home and writes host keys, authorized_keys and a configuration into it. It then
 * spawns sshd in the foreground and polls its port until the port accepts, trying up to three
 * times, each on a new port. The destructor stops sshd and removes the folder; log() reads the
 * file sshd writes with -E.
 */
#include "testsupport/SshdTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::testkit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSshd = "/usr/sbin/sshd";

// A loopback port nobody listens on now (sshd takes a fixed port, not 0).
int freePort()
{
    // sin_port stays 0 from the value-initialisation, so bind lets the kernel choose a port.
    // getsockname reads it back, and the socket is closed so sshd can take the port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
    ::close(fd);
    return ntohs(address.sin_port);
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // A successful connect means something listens on the port; that probe connection is closed at
    // once.
    const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return up;
}

bool ended(pid_t pid)
{
    int status = 0;
    // With WNOHANG, waitpid returns the pid only once the child has exited (and reaps it), and 0
    // while it still runs, so a running sshd gives false.
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// The settings of Debian's /etc/ssh/sshd_config as the package installs it, below what an
// unprivileged run on a test port needs. The first value of a keyword counts.
std::string configuration(int port, const std::filesystem::path& dir, bool root)
{
    // For port 40123 the text starts "Port 40123", then listens on both loopback addresses and
    // names the three host keys and the authorized_keys file inside `dir`.
    std::string text = "Port " + std::to_string(port) +
                       "\nListenAddress 127.0.0.1\nListenAddress ::1\n"
                       "HostKey " +
                       (dir / "ssh_host_ed25519_key").string() + "\nHostKey " + (dir / "ssh_host_ecdsa_key").string() +
                       "\nHostKey " + (dir / "ssh_host_rsa_key").string() + "\nPidFile none\nAuthorizedKeysFile " +
                       (dir / "authorized_keys").string() + "\n";
    // PAM needs root; Debian's package turns it on.
    text += root ? "UsePAM yes\n" : "UsePAM no\n";
    text += "KbdInteractiveAuthentication no\nX11Forwarding yes\nPrintMotd no\nAcceptEnv LANG LC_*\n"
            "Subsystem sftp /usr/lib/openssh/sftp-server\n";
    return text;
}

} // namespace

SshdTestServer::SshdTestServer(const std::string& authorizedKeys)
{
    const passwd* account = ::getpwuid(::getuid());
    if (!account)
        throw std::runtime_error("the user running the tests has no account entry");
    user_ = account->pw_name;
    const bool root = ::getuid() == 0;
    // sshd accepts key files only in folders that no one else may write to, up to the home.
    const std::filesystem::path base = std::filesystem::path(account->pw_dir) / ".cache" / "velmora-tests";
    std::filesystem::create_directories(base);
    std::string pattern = (base / "sshd-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why pattern is a mutable string, and it
    // creates the folder with owner-only permissions.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder below " + base.string());
    dir_ = pattern;
    root_ = dir_ / "root";
    std::filesystem::create_directory(root_);
    // Only a root run makes this folder; EEXIST counts as success, so a folder that is already
    // there does not fail the start.
    if (root && ::mkdir("/run/sshd", 0755) != 0 && errno != EEXIST)
        throw std::runtime_error(std::string("cannot make /run/sshd: ") + std::strerror(errno));

    ed25519_ = makeSshKey(dir_, "ssh_host_ed25519_key");
    ecdsa_ = makeSshKey(dir_, "ssh_host_ecdsa_key", "ecdsa");
    rsa_ = makeSshKey(dir_, "ssh_host_rsa_key", "rsa");
    writeFile(dir_ / "authorized_keys", authorizedKeys);
    ::chmod((dir_ / "authorized_keys").c_str(), 0600);

    // Runs while pid_ is still -1. Each try picks a fresh port and rewrites the configuration,
    // because a port found free may be taken before sshd binds it.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
        port_ = freePort();
        writeFile(dir_ / "sshd_config", configuration(port_, dir_, root));
        const std::string config = (dir_ / "sshd_config").string();
        const std::string logFile = (dir_ / "sshd.log").string();
        // -D keeps sshd in the foreground, so the spawned pid is sshd itself and can be polled and
        // killed.
        std::vector<std::string> argv = {kSshd, "-D", "-f", config, "-E", logFile};
        // args points into argv's strings, so argv must stay alive until posix_spawn returns.
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdin is /dev/null; stdout and stderr are inherited.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, kSshd, &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A spawn error ends the constructor at once and does not count as a failed try.
        if (error != 0)
            throw std::runtime_error(std::string("cannot start sshd (openssh-server): ") + std::strerror(error));
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // Polls every 20 ms for at most 10 seconds, and stops early once the port accepts or sshd
        // has exited.
        while (!accepts(port_) && !ended(pid) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The port is checked once more after the wait. A try that timed out or whose sshd exited
        // gets its process killed, and the next try starts.
        if (accepts(port_)) {
            pid_ = pid;
        } else {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // After three failed tries, the error carries sshd's own log.
    if (pid_ < 0)
        throw std::runtime_error("sshd (openssh-server) did not start: " + log());
}

SshdTestServer::~SshdTestServer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    // Removal errors are ignored so that the destructor never throws.
    std::filesystem::remove_all(dir_, ignored);
}

std::string SshdTestServer::connectTo(std::string_view host, int port) const
{
    return std::string(host) + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(port_);
}

std::string SshdTestServer::log() const
{
    std::error_code error;
    // exists with an error_code does not throw; if sshd never wrote its log, the result is an
    // empty string.
    return std::filesystem::exists(dir_ / "sshd.log", error) ? readFile(dir_ / "sshd.log") : std::string();
}

} // namespace velmora::testkit
