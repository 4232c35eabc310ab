#include "testsupport/NetTestKit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

// environ is handed to posix_spawn so every child inherits the test's environment.
extern char** environ;

namespace velmora::testkit {
namespace {

using Clock = std::chrono::steady_clock;

// errno is read when the exception is built, so this must be called right after the failing system
// call.
[[noreturn]] void sysFail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Binding loopback port 0 lets the kernel choose a free port, which getsockname reports back
// through `port`. With listen false the socket is only bound, so connections to it are refused.
int listeningSocket(bool listen, int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        sysFail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        sysFail("bind");
    if (listen && ::listen(fd, 16) != 0)
        sysFail("listen");
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The casts to unsigned char keep std::tolower defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// Waits until `fd` can be read, the wake pipe fires or the time is up.
bool waitReadable(int fd, int wakeFd, Clock::time_point deadline)
{
    for (;;) {
        // The remaining time is recomputed on each pass, so retries after EINTR never stretch the
        // deadline. A negative wakeFd, as ServerProcess passes, is ignored by poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // Timeout, poll failure and a wake byte all return false. The wake pipe wins even when
        // `fd` is readable at the same moment.
        if (ready <= 0 || (fds[1].revents & POLLIN))
            return false;
        return true;
    }
}

void sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// posix_spawn does no PATH search, so argv[0] must be a path to the program. The actions are
// destroyed here whether or not the spawn succeeds, so callers must not destroy them again.
pid_t spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t& actions)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // posix_spawn returns its error instead of setting errno, so it is copied there for
        // sysFail.
        errno = error;
        sysFail("cannot start " + argv[0]);
    }
    return pid;
}

// Waits for `pid` until `deadline`; returns the wait status, or nullopt when it still runs.
std::optional<int> waitUntil(pid_t pid, Clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        // WNOHANG polling every 10 ms lets the deadline be checked between polls.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        // A waitpid failure other than EINTR, such as a pid already reaped, returns -1. That
        // counts as finished, not as still running.
        if (done < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void stopChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    // The child gets SIGTERM and 5 s to exit, then SIGKILL and another 5 s to be reaped.
    if (!waitUntil(pid, Clock::now() + std::chrono::seconds(5))) {
        ::kill(pid, SIGKILL);
        waitUntil(pid, Clock::now() + std::chrono::seconds(5));
    }
}

} // namespace

// ---- HTTP --------------------------------------------------------------------------------

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    // Names match without regard to case. With repeated headers the first one wins.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

std::string httpReply(int status, std::string_view reason, std::string_view body, bool withLength)
{
    // httpReply(404, "Not Found", "", true) gives "HTTP/1.0 404 Not Found\r\nContent-Type:
    // text/html\r\nContent-Length: 0\r\n\r\n". With withLength false the body can only end when
    // the connection closes.
    std::string reply = "HTTP/1.0 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
    reply += "Content-Type: text/html\r\n";
    if (withLength)
        reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply += "\r\n";
    reply += body;
    return reply;
}

HttpTestServer::HttpTestServer(Handler handler) : handler_(std::move(handler))
{
    // The socket and pipe are made before the thread starts, because run reads both right away.
    listenFd_ = listeningSocket(true, port_);
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0)
        sysFail("pipe");
    thread_ = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer()
{
    const char stop = 's';
    // One byte on the wake pipe ends run's poll and any waitReadable inside serve. The join must
    // come before the closes so the thread never touches a closed descriptor.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds_[1], &stop, 1);
    thread_.join();
    // Connections a handler chose to hold stay open, unanswered, until the server is destroyed.
    for (const int fd : held_)
        ::close(fd);
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

std::string HttpTestServer::connectTo(std::string_view host, int port) const
{
    return std::string(host) + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> HttpTestServer::requests() const
{
    // A copy is taken under the lock because the server thread appends to requests_ at the same
    // time.
    const std::lock_guard lock(mutex_);
    return requests_;
}

void HttpTestServer::run()
{
    for (;;) {
        // Connections are served one after another on this thread, so a slow client delays the
        // next one until serve's 10 s deadline.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents & POLLIN)
            return;
        // A failed accept is ignored and the loop polls again.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            serve(fd);
    }
}

void HttpTestServer::serve(int fd)
{
    // Reads the head, then the body that Content-Length announces; gives up after 10 s.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string data;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    RecordedRequest request;
    char buffer[65536];
    for (;;) {
        // The request is complete once the head, the four bytes of the blank line and the
        // announced body are all in. For example, a blank line at offset 100 with Content-Length 5
        // needs 109 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength)
            break;
        // On timeout, stop or an early close the connection is dropped and nothing is recorded.
        if (!waitReadable(fd, wakeFds_[0], deadline)) {
            ::close(fd);
            return;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        // The head is parsed only once, when the first blank line shows up. Until then each new
        // chunk triggers another search of all the data.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::istringstream head(data.substr(0, headEnd));
            std::string line;
            std::getline(head, line);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            request.requestLine = line;
            // Lines without a colon are skipped. Values lose the spaces and tabs around them, and
            // names are kept as sent.
            while (std::getline(head, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const std::size_t colon = line.find(':');
                if (colon != std::string::npos)
                    request.headers.emplace_back(line.substr(0, colon), trim(std::string_view(line).substr(colon + 1)));
            }
            if (const auto length = request.header("Content-Length"))
                bodyLength = std::stoul(*length);
        }
    }
    // Bytes past the announced body length are discarded.
    request.body = data.substr(headEnd + 4, bodyLength);
    {
        // The request is recorded before the handler runs, so tests see it even when the handler
        // never answers.
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const Answer answer = handler_(request);
    // An answer without bytes keeps the connection open and silent. held_ needs no lock because
    // only this thread touches it until the destructor runs after the join.
    if (!answer.bytes) {
        held_.push_back(fd);
        return;
    }
    sendAll(fd, *answer.bytes);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// The socket is bound but never listening, so the port stays reserved while connections to it are
// refused.
RefusingPort::RefusingPort() { fd_ = listeningSocket(false, port_); }

RefusingPort::~RefusingPort() { ::close(fd_); }

// ---- programs ----------------------------------------------------------------------------

RunResult runProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                     std::chrono::milliseconds limit)
{
    // The output files live in a fresh temporary folder and are read back before the function
    // returns.
    TempDir outputs;
    const std::string outFile = (outputs.path() / "out").string();
    const std::string errFile = (outputs.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null so the child cannot wait on the test's terminal. The
    // child also starts in `folder`.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const pid_t pid = spawn(argv, actions);

    RunResult result;
    const auto status = waitUntil(pid, Clock::now() + limit);
    // A child that outlives `limit` is stopped and marked timed out. exitCode is set only on a
    // normal exit, not on death by a signal.
    if (!status) {
        result.timedOut = true;
        stopChild(pid);
    } else if (WIFEXITED(*status)) {
        result.exitCode = WEXITSTATUS(*status);
    }
    result.out = readFile(outFile);
    result.err = readFile(errFile);
    return result;
}

// ---- FTP ---------------------------------------------------------------------------------

namespace {

// The server's folder, made empty inside the test server's own folder.
std::filesystem::path freshRoot(const TempDir& dir)
{
    // create_directory does not fail when the folder already exists.
    std::filesystem::path root = dir.path() / "root";
    std::filesystem::create_directory(root);
    return root;
}

// ftp_server.py's command line: root, login, log file, then the quirks.
std::vector<std::string> ftpServerArguments(const std::filesystem::path& root, std::string user, std::string password,
                                            const std::filesystem::path& log, const FtpQuirks& quirks)
{
    std::vector<std::string> argv = {VELMORA_SYSTEM_PYTHON, VELMORA_FTP_SERVER_SCRIPT, root.string(),
                                     std::move(user),       std::move(password),       log.string()};
    // Each list entry becomes its own flag pair, so refuse = {"STOR", "MKD"} adds "--refuse STOR
    // --refuse MKD". The flags follow the six fixed arguments.
    for (const std::string& name : quirks.refuse)
        argv.insert(argv.end(), {"--refuse", name});
    for (const std::string& name : quirks.drop)
        argv.insert(argv.end(), {"--drop", name});
    for (const std::string& name : quirks.slow)
        argv.insert(argv.end(), {"--slow", name});
    if (!quirks.refuseReply.empty())
        argv.insert(argv.end(), {"--refuse-reply", quirks.refuseReply});
    for (const std::string& name : quirks.full)
        argv.insert(argv.end(), {"--full", name});
    for (const std::string& name : quirks.stall)
        argv.insert(argv.end(), {"--stall", name});
    // Only the Refused and NeverConnects values add a flag. Any other value leaves active mode to
    // the script's default.
    if (quirks.active == FtpQuirks::Active::Refused)
        argv.push_back("--no-active");
    if (quirks.active == FtpQuirks::Active::NeverConnects)
        argv.push_back("--silent-active");
    return argv;
}

} // namespace

// root_ is built from dir_ and process_ from root_, so this depends on those members being
// declared in that order.
FtpTestServer::FtpTestServer(std::string user, std::string password, const FtpQuirks& quirks)
    : root_(freshRoot(dir_)),
      process_(ftpServerArguments(root_, std::move(user), std::move(password), dir_.path() / "server.log", quirks),
               dir_.path() / "server.err", "FTP test server (needs python3-pyftpdlib)")
{}

std::string FtpTestServer::connectTo(std::string_view host) const
{
    return std::string(host) + ":21:127.0.0.1:" + std::to_string(port());
}

std::vector<std::string> FtpTestServer::log() const
{
    std::vector<std::string> lines;
    // The log is read at the time of the call. A file that does not exist yet gives an empty list.
    std::ifstream in(dir_.path() / "server.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---- script servers ----------------------------------------------------------------------

ServerProcess::ServerProcess(const std::vector<std::string>& argv, const std::filesystem::path& errFile,
                             std::string_view what)
{
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        sysFail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copies on 0 and 1 without close-on-exec, so the child keeps them while the
    // pipe ends themselves close in the child.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_ = spawn(argv, actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The write end of the child's stdin stays open for the object's life. Closing it in the
    // destructor gives the child end of input before the signal.
    stdinFd_ = toChild[1];

    std::string line;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    char c = 0;
    // Bytes are read one at a time so nothing past the first line is consumed. The child has 20 s
    // to print that line.
    while (line.find('\n') == std::string::npos && waitReadable(fromChild[0], -1, deadline) &&
           ::read(fromChild[0], &c, 1) == 1)
        line += c;
    ::close(fromChild[0]);
    // The first line must start with "PORT ". For "PORT 40123\n", stoi reads "40123\n" and stops
    // at the newline, giving 40123.
    if (line.rfind("PORT ", 0) != 0) {
        stopChild(pid_);
        ::close(stdinFd_);
        std::string why;
        // A failure to read the error file is swallowed so the startup error is still thrown.
        try {
            why = readFile(errFile);
        } catch (const std::exception&) {
        }
        throw std::runtime_error("the " + std::string(what) + " did not start: " + why);
    }
    port_ = std::stoi(line.substr(5));
}

ServerProcess::~ServerProcess()
{
    ::close(stdinFd_);
    stopChild(pid_);
}

// ---- FTPS --------------------------------------------------------------------------------

namespace {

void runOrFail(const std::vector<std::string>& argv, const std::filesystem::path& folder)
{
    const RunResult result = runProgram(argv, folder, std::chrono::seconds(30));
    // Any non-zero exit code throws with the program's stderr. This covers a run stopped at the 30
    // s limit only if exitCode's default is non-zero.
    if (result.exitCode != 0)
        throw std::runtime_error(argv[0] + " failed: " + result.err);
}

// A CA (NAME.pem, NAME.key) in `folder`.
void makeCa(const std::filesystem::path& folder, const std::string& name)
{
    // The CA is self-signed, valid for two days, and marked CA:TRUE with keyCertSign. The bare
    // file names land in `folder` because runProgram starts the program there.
    runOrFail({VELMORA_OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
               name + ".pem", "-days", "2", "-subj", "/CN=Velmora test " + name, "-addext",
               "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"},
              folder);
}

} // namespace

// The socket listens but never accepts or reads, so a client's connection completes through the
// backlog and then gets no reply.
SilentPort::SilentPort() : fd_(listeningSocket(true, port_)) {}

SilentPort::~SilentPort() { ::close(fd_); }

std::string SilentPort::connectTo(std::string_view host, int fromPort) const
{
    // Maps host:fromPort onto this port on 127.0.0.1.
    return std::string(host) + ":" + std::to_string(fromPort) + ":127.0.0.1:" + std::to_string(port_);
}

void makeTestCertificates(const std::filesystem::path& folder, const std::string& certificateName)
{
    // Both CAs are made, but only "ca" signs the server certificate. other-ca.pem signs nothing.
    makeCa(folder, "ca");
    makeCa(folder, "other-ca");
    runOrFail({VELMORA_OPENSSL, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
               "-subj", "/CN=" + certificateName},
              folder);
    // The name goes into subjectAltName as a DNS entry, which is where certificate verification
    // looks for the host name.
    writeFile(folder / "server.ext",
              "subjectAltName=DNS:" + certificateName + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // -CAcreateserial makes the serial file the first signing needs.
    runOrFail({VELMORA_OPENSSL, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
               "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
              folder);
}

// Any kind other than Proftpd maps to "vsftpd".
std::string_view ftpsServerName(FtpsServerKind kind) { return kind == FtpsServerKind::Proftpd ? "proftpd" : "vsftpd"; }

FtpsTestServer::FtpsTestServer(FtpsServerKind kind, FtpsTls tls, const std::string& certificateName)
    : kind_(kind), tls_(tls), root_(dir_.path() / "root")
{
    const std::filesystem::path& folder = dir_.path();
    std::filesystem::create_directories(root_);
    makeTestCertificates(folder, certificateName);

    // A free port for the server, which takes a fixed one.
    const int probe = listeningSocket(false, port_);
    ::close(probe);
    if (kind_ == FtpsServerKind::Proftpd)
        startProftpd();
    else
        startVsftpd();

    // Ready once it accepts a connection; 10 s to start.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The server counts as up once a loopback connect succeeds. It is tried every 20 ms for up to
    // 10 s.
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (up)
            break;
        // waitUntil with a deadline of now checks once without waiting, so a server that already
        // exited fails at once. Its output and logs go into the error.
        if (Clock::now() >= deadline || waitUntil(pid_, Clock::now())) {
            stopChild(pid_);
            throw std::runtime_error("the FTPS test server (" + std::string(ftpsServerName(kind_)) +
                                     ") did not start: " + readFile(folder / "server.out") + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

// The server's stdout and stderr go to server.out in `folder`, stdin is empty.
pid_t spawnServer(const std::vector<std::string>& argv, const std::filesystem::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "server.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The dup2 comes after the open, so stderr shares server.out with stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    return spawn(argv, actions);
}

} // namespace

void FtpsTestServer::startVsftpd()
{
    const std::filesystem::path& folder = dir_.path();
    // The empty folder is the one named by secure_chroot_dir in the config below.
    std::filesystem::create_directories(folder / "empty");
    // vsftpd refuses to serve anonymous users from a root they can write to; they write below it.
    std::filesystem::permissions(root_, std::filesystem::perms(0755));
    // What a host changes to offer FTPS (TLS on, for the anonymous login too, and the
    // certificate); every other TLS setting, session reuse among them, is vsftpd's default.
    const std::string config = "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(port_) +
                               "\nbackground=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
                               "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nanon_root=" +
                               root_.string() +
                               "\nwrite_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                               "anon_umask=022\nsecure_chroot_dir=" +
                               (folder / "empty").string() +
                               "\nssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
                               "force_anon_data_ssl=YES\nimplicit_ssl=" +
                               (tls_ == FtpsTls::Implicit ? "YES" : "NO") +
                               "\nrsa_cert_file=" + (folder / "server.pem").string() +
                               "\nrsa_private_key_file=" + (folder / "server.key").string() +
                               "\nport_enable=YES\nconnect_from_port_20=NO\npasv_enable=YES\n"
                               "xferlog_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file=" +
                               (folder / "server.log").string() + "\n";
    writeFile(folder / "vsftpd.conf", config);
    // background=NO in the config keeps vsftpd in the foreground as this object's child, so
    // stopChild reaches it.
    pid_ = spawnServer({VELMORA_VSFTPD, (folder / "vsftpd.conf").string()}, folder);
}

void FtpsTestServer::startProftpd()
{
    const std::filesystem::path& folder = dir_.path();
    // The login is fixed, and tests read it through the object.
    user_ = "shop";
    password_ = "ftps-secret";
    // One user, ours: the login runs as the user that started the server, which needs no
    // privilege (and, for root, RootLogin).
    const RunResult hashed = runProgram({VELMORA_OPENSSL, "passwd", "-6", password_}, folder);
    if (hashed.exitCode != 0)
        throw std::runtime_error("openssl passwd failed: " + hashed.err);
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    // The fields are name:hash:uid:gid, an empty comment field, then home = root_ and shell
    // /bin/false. The shell is accepted because of RequireValidShell off.
    writeFile(folder / "passwd", user_ + ":" + trim(hashed.out.substr(0, hashed.out.find('\n'))) + ":" + uid + ":" +
                                     gid + "::" + root_.string() + ":/bin/false\n");
    writeFile(folder / "group", "shop:x:" + gid + ":\n");
    // proftpd refuses user files others can read.
    std::filesystem::permissions(folder / "passwd", std::filesystem::perms(0600));
    std::filesystem::permissions(folder / "group", std::filesystem::perms(0600));
    // The module folder comes from the binary's path: /usr/sbin/proftpd gives /usr/lib/proftpd.
    const std::filesystem::path modules =
        std::filesystem::path(VELMORA_PROFTPD).parent_path().parent_path() / "lib" / "proftpd";
    // proftpd switches to its User and Group, which unprivileged must be the ones it runs as.
    const passwd* self = ::getpwuid(::getuid());
    const group* selfGroup = ::getgrgid(::getgid());
    if (!self || !selfGroup)
        throw std::runtime_error("the FTPS test server needs a user and group name to run as");
    const std::string in = folder.string() + "/";
    // The server's own files in the test's folder, no name lookups, no control socket, one user
    // from a file; TLS as a host turns it on (mod_tls, the certificate, TLS required), every
    // other TLS setting left at proftpd's default, which requires session reuse on data
    // connections.
    std::vector<std::string> lines = {
        "ServerType standalone",
        "DefaultServer on",
        "ServerName \"Velmora test\"",
        "DefaultAddress 127.0.0.1",
        "UseIPv6 off",
        "Port " + std::to_string(port_),
        "User " + std::string(self->pw_name),
        "Group " + std::string(selfGroup->gr_name),
        "PidFile " + in + "proftpd.pid",
        "ScoreboardFile " + in + "proftpd.scoreboard",
        "DelayTable none",
        "ControlsEngine off",
        "WtmpLog off",
        "UseReverseDNS off",
        "SystemLog " + in + "system.log",
        "TransferLog " + in + "xfer.log",
        "LogFormat commands \"%r\"",
        "ExtendedLog " + in + "commands.log ALL commands",
        "AuthOrder mod_auth_file.c",
        "AuthUserFile " + in + "passwd",
        "AuthGroupFile " + in + "group",
        "RequireValidShell off",
        "RootLogin on",
        "Umask 022",
        "AllowOverwrite on",
        "ModulePath " + modules.string(),
        "LoadModule mod_tls.c",
        "TLSEngine on",
        "TLSRequired on",
        "TLSRSACertificateFile " + in + "server.pem",
        "TLSRSACertificateKeyFile " + in + "server.key",
        "TLSLog " + in + "tls.log",
    };
    if (tls_ == FtpsTls::Implicit)
        lines.emplace_back("TLSOptions UseImplicitSSL");
    std::string config;
    for (const std::string& line : lines)
        config += line + "\n";
    writeFile(folder / "proftpd.conf", config);
    // --nodaemon keeps proftpd as this object's child so stopChild can stop it.
    pid_ = spawnServer({VELMORA_PROFTPD, "--nodaemon", "--config", (folder / "proftpd.conf").string()}, folder);
}

FtpsTestServer::~FtpsTestServer() { stopChild(pid_); }

std::string FtpsTestServer::connectTo(std::string_view host, int fromPort) const
{
    // A fromPort of 0 maps the server's own port number, so the host and local ports are the same.
    return std::string(host) + ":" + std::to_string(fromPort ? fromPort : port_) +
           ":127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FtpsTestServer::commands() const
{
    // proftpd's command log comes from the ExtendedLog setting. vsftpd logs its protocol into
    // server.log.
    const std::filesystem::path file = dir_.path() / (kind_ == FtpsServerKind::Proftpd ? "commands.log" : "server.log");
    if (!std::filesystem::exists(file))
        return {};
    std::vector<std::string> commands;
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        if (kind_ == FtpsServerKind::Proftpd) {
            // proftpd lines are already bare commands because of LogFormat "%r". Only blank lines
            // are skipped.
            if (!line.empty())
                commands.push_back(line);
            continue;
        }
        // vsftpd: ... FTP command: Client "127.0.0.1", "AUTH TLS"
        static constexpr std::string_view marker = "FTP command: Client \"";
        const std::size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        // For the line in the comment above, `open` is the position of `", "`. The command starts
        // four characters later, and the length drops the closing quote, giving "AUTH TLS".
        const std::size_t open = line.find("\", \"", at + marker.size());
        if (open == std::string::npos || line.size() < open + 5 || line.back() != '"')
            continue;
        const std::string command = line.substr(open + 4, line.size() - open - 5);
        // PASS commands are left out of the returned list.
        if (!command.starts_with("PASS "))
            commands.push_back(command);
    }
    return commands;
}

std::string FtpsTestServer::log() const
{
    std::string text;
    // Whichever of the three logs exist are joined: vsftpd writes server.log, and proftpd writes
    // system.log and tls.log.
    for (const char* name : {"server.log", "system.log", "tls.log"}) {
        const std::filesystem::path file = dir_.path() / name;
        if (std::filesystem::exists(file))
            text += readFile(file);
    }
    return text;
}

} // namespace velmora::testkit
