// SFTP logins over libssh: the TCP connection (through the session's connect-to table), the
// key exchange, the host key checked against the known hosts, the login, and the "sftp"
// subsystem. libssh signs RSA keys with rsa-sha2-256/512, from a file and through the agent,
// as current OpenSSH servers require. Every step is non-blocking and waits in short slices, so
// Cancel reaches it within a tenth of a second.

#include "net/CurlHandle.h"
#include "net/SftpConnection.h"
#include "net/SftpState.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace velmora {

namespace sftp = net::sftp;
using net::Clock;
using net::FailureKind;
using net::Stopped;

namespace {

using State = SftpConnection::State;

std::string lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// An address as typed may carry brackets ("[::1]"); libssh and the resolver want it without.
std::string withoutBrackets(std::string_view host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return std::string(host);
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

[[noreturn]] void failLogin(FailureKind kind, std::string why)
{
    throw CInternetException(kind, net::curlCodeOf(kind), std::move(why));
}

// A connection that could not be made, in the words every protocol uses for its kind.
[[noreturn]] void failConnect(FailureKind kind, const char* detail)
{
    failLogin(kind, net::connectFailure(kind, net::curlCodeOf(kind), {}, detail));
}

struct AddressList {
    addrinfo* list = nullptr;
    ~AddressList() { freeaddrinfo(list); }
};

struct Socket {
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// The TCP connection to `host`:`port`, tried address by address within the connect time, Cancel
// checked every slice. Returns the connected socket.
int connectTcp(const State& state, const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    AddressList addresses;
    const std::string service = std::to_string(port);
    if (const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses.list); error != 0)
        failConnect(FailureKind::HostNotFound, gai_strerror(error));
    const Clock::time_point deadline = Clock::now() + state.settings.connectTimeout;
    std::string lastError = "no address";
    for (const addrinfo* at = addresses.list; at; at = at->ai_next) {
        Socket socket{::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol)};
        if (socket.fd < 0)
            continue;
        int error = ::connect(socket.fd, at->ai_addr, at->ai_addrlen) == 0 ? 0 : errno;
        while (error == EINPROGRESS) {
            if (state.cancelled())
                failConnect(FailureKind::Cancelled, nullptr);
            if (Clock::now() >= deadline)
                failConnect(FailureKind::TimedOut, nullptr);
            pollfd waiting{socket.fd, POLLOUT, 0};
            if (::poll(&waiting, 1, static_cast<int>(net::kWaitSlice.count())) > 0) {
                socklen_t length = sizeof error;
                ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            }
        }
        if (error == 0) {
            // Each SFTP request is a small packet waiting for its answer: send it at once.
            const int on = 1;
            ::setsockopt(socket.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return socket.release();
        }
        lastError = std::strerror(error);
    }
    failConnect(FailureKind::Refused, lastError.c_str());
}

// The key type as the user compares it with ssh-keygen -l on the server: ED25519, ECDSA, RSA.
std::string shownKeyType(ssh_key key)
{
    switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519:
        return "ED25519";
    case SSH_KEYTYPE_ECDSA_P256:
    case SSH_KEYTYPE_ECDSA_P384:
    case SSH_KEYTYPE_ECDSA_P521:
        return "ECDSA";
    case SSH_KEYTYPE_RSA:
        return "RSA";
    default:
        return "";
    }
}

std::string decodeBase64(std::string_view text)
{
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        if (value < 0)
            break;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using Key = std::unique_ptr<ssh_key_struct, KeyDeleter>;

// The server's host key against the known hosts; an unknown one is asked about, or accepted
// when trusted, and remembered. Throws CInternetException when it is refused.
void checkHostKey(State& state, const HostKeyTrust& trust)
{
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(state.session, &raw) != SSH_OK)
        failLogin(FailureKind::HostKey, "The server's host key could not be read.");
    const Key key(raw);
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &base64) != SSH_OK)
        failLogin(FailureKind::HostKey, "The server's host key could not be read.");
    const std::string blob = decodeBase64(base64);
    ssh_string_free_char(base64);

    HostKeyMatch match = HostKeyMatch::Unknown;
    switch (ssh_session_is_known_server(state.session)) {
    case SSH_KNOWN_HOSTS_OK:
        return;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER: // known with a key of another type: as suspicious as a changed one
        match = HostKeyMatch::Changed;
        break;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        break;
    case SSH_KNOWN_HOSTS_ERROR:
        failLogin(FailureKind::HostKey, "The known hosts file " + trust.file.string() +
                                            " could not be read: " + ssh_get_error(state.session));
    }
    const HostKeyVerdict verdict =
        judgeHostKey(match, state.host, state.port, sha256Fingerprint(blob), trust, shownKeyType(key.get()));
    if (!verdict.accept)
        failLogin(FailureKind::HostKey, verdict.reason);
    if (!verdict.remember)
        return;
    try {
        rememberHostKey(trust.file, state.host, state.port, blob);
    } catch (const std::runtime_error& e) {
        // Trusted on the command line, the key is to be remembered: say so rather than go on
        // with a trust that the next run has forgotten. The window's Yes only asks again.
        if (!trust.trustedFingerprint.empty())
            throw CInternetException(FailureKind::Other, CURLE_WRITE_ERROR,
                                     std::string("The server's key could not be remembered: ") + e.what() +
                                         ". Nothing was sent.");
    }
}

// An encrypted key file asks for its passphrase here; without one it fails, and says so.
int noPassphrase(const char*, char*, std::size_t, int, int, void* asked)
{
    *static_cast<bool*>(asked) = true;
    return -1;
}

// How the login went, for the message when it is refused.
struct LoginAttempt {
    std::vector<std::string> tried;       // "the password", "the keys of the ssh-agent", files
    std::vector<std::string> needPhrase;  // key files protected by a passphrase not given
    std::vector<std::string> wrongPhrase; // key files whose passphrase is not the password given
    std::vector<std::string> unreadable;  // key files that could not be read
};

bool succeeded(int result) { return result == SSH_AUTH_SUCCESS; }

bool passwordLogin(State& state, const std::string& password, unsigned methods, Clock::time_point deadline)
{
    ssh_session session = state.session;
    if ((methods & SSH_AUTH_METHOD_PASSWORD) &&
        succeeded(state.repeat([&] { return ssh_userauth_password(session, nullptr, password.c_str()); }, deadline,
                               "the login")))
        return true;
    if (!(methods & SSH_AUTH_METHOD_INTERACTIVE))
        return false;
    // Keyboard-interactive: every question answered with the password, a few rounds at most.
    int result = state.repeat([&] { return ssh_userauth_kbdint(session, nullptr, nullptr); }, deadline, "the login");
    for (int round = 0; result == SSH_AUTH_INFO && round < 4; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i)
            ssh_userauth_kbdint_setanswer(session, static_cast<unsigned>(i), password.c_str());
        result = state.repeat([&] { return ssh_userauth_kbdint(session, nullptr, nullptr); }, deadline, "the login");
    }
    return succeeded(result);
}

bool keyFileLogin(State& state, const std::string& file, const std::string& passphrase, LoginAttempt& attempt,
                  Clock::time_point deadline)
{
    bool asked = false;
    ssh_key raw = nullptr;
    const char* phrase = passphrase.empty() ? nullptr : passphrase.c_str();
    if (ssh_pki_import_privkey_file(file.c_str(), phrase, noPassphrase, &asked, &raw) != SSH_OK) {
        // Given a passphrase, libssh asks nothing: try again without to tell a wrong one.
        if (phrase && ssh_pki_import_privkey_file(file.c_str(), nullptr, noPassphrase, &asked, &raw) == SSH_OK)
            ssh_key_free(std::exchange(raw, nullptr));
        (asked ? (phrase ? attempt.wrongPhrase : attempt.needPhrase) : attempt.unreadable).push_back(file);
        return false;
    }
    const Key privateKey(raw);
    attempt.tried.push_back(file);
    ssh_key publicRaw = nullptr;
    if (ssh_pki_export_privkey_to_pubkey(privateKey.get(), &publicRaw) != SSH_OK)
        return false;
    const Key publicKey(publicRaw);
    ssh_session session = state.session;
    if (!succeeded(state.repeat([&] { return ssh_userauth_try_publickey(session, nullptr, publicKey.get()); }, deadline,
                                "the login")))
        return false;
    return succeeded(state.repeat([&] { return ssh_userauth_publickey(session, nullptr, privateKey.get()); }, deadline,
                                  "the login"));
}

// Logs in as OpenSSH's client would, the password first where one is given: the password (also
// as keyboard-interactive answers), the ssh-agent's keys, then ~/.ssh/id_ed25519 and id_rsa,
// with the password as their passphrase where they need one.
void logIn(State& state, const SftpLogin& login)
{
    ssh_session session = state.session;
    const Clock::time_point deadline = Clock::now() + state.settings.connectTimeout;
    if (succeeded(state.repeat([&] { return ssh_userauth_none(session, nullptr); }, deadline, "the login")))
        return;
    // The methods the server offers, a set of SSH_AUTH_METHOD_* bits.
    const auto methods = static_cast<unsigned>(ssh_userauth_list(session, nullptr));
    LoginAttempt attempt;
    const std::string& password = login.password;
    if (!password.empty()) {
        const bool takesPasswords = (methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE)) != 0;
        attempt.tried.emplace_back(takesPasswords ? "the password" : "the password (the server takes no passwords)");
        if (passwordLogin(state, password, methods, deadline))
            return;
    }
    if (const char* agent = std::getenv("SSH_AUTH_SOCK"); agent && *agent) {
        attempt.tried.emplace_back("the keys of the ssh-agent");
        if ((methods & SSH_AUTH_METHOD_PUBLICKEY) &&
            succeeded(state.repeat([&] { return ssh_userauth_agent(session, nullptr); }, deadline, "the login")))
            return;
    } else if (password.empty()) {
        attempt.tried.emplace_back("the keys of the ssh-agent (none is running)");
    }
    if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
        for (const char* name : {"id_ed25519", "id_rsa"}) {
            const std::filesystem::path file = std::filesystem::path(homeFolder()) / ".ssh" / name;
            std::error_code error;
            if (std::filesystem::is_regular_file(file, error) &&
                keyFileLogin(state, file.string(), password, attempt, deadline))
                return;
        }
    }
    std::string why = "The server refused the login of " + net::printable(login.user) + " with ";
    for (std::size_t i = 0; i < attempt.tried.size(); ++i)
        why += (i == 0 ? "" : " or ") + attempt.tried[i];
    why += ".";
    for (const std::string& file : attempt.needPhrase)
        why += " " + file + " is protected by a passphrase: give the passphrase as the password.";
    for (const std::string& file : attempt.wrongPhrase)
        why += " " + file + " is protected by a passphrase other than the password given.";
    for (const std::string& file : attempt.unreadable)
        why += " " + file + " could not be read as a key.";
    failLogin(FailureKind::LoginDenied, why);
}

// The "sftp" subsystem on a channel of its own, and the version and extensions it offers.
void startSftp(State& state)
{
    const Clock::time_point deadline = state.stallDeadline();
    state.channel = ssh_channel_new(state.session);
    if (!state.channel)
        state.lost();
    if (state.repeat([&] { return ssh_channel_open_session(state.channel); }, deadline, "the opening of a channel") !=
            SSH_OK ||
        state.repeat([&] { return ssh_channel_request_subsystem(state.channel, "sftp"); }, deadline,
                     "the start of SFTP") != SSH_OK)
        failLogin(FailureKind::Other,
                  "The server offers no SFTP to this login: " + std::string(ssh_get_error(state.session)));
    state.write(sftp::Packet(sftp::Type::Init).u32(3).finish());
    const std::optional<sftp::Version> version = sftp::parseVersion(state.nextPacket(deadline));
    if (!version)
        failLogin(FailureKind::Other, "The server's SFTP did not answer as SFTP does.");
    for (const std::string& extension : version->extensions) {
        state.posixRename = state.posixRename || extension == sftp::kPosixRename;
        state.statvfs = state.statvfs || extension == sftp::kStatvfs;
    }
}

} // namespace

SftpConnection InternetLink::ConnectSftp(const SftpLogin& login)
{
    if (!net::isHostName(login.host))
        throw CInternetException(FailureKind::Other, CURLE_URL_MALFORMAT,
                                 "\"" + net::printable(login.host) + "\" is not a server name.");
    // A port out of range would reach libssh as a huge unsigned number.
    if (!net::isPort(login.port))
        net::fail(CURLE_URL_MALFORMAT);
    auto state = std::make_unique<State>();
    state->settings = settings_;
    state->abort = login.abort;
    state->host = lowercase(withoutBrackets(login.host));
    state->port = login.port;
    const auto [connectHost, connectPort] = net::connectAddress(settings_, state->host, login.port);
    try {
        state->session = ssh_new();
        if (!state->session)
            throw CInternetException(FailureKind::Other, CURLE_OUT_OF_MEMORY, "The SSH session could not be made.");
        ssh_session session = state->session;
        const int fd = connectTcp(*state, connectHost, connectPort);
        const unsigned int port = static_cast<unsigned int>(login.port);
        const int no = 0;
        const std::string knownHosts = login.trust.file.string();
        // Only what is set here counts: no ~/.ssh/config, no system-wide known hosts.
        if (ssh_options_set(session, SSH_OPTIONS_FD, &fd) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_HOST, state->host.c_str()) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_PORT, &port) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_USER, login.user.c_str()) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str()) != SSH_OK ||
            ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.c_str()) != SSH_OK)
            failLogin(FailureKind::Other,
                      "The SSH session could not be set up: " + std::string(ssh_get_error(session)));
        ssh_set_blocking(session, 0);
        if (state->repeat([&] { return ssh_connect(session); }, Clock::now() + settings_.connectTimeout,
                          "the key exchange") != SSH_OK)
            failConnect(FailureKind::Other, ssh_get_error(session));
        checkHostKey(*state, login.trust);
        logIn(*state, login);
        startSftp(*state);
    } catch (const Stopped& stop) {
        failConnect(stop.kind, stop.reason.c_str());
    }
    return SftpConnection(std::move(state));
}

} // namespace velmora
