#pragma once

// Where an upload goes, as typed in the Upload Gateway's server box or after --upload:
// "sftp://host[:port]", "ftps://host[:port]" (explicit TLS on the control port; implicit TLS
// on port 990), "ftp://host[:port]", or a bare "host[:port]", which is plain FTP as it always
// was. IPv6 addresses go in brackets.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class UploadScheme { Ftp, Ftps, Sftp };

struct UploadTarget {
    UploadScheme scheme = UploadScheme::Ftp;
    std::string host; // a name, an IPv4 address or a bracketed IPv6 address
    int port = 21;
    friend bool operator==(const UploadTarget&, const UploadTarget&) = default;
};

// FTPS's own port, where the server speaks TLS from the first byte (implicit TLS) instead of
// being asked with AUTH TLS; a host that offers only that names it so.
inline constexpr int kImplicitFtpsPort = 990;

// Whether the target is FTPS with implicit TLS: ftps:// on port 990.
bool implicitTls(const UploadTarget& target);

// The port a scheme uses when none is typed: 21 for FTP and explicit FTPS, 22 for SFTP.
int defaultPort(UploadScheme scheme);
// "ftp", "ftps" or "sftp".
std::string_view schemeName(UploadScheme scheme);

// Reads the server box. Blanks around the text are dropped (a pasted address); a trailing "/"
// after the host is allowed. Nothing, with a one-line reason in `why`, for an empty text, a
// control character, an unknown scheme, a user name or path in the address, or a bad host or
// port: all before anything connects.
std::optional<UploadTarget> parseUploadTarget(std::string_view typed, std::string& why);

} // namespace velmora
