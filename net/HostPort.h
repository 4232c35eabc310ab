#pragma once

// The one check of a server's host and port, wherever they come from: the Upload Gateway's
// server box, a connect-to entry, or a connection the session is asked to make.

#include <optional>
#include <string_view>

namespace velmora::net {

// What is wrong with a host, or None.
enum class HostProblem {
    None,
    Empty,
    TooLong,      // over 253 characters, the most a host name can have
    BadCharacter, // a name holds something other than letters, digits, "-", "." and "_"
    BadIpv6,      // "[...]" that does not hold an IPv6 address
};

// A host is a name or an IPv4 address, or an IPv6 address in brackets: nothing that could
// carry a scheme, a user, a port or a path into a URL or a connection made from it.
HostProblem checkHost(std::string_view host);
inline bool isHostName(std::string_view host) { return checkHost(host) == HostProblem::None; }

// A port: 1 to 65535.
constexpr bool isPort(int port) { return port >= 1 && port <= 65535; }
// A port as typed: decimal digits only, 1 to 65535; nothing otherwise.
std::optional<int> parsePort(std::string_view text);

} // namespace velmora::net
