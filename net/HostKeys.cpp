/*
 * Keeps SFTP host keys in an OpenSSH-style known_hosts file and decides what to do with a key a
 * server offers. judgeHostKey turns a match result and a HostKeyTrust into a verdict: accept,
 * accept and remember, or refuse with a message that fill builds from one of the templates below.
 * rememberHostKey appends a line built from knownHostName, keyType and padded base64 of the blob.
 * sha256Fingerprint uses the same base64 unpadded, and judgeHostKey drops the first seven
 * characters of the fingerprint it is given when comparing.
 */
#include "net/HostKeys.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// What the user reads about a key, with HOST (the name as typed, with its port when not 22),
// FINGERPRINT, GIVEN (the fingerprint --trust-host-key named), FILE and TYPE (the key type and a
// blank, or nothing) filled in.
constexpr std::string_view kAskUnknown =
    "The server HOST has not been contacted before. Its TYPE key has the fingerprint\r\n"
    "FINGERPRINT\r\n"
    "Compare it with the fingerprint your web host publishes. Only if they are the same, answer "
    "Yes: the key is remembered and the upload goes on. Do you trust this server?";
constexpr std::string_view kRefusedByUser =
    "The key of the server HOST (FINGERPRINT) was not trusted; nothing was sent.";
constexpr std::string_view kUnknownHeadless =
    "The key of the server HOST is not known: FINGERPRINT. Compare it with the fingerprint your "
    "web host publishes and, only if they are the same, run again with --trust-host-key FINGERPRINT";
constexpr std::string_view kOtherThanTrusted =
    "The key of the server HOST is FINGERPRINT, not the GIVEN that --trust-host-key names; nothing "
    "was sent.";
// NAME becomes knownHostName's form, so the ssh-keygen -R command names the entry exactly as it
// was filed.
constexpr std::string_view kChanged =
    "The key of the server HOST has CHANGED since it was remembered in FILE: it is now FINGERPRINT. "
    "Someone may be listening in between; nothing was sent. Only if your web host confirms the new "
    "key, remove the old one (ssh-keygen -R \"NAME\" -f FILE) and upload again.";

// Walks the template once, left to right, trying the keys in array order at each position;
// inserted values are never scanned again, so a path or host containing a key word is left as it
// is.
std::string fill(std::string_view text, std::string_view host, int port, const std::string& fingerprint,
                 const HostKeyTrust& trust, std::string_view keyType = {})
{
    const std::string name = knownHostName(host, port);
    // Shown as typed, so ("example.org", 2222) reads "example.org:2222" here while NAME is
    // "[example.org]:2222".
    const std::string shown = port == 22 ? std::string(host) : std::string(host) + ":" + std::to_string(port);
    // "TYPE " carries its blank, so an empty keyType turns "Its TYPE key" into "Its key" rather
    // than "Its  key".
    const std::pair<std::string_view, std::string> fields[] = {
        {"TYPE ", keyType.empty() ? std::string() : std::string(keyType) + " "},
        {"HOST", shown},
        {"FINGERPRINT", fingerprint},
        {"GIVEN", trust.trustedFingerprint},
        {"FILE", trust.file.string()},
        {"NAME", name},
    };
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [key, value] : fields) {
            if (text.substr(at, key.size()) == key) {
                out += value;
                at += key.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

// Each group of three bytes gives four digits. A leftover single byte gives two digits plus "=="
// when padded; two leftover bytes give three digits plus "=". A 32-byte digest gives 10 groups (40
// digits) plus 3 digits for the last two bytes: 43, the length isHostKeyFingerprint expects.
std::string base64(std::string_view bytes, bool pad)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size so that sizes under 2 cannot wrap the unsigned subtraction.
    for (; i + 2 < bytes.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]),
                   b2 = static_cast<unsigned char>(bytes[i + 2]);
        out += digits[b0 >> 2];
        out += digits[((b0 & 3) << 4) | (b1 >> 4)];
        out += digits[((b1 & 15) << 2) | (b2 >> 6)];
        out += digits[b2 & 63];
    }
    if (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        out += digits[b0 >> 2];
        out += digits[((b0 & 3) << 4) | (b1 >> 4)];
        if (i + 1 < bytes.size())
            out += digits[(b1 & 15) << 2];
        if (pad)
            out += i + 1 < bytes.size() ? "=" : "==";
    }
    return out;
}

// The key type, the first string of an SSH key blob ("ssh-ed25519", "ssh-rsa", ...).
std::string keyType(std::string_view blob)
{
    // The blob starts with a 4-byte big-endian length and then the type string. For example, 00 00
    // 00 0B followed by the 11 characters "ssh-ed25519".
    if (blob.size() < 4)
        throw std::runtime_error("the server's key is too short to be one");
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<unsigned char>(blob[i]);
    // The length cap and the character check keep blanks and line breaks out of the known_hosts
    // line this type is written into.
    if (length == 0 || length > 64 || blob.size() < 4 + length)
        throw std::runtime_error("the server's key does not name its type");
    std::string type(blob.substr(4, length));
    for (const char c : type) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '@' || c == '.'))
            throw std::runtime_error("the server's key does not name its type");
    }
    return type;
}

// Parents are made first by recursion; it stops at the root, where parent_path() equals the path.
// EEXIST is accepted, so a folder that appears between the check and mkdir is not an error.
void makeFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    if (!folder.parent_path().empty() && folder.parent_path() != folder)
        makeFolder(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + folder.string() + ": " + std::strerror(errno));
}

} // namespace

std::filesystem::path knownHostsFile()
{
    // Only an absolute XDG_DATA_HOME counts; with HOME unset or empty the base becomes
    // "/.local/share".
    const char* data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
    }
    return base / "velmora" / "known_hosts";
}

std::string sha256Fingerprint(std::string_view keyBlob)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(keyBlob.data()), keyBlob.size(), digest);
    return "SHA256:" + base64({reinterpret_cast<const char*>(digest), sizeof digest}, false);
}

bool isHostKeyFingerprint(std::string_view text)
{
    if (text.rfind("SHA256:", 0) != 0)
        return false;
    // Seven is the length of "SHA256:".
    text.remove_prefix(7);
    if (text.size() == 44 && text.back() == '=')
        text.remove_suffix(1);
    return text.size() == 43 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
           });
}

std::string knownHostName(std::string_view host, int port)
{
    // Brackets are stripped first, so "[::1]" and "::1" both give "[::1]:2222" on port 2222 and
    // "::1" on port 22.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (port == 22)
        return std::string(host);
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

void rememberHostKey(const std::filesystem::path& file, std::string_view host, int port, std::string_view keyBlob)
{
    const std::string line = knownHostName(host, port) + " " + keyType(keyBlob) + " " + base64(keyBlob, true) + "\n";
    makeFolder(file.parent_path());
    // O_APPEND puts each line at the current end of the file even when another writer appended in
    // between.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
    // One write, so a line is never left half there for the next reader.
    const ssize_t written = ::write(fd, line.data(), line.size());
    // Saved before close, which may change errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    // A short write leaves errno without meaning, so it is reported as EIO.
    if (written != static_cast<ssize_t>(line.size()) || !closed)
        throw std::runtime_error("cannot write " + file.string() + ": " +
                                 std::strerror(written < 0 ? writeError : EIO));
}

// Known accepts without remembering. Changed always refuses, whatever trust holds. For Unknown, a
// given fingerprint decides alone and nobody is asked; otherwise the ask callback decides; without
// one, the headless refusal applies. Every accepted unknown key comes back with remember set.
HostKeyVerdict judgeHostKey(HostKeyMatch match, std::string_view host, int port, const std::string& fingerprint,
                            const HostKeyTrust& trust, std::string_view keyType)
{
    const auto refuse = [&](std::string_view text) {
        return HostKeyVerdict{false, false, fill(text, host, port, fingerprint, trust)};
    };
    switch (match) {
    case HostKeyMatch::Known:
        return {true, false, {}};
    case HostKeyMatch::Changed:
        return refuse(kChanged);
    case HostKeyMatch::Unknown:
        break;
    }
    if (!trust.trustedFingerprint.empty()) {
        // "SHA256:" may be left out, as in curl's --hostpubsha256; base64 padding may be given.
        std::string_view given = trust.trustedFingerprint;
        if (given.rfind("SHA256:", 0) == 0)
            given.remove_prefix(7);
        while (!given.empty() && given.back() == '=')
            given.remove_suffix(1);
        // For example, "SHA256:abc…=" is cut to "abc…" and compared with the fingerprint past its
        // own "SHA256:".
        if (given == std::string_view(fingerprint).substr(7))
            return {true, true, {}};
        return refuse(kOtherThanTrusted);
    }
    if (!trust.ask)
        return refuse(kUnknownHeadless);
    if (trust.ask(fill(kAskUnknown, host, port, fingerprint, trust, keyType)))
        return {true, true, {}};
    return refuse(kRefusedByUser);
}

} // namespace velmora
