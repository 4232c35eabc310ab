#pragma once

// SFTP host keys: where the known ones are kept (OpenSSH's known_hosts format, so ssh-keygen -F
// reads the file), their fingerprints, and what to do with a key the server offers: go on with
// a known one, ask about (or, headless, stop at) an unknown one, refuse a changed one.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// $XDG_DATA_HOME/velmora/known_hosts, or ~/.local/share/velmora/known_hosts when XDG_DATA_HOME
// is unset or not an absolute path.
std::filesystem::path knownHostsFile();

// The key's fingerprint as OpenSSH prints it: "SHA256:" and the unpadded base64 of the SHA-256
// of the key blob (the key as the server sends it).
std::string sha256Fingerprint(std::string_view keyBlob);

// Whether `text` has the form of such a fingerprint: "SHA256:" and 43 base64 digits (a
// trailing "=" allowed).
bool isHostKeyFingerprint(std::string_view text);

// The name a host's key is filed under, as OpenSSH files it: the host on port 22, "[host]:port"
// on any other. An IPv6 address may come with or without its brackets ("[::1]:2222" either way).
std::string knownHostName(std::string_view host, int port);

// Appends the key as one line "NAME TYPE BASE64" (the type read from the blob), making the
// folder (0700) and the file (0600) when missing. Throws std::runtime_error with the reason
// when the key cannot be read or the file cannot be written.
void rememberHostKey(const std::filesystem::path& file, std::string_view host, int port, std::string_view keyBlob);

// What a connection may do with an unknown key. A known key is always accepted, a changed one
// always refused.
struct HostKeyTrust {
    std::filesystem::path file = knownHostsFile();
    // Headless (--trust-host-key): an unknown key with this fingerprint is accepted and
    // remembered. Empty: none.
    std::string trustedFingerprint;
    // The window: asks the user whether to trust the key (the question's text is Windows-1252
    // with CR LF); true is Yes. Called from the network work. Unset: nobody to ask.
    std::function<bool(const std::string& question)> ask;
};

enum class HostKeyMatch { Known, Unknown, Changed };

struct HostKeyVerdict {
    bool accept = false;
    bool remember = false; // add the key to the known hosts file
    std::string reason;    // why it was refused, for the user
};

// Decides about the key with `fingerprint` that `host`:`port` offers. `keyType` ("ED25519",
// "ECDSA", "RSA") is named in the question, as ssh-keygen -l names it.
HostKeyVerdict judgeHostKey(HostKeyMatch match, std::string_view host, int port, const std::string& fingerprint,
                            const HostKeyTrust& trust, std::string_view keyType = {});

} // namespace velmora
